/*
 * Lays out the export page as three columns (presets, preview with its facts, settings form with a
 * footer) around one ExportSettings value. Menus, preset rows and reframing hand a changed copy to
 * setSettings(), which stores it, saves it as the draft and calls refresh() to bring the widgets
 * in line with settings and project. The first show runs setUp(), which restores the earlier
 * choices and loads the preview. When ProRes needs a measured size, a delayed job on a worker
 * supplies the rate and refreshes the facts. start() settles name and path, asks before replacing
 * a file, and hands the work to the export queue.
 */
#include "editor/document_history.h"
#include "ui/export/export_sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/render_inputs.h"
#include "editor/presenter.h"
#include "editor/transport.h"
#include "export/export_queue.h"
#include "export/exporter.h"
#include "export/prores_sample.h"
#include "media/media_store.h"
#include "platform/core/defaults.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "render/compositor/upscaler.h"
#include "ui/export/export_list.h"
#include "ui/export/export_sheet_logic.h"
#include "ui/export/preview_player.h"
#include "ui/export/sheet_controls.h"

namespace qf {

using exportsheet::tr;
using Format = ExportSettings::Format;
using Codec = ExportSettings::Codec;
using Quality = ExportSettings::Quality;
using Shape = ExportSettings::Shape;

namespace {

constexpr double kField = exportsheet::kFieldHeight;
constexpr double kStatsHeight = 18;
constexpr double kSummaryGap = 12;

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Both roles are set because a QLabel draws with WindowText and a QLineEdit with Text, and this
// serves both.
void setTextColor(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}

// A widget that fills itself with a colour read from the look when painted.
class Filled : public QWidget {
public:
    Filled(QColor (*color)(), QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color_());
    }

private:
    QColor (*color_)();
};

// The "PRESETS" band.
class PresetsHeader : public QWidget {
public:
    explicit PresetsHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(44); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = pointFont(10, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
        p.setFont(f);
        p.setPen(Theme::textDim());
        p.drawText(QRectF(18, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, tr("PRESETS"));
    }
};

// The FCPXML description box.
class XmlSummaryBox : public QWidget {
public:
    explicit XmlSummaryBox(QWidget* parent) : QWidget(parent) { setObjectName("xmlSummaryBox"); }
    void setSummary(exportsheet::XmlSummary summary) {
        summary_ = std::move(summary);
        update();
    }
    const exportsheet::XmlSummary& summary() const { return summary_; }

protected:
    // y moves down as each part is drawn, so the parts must stay in this order. The closing note
    // is the exception: it is placed from the bottom of the box.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath box;
        box.addRoundedRect(r, 8, 8);
        p.fillPath(box, SheetStyle::field());
        QPainterPath edge;
        // Pulled in by half a point so the one-point stroke lies inside the box instead of
        // straddling its edge. The corner radius shrinks by the same half, from 8 to 7.5.
        edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        p.strokePath(edge, QPen(SheetStyle::fieldStroke(), 1));

        const QRectF in = r.adjusted(14, 14, -14, -14);
        double y = in.top();
        QFont head = pointFont(10, QFont::DemiBold);
        head.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        QFont mono = pointFont(11, QFont::Medium);
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        // The taller of the two fonts sets the height for both texts, so the heading and the
        // length centre on the same line.
        const double headH = std::max(QFontMetricsF(head).height(), QFontMetricsF(mono).height());
        p.setPen(SheetStyle::label());
        p.setFont(head);
        p.drawText(QRectF(in.left(), y, in.width(), headH), Qt::AlignVCenter | Qt::AlignLeft, tr("FCPXML 1.10 TIMELINE"));
        p.setFont(mono);
        p.drawText(QRectF(in.left(), y, in.width(), headH), Qt::AlignVCenter | Qt::AlignRight, summary_.length);
        y += headH + 10;

        const QFont lineFont = pointFont(11.5);
        const QFontMetricsF lm(lineFont);
        const auto line = [&](const char* symbol, const QString& text) {
            const double textW = in.width() - 22;
            // The height of 1000 only gives the text room to wrap while it is measured. The height
            // used is then capped at two lines, so a long text can't push the following ones far
            // down.
            const QRectF bound = lm.boundingRect(QRectF(0, 0, textW, 1000), Qt::TextWordWrap, text);
            const double h = std::min(bound.height(), 2 * lm.lineSpacing());
            paintExportSymbol(p, symbol, QRectF(in.left(), y + h / 2 - 6, 14, 12), SheetStyle::label());
            p.setFont(lineFont);
            p.setPen(Theme::text());
            p.drawText(QRectF(in.left() + 22, y, textW, h), Qt::TextWordWrap | Qt::AlignVCenter, text);
            y += h + 6;
        };
        line("film", summary_.videoLine);
        line("waveform", summary_.audioLine);
        line("slider.horizontal.3", summary_.effectsLine);

        const QFont noteFont = pointFont(10.5);
        const QString note = tr("Quillframe-only effects (color grades, voice isolation, speed ramps) don't transfer via XML.");
        const QRectF noteBound = QFontMetricsF(noteFont).boundingRect(QRectF(0, 0, in.width(), 1000), Qt::TextWordWrap, note);
        p.setFont(noteFont);
        p.setPen(withAlpha(SheetStyle::label(), 0.8));
        // The note sits at the foot of the box, but never above the end of the lines. With the
        // bottom at 300 and a note 30 high it starts at 270, or at 280 when the lines reach that
        // far.
        p.drawText(QRectF(in.left(), std::max(y, in.bottom() - noteBound.height()), in.width(), noteBound.height()),
                   Qt::TextWordWrap, note);
    }

private:
    exportsheet::XmlSummary summary_;
};

// The facts under the preview, spread over the width with dividers between.
class StatsRow : public QWidget {
public:
    explicit StatsRow(QWidget* parent) : QWidget(parent) {
        setObjectName("statsRow");
        setFixedHeight(static_cast<int>(kStatsHeight));
    }
    void setStats(std::vector<exportsheet::Stat> stats) {
        stats_ = std::move(stats);
        update();
    }
    const std::vector<exportsheet::Stat>& stats() const { return stats_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = pointFont(11.5);
        const QFontMetricsF m(font);
        constexpr double kSymbol = 12.5;
        constexpr double kGap = 6;
        std::vector<double> widths;
        double total = 0;
        for (const auto& s : stats_) {
            const double w = (s.symbol.isEmpty() ? 0 : kSymbol + kGap) + m.horizontalAdvance(s.text);
            widths.push_back(w);
            total += w;
        }
        const double inner = width() - 8;
        const std::size_t n = stats_.size();
        const double spaces = n > 1 ? 2.0 * static_cast<double>(n - 1) : 1;
        // Each divider has a gap on both sides, so n facts share 2(n - 1) gaps. Three facts 300
        // wide in total in a row 400 wide: (392 - 300 - 2) / 4 = 22.5 each. The gap never falls
        // below 8, and a single fact needs none.
        const double gap = n > 1 ? std::max(8.0, (inner - total - static_cast<double>(n - 1)) / spaces) : 0;
        double x = 4;
        const double mid = height() / 2.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) {
                x += gap;
                p.fillRect(QRectF(x, mid - 6.5, 1, 13), Theme::ink(0.14));
                x += 1 + gap;
            }
            double at = x;
            if (!stats_[i].symbol.isEmpty()) {
                paintExportSymbol(p, stats_[i].symbol, QRectF(at, mid - kSymbol / 2, kSymbol, kSymbol), SheetStyle::label());
                at += kSymbol + kGap;
            }
            p.setFont(font);
            p.setPen(SheetStyle::label());
            // With the gaps at their minimum the facts can be wider than the row. The text that
            // runs past the edge is then shortened, and the lower bound of zero covers one that
            // would start beyond it.
            p.drawText(QRectF(at, 0, std::max(0.0, width() - at), height()), Qt::AlignVCenter | Qt::AlignLeft,
                       m.elidedText(stats_[i].text, Qt::ElideRight, std::max(0.0, width() - at)));
            x += widths[i];
        }
    }

