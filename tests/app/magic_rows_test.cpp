// The timeline's rows in the editor window before and after a Magic run:
// the run fits the timeline to its result, and the rows the user had are
// there again when it ends. The screenshots go to build/screenshots/ to be
// looked at; the tests check the row heights and where the rows lie.

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/shortcuts.h"
#include "app_fixture.h"
#include "editor/document_history.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "mcp/agent_connect.h"
#include "ui/look/theme.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {
namespace {

class MagicRowsTest : public AppFixture {
protected:
    MagicRowsTest() : magic(clock), looks(*defaults), keys(*defaults) {
        connections.home = temp.file("home");
        looks.resolve();
    }
    ~MagicRowsTest() override {
        if (MagicShow* s = MagicShow::current()) s->abort();
        window.reset();
        Theme::setCurrent(AppTheme::dark);
    }
    MainWindow& showWindow(Workspace& ws, QSize size) {
        WindowServices s;
        s.keys = &keys;
        s.themes = &looks;
        s.magic = &magic;
        s.agent = &agent;
        s.connections = &connections;
        s.defaults = defaults.get();
        window = std::make_unique<MainWindow>(ws, std::move(s));
        window->resize(size);
        window->show();
        settle();
        return *window;
    }
    void settle() {
        for (int i = 0; i < 10; ++i) {
            clock.advance(1.0 / 60);
            processEvents();
        }
    }
    static QString shot(const QString& name) {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/magic_rows_" + name + ".png";
    }
    // Plays the plan as a show, stepping the clock at 60 Hz until it is over.
    void runMagic(EditorModel& m, const MagicPlan& plan) {
        bool done = false;
        ASSERT_TRUE(MagicShow::play(m, plan, [&] { done = true; }));
        for (int i = 0; i < 60 * 120 && !done; ++i) {
            clock.advance(1.0 / 60);
            processEvents();
        }
        ASSERT_TRUE(done);
        settle();
    }
    // The rows as the canvas lays them out now: the first row's top and the
    // last row's bottom in view coordinates.
    struct Rows {
        double height, top, bottom, canvasHeight;
    };
    Rows rows(TimelineCanvas& canvas, const EditorModel& m) {
        canvas.grab();
        const auto& laid = canvas.layout().rows;
        const double scroll = m.view().scrollY();
        return {m.view().rowHeight(), laid.front().y + 26 - scroll, laid.back().y + laid.back().height + 26 - scroll,
                double(canvas.height())};
    }

    MagicState magic;
    MagicAgent agent;
    AgentConnect connections;
    ThemeStore looks;
    ShortcutStore keys;
    std::unique_ptr<MainWindow> window;
};

// A run that trims one clip and places another: the same tracks before and after.
MagicPlan trimAndPlace(const Project& base) {
    MagicPlan plan{base, {}};
    const Clip placed{.trackID = base.videoTracks[0].id, .kind = ClipKind::video, .start = 6, .duration = 2};
    plan.tasks.push_back(MagicTask{MagicEdit::place({placed}, std::nullopt), {}, 0});
    plan.tasks.push_back(MagicTask{MagicEdit::trimTail({base.clips[0].id}, 2.0, 1.5), {}, 0});
    return plan;
}

TEST_F(MagicRowsTest, TheRowsKeepTheirHeightAfterAMagicRun) {
    Workspace& ws = makeWorkspace();
    EditorModel& m = ws.active();
    MainWindow& w = showWindow(ws, {1480, 900});
    TimelineCanvas* canvas = w.root().canvas();
    ASSERT_TRUE(canvas);
    m.mutate([](Project& p) {
        for (int i = 0; i < 3; ++i) p.clips.push_back(videoClip(p, i * 2.0, 2.0));
    });
    settle();
    // The rows as the timeline fitted them to its height at the start.
    const Rows fitted = rows(*canvas, m);
    w.grab().save(shot("before"));
    ASSERT_LT(fitted.height, 62) << "the four rows fill the timeline";
    EXPECT_GE(fitted.bottom + 26, fitted.canvasHeight - 1) << "no band under the rows";

    runMagic(m, trimAndPlace(m.project()));
    const Rows after = rows(*canvas, m);
    w.grab().save(shot("after"));
    EXPECT_EQ(after.height, fitted.height);
    EXPECT_EQ(after.top, fitted.top);
    EXPECT_EQ(after.bottom, fitted.bottom);

    // Rows the user made taller than fit become the fitted ones for the run,
    // and stay so, filling the timeline as before.
    m.view().setView(std::nullopt, std::nullopt, std::nullopt, 90.0);
    settle();
    runMagic(m, trimAndPlace(m.project()));
    const Rows refitted = rows(*canvas, m);
    w.grab().save(shot("after_tall_rows"));
    EXPECT_EQ(refitted.height, fitted.height);
    EXPECT_EQ(refitted.top, fitted.top);
    EXPECT_EQ(refitted.bottom, fitted.bottom);
}

}  // namespace
}  // namespace qf::test
