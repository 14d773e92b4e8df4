// The export page offscreen: how it sets itself up from the project and the
// tab's last choices, the presets list, the settings form's rows and menus,
// and the Export button's checks (name cleaning, the Replace question,
// refusals) up to the queued item. FCPXML exports stand in where only the
// queueing matters: they are written at once.

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "ui/look/theme.h"
#include "export/export_queue.h"
#include "ui/export/export_list.h"
#include "ui/export/export_sheet_logic.h"
#include "ui/export/export_sheet.h"
#include "ui/export/preview_player.h"
#include "ui/export/sheet_controls.h"

namespace qf::test {
namespace {

using Format = ExportSettings::Format;
using Codec = ExportSettings::Codec;
using Quality = ExportSettings::Quality;
using Shape = ExportSettings::Shape;

QString u(const char* text) { return QString::fromUtf8(text); }

// Flattens a menu into strings so that one comparison covers the entries, their order, the
// separators and which entries are disabled. A separator reads as a dash and a disabled entry gets
// " (off)" at its end.
QStringList titles(QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

// Drives a real export page over the model that the base fixture provides. A test opens the page
// with open(), works it through the row, menu and click helpers, and reads the outcome from the
// page, the model's queue or the recorded alerts. The helpers that act on the page need open() to
// have run first.
class ExportSheetTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        // The frame is small on purpose of the checks below: any named resolution is an upscale
        // from 180 lines, and the vertical crop comes out as 180 × 320. Two seconds of a plain
        // solid leave the project without any sound, which the refusals rely on.
        p.width = 320;
        p.height = 180;
        p.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 2}};
        setProject(model(), p);
        // This folder exists on disk from the start, because a remembered folder is used just as
        // long as it is there. Tests that need a missing one name another or delete this one.
        QDir().mkpath(temp.file("Exports"));
    }
    void TearDown() override {
        // The page works on the model and its folder callback points into this fixture, so it goes
        // before either of them. settle() then delivers the deletions it has left in the event
        // queue.
        sheet.reset();
        settle();
    }
    ExportSheet& open(QStringList arguments = {"test"}) {
        // Opening a second time builds the new page before the assignment destroys the old one.
        // References from an earlier open() are dangling afterwards, which is why tests that open
        // several pages keep each reference in a scope of its own.
        sheet = std::make_unique<ExportSheet>(model());
        // Arguments and folder picker are set between construction and show(). The page can't have
        // read the arguments in its constructor, so flags such as --export-vertical take effect
        // after it.
        sheet->arguments = std::move(arguments);
        // Stands in for the folder panel: it notes the folder it was asked to start in and hands
        // back the prepared answer. An empty answer means that the user cancelled.
        sheet->pickFolder = [this](const QString& start) {
            folderAsked.push_back(start);
            return folderAnswer;
        };
        sheet->resize(1300, 720);
        sheet->show();
        settle();
        return *sheet;
    }
    void settle() {
        // One round is not enough, since a due timer may post events and handling those may start
        // another timer. Four rounds let such short chains run out without waiting in real time.
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        // Outside a running event loop, processEvents() leaves deleteLater() requests in the
        // queue. Sending them by hand, for any receiver, makes replaced widgets really go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Picks a menu item of a form row as a click would.
    void choose(const QString& row, const QString& item) {
        SheetMenu* m = sheet->menu(row);
        // A fatal check in a helper ends the helper and not the test that called it. A wrong row
        // name is reported here, and the test carries on with the settings unchanged.
        ASSERT_TRUE(m) << row.toStdString();
        // The menu is opened afresh for the choice, so the entries searched are those that a user
        // would see at this moment.
        QMenu* menu = m->openMenu();
        QAction* hit = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item) hit = a;
        ASSERT_TRUE(hit) << "no item " << item.toStdString() << " in " << titles(*menu).join(" | ").toStdString();
        hit->trigger();
        // Triggering an action from code doesn't close its menu the way a click does, so it is
        // closed by hand before the page settles.
        menu->close();
        settle();
    }
    QStringList items(const QString& row) {
        QMenu* menu = sheet->menu(row)->openMenu();
        // The texts are copied while the menu is open; nothing after this line touches its
        // actions, which may be rebuilt at the next opening.
        const QStringList out = titles(*menu);
        menu->close();
        settle();
        return out;
    }
    PresetRow& row(const QString& title) {
        for (PresetRow* r : sheet->presetRows())
            if (r->title() == title) return *r;
        // A function that returns a reference can't use a fatal assertion, so the miss is recorded
        // as a failure and the first row is returned to give the caller something valid.
        ADD_FAILURE() << "no preset row " << title.toStdString();
        return *sheet->presetRows().front();
    }
    // The row has to be on already: the rectangles exist just while its sizes are shown, and they
    // are indexed in step with sizes(), entry i of one belonging to entry i of the other.
    void clickChip(PresetRow& r, const QString& label) {
        for (std::size_t i = 0; i < r.sizes().size(); ++i)
            if (exportsheet::sizeChoiceLabel(r.sizes()[i]) == label) {
                QTest::mouseClick(&r, Qt::LeftButton, {}, r.chipRects()[i].center().toPoint());
                settle();
                return;
            }
        ADD_FAILURE() << "no size " << label.toStdString();
    }
    // The point is in the widget's own coordinates, near its top left corner. For an open preset
    // row that means the row itself and not one of its sizes, which clickChip() is for.
    void click(QWidget* w, QPoint at = {10, 10}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        settle();
    }
    // Waits for the queued exports to end (FCPXML ones end at once).
    void waitForQueue() {
        QElapsedTimer t;
        t.start();
        // Waits in real time, up to a minute, and keeps delivering events, as results posted to
        // this thread would otherwise stay in the queue. The check after the loop tells a finished
        // queue from a wait that ran out.
        while (model().exports().isBusy() && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_FALSE(model().exports().isBusy());
    }

    Uuid v1, a1;
    std::unique_ptr<ExportSheet> sheet;
    // The start folders in the order they were asked for, so the last entry belongs to the latest
    // click on the folder button.
    std::vector<QString> folderAsked;
    std::optional<QString> folderAnswer;
};