private:
    std::vector<exportsheet::Stat> stats_;
};

// "Upscaled from 1080p", over the preview's top-left corner; clicks pass through.
class UpscaleBadge : public QWidget {
public:
    explicit UpscaleBadge(QWidget* parent) : QWidget(parent) {
        setObjectName("upscaleBadge");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text) {
        text_ = text;
        const QFontMetricsF m(font());
        // From left to right: margin 7, symbol 10, gap 5, the text, margin 7. paintEvent() places
        // the symbol and the text with the same numbers, so both have to change together.
        setFixedSize(static_cast<int>(std::ceil(7 + 10 + 5 + m.horizontalAdvance(text_) + 7)),
                     static_cast<int>(std::ceil(m.height() + 6)));
        update();
    }
    QString text() const { return text_; }
    static QFont font() { return pointFont(11, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 5, 5);
        // The colours are fixed rather than taken from the look, because the badge lies on the
        // picture and not on one of the page's own surfaces.
        p.fillPath(back, QColor(0, 0, 0, 140));
        const QColor ink(0xF2, 0xF2, 0xF0);
        paintExportSymbol(p, "arrow.up.left.and.arrow.down.right", QRectF(7, height() / 2.0 - 5, 10, 10), ink, QFont::DemiBold);
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRectF(7 + 10 + 5, 0, width() - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    QString text_;
};

// The disabled explanation line of the HDR codec menu.
QAction* noteAction(QMenu& menu, const QString& text) {
    QAction* a = menu.addAction(text);
    a->setEnabled(false);
    return a;
}


// A vertical scroll area and its content, both clear so the column's colour
// shows through (Qt's scroll area would fill the content's background).
std::pair<QScrollArea*, QWidget*> clearScrollArea(QWidget* column) {
    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    return {scroll, content};
}

}  // namespace

// ---- PresetRow -------------------------------------------------------------------------------

PresetRow::PresetRow(QString title, QImage icon, std::vector<ExportPreset> sizes, std::function<void()> choose,
                     std::function<void(ExportPreset)> chooseSize, QWidget* parent)
    : HoverArea(parent), title_(std::move(title)), icon_(std::move(icon)), sizes_(std::move(sizes)),
      choose_(std::move(choose)), chooseSize_(std::move(chooseSize)) {
    setObjectName("presetRow");
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(kRowHeight));
}

// The height is whatever setState() fixed last, so the hint grows and shrinks with the row of
// sizes. The width is only a starting point, as the size policy lets the row expand.
QSize PresetRow::sizeHint() const { return {230, height()}; }

// refresh() calls this for every row each time, so an unchanged state returns early and causes no
// new layout or repaint.
void PresetRow::setState(bool on, std::optional<ExportPreset> picked) {
    if (on == on_ && picked == picked_) return;
    on_ = on;
    picked_ = picked;
    setAccessibleDescription(on ? QStringLiteral("selected") : QString());
    // An open row is the title's height, a gap of 6, the chips and 8 below them. chipRects() uses
    // the same gap of 6 to place the chips.
    setFixedHeight(static_cast<int>(showsSizes() ? kRowHeight + 6 + kChipHeight + 8 : kRowHeight));
    update();
}

// The chips are drawn shapes, not widgets. Painting and clicking both ask this method, so the area
// that reacts is the area drawn. Entry i belongs to sizes_[i], and the result is empty while the
// sizes aren't shown.
std::vector<QRectF> PresetRow::chipRects() const {
    std::vector<QRectF> out;
    if (!showsSizes()) return out;
    const QFont font = pointFont(11.5, QFont::DemiBold);
    const QFontMetricsF m(font);
    // The chips start below the title text: 48 is the 10 + 26 + 12 that paintEvent() uses for the
    // text's left edge.
    double x = 48;
    for (const ExportPreset& p : sizes_) {
        // Adds 10 points on either side of the label.
        const double w = m.horizontalAdvance(exportsheet::sizeChoiceLabel(p)) + 20;
        out.emplace_back(x, kRowHeight + 6, w, kChipHeight);
        x += w + 6;
    }
    return out;
}

void PresetRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 10, 10);
    if (on_) {
        const QColor green = AppThemes::isLight(Theme::current()) ? QColor(22, 137, 76) : QColor(84, 207, 141);
        p.fillPath(back, withAlpha(green, 0.14));
    } else {
        p.fillPath(back, Theme::ink(0.06 * hoverLevel()));
    }
    const double mid = kRowHeight / 2;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(10, mid - 13, 26, 26), icon_);
    const QFont font = pointFont(13, on_ ? QFont::DemiBold : QFont::Medium);
    p.setFont(font);
    p.setPen(on_ ? Theme::text() : mixColor(Theme::textDim(), Theme::text(), hoverLevel()));
    const double textX = 10 + 26 + 12;
    // Room for the chevron, 9 wide with a gap of 12, is kept only when the row has sizes to open.
    // Without it the title may use the full width.
    const double chevronRoom = sizes_.empty() ? 0 : 9 + 12;
    p.drawText(QRectF(textX, 0, width() - textX - 10 - chevronRoom, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(title_, Qt::ElideRight, width() - textX - 10 - chevronRoom));
    if (!sizes_.empty()) {
        const QRectF chevron(width() - 10 - 9, mid - 4.5, 9, 9);
        p.save();
        // The origin is moved to the chevron's centre so that the rotation turns it in place. The
        // symbol is then drawn from -4.5 to 4.5 around that point.
        p.translate(chevron.center());
        if (on_) p.rotate(90);  // pointing down while open
        paintExportSymbol(p, "chevron.right", QRectF(-4.5, -4.5, 9, 9), Theme::textFaint(), QFont::Bold);
        p.restore();
    }
    const std::vector<QRectF> chips = chipRects();
    const QFont chipFont = pointFont(11.5, QFont::DemiBold);
    p.setFont(chipFont);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        // refresh() gives every row the preset in force, also the rows it doesn't belong to, so
        // the match is made chip by chip.
        const bool picked = picked_ && *picked_ == sizes_[i];
        QPainterPath capsule;
        capsule.addRoundedRect(chips[i], kChipHeight / 2, kChipHeight / 2);
        p.fillPath(capsule, picked ? Theme::text() : Theme::ink(0.1));
        p.setPen(picked ? Theme::onText() : Theme::text());
        p.drawText(chips[i], Qt::AlignCenter, exportsheet::sizeChoiceLabel(sizes_[i]));
    }
}

void PresetRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickedInside(*this, *event)) return;
    // The title band and the chips below it are told apart by height alone. A click in the lower
    // part that falls between two chips does nothing.
    if (event->position().y() < kRowHeight) {
        if (choose_) choose_();
        return;
    }
    const std::vector<QRectF> chips = chipRects();
    for (std::size_t i = 0; i < chips.size(); ++i)
        if (chips[i].contains(event->position()) && chooseSize_) {
            chooseSize_(sizes_[i]);
            return;
        }
}

// ---- FolderButton ----------------------------------------------------------------------------

FolderButton::FolderButton(QString folder, double height, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), folder_(std::move(folder)), action_(std::move(action)) {
    setObjectName("folderButton");
    setFixedHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(tr("Choose where exports are saved"));
}

void FolderButton::setFolder(const QString& folder) {
    folder_ = folder;
    update();
}

// Shortens only the text that is shown; folder_ keeps the full path.
QString FolderButton::shownPath() const {
    const QString home = QDir::homePath();
    if (folder_ == home) return QStringLiteral("~");
    // The slash is part of the test so that a folder beside the home folder isn't shortened: with
    // home "/home/me", "/home/me/Videos" becomes "~/Videos" while "/home/me2/Videos" stays whole.
    if (folder_.startsWith(home + "/")) return "~" + folder_.mid(home.size());
    return folder_;
}

void FolderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSheetField(p, QRectF(rect()), hoverLevel(), false);
    constexpr double kSymbol = 13;
    const double symbolX = width() - 11 - kSymbol;
    paintExportSymbol(p, "folder", QRectF(symbolX, height() / 2.0 - kSymbol / 2, kSymbol, kSymbol),
                      mixColor(SheetStyle::label(), Theme::text(), hoverLevel()));
    const QFont font = pointFont(11.5, QFont::Medium);
    p.setFont(font);
    p.setPen(Theme::text());
    const double textW = std::max(0.0, symbolX - 4 - 11);
    // The end of the path stays visible.
    p.drawText(QRectF(11, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(shownPath(), Qt::ElideLeft, textW));
}

void FolderButton::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- the Filename field ----------------------------------------------------------------------

class ExportSheet::NameField : public QWidget {
public:
    // The text field is kept just as wide as its text, so that the extension label follows
    // directly behind the last letter. The two look like one field, whose frame is drawn by this
    // widget.
    explicit NameField(QWidget* parent) : QWidget(parent) {
        setObjectName("nameField");
        setFixedHeight(static_cast<int>(kField));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(11, 0, 11, 0);
        line->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setObjectName("nameEdit");
        edit->setFrame(false);
        edit->setFont(pointFont(11.5, QFont::Medium));
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
        extension = new QLabel(this);
        extension->setObjectName("nameExtension");
        extension->setFont(pointFont(11.5, QFont::Medium));
        line->addWidget(edit, 0, Qt::AlignVCenter);
        // Pulls the extension back over the spare room at the end of the text field. fit() adds
        // the same 4 points when it works out the room.
        line->addSpacing(-4);
        line->addWidget(extension, 0, Qt::AlignVCenter);
        line->addStretch(1);
        connect(edit, &QLineEdit::textChanged, this, [this] { fit(); });
        // Return only ends the editing.
        connect(edit, &QLineEdit::returnPressed, this, [this] { edit->clearFocus(); });
        // The frame that shows the focus is painted here and not by the text field, so this widget
        // has to learn when the focus of its child comes or goes.
        edit->installEventFilter(this);
    }
    // The text field is as wide as what is typed.
    void fit() {
        const double want = QFontMetricsF(edit->font()).horizontalAdvance(edit->text()) + 6;
        // What is left beside the margins of 11 and the extension, plus the 4 points of overlap.
        // In a field 300 wide with an extension of 30 that is 300 - 22 - 30 + 4 = 252. A longer
        // name scrolls inside the text field, which is never set narrower than 8.
        const double room = std::max(8.0, width() - 22 - extension->sizeHint().width() + 4.0);
        edit->setFixedWidth(static_cast<int>(std::ceil(std::min(want, room))));
    }
    void restyle() {
        setTextColor(edit, Theme::text());
        setTextColor(extension, Theme::text());
        update();
    }

