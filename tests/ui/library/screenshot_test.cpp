// The library panels on real media, written as pictures to the build
// folder's screenshots/ for a look: folders, a missing linked folder, a
// missing item, a file being received, a search with its folder and
// spoken-words lines, the list inside a folder, and the titles library.

#include <set>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "ui/library/library_view.h"
#include "ui/library/text_library.h"

namespace qf::test {
namespace {

using namespace qf::library;

// Each test starts with the model SetUp built from real files. show() makes the view on it, and
// shoot() settles the view and saves a picture. The pictures are for looking at and are compared
// with nothing, so what must hold is asserted beside them.
class LibraryScreenshots : public CommandsFixture {
protected:
    void SetUp() override {
        auto& fx = MediaFixtures::shared();
        const QStringList pattern{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=2", "-f", "lavfi",
                                  "-i", "sine=frequency=330:duration=2", "-shortest", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac"};
        const QString movie = fx.make("library-pattern.mp4", pattern);
        const QString bars = fx.make("library-bars.mp4", {"-f", "lavfi", "-i", "smptebars=size=320x180:rate=25:duration=3",
                                                          "-c:v", "libx264", "-pix_fmt", "yuv420p"});
        // Interview goes two folders down and Harbour at dawn one, so a search hit has a nested
        // place to show, "Shoots / Day 1".
        QDir().mkpath(temp.file("Shoots/Day 1"));
        QFile::copy(movie, temp.file("Shoots/Day 1/Interview.mp4"));
        QFile::copy(bars, temp.file("Shoots/Harbour at dawn.mp4"));
        QFile::copy(bars, temp.file("Sunset over the long pier.mp4"));
        QFile::copy(fx.soundOnly(), temp.file("Waves.wav"));

        EditorEnvironment env = environment(&fakeTranscripts);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        m = models.back().get();
        bool done = false;
        m->library().importFiles(
            {temp.file("Shoots/"), temp.file("Sunset over the long pier.mp4"), temp.file("Waves.wav")}, false,
            [&](std::vector<MediaAsset>) { done = true; });
        // The import callback writes to the local flag through a reference, so the wait has to end
        // before SetUp returns.
        waitFor([&] { return done; }, "the import");
        // Posters come a moment after opening.
        waitFor([&] { return m->library().media().posters().size() >= 3; }, "the posters");

        // The missing entries can't come from an import, as no such files exist. They are added to
        // a copy of the project, which is then assigned back whole.
        Project p = m->project();
        auto folders = p.folders ? p.folders->toVector() : std::vector<MediaFolder>{};
        // Nothing creates this folder on disk, which is what makes it missing. Old take lies
        // inside it, while Missing clip below belongs to no linked folder.
        folders.push_back(MediaFolder{.path = temp.str("Lost")});
        p.folders = CowVector<MediaFolder>(folders);
        p.assets.push_back(MediaAsset{.path = temp.str("Lost/Old take.mov"), .name = "Old take", .duration = 12});
        p.assets.push_back(MediaAsset{.path = "/gone/Missing clip.mov", .name = "Missing clip", .duration = 95});
        EditorModelTestAccess::assign(*m, p);
        // The transcript is stored under the URL of the asset's sound, so this can only run once
        // Interview is imported. It comes before show(), so the view finds the words from the
        // start.
        for (const MediaAsset& a : m->project().assets)
            if (a.name == "Interview")
                if (auto url = m->library().media().soundURL(a.id))
                    fakeTranscripts.give(*url, spoken("so we waited and then the tide came in over the harbour wall at dawn"));
    }
    // The view holds a plain pointer to the model, so it goes first, and events still queued run
    // while the model is alive.
    void TearDown() override {
        view.reset();
        QCoreApplication::processEvents();
    }
    // Each word lasts 0.3 s and starts 0.4 s after the one before. In the Interview line "the" is
    // the sixth word, at 2.0 to 2.3, and "tide" follows at 2.4 to 2.7.
    static Transcript spoken(const std::string& text) {
        Transcript t;
        double at = 0;
        for (const QString& w : QString::fromStdString(text).split(u' ')) {
            t.words.push_back({at, at + 0.3, w.toStdString()});
            at += 0.4;
        }
        t.language = "en-US";
        return t;
    }
    // Polls for up to 60 seconds, running both the test clock and the Qt events, since work may
    // wait on either. The condition is evaluated once more for the assertion, so it must be
    // repeatable without side effects.
    void waitFor(const std::function<bool()>& ready, const char* what) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_TRUE(ready()) << what << " never came";
    }
    // The reference is good until the next show() or TearDown, which destroy the view.
    LibraryView& show(int width, int height) {
        view = std::make_unique<LibraryView>();
        view->resize(width, height);
        view->setModel(m, &fakeTranscripts);
        view->show();
        settle();
        return *view;
    }
    // One round of work can queue more, hence several rounds. Deferred deletes are sent by hand
    // because processEvents leaves them waiting, and replaced widgets would otherwise linger.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString shotPath(const QString& name) {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
    void shoot(QWidget& w, const QString& name) {
        settle();
        EXPECT_TRUE(w.grab().save(shotPath(name)));
    }
    // Gives the first asset of that name, or null. The pointer leads into the model's project, so
    // take what you need from it before assigning another project.
    const MediaAsset* asset(const std::string& name) const {
        for (const MediaAsset& a : m->project().assets)
            if (a.name == name) return &a;
        return nullptr;
    }

