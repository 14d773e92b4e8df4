// Edit steps, the 200-snapshot history, undo and redo of the media library,
// and the change bookkeeping after each step.

#include <cmath>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor_fixture.h"

namespace qf::test {
namespace {

using HistoryTest = EditorFixture;

TEST_F(HistoryTest, AStepRecordsTheOldProjectAndMarksDirty) {
    auto& m = makeModel();
    const Project before = m.project();
    // The clock moves before the edit, so the time a step stamps differs from the time the model
    // was made, and the lastEdit check can't pass on an old value.
    clock.advance(5);
    addClip(m);
    EXPECT_EQ(m.history().undoStack().size(), 1u);
    EXPECT_EQ(m.history().undoStack().back(), before);
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_EQ(m.history().lastEdit(), clock.now());
    EXPECT_TRUE(m.history().canUndo());
    EXPECT_FALSE(m.history().canRedo());
}

TEST_F(HistoryTest, AnEditThatChangesNothingRecordsNothing) {
    auto& m = makeModel();
    addClip(m);
    // One step is made and undone, which leaves undo empty and one entry in redo. An edit wrongly
    // recorded would then show twice: undo would grow to 1 and redo would be emptied.
    m.history().undo();
    const auto lastEdit = m.history().lastEdit();
    const auto undo = m.history().undoStack().size();
    const auto redo = m.history().redoStack().size();
    m.state().setSelection({});
    clock.advance(3);
    int published = 0;
    // Connected after the setup, so the count covers the edits of the cases alone.
    QObject::connect(&m.history(), &DocumentHistory::projectChanged, [&] { ++published; });
    struct Case {
        const char* name;
        EditorModel::Edit edit;
    };
    // The second case ends on 30, the rate a new project starts with, so comparing the project
    // before and after the edit finds no difference.
    const Case cases[] = {
        {"no change", [](Project&) {}},
        {"changed and changed back", [](Project& p) { p.fps = 25, p.fps = 30; }},
        // A clip with no length is dropped by the repair after the step.
        {"repaired away", [](Project& p) { p.clips.push_back(videoClip(p, 1, 0)); }},
    };
    // The cases share one model and one baseline: as no case may record a step, none disturbs the
    // numbers the next one is compared with.
    for (const auto& c : cases) {
        m.mutate(c.edit);
        EXPECT_EQ(m.history().undoStack().size(), undo) << c.name;
        EXPECT_EQ(m.history().redoStack().size(), redo) << c.name;
        EXPECT_EQ(m.history().lastEdit(), lastEdit) << c.name;
    }
    EXPECT_EQ(published, 0);
}

TEST_F(HistoryTest, TheHistoryKeepsTwoHundredStepsAndDropsTheOldest) {
    auto& m = makeModel();
    // Step i stores the state before it, width 1000 + (i - 1). Step 205 therefore stores 1204
    // while the project itself holds 1205, and the 200 snapshots kept are those of steps 6 to 205.
    for (int i = 1; i <= 205; ++i) m.mutate([i](Project& p) { p.width = 1000 + i; });
    ASSERT_EQ(m.history().undoStack().size(), DocumentHistory::kUndoLimit);
    // The states before steps 1–5 are gone: the oldest snapshot is the state
    // after step 5.
    EXPECT_EQ(m.history().undoStack().front().width, 1005);
    int undone = 0;
    // Counting the undos shows that all 200 snapshots can be reached. The walk ends at width 1005,
    // and the 200 redos below lead back to 1205, the newest state, which had no snapshot of its
    // own until the first undo.
    while (m.history().canUndo()) {
        m.history().undo();
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    EXPECT_EQ(m.project().width, 1005);
    for (int i = 0; i < 200; ++i) m.history().redo();
    EXPECT_EQ(m.project().width, 1205);
    EXPECT_FALSE(m.history().canRedo());
}

TEST_F(HistoryTest, AStepOnAnOverlongHistoryDropsOnlyOneSnapshot) {
    auto& m = makeModel();
    // Live gestures commit without the cap.
    for (int i = 1; i <= 230; ++i) {
        // The height differs in each round, so each commit leaves one snapshot: the first holds
        // the starting height, and the one at index k holds 500 + k.
        m.history().live(false, [i](Project& p) { p.height = 500 + i; });
        m.history().commitLive();
    }
    ASSERT_EQ(m.history().undoStack().size(), 230u);
    // Read before the step, because the step moves this entry to the front. It is the state after
    // the first gesture, height 501.
    const int oldestAfterDrop = m.history().undoStack()[1].height;
    // An ordinary step adds its own snapshot and takes one off the front: 230 + 1 - 1 = 230. The
    // history is not cut back to the limit of 200 in one go, so an overlong history stays
    // overlong.
    addClip(m);
    EXPECT_EQ(m.history().undoStack().size(), 230u);
    EXPECT_EQ(m.history().undoStack().front().height, oldestAfterDrop);
}

TEST_F(HistoryTest, AStepAfterAnUndoEmptiesRedo) {
    auto& m = makeModel();
    addClip(m);
    addClip(m);
    // Two steps and one undo leave an entry on both stacks, so the edit below has a redo entry to
    // remove.
    m.history().undo();
    EXPECT_TRUE(m.history().canRedo());
    m.mutate([](Project& p) { p.fps = 25; });
    EXPECT_FALSE(m.history().canRedo());
    EXPECT_TRUE(m.history().redoStack().empty());
}

// Undo and redo do not simply put back the asset list of a snapshot; they merge it with the
// current library. The test builds four steps (import a, add a clip, import b, rename a), undoes
// two, then follows a deletion through undo and redo.
TEST_F(HistoryTest, UndoKeepsImportedMediaAndBringsDeletedMediaBack) {
    auto& m = makeModel();
    const MediaAsset a = asset("/media/a.mov");
    const MediaAsset b = asset("/media/b.mov");
    m.mutate([&](Project& p) { p.assets.push_back(a); });
    m.mutate([&](Project& p) {
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                               .start = 0, .duration = 3});
    });
    // Imported after the step, then renamed: both survive the undo.
    m.mutate([&](Project& p) { p.assets.push_back(b); });
    m.mutate([&](Project& p) { p.assets.at(0).name = "renamed"; });
    // The snapshot holds a under its old name, but an asset present on both sides keeps its
    // current facts, so the new name stays.
    m.history().undo();  // the rename
    m.history().undo();  // the import of b is undone as a step: b stays in the library
    ASSERT_EQ(m.project().assets.size(), 2u);
    EXPECT_EQ(m.project().assets[0].name, "renamed");  // the current version wins
    EXPECT_EQ(m.project().assets[1].id, b.id);

