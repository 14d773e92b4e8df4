// The local run on an offscreen editor window with media made at test time
// and a stand-in analyser: what it refuses, what it says when nothing is
// usable, its pacing, the at-once path, a stop in the middle of the analysis
// and the developer lines.

#include <atomic>

#include "../magic_planning/planning_fixtures.h"
#include "run_fixture.h"

namespace qf::test {
namespace {

class LocalRun : public RunFixture {
protected:
    // Analyses every movie as even frames over its length, photos as a still
    // and songs as a steady 120 bpm; counts the calls.
    void useStandIn() {
        // Both functions use members of this fixture, so they must not be called once it is gone.
        show::run::setAnalyzerForTesting(show::run::Analyzer{
            [this](const QString& path, MediaKind kind, int) -> std::optional<ClipAnalysis> {
                // Counted ahead of the wait, so the number tells how many analyses have begun,
                // held ones included.
                ++calls;
                while (hold.load()) QThread::msleep(2);
                if (kind == MediaKind::image) return planning_test::photoAnalysis();
                Q_UNUSED(path);
                return planning_test::evenClip(6, 0.25);
            },
            [this](const QString&) -> std::optional<MusicAnalysis> {
                ++calls;
                while (hold.load()) QThread::msleep(2);
                return planning_test::steadySong(30, 120, 60);
            }});
    }
    // Atomic because workers raise it while the test's own thread reads it.
    std::atomic<int> calls{0};
    // While this is true, an analysis that has begun sleeps in steps of 2 ms. A test that sets it
    // has to clear it again, or those workers never return.
    std::atomic<bool> hold{false};
};

TEST_F(LocalRun, KeepingItemsNotInTheEditEndsAtOnceWithoutOverlayOrBusy) {
    EditorModel& m = editorWithLibrary();
    m.mutate([](Project& p) {
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[0].id,
                               .start = 0, .duration = 2});
    });
    int busyChanges = 0;
    QObject::connect(&MagicState::shared(), &MagicState::busyChanged, [&] { ++busyChanges; });
    LocalRecipe keep;
    // The one clip in the edit uses asset 0 and the recipe keeps assets 1 and 2, so nothing
    // matches. The note must be there when start returns, as the test doesn't wait for it.
    keep.keepOnly = {m.project().assets[1].id, m.project().assets[2].id};
    keep.mediaNames = {"A", "B"};
    start(m, keep);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, "A, B aren't in your edit, so there was nothing to keep.");
    EXPECT_FALSE(notes[0].ok);
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_EQ(busyChanges, 0);
    // The lambda writes to a local of this test but hangs on a shared object that lives on, so it
    // must be disconnected before the test ends. The null arguments drop every connection of this
    // signal.
    QObject::disconnect(&MagicState::shared(), &MagicState::busyChanged, nullptr, nullptr);

    // Nothing usable and nothing named: no note at all (a beep).
    LocalRecipe out;
    // Takes out every asset but the first, and the keepOnly list then rules that one out too.
    for (const MediaAsset& a : m.project().assets) out.takeOut.insert(a.id);
    out.takeOut.erase(m.project().assets[0].id);
    out.keepOnly = {m.project().assets[5].id};  // the song: never a candidate
    out.mediaNames = {"Song"};
    start(m, out);
    // One name gives "isn't", where the two names above gave "aren't".
    EXPECT_EQ(notes.back().message, "Song isn't in your edit, so there was nothing to keep.");
}

TEST_F(LocalRun, RefusedWhileBusyOrWhileAShowPlays) {
    EditorModel& m = editorWithLibrary();
    useStandIn();
    MagicState::shared().setBusy(true);
    start(m);
    EXPECT_EQ(MagicThinking::current(), nullptr);
    MagicState::shared().setBusy(false);
    start(m);
    ASSERT_NE(MagicThinking::current(), nullptr);
    EXPECT_TRUE(MagicState::shared().busy());
    MagicThinking* first = MagicThinking::current();
    start(m);  // twice in a row: the second does nothing
    EXPECT_EQ(MagicThinking::current(), first);
    // Refusals are silent: neither the start while busy nor the repeated one leaves a note.
    EXPECT_TRUE(notes.empty());
}

