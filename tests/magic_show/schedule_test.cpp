// The show's timetable: how many cursors, which tasks open the show, the
// pace of short plans, colour cards and their rows, tasks that wait for
// others, the grab points, and the same timetable for the same plan. And the
// order edits land in, which is the plan's, whatever the timetable's.

#include <algorithm>
#include <cmath>

#include "show_fixture.h"

namespace qf::test {
namespace {

class ShowSchedule : public ShowFixture {
protected:
    // Starts a show of the plan (without a performer) and hands back its player.
    show::ShowPlayer& start(EditorModel& m, const MagicPlan& plan) {
        EXPECT_TRUE(MagicShow::play(m, plan, {}));
        EXPECT_NE(player(), nullptr);
        return *player();
    }
    static int withWork(const show::ShowPlayer& p) {
        int n = 0;
        for (const auto& a : p.agents()) n += a.jobs.empty() ? 0 : 1;
        return n;
    }
    static const show::ShowPlayer::Slot& slotOf(const show::ShowPlayer& p, int task) {
        for (const auto& s : p.showSlots())
            if (s.task == task) return s;
        ADD_FAILURE() << "task " << task << " has no slot";
        return p.showSlots().front();
    }
    // Level changes on the first `n` clips of the base, each task a root.
    static MagicPlan gains(const Project& base, int n) {
        std::vector<MagicEdit> edits;
        for (int i = 0; i < n; ++i)
            edits.push_back(MagicEdit::gain(base.clips[std::size_t(i % int(base.clips.size()))].id, 0, -1.0 - i % 5));
        return planOf(base, std::move(edits));
    }
};

TEST_F(ShowSchedule, CursorCountsFollowThePlansSize) {
    EditorModel& m = showWindow();
    const Project before = base(m, 10);
    struct Case {
        int tasks, agents, working;
    };
    for (const Case& c : {Case{1, 14, 1}, Case{100, 41, -1}, Case{200, 64, -1}}) {
        show::ShowPlayer& p = start(m, gains(before, c.tasks));
        EXPECT_EQ(int(p.agents().size()), c.agents) << c.tasks << " tasks";
        if (c.working > 0) {
            EXPECT_EQ(withWork(p), c.working) << "the others are never drawn";
        }
        p.abort();
    }
    MagicShow::perform(m, {MagicEdit::gain(before.clips[0].id, 0, -2)}, {"Codex", Qt::green, std::nullopt, {}});
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->agents().size(), 1u) << "a performer has exactly one cursor";
}

TEST_F(ShowSchedule, TheTwoEarliestRootTasksOpenTheShowOnFastCursors) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    MagicPlan plan = gains(before, 3);
    plan.tasks[0].delay = 0.5;
    plan.tasks[1].delay = 0.2;
    plan.tasks[2].delay = 0;
    show::ShowPlayer& p = start(m, plan);
    const double firstEnd = std::max(slotOf(p, 1).end, slotOf(p, 2).end);
    EXPECT_DOUBLE_EQ(p.quickEnd(), std::min(firstEnd, p.showEnd())) << "the opening tasks are those of delay 0 and 0.2";
    EXPECT_GE(slotOf(p, 0).start, 0.5) << "a later task keeps its delay";
    EXPECT_GE(p.agents()[0].speed, 1);
    EXPECT_GE(p.agents()[1].speed, 1);
}

TEST_F(ShowSchedule, AFewTaskPlanRunsAtEightyFivePercentAndIsNeverSlowed) {
    EditorModel& m = showWindow();
    const Project before = base(m, 6);
    const MagicPlan plan = gains(before, 6);
    show::ShowPlayer& p = start(m, plan);
    EXPECT_TRUE(p.few());
    EXPECT_EQ(p.pace(), 1);
    // The draws of the schedule, replayed: three per cursor, one offset per
    // task that does not open the show, then one duration per slot.
    SeededRandom random{6};
    for (int i = 0; i < 14 * 3 + 4; ++i) random.next();
    for (std::size_t k = 0; k < p.showSlots().size(); ++k) {
        const auto& s = p.showSlots()[k];
        const bool opening = s.task < 2;
        const double d2 = 0.7 + 0.8 * random.next();
        EXPECT_NEAR(s.end - s.start, s.edit.performTime() * (opening ? 1 : 0.85) * d2, 1e-9) << "slot " << k;
    }
}