    // Deleting a and undoing the deletion brings it back.
    m.mutate([&](Project& p) {
        // The clip has to go with its asset. Both are removed in one step, so a single undo must
        // bring both back.
        p.clips.clear();
        p.assets = std::vector<MediaAsset>{p.assets[1]};
    });
    ASSERT_EQ(m.project().assets.size(), 1u);
    m.history().undo();
    ASSERT_EQ(m.project().assets.size(), 2u);
    EXPECT_EQ(m.project().assets[0].id, a.id);
    EXPECT_EQ(m.project().clips.size(), 1u);

    // Redo removes it again; media imported between undo and redo stay.
    const MediaAsset c = asset("/media/c.mov");
    {
        // An import outside the history, as the library makes it.
        Project p = m.project();
        p.assets.push_back(c);
        // Assigning the project directly records no step and so leaves redo alone. A mutate() here
        // would empty the redo stack, and there would be nothing left to test.
        EditorModelTestAccess::assign(m, p);
    }
    ASSERT_TRUE(m.history().canRedo());
    // The deletion is repeated for a, while c, which is in neither snapshot, is kept and follows
    // the assets of the snapshot: b, then c.
    m.history().redo();
    ASSERT_EQ(m.project().assets.size(), 2u);
    EXPECT_EQ(m.project().assets[0].id, b.id);
    EXPECT_EQ(m.project().assets[1].id, c.id);
}

TEST_F(HistoryTest, UndoLeavesMediaDroppedFromDiskOutUnlessAClipUsesThem) {
    auto& m = makeModel();
    const MediaAsset used = asset("/media/used.mov");
    const MediaAsset loose = asset("/media/loose.mov");
    m.mutate([&](Project& p) {
        p.assets = std::vector<MediaAsset>{used, loose};
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = used.id,
                               .start = 0, .duration = 3});
    });
    m.mutate([](Project& p) { p.fps = 25; });
    // A rescan found both files gone.
    EditorModelTestAccess::droppedFromDisk(m) = {used.id, loose.id};
    // The removal is an ordinary step, so its snapshot still holds both assets. Only the
    // dropped-from-disk set tells undo to leave the loose one out; the used one returns because
    // the restored clip refers to it.
    m.mutate([](Project& p) {
        p.assets.clear();
        p.clips.clear();
    });
    m.history().undo();
    ASSERT_EQ(m.project().assets.size(), 1u);
    EXPECT_EQ(m.project().assets[0].id, used.id);
}

// Requests and folders still being imported belong to the present, not to a snapshot, so undoing
// to a state older than both must keep them.
TEST_F(HistoryTest, UndoAndRedoKeepRequestHistoryAndImportingFolders) {
    auto& m = makeModel();
    addClip(m);
    const MediaFolder importing{.path = "/media/incoming"};
    EditorModelTestAccess::importingFolders(m) = {importing.id};
    // The amendment takes no snapshot of its own. With the next addClip() the stack holds two
    // entries, and two undos lead to the first state, which had neither the folder nor the
    // request.
    m.history().amendLastStep([&](Project& p) {
        p.folders = CowVector<MediaFolder>{importing};
        p.magicHistory = CowVector<MagicHistory::Entry>{{.text = "tighten", .tab = "local", .date = {}}};
    });
    addClip(m);
    m.history().undo();
    m.history().undo();
    ASSERT_TRUE(m.project().folders.has_value());
    EXPECT_EQ(m.project().folders->size(), 1u);
    ASSERT_EQ(m.history().magicHistory().size(), 1u);
    EXPECT_EQ(m.history().magicHistory()[0].text, "tighten");
    m.history().redo();
    EXPECT_EQ(m.history().magicHistory().size(), 1u);
    EXPECT_TRUE(m.project().folders.has_value());
}