TEST_F(ExportSheetTest, ANewProjectOpensAsUntitledOnTheDesktopWithDefaultSettings) {
    ExportSheet& s = open();
    EXPECT_EQ(s.name(), "Untitled");
    // The expected folder is asked from Qt in place of a written path, so the test holds on
    // machines whose desktop folder lies elsewhere.
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    ASSERT_FALSE(desktops.isEmpty());
    EXPECT_EQ(s.folder(), desktops.front());
    EXPECT_EQ(s.settings(), ExportSettings{});
    // No preset at all is the same state as the Custom Export row being on; there is no separate
    // preset for it.
    EXPECT_EQ(s.preset(), std::nullopt);
    EXPECT_TRUE(row("Custom Export").on());
    EXPECT_FALSE(s.nameField()->hasFocus()) << "the name field does not take the keys";
    EXPECT_EQ(s.extensionLabel()->text(), ".mp4");
    EXPECT_FALSE(s.showsRow("Range"));
    for (const char* r : {"Filename", "Location", "Format", "Resolution", "Shape", "Codec", "Quality", "Audio"})
        EXPECT_TRUE(s.showsRow(r)) << r;
    // The note that FCPXML exports show is a form row with an empty title, so an empty string is
    // the way to ask for it.
    EXPECT_FALSE(s.showsRow("")) << "no FCPXML note";
    EXPECT_EQ(s.menu("Format")->label(), "MP4 Video");
    EXPECT_EQ(s.menu("Resolution")->label(), u("Source (320 \u00d7 180)"));
    EXPECT_EQ(s.menu("Audio")->label(), "As mixed");
    EXPECT_TRUE(s.player().isReady()) << "the preview is loaded";
    EXPECT_EQ(s.player().renderSize(), QSize(320, 180));
    EXPECT_TRUE(s.exportButton()->isEnabled());
}

TEST_F(ExportSheetTest, ASavedProjectUsesItsOwnFolderUntilAnExportIsRemembered) {
    QDir().mkpath(temp.file("Films"));
    // From here on the project has a file. The page takes its name without the extension as the
    // suggested name and its folder as the suggested place.
    model().history().load(model().project(), temp.file("Films/Trailer.room"), false);
    settle();
    {
        ExportSheet& s = open();
        EXPECT_EQ(s.name(), "Trailer");
        EXPECT_EQ(s.folder(), temp.file("Films"));
    }
    // A remembered target goes before the project's own file name and folder, for both the name
    // and the place.
    model().setExportTarget("Cut 2", temp.str("Exports"));
    {
        ExportSheet& s = open();
        EXPECT_EQ(s.name(), "Cut 2");
        EXPECT_EQ(s.folder(), temp.file("Exports"));
    }
    // The remembered folder was deleted: the project's folder, the remembered name.
    QDir(temp.file("Exports")).removeRecursively();
    // Name and folder fall back separately. A folder that is gone is replaced by the project's,
    // and the remembered name is still good and stays.
    ExportSheet& s = open();
    EXPECT_EQ(s.name(), "Cut 2");
    EXPECT_EQ(s.folder(), temp.file("Films"));
    // The button shortens the home folder to "~". The temporary folder may or may not lie below
    // it, so the expected text is worked out for either case.
    EXPECT_EQ(s.folderButton()->shownPath(), temp.file("Films").startsWith(QDir::homePath() + "/")
                                                 ? "~" + temp.file("Films").mid(QDir::homePath().size())
                                                 : temp.file("Films"));
    // Choosing a folder; cancelling changes nothing.
    folderAnswer = temp.file("Elsewhere");
    click(s.folderButton());
    EXPECT_EQ(folderAsked.back(), temp.file("Films")) << "the panel opens in the current folder";
    // This folder was not created before. The page takes the panel's answer as given and doesn't
    // check that it exists.
    EXPECT_EQ(s.folder(), temp.file("Elsewhere"));
    folderAnswer.reset();
    click(s.folderButton());
    EXPECT_EQ(s.folder(), temp.file("Elsewhere"));
}

