// Construction defaults, persisted switches, selection rules and pages.

#include "editor/editor_page.h"
#include "editor_fixture.h"
#include "playback/audio_scrubber.h"

namespace qf::test {
namespace {

using SwitchesTest = EditorFixture;

TEST_F(SwitchesTest, ANewModelStartsFromTheStoredSwitches) {
    {
        auto& m = makeModel();
        EXPECT_TRUE(m.skimming());
        EXPECT_TRUE(m.thumbnails());
        EXPECT_TRUE(m.snapping());
        EXPECT_FALSE(m.audioScrub());
        EXPECT_FALSE(m.sticky());
        EXPECT_FALSE(m.transport().loop());
        EXPECT_EQ(m.tool(), Tool::move);
        EXPECT_EQ(m.page(), EditorPage::cut);
        EXPECT_FALSE(m.isDirty());
        EXPECT_TRUE(m.hasAutosaveTimer());
        EXPECT_TRUE(makeModel("later", true).needsRestore());  // restored when first woken
    }
    defaults->set("skimming", false);
    defaults->set("thumbnails", "yes");  // not a Boolean: on
    defaults->set("stickyEdges", true);
    auto& m = makeModel("b");
    EXPECT_FALSE(m.skimming());
    EXPECT_TRUE(m.thumbnails());
    EXPECT_TRUE(m.sticky());
}

TEST_F(SwitchesTest, ProcessFlagsChangeTimerAndRestore) {
    auto& selftest = makeModel("s", false, {"app", "--selftest"});
    EXPECT_FALSE(selftest.hasAutosaveTimer());
    EXPECT_FALSE(selftest.needsRestore());
    auto& open = makeModel("o", false, {"app", "--open", "/x.room"});
    EXPECT_TRUE(open.hasAutosaveTimer());
    EXPECT_FALSE(open.needsRestore());
}

TEST_F(SwitchesTest, SwitchesAreStoredOnEveryAssignment) {
    auto& m = makeModel();
    m.setSkimming(false);
    m.setSticky(true);
    m.transport().setLoop(true);
    m.setThumbnails(false);
    m.setAudioScrub(true);
    EXPECT_EQ(defaults->value("skimming"), Defaults::Json(false));
    EXPECT_EQ(defaults->value("stickyEdges"), Defaults::Json(true));
    EXPECT_EQ(defaults->value("loopPlayback"), Defaults::Json(true));
    EXPECT_EQ(defaults->value("thumbnails"), Defaults::Json(false));
    EXPECT_EQ(defaults->value("audioScrub"), Defaults::Json(true));
    m.setSnapping(false);
    EXPECT_FALSE(defaults->has("snapping"));
}

TEST_F(SwitchesTest, TurningSkimmingOffReturnsTheViewerToThePlayhead) {
    auto& m = makeModel();
    m.load(projectWithClips(3), std::nullopt, false);
    auto& engine = engineOf();
    m.transport().seek(1);
    m.transport().skim(4);
    const auto seeks = engine.seeks.size();
    m.setSkimming(false);
    EXPECT_FALSE(m.transport().skimTime().has_value());
    ASSERT_EQ(engine.seeks.size(), seeks + 1);
    EXPECT_EQ(engine.seeks.back(), std::pair(1.0, false));
    m.setSkimming(false);  // no skim position: only stored
    EXPECT_EQ(engine.seeks.size(), seeks + 1);
}

TEST_F(SwitchesTest, TurningScrubSoundOffSilencesTheGrain) {
    auto& m = makeModel();
    m.setAudioScrub(true);
    m.transport().scrubber().play(1);
    EXPECT_GT(m.transport().scrubber().remaining, 0);
    m.setAudioScrub(false);
    EXPECT_EQ(m.transport().scrubber().remaining, 0);
    EXPECT_FALSE(m.transport().scrubber().engineRunning());
}

TEST_F(SwitchesTest, SelectingClipsEndsCaptionAndLibraryPicks) {
    auto& m = makeModel();
    m.load(projectWithClips(3), std::nullopt, false);
    const Uuid a = m.project().clips[0].id;
    const Uuid b = m.project().clips[1].id;
    m.setCaptionSelection({"X@0", "Y@0"});
    m.setCaptionsFocused(true);
    m.setMediaSelection({Uuid::random()});
    m.setSelection({a});
    EXPECT_TRUE(m.captionSelection().empty());
    EXPECT_FALSE(m.captionsFocused());
    EXPECT_TRUE(m.mediaSelection().empty());

    m.setFolderSelection({"/media"});
    m.setSelection({a});  // the same selection: library picks stay
    EXPECT_EQ(m.folderSelection().size(), 1u);
    m.setSelection({});  // an empty one: they stay too
    EXPECT_EQ(m.folderSelection().size(), 1u);
    m.setSelection({b});
    EXPECT_TRUE(m.folderSelection().empty());
}

TEST_F(SwitchesTest, SelectAllSkipsTheExportPage) {
    auto& m = makeModel();
    m.load(projectWithClips(3), std::nullopt, false);
    m.setPage(EditorPage::exportPage);
    m.selectAll();
    EXPECT_TRUE(m.selection().empty());
    m.setPage(EditorPage::cut);
    m.setMediaSelection({Uuid::random()});
    m.selectAll();
    EXPECT_EQ(m.selection().size(), 3u);
    EXPECT_TRUE(m.mediaSelection().empty());
}

TEST_F(SwitchesTest, TheExportPagePausesPlayback) {
    auto& m = makeModel();
    m.load(projectWithClips(3), std::nullopt, false);
    m.transport().play();
    m.setPage(EditorPage::text);
    EXPECT_TRUE(m.transport().isPlaying());
    m.setPage(EditorPage::exportPage);
    EXPECT_FALSE(m.transport().isPlaying());
}

TEST_F(SwitchesTest, LeavingTheColourPageRestoresTheScrollLater) {
    auto& m = makeModel();
    m.view().setViewHeight(500);
    m.setView(std::nullopt, std::nullopt, 20.0, std::nullopt);
    m.setPage(EditorPage::color);
    m.setView(std::nullopt, std::nullopt, 60.0, std::nullopt);
    m.setPage(EditorPage::cut);
    EXPECT_EQ(m.view().scrollY(), 60);
    clock.advance(0.11);
    EXPECT_EQ(m.view().scrollY(), 20);

    // Back on the colour page within the 0.1 s: no restore.
    m.setPage(EditorPage::color);
    m.setView(std::nullopt, std::nullopt, 70.0, std::nullopt);
    m.setPage(EditorPage::cut);
    m.setPage(EditorPage::color);
    clock.advance(0.2);
    EXPECT_EQ(m.view().scrollY(), 70);
}

TEST_F(SwitchesTest, TheColourPagePicksTheTopVisibleClipUnderThePlayhead) {
    auto& m = makeModel();
    Project p;
    Clip low = videoClip(p, 0, 4, 0);
    Clip high = videoClip(p, 0, 4, 1);
    p.clips = std::vector<Clip>{low, high};
    p.videoTracks.at(1).hidden = true;
    m.load(p, std::nullopt, false);
    m.transport().seek(1);
    m.setPage(EditorPage::color);
    EXPECT_EQ(m.selection(), std::set<Uuid>{low.id});

    m.setPage(EditorPage::cut);
    m.setSelection({});
    m.transport().seek(4);  // exactly at the clips' end
    m.setPage(EditorPage::color);
    EXPECT_TRUE(m.selection().empty());

    m.setPage(EditorPage::cut);
    m.transport().seek(1);
    m.live(false, [](Project& q) { q.fps = 24; });
    m.setPage(EditorPage::color);  // commits the gesture first, then picks
    EXPECT_EQ(m.selection(), std::set<Uuid>{low.id});
}

TEST_F(SwitchesTest, PagesFromRawValues) {
    EXPECT_EQ(editorPage(0), EditorPage::cut);
    EXPECT_EQ(editorPage(3), EditorPage::exportPage);
    EXPECT_FALSE(editorPage(4).has_value());
    EXPECT_FALSE(editorPage(-1).has_value());
    EXPECT_EQ(title(EditorPage::color), "Color");
    EXPECT_EQ(tint(EditorPage::cut, false), (PageTint{0x5A, 0xA9, 0xFF}));
    EXPECT_EQ(tint(EditorPage::exportPage, true), (PageTint{0x16, 0x89, 0x4C}));
}

TEST_F(SwitchesTest, WakingATabPicksUpSwitchesChangedElsewhere) {
    auto& a = makeModel("a");
    auto& b = makeModel("b", true);
    a.transport().setLoop(true);
    a.setSkimming(false);
    EXPECT_FALSE(b.transport().loop());
    b.resume();
    EXPECT_TRUE(b.transport().loop());
    EXPECT_FALSE(b.skimming());
}

}  // namespace
}  // namespace qf::test