    QLineEdit* edit;
    QLabel* extension;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only asks for a repaint. The event is passed on, so the text field still handles its own
        // focus.
        if (watched == edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent*) override { fit(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSheetField(p, QRectF(rect()), 0, edit->hasFocus());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A click anywhere on the field starts typing.
        if (event->button() == Qt::LeftButton) {
            edit->setFocus(Qt::MouseFocusReason);
            // Puts the cursor behind the last character without selecting anything.
            edit->end(false);
        }
    }
};

// ---- the summary column ----------------------------------------------------------------------

class ExportSheet::Summary : public QWidget {
public:
    Summary(PreviewPlayer& player, QWidget* parent) : QWidget(parent) {
        setObjectName("summaryColumn");
        box = new PreviewPlayerBox(player, this);
        xml = new XmlSummaryBox(this);
        // The badge is a child of the preview, so it is hidden along with it and its position
        // counts from the preview's corner.
        badge = new UpscaleBadge(box);
        stats = new StatsRow(this);
    }
    // The preview's height follows from the width, and the column adds the gap of 12 and the
    // facts' 18 below it. The preview and the XML box get the same rectangle because refresh()
    // shows one in place of the other.
    void setColumnWidth(double w) {
        const int h = exportsheet::previewHeight(w);
        setFixedSize(static_cast<int>(std::round(w)), h + static_cast<int>(kSummaryGap + kStatsHeight));
        box->setGeometry(0, 0, width(), h);
        xml->setGeometry(0, 0, width(), h);
        stats->setGeometry(0, h + static_cast<int>(kSummaryGap), width(), static_cast<int>(kStatsHeight));
        badge->move(8, 8);
    }
    QRect previewRect() const { return QRect(0, 0, width(), exportsheet::previewHeight(width())); }

    PreviewPlayerBox* box;
    XmlSummaryBox* xml;
    UpscaleBadge* badge;
    StatsRow* stats;
};

class ExportSheet::MiddleColumn : public QWidget {
public:
    MiddleColumn(PreviewPlayer& player, QWidget* parent) : QWidget(parent) {
        setObjectName("middleColumn");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        summary = new Summary(player, this);
    }
    // The width is set first, because centring needs the size that follows from it. The repaint is
    // for the shadow, which this widget draws around the preview.
    void place() {
        summary->setColumnWidth(exportsheet::summaryWidth(QSizeF(size())));
        summary->move((width() - summary->width()) / 2, (height() - summary->height()) / 2);
        update();
    }

    Summary* summary;

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the XML box in place of the preview there is nothing to cast a shadow.
        if (!summary->box->isVisible()) return;
        // The preview's soft shadow, 4 points down.
        const QRectF box = QRectF(summary->previewRect()).translated(summary->pos()).translated(0, 4);
        // Ten filled shapes from the widest to the narrowest lie on top of each other, so their
        // faint blacks add up towards the preview. The opacity out of 255 rises from 1 at i = 9 to
        // 6 at i = 1, which makes the edge fade out.
        for (int i = 10; i >= 1; --i) {
            QPainterPath ring;
            ring.addRoundedRect(box.adjusted(-i, -i, i, i), 9 + i, 9 + i);
            p.fillPath(ring, QColor(0, 0, 0, static_cast<int>(0.3 * 255 / 10 * (1.0 - i / 11.0))));
        }
    }
};

// ---- ExportSheet -----------------------------------------------------------------------------

ExportSheet::ExportSheet(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), folder_(QDir::homePath()) {
    setObjectName("exportSheet");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(false);
    arguments = QCoreApplication::arguments();
    fcpxmlEnabled_ = model.defaults().boolValue("fcpxmlExportEnabled", false);
    // Made before the columns, because the middle column takes a reference to it.
    player_ = new PreviewPlayer(nullptr, this);
    // The default way to ask for a folder. It blocks until the dialog closes and gives none when
    // the user cancels, which chooseFolder() takes as keeping the present folder.
    pickFolder = [this](const QString& start) -> std::optional<QString> {
        QFileDialog panel(window(), QString(), start);
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        panel.setLabelText(QFileDialog::Accept, tr("Choose"));
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
        return panel.selectedFiles().front();
    };

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(makePresetColumn());
    page->addWidget(new Hairline(true, false, this));
    middle_ = new MiddleColumn(*player_, this);
    page->addWidget(middle_, 1);
    page->addWidget(new Hairline(true, false, this));
    page->addWidget(makeSettingsColumn());

    // The whole settings value is copied and passed through setSettings(), so moving the frame is
    // saved in the draft and shown like a choice from a menu.
    middle_->summary->box->onReframe = [this](QPointF at) {
        ExportSettings s = settings_;
        s.reframe = at;
        setSettings(s);
    };
    connect(player_, &PreviewPlayer::stateChanged, this, [this] { middle_->update(); });
    // An edit or an undo can change the play range, the duration, the size or HDR, and all of
    // these decide which rows and values are shown.
    connect(&model_.history(), &DocumentHistory::projectChanged, this, [this] { refresh(); });
    // The settings window's FCPXML switch counts from the next look at the Format menu.
    connect(&model_.defaults().notice(), &DefaultsNotice::changed, this, [this](const QString& key) {
        if (key == QLatin1String("fcpxmlExportEnabled"))
            fcpxmlEnabled_ = model_.defaults().boolValue("fcpxmlExportEnabled", false);
    });
    sampleTimer_ = new QTimer(this);
    sampleTimer_->setSingleShot(true);
    sampleTimer_->setInterval(kSampleDelayMs);
    connect(sampleTimer_, &QTimer::timeout, this, [this] { measureProRes(); });
    // Comes last because it touches widgets of all three columns as well as the sample timer.
    refresh();
}

ExportSheet::~ExportSheet() {
    player_->stop();
    // The job may still be running. It holds its own share of the flag, so the flag stays valid
    // for it after the sheet is gone.
    if (sampleCancel_) *sampleCancel_ = true;
}

// Also true during the delay before a measure, when no job has started yet.
bool ExportSheet::measuringProRes() const { return sampleRunning_ || sampleTimer_->isActive(); }

// The key holds what the measure depends on: the project as it would be exported, the size and the
// reframing point. There is none while the page is hidden, when the settings need no sample, or
// when the timeline is empty. Writing the duration test as a negation also turns away a NaN.
std::optional<ExportSheet::SampleKey> ExportSheet::sampleKey() const {
    const Project& project = model_.project();
    if (!isVisible() || !exportsheet::wantsProResSample(settings_) || !(project.duration() > 0)) return std::nullopt;
    Project output = settings_.output(project);
    const QSize size = settings_.renderSize(output);
    auto reframe = Exporter::reframePoint(settings_, output);
    // The size and the point are worked out beforehand because output is moved into the key here
    // and is not usable afterwards.
    return SampleKey{std::move(output), size, reframe};
}

// Called on every refresh, so it must be cheap when nothing has changed. Without a key only the
// pending delay is dropped; a measure already running goes on.
void ExportSheet::followProResSample() {
    const auto key = sampleKey();
    if (!key) {
        sampleTimer_->stop();
        return;
    }
    // Measured already, or being measured: nothing to do. Otherwise the
    // measure waits until the settings and the project rest a moment.
    if (sampledKey_ == key) return;
    // Starting a timer that is already running begins its delay again, so a quick series of edits
    // ends in one measure.
    sampleTimer_->start();
}