TEST_F(HistoryTest, AnAmendmentJoinsTheLastStep) {
    auto& m = makeModel();
    m.history().amendLastStep([](Project& p) { p.fps = 24; });  // an empty history: an ordinary step
    EXPECT_EQ(m.history().undoStack().size(), 1u);
    addClip(m);
    // Joins the step that added the clip, so the stack stays at 2. One undo then takes back both
    // the clip and the rate of 60, and returns to 24, the rate set by the first step.
    m.history().amendLastStep([](Project& p) { p.fps = 60; });
    EXPECT_EQ(m.history().undoStack().size(), 2u);
    m.history().undo();
    EXPECT_EQ(m.project().fps, 24);
    EXPECT_TRUE(m.project().clips.empty());
}

TEST_F(HistoryTest, AfterAChangeTheSelectionLosesOnlyWhatIsGone) {
    auto& m = makeModel();
    m.mutate([](Project& p) { p = projectWithClips(3); });
    // The ids are read after the step, from the clips the model really holds.
    const Uuid a = m.project().clips[0].id;
    const Uuid b = m.project().clips[1].id;
    m.state().setSelection({a, b});
    int changes = 0;
    QObject::connect(&m.state(), &EditorState::selectionChanged, [&] { ++changes; });
    // A change that removes no selected clip must not announce a selection change, or views would
    // refresh on each edit.
    m.mutate([](Project& p) { p.fps = 25; });
    EXPECT_EQ(changes, 0);
    m.mutate([a](Project& p) { p.remove({a}, false); });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{b});
    // Snapshots do not carry the selection, so undo restores the clip without selecting it again.
    m.history().undo();  // the clip comes back, unselected
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{b});
}

TEST_F(HistoryTest, AfterAChangeTrackAudibilityAndGainsReachTheOutput) {
    auto& m = makeModel();
    struct Case {
        bool mutedA, soloA, mutedB, soloB;
        bool audibleA, audibleB;
    };
    // A track is heard when it is not muted and either no track is soloed or it is soloed itself.
    // In the last row A is silent because it is muted, and B because A's solo still counts
    // although A is muted.
    const Case cases[] = {
        {false, false, false, false, true, true},
        {true, false, false, false, false, true},
        {false, true, false, false, true, false},
        {true, true, false, false, false, false},  // a muted soloed track is silent
    };
    for (const auto& c : cases) {
        m.mutate([&](Project& p) {
            // All four flags are set in each case, so nothing carries over from the case before.
            Track& a1 = p.audioTracks.at(0);
            Track& a2 = p.audioTracks.at(1);
            a1.muted = c.mutedA, a1.solo = c.soloA, a2.muted = c.mutedB, a2.solo = c.soloB;
            // The two gains lie on either side of the point where the fader means silence: -59.5
            // dB gives exactly 0, while -59.4 dB still gives 10^(-2.97), about 0.00107.
            a1.gainDB = -59.5;
            a2.gainDB = -59.4;
        });
        const auto& tracks = m.project().audioTracks;
        const auto& audio = engineOf().audio();
        EXPECT_EQ(audio.audible().at(tracks[0].id), c.audibleA);
        EXPECT_EQ(audio.audible().at(tracks[1].id), c.audibleB);
        EXPECT_EQ(audio.gains().at(tracks[0].id), 0.0f);
        EXPECT_FLOAT_EQ(audio.gains().at(tracks[1].id), static_cast<float>(std::pow(10.0, -59.4 / 20)));
    }
}

TEST_F(HistoryTest, AddingAVideoTrackKeepsTheAudioRowsInPlace) {
    auto& m = makeModel();
    m.view().setViewHeight(600);
    m.view().setView(std::nullopt, std::nullopt, 40.0, std::nullopt);
    // The position is read back from the view, so the comparison starts from the value the view
    // really took.
    const double scroll = m.view().scrollY();
    const double above = m.view().rowsAbove();
    m.mutate([](Project& p) { p.addTrack(TrackKind::video); });
    // A new video track goes in above the audio rows and pushes them down by one row height plus
    // 1. The scroll position must grow by the same amount, or the rows would jump on screen.
    EXPECT_DOUBLE_EQ(m.view().rowsAbove() - above, m.view().rowHeight() + 1);
    EXPECT_DOUBLE_EQ(m.view().scrollY(), scroll + m.view().rowsAbove() - above);
}

}  // namespace
}  // namespace qf::test
