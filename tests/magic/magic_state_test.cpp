// The shared Magic status: activity texts that linger and give way to newer
// ones, and stopping all Magic work.

#include <gtest/gtest.h>

#include "editor/scheduler.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"

namespace qf {
namespace {

// Time moves by hand here, so the linger can be checked without waiting. A call takes a new
// activityID before it sets its text and passes that id to finish, which lets the state tell an
// outdated call from the latest one.
TEST(MagicStateTest, AnActivityClearsAMomentAfterItsCallUnlessANewerOneReplacedIt) {
    ManualScheduler clock(0);
    MagicState state(clock);
    int announced = 0;
    QObject::connect(&state, &MagicState::changed, [&] { ++announced; });

    const int first = ++state.activityID;
    state.setActivity(QString("Splitting the interview"));
    clock.advance(0.5);
    // Finished at 0.5 s, this call's 1.5 s linger runs out at 2.0 s, while the second text, set at
    // 1.0 s, is showing. Clearing without comparing ids would wipe that newer text.
    state.finish(first);
    clock.advance(0.5);
    const int second = ++state.activityID;
    state.setActivity(QString("Trimming the intro"));
    clock.advance(1.2);
    state.finish(second);
    clock.advance(0.3);  // the first call's linger ends here: a newer text stays
    EXPECT_EQ(state.activity(), QString("Trimming the intro"));
    // This is 1.4 s after the second finish, just short of the linger; the next step brings it to
    // 1.55 s.
    clock.advance(1.1);
    EXPECT_EQ(state.activity(), QString("Trimming the intro"));
    clock.advance(0.15);  // past 1.5 s after the second call finished
    EXPECT_EQ(state.activity(), std::nullopt);
    // Two texts set and one clearing make three announcements. The outdated finish adds none.
    EXPECT_EQ(announced, 3);

    // Setting what is already there announces nothing.
    state.setStage(QString("Looking"));
    state.setStage(QString("Looking"));
    EXPECT_EQ(announced, 4);
}

// Stands in for a real show and counts aborts. Like complete, abort empties the current slot, so
// the test can tell from the slot whether the show was ended.
class FakeShow : public MagicShow {
public:
    explicit FakeShow(bool performer) : performer_(performer) {}
    bool hasPerformer() const override { return performer_; }
    void abort() override {
        ++aborts;
        setCurrent(nullptr);
    }
    void complete() override { setCurrent(nullptr); }
    int aborts = 0;

private:
    bool performer_;
};

TEST(MagicStateTest, StoppingAllEndsTheRunAndAShowOfItsOwnButNotAnAppsLiveEdits) {
    MagicState& state = MagicState::shared();
    MagicAgent& agent = MagicAgent::shared();
    // Both objects are shared singletons, so each round sets all their values again. The performer
    // round comes last and leaves its show in the slot, which gives the check after the loop
    // something to prove.
    for (bool performer : {false, true}) {
        SCOPED_TRACE(performer ? "a show with a performer" : "a Magic run's show");
        FakeShow show(performer);
        MagicShow::setCurrent(&show);
        state.setBusy(true);
        state.setStatus(QString("Planning"));
        agent.setRunning(true);
        agent.setStatus(QString("Claude is thinking"));
        agent.setReady(QString("A quick cut is ready"));
        int stopped = 0;
        agent.onStop = [&] { ++stopped; };
        const int run = MagicShow::runID();

        MagicShow::stopAll();
        // The run number goes up in both rounds, even when the show itself is left running.
        EXPECT_EQ(MagicShow::runID(), run + 1);
        EXPECT_EQ(show.aborts, performer ? 0 : 1);
        EXPECT_EQ(MagicShow::current() != nullptr, performer);
        EXPECT_EQ(stopped, 1);
        EXPECT_FALSE(agent.running());
        EXPECT_EQ(agent.status(), std::nullopt);
        EXPECT_EQ(agent.ready(), std::nullopt);
        EXPECT_FALSE(state.busy());
        EXPECT_EQ(state.status(), std::nullopt);
        // The callback refers to the local counter of this round and the agent outlives it, so it
        // must be cleared before the scope ends.
        agent.onStop = nullptr;
    }
    EXPECT_EQ(MagicShow::current(), nullptr) << "a show leaves the slot when it goes";
}

// Records how it was ended. After end it reports itself as ending and stays in the slot, like an
// overlay that is still fading out.
class FakeOverlay : public MagicThinking {
public:
    bool ending() const override { return fading; }
    void end(std::function<void()> then) override {
        ++ends;
        // An empty std::function converts to false, so this tells whether the caller passed
        // something to run afterwards.
        withCompletion = static_cast<bool>(then);
        fading = true;
    }
    void look() override {}
    void focus(const Uuid&) override {}
    void advance(Stage) override {}
    void plan(const Project&) override {}
    bool fading = false;
    int ends = 0;
    bool withCompletion = false;
};

TEST(MagicStateTest, StoppingAllEndsTheThinkingOverlayOnceAndLeavesOneAlreadyOnItsWayOut) {
    {
        // The inner scope destroys the overlay before the slot is checked, since its destruction
        // is what empties the slot.
        FakeOverlay overlay;
        MagicThinking::setCurrent(&overlay);
        MagicShow::stopAll();
        EXPECT_EQ(overlay.ends, 1);
        EXPECT_FALSE(overlay.withCompletion) << "stopping runs nothing after the fade";
        // A second stop while it fades does not end it again.
        MagicShow::stopAll();
        EXPECT_EQ(overlay.ends, 1);
    }
    EXPECT_EQ(MagicThinking::current(), nullptr) << "an overlay leaves the slot when it goes";
    MagicShow::stopAll();  // with no overlay up, nothing to end
}

}  // namespace
}  // namespace qf