TEST_F(ExportSheetTest, TheRangeAndTheRememberedChoicesComeBackWithinWhatTheProjectAllows) {
    model().mutate([](Project& p) {
        p.inPoint = 0.5;
        p.outPoint = 1.5;
    });
    {
        ExportSheet& s = open();
        // No draft has been stored yet, so the range flag comes from the project: in and out
        // points at 0.5 and 1.5 are enough to switch it on.
        EXPECT_TRUE(s.settings().rangeOnly) << "a project with a range opens on it";
        ASSERT_TRUE(s.showsRow("Range"));
        EXPECT_EQ(s.menu("Range")->label(), u("In to out \u00b7 1.0s"));
        EXPECT_EQ(items("Range"), (QStringList{u("In to out \u00b7 1.0s"), "Whole timeline"}));
        choose("Range", "Whole timeline");
        EXPECT_FALSE(s.settings().rangeOnly);
        EXPECT_EQ(s.menu("Range")->label(), "Whole timeline");
        choose("Range", u("In to out \u00b7 1.0s"));
        // Going to the whole timeline and back has to reload the preview as well. The tolerance of
        // 0.05 s is one and a half frames at 30 fps, room for a length that ends on a frame.
        EXPECT_NEAR(s.player().duration(), 1.0, 0.05) << "the preview shows the range";
        choose("Format", "WAV Audio");
    }
    // The page is still open here, as the scope has ended just the reference. The draft is
    // therefore written as choices are made and not when the page closes.
    ASSERT_TRUE(model().state().exportDraft());
    EXPECT_EQ(model().state().exportDraft()->settings.format, Format::wav);
    EXPECT_TRUE(model().state().exportDraft()->settings.rangeOnly);

    // The range is cleared: the remembered choice opens with the whole timeline.
    model().mutate([](Project& p) {
        // The draft still says range only. With the points gone there is nothing to narrow to, so
        // the flag has to be dropped on opening; the format beside it is kept.
        p.inPoint.reset();
        p.outPoint.reset();
    });
    {
        ExportSheet& s = open();
        EXPECT_EQ(s.settings().format, Format::wav);
        EXPECT_FALSE(s.settings().rangeOnly);
        EXPECT_FALSE(s.showsRow("Range"));
    }

    // FCPXML switched off since: remembered FCPXML opens as Video.
    model().state().setExportDraft(EditorState::ExportDraft{ExportSettings{.format = Format::fcpxml}, ExportPreset::finalCut});
    ExportSheet& s = open();
    // A format that the menu no longer offers can't stay selected. The page falls back to video,
    // and the separator goes together with the entry that it set apart.
    EXPECT_EQ(s.settings().format, Format::mp4);
    EXPECT_EQ(items("Format"), (QStringList{"Video", "WAV Audio"}));
}

TEST_F(ExportSheetTest, TheVerticalFlagShapesTheExportEveryTimeThePageOpens) {
    model().state().setExportDraft(EditorState::ExportDraft{ExportSettings{.quality = Quality::web}, std::nullopt});
    // The first round stores its result in the draft and the second starts from that draft. The
    // flag must win both times and touch nothing but shape and framing, so the quality from the
    // draft comes through.
    for (int i = 0; i < 2; ++i) {
        ExportSheet& s = open({"test", "--export-vertical"});
        EXPECT_EQ(s.settings().shape, Shape::vertical);
        EXPECT_EQ(s.settings().reframe, QPointF(0.3, 0.5));
        EXPECT_EQ(s.settings().quality, Quality::web);
        EXPECT_EQ(s.previewBox()->crop(), QSize(180, 320));
    }
}

