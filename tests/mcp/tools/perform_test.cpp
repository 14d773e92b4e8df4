// Edits from tools: into the draft during a Magic run, otherwise into the
// editor as one undo step, with the timeline brought to the edited span.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/timeline_view_state.h"
#include "mcp/tools/perform.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

using MCPTools::RevealView;
using MCPTools::revealView;

// Checks where the timeline view goes for a list of edits, and where the edits themselves land.
// revealView is a plain calculation, tried on a table of spans. perform is given a call with a
// draft or with none: with one, the edits join the draft and the editor's project and scroll
// position stay; with none, they reach the editor's project. A counter in the callback shows that
// it ran once for each call.
Clip clipAt(double start, double duration, const Uuid& track) {
    Clip c;
    c.trackID = track;
    c.kind = ClipKind::solid;
    c.start = start;
    c.duration = duration;
    return c;
}

MagicEdit placing(const Clip& clip) { return MagicEdit(MagicEdit::Place{{clip}, std::nullopt}); }

TEST(RevealView, BringsTheEditedSpanIntoView) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    const Clip far = clipAt(300, 5, v1);
    Clip onScreen = clipAt(2, 3, v1);
    // far is left out of the project, so its span has to come from the edit itself; onScreen is
    // there to be found by id.
    p.clips.push_back(onScreen);
    struct Case {
        const char* what;
        std::vector<MagicEdit> edits;
        double scrollX;
        std::optional<RevealView> want;
    };
    // The span from 10 to 200 s is 190 s wide. 900 points less 40 at each end leave 820, about
    // 4.32 points a second.
    const double zoomed = (900.0 - 80) / 190;
    // A clip out of view lands with its start a fifth of the way across: 80 * 300 - 180 = 23820.
    // The result isn't held at 0: the clip at 2 s gives 160 - 180 = -20. Scrolled to 800 the view
    // shows 10 to 21.25 s, so that clip lies to its left.
    const Case cases[] = {
        // 11.25 s visible at 80 points a second in 900 points.
        {"a clip far right scrolls, keeping the zoom", {placing(far)}, 0, RevealView{std::nullopt, 80 * 300 - 0.2 * 900}},
        {"a span wider than the view zooms to fit", {MagicEdit(MagicEdit::Move{{onScreen.id}, 10, 200, {}})}, 0,
         RevealView{zoomed, zoomed * 10 - 40}},
        {"a span in view stays", {placing(clipAt(1, 2, v1))}, 0, std::nullopt},
        {"a clip named by id counts with its own span", {MagicEdit(MagicEdit::Remove{{onScreen.id}, false})}, 800,
         RevealView{std::nullopt, 80 * 2 - 0.2 * 900}},
        {"an unknown id adds no time", {MagicEdit(MagicEdit::Remove{{Uuid::random()}, false})}, 800, std::nullopt},
        {"a new track names no time", {MCPTools::addTrackEdit(TrackKind::video, Uuid::random())}, 800, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = revealView(c.edits, p, 80, c.scrollX, 900);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->pps.has_value(), c.want->pps.has_value()) << c.what;
        if (got->pps) {
            EXPECT_DOUBLE_EQ(*got->pps, *c.want->pps) << c.what;
        }
        EXPECT_DOUBLE_EQ(got->scrollX, c.want->scrollX) << c.what;
    }
}

class PerformTest : public ToolsTest {
protected:
    MCPTools::CallPtr callWith(MCPDraft* draft) {
        auto call = std::make_shared<MCPTools::Call>();
        call->name = "add_solid";
        call->model = &model();
        call->draft = draft;
        return call;
    }
};

TEST_F(PerformTest, ADraftTakesTheEditsAsOneStepAndTheEditorStaysAsItWas) {
    Project p;
    setProject(p);
    const Project before = model().project();
    const double scrollX = model().view().scrollX();
    auto draft = MCPDraft::open(before, &model());
    int thens = 0;
    const Clip far = clipAt(300, 5, before.videoTracks[0].id);
    MCPTools::perform({placing(far), placing(clipAt(400, 1, before.videoTracks[0].id))}, callWith(draft.get()),
                      [&] { ++thens; });
    // No events are handled between the call and this check, so with a draft the callback must run
    // before perform returns.
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(draft->steps().size(), 1u);
    EXPECT_EQ(draft->project().clips.size(), 2u);
    EXPECT_EQ(model().project().clips.size(), 0u);
    EXPECT_EQ(model().view().scrollX(), scrollX);

    MCPTools::perform({}, callWith(draft.get()), [&] { ++thens; });
    EXPECT_EQ(thens, 2);
    EXPECT_EQ(draft->steps().size(), 1u) << "an empty list records no step";
    draft->close();
}

TEST_F(PerformTest, WithoutATimelineOnScreenTheEditsLandAtOnceAsOneUndoStep) {
    Project p;
    setProject(p);
    const Uuid v1 = model().project().videoTracks[0].id;
    int thens = 0;
    MCPTools::perform({placing(clipAt(1, 2, v1)), placing(clipAt(3, 2, v1))}, callWith(nullptr), [&] { ++thens; });
    // Here the callback may come through the event loop, so events are pumped for up to 50 ms at a
    // time. The limit turns a callback that never comes into a failure instead of a hang.
    QDeadlineTimer deadline(60'000);
    while (thens == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(thens, 1);
    EXPECT_EQ(model().project().clips.size(), 2u);
    model().history().undo();
    EXPECT_EQ(model().project().clips.size(), 0u) << "both clips were one step";
}

}  // namespace
}  // namespace qf::test
