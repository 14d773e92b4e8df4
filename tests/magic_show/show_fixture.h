#pragma once

// An editor window shown offscreen with a timeline canvas in its lower part,
// over a model on the fixture's manual clock, and ways to make plans and to
// run a show at 60 steps a second.

#include <memory>

#include <QWidget>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/show/agent_presence.h"
#include "magic/show/show_player.h"
#include "shown_canvas_fixture.h"

namespace qf::test {

class ShowFixture : public ShownCanvasFixture {
protected:
    void TearDown() override {
        if (MagicShow* s = MagicShow::current()) s->abort();
        settle();
        AgentPresence::shared().reset();
        show::Flags::setArgumentsForTesting(std::nullopt);
        MagicState::shared().setBusy(false);
        MagicState::shared().setStage(std::nullopt);
        window.reset();
        ShownCanvasFixture::TearDown();
    }

    // The editor window: 1280 × 800 with the timeline in its lower 350 points.
    EditorModel& showWindow(QSize size = {1280, 800}, int timelineHeight = 350) {
        return showWindow(makePlainModel(), size, timelineHeight);
    }
    EditorModel& showWindow(EditorModel& m, QSize size = {1280, 800}, int timelineHeight = 350) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        timeline = new TimelineCanvas(m, window.get());
        timeline->setGeometry(0, size.height() - timelineHeight, size.width(), timelineHeight);
        window->show();
        m.view().setView(80.0, 0.0, 0.0, 62.0);
        settle();
        return m;
    }

    // A base of `n` 2 s video clips back to back on V1, made the project as one step.
    static Project base(EditorModel& m, int n) {
        m.mutate([n](Project& p) {
            for (int i = 0; i < n; ++i) p.clips.push_back(videoClip(p, i * 2.0, 2.0));
        });
        return m.project();
    }

    static MagicPlan planOf(const Project& base, std::vector<MagicEdit> edits) {
        MagicPlan plan{base, {}};
        for (MagicEdit& e : edits) plan.tasks.push_back(MagicTask{std::move(e), {}, 0});
        return plan;
    }

    static Project applied(const MagicPlan& plan) {
        Project p = plan.base;
        for (const MagicTask& t : plan.tasks) t.edit.apply(p, 1);
        return p;
    }

    static show::ShowPlayer* player() { return dynamic_cast<show::ShowPlayer*>(MagicShow::current()); }

    // Steps the clock at 60 Hz until no show plays (or `limit` seconds); the
    // seconds it took.
    double runShow(double limit = 60) {
        const double start = clock.mediaTime();
        while (MagicShow::current() && clock.mediaTime() - start < limit) clock.advance(1.0 / 60);
        return clock.mediaTime() - start;
    }

    std::unique_ptr<QWidget> window;
    TimelineCanvas* timeline = nullptr;
};

}  // namespace qf::test