TEST_F(ExportSheetTest, PresetsStayOnUntilTheFormChangesSomethingTheyDecide) {
    ExportSheet& s = open();
    PresetRow& youtube = row("YouTube");
    EXPECT_TRUE(youtube.chipRects().empty()) << "sizes show only while the row is on";
    // A click on a titled group applies its first size.
    click(&youtube);
    // The group offers three sizes and the click hit none of them, so the first in the list is
    // applied.
    EXPECT_EQ(s.preset(), ExportPreset::youtube1080);
    EXPECT_TRUE(youtube.on());
    EXPECT_FALSE(row("Custom Export").on());
    ASSERT_EQ(youtube.chipRects().size(), 3u);
    clickChip(youtube, "4K");
    EXPECT_EQ(s.preset(), ExportPreset::youtube2160);
    EXPECT_EQ(s.settings().height, 2160);
    // The preset brings its loudness target along with the size; the form's rows have to be
    // refreshed from the settings after it is applied.
    EXPECT_EQ(s.menu("Audio")->label(), u("\u221214 LUFS"));
    // The badge names the project's 180 lines and not the size that was picked.
    EXPECT_EQ(s.upscaleBadge(), "Upscaled from 180p");
    ASSERT_TRUE(model().state().exportDraft());
    EXPECT_EQ(model().state().exportDraft()->preset, ExportPreset::youtube2160);

    // Clicking the row while one of its sizes is in force changes nothing.
    click(&youtube);
    EXPECT_EQ(s.preset(), ExportPreset::youtube2160);
    // Moving the framing point keeps the preset.
    ExportSettings moved = s.settings();
    moved.reframe = QPointF(0.2, 0.5);
    // Hands the settings over as a whole, the way the preview does when the frame is dragged,
    // without going through a menu.
    s.setSettings(moved);
    EXPECT_EQ(s.preset(), ExportPreset::youtube2160);
    // Changing the quality turns the sheet to custom; the row closes.
    choose("Quality", "Master");
    EXPECT_EQ(s.preset(), std::nullopt);
    EXPECT_TRUE(row("Custom Export").on());
    EXPECT_FALSE(youtube.on());
    EXPECT_TRUE(youtube.chipRects().empty());
    // The page still remembers which preset was picked, although preset() answers with none while
    // the quality differs. Putting the value back is enough to bring the row on again.
    choose("Quality", "High");
    EXPECT_EQ(s.preset(), ExportPreset::youtube2160) << "undone by hand, the preset is on again";

    // Another preset's row applies it; a single preset row has no sizes.
    click(&row("Audio Only"));
    EXPECT_EQ(s.settings().format, Format::wav);
    EXPECT_TRUE(row("Audio Only").chipRects().empty());
    // Custom keeps the settings as they are.
    click(&row("Custom Export"));
    // Choosing custom is different from drifting away by an edit: the pick itself is forgotten, so
    // no later match of the values can bring a preset back by itself.
    EXPECT_EQ(s.chosen(), std::nullopt);
    EXPECT_EQ(s.settings().format, Format::wav);
    // Clicking YouTube with another preset in force applies 1080p.
    click(&youtube);
    EXPECT_EQ(s.preset(), ExportPreset::youtube1080);
}

TEST_F(ExportSheetTest, TheFcpxmlSwitchCountsAtTheNextLookAtTheFormatMenuWhileThePageIsOpen) {
    // Switched in the settings window while the export page stays open.
    open();
    // The page is not reopened between the three looks at the menu. Its entries have to be made
    // from the current setting at each opening; a list filled once with the page would fail at the
    // second look.
    EXPECT_EQ(items("Format"), (QStringList{"Video", "WAV Audio"}));
    model().defaults().set("fcpxmlExportEnabled", true);
    EXPECT_EQ(items("Format"), (QStringList{"Video", "WAV Audio", u("—"), "FCPXML Timeline"}));
    model().defaults().set("fcpxmlExportEnabled", false);
    EXPECT_EQ(items("Format"), (QStringList{"Video", "WAV Audio"}));
}

