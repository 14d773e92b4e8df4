// Each kind of file dialog opens in the folder last chosen from for that
// kind: imports where media came from, open and save where projects are,
// Load .cube… where looks are. Real Qt dialogs, answered as a user would.

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/qt_presenter.h"
#include "platform/core/defaults.h"
#include "platform/core/last_folders.h"
#include "support/temp_dir.h"
#include "ui/inspector/color_rows.h"

namespace qf::test {
namespace {

// Answers the next file dialog: notes the folder it opened in, then picks
// `pick` (or cancels when it is empty).
class DialogAnswer {
public:
    explicit DialogAnswer(QString pick) : pick_(std::move(pick)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (!opened_) opened_ = dialog->directory().absolutePath();
            if (pick_.isEmpty()) {
                dialog->reject();
                return;
            }
            // As a user would: the path typed into the name field, then Open.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) return;
            name->setText(pick_);
            if (dialog->selectedFiles().value(0) != pick_) return;
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        poll_.start(10);
    }
    QString openedIn() const { return opened_.value_or(QString()); }

private:
    QString pick_;
    QTimer poll_;
    std::optional<QString> opened_;
};

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(QDir::homePath());
        for (const char* f : {"trip/beach.mp4", "edits/holiday.room", "luts/warm.cube"})
            writeFile(temp.file(f), "x");
    }
    QString path(const char* name) const { return QDir(temp.file(name)).absolutePath(); }

    TempDir temp;
    Defaults defaults{temp.file("defaults.json")};
    QtPresenter presenter{&defaults};
};

TEST_F(FileDialogTest, EachKindOpensWhereItWasLastUsed) {
    {
        DialogAnswer answer(path("trip/beach.mp4"));
        EXPECT_EQ(presenter.importPanel({"mp4", "mov"}), QStringList{path("trip/beach.mp4")});
        EXPECT_EQ(answer.openedIn(), QDir(QDir::homePath()).absolutePath());
    }
    {
        // The next import opens there; a project panel does not.
        DialogAnswer answer(path("trip/beach.mp4"));
        presenter.importPanel({"mp4", "mov"});
        EXPECT_EQ(answer.openedIn(), path("trip"));
    }
    {
        DialogAnswer answer(path("edits/holiday.room"));
        EXPECT_EQ(presenter.openPanel({"room"}), path("edits/holiday.room"));
        EXPECT_EQ(answer.openedIn(), QDir(QDir::homePath()).absolutePath());
    }
    {
        // Saving opens where projects were opened from.
        DialogAnswer answer(path("edits/copy.room"));
        EXPECT_EQ(presenter.savePanel("Untitled.room", {"room"}), path("edits/copy.room"));
        EXPECT_EQ(answer.openedIn(), path("edits"));
    }
    {
        // A cancelled dialog keeps the folder it had.
        DialogAnswer answer(QString{});
        EXPECT_EQ(presenter.importPanel({"mp4", "mov"}), QStringList{});
        EXPECT_EQ(answer.openedIn(), path("trip"));
    }
    // A kept folder that is gone opens the home folder.
    QDir(path("trip")).removeRecursively();
    EXPECT_EQ(lastFolder(defaults, FolderKind::media), QDir::homePath());
    EXPECT_EQ(lastFolder(defaults, FolderKind::project), path("edits"));
}

TEST_F(FileDialogTest, LoadCubeOpensWhereTheLastLookCameFrom) {
    Defaults& shared = Defaults::shared();
    shared.remove("lastFolder.lut");
    {
        DialogAnswer answer(path("luts/warm.cube"));
        EXPECT_EQ(inspector::runCubeChooser(), path("luts/warm.cube").toStdString());
    }
    DialogAnswer answer(QString{});
    EXPECT_EQ(inspector::runCubeChooser(), std::nullopt);
    EXPECT_EQ(answer.openedIn(), path("luts"));
    shared.remove("lastFolder.lut");
}

TEST(LastFoldersTest, TheFolderOfTheChoiceIsKeptPerKind) {
    TempDir temp;
    Defaults defaults(temp.file("defaults.json"));
    writeFile(temp.file("media/a.mp4"), "x");
    EXPECT_EQ(lastFolder(defaults, FolderKind::media), QDir::homePath());
    rememberFolder(defaults, FolderKind::media, temp.file("media/a.mp4"));
    EXPECT_EQ(lastFolder(defaults, FolderKind::media), QDir(temp.file("media")).absolutePath());
    rememberFolder(defaults, FolderKind::media, temp.path());  // a folder chosen itself
    EXPECT_EQ(lastFolder(defaults, FolderKind::media), QDir(temp.path()).absolutePath());
    rememberFolder(defaults, FolderKind::media, QString());  // cancelled: kept as it was
    EXPECT_EQ(lastFolder(defaults, FolderKind::media), QDir(temp.path()).absolutePath());
    EXPECT_EQ(lastFolder(defaults, FolderKind::lut), QDir::homePath());
    EXPECT_EQ(defaults.stringValue("lastFolder.media"), QDir(temp.path()).absolutePath().toStdString());
}

}  // namespace
}  // namespace qf::test