void ExportSheet::measureProRes() {
    // A measure of what is no longer shown stops; the next one starts once it has.
    if (sampleRunning_) {
        *sampleCancel_ = true;
        // The result handler of the cancelled job clears the key and refreshes, and that refresh
        // starts the delay for the present settings.
        return;
    }
    // Taken again now, as the settings may have changed during the delay. It stays set even when
    // the measure gives no result, so the same settings aren't tried over and over.
    sampledKey_ = sampleKey();
    if (!sampledKey_) return;
    // The worker gets copies of the project and the settings and detached render inputs, so it
    // doesn't read the model while the main thread edits it.
    const Project project = model_.project();
    const ExportSettings settings = settings_;
    sampleRunning_ = true;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Each measure has a flag of its own. Setting it can't affect a later measure.
    sampleCancel_ = cancel;
    const CompositionInputs inputs = detachedRenderInputs(model_, project);
    runThenOnMain(
        backgroundWork(), this,
        [project, settings, inputs, cancel]() -> std::optional<double> {
            // A job cancelled while it waited for a worker ends before the costly build.
            if (*cancel) return std::nullopt;
            const auto built = ProResSample::build(project, settings, inputs);
            if (!built) return std::nullopt;
            return ProResSample::measure(*built, cancel.get());
        },
        [this, cancel](std::optional<double> bitsPerPixel) {
            sampleRunning_ = false;
            if (*cancel) {
                // Forgetting the key marks the present settings as not measured, so the refresh
                // below can schedule a new measure. If the page is hidden by then, sampleKey()
                // gives none and nothing is scheduled until it shows again.
                sampledKey_.reset();
            } else {
                // Frames that can't be rendered leave the nominal rate.
                proResSample_ = bitsPerPixel;
            }
            refresh();
        });
}

QStringList ExportSheet::statTexts() const {
    QStringList out;
    for (const auto& stat : middle_->summary->stats->stats()) out << stat.text;
    return out;
}

// presetRows_ is filled with the custom row first and then one row per group, in the order of
// ExportPreset::groups(). refresh() finds the rows by that order, so both loops have to keep it.
QWidget* ExportSheet::makePresetColumn() {
    auto* column = new Filled(&Theme::panel, this);
    column->setObjectName("presetColumn");
    column->setFixedWidth(static_cast<int>(exportsheet::kPresetColumnWidth));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PresetsHeader(column));
    auto [scroll, content] = clearScrollArea(column);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(10, 0, 10, 12);
    rows->setSpacing(2);
    auto* custom = new PresetRow(tr("Custom Export"), ExportPreset::icon(std::nullopt), {}, [this] {
        // Leaving the presets keeps the settings as they are. As setSettings() isn't involved, the
        // refresh has to be asked for here.
        chosen_.reset();
        failure_.reset();
        refresh();
    }, [](ExportPreset) {}, content);
    presetRows_.push_back(custom);
    rows->addWidget(custom);
    for (const auto& [title, presets] : ExportPreset::groups()) {
        const ExportPreset first = presets.front();
        // A group with a title shows its presets as size chips under one name. A group without one
        // becomes a plain row named after its first preset.
        const QString text = title ? QString::fromStdString(*title) : tr(first.title().c_str());
        const std::vector<ExportPreset> group = presets;
        auto* row = new PresetRow(text, ExportPreset::icon(first), title ? presets : std::vector<ExportPreset>{},
                                  [this, group] {
                                      const auto p = preset();
                                      // A click on the title of a group already in force does
                                      // nothing. Otherwise a user who had picked the second size
                                      // would be put back to the first.
                                      const bool on = p && std::find(group.begin(), group.end(), *p) != group.end();
                                      if (!on) apply(group.front());
                                  },
                                  [this](ExportPreset size) { apply(size); }, content);
        presetRows_.push_back(row);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(content);
    // Needed again after setWidget(), which turns the background filling of its content on.
    content->setAutoFillBackground(false);  // the column's colour shows through
    stack->addWidget(scroll, 1);
    return column;
}

QWidget* ExportSheet::makeSettingsColumn() {
    auto* column = new Filled(&SheetStyle::background, this);
    column->setObjectName("settingsColumn");
    column->setFixedWidth(static_cast<int>(exportsheet::kSettingsColumnWidth));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto [scroll, content] = clearScrollArea(column);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(18);
    auto* title = new QLabel(tr("Export"), content);
    title->setObjectName("sheetTitle");
    title->setFont(pointFont(16, QFont::DemiBold));
    setTextColor(title, Theme::text());
    body->addWidget(title);
    body->addWidget(makeForm());
    list_ = new ExportList(model_.exports(), content);
    // The list sets a minimum width of 300 for itself. Here the column's fixed width decides, so
    // that minimum is lifted.
    list_->setMinimumWidth(0);
    list_->setCornerRadius(10);
    body->addWidget(list_);
    body->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // the column's colour shows through
    stack->addWidget(scroll, 1);
    stack->addWidget(new Hairline(false, false, column));

    auto* footer = new QWidget(column);
    footer->setObjectName("sheetFooter");
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(10);
    failureLabel_ = new QLabel(footer);
    failureLabel_->setObjectName("sheetFailure");
    failureLabel_->setFont(pointFont(11.5));
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, failureRed());
    line->addWidget(failureLabel_, 1);
    exportButton_ = new PillButton("Export", true, true, std::nullopt, [this] { start(); }, footer);
    // Behind the message's room, at the trailing edge also while there is no message.
    line->addWidget(exportButton_, 0, Qt::AlignRight | Qt::AlignVCenter);
    stack->addWidget(footer);
    return column;
}

// Wraps a control with its label and takes over the control as a child. The untranslated label is
// kept as the key for formRow(), so callers pass the source text and the translation happens only
// in the QLabel. An empty label gives the control the full width.
QWidget* ExportSheet::row(const QString& label, QWidget* content) {
    auto* r = new QWidget;
    r->setObjectName("formRow");
    auto* line = new QHBoxLayout(r);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    if (!label.isEmpty()) {
        auto* text = new QLabel(tr(label.toUtf8().constData()), r);
        text->setObjectName("formLabel");
        text->setFont(pointFont(11.5));
        text->setFixedWidth(static_cast<int>(exportsheet::kLabelWidth));
        setTextColor(text, SheetStyle::label());
        line->addWidget(text, 0, Qt::AlignVCenter);
    }
    content->setParent(r);
    line->addWidget(content, 1);
    rows_.emplace_back(label, r);
    return r;
}