TEST_F(ExportSheetTest, TheFormShowsTheRowsOfEachFormat) {
    // The switch is off by default and is set before the page opens, so the third entry is there
    // from the first look.
    model().defaults().set("fcpxmlExportEnabled", true);
    ExportSheet& s = open();
    EXPECT_EQ(items("Format"), (QStringList{"Video", "WAV Audio", u("—"), "FCPXML Timeline"}));
    EXPECT_EQ(items("Codec"), (QStringList{"H.264", "HEVC", "ProRes 422 HQ"}));
    // Entries carry a hint about their use, while the row's label shows the bare level. That is
    // why choose() is given the long text and the label checks compare the short one.
    EXPECT_EQ(items("Audio"), (QStringList{"No audio", u("—"), "As mixed", u("\u221214 LUFS \u00b7 web, YouTube"),
                                           u("\u221216 LUFS \u00b7 podcasts"), u("\u221223 LUFS \u00b7 broadcast")}));
    EXPECT_EQ(items("Shape"), (QStringList{"Sequence shape", "Vertical 9:16", "Square 1:1", "Portrait 4:5"}));

    choose("Resolution", u("720p (1280 \u00d7 720)"));
    EXPECT_EQ(s.settings().height, 720);
    choose("Codec", "ProRes 422 HQ");
    EXPECT_EQ(s.extensionLabel()->text(), ".mov");
    EXPECT_EQ(s.menu("Format")->label(), "MOV Video");
    // ProRes has no quality steps to choose from, so the row is hidden; the stored quality isn't
    // cleared by that.
    EXPECT_FALSE(s.showsRow("Quality"));

    // A target is set first and the sound is switched off after it, to show that the switch and
    // the target are two fields and that the first doesn't wipe the second.
    choose("Audio", u("\u221216 LUFS \u00b7 podcasts"));
    choose("Audio", "No audio");
    EXPECT_FALSE(s.settings().includeAudio);
    EXPECT_EQ(s.settings().loudness, -16) << "the target stays";
    EXPECT_EQ(s.menu("Audio")->label(), "No audio");

    choose("Format", "WAV Audio");
    for (const char* r : {"Resolution", "Shape", "Codec", "Quality"}) EXPECT_FALSE(s.showsRow(r)) << r;
    EXPECT_TRUE(s.showsRow("Audio"));
    EXPECT_EQ(s.extensionLabel()->text(), ".wav");
    EXPECT_EQ(s.menu("Audio")->label(), u("\u221216 LUFS")) << "a sound file ignores the sound switch";
    // A sound file without sound makes no sense, so the entry is left out of the menu instead of
    // being ignored once chosen.
    EXPECT_FALSE(items("Audio").contains("No audio"));
    EXPECT_FALSE(s.previewBox()->showsVideo());

    choose("Format", "FCPXML Timeline");
    EXPECT_FALSE(s.showsRow("Audio"));
    EXPECT_TRUE(s.showsRow("")) << "the note in the Audio row's place";
    EXPECT_EQ(s.extensionLabel()->text(), ".fcpxml");
    EXPECT_TRUE(s.xmlBox()->isVisible());
    EXPECT_FALSE(s.previewBox()->isVisible());

    choose("Format", "Video");
    // The way back from WAV and FCPXML is the proof: rows may disappear with the format, but their
    // values wait in the settings.
    EXPECT_EQ(s.settings().height, 720) << "hidden fields keep their values";
    EXPECT_EQ(s.settings().codec, Codec::proRes);

    choose("Shape", "Vertical 9:16");
    EXPECT_EQ(s.settings().shape, Shape::vertical);
    // The stored height is still 720, chosen for the landscape frame. With the vertical shape the
    // same number means the short side, hence 720 × 1280 and not 405 × 720.
    EXPECT_EQ(s.previewBox()->crop(), QSize(720, 1280));
    ExportSettings moved = s.settings();
    moved.reframe = QPointF(0.1, 0.5);
    s.setSettings(moved);
    // The shape is the one already set, so the menu has to act on the choice itself. Skipping it
    // because nothing changed would leave the frame at 0.1.
    choose("Shape", "Vertical 9:16");
    EXPECT_EQ(s.settings().reframe, QPointF(0.5, 0.5)) << "choosing a shape recentres the frame";
}

TEST_F(ExportSheetTest, AnHdrSequenceOffersOnlyCodecsThatCarryHdr) {
    model().mutate([](Project& p) { p.hdr = true; });
    ExportSheet& s = open();
    // The stored codec stays H.264 and just the label follows the file that will be written.
    // Switching the sequence back to SDR therefore brings the former choice back.
    EXPECT_EQ(s.settings().codec, Codec::h264);
    EXPECT_EQ(s.menu("Codec")->label(), u("HEVC \u00b7 HDR (HLG)"));
    // The third entry is a disabled line of explanation in the place where H.264 would be, so the
    // user learns why it is missing.
    EXPECT_EQ(items("Codec"), (QStringList{u("HEVC \u00b7 HDR (HLG, 10-bit)"), u("ProRes 422 HQ \u00b7 HDR (HLG, 10-bit)"),
                                           "H.264 can't carry HDR. For an SDR file, set the sequence to SDR. (off)"}));
    choose("Codec", u("ProRes 422 HQ \u00b7 HDR (HLG, 10-bit)"));
    EXPECT_EQ(s.menu("Codec")->label(), u("ProRes \u00b7 HDR (HLG)"));
}

