// Construction defaults, persisted switches, selection rules and pages.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_page.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor_fixture.h"
#include "playback/audio_scrubber.h"

namespace qf::test {
namespace {

using SwitchesTest = EditorFixture;

// The stored values are read while a model is being built, so the second half writes the defaults
// first and then makes another model to see them.
TEST_F(SwitchesTest, ANewModelStartsFromTheStoredSwitches) {
    {
        auto& m = makeModel();
        EXPECT_TRUE(m.state().skimming());
        EXPECT_TRUE(m.state().thumbnails());
        EXPECT_TRUE(m.state().snapping());
        EXPECT_FALSE(m.state().audioScrub());
        EXPECT_FALSE(m.state().sticky());
        EXPECT_FALSE(m.transport().loop());
        EXPECT_EQ(m.state().tool(), Tool::move);
        EXPECT_EQ(m.state().page(), EditorPage::cut);
        EXPECT_FALSE(m.history().isDirty());
        EXPECT_TRUE(m.history().hasAutosaveTimer());
        // The second argument makes a tab that is not awake yet. Its restore stays pending, which
        // is what needsRestore() reports here.
        EXPECT_TRUE(makeModel("later", true).history().needsRestore());  // restored when first woken
    }
    defaults->set("skimming", false);
    defaults->set("thumbnails", "yes");  // not a Boolean: on
    defaults->set("stickyEdges", true);
    auto& m = makeModel("b");
    EXPECT_FALSE(m.state().skimming());
    EXPECT_TRUE(m.state().thumbnails());
    EXPECT_TRUE(m.state().sticky());
}

// The arguments decide this at construction: --selftest drops both the autosave timer and the
// restore, while --open drops only the restore and keeps autosaving.
TEST_F(SwitchesTest, ProcessFlagsChangeTimerAndRestore) {
    auto& selftest = makeModel("s", false, {"app", "--selftest"});
    EXPECT_FALSE(selftest.history().hasAutosaveTimer());
    EXPECT_FALSE(selftest.history().needsRestore());
    auto& open = makeModel("o", false, {"app", "--open", "/x.room"});
    EXPECT_TRUE(open.history().hasAutosaveTimer());
    EXPECT_FALSE(open.history().needsRestore());
}

// Each of these setters writes its own key straight away, with no separate save step. The keys are
// not always the setter's name: sticky is stored as stickyEdges and loop as loopPlayback.
TEST_F(SwitchesTest, SwitchesAreStoredOnEveryAssignment) {
    auto& m = makeModel();
    m.state().setSkimming(false);
    m.state().setSticky(true);
    m.transport().setLoop(true);
    m.state().setThumbnails(false);
    m.state().setAudioScrub(true);
    EXPECT_EQ(defaults->value("skimming"), Defaults::Json(false));
    EXPECT_EQ(defaults->value("stickyEdges"), Defaults::Json(true));
    EXPECT_EQ(defaults->value("loopPlayback"), Defaults::Json(true));
    EXPECT_EQ(defaults->value("thumbnails"), Defaults::Json(false));
    EXPECT_EQ(defaults->value("audioScrub"), Defaults::Json(true));
    // Snapping is the exception: it changes for this model only, and its key must never appear in
    // the defaults.
    m.state().setSnapping(false);
    EXPECT_FALSE(defaults->has("snapping"));
}

// Skimming moves the viewer away from the playhead without moving the playhead itself, so
// switching it off has to send the engine back.
TEST_F(SwitchesTest, TurningSkimmingOffReturnsTheViewerToThePlayhead) {
    auto& m = makeModel();
    m.history().load(projectWithClips(3), std::nullopt, false);
    auto& engine = engineOf();
    m.transport().seek(1);
    m.transport().skim(4);
    // Counted after the skim, so that the checks below see only the seeks caused by the switch.
    const auto seeks = engine.seeks.size();
    m.state().setSkimming(false);
    EXPECT_FALSE(m.transport().skimTime().has_value());
    ASSERT_EQ(engine.seeks.size(), seeks + 1);
    // The target is the playhead at 1 s, not the skimmed 4 s.
    EXPECT_EQ(engine.seeks.back(), std::pair(1.0, false));
    m.state().setSkimming(false);  // no skim position: only stored
    EXPECT_EQ(engine.seeks.size(), seeks + 1);
}

// Setting the switch must also stop sound that has already begun. Playing leaves a positive
// remainder, and switching off has to bring it to zero and stop the engine as well.
TEST_F(SwitchesTest, TurningScrubSoundOffSilencesTheGrain) {
    auto& m = makeModel();
    m.state().setAudioScrub(true);
    m.transport().scrubber().play(1);
    EXPECT_GT(m.transport().scrubber().remaining, 0);
    m.state().setAudioScrub(false);
    EXPECT_EQ(m.transport().scrubber().remaining, 0);
    EXPECT_FALSE(m.transport().scrubber().engineRunning());
}

// A selection change ends the other picks only when the new selection is both different and
// non-empty. The steps below take the three cases in turn, and each depends on the selection left
// by the one before.
TEST_F(SwitchesTest, SelectingClipsEndsCaptionAndLibraryPicks) {
    auto& m = makeModel();
    m.history().load(projectWithClips(3), std::nullopt, false);
    const Uuid a = m.project().clips[0].id;
    const Uuid b = m.project().clips[1].id;
    m.state().setCaptionSelection({"X@0", "Y@0"});
    m.state().setCaptionsFocused(true);
    m.state().setMediaSelection({Uuid::random()});
    m.state().setSelection({a});
    EXPECT_TRUE(m.state().captionSelection().empty());
    EXPECT_FALSE(m.state().captionsFocused());
    EXPECT_TRUE(m.state().mediaSelection().empty());

    // The folder pick is made after clip a was selected, so that setting {a} again is no change
    // and has no reason to clear it.
    m.state().setFolderSelection({"/media"});
    m.state().setSelection({a});  // the same selection: library picks stay
    EXPECT_EQ(m.state().folderSelection().size(), 1u);
    m.state().setSelection({});  // an empty one: they stay too
    EXPECT_EQ(m.state().folderSelection().size(), 1u);
    // Going from nothing to {b} is a real, non-empty change, so now the folder pick goes.
    m.state().setSelection({b});
    EXPECT_TRUE(m.state().folderSelection().empty());
}

// On the export page the call does nothing at all. On the cut page it takes all three clips and,
// like any other new clip selection, ends the library picks.
TEST_F(SwitchesTest, SelectAllSkipsTheExportPage) {
    auto& m = makeModel();
    m.history().load(projectWithClips(3), std::nullopt, false);
    m.state().setPage(EditorPage::exportPage);
    m.state().selectAll();
    EXPECT_TRUE(m.state().selection().empty());
    m.state().setPage(EditorPage::cut);
    m.state().setMediaSelection({Uuid::random()});
    m.state().selectAll();
    EXPECT_EQ(m.state().selection().size(), 3u);
    EXPECT_TRUE(m.state().mediaSelection().empty());
}

// The text page comes first to show that changing pages does not stop playback by itself; only the
// export page does.
TEST_F(SwitchesTest, TheExportPagePausesPlayback) {
    auto& m = makeModel();
    m.history().load(projectWithClips(3), std::nullopt, false);
    m.transport().play();
    m.state().setPage(EditorPage::text);
    EXPECT_TRUE(m.transport().isPlaying());
    m.state().setPage(EditorPage::exportPage);
    EXPECT_FALSE(m.transport().isPlaying());
}

// Entering the colour page remembers the vertical scroll, here 20, and leaving it puts that back
// after a delay of 0.1 s. Until the clock passes that point the view keeps the colour page's own
// value of 60.
TEST_F(SwitchesTest, LeavingTheColourPageRestoresTheScrollLater) {
    auto& m = makeModel();
    m.view().setViewHeight(500);
    m.view().setView(std::nullopt, std::nullopt, 20.0, std::nullopt);
    m.state().setPage(EditorPage::color);
    m.view().setView(std::nullopt, std::nullopt, 60.0, std::nullopt);
    m.state().setPage(EditorPage::cut);
    EXPECT_EQ(m.view().scrollY(), 60);
    clock.advance(0.11);
    EXPECT_EQ(m.view().scrollY(), 20);

    // Back on the colour page within the 0.1 s: no restore.
    m.state().setPage(EditorPage::color);
    // The remembered value is 20 again, but returning before the delay runs out must drop the
    // pending restore. Otherwise the view would jump from 70 to 20 while the colour page is
    // showing.
    m.view().setView(std::nullopt, std::nullopt, 70.0, std::nullopt);
    m.state().setPage(EditorPage::cut);
    m.state().setPage(EditorPage::color);
    clock.advance(0.2);
    EXPECT_EQ(m.view().scrollY(), 70);
}

// Both clips cover 0 to 4 s and the upper one would win, but its track is hidden, so the pick
// falls through to the lower clip.
TEST_F(SwitchesTest, TheColourPagePicksTheTopVisibleClipUnderThePlayhead) {
    auto& m = makeModel();
    Project p;
    Clip low = videoClip(p, 0, 4, 0);
    Clip high = videoClip(p, 0, 4, 1);
    p.clips = std::vector<Clip>{low, high};
    p.videoTracks.at(1).hidden = true;
    m.history().load(p, std::nullopt, false);
    m.transport().seek(1);
    m.state().setPage(EditorPage::color);
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{low.id});