QWidget* ExportSheet::makeForm() {
    auto* form = new QWidget;
    form->setObjectName("settingsForm");
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // Created without a parent, as row() gives it one.
    nameBox_ = new NameField(nullptr);
    nameEdit_ = nameBox_->edit;
    extension_ = nameBox_->extension;
    stack->addWidget(row("Filename", nameBox_));
    folderButton_ = new FolderButton(folder_, kField, [this] { chooseFolder(); });
    stack->addWidget(row("Location", folderButton_));
    // These words are label, object name and lookup key at once. fillMenus() and refresh() ask for
    // the same strings, so a renamed row has to be renamed there too.
    for (const char* label : {"Range", "Format", "Resolution", "Shape", "Codec", "Quality", "Audio"}) {
        auto* menu = new SheetMenu(QString(), QString(), kField, {});
        menu->setObjectName(QString("menu") + label);
        menus_.emplace_back(label, menu);
        stack->addWidget(row(label, menu));
    }
    note_ = new QLabel(tr("For Final Cut Pro and DaVinci Resolve. References original media files on disk without rendering."));
    note_->setObjectName("fcpxmlNote");
    note_->setFont(pointFont(11));
    note_->setWordWrap(true);
    note_->setContentsMargins(0, 4, 0, 0);
    setTextColor(note_, SheetStyle::label());
    stack->addWidget(row(QString(), note_));
    // Runs once all the menus exist, because it finds each of them by its label.
    fillMenus();
    return form;
}

// Gives null for a label no row was made with. The FCPXML note is found under the empty label.
QWidget* ExportSheet::formRow(const QString& label) const {
    for (const auto& [name, w] : rows_)
        if (name == label) return w;
    return nullptr;
}

bool ExportSheet::showsRow(const QString& label) const {
    QWidget* r = formRow(label);
    // Asks isHidden() and not isVisible(), so the answer tells whether the row itself was switched
    // off, even while the page is not on screen.
    return r && !r->isHidden();
}

SheetMenu* ExportSheet::menu(const QString& label) const {
    for (const auto& [name, m] : menus_)
        if (name == label) return m;
    return nullptr;
}

PreviewPlayerBox* ExportSheet::previewBox() const { return middle_->summary->box; }
QWidget* ExportSheet::summaryColumn() const { return middle_->summary; }
QWidget* ExportSheet::xmlBox() const { return middle_->summary->xml; }
QString ExportSheet::upscaleBadge() const {
    // Tests the badge's own hidden flag, so its text is also found before the page is shown.
    return middle_->summary->badge->isHidden() ? QString() : middle_->summary->badge->text();
}

QString ExportSheet::name() const { return nameEdit_->text(); }
void ExportSheet::setName(const QString& name) {
    // Setting the same text again would still move the cursor to the end and drop the selection,
    // so it is left out.
    if (nameEdit_->text() != name) nameEdit_->setText(name);
}

void ExportSheet::setFolder(const QString& folder) {
    folder_ = folder;
    folderButton_->setFolder(folder);
}

// Worked out afresh from the last choice, the settings and the project, because chosen_ alone
// doesn't tell whether that preset still applies.
std::optional<ExportPreset> ExportSheet::preset() const {
    return exportsheet::presetInForce(chosen_, settings_, model_.project());
}

// The common path for a change of settings. Equal settings stop here, so nothing is saved or
// announced for them. The draft also stores chosen_, which therefore has to be up to date before
// the call.
void ExportSheet::setSettings(const ExportSettings& settings) {
    if (settings == settings_) return;
    settings_ = settings;
    model_.state().setExportDraft(EditorState::ExportDraft{settings_, chosen_});
    refresh();
    emit settingsChanged();
}

void ExportSheet::apply(std::optional<ExportPreset> p) {
    // Set before setSettings(), so that the draft saved there already holds the new choice.
    chosen_ = p;
    failure_.reset();
    if (p) setSettings(exportsheet::applied(*p, settings_, model_.project()));
    // setSettings() returns early when the preset changes nothing. This refresh still moves the
    // highlight and clears an old message in that case.
    refresh();
}

void ExportSheet::reloadPreview(const Project& project) { player_->load(model_, project); }

// Runs once, on the first show. Later shows keep the name, folder and settings the user left on
// the page.
void ExportSheet::setUp() {
    setUpDone_ = true;
    const Project& project = model_.project();
    // Name and folder: the last export's, else the project's own.
    setName(project.exportName ? QString::fromStdString(*project.exportName) : model_.history().title());
    const QString remembered = project.exportDir ? QString::fromStdString(*project.exportDir) : QString();
    // A remembered folder that no longer exists is passed over. The next choices are the folder of
    // the project's own file, then the desktop, and if there is none the home folder set by the
    // constructor stays.
    if (!remembered.isEmpty() && QFileInfo::exists(remembered)) {
        setFolder(remembered);
    } else if (model_.history().fileURL()) {
        setFolder(QFileInfo(*model_.history().fileURL()).absolutePath());
    } else {
        const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
        if (!desktops.isEmpty()) setFolder(desktops.front());
    }
    // The editor stops playing while an export is set up.
    model_.transport().pause();
    // The tab's last choices, within what the project and the settings allow.
    ExportSettings s = settings_;
    const bool hasRange = project.playRange().has_value();
    if (!model_.state().exportDraft()) {
        // Without earlier choices, a project with a play range starts out exporting just that
        // range.
        s.rangeOnly = hasRange;
    } else {
        s = model_.state().exportDraft()->settings;
        chosen_ = model_.state().exportDraft()->preset;
    }
    // A draft may have been saved while FCPXML was switched on. With the switch off the Format
    // menu no longer offers it, so video takes its place.
    if (!fcpxmlEnabled_ && s.format == Format::fcpxml) s.format = Format::mp4;
    // The range may have been removed since the draft was saved, and its row is then hidden, so
    // the user couldn't switch this off.
    if (!hasRange) s.rangeOnly = false;
    setSettings(s);
    // The preview shows what would be exported.
    reloadPreview(settings_.output(model_.project()));
    // Developer flags.
    if (arguments.contains("--export-vertical")) {
        ExportSettings v = settings_;
        v.shape = Shape::vertical;
        setSettings(v);
        v.reframe = QPointF(0.3, 0.5);
        setSettings(v);
    }
    if (arguments.contains("--play-export-preview")) player_->toggle();
    // The Filename field does not take the keys when the page opens.
    QPointer<QLineEdit> edit = nameEdit_;
    // Put off until the event loop runs again, after the show has been dealt with, as focus given
    // during it would undo a clearing done now. The QPointer covers a text field that is deleted
    // before that.
    QTimer::singleShot(0, this, [edit] {
        if (edit) edit->clearFocus();
    });
    refresh();
}

