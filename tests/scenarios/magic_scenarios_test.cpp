// The chain's Magic blocks on a scripted tab and agent: the on-device runs
// with and without a request, the outside agent's word and request, the
// prompt popover's tab, closing and reopening, and the sample note.

#include <gtest/gtest.h>

#include "chain_fixture.h"
#include "magic/magic_agent.h"

namespace qf::test {
namespace {

// Replaces the start of an outside agent by a note in the list of runs, so the tests compare plain
// text: what was started, with which request and how many seconds into the chain.
class MagicScenariosTest : public ChainFixture {
protected:
    MagicScenariosTest() {
        agent.onStart = [this](const QString& request, MagicAgent::Kind kind, EditorModel&, const MagicPointers* p) {
            // The suffix appears when pointers are passed. The expected texts below lack it, so
            // they also check that the chain passes none.
            note(QString("agent ") + (kind == MagicAgent::Kind::claude ? "claude" : "chatgpt") + " \"" + request +
                 "\"" + (p ? " pointers" : ""));
        };
    }
    scenarios::ChainServices services() {
        scenarios::ChainServices s = standIns();
        s.agent = &agent;
        return s;
    }
    // Clears the runs and the finish time but keeps the written lines and the agent's state, which
    // carry over between runs in one test. The 30 s outlast the longest chain run through here,
    // which takes 7 s.
    void runMagic(const QStringList& arguments) {
        ran.clear();
        finishedAt.reset();
        run(tab, arguments, services());
        clock.advance(30);
    }

