// How the application's own widgets read in the dark and light looks: an
// open menu with a highlighted and a disabled item, Qt's file dialog with a
// selected row, and a question alert. The screenshots go to
// build/screenshots/ to be looked at; the tests check the colours the
// widgets were drawn with.

#include <algorithm>
#include <map>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTreeView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/quillframe_alert.h"
#include "editor/presenter.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"
#include "ui/look/theme.h"

namespace qf::test {
namespace {

double lightnessOf(QRgb c) { return QColor(c).lightnessF(); }

// Whether every pixel of `area` lies, in lightness, between the ground and
// the text drawn on it: antialiased text does, an etched (embossed) copy in
// another colour does not.
bool drawnFlat(const QImage& image, const QRect& area, const QColor& ground, const QColor& text) {
    const double lo = std::min(ground.lightnessF(), text.lightnessF()) - 0.03;
    const double hi = std::max(ground.lightnessF(), text.lightnessF()) + 0.03;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const double l = lightnessOf(image.pixel(x, y)); l < lo || l > hi) return false;
    return true;
}

int colourDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The most common colour of `area`, and the best contrast any pixel of it has
// against that colour (the text drawn on the ground).
std::pair<QColor, double> groundAndTextContrast(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    double best = 1;
    for (const auto& [c, n] : counts) best = std::max(best, contrastRatio(QColor(c), QColor(ground)));
    return {QColor(ground), best};
}

class LookScreenshotTest : public ::testing::TestWithParam<AppTheme> {
protected:
    void SetUp() override {
        installLookStyle();
        defaults_ = std::make_unique<Defaults>(temp_.file("defaults.json"));
        store_ = std::make_unique<ThemeStore>(*defaults_);
        store_->setTheme(GetParam());
        store_->resolve();
    }
    void TearDown() override {
        Theme::setCurrent(AppTheme::dark);
        store_->apply();
    }
    QString shot(const QString& name) const {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/look_" + name + "_" + AppThemes::rawValue(GetParam()).data() + ".png";
    }