// sampleKey() gives none while the page is hidden, so coming back has to ask for the ProRes
// measure again.
void ExportSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!setUpDone_) setUp();
    else followProResSample();
}

void ExportSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a real going away (not a minimised window) stops the preview
    // and the measure of ProRes frames.
    if (event->spontaneous()) return;
    // The preview is stopped but not unloaded here. A later show doesn't run setUp() again, so it
    // doesn't reload the preview or start it playing either.
    player_->stop();
    sampleTimer_->stop();
    if (sampleCancel_) *sampleCancel_ = true;
}

void ExportSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
}

void ExportSheet::chooseFolder() {
    if (!pickFolder) return;
    // A cancelled dialog gives none and leaves the folder as it was.
    if (auto chosen = pickFolder(folder_)) setFolder(*chosen);
}

// Each menu gets a function that adds its entries. It reads the settings and the project when it
// is called, so the entries reflect the state at that time and not the one at construction.
void ExportSheet::fillMenus() {
    const auto set = [this](const char* row, std::function<void(QMenu&)> content) {
        if (SheetMenu* m = menu(row)) m->setContent(std::move(content));
    };
    // Edits a copy and passes it on, so setSettings() can still compare it with the old value. The
    // entries capture this helper by value because it is a local that is gone when they are
    // clicked.
    const auto change = [this](std::function<void(ExportSettings&)> edit) {
        ExportSettings s = settings_;
        edit(s);
        setSettings(s);
    };
    set("Range", [this, change](QMenu& m) {
        const auto range = model_.project().playRange();
        // The row is hidden when there is no range, so the empty menu isn't seen.
        if (!range) return;
        m.addAction(exportsheet::inToOutLabel(*range), [this, change] {
            change([](ExportSettings& s) { s.rangeOnly = true; });
            // setSettings() doesn't load the preview, yet this choice changes which part of the
            // timeline plays. The reload comes second because output() has to see the new
            // rangeOnly.
            reloadPreview(settings_.output(model_.project()));
        });
        m.addAction(tr("Whole timeline"), [this, change] {
            change([](ExportSettings& s) { s.rangeOnly = false; });
            reloadPreview(model_.project());
        });
    });
    set("Format", [this, change](QMenu& m) {
        m.addAction(tr("Video"), [change] { change([](ExportSettings& s) { s.format = Format::mp4; }); });
        m.addAction(tr("WAV Audio"), [change] { change([](ExportSettings& s) { s.format = Format::wav; }); });
        if (fcpxmlEnabled_) {
            m.addSeparator();
            m.addAction(tr("FCPXML Timeline"), [change] { change([](ExportSettings& s) { s.format = Format::fcpxml; }); });
        }
    });
    set("Resolution", [this, change](QMenu& m) {
        for (const auto& choice : exportsheet::heights(model_.project(), settings_)) {
            // Copied out of the loop variable, which is gone by the time the entry is clicked.
            const std::optional<int> h = choice.height;
            m.addAction(choice.label, [change, h] { change([h](ExportSettings& s) { s.height = h; }); });
        }
    });
    set("Shape", [change](QMenu& m) {
        for (Shape shape : {Shape::original, Shape::vertical, Shape::square, Shape::portrait})
            m.addAction(exportsheet::shapeLabel(shape), [change, shape] {
                change([shape](ExportSettings& s) {
                    s.shape = shape;
                    s.reframe = QPointF(0.5, 0.5);  // the frame recentres
                });
            });
    });
    set("Codec", [this, change](QMenu& m) {
        const auto pick = [change](Codec c) { return [change, c] { change([c](ExportSettings& s) { s.codec = c; }); }; };
        // An HDR sequence is offered only the two codecs with a 10-bit HDR label, and a disabled
        // line says why H.264 is absent. A project that doesn't state HDR counts as SDR.
        if (model_.project().hdr.value_or(false)) {
            m.addAction(tr("HEVC \u00b7 HDR (HLG, 10-bit)"), pick(Codec::hevc));
            m.addAction(tr("ProRes 422 HQ \u00b7 HDR (HLG, 10-bit)"), pick(Codec::proRes));
            noteAction(m, tr("H.264 can't carry HDR. For an SDR file, set the sequence to SDR."));
            return;
        }
        // The throwaway settings carry only the codec, which is enough to ask for its label.
        for (Codec c : {Codec::h264, Codec::hevc, Codec::proRes})
            m.addAction(exportsheet::codecLabel(ExportSettings{.codec = c}, false), pick(c));
    });
    set("Quality", [change](QMenu& m) {
        for (Quality q : {Quality::master, Quality::high, Quality::web})
            m.addAction(exportsheet::qualityLabel(q), [change, q] { change([q](ExportSettings& s) { s.quality = q; }); });
    });
    set("Audio", [this, change](QMenu& m) {
        // Silence is offered for video alone, since a WAV file has nothing but sound.
        if (settings_.format == Format::mp4) {
            m.addAction(tr("No audio"), [change] { change([](ExportSettings& s) { s.includeAudio = false; }); });
            m.addSeparator();
        }
        const std::pair<const char*, std::optional<double>> targets[] = {{"As mixed", std::nullopt},
                                                                         {"\u221214 LUFS \u00b7 web, YouTube", -14.0},
                                                                         {"\u221216 LUFS \u00b7 podcasts", -16.0},
                                                                         {"\u221223 LUFS \u00b7 broadcast", -23.0}};
        for (const auto& [text, target] : targets) {
            // The array lives only as long as this call, so each entry keeps its own copy of the
            // target.
            const std::optional<double> t = target;
            m.addAction(tr(text), [change, t] {
                change([t](ExportSettings& s) {
                    // Picking a loudness also turns the sound back on, so no separate step is
                    // needed after "No audio". "As mixed" carries no target and clears an earlier
                    // one.
                    s.includeAudio = true;
                    s.loudness = t;
                });
            });
        }
    });
}