    MagicAgent agent;
    EditorModel& tab = makeModel();
};

TEST_F(MagicScenariosTest, LocalRunsWaitTwoSecondsEachAndAnEmptyRequestAsksForANewCut) {
    // With a typed request, --magic runs that request, not an empty one before it.
    runMagic({"--magic-local", "tighten the cut", "--magic"});
    EXPECT_EQ(ran, (QStringList{"local \"tighten the cut\" 2.00"}));
    EXPECT_EQ(finishedAt, 2.0);
    // The local flag comes last and so has no request, which leaves the plain flag to start its
    // empty one. The time is again 2.00, since it counts from the start of each run.
    runMagic({"--magic", "--magic-local"});
    EXPECT_EQ(ran, (QStringList{"local \"\" 2.00"}));
    runMagic({"--magic"});
    EXPECT_EQ(ran, (QStringList{"local \"\" 2.00"}));
    // A request missing at the end of the arguments: skipped.
    runMagic({"--magic-local"});
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(finishedAt, 0.0);
}

TEST_F(MagicScenariosTest, TheAgentWordMustBeAnAgentAndTheRequestIsTheNextElementUnlessAFlag) {
    // "Claude" is refused for its capital letter. In the fifth case the local flag is not taken as
    // the request and, being last, starts no run of its own. In the sixth, "the" and "cut" are
    // left over and ignored.
    const struct {
        QStringList args;
        QStringList ran;
        double finished;
    } cases[] = {
        {{"--magic-ai", "foo"}, {}, 0},
        {{"--magic-ai", "Claude"}, {}, 0},
        {{"--magic-ai"}, {}, 0},
        {{"--magic-ai", "claude"}, {"agent claude \"\" 2.00"}, 2},
        {{"--magic-ai", "chatgpt", "--magic-local"}, {"agent chatgpt \"\" 2.00"}, 2},
        {{"--magic-ai", "claude", "tighten", "the", "cut"}, {"agent claude \"tighten\" 2.00"}, 2},
        {{"--magic-ai", "chatgpt", "make it shorter"}, {"agent chatgpt \"make it shorter\" 2.00"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        runMagic(c.args);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(finishedAt, c.finished);
    }
}

TEST_F(MagicScenariosTest, AskOpensThePromptOnItsTabAndReopenWritesWhatWasKept) {
    // Starts on another tab, so that landing on local must come from the flag.
    agent.setTab(MagicAgent::Tab::claude);
    // The flags stand in reverse to show that their order doesn't matter. The prompt opens at 1.5
    // s, closes 2.5 s later at 4.0, and is back with its line at 5.0.
    run(tab, {"--magic-reopen", "--magic-tab", "local", "--magic-ask"}, services());
    clock.advance(1.49);
    EXPECT_FALSE(agent.asking());
    clock.advance(0.01);
    EXPECT_TRUE(agent.asking());
    EXPECT_EQ(agent.tab(), MagicAgent::Tab::local);
    clock.advance(2.49);
    EXPECT_TRUE(agent.asking());
    clock.advance(0.01);
    EXPECT_FALSE(agent.asking());  // closed at 4.0 s
    clock.advance(0.99);
    EXPECT_TRUE(lines.isEmpty());
    clock.advance(0.01);
    EXPECT_EQ(lines, QStringList{"MAGIC REOPEN kept \"\""});
    EXPECT_TRUE(agent.asking());  // and open again
    EXPECT_NEAR(finishedAt.value_or(-1), 5.0, 1e-9);

    // Text typed before the close is what the line shows.
    lines.clear();
    run(tab, {"--magic-ask", "--magic-reopen"}, services());
    clock.advance(2);
    // Typed at 2 s, between the opening at 1.5 and the closing at 4.0.
    agent.setPrompt("add a title");
    clock.advance(10);
    EXPECT_EQ(lines, QStringList{"MAGIC REOPEN kept \"add a title\""});
}

TEST_F(MagicScenariosTest, AnUnknownTabLeavesTheTabAndTheTabAloneDoesNothing) {
    agent.setTab(MagicAgent::Tab::chatgpt);
    runMagic({"--magic-ask", "--magic-tab", "Local"});
    EXPECT_EQ(agent.tab(), MagicAgent::Tab::chatgpt);
    // Still open after 30 s: without the reopen flag, nothing closes the prompt.
    EXPECT_TRUE(agent.asking());
    EXPECT_TRUE(lines.isEmpty());  // no reopen asked

    // Closed by hand, so the check below can tell whether the tab flag alone opens it.
    agent.setAsking(false);
    runMagic({"--magic-tab", "local"});
    EXPECT_EQ(agent.tab(), MagicAgent::Tab::chatgpt);
    EXPECT_FALSE(agent.asking());
    EXPECT_EQ(finishedAt, 0.0);
}

TEST_F(MagicScenariosTest, TheNoteIsTheSampleOfAnAgentsRun) {
    run(tab, {"--magic-note"}, services());
    clock.advance(1.49);
    EXPECT_FALSE(agent.note());
    clock.advance(0.01);
    ASSERT_TRUE(agent.note());
    const MagicAgent::Note& n = *agent.note();
    EXPECT_EQ(n.agent, MagicAgent::Kind::chatgpt);
    EXPECT_EQ(n.text, "I cut it from 12 seconds to 8, took out the repeated shots, and timed the cuts to the music. "
                      "Your library has no sound effects, so I couldn't add any.");
    // The text is plain ASCII, so its UTF-8 bytes equal its characters.
    EXPECT_EQ(n.text.toUtf8().size(), 150);
    EXPECT_TRUE(n.changed);
    EXPECT_EQ(n.detail, QString::fromUtf8("GPT-6.2-Sol \u00B7 Low \u00B7 56s"));
    EXPECT_FALSE(n.stepDepth);  // no run committed anything
}

TEST_F(MagicScenariosTest, TheMagicBlocksRunInTheirOrderWithTheirWaitsAddingUp) {
    runMagic({"--magic-ai", "claude", "go", "--magic-local", "x", "--magic-note", "--magic-ask", "--magic"});
    // The note and the prompt take 1.5 s each, then the local run 2 s and the agent 2 s: 3.0, 5.0,
    // 7.0. This order holds although the agent flag is given first. The plain flag adds no run,
    // because a local request was typed.
    EXPECT_EQ(ran, (QStringList{"local \"x\" 5.00", "agent claude \"go\" 7.00"}));
    EXPECT_NEAR(finishedAt.value_or(-1), 7.0, 1e-9);
}

}  // namespace
}  // namespace qf::test