    m.state().setPage(EditorPage::cut);
    // The earlier pick is still selected, so it is cleared to show that the next visit selects
    // nothing.
    m.state().setSelection({});
    // A clip's end is exclusive: one that runs from 0 to 4 is under the playhead at 3.9 but no
    // longer at 4.
    m.transport().seek(4);  // exactly at the clips' end
    m.state().setPage(EditorPage::color);
    EXPECT_TRUE(m.state().selection().empty());

    m.state().setPage(EditorPage::cut);
    m.transport().seek(1);
    // A live edit leaves a gesture open, so the page change meets a project with uncommitted
    // changes.
    m.history().live(false, [](Project& q) { q.fps = 24; });
    m.state().setPage(EditorPage::color);  // commits the gesture first, then picks
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{low.id});
}

// Views that keep derived state listen to the model's change notice only; the
// state's fields must still reach them first, while the old value stands.
TEST_F(SwitchesTest, TheModelsChangeNoticeComesBeforeEachStateField) {
    auto& m = makeModel();
    m.mutate([](Project& p) { p = projectWithClips(2); });
    const Uuid clip = m.project().clips[0].id;
    // One row per field: the signal to listen for, a call that gives the field a new value, and a
    // test that tells whether that value is visible yet. The set calls must really change
    // something, or no signal would be heard.
    struct Case {
        const char* name;
        void (EditorState::*changed)();
        std::function<void(EditorState&)> set;
        std::function<bool(const EditorState&)> applied;
    };
    const std::vector<Case> cases{
        {"selection", &EditorState::selectionChanged, [&](EditorState& s) { s.setSelection({clip}); },
         [&](const EditorState& s) { return s.selection().contains(clip); }},
        {"tool", &EditorState::toolChanged, [](EditorState& s) { s.setTool(Tool::cut); },
         [](const EditorState& s) { return s.tool() == Tool::cut; }},
        {"page", &EditorState::pageChanged, [](EditorState& s) { s.setPage(EditorPage::text); },
         [](const EditorState& s) { return s.page() == EditorPage::text; }},
        {"sticky", &EditorState::stickyChanged, [](EditorState& s) { s.setSticky(true); },
         [](const EditorState& s) { return s.sticky(); }},
        {"mediaFolder", &EditorState::mediaFolderChanged, [](EditorState& s) { s.setMediaFolder("Shots"); },
         [](const EditorState& s) { return s.mediaFolder() == std::optional<std::string>("Shots"); }},
        {"copiedGrade", &EditorState::copiedGradeChanged,
         [](EditorState& s) {
             EditorState::GradeCopy grade;
             grade.color = ColorGrade{};
             s.setCopiedGrade(grade);
         },
         [](const EditorState& s) { return s.copiedGrade().has_value(); }},
        {"viewerOnly", &EditorState::viewerOnlyChanged, [](EditorState& s) { s.setViewerOnly(true); },
         [](const EditorState& s) { return s.viewerOnly(); }},
    };
    EditorState& state = m.state();
    // The cases share one state, so earlier changes stay in force. That is harmless because each
    // row tests a different field.
    for (const Case& c : cases) {
        std::vector<std::string> heard;
        // Reads the field at the moment the signal arrives, so the record holds both the order of
        // the signals and whether each came before or after the assignment.
        auto note = [&](const char* what) { heard.push_back(std::string(what) + (c.applied(state) ? ":new" : ":old")); };
        auto notice = QObject::connect(&m, &EditorModel::aboutToChange, [&] { note("notice"); });
        auto field = QObject::connect(&state, c.changed, [&] { note("changed"); });
        c.set(state);
        // Both lambdas refer to heard and c, which end with this round of the loop, so the
        // connections must not outlive it.
        QObject::disconnect(notice);
        QObject::disconnect(field);
        // More signals may follow, since a setter can touch other fields too. Only the first two
        // are held to an order.
        ASSERT_GE(heard.size(), 2u) << c.name;
        EXPECT_EQ(heard[0], "notice:old") << c.name;
        EXPECT_EQ(heard[1], "changed:new") << c.name;
    }
}