TEST_F(ExportSheetTest, StartCleansTheNameAndQueuesTheExport) {
    model().defaults().set("fcpxmlExportEnabled", true);
    ExportSheet& s = open();
    s.setFolder(temp.file("Exports"));
    choose("Format", "FCPXML Timeline");
    s.nameField()->setText("  a/b  ");
    click(s.exportButton());
    // The cleaned name goes into the field as well as into the path, so what is on screen matches
    // the file on disk.
    EXPECT_EQ(s.name(), "a-b") << "the field shows the cleaned name";
    ASSERT_EQ(model().exports().items().size(), 1u);
    EXPECT_EQ(model().exports().items()[0].url, temp.str("Exports/a-b.fcpxml"));
    // Name and folder are stored in the project once the export has been accepted. The name is
    // kept without its extension, as the format may be another one next time.
    EXPECT_EQ(model().project().exportName, "a-b");
    EXPECT_EQ(model().project().exportDir, temp.str("Exports"));
    waitForQueue();
    EXPECT_TRUE(QFile::exists(temp.file("Exports/a-b.fcpxml")));
    // The export page's own list shows it.
    settle();
    ASSERT_EQ(s.exportList()->rows().size(), 1);

    // A typed extension is kept: the extension is always added.
    s.nameField()->setText("clip.fcpxml");
    click(s.exportButton());
    // The finished export is still in the list, so the new one is the second entry and not the
    // first.
    ASSERT_EQ(model().exports().items().size(), 2u);
    EXPECT_EQ(model().exports().items()[1].url, temp.str("Exports/clip.fcpxml.fcpxml"));
    waitForQueue();

    // A blank name takes the project's title.
    s.nameField()->setText("   ");
    choose("Format", "Video");
    s.setFolder(temp.file("Missing folder"));
    // The target folder doesn't exist, and the export is queued all the same. The checks cover the
    // name and the path alone, not how this export ends.
    click(s.exportButton());
    EXPECT_EQ(s.name(), "Untitled");
    EXPECT_EQ(model().exports().items().back().url, temp.str("Missing folder/Untitled.mp4"));
    // An export must not still be at work when the fixture takes the project and the temporary
    // folder away.
    waitForQueue();
}