    // Owned by the fixture's models list. Adding a second model there may move the owning pointers
    // but not the models, so this stays valid.
    EditorModel* m = nullptr;
    std::unique_ptr<LibraryView> view;
};

TEST_F(LibraryScreenshots, TheLibraryWithFoldersMissingMediaAndASearch) {
    ASSERT_TRUE(asset("Sunset over the long pier"));
    ASSERT_TRUE(asset("Interview"));
    m->library().setIncomingFiles({Uuid::random()});
    m->state().setMediaSelection({asset("Sunset over the long pier")->id});
    LibraryView& v = show(252, 640);
    const auto& order = v.order();
    ASSERT_GE(order.size(), 6u);
    // Lost was added last yet is expected first, so this checks the sorting of folders and not the
    // order they were added.
    EXPECT_EQ(order[0], MediaPick::folder(temp.str("Lost")));
    EXPECT_EQ(order[1], MediaPick::folder(temp.str("Shoots")));
    auto* lost = dynamic_cast<FolderCell*>(v.cell(order[0]));
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->missing());
    auto* missing = dynamic_cast<AssetCell*>(v.cell(MediaPick::asset(asset("Missing clip")->id)));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->state().offline);
    EXPECT_FALSE(dynamic_cast<AssetCell*>(v.cell(MediaPick::asset(asset("Sunset over the long pier")->id)))->state().offline);
    shoot(v, "library_top.png");

    // The opening quote is left unclosed, as while typing. The phrase is in no name, so the single
    // hit must come from Interview's spoken words, and the matched text carries no quote.
    v.setSearch(QString::fromUtf8("\u201Cthe tide"));
    ASSERT_EQ(v.order(), (std::vector<MediaPick>{MediaPick::asset(asset("Interview")->id)}));
    auto* hit = dynamic_cast<AssetCell*>(v.cell(v.order()[0]));
    ASSERT_TRUE(hit->state().snippet);
    EXPECT_EQ(hit->state().snippet->match, "the tide");
    EXPECT_EQ(hit->state().place, "Shoots / Day 1");
    shoot(v, "library_search.png");

    v.setSearch("a");
    shoot(v, "library_search_words.png");

    v.setSearch("");
    v.setLayout(MediaLayout::list);
    v.resize(300, 520);
    m->state().setMediaFolder(temp.str("Shoots"));
    shoot(v, "library_list_folder.png");
    m->state().setMediaFolder(temp.str("Lost"));
    shoot(v, "library_missing_folder.png");
    // Checked after the shot because shoot() settles first, which gives the view time to follow
    // the folder change.
    EXPECT_TRUE(v.missingFolder()->isVisible());
    m->state().setMediaFolder(std::nullopt);
    shoot(v, "library_list_top.png");