TEST_F(LocalRun, WithoutShowingTheWorkThePlanLandsAsOneStepAfterTheWait) {
    EditorModel& m = editorWithLibrary();
    useStandIn();
    defaults->set("magicShowWork", false);
    const std::size_t steps = m.history().undoStack().size();
    start(m);
    EXPECT_EQ(MagicThinking::current(), nullptr) << "no overlay without showing the work";
    EXPECT_TRUE(MagicState::shared().busy());
    // A plain wait that ends 0.05 s short of the 0.7 s mark.
    runUntil([] { return false; }, 0.65);
    EXPECT_EQ(calls.load(), 0) << "the analysis waits 0.7 s";
    ASSERT_TRUE(runUntil([&] { return !notes.empty(); }));
    EXPECT_TRUE(notes[0].ok);
    EXPECT_TRUE(notes[0].message.startsWith("Made a ")) << notes[0].message.toStdString();
    EXPECT_TRUE(notes[0].message.contains(", cut to the beat."));
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_FALSE(m.project().clips.empty());
    // The zoom leaves 80 free across the view and counts a result shorter than 1 s as 1 s. A view
    // 1080 wide with a 20 s result gives 1000 / 20 = 50.
    EXPECT_NEAR(m.view().pps(), (m.view().viewWidth() - 80) / std::max(m.project().duration(), 1.0), 1e-6)
        << "zoomed to fit";
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicState::shared().status(), std::nullopt);
}

TEST_F(LocalRun, StoppingDuringTheAnalysisLeavesNoTrace) {
    EditorModel& m = editorWithLibrary();
    useStandIn();
    // Set before the start so that no analysis can finish early, which keeps the status at 0 of 6.
    hold = true;
    const Project before = m.project();
    start(m);
    // The three first analyses start on their own workers, not all at once.
    ASSERT_TRUE(runUntil([&] { return calls.load() >= 3; }, 2));
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(calls.load(), 3) << "three files at once, the rest wait";
    ASSERT_TRUE(runUntil([] { return MagicState::shared().status().has_value(); }, 1));
    EXPECT_EQ(MagicState::shared().status(), "Analyzing 0 of 6");
    MagicShow::stopAll();
    hold = false;
    // The three analyses that were queued behind the held ones still run after the stop, so the
    // count reaches 6. What they return must then change nothing.
    ASSERT_TRUE(runUntil([&] { return calls.load() == 6; }, 10));
    runUntil([] { return false; }, 6);
    EXPECT_EQ(m.project(), before);
    EXPECT_EQ(MagicShow::current(), nullptr);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicState::shared().status(), std::nullopt) << "progress after a stop writes nothing";
    EXPECT_EQ(MagicThinking::current(), nullptr);
}

TEST_F(LocalRun, TheDeveloperLinesOfARun) {
    EditorModel& m = editorWithLibrary();
    useStandIn();
    defaults->set("magicShowWork", false);
    show::Flags::setArgumentsForTesting(QStringList{"quillframe", "--magic", "--magic-local", "--magic-lock-test",
                                                    "--magic-stop", "30"});
    testing::internal::CaptureStderr();
    start(m);
    ASSERT_TRUE(runUntil([&] { return !notes.empty(); }));
    // --magic-stop is given 30, so a wait of 32 s brings its line into the capture.
    runUntil([] { return false; }, 32);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("MAGIC PLAN "), std::string::npos) << err;
    EXPECT_NE(err.find(" shots from 5 of 5 clips, "), std::string::npos) << err;
    EXPECT_NE(err.find("MAGIC MUSIC 120.0 bpm, 60 beats, bar phase 0, starts "), std::string::npos) << err;
    EXPECT_NE(err.find("MAGIC SHOT Beach "), std::string::npos) << err;
    EXPECT_NE(err.find("MAGIC LOCK click timeline: blocked, click viewer: blocked, click Magic button: stop"),
              std::string::npos)
        << err;
    // The plan has landed by now, so the "after" number is the clip count the run left in the
    // project.
    const std::size_t clips = m.project().clips.size();
    EXPECT_NE(err.find("MAGIC STOP TEST while working it out: clips 0 before, " + std::to_string(clips) +
                       " after, show gone, busy false\n"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace qf::test