TEST_F(ShowSchedule, ALookAndAGradeOnOneClipShareOneCard) {
    EditorModel& m = showWindow();
    const Project before = base(m, 5);
    const auto& c = before.clips;
    MagicPlan plan = planOf(before, {MagicEdit::look(c[0].id, "Teal & Orange"),
                                     MagicEdit::grade(c[0].id, MagicGradeKey::exposure, 1),
                                     MagicEdit::look(c[1].id, "Film"), MagicEdit::look(c[2].id, "Film"),
                                     MagicEdit::look(c[3].id, "Film")});
    show::ShowPlayer& p = start(m, plan);
    ASSERT_EQ(p.cards().size(), 4u);
    ASSERT_EQ(p.cardSlots(), 3) << "the fallback inspector holds three rows";
    const auto& card = p.cards().at(c[0].id);
    ASSERT_EQ(card.jobs.size(), 2u) << "one card for the look and the grade";
    const auto& look = slotOf(p, 0);
    const auto& grade = slotOf(p, 1);
    EXPECT_GE(std::min(look.start, grade.start), card.appear + 0.18 - 1e-9);
    EXPECT_NEAR(card.vanish, std::max(look.end, grade.end) + 0.12, 1e-9);
    // The fourth card waits for the first row to free up, 0.18 s after its card went.
    const auto& fourth = p.cards().at(c[3].id);
    double freed = 1e9;
    for (const auto& [id, other] : p.cards())
        if (id != c[3].id && other.row == fourth.row) freed = std::min(freed, other.vanish + 0.18);
    EXPECT_NEAR(fourth.appear, freed, 1e-9);
    double appear = 1e9, vanish = -1e9;
    for (const auto& [id, other] : p.cards()) {
        appear = std::min(appear, other.appear);
        vanish = std::max(vanish, other.vanish);
    }
    EXPECT_NEAR(p.backdropSpan().first, appear - 0.15, 1e-9);
    EXPECT_NEAR(p.backdropSpan().second, vanish + 0.3, 1e-9);
}

TEST_F(ShowSchedule, TasksThatWaitNeverOverlapAndCursorsTravelBetweenEdits) {
    EditorModel& m = showWindow();
    const Project before = base(m, 8);
    MagicPlan plan = gains(before, 16);
    for (std::size_t i = 1; i < plan.tasks.size(); i += 2) {
        plan.tasks[i].after = {int(i) - 1};
        plan.tasks[i].delay = 0.1;
    }
    show::ShowPlayer& p = start(m, plan);
    for (std::size_t i = 1; i < plan.tasks.size(); i += 2)
        EXPECT_GE(slotOf(p, int(i)).start, slotOf(p, int(i) - 1).end + 0.1 - 1e-9) << "task " << i;
    for (const auto& a : p.agents())
        for (std::size_t k = 1; k < a.jobs.size(); ++k)
            EXPECT_GE(p.showSlots()[std::size_t(a.jobs[k])].start,
                      p.showSlots()[std::size_t(a.jobs[k - 1])].end + 0.03 + 0.14 - 1e-9);
}

TEST_F(ShowSchedule, GrabPointsFollowTheEdit) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    show::ShowPlayer& p = start(m, gains(before, 1));
    const auto r = p.clipRect(before.clips[1]);
    ASSERT_TRUE(r);
    const auto [grab, release] = p.computePoints(MagicEdit::gain(before.clips[1].id, -60, 0));
    EXPECT_NEAR((grab.y() - r->top()) / r->height(), 0.92, 1e-9);
    EXPECT_NEAR((release.y() - r->top()) / r->height(), 0.30, 1e-9);
    EXPECT_EQ(grab.x(), release.x());

    const QRectF inspector = p.inspectorRect();
    EXPECT_EQ(inspector, QRectF(1280 - 320, 52, 320, 390)) << "no inspector anchor: the fallback";
    const auto change = p.computePoints(MagicEdit::change(std::nullopt, "Sequence", [](Project&) {}));
    EXPECT_EQ(change.first, QPointF(inspector.center().x(), inspector.top() + 60));
    const auto look = p.computePoints(MagicEdit::look(before.clips[2].id, "Film"));
    const auto f = p.finalRect(before.clips[2].id);
    ASSERT_TRUE(f);
    EXPECT_EQ(look.first, QPointF(f->center().x(), timeline->mapTo(window.get(), QPoint(0, 0)).y() - 160))
        << "a look without a card points above the timeline";
    EXPECT_EQ(p.spawn(), QPointF(1280 - 140, 26)) << "no Magic button: cursors come from the top right";
}