    TempDir temp_;
    std::unique_ptr<Defaults> defaults_;
    std::unique_ptr<ThemeStore> store_;
};

TEST_P(LookScreenshotTest, AnOpenMenu) {
    QMenu menu;
    menu.addAction("New Project")->setShortcut(QKeySequence("Ctrl+N"));
    QAction* open = menu.addAction("Open…");
    open->setShortcut(QKeySequence("Ctrl+O"));
    menu.addSeparator();
    QAction* undo = menu.addAction("Undo Trim");
    undo->setEnabled(false);
    undo->setShortcut(QKeySequence("Ctrl+Z"));
    QAction* snapping = menu.addAction("Snapping");
    snapping->setCheckable(true);
    snapping->setChecked(true);
    menu.addAction("Close Project")->setEnabled(false);
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(open);
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    ASSERT_TRUE(image.save(shot("menu")));
    const QPalette pal = QApplication::palette(&menu);
    // The highlighted item: its text reads on the accent bar.
    const QRect openRow = menu.actionGeometry(open).adjusted(2, 2, -2, -2);
    const auto [bar, text] = groundAndTextContrast(image, openRow);
    EXPECT_EQ(bar, pal.color(QPalette::Active, QPalette::Highlight));
    EXPECT_GE(text, kReadableContrast);
    // The disabled item: flat text, no etched copy, that reads too.
    const QRect undoRow = menu.actionGeometry(undo).adjusted(2, 2, -2, -2);
    // (Fusion fills menus with the base colour.)
    EXPECT_TRUE(drawnFlat(image, undoRow, pal.color(QPalette::Base), pal.color(QPalette::Disabled, QPalette::Text)));
    EXPECT_GE(groundAndTextContrast(image, undoRow).second, kReadableContrast);
}

TEST_P(LookScreenshotTest, TheFileDialog) {
    for (const char* name : {"beach.mp4", "dinner.mov", "harbour.jpg", "voice-over.wav"})
        writeFile(temp_.file(QString("holiday/") + name), "x");
    QDir().mkpath(temp_.file("holiday/Cards"));
    QFileDialog dialog(nullptr, "Import", temp_.file("holiday"), "Media (*.mp4 *.mov *.jpg *.wav)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, "Import");
    dialog.resize(760, 460);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* rows = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(rows, nullptr);
    QTRY_VERIFY(rows->model()->rowCount(rows->rootIndex()) >= 5);
    QModelIndex dinner;
    QTRY_VERIFY((dinner = rows->indexAt(rows->visualRect(rows->model()->index(2, 0, rows->rootIndex())).center()))
                    .isValid());
    ASSERT_EQ(dinner.data().toString(), "dinner.mov");
    const QRect row = rows->visualRect(dinner);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY(rows->selectionModel()->isSelected(dinner));
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    ASSERT_TRUE(image.save(shot("file_dialog")));
    // The selected row's name reads on its bar.
    const QImage view = rows->viewport()->grab().toImage();
    const auto [bar, text] = groundAndTextContrast(view, row.adjusted(24, 1, 0, -1));
    // (Fusion shades the bar slightly.)
    EXPECT_LT(colourDistance(bar, QApplication::palette(rows).color(QPalette::Active, QPalette::Highlight)), 16);
    EXPECT_GE(text, kReadableContrast);
}

TEST_P(LookScreenshotTest, AQuestionAlert) {
    QuillframeAlert alert;
    // The import's question, as the library asks it.
    alert.setMessageText("Match the sequence to \u201Cbeach.mp4\u201D?");
    alert.setInformativeText("3840 \u00D7 2160 \u00B7 25 fps\nThe sequence is currently 1920 \u00D7 1080 \u00B7 30 fps.");
    alert.addButton("Match");
    alert.addButton("Keep Current");
    // Looked at while it runs as the app runs it, then answered.
    QImage image;
    QLabel* body = nullptr;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!alert.isVisible() || !image.isNull()) return;
        body = alert.findChild<QLabel*>("qt_msgbox_informativelabel");
        image = alert.grab().toImage();
        alert.reject();
    });
    look.start(20);
    EXPECT_EQ(alert.runModal(), kSecondButton);
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(shot("alert")));
    EXPECT_EQ(alert.icon(), QMessageBox::NoIcon);
    // The body runs in full lines: three at most, not a column of short ones.
    ASSERT_NE(body, nullptr);
    const QFontMetrics metrics = body->fontMetrics();
    EXPECT_LE(metrics.boundingRect(QRect(0, 0, body->width(), 10'000), Qt::TextWordWrap, body->text()).height(),
              3 * metrics.lineSpacing());
    EXPECT_GE(body->width(), alertBodyWidth(body->fontMetrics(), body->text()));
}

TEST(AlertLookTest, ANoticeKeepsItsTriangleAndAShortBodyItsOwnWidth) {
    QuillframeAlert notice;
    notice.setMessageText("Couldn't open beach.room.");
    notice.setInformativeText("It is damaged.");
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    EXPECT_EQ(notice.icon(), QMessageBox::Warning);
    const QFontMetrics metrics(notice.font());
    EXPECT_EQ(alertBodyWidth(metrics, "It is damaged."), metrics.horizontalAdvance("It is damaged."));
    const QString paragraph = QString("word ").repeated(60);
    EXPECT_EQ(alertBodyWidth(metrics, paragraph), metrics.averageCharWidth() * kAlertBodyColumns);
    EXPECT_EQ(alertBodyWidth(metrics, "short\nlonger line"), metrics.horizontalAdvance("longer line"));
}

INSTANTIATE_TEST_SUITE_P(Looks, LookScreenshotTest, ::testing::Values(AppTheme::dark, AppTheme::light),
                         [](const auto& info) { return std::string(AppThemes::rawValue(info.param)); });

}  // namespace
}  // namespace qf::test