// Raw values 0 to 3 name the four pages. A number on either side gives an empty optional instead
// of the nearest page.
TEST_F(SwitchesTest, PagesFromRawValues) {
    EXPECT_EQ(editorPage(0), EditorPage::cut);
    EXPECT_EQ(editorPage(3), EditorPage::exportPage);
    EXPECT_FALSE(editorPage(4).has_value());
    EXPECT_FALSE(editorPage(-1).has_value());
    EXPECT_EQ(title(EditorPage::color), "Color");
    EXPECT_EQ(tint(EditorPage::cut, false), (PageTint{0x5A, 0xA9, 0xFF}));
    EXPECT_EQ(tint(EditorPage::exportPage, true), (PageTint{0x16, 0x89, 0x4C}));
}

// A sleeping tab does not follow switches as they change in another tab. It reads the stored
// values again in resume(), so b still shows the old loop setting until then.
TEST_F(SwitchesTest, WakingATabPicksUpSwitchesChangedElsewhere) {
    auto& a = makeModel("a");
    auto& b = makeModel("b", true);
    a.transport().setLoop(true);
    a.state().setSkimming(false);
    EXPECT_FALSE(b.transport().loop());
    b.resume();
    EXPECT_TRUE(b.transport().loop());
    EXPECT_FALSE(b.state().skimming());
}

}  // namespace
}  // namespace qf::test