TEST_F(ShowSchedule, TheSamePlanOnTheSameScreenGivesTheSameTimetable) {
    EditorModel& m = showWindow();
    const Project before = base(m, 8);
    MagicPlan plan = gains(before, 24);
    for (std::size_t i = 3; i < plan.tasks.size(); i += 3) plan.tasks[i].after = {int(i) - 2};
    auto timetable = [&] {
        show::ShowPlayer& p = start(m, plan);
        std::vector<std::tuple<int, int, double, double, double>> t;
        for (const auto& s : p.showSlots()) t.emplace_back(s.task, s.agent, s.travelStart, s.start, s.end);
        p.abort();
        return t;
    };
    EXPECT_EQ(timetable(), timetable());
}

// Two placings that overlap on one track, timed against their list order:
// the show must end where applying the plan at once ends.
TEST_F(ShowSchedule, EditsLandInThePlansOrderWhateverTheTimetable) {
    EditorModel& m = showWindow();
    const Project before = base(m, 2);
    const Uuid v2 = before.videoTracks[1].id;
    Clip first = clipOn(v2, ClipKind::solid, 0, 4);
    Clip second = clipOn(v2, ClipKind::solid, 2, 4);
    MagicPlan plan = planOf(before, {MagicEdit::place({first}, std::nullopt), MagicEdit::place({second}, std::nullopt),
                                     MagicEdit::gain(before.clips[0].id, 0, -3)});
    plan.tasks[0].delay = 2.0;  // starts last: the other two open the show
    plan.tasks[1].delay = 0;
    plan.tasks[2].delay = 0.1;
    Project atOnce = before;
    {
        EditorModel& other = makePlainModel();
        other.mutate([&](Project& p) { p = before; });
        MagicShow::applyAtOnce(other, plan);
        atOnce = other.project();
    }
    show::ShowPlayer& p = start(m, plan);
    ASSERT_GT(slotOf(p, 0).start, slotOf(p, 1).end) << "the timetable runs against the list order";
    EXPECT_EQ(p.frameProject(p.workEnd()), atOnce) << "every frame applies in task order";
    runShow();
    EXPECT_EQ(m.project(), atOnce);
}

// Frames build on the project of the tasks that stood the same the frame
// before: whatever order the frames are asked for in (on through the show,
// back, at random), each is the one its time defines, colour landing out of
// turn included; the last is the plan applied at once.
TEST_F(ShowSchedule, AFrameIsTheSameWhicheverFramesCameBeforeIt) {
    EditorModel& m = showWindow();
    const Project before = base(m, 12);
    std::vector<MagicEdit> edits;
    for (int i = 0; i < 40; ++i) {
        const Clip& c = before.clips[std::size_t(i % 12)];
        switch (i % 5) {
        case 0: edits.push_back(MagicEdit::gain(c.id, c.gainDB, c.gainDB - 2 - i % 3)); break;
        case 1: edits.push_back(MagicEdit::fadeIn(c.id, 0.3)); break;
        case 2: edits.push_back(MagicEdit::trimTail({c.id}, c.start + c.duration, c.start + c.duration - 0.2)); break;
        case 3: edits.push_back(MagicEdit::look(before.clips[std::size_t(i % 3)].id, "Warm film")); break;
        default: edits.push_back(MagicEdit::grade(before.clips[std::size_t(i % 3)].id, MagicGradeKey::contrast, i)); break;
        }
    }
    MagicPlan plan = planOf(before, std::move(edits));
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) plan.tasks[i].delay = double(i % 7) * 0.15;
    show::ShowPlayer& p = start(m, plan);
    ASSERT_FALSE(p.cards().empty()) << "colour lands when its card goes, out of the task order";
    std::vector<double> times;
    for (double t = 0; t <= p.showEnd() + 0.1; t += 1.0 / 60) times.push_back(t);
    std::vector<Project> onwards;
    for (double t : times) onwards.push_back(p.frameProject(t));
    std::vector<std::size_t> order(times.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = (i * 7919) % order.size();  // a fixed shuffle
    std::reverse(order.begin(), order.begin() + std::ptrdiff_t(order.size() / 2));
    for (std::size_t i : order)
        ASSERT_EQ(p.frameProject(times[i]), onwards[i]) << "frame at " << times[i] << " s";
    EXPECT_EQ(onwards.back(), applied(plan)) << "the last frame is the plan applied at once";
    EXPECT_NE(onwards[onwards.size() / 3], onwards.back()) << "the frames change on the way";
}

