/*
 * Checks the repeatable random numbers and how inSteps breaks a plan into smaller tasks. A task
 * that edits several clips becomes one task per link group, started slightly apart, and the waits
 * of later tasks are renumbered to match. A plan whose waits do not point back to earlier tasks is
 * refused with MagicPlanError.
 */
#include <gtest/gtest.h>

#include "../model/edit_fixtures.h"
#include "magic/core/magic_plan.h"

namespace qf {
namespace {

using testing::Timeline;

std::vector<Uuid> idsOf(const MagicTask& t) { return t.edit.clipIDs(); }

TEST(SeededRandom, RepeatableDraws) {
    SeededRandom r(23760);
    // The values are given to five decimals, so the tolerance is half a unit of the last one.
    const double expected[] = {0.38772, 0.82432, 0.23927, 0.67315, 0.10632, 0.51711,
                               0.80487, 0.35604, 0.20152, 0.65958, 0.07113};
    for (double e : expected) EXPECT_NEAR(r.next(), e, 0.000005);

    SeededRandom a(7), b(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next());
    SeededRandom zero(0);
    // A zero seed is replaced by a nonzero constant, which is visible in the state before the
    // first draw.
    EXPECT_EQ(zero.state, 0x9E3779B97F4A7C15ull);
    const double first = zero.next();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1);
    // A draw first advances the state by multiply and add, wrapping at 64 bits, and then uses the
    // new state. Shifting right by 11 leaves 53 bits, which a double holds exactly, and scaling by
    // 2^-53 keeps the result below 1.
    EXPECT_EQ(first, double((0x9E3779B97F4A7C15ull * 0x5851F42D4C957F2Dull + 0x14057B7EF767814Full) >> 11) * 0x1.0p-53);
}

TEST(MagicPlanSteps, RemovalOfUnlinkedClipsBecomesOneTaskEach) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 1), b = t.video(t.v1, 2, 1), c = t.video(t.v1, 4, 1);
    const MagicPlan plan{t.p, {MagicTask{MagicEdit::remove({a, b, c}, true), {}, 0.2}}};
    const MagicPlan steps = plan.inSteps();
    ASSERT_EQ(steps.tasks.size(), 3u);
    // The pieces start 0.07 s apart, counted from the original task's own delay of 0.2.
    const double delays[] = {0.2, 0.27, 0.34};
    const Uuid ids[] = {a, b, c};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(steps.tasks[i].delay, delays[i], 1e-12);
        EXPECT_EQ(idsOf(steps.tasks[i]), std::vector<Uuid>{ids[i]});
        EXPECT_TRUE(steps.tasks[i].edit.as<MagicEdit::Remove>()->ripple);
    }
    EXPECT_EQ(steps.base, t.p);
    EXPECT_TRUE((MagicPlan{t.p, {}}.inSteps().tasks.empty()));
}

TEST(MagicPlanSteps, LinkGroupsTravelTogetherInFirstIdOrder) {
    Timeline t;
    const Uuid a1 = t.video(t.v1, 0, 4), a2 = t.audio(t.a1, 0, 4), b1 = t.video(t.v2, 0, 4);
    t.link({a1, a2});
    // The first trim splits into {a1, a2} and {b1}, so four tasks become five and everything after
    // it moves up by one index. a2 joins the group of a1 although b1 stands between them in the
    // list.
    const MagicPlan plan{t.p,
                         {MagicTask{MagicEdit::trimHead({a1, b1, a2}, 0, 1), {}, 0},
                          MagicTask{MagicEdit::trimTail({a1, a2}, 4, 3), {}, 0},
                          MagicTask{MagicEdit::gain(b1, 0, -6), {0}, 0.5},
                          MagicTask{MagicEdit::move({b1}, 1, 2), {}, 0.3}}};
    const MagicPlan steps = plan.inSteps();
    ASSERT_EQ(steps.tasks.size(), 5u);
    EXPECT_EQ(idsOf(steps.tasks[0]), (std::vector<Uuid>{a1, a2}));
    EXPECT_EQ(idsOf(steps.tasks[1]), std::vector<Uuid>{b1});
    EXPECT_NEAR(steps.tasks[1].delay, 0.07, 1e-12);
    EXPECT_EQ(idsOf(steps.tasks[2]), (std::vector<Uuid>{a1, a2})) << "a linked pair stays one task";
    // A waiter for the split trim now waits for every piece of it.
    EXPECT_EQ(steps.tasks[3].after, (std::vector<int>{0, 1}));
    // A waiting task keeps its own delay. The 0.07 s stagger applies to the pieces of a split task
    // alone.
    EXPECT_DOUBLE_EQ(steps.tasks[3].delay, 0.5);
    EXPECT_TRUE(steps.tasks[4].after.empty());
    EXPECT_DOUBLE_EQ(steps.tasks[4].delay, 0.3) << "other edits pass unchanged";
}

TEST(MagicPlanSteps, ClipsLinkedByAnEarlierTaskAreGrouped) {
    Timeline t;
    const Uuid v = Uuid::random(), s = Uuid::random(), link = Uuid::random();
    // The clips do not exist in the base project; their link arrives with the first task. Grouping
    // by the base alone would find no link and split the removal into two tasks.
    const MagicPlan plan{t.p,
                         {MagicTask{MagicEdit::place({Clip{.id = v, .trackID = t.v1, .start = 0, .duration = 4,
                                                            .linkID = link},
                                                       Clip{.id = s, .trackID = t.a1, .kind = ClipKind::audio,
                                                            .start = 0, .duration = 4, .linkID = link}},
                                                      std::nullopt),
                                    {},
                                    0},
                          MagicTask{MagicEdit::remove({v, s}, false), {0}, 0}}};
    const MagicPlan steps = plan.inSteps();
    ASSERT_EQ(steps.tasks.size(), 2u);
    EXPECT_EQ(idsOf(steps.tasks[1]), (std::vector<Uuid>{v, s}));
    EXPECT_EQ(steps.tasks[1].after, std::vector<int>{0});
}

TEST(MagicPlanSteps, WaitsOnItselfOrLaterTasksAreRefused) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4);
    // For task 0 these are a wait on itself, on a later task, on an index past the end and on a
    // negative one. A wait must lie from 0 up to just below the task's own index, which also rules
    // out cycles.
    const std::vector<int> broken[] = {{0}, {1}, {2}, {-1}};
    for (const auto& after : broken) {
        MagicPlan plan{t.p, {MagicTask{MagicEdit::gain(a, 0, 1), {}, 0}, MagicTask{MagicEdit::gain(a, 1, 2), {}, 0}}};
        plan.tasks[0].after = after;
        EXPECT_THROW(plan.inSteps(), MagicPlanError) << after[0];
    }
    MagicPlan fine{t.p, {MagicTask{MagicEdit::gain(a, 0, 1), {}, 0}, MagicTask{MagicEdit::gain(a, 1, 2), {0}, 0}}};
    EXPECT_NO_THROW(fine.inSteps());
    // The limit is relative to the waiting task: 0 was fine for task 1, but 1 is the task itself.
    fine.tasks[1].after = {1};
    EXPECT_THROW(fine.inSteps(), MagicPlanError);
}

}  // namespace
}  // namespace qf