// Brings the widgets in line with the settings and the project. It changes neither, so it may be
// called again at will, and callers need not know which parts their change affects.
void ExportSheet::refresh() {
    const Project& project = model_.project();
    const bool mp4 = settings_.format == Format::mp4;
    const bool hdr = project.hdr.value_or(false);
    const auto range = project.playRange();

    // Presets.
    const auto inForce = preset();
    // The custom row is lit when no preset is in force, and it has no sizes to mark.
    presetRows_.front()->setState(!inForce, std::nullopt);
    std::size_t i = 1;
    for (const auto& [title, presets] : ExportPreset::groups()) {
        if (i >= presetRows_.size()) break;
        const bool on = inForce && std::find(presets.begin(), presets.end(), *inForce) != presets.end();
        presetRows_[i++]->setState(on, inForce);
    }

    // Form rows and their values.
    const auto show = [this](const char* label, bool shown) {
        if (QWidget* r = formRow(label)) r->setVisible(shown);
    };
    show("Range", range.has_value());
    show("Resolution", mp4);
    show("Shape", mp4);
    show("Codec", mp4);
    // Quality is left out for ProRes, so the row goes away when that codec is chosen and returns
    // with another one.
    show("Quality", mp4 && settings_.codec != Codec::proRes);
    show("Audio", mp4 || settings_.format == Format::wav);
    // The empty label stands for the FCPXML note.
    show("", settings_.format == Format::fcpxml);
    nameBox_->extension->setText(exportsheet::extensionText(settings_));
    restyle();
    // Comes after the extension's text is set, because the room for the name depends on how wide
    // the extension is.
    nameBox_->fit();
    if (range) menu("Range")->setLabel(settings_.rangeOnly ? exportsheet::inToOutLabel(*range) : tr("Whole timeline"));
    const auto format = exportsheet::formatLabel(settings_);
    menu("Format")->setLabel(format.text, format.symbol);
    menu("Resolution")->setLabel(exportsheet::resolutionLabel(exportsheet::heights(project, settings_), settings_.height));
    menu("Shape")->setLabel(exportsheet::shapeLabel(settings_.shape));
    menu("Codec")->setLabel(exportsheet::codecLabel(settings_, hdr));
    menu("Quality")->setLabel(exportsheet::qualityLabel(settings_.quality));
    menu("Audio")->setLabel(exportsheet::audioLabel(settings_));

    // Summary.
    Summary& summary = *middle_->summary;
    const bool xml = settings_.format == Format::fcpxml;
    summary.box->setVisible(!xml);
    summary.xml->setVisible(xml);
    if (xml) summary.xml->setSummary(exportsheet::xmlSummary(settings_.output(project)));
    // The shape handed over is width by height, 1920 / 1080 = 1.78 for example. The lower bound of
    // 1 keeps a project without a height from dividing by zero.
    summary.box->configure(mp4, project.width / std::max(static_cast<double>(project.height), 1.0),
                           exportsheet::crop(settings_, project), settings_.reframe);
    const bool badge = exportsheet::showsUpscaleBadge(settings_, project, Upscaler().available());
    summary.badge->setVisible(badge && !xml);
    if (badge) summary.badge->setText(exportsheet::upscaleText(project));
    // Keeps the badge above the other children of the preview.
    summary.badge->raise();
    followProResSample();
    // The last measured rate is used until a new measure ends, so the size shown may follow a
    // change of settings with a delay. The end of the measure calls refresh() again.
    summary.stats->setStats(exportsheet::stats(settings_, project, proResSample_));
    middle_->update();

    // Footer.
    failureLabel_->setText(failure_ ? tr(failure_->toUtf8().constData()) : QString());
    failureLabel_->setVisible(failure_.has_value());
    exportButton_->setEnabled(project.duration() > 0);
}

void ExportSheet::restyle() {
    // Colours are read from the look in force, so a change of look shows at once.
    for (QLabel* label : findChildren<QLabel*>()) {
        // Labels are recognised by object name, so a new label on this page needs its name added
        // here to follow a change of look. The search also reaches the labels inside the export
        // list, whose names aren't listed and which keep their own colour.
        const QString name = label->objectName();
        if (name == "formLabel" || name == "fcpxmlNote") setTextColor(label, SheetStyle::label());
        else if (name == "sheetTitle" || name == "nameExtension") setTextColor(label, Theme::text());
        else if (name == "sheetFailure") setTextColor(label, failureRed());
    }
    nameBox_->restyle();
}

void ExportSheet::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change can arrive while the page is still being built, before the name field
    // exists. restyle() sets palettes itself, and the flag keeps an event that comes from this
    // from starting it again.
    if (event->type() == QEvent::PaletteChange && nameBox_ && !restyling_) {
        restyling_ = true;
        restyle();
        restyling_ = false;
    }
}

// The steps run from what can be undone to what can't: tidy the name, ask about an existing file,
// check for a refusal, and only then record the target and queue the export. A return on the way
// leaves the queue untouched.
void ExportSheet::start() {
    // Nothing plays while the export is queued.
    model_.transport().pause();
    player_->pause();
    // The cleaned name shows at once, whatever happens next.
    const QString cleaned = exportsheet::cleanName(nameEdit_->text(), model_.history().title());
    // The tidied name stays in the field even if the user then cancels, so the question and the
    // field show the same name.
    setName(cleaned);
    // The extension is always added; no number makes the name unique.
    const QString fileName = cleaned + exportsheet::extensionText(settings_);
    const QString path = QDir(folder_).filePath(fileName);
    // Ask before replacing a file.
    if (QFileInfo::exists(path)) {
        AlertRequest alert;
        alert.message = exportsheet::replaceTitle(fileName);
        alert.text = exportsheet::replaceText(exportsheet::folderName(folder_));
        alert.buttons = {tr("Replace"), tr("Cancel")};
        // Anything but the first button, "Replace", ends the export here.
        if (model_.presenter().runAlert(alert) != kFirstButton) return;
    }
    // A gesture still being edited counts; nothing to write is refused.
    model_.history().commitLive();
    // Checked after the pending gesture is committed, so the refusal is judged on the project that
    // would really be exported. The reason is shown in the footer, and it stays until a preset is
    // chosen or an export goes through.
    if (auto why = exportsheet::refusal(settings_, model_.project())) {
        failure_ = *why;
        refresh();
        return;
    }
    // The project remembers where this export went, and the queue takes it.
    model_.setExportTarget(cleaned.toStdString(), folder_.toStdString());
    // An earlier refusal no longer applies once the export is accepted.
    failure_.reset();
    refresh();
    // The project is read from the model again at this point, after setExportTarget(), so the
    // queue is given the state that includes the new name and folder.
    model_.exports().add(model_.project(), renderInputs(model_), settings_, path.toStdString());
}

}  // namespace qf