// A task waiting on one that never comes is left out of the timetable but
// still committed, after the others, in its place in the plan.
TEST_F(ShowSchedule, TasksTheTimetableCannotPlaceAreCommittedAtTheEnd) {
    EditorModel& m = showWindow();
    const Project before = base(m, 3);
    MagicPlan plan = gains(before, 3);
    plan.tasks[2].after = {2};  // waits for itself
    show::ShowPlayer* p = nullptr;
    // inSteps refuses a task waiting for itself, so the show is made with a
    // performer, whose plan is taken as given.
    MagicShow::Performer who{"Claude", Qt::red, std::nullopt, {}};
    auto held = std::make_unique<show::ShowPlayer>(m, plan, *timeline, std::nullopt, who);
    p = held.get();
    MagicShow::setCurrent(p);
    p->begin();
    EXPECT_EQ(p->unplaced(), std::vector<int>{2});
    while (!p->done()) clock.advance(1.0 / 60);
    EXPECT_EQ(m.project(), applied(plan));
}

// Once edits have landed, a clip the project no longer holds is still found
// as it first stood during the plan: a base clip as the first task left it
// (none when the first task took it away), a placed or split-off clip as the
// task that brought it in made it.
TEST_F(ShowSchedule, ClipsGoneFromTheTimelineAreFoundAsTheyFirstStood) {
    struct Case {
        const char* name;
        bool firstRemoves;  // the plan opens by taking a clip away
    };
    for (const Case& c : {Case{"a level change first", false}, Case{"a removal first", true}}) {
        SCOPED_TRACE(c.name);
        EditorModel& m = showWindow();
        const Project before = base(m, 6);
        const auto& b = before.clips;
        const Uuid v2 = before.videoTracks[1].id;
        const Clip placed = clipOn(v2, ClipKind::solid, 1, 3);
        const Uuid rightHalf = Uuid::random();
        std::vector<MagicEdit> edits;
        edits.push_back(c.firstRemoves ? MagicEdit::remove({b[3].id}, false) : MagicEdit::gain(b[0].id, 0, -4));
        edits.push_back(MagicEdit::remove({b[1].id}, false));
        edits.push_back(MagicEdit::place({placed}, std::nullopt));
        edits.push_back(MagicEdit::blade({b[2].id}, b[2].start + 1, {{b[2].id, rightHalf}}, std::nullopt));
        edits.push_back(MagicEdit::gain(b[4].id, 0, -2));
        edits.push_back(MagicEdit::remove({b[0].id, placed.id, rightHalf}, false));
        edits.push_back(MagicEdit::gain(b[5].id, 0, -1));
        show::ShowPlayer& p = start(m, planOf(before, std::move(edits)));

        // Each clip as it first exists after a task of the plan the show plays.
        std::map<Uuid, Clip> firstStood;
        Project done = p.plan().base;
        for (const MagicTask& task : p.plan().tasks) {
            task.edit.apply(done, 1);
            for (const Clip& clip : done.clips) firstStood.try_emplace(clip.id, clip);
        }
        ASSERT_TRUE(firstStood.contains(rightHalf));
        ASSERT_EQ(firstStood.contains(b[3].id), !c.firstRemoves);

        while (MagicShow::current() == &p && p.now() < p.workEnd()) clock.advance(1.0 / 60);
        ASSERT_EQ(MagicShow::current(), &p) << "the cursors are still on their way home";
        const Project& now = m.project();
        for (const Uuid& gone : {b[0].id, b[1].id, placed.id, rightHalf})
            ASSERT_FALSE(now.clip(gone)) << "every removal has landed";

        std::vector<Uuid> ids{placed.id, rightHalf, Uuid::random()};
        for (const Clip& clip : b) ids.push_back(clip.id);
        for (const Uuid& id : ids) {
            std::optional<Clip> expected = now.clip(id);
            if (!expected)
                if (auto it = firstStood.find(id); it != firstStood.end()) expected = it->second;
            EXPECT_EQ(p.clip(id), expected) << id.toString();
        }
        EXPECT_DOUBLE_EQ(p.clip(b[0].id).value().gainDB, c.firstRemoves ? 0 : -4);
        p.abort();
    }
}

}  // namespace
}  // namespace qf::test