    v.setLayout(MediaLayout::thumbnails);
    m->library().setImportDropHover(true);
    shoot(v, "library_drop.png");
    m->library().setImportDropHover(false);
}

TEST_F(LibraryScreenshots, ALargeGridScrolledHalfWayWithAPickedRun) {
    const MediaAsset* sunset = asset("Sunset over the long pier");
    ASSERT_TRUE(sunset);
    Project p = m->project();
    std::vector<MediaAsset> assets = p.assets.toVector();
    std::set<Uuid> picked;
    for (int i = 0; i < 2000; ++i) {
        // The copies keep the path of a real file, so none is offline. A fresh id makes each a
        // separate item.
        MediaAsset take = *sunset;
        take.id = Uuid::random();
        take.name = "Take " + std::to_string(i + 1);
        // Picks i from 1001 to 1005, which are Take 1002 to Take 1006: five neighbours, matching
        // the count expected below.
        if (i >= 1001 && i < 1006) picked.insert(take.id);
        assets.push_back(take);
    }
    p.assets = assets;
    EditorModelTestAccess::assign(*m, p);
    m->state().setMediaSelection(picked);
    LibraryView& v = show(252, 640);
    QScrollBar* bar = v.scrollArea()->verticalScrollBar();
    // The set is ordered by random id, so this is any one of the five, not necessarily the first.
    // Its frame is needed before it has been scrolled into view.
    const std::optional<QRect> middle = v.cellFrame(MediaPick::asset(*picked.begin()));
    ASSERT_TRUE(middle);
    // Leaves 200 pixels above the chosen cell, so picked neighbours before it show as well as
    // those after it.
    bar->setValue(middle->top() - 200);
    settle();
    int pickedShown = 0;
    for (LibraryCell* cell : v.cells()) pickedShown += cell->isVisible() && cell->picked();
    EXPECT_EQ(pickedShown, 5);
    shoot(v, "library_large_grid_middle.png");
}

TEST_F(LibraryScreenshots, TheEmptyLibraryAndTheTitlesLibrary) {
    EditorEnvironment env = environment(&fakeTranscripts);
    // This model stays without media, while m still points at the first one, used for the titles
    // below.
    models.push_back(std::make_unique<EditorModel>("second", false, env));
    clock.runDue();
    EditorModel& empty = *models.back();
    view = std::make_unique<LibraryView>();
    view->resize(252, 400);
    view->setModel(&empty, &fakeTranscripts);
    view->show();
    settle();
    EXPECT_EQ(view->messageLabel()->text(), "Imported media\nappears here");
    EXPECT_EQ(view->searchField()->prompt(), "Search");
    shoot(*view, "library_empty.png");

    Project p = m->project();
    const Uuid v1 = p.videoTracks[0].id;
    Clip title{.trackID = v1, .kind = ClipKind::text, .start = 4, .duration = 5};
    title.text.string = "Summer\nat the coast";
    Clip lower{.trackID = v1, .kind = ClipKind::text, .start = 65, .duration = 3};
    lower.text.string = "Ana Ribeiro, harbour master";
    p.clips = std::vector<Clip>{title, lower};
    p.captions = CaptionTrack{};
    // The clips must be in the project before the selection can name one of them.
    EditorModelTestAccess::assign(*m, p);
    m->state().setSelection({lower.id});
    TextLibrary titles;
    titles.resize(252, 640);
    titles.setModel(m);
    titles.show();
    settle();
    ASSERT_EQ(titles.rows().size(), 2u);
    // The rows are expected by start time, 4 s and then 65 s, so the selected second clip is row
    // 1.
    EXPECT_TRUE(titles.rows()[1]->on());
    shoot(titles, "titles_library.png");
}

}  // namespace
}  // namespace qf::test