TEST_F(ExportSheetTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    model().defaults().set("fcpxmlExportEnabled", true);
    ExportSheet& s = open();
    s.setFolder(temp.file("Exports"));
    choose("Format", "FCPXML Timeline");
    // The old content is something no export would write, so the last check can tell a replaced
    // file from one left alone.
    QFile old(temp.file("Exports/Cut.fcpxml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // Cancelled twice: nothing is queued, nothing else changes.
    presenter.alertAnswers = {kSecondButton, kSecondButton};
    // The name is typed anew with blanks in both rounds. The question comes back the second time,
    // so an earlier answer is not remembered, and the name is cleaned before the question is
    // asked.
    for (int i = 0; i < 2; ++i) {
        s.nameField()->setText(" Cut ");
        click(s.exportButton());
        EXPECT_EQ(s.name(), "Cut") << "the cleaned name is written back even so";
    }
    EXPECT_TRUE(model().exports().items().empty());
    // Nothing is remembered for the project either: storing the target has to wait until the
    // question has been answered with Replace.
    EXPECT_EQ(model().project().exportName, std::nullopt);
    ASSERT_EQ(presenter.alerts.size(), 2u);
    EXPECT_EQ(presenter.alerts[0].message, u("Replace \u201CCut.fcpxml\u201D?"));
    EXPECT_EQ(presenter.alerts[0].text, "A file with this name already exists in Exports.");
    // The order of the buttons gives the answers their meaning: the first one replaces the file,
    // the second one backs out.
    EXPECT_EQ(presenter.alerts[0].buttons, (QStringList{"Replace", "Cancel"}));

    // A folder written with a slash at its end is still named in the question.
    s.setFolder(temp.file("Exports") + "/");
    presenter.alertAnswers = {kSecondButton};
    click(s.exportButton());
    ASSERT_EQ(presenter.alerts.size(), 3u);
    EXPECT_EQ(presenter.alerts[2].text, "A file with this name already exists in Exports.");
    EXPECT_TRUE(model().exports().items().empty());
    s.setFolder(temp.file("Exports"));

    presenter.alertAnswers = {kFirstButton};
    click(s.exportButton());
    ASSERT_EQ(model().exports().items().size(), 1u);
    EXPECT_EQ(model().exports().items()[0].url, temp.str("Exports/Cut.fcpxml")) << "no number is added";
    waitForQueue();
    QFile now(temp.file("Exports/Cut.fcpxml"));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    // The path alone would not show that the file was written. Differing content does.
    EXPECT_NE(now.readAll(), "old");
}

TEST_F(ExportSheetTest, ExportsWithNothingToWriteAreRefused) {
    model().defaults().set("fcpxmlExportEnabled", true);
    ExportSheet& s = open();
    s.setFolder(temp.file("Exports"));
    choose("Format", "WAV Audio");
    click(s.exportButton());
    // The message is kept in the page and shown in the footer; no alert is raised for it, unlike
    // the Replace question.
    EXPECT_EQ(s.failure(), "There's no audio on the timeline.");
    EXPECT_TRUE(s.failureLabel()->isVisible());
    EXPECT_EQ(s.failureLabel()->text(), "There's no audio on the timeline.");
    EXPECT_TRUE(model().exports().items().empty());
    EXPECT_EQ(model().project().exportName, std::nullopt) << "nothing is remembered";

    // A preset click clears the message.
    click(&row("H.264 Master"));
    EXPECT_EQ(s.failure(), std::nullopt);
    EXPECT_FALSE(s.failureLabel()->isVisible());

    // An empty timeline: no FCPXML, and no Export button at all.
    model().mutate([](Project& p) { p.clips = std::vector<Clip>{}; });
    settle();
    choose("Format", "FCPXML Timeline");
    EXPECT_FALSE(s.exportButton()->isEnabled());
    // Called directly, as the disabled button can't be clicked. start() makes its own check and
    // doesn't rely on the button's state, so another way of starting an export is refused too.
    s.start();
    EXPECT_EQ(s.failure(), "There's nothing on the timeline.");
    EXPECT_TRUE(model().exports().items().empty());
}

// The footer's row: the failure message, a flexible space, the Export
// button; the button keeps to the trailing edge with or without a message.
TEST_F(ExportSheetTest, TheExportButtonKeepsToTheFootersTrailingEdge) {
    ExportSheet& s = open();
    QWidget* footer = s.exportButton()->parentWidget();
    ASSERT_TRUE(footer);
    // Measured anew at each call, since a message that appears may move or narrow the widgets in
    // the row.
    const auto trailingGap = [&] { return footer->width() - (s.exportButton()->x() + s.exportButton()->width()); };
    EXPECT_FALSE(s.failureLabel()->isVisible());
    EXPECT_EQ(trailingGap(), 16);
    s.setFolder(temp.file("Exports"));
    choose("Format", "WAV Audio");
    click(s.exportButton());
    ASSERT_TRUE(s.failureLabel()->isVisible());
    EXPECT_EQ(trailingGap(), 16);
    EXPECT_EQ(s.failureLabel()->x(), 16);
    // A long message has to give way to the button: at least 10 points stay free between the two.
    EXPECT_LE(s.failureLabel()->x() + s.failureLabel()->width() + 10, s.exportButton()->x());
}

TEST_F(ExportSheetTest, DraggingTheKeptWindowMovesTheReframingPointAndAClickPlays) {
    ExportSheet& s = open({"test", "--export-vertical"});
    PreviewPlayerBox* box = s.previewBox();
    ASSERT_TRUE(box->crop());
    ASSERT_TRUE(s.player().isReady());
    const double aspect = 320.0 / 180.0;
    // Works out where the window lies with the same function that the logic tests cover, from the
    // box's current size. The press below can then start on the window wherever the layout has put
    // it.
    const auto at = exportsheet::geometry(QSizeF(*box->crop()), QSizeF(box->size()), aspect, s.settings().reframe);
    // The events go straight to the box with the button state spelled out, so one press can be
    // followed by several moves, which a plain QTest click doesn't offer.
    const auto send = [box](QEvent::Type type, QPointF where, Qt::MouseButtons buttons) {
        QMouseEvent e(type, where, box->mapToGlobal(where), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &e);
    };
    // Dragged far to the left, the window stops at the picture's edge.
    const QPointF from = at.window.center();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from - QPointF(40, 0), Qt::LeftButton);
    // 2000 points is far beyond the picture. The drag has to stop at the edge and not run on.
    send(QEvent::MouseMove, from - QPointF(2000, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPointF(2000, 0), Qt::NoButton);
    settle();
    // The leftmost place is half the window's share of the picture: (9 / 16) / (16 / 9) / 2 ≈
    // 0.158. The vertical share stays at 0.5 because the window is as tall as the picture.
    const double half = at.window.width() / 2 / at.picture.width();
    EXPECT_NEAR(s.settings().reframe.x(), half, 1e-6);
    EXPECT_NEAR(s.settings().reframe.y(), 0.5, 1e-6);
    EXPECT_EQ(model().state().exportDraft()->settings.reframe, s.settings().reframe) << "the settings change live";
    EXPECT_FALSE(s.player().isPlaying()) << "a drag is no click";

    // A click plays and pauses; the scrub bar jumps where clicked.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(s.player().isPlaying());
    // The scrub bar shows up once the page has handled the start of playback, so the events have
    // to run before it is looked at.
    settle();
    ASSERT_TRUE(box->scrubBar().isVisible()) << "the bar shows while playing";
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(s.player().isPlaying());
    ScrubBar& bar = box->scrubBar();
    // Playback was paused just before, so the position can't run on between the click and the
    // check. A quarter of the bar's width stands for a quarter of the length.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 4, bar.height() / 2));
    EXPECT_NEAR(s.player().progress(), 0.25, 0.01);

    // Without a crop there is no window to drag.
    choose("Shape", "Sequence shape");
    EXPECT_EQ(box->crop(), std::nullopt);
    // Read after the shape was chosen, since choosing one recentres the frame. A value taken
    // earlier would differ without any drag.
    const QPointF reframe = s.settings().reframe;
    send(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(150, 50), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(150, 50), Qt::NoButton);
    EXPECT_EQ(s.settings().reframe, reframe);
}

TEST_F(ExportSheetTest, SheetControlsLookAndBehaveAsTheyShould) {
    // Large and small buttons are equally high and differ by 6 points.
    int pressed = 0;
    // Both buttons are prominent and differ in the third argument alone, the one that makes a
    // button large. They share the counter, so a stray run of either action would show in the
    // checks below.
    PillButton large("Export", true, true, std::nullopt, [&] { ++pressed; });
    PillButton small("Export", true, false, std::nullopt, [&] { ++pressed; });
    EXPECT_EQ(large.height(), 28);
    EXPECT_EQ(small.height(), 28);
    // The widths come from text measurement and whole-pixel rounding, hence the tolerance of one
    // point.
    EXPECT_NEAR(large.width() - small.width(), 6, 1);
    // Disabled: neither a click nor the shortcut runs it.
    QWidget host;
    // The host is the button's parent and deletes it, so the plain pointer needs no clean-up.
    auto* keyed = new PillButton("Go", false, false, QKeySequence("Ctrl+G"), [&] { ++pressed; }, &host);
    host.show();
    // A shortcut works in an active window, so the window has to be on screen and activated before
    // the key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    QTest::keyClick(&host, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(pressed, 1);
    keyed->setEnabled(false);
    QTest::keyClick(&host, Qt::Key_G, Qt::ControlModifier);
    QTest::mouseClick(keyed, Qt::LeftButton);
    // Still the one press from before the button was disabled: neither the key nor the click got
    // through.
    EXPECT_EQ(pressed, 1);
    // A prominent button under the pointer only darkens.
    EXPECT_EQ(large.fill(), Theme::text());

    // The sheet's colours by look.
    struct Look {
        AppTheme theme;
        QRgb background, field, stroke, label;
    };
    for (const Look& l : {Look{AppTheme::dark, 0x141414, 0x1E1E1E, 0x2E2E2E, 0xA8A8A4},
                          Look{AppTheme::light, 0xF4F4F2, 0xFFFFFF, 0xD3D3CE, 0x5F5F5B},
                          Look{AppTheme::grey, 0x262626, 0x303030, 0x424242, 0xAEAEAA},
                          Look{AppTheme::amber, 0x1A140C, 0x261D13, 0x3A2D1F, 0xB8A182}}) {
        // The look is one setting for the whole process, and the style's colours are asked anew
        // for each look. A colour cached at first use would fail from the second entry on.
        Theme::setCurrent(l.theme);
        // rgb() carries an opaque alpha in its top byte. The mask removes it, so the table can
        // hold plain colour values.
        EXPECT_EQ(SheetStyle::background().rgb() & 0xFFFFFF, l.background);
        EXPECT_EQ(SheetStyle::field().rgb() & 0xFFFFFF, l.field);
        EXPECT_EQ(SheetStyle::fieldStroke().rgb() & 0xFFFFFF, l.stroke);
        EXPECT_EQ(SheetStyle::label().rgb() & 0xFFFFFF, l.label);
    }
    // Puts the dark look back, as tests that run later in the same process would otherwise start
    // with the last entry of the table.
    Theme::setCurrent(AppTheme::dark);

    // The preview ignores toggles before a load.
    PreviewPlayer idle;
    idle.toggle();
    EXPECT_FALSE(idle.isPlaying());
    // Without a loaded preview there is no length to seek in. The position has to stay at zero and
    // not remember the request for later.
    idle.seek(0.5);
    EXPECT_EQ(idle.progress(), 0);
}

}  // namespace
}  // namespace qf::test
