// What the stretches of an export cost, measured before writing, and the
// time left counted in that cost: on synthetic exports whose shots cost
// different times, and the measure on a real edit that goes from flat
// pictures to grain half way.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

#include "export/export_cost.h"
#include "export/export_job.h"
#include "export/export_progress.h"
#include "export/prores_sample.h"
#include "export_fixture.h"

namespace qf {
namespace {

TEST(ExportCost, CostsUpToAPointOfTheTimeline) {
    const ExportCost cost{.duration = 8, .parts = {1, 3, 3, 1}};  // parts of 2 s
    struct Case {
        double seconds, upTo;
    };
    for (const Case& c : std::vector<Case>{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 5}, {6, 14}, {7, 15}, {8, 16}, {9, 16}}) {
        EXPECT_DOUBLE_EQ(cost.upTo(c.seconds), c.upTo) << c.seconds;
        EXPECT_DOUBLE_EQ(cost.shareUpTo(c.seconds), c.upTo / 16) << c.seconds;
        // As the export is likely to spend it: each part's cost taken kBelieved
        // of the way from the mean (2) to what was measured, all of it in all.
        const double even = std::clamp(c.seconds / 8, 0.0, 1.0);
        EXPECT_DOUBLE_EQ(cost.likelyShareUpTo(c.seconds),
                         ExportCost::kBelieved * c.upTo / 16 + (1 - ExportCost::kBelieved) * even)
            << c.seconds;
    }
    // Believed less, nearer the even share.
    ExportCost doubted = cost;
    doubted.believed = 0.25;
    EXPECT_DOUBLE_EQ(doubted.likelyShareUpTo(3), 0.25 * 5 / 16 + 0.75 * 3 / 8);
    doubted.believed = 0;
    EXPECT_DOUBLE_EQ(doubted.likelyShareUpTo(3), 3.0 / 8);
    // The dear middle parts read nearer the mean, never past it.
    EXPECT_GT(cost.likelyShareUpTo(2), cost.shareUpTo(2));
    EXPECT_LT(cost.likelyShareUpTo(2), 0.25);
    EXPECT_DOUBLE_EQ(cost.likelyShareUpTo(4), 0.5);
    // Nothing measured: every second counts the same.
    const ExportCost none{.duration = 8, .parts = {}};
    EXPECT_DOUBLE_EQ(none.shareUpTo(2), 0.25);
    EXPECT_DOUBLE_EQ(none.likelyShareUpTo(2), 0.25);
    EXPECT_DOUBLE_EQ(ExportCost{}.likelyShareUpTo(2), 0);
    EXPECT_EQ(ExportCost::partsFor(0), 0);
    EXPECT_EQ(ExportCost::partsFor(2), ExportCost::kFewestParts);
    EXPECT_EQ(ExportCost::partsFor(80), 10);
    EXPECT_EQ(ExportCost::partsFor(3600), ExportCost::kMostParts);
}

// An export made of shots, each `seconds` of timeline whose pictures cost
// the encoder `cost` (processor seconds per second of timeline, as measured)
// beside what every picture costs whatever it holds; `fixed` is the share of
// the whole export's time that part takes. The progress starts after
// `before` seconds (sound measured first).
struct Shots {
    std::vector<double> seconds, cost;
    double fixed = 0.5;
    double before = 0;
    double after = 0;  // seconds of work after the last picture is written
    double writing = 100;  // seconds the pictures take to write, all of them
    double length() const {
        double sum = 0;
        for (double s : seconds) sum += s;
        return sum;
    }
    // Seconds each shot takes to write: `writing` for all of them.
    std::vector<double> wall() const {
        double encoder = 0;
        for (std::size_t i = 0; i < seconds.size(); ++i) encoder += cost[i] * seconds[i];
        std::vector<double> out;
        for (std::size_t i = 0; i < seconds.size(); ++i)
            out.push_back(writing * (fixed * seconds[i] / length() + (1 - fixed) * cost[i] * seconds[i] / encoder));
        return out;
    }
    double total() const { return before + writing + after; }
    double progressAt(double t) const {
        t -= before;
        if (t < 0) return 0;
        double done = 0;
        const std::vector<double> w = wall();
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (t < w[i]) return (done + seconds[i] * t / w[i]) / length();
            t -= w[i];
            done += seconds[i];
        }
        return 1;
    }
    // The share of the whole cost before a point of the progress, with the
    // cost of each shot measured `off` times its truth.
    TimeLeftEstimate::Share share(const std::vector<double>& off = {}) const {
        ExportCost measured;
        measured.duration = length();
        // Parts of a second.
        for (std::size_t i = 0; i < seconds.size(); ++i)
            for (int k = 0; k < static_cast<int>(seconds[i]); ++k)
                measured.parts.push_back(cost[i] * (off.empty() ? 1.0 : off[i]));
        return [measured](double progress) { return measured.shareUpTo(progress * measured.duration); };
    }
};

struct Reading {
    double at, shown, truth;
};

// What an export of `work` processor seconds in all has spent by a point of
// its progress (a `fixed` share alike for every picture, the rest by the
// share of the cost), and the progress it has reached having spent so much.
struct Spending {
    TimeLeftEstimate::Share share;
    double fixed = 0, work = 0;
    double by(double progress) const { return work * (fixed * progress + (1 - fixed) * share(progress)); }
    double progressAfter(double spent) const {
        double low = 0, high = 1;
        for (int i = 0; i < 50; ++i) (by((low + high) / 2) < spent ? low : high) = (low + high) / 2;
        return spent >= work ? 1.0 : low;
    }
    // A report of the export as it goes: when, the progress, the process's processor seconds.
    struct Step {
        double at, progress, processor;
    };
    // The export's reports, one per 0.5 % of progress as the job gives them, when it gets
    // `working(t, progress)` processor seconds a second, and the process spends `beside(t)` a
    // second on other things.
    std::vector<Step> run(const std::function<double(double t, double progress)>& working,
                          const std::function<double(double t)>& beside = {}) const {
        constexpr double kStep = 0.05;
        std::vector<Step> out;
        double spent = 0, processor = 0, reported = 0;
        for (double t = 0;; t += kStep) {
            const double rate = working(t, progressAfter(spent));
            spent += rate * kStep;
            processor += (rate + (beside ? beside(t) : 0)) * kStep;
            const double p = progressAfter(spent);
            if (p - reported >= 0.005 || p == 1 || out.empty()) {
                reported = p;
                out.push_back({t, p, processor});
            }
            if (p == 1) return out;
        }
    }
    // The reports of an export that spends `processors` processor seconds a
    // second from `start` on, its process nothing before.
    std::vector<Step> fromThen(double start, double processors) const {
        constexpr double kStep = 0.05;
        std::vector<Step> out;
        double reported = 0;
        for (double t = 0;; t += kStep) {
            const double spent = std::max(t - start, 0.0) * processors;
            const double p = progressAfter(spent);
            if (p - reported >= 0.005 || p == 1 || out.empty()) {
                reported = p;
                out.push_back({t, p, spent});
            }
            if (p == 1) return out;
        }
    }
};

// Runs an export's progress through the estimate, one sample per 0.5 % as
// the job reports it; `setUp` gives the estimate what the queue would, and
// `at` runs before each sample.
std::vector<Reading> simulate(const Shots& shots, const std::function<void(TimeLeftEstimate&)>& setUp,
                              const std::function<void(TimeLeftEstimate&, double)>& at = {}) {
    TimeLeftEstimate estimate;
    estimate.start();
    if (setUp) setUp(estimate);
    std::vector<Reading> out;
    double reported = 0;
    const double total = shots.total();
    for (double t = 0; t < total; t += 0.05) {
        if (at) at(estimate, t);
        const double p = shots.progressAt(t);
        if (p - reported >= 0.005) {
            reported = p;
            estimate.sample(t, p);
        }
        if (auto left = estimate.reading(t)) out.push_back({t, *left, total - t});
    }
    return out;
}

// How far the parts' measured costs are believed: all kBelieved where they
// differ by far more than the runs of a stretch do among themselves, less
// the more of their spread that scatter accounts for, none where it accounts
// for all of it, and kBelieved where no stretch was read twice to tell.
TEST(ExportCost, ThePartsAreBelievedAsFarAsTheirRunsAgree) {
    using Runs = std::vector<std::vector<double>>;
    struct Case {
        const char* what;
        std::vector<double> parts;
        Runs stretches;
        double believed;
    };
    const double d = std::sqrt(0.02);  // two runs ±d: their mean's variance is d²
    for (const Case& c : std::vector<Case>{
             {"shots of different cost, runs agreeing", {1, 3, 3, 1}, {{0.98, 1.02, 1}, {3.1, 2.9}, {3, 3.05, 2.95}, {1, 1.01}}, ExportCost::kBelieved},
             {"half the spread by chance", {1.8, 2.2, 1.8, 2.2}, {{1.8 - d, 1.8 + d}, {2.2 - d, 2.2 + d}, {1.8 - d, 1.8 + d}, {2.2 - d, 2.2 + d}}, 0.5},
             {"all of it by chance", {1.8, 2.2, 1.8, 2.2}, {{1.5, 2.1}, {1.9, 2.5}, {1.5, 2.1}, {1.9, 2.5}}, 0},
             {"stretches read once, or none", {1, 3, 3, 1}, {{1}, {3}, {}, {1}}, ExportCost::kBelieved},
             {"parts alike", {2, 2, 2}, {{1.9, 2.1}, {2, 2}, {2.05, 1.95}}, 0},
         })
        EXPECT_NEAR(ExportCost::believedFrom(c.parts, c.stretches), c.believed, 1e-9) << c.what;
    // A stretch of runs in full agreement counts as chance of nought beside the others.
    EXPECT_NEAR(ExportCost::believedFrom({1.8, 2.2, 1.8, 2.2}, {{1.8 - d, 1.8 + d}, {2.2, 2.2}, {1.8 - d, 1.8 + d}, {2.2, 2.2}}), 0.75, 1e-9);
}

// Shots of very different cost in every order: a grainy one six times as
// costly to the encoder as flat graphics first, last, between others, after
// a sound measured before the first picture; the encoder taking a third, a
// half or two thirds of the export's time. With each shot's cost known, the
// first figure is within a fifth of the truth, and once a second kind of
// shot has been written for 15 s every figure is within a tenth; going
// by seconds of timeline alone, the first figure of a grainy start is off
// by far more.
TEST(ExportTimeLeft, WithTheCostsMeasuredTheFirstFigureIsNearTheTruthWhateverTheOrderOfTheShots) {
    struct Case {
        const char* name;
        std::vector<double> seconds, cost;
        double before = 0;
    };
    const std::vector<Case> cases = {
        {"grain first", {25, 25, 25, 25}, {8, 1.3, 2.4, 3}},
        {"grain last", {25, 25, 25, 25}, {1.3, 2.4, 3, 8}},
        {"grain in the middle", {30, 30, 30}, {1.3, 8, 2.4}},
        {"grain after the sound is measured", {20, 20, 20, 20}, {8, 1.3, 2.4, 1.3}, 9},
        {"many short shots", {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {8, 1.3, 1.3, 8, 1.3, 2.4, 8, 1, 1.3, 8}},
    };
    for (const Case& c : cases) {
        for (const double fixed : {0.35, 0.5, 0.65}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", the encoder's share " << 1 - fixed);
            const Shots shots{c.seconds, c.cost, fixed, c.before};
            const auto known = simulate(shots, [&](TimeLeftEstimate& e) { e.setCosts(shots.share()); });
            ASSERT_FALSE(known.empty());
            EXPECT_LE(known.front().at, c.before + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestFirst);
            EXPECT_NEAR(known.front().shown / known.front().truth, 1, 0.2) << "the first figure at " << known.front().at;
            // Judged from 15 s into the second shot.
            const double judged = c.before + shots.wall()[0] + 15;
            for (const Reading& r : known) {
                if (r.at < judged || r.truth < 5) continue;
                EXPECT_NEAR(r.shown / r.truth, 1, 0.1) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
            }
        }
    }
    // The same shots by seconds of timeline: the first figure of a grainy start reads half as much again.
    const Shots grainFirst{cases[0].seconds, cases[0].cost};
    const auto blind = simulate(grainFirst, nullptr);
    ASSERT_FALSE(blind.empty());
    EXPECT_GT(blind.front().shown / blind.front().truth, 1.3);
}

// Measured costs are never exact. With each shot's cost read a fifth high or
// low, the first figure is off by no more than a fifth, and no figure by
// more than the dearest misreading over the cheapest (1.2 / 0.8).
TEST(ExportTimeLeft, CostsMeasuredSomewhatOffMoveTheFiguresByNoMoreThanTheyAreOff) {
    const Shots shots{{25, 25, 25, 25}, {8, 1.3, 2.4, 3}};
    for (const std::vector<double>& off :
         std::vector<std::vector<double>>{{1.2, 0.8, 1.2, 0.8}, {0.8, 1.2, 0.8, 1.2}, {1, 1.2, 1.2, 1.2}}) {
        SCOPED_TRACE(::testing::Message() << off[0] << " " << off[1] << " " << off[2] << " " << off[3]);
        const auto readings = simulate(shots, [&](TimeLeftEstimate& e) { e.setCosts(shots.share(off)); });
        ASSERT_FALSE(readings.empty());
        EXPECT_NEAR(readings.front().shown / readings.front().truth, 1, 0.2) << "the first figure";
        for (const Reading& r : readings) {
            if (r.truth < 5) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.5) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
        }
    }
}

// The first figure waits for costs being measured, and comes once the speed
// has been measured for a while after them (the measure slows the export it
// runs beside); costs that never come hold it back no longer than the latest
// first figure. Costs that come after it replace the figure (which went by
// seconds of timeline) once the speed has been measured afresh with them.
// An export of 250 s, as beside a processor hog.
TEST(ExportTimeLeft, TheFirstFigureWaitsForTheCostsButNotForever) {
    Shots shots{{25, 25, 25, 25}, {8, 1.3, 2.4, 3}};
    shots.writing = 250;
    struct Case {
        const char* name;
        std::optional<double> arrive;  // when the costs come
        bool measured;                 // or that they could not be measured
        double firstFrom, firstBy;     // the first figure comes between these
    };
    // The next progress after a moment comes at most `step` later (0.5 % of
    // the grainy shot), and the first comes a step after the start.
    const double step = shots.wall()[0] * 0.005 * shots.length() / shots.seconds[0] + 0.1;
    const double latest = step + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestWithoutCosts;
    const double after = 12 + TimeLeftEstimate::kFirstAfter;
    for (const Case& c : std::vector<Case>{{"costs at 12 s", 12, true, after, after + step},
                                           {"none measured, at 12 s", 12, false, after, after + step},
                                           {"costs at 28 s, past a settled speed's latest figure", 28, true,
                                            28 + TimeLeftEstimate::kFirstAfter, 28 + TimeLeftEstimate::kFirstAfter + step},
                                           {"costs at 70 s, as a measure beside a hog on every processor", 70, true,
                                            70 + TimeLeftEstimate::kFirstAfter, 70 + TimeLeftEstimate::kLatestAfterCosts + step},
                                           {"costs never come", std::nullopt, true, latest - step, latest + step},
                                           {"costs after the first figure", latest + 7, true, latest - step, latest + step}}) {
        SCOPED_TRACE(c.name);
        bool given = false;
        const auto readings = simulate(
            shots, [](TimeLeftEstimate& e) { e.expectCosts(); },
            [&](TimeLeftEstimate& e, double t) {
                if (given || !c.arrive || t < *c.arrive) return;
                given = true;
                e.setCosts(c.measured ? shots.share() : nullptr);
            });
        ASSERT_FALSE(readings.empty());
        EXPECT_GE(readings.front().at, c.firstFrom);
        EXPECT_LE(readings.front().at, c.firstBy);
        if (!c.measured || !c.arrive) continue;
        const double counted = *c.arrive + TimeLeftEstimate::kFirstAfter + step;
        for (const Reading& r : readings) {
            if (r.at < counted || r.truth < 5) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.1) << "at " << r.at << " s: " << r.shown << " for " << r.truth;
        }
    }
}

// The export goes slower while the measure runs beside it, and on faster
// once it is over. A figure that cannot wait any longer for the costs is read
// while it still runs: the speed seen so far is counted as much faster as
// the export goes after it, so the figure is near the time left from the
// measure's end on (here 200 s of pictures that all cost alike, written
// kBesideTheMeasure times slower until the costs come); read as seen, it is
// that much too high. The speed is read over all of the export since the
// warm-up: where the machine's other work took most of it for the ten
// seconds before, read over those seconds (or by the share of the processors
// the process got in them) the figure was more than twice too high.
// Once the costs have come, the speed is measured afresh. Alike counted in
// seconds on the clock and in the process's processor seconds (six
// processors' worth, those of the dip aside).
TEST(ExportTimeLeft, AFigureReadBesideTheMeasureCountsTheSpeedTheExportGoesOnAt) {
    constexpr double kWriting = 200, kStart = 1, kProcessors = 6;
    const double costsAt = kStart + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestWithoutCosts + 10;
    const double slow = kWriting * TimeLeftEstimate::kBesideTheMeasure;
    struct Case {
        const char* name;
        double dip;  // the share of its speed the export keeps for the 12 s before the figure
        bool processor;
    };
    for (const Case& c : std::vector<Case>{{"steady, by the clock", 1, false},
                                           {"steady, in processor seconds", 1, true},
                                           {"after a dip, by the clock", 0.3, false},
                                           {"after a dip, in processor seconds", 0.3, true}}) {
        SCOPED_TRACE(c.name);
        const double figureAt = kStart + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kLatestWithoutCosts;
        const auto speedAt = [&](double t) {  // the share of the export's pictures a second
            if (t < kStart) return 0.0;
            if (t >= costsAt) return 1 / kWriting;
            return (t >= figureAt - 12 && t < figureAt ? c.dip : 1.0) / slow;
        };
        const Shots alike{{100}, {1}};
        TimeLeftEstimate estimate;
        estimate.start();
        estimate.expectCosts();
        bool given = false;
        double progress = 0, processor = 0, reported = 0;
        std::vector<std::pair<double, double>> figures;  // when, the figure
        constexpr double kStep = 0.05;
        double t = 0;
        for (; progress < 1; t += kStep) {
            if (!given && t >= costsAt) {
                given = true;
                estimate.setCosts(alike.share());
            }
            // The process's processor time goes with the export's speed.
            progress = std::min(progress + speedAt(t) * kStep, 1.0);
            processor += kProcessors * speedAt(t) * slow * kStep;
            if (progress - reported >= 0.005) {
                reported = progress;
                estimate.sample(t, progress, c.processor ? std::optional<double>(processor) : std::nullopt);
            }
            if (auto left = estimate.reading(t)) figures.emplace_back(t, *left);
        }
        const double total = t;
        ASSERT_FALSE(figures.empty());
        const auto [firstAt, first] = figures.front();
        EXPECT_LT(firstAt, costsAt) << "the first figure, before the costs";
        EXPECT_NEAR(first / (total - firstAt), 1, 0.1) << "at " << firstAt << " s";
        for (const auto& [at, left] : figures) {
            if (at < costsAt + TimeLeftEstimate::kFirstAfter + 1 || total - at < 5) continue;
            EXPECT_NEAR(left / (total - at), 1, 0.1) << "at " << at << " s: " << left << " for " << total - at;
        }
    }
}

// An export whose stretches cost its process the same processor seconds
// whatever share of the machine it gets (a grainy half costing the encoder
// three times what the flat half after it does, the costs measured), on a
// machine whose other work takes more or less of it partway through; while
// the costs are measured, the measure's own threads add to what the process
// gets. Counted in processor seconds, turned into seconds by the share the
// process gets now, every figure from kShareOver after the change on is
// within a tenth of the time then left, and the first figure, read after the
// costs came, counts the share without the measure's; counted in seconds on
// the clock, the speed of the stretch before the change holds on after it,
// and those figures are three times as far off or more.
TEST(ExportTimeLeft, CountedInProcessorSecondsTheReadingFollowsTheShareTheExportGetsNow) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> shares;  // from when, the processors the export gets
        double measure;                                 // processors the measure takes beside it
        double changeAt;                                // the last change of the share
    };
    const std::vector<Case> cases = {
        {"halved after 40 s", {{0, 8}, {40, 4}}, 1.5, 40},
        {"doubled after 40 s", {{0, 4}, {40, 8}}, 1.5, 40},
        {"two thirds for half a minute", {{0, 6}, {30, 4}, {60, 6}}, 1.5, 60},
        {"steady, the measure taking half as much again", {{0, 6}}, 3, 0},
    };
    constexpr double kWork = 600, kStart = 1, kCostsAt = 14;  // processor seconds in all
    // As recorded exports spend their processor seconds: a tenth alike for every picture, the rest by its cost.
    const Shots shots{{50, 50}, {3, 1}, 0.1};
    const TimeLeftEstimate::Share share = shots.share();
    const Spending spending{share, shots.fixed, kWork};
    for (const Case& c : cases) {
        const auto sharesAt = [&c](double t) {
            double n = 0;
            for (const auto& [from, processors] : c.shares)
                if (t >= from) n = processors;
            return n;
        };
        // Before it starts the process spends a fifth of a processor; the measure beside it, its own.
        const std::vector<Spending::Step> steps = spending.run(
            [&](double t, double) { return t >= kStart ? sharesAt(t) : 0.0; },
            [&](double t) { return (t < kStart ? 0.2 : 0.0) + (t < kCostsAt ? c.measure : 0.0); });
        const double done = steps.back().at;
        double countedOff = 0;  // how far off in processor seconds after the change
        for (const bool counted : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (counted ? ", in processor seconds" : ", by the clock"));
            TimeLeftEstimate estimate;
            estimate.start();
            estimate.expectCosts();
            bool given = false;
            std::optional<double> first;
            double worstAfter = 1;
            for (const Spending::Step& s : steps) {
                if (!given && s.at >= kCostsAt) {
                    given = true;
                    estimate.setCosts(share);
                }
                estimate.sample(s.at, s.progress, counted ? std::optional<double>(s.processor) : std::nullopt);
                const auto left = estimate.reading(s.at);
                const double truth = done - s.at;
                if (!left || truth < 10) continue;
                const double ratio = *left / truth;
                if (!first) first = ratio;
                if (s.at >= c.changeAt + TimeLeftEstimate::kShareOver + 2 && std::abs(ratio - 1) > std::abs(worstAfter - 1))
                    worstAfter = ratio;
            }
            ASSERT_TRUE(first);
            if (counted) {
                if (c.changeAt == 0) {
                    EXPECT_NEAR(*first, 1, 0.1) << "the first figure";
                }
                EXPECT_NEAR(worstAfter, 1, 0.1) << "after the change";
                countedOff = std::abs(worstAfter - 1);
            } else if (c.changeAt > 0) {
                EXPECT_GT(std::abs(worstAfter - 1), std::max(0.03, 3 * countedOff)) << "after the change";
            }
        }
    }
}

// Beside other work on every processor, the measure's processor seconds
// come out of the other work's share: the export gets as much beside it as
// after, and the few seconds just after it can swing far from that (here a
// stretch of 10 s at 0.8 of it). What the export got beside the measure is
// then read with them, and the first figures keep within a tenth. On a
// machine the process has to itself the measure took the export's
// processors, and what the export got beside it is not read. Without the
// processors told, it is not read either, and the swing carries into the
// first figures.
TEST(ExportTimeLeft, BesideOtherWorkWhatTheExportGotBesideTheMeasureIsReadWithTheShareAfter) {
    struct Case {
        const char* name;
        double beside, after, dip;  // processors the export gets beside the measure, after, and just after
        double measure;             // processors the measure takes
        int processors;             // those told (0: none)
        bool withinATenth;
    };
    const std::vector<Case> cases = {
        {"beside other work", 5, 5, 4, 2.5, 16, true},
        {"beside other work, the processors not told", 5, 5, 4, 2.5, 0, false},
        {"on a machine of its own", 10, 12, 12, 4, 16, true},
    };
    constexpr double kWork = 600, kCostsAt = 14, kDip = 10;  // processor seconds in all
    const Shots shots{{50, 50}, {3, 1}, 0.1};
    const TimeLeftEstimate::Share share = shots.share();
    const Spending spending{share, shots.fixed, kWork};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Spending::Step> steps = spending.run(
            [&](double t, double) { return t < kCostsAt ? c.beside : t < kCostsAt + kDip ? c.dip : c.after; },
            [&](double t) { return t < kCostsAt ? c.measure : 0.0; });
        const double done = steps.back().at;
        TimeLeftEstimate estimate;
        estimate.start();
        estimate.setProcessors(c.processors);
        estimate.expectCosts();
        bool given = false;
        double worst = 1;
        int judged = 0;
        for (const Spending::Step& s : steps) {
            if (!given && s.at >= kCostsAt) {
                given = true;
                estimate.setCosts(share, kWork / TimeLeftEstimate::kProcessorPerCost, c.measure * kCostsAt);
            }
            estimate.sample(s.at, s.progress, s.processor);
            const auto left = estimate.reading(s.at);
            if (!left || s.at > kCostsAt + kDip + 10) continue;
            ++judged;
            const double ratio = *left / (done - s.at);
            if (std::abs(ratio - 1) > std::abs(worst - 1)) worst = ratio;
        }
        ASSERT_GT(judged, 3) << "figures within 20 s of the costs";
        if (c.withinATenth)
            EXPECT_NEAR(worst, 1, 0.1);
        else
            EXPECT_GT(worst, 1.15);
    }
}

// On an idle machine the share the export's process gets is what it can
// use, and that goes with what is being written. The twelve stretches of a
// recorded export of a 200 s edit on 15 processors, with the cost each was
// measured at and the processors the process used while writing it: 11 to
// 12.5 in the grainy shots, 9 in the flat graphics in the first half (its
// encoder has little to do there). With each stretch's cost known and the
// processor seconds spent as measured, every figure is within a fifth of the
// time then left, those read in the flat stretch too: the share seen there
// is not carried into the grainy shots after it.
TEST(ExportTimeLeft, TheShareTheExportGetsInItsCheapShotsIsNotTakenForTheRest) {
    constexpr double kWork = 1100, kCostsAt = 14;  // processor seconds in all
    const std::vector<double> costs = {4.78, 4.29, 4.95, 1.80, 1.84, 2.21, 2.89, 2.36, 2.14, 3.50, 4.66, 5.44};
    const std::vector<double> processors = {11.8, 11.7, 11.8, 9.0, 9.0, 10.4, 11.4, 10.9, 10.3, 11.8, 12.0, 12.5};
    const Shots shots{std::vector<double>(costs.size(), 200.0 / costs.size()), costs, 0.1};
    const TimeLeftEstimate::Share share = shots.share();
    const double length = shots.length();
    const Spending spending{share, shots.fixed, kWork};
    const auto processorsAt = [&](double p) {
        const auto shot = std::min<std::size_t>(static_cast<std::size_t>(p * length / shots.seconds[0]), costs.size() - 1);
        return processors[shot];
    };
    const std::vector<Spending::Step> steps = spending.run([&](double, double p) { return processorsAt(p); });
    const double done = steps.back().at;
    TimeLeftEstimate estimate;
    estimate.start();
    estimate.expectCosts();
    bool given = false;
    int judged = 0, inCheap = 0;
    for (const Spending::Step& s : steps) {
        if (!given && s.at >= kCostsAt) {
            given = true;
            estimate.setCosts(share, kWork / TimeLeftEstimate::kProcessorPerCost);
        }
        estimate.sample(s.at, s.progress, s.processor);
        const auto left = estimate.reading(s.at);
        if (!left || done - s.at < 10) continue;
        ++judged;
        if (processorsAt(s.progress) < 10) ++inCheap;
        EXPECT_NEAR(*left / (done - s.at), 1, 0.2) << "at " << s.at << " s (progress " << s.progress << "): " << *left
                                                   << " for " << done - s.at;
    }
    EXPECT_GT(judged, 50);
    EXPECT_GT(inCheap, 10) << "figures read in the flat shots";
}

// The encoder holds two seconds of pictures it was handed (it looks ahead
// over them and codes several at once), a quarter of whose work is done
// before any of them is written, and two seconds more wait for it rendered,
// a tenth done; it finishes them all after the last is rendered, with no
// progress meanwhile. Counting the pictures written alone, the figures of
// the last seconds read those held and waiting as wholly left; counting
// them partly done, as handed over and rendered, they read the time left.
// A ProRes encoder codes each picture as it comes and takes nearly all of
// its work: the pictures waiting for it have hardly begun, and read as a
// tenth done, as an H.264 export's are, the last figures read low.
TEST(ExportTimeLeft, ThePicturesTheEncoderHoldsAreNotReadAsAllStillToDo) {
    constexpr double kLength = 60, kWaiting = 2.0 / kLength;
    constexpr double kHeldPartDone = 0.25;
    constexpr double kWork = 720, kProcessors = 8, kCostsAt = 14;
    const Shots shots{{kLength}, {3}, 0.1};
    const TimeLeftEstimate::Share share = shots.share();
    enum class Told { everything, handedOver, written };
    struct Case {
        const char* name;
        av::VideoEncoding::Codec codec;  // the export's
        double held;                     // the share of the timeline the encoder holds
        double waitingPartDone;          // how far a picture rendered and waiting is done
        std::optional<av::VideoEncoding::Codec> readAs;  // the codec the estimate is told, when not the export's
    };
    const Case cases[] = {
        {"H.264", av::VideoEncoding::Codec::h264, 2.0 / kLength, 0.1, std::nullopt},
        {"ProRes", av::VideoEncoding::Codec::proRes, 0, 0.02, std::nullopt},
        {"ProRes read as H.264", av::VideoEncoding::Codec::proRes, 0, 0.02, av::VideoEncoding::Codec::h264},
    };
    for (const Case& c : cases) {
        const double kHeld = c.held;
        const Spending spending{share, shots.fixed, kWork};
        const std::vector<Spending::Step> steps = spending.run([&](double, double) { return kProcessors; });
        const double done = steps.back().at;
        for (const Told told : {Told::everything, Told::handedOver, Told::written}) {
            if (c.held == 0 && told == Told::handedOver) continue;  // nothing held to be told of
            SCOPED_TRACE(::testing::Message() << c.name << ", "
                                              << (told == Told::everything    ? "told what was handed over and rendered"
                                                  : told == Told::handedOver ? "told what was handed over alone"
                                                                              : "told what was written alone"));
            TimeLeftEstimate estimate;
            estimate.start();
            estimate.setCodec(c.readAs.value_or(c.codec));
            estimate.expectCosts();
            bool given = false;
            // The share of the timeline the estimate counts as done beyond
            // what is: the pictures it is not told of count as not begun, and
            // those it is told of as the encoder it is told of has them.
            const av::VideoEncoding::Codec readAs = c.readAs.value_or(c.codec);
            const double countedHeld = told == Told::written ? 0 : TimeLeftEstimate::kHeldDone;
            const double countedWaiting = told == Told::everything ? TimeLeftEstimate::renderedDone(readAs) : 0;
            const double overCounted =
                (countedHeld - kHeldPartDone) * kHeld + (countedWaiting - c.waitingPartDone) * kWaiting;
            double worstLate = 1, expectedOff = 0;
            bool judgedLate = false;
            for (const Spending::Step& s : steps) {
                // Where the pictures have got, for the work done: those held and
                // waiting partly done. Once all are rendered, nothing moves
                // until the end.
                const double written = s.progress - kHeldPartDone * kHeld - c.waitingPartDone * kWaiting;
                if (written + kHeld + kWaiting >= 1) break;
                if (written <= 0) continue;  // filling up
                if (!given && s.at >= kCostsAt) {
                    given = true;
                    estimate.setCosts(share, kWork / TimeLeftEstimate::processorPerCost(readAs));
                }
                const std::optional<double> handed =
                    told == Told::written ? std::nullopt : std::optional<double>(written + kHeld);
                const std::optional<double> rendered =
                    told == Told::everything ? std::optional<double>(written + kHeld + kWaiting) : std::nullopt;
                estimate.sample(s.at, written, s.processor, handed, rendered);
                const auto left = estimate.reading(s.at);
                const double truth = done - s.at;
                if (!left || truth < 10) continue;
                if (told == Told::everything && !c.readAs) {
                    EXPECT_NEAR(*left / truth, 1, 0.1) << "at " << s.at << " s: " << *left << " for " << truth;
                }
                if (truth >= 15) continue;
                judgedLate = true;
                if (std::abs(*left / truth - 1) > std::abs(worstLate - 1)) worstLate = *left / truth;
                // What is miscounted, against the work then left.
                expectedOff = std::max(expectedOff, std::abs(overCounted) / (1 - s.progress));
            }
            EXPECT_TRUE(judgedLate);
            // Where what is miscounted is under a hundredth of the work then
            // left, the last figures read the time left; where more, they are
            // off its way by at least half as much.
            if (expectedOff < 0.01) {
                EXPECT_NEAR(worstLate, 1, 0.05) << "the last figures judged";
            } else if (overCounted > 0) {
                EXPECT_LT(worstLate, 1 - expectedOff / 2) << "the pictures waiting read as more done than they are";
            } else {
                EXPECT_GT(worstLate, 1 + expectedOff / 2) << "the pictures not told of read as all left";
            }
        }
    }
}

// An export on six processors of two grainy shots, each followed by a flat
// one that costs the encoder a third as much, the costs measured 14 s in with
// the whole cost in the measure's processor seconds. Where the export spends
// what its encoder's exports were recorded to spend per processor second
// measured (kProcessorPerCost for H.264 and HEVC, kProcessorPerCostIntra
// for ProRes), the first figure is within a tenth, even
// where the measure read the first grainy shot a fifth low and the second a
// fifth high: the few seconds of progress before the first figure take the
// first shot's rate for the rest, and read by the shares of the cost alone
// that figure is a sixth high or more. Where the export spends otherwise
// (another encoder, another machine) but the shares are right, the figures
// come to the export's own rate as it goes: within a tenth once three fifths
// of the cost are written.
TEST(ExportTimeLeft, TheWholeCostMeasuredReadsTheWorkLeftUntilTheExportsOwnProgressTellsOtherwise) {
    struct Case {
        const char* name;
        double spends;  // the export's processor seconds per processor second measured
        double off;     // the first grainy shot's cost as measured over its truth (the second's: 2 − off)
        av::VideoEncoding::Codec codec = av::VideoEncoding::Codec::h264;
    };
    const std::vector<Case> cases = {
        {"spent as recorded exports spend", TimeLeftEstimate::kProcessorPerCost, 1},
        {"the first grainy shot measured a fifth low", TimeLeftEstimate::kProcessorPerCost, 0.8},
        {"spent as measured", 1, 1},
        {"spent two and a half times the measure", 2.5, 1},
        {"ProRes, spent as its recorded exports spend", TimeLeftEstimate::kProcessorPerCostIntra, 1,
         av::VideoEncoding::Codec::proRes},
        {"HEVC, spent as recorded H.264 exports spend", TimeLeftEstimate::kProcessorPerCost, 1,
         av::VideoEncoding::Codec::hevc},
    };
    constexpr double kWork = 600, kStart = 1, kCostsAt = 14, kProcessors = 6;
    const Shots truth{{25, 25, 25, 25}, {3, 1, 3, 1}, 0.1};
    const TimeLeftEstimate::Share trueShare = truth.share();
    const Spending spending{trueShare, truth.fixed, kWork};
    // Spent as the clock goes, from kStart on.
    const std::vector<Spending::Step> steps = spending.fromThen(kStart, kProcessors);
    const double done = steps.back().at;
    for (const Case& c : cases) {
        const Shots read{truth.seconds, {3 * c.off, 1, 3 * (2 - c.off), 1}, truth.fixed};
        const TimeLeftEstimate::Share share = read.share();
        for (const bool given : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (given ? ", the whole cost given" : ", the shares alone"));
            TimeLeftEstimate estimate;
            estimate.start();
            estimate.setCodec(c.codec);
            estimate.expectCosts();
            bool came = false;
            std::optional<double> first;
            double worstLater = 1;
            for (const Spending::Step& s : steps) {
                if (!came && s.at >= kCostsAt) {
                    came = true;
                    estimate.setCosts(share, given ? std::optional<double>(kWork / c.spends) : std::nullopt);
                }
                estimate.sample(s.at, s.progress, s.processor);
                const auto left = estimate.reading(s.at);
                if (!left || done - s.at < 10) continue;
                const double ratio = *left / (done - s.at);
                if (!first) first = ratio;
                if (share(s.progress) >= 0.6 && std::abs(ratio - 1) > std::abs(worstLater - 1)) worstLater = ratio;
            }
            ASSERT_TRUE(first);
            if (!given) {
                if (c.off != 1) {
                    EXPECT_GT(*first, 1.16) << "the first figure";
                }
                continue;
            }
            if (c.spends == TimeLeftEstimate::processorPerCost(c.codec)) {
                EXPECT_NEAR(*first, 1, 0.1) << "the first figure";
            }
            if (c.spends == 1 && c.codec == av::VideoEncoding::Codec::h264) {
                // High by most of what H.264's rate counts over ProRes's.
                EXPECT_GT(*first, 1 + 0.7 * (TimeLeftEstimate::kProcessorPerCost - 1))
                    << "the first figure, spent as a ProRes export spends but read as H.264";
            }
            if (c.off == 1) {
                EXPECT_NEAR(worstLater, 1, 0.1) << "once three fifths of the cost are written";
            }
        }
    }
}

// An export on six processors of three shots of 25 s and a last one of 50 s
// that the measure read a quarter low (as it read a zooming fractal coded
// at the rate of the whole), the others as the export spends them, the
// whole cost given. Told where the shots meet, the figures read once a
// third of the last shot is written are within a tenth: the shot's own rate
// so far goes for its rest. Not told, they read that rest a quarter cheaper
// than it is, and low. Where the measure read every shot as the export
// spends, the shots change nothing.
TEST(ExportTimeLeft, TheRestOfAShotGoesAtTheRateItsWrittenPartTook) {
    constexpr double kWork = 700, kStart = 1, kCostsAt = 14, kProcessors = 6;
    const Shots truth{{25, 25, 25, 50}, {3, 1, 3, 1.5}, 0.1};
    const double length = truth.length(), lastFrom = (75 + 50.0 / 3) / length;
    const Spending spending{truth.share(), truth.fixed, kWork};
    // Spent as the clock goes, from kStart on.
    const std::vector<Spending::Step> steps = spending.fromThen(kStart, kProcessors);
    const double done = steps.back().at;
    for (const double off : {0.75, 1.0}) {
        const Shots read{truth.seconds, {3, 1, 3, 1.5 * off}, truth.fixed};
        // The whole cost as measured, in the units the first three shots cost as the export spends.
        double trueCost = 0, readCost = 0;
        for (std::size_t i = 0; i < truth.seconds.size(); ++i)
            trueCost += truth.seconds[i] * truth.cost[i], readCost += read.seconds[i] * read.cost[i];
        const double measured = kWork / TimeLeftEstimate::kProcessorPerCost *
                                (truth.fixed + (1 - truth.fixed) * readCost / trueCost);
        for (const bool told : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "the last shot measured " << off << " of its cost, "
                                              << (told ? "told where the shots meet" : "not told"));
            TimeLeftEstimate estimate;
            estimate.start();
            estimate.expectCosts();
            bool came = false;
            double worstLast = 1;
            for (const Spending::Step& s : steps) {
                if (!came && s.at >= kCostsAt) {
                    came = true;
                    estimate.setCosts(read.share(), measured);
                    if (told) estimate.setShots({25, 50, 75}, length);
                }
                estimate.sample(s.at, s.progress, s.processor);
                const auto left = estimate.reading(s.at);
                if (!left || done - s.at < 10 || s.progress < lastFrom) continue;
                const double ratio = *left / (done - s.at);
                if (std::abs(ratio - 1) > std::abs(worstLast - 1)) worstLast = ratio;
            }
            if (told || off == 1) {
                EXPECT_NEAR(worstLast, 1, 0.1) << "the worst figure of the last shot";
            } else {
                EXPECT_LT(worstLast, 0.85) << "the worst figure of the last shot";
            }
        }
    }
}

// A real export of the edit of four shots (grain, sharp moving graphics, a
// cellular pattern, a fractal zoom), 100 s of it, H.264 Master, as it came in
// (every report, 0.5 %), with the processor seconds the process had used by
// each report, on a machine others kept at a load of 77 to 83 on 15
// processors: 351.3 s from the button to done, the measure of its twelve
// stretches 77.3 s long beside it. The process got from one and a half to
// three processors, more or less from one minute to the next. Counted in
// seconds on the clock, under a third of its figures are within a fifth of
// the time then left; counted in processor seconds and the share the process
// had over the last seconds, more than half are, the first among them.
TEST(ExportTimeLeft, ARecordedExportCountedInProcessorSecondsReadsMostFiguresWithinAFifth) {
    struct Report {
        double at, progress, processor;
    };
    const std::vector<Report> reported = {
        {0.00, 0.0000, 0.00}, {18.64, 0.0050, 38.32}, {21.60, 0.0100, 43.34}, {25.06, 0.0153, 51.29},
        {26.76, 0.0207, 56.46}, {30.62, 0.0260, 68.74}, {33.81, 0.0313, 77.57}, {36.98, 0.0363, 85.41},
        {39.12, 0.0413, 89.77}, {40.97, 0.0467, 95.80}, {44.50, 0.0520, 103.75}, {46.39, 0.0573, 108.79},
        {49.87, 0.0627, 118.38}, {51.37, 0.0677, 122.28}, {53.18, 0.0727, 125.87}, {57.02, 0.0780, 134.87},
        {58.68, 0.0830, 139.60}, {63.42, 0.0880, 149.04}, {66.79, 0.0930, 155.76}, {68.24, 0.0983, 158.98},
        {72.08, 0.1037, 167.93}, {74.63, 0.1087, 173.36}, {77.89, 0.1140, 180.78}, {79.41, 0.1190, 184.82},
        {81.74, 0.1243, 189.32}, {84.21, 0.1297, 194.08}, {85.23, 0.1350, 196.30}, {87.73, 0.1400, 201.78},
        {88.52, 0.1453, 203.82}, {90.92, 0.1507, 209.38}, {91.58, 0.1557, 211.33}, {94.29, 0.1610, 216.79},
        {96.23, 0.1660, 220.04}, {97.84, 0.1710, 224.52}, {99.33, 0.1760, 227.51}, {101.33, 0.1810, 231.91},
        {102.61, 0.1860, 234.59}, {104.36, 0.1913, 238.93}, {106.76, 0.1963, 244.26}, {108.41, 0.2013, 247.85},
        {110.93, 0.2063, 253.74}, {112.95, 0.2117, 258.54}, {115.28, 0.2167, 262.69}, {116.49, 0.2217, 265.27},
        {118.12, 0.2267, 268.50}, {119.64, 0.2317, 270.85}, {122.73, 0.2367, 274.12}, {125.82, 0.2420, 278.42},
        {126.81, 0.2470, 280.58}, {128.00, 0.2520, 282.33}, {128.57, 0.2570, 283.57}, {129.01, 0.2620, 284.58},
        {129.28, 0.2670, 285.51}, {129.64, 0.2720, 286.52}, {130.48, 0.2773, 288.00}, {131.07, 0.2823, 289.14},
        {131.70, 0.2873, 290.42}, {132.71, 0.2923, 291.95}, {133.90, 0.2973, 293.61}, {134.27, 0.3023, 294.56},
        {134.91, 0.3073, 295.93}, {135.57, 0.3123, 297.32}, {136.39, 0.3173, 298.73}, {137.09, 0.3223, 300.23},
        {138.00, 0.3273, 301.56}, {138.95, 0.3323, 302.76}, {139.57, 0.3377, 303.79}, {139.95, 0.3427, 304.78},
        {140.60, 0.3477, 306.13}, {141.47, 0.3527, 307.54}, {142.53, 0.3580, 309.05}, {143.54, 0.3630, 310.47},
        {144.18, 0.3680, 311.62}, {145.25, 0.3730, 313.06}, {146.17, 0.3783, 314.22}, {146.92, 0.3833, 315.48},
        {147.60, 0.3883, 316.70}, {148.25, 0.3933, 318.06}, {148.78, 0.3983, 319.27}, {149.81, 0.4033, 321.09},
        {150.51, 0.4083, 322.35}, {151.04, 0.4137, 323.54}, {151.54, 0.4187, 324.73}, {152.44, 0.4237, 326.32},
        {153.25, 0.4287, 327.50}, {154.19, 0.4340, 328.81}, {154.81, 0.4390, 330.05}, {155.40, 0.4440, 331.36},
        {155.73, 0.4490, 332.23}, {156.44, 0.4543, 334.04}, {156.86, 0.4593, 335.33}, {157.38, 0.4643, 336.52},
        {158.42, 0.4693, 338.15}, {159.31, 0.4747, 339.79}, {160.18, 0.4797, 341.88}, {160.94, 0.4847, 343.08},
        {162.17, 0.4897, 345.70}, {165.85, 0.4947, 351.16}, {170.93, 0.4997, 356.81}, {172.56, 0.5047, 359.21},
        {175.26, 0.5097, 362.83}, {177.26, 0.5147, 365.75}, {178.41, 0.5197, 367.53}, {181.08, 0.5247, 370.70},
        {183.19, 0.5297, 373.91}, {185.03, 0.5347, 376.71}, {186.06, 0.5397, 378.35}, {187.72, 0.5450, 381.32},
        {189.15, 0.5500, 383.64}, {190.64, 0.5550, 386.49}, {191.50, 0.5600, 388.29}, {193.46, 0.5653, 391.27},
        {195.21, 0.5703, 393.73}, {197.32, 0.5753, 396.27}, {198.89, 0.5803, 398.70}, {200.52, 0.5857, 401.49},
        {201.65, 0.5907, 403.23}, {203.31, 0.5957, 405.90}, {203.60, 0.6007, 406.54}, {206.28, 0.6057, 409.81},
        {207.36, 0.6107, 411.53}, {208.74, 0.6157, 413.74}, {209.99, 0.6207, 415.56}, {211.39, 0.6257, 417.61},
        {212.61, 0.6307, 419.46}, {213.91, 0.6357, 421.63}, {216.37, 0.6410, 424.13}, {218.07, 0.6460, 425.57},
        {219.79, 0.6510, 428.01}, {220.97, 0.6560, 429.66}, {222.97, 0.6610, 431.72}, {224.15, 0.6660, 433.72},
        {224.87, 0.6710, 435.25}, {226.32, 0.6760, 437.95}, {226.67, 0.6810, 438.78}, {228.33, 0.6860, 441.73},
        {229.19, 0.6910, 443.36}, {230.52, 0.6960, 445.28}, {231.84, 0.7010, 448.07}, {233.47, 0.7060, 450.93},
        {234.29, 0.7110, 452.84}, {235.31, 0.7160, 455.23}, {237.06, 0.7210, 458.18}, {238.18, 0.7260, 460.30},
        {239.99, 0.7310, 463.62}, {241.22, 0.7360, 465.59}, {245.69, 0.7410, 471.04}, {249.29, 0.7460, 476.06},
        {251.98, 0.7513, 481.03}, {254.43, 0.7563, 485.07}, {257.42, 0.7613, 489.45}, {262.79, 0.7663, 497.27},
        {264.00, 0.7713, 499.41}, {267.35, 0.7763, 504.15}, {271.05, 0.7813, 510.03}, {276.83, 0.7863, 517.57},
        {278.09, 0.7913, 519.37}, {282.40, 0.7963, 523.58}, {286.86, 0.8013, 527.97}, {292.90, 0.8067, 534.85},
        {294.25, 0.8117, 536.91}, {296.66, 0.8167, 542.41}, {299.33, 0.8217, 547.70}, {301.51, 0.8270, 551.69},
        {304.40, 0.8320, 556.97}, {305.12, 0.8370, 558.37}, {308.15, 0.8420, 563.12}, {310.63, 0.8473, 567.87},
        {311.82, 0.8523, 570.45}, {314.92, 0.8573, 575.81}, {316.17, 0.8623, 578.80}, {317.44, 0.8677, 581.86},
        {319.55, 0.8727, 586.17}, {320.49, 0.8777, 588.33}, {324.07, 0.8827, 594.36}, {324.74, 0.8880, 595.96},
        {326.47, 0.8930, 601.14}, {327.55, 0.8980, 603.50}, {330.38, 0.9030, 609.22}, {330.88, 0.9083, 610.32},
        {333.13, 0.9133, 615.51}, {334.41, 0.9183, 618.78}, {336.76, 0.9233, 624.76}, {337.92, 0.9287, 627.43},
        {339.46, 0.9337, 631.54}, {340.94, 0.9387, 635.78}, {343.09, 0.9437, 640.91}, {344.59, 0.9490, 645.61},
        {345.24, 0.9540, 648.79}, {346.69, 0.9590, 656.01}, {347.47, 0.9640, 658.90}, {347.69, 0.9690, 660.82},
        {348.19, 0.9740, 665.55}, {351.18, 1.0000, 681.28}};
    constexpr double kDone = 351.25, kCostsAt = 77.491;
    const ExportCost measured{.duration = 100,
                              .parts = {6.798, 5.100, 5.957, 2.213, 2.162, 2.277, 3.831, 2.758, 3.395, 4.943, 3.802, 4.182}};
    const auto share = [measured](double progress) { return measured.likelyShareUpTo(progress * measured.duration); };
    struct Case {
        const char* name;
        bool processor;
        double within;  // the least share of the figures within a fifth, or
        double under;   // the most
    };
    for (const Case& c : std::vector<Case>{{"in processor seconds", true, 0.5, 1}, {"by the clock", false, 0, 0.3}}) {
        SCOPED_TRACE(c.name);
        TimeLeftEstimate estimate;
        estimate.start();
        estimate.expectCosts();
        bool given = false;
        std::optional<double> first;
        int figures = 0, near = 0;
        for (const Report& r : reported) {
            if (!given && r.at >= kCostsAt) {
                given = true;
                estimate.setCosts(share);
            }
            estimate.sample(r.at, r.progress, c.processor ? std::optional<double>(r.processor) : std::nullopt);
            const auto left = estimate.reading(r.at);
            const double truth = kDone - r.at;
            if (!left || truth < 10) continue;
            // As the pill shows it: whole seconds.
            const double ratio = std::round(*left) / truth;
            if (!first) first = ratio;
            ++figures;
            if (std::abs(ratio - 1) <= 0.2) ++near;
        }
        ASSERT_TRUE(first);
        ASSERT_GT(figures, 100);
        const double within = static_cast<double>(near) / figures;
        EXPECT_GE(within, c.within) << near << " of " << figures;
        EXPECT_LE(within, c.under) << near << " of " << figures;
        if (c.processor) {
            EXPECT_NEAR(*first, 1, 0.2) << "the first figure";
        }
    }
}

// A real export of the edit of four shots (grain, sharp moving graphics, a
// cellular pattern, a fractal zoom), 100 s of it, H.264 Master, as it came in
// (every report, 0.5 %) beside a processor hog on every processor of a
// machine others kept at a load of 70 to 80: 336.6 s from the button to
// done, the measure of its twelve stretches 70.8 s long beside it. A first
// figure given 45 s after the warm-up, by seconds of timeline beside the
// measure, read 1.70 of the time then left; waiting for the costs, the first
// figure comes after them and is within a fifth. (Later on the export got
// half as much again of the machine as it had had, which nothing here can
// foresee.)
TEST(ExportTimeLeft, ARecordedExportWhoseMeasureTookOverAMinuteReadsItsFirstFigureWithTheCosts) {
    const std::vector<std::pair<double, double>> reported = {
        {0.00, 0.0000}, {17.04, 0.0050}, {18.95, 0.0100}, {21.42, 0.0153}, {23.99, 0.0207}, {30.89, 0.0260},
        {33.99, 0.0313}, {37.75, 0.0363}, {39.99, 0.0413}, {42.77, 0.0467}, {47.23, 0.0520}, {49.63, 0.0573},
        {53.29, 0.0627}, {55.55, 0.0677}, {59.20, 0.0727}, {60.47, 0.0780}, {63.78, 0.0830}, {65.83, 0.0880},
        {68.25, 0.0930}, {70.92, 0.0983}, {72.61, 0.1037}, {75.41, 0.1087}, {77.36, 0.1140}, {79.16, 0.1190},
        {81.06, 0.1243}, {83.27, 0.1297}, {84.52, 0.1350}, {87.82, 0.1400}, {88.65, 0.1453}, {91.65, 0.1507},
        {94.21, 0.1557}, {95.81, 0.1610}, {97.04, 0.1660}, {98.91, 0.1710}, {100.12, 0.1760}, {102.88, 0.1810},
        {104.21, 0.1860}, {106.98, 0.1913}, {108.72, 0.1963}, {110.35, 0.2013}, {111.63, 0.2063}, {113.87, 0.2117},
        {116.45, 0.2167}, {118.01, 0.2217}, {120.64, 0.2267}, {122.80, 0.2317}, {123.98, 0.2367}, {125.13, 0.2420},
        {127.18, 0.2470}, {127.92, 0.2520}, {128.43, 0.2570}, {129.02, 0.2620}, {129.70, 0.2670}, {130.22, 0.2720},
        {131.08, 0.2773}, {131.93, 0.2823}, {133.07, 0.2873}, {133.93, 0.2923}, {134.74, 0.2973}, {135.77, 0.3023},
        {136.28, 0.3073}, {137.13, 0.3123}, {138.06, 0.3173}, {138.83, 0.3223}, {139.38, 0.3273}, {140.10, 0.3323},
        {140.85, 0.3377}, {141.50, 0.3427}, {142.29, 0.3477}, {142.93, 0.3527}, {143.63, 0.3580}, {144.29, 0.3630},
        {145.11, 0.3680}, {145.77, 0.3730}, {146.31, 0.3783}, {146.76, 0.3833}, {147.26, 0.3883}, {148.11, 0.3933},
        {148.91, 0.3983}, {149.85, 0.4033}, {150.25, 0.4083}, {150.77, 0.4137}, {151.17, 0.4187}, {151.63, 0.4237},
        {152.47, 0.4287}, {153.28, 0.4340}, {154.31, 0.4390}, {155.26, 0.4440}, {156.03, 0.4490}, {156.54, 0.4543},
        {157.26, 0.4593}, {158.20, 0.4643}, {158.59, 0.4693}, {159.49, 0.4747}, {160.46, 0.4797}, {161.17, 0.4847},
        {162.62, 0.4897}, {166.26, 0.4947}, {167.46, 0.4997}, {169.84, 0.5047}, {171.19, 0.5097}, {172.90, 0.5147},
        {174.87, 0.5197}, {176.10, 0.5247}, {178.06, 0.5297}, {179.51, 0.5347}, {180.95, 0.5397}, {182.17, 0.5450},
        {183.97, 0.5500}, {184.78, 0.5550}, {186.44, 0.5600}, {187.46, 0.5653}, {188.72, 0.5703}, {190.15, 0.5753},
        {191.21, 0.5803}, {192.24, 0.5857}, {192.93, 0.5907}, {193.75, 0.5957}, {195.15, 0.6007}, {195.55, 0.6057},
        {196.59, 0.6107}, {197.37, 0.6157}, {198.19, 0.6207}, {198.99, 0.6257}, {199.67, 0.6307}, {200.58, 0.6357},
        {201.45, 0.6410}, {202.53, 0.6460}, {203.54, 0.6510}, {204.52, 0.6560}, {205.05, 0.6610}, {206.08, 0.6660},
        {207.14, 0.6710}, {207.76, 0.6760}, {208.96, 0.6810}, {209.67, 0.6860}, {210.81, 0.6910}, {211.52, 0.6960},
        {212.90, 0.7010}, {213.78, 0.7060}, {214.34, 0.7110}, {215.36, 0.7160}, {216.88, 0.7210}, {217.92, 0.7260},
        {219.10, 0.7310}, {220.56, 0.7360}, {224.23, 0.7410}, {224.98, 0.7460}, {227.23, 0.7513}, {229.10, 0.7563},
        {233.04, 0.7613}, {234.97, 0.7663}, {237.83, 0.7713}, {240.13, 0.7763}, {242.02, 0.7813}, {243.35, 0.7863},
        {245.48, 0.7913}, {248.47, 0.7963}, {249.92, 0.8013}, {252.71, 0.8067}, {255.08, 0.8117}, {257.11, 0.8167},
        {259.30, 0.8217}, {261.61, 0.8270}, {263.28, 0.8320}, {266.34, 0.8370}, {269.68, 0.8420}, {270.83, 0.8473},
        {272.69, 0.8523}, {274.16, 0.8573}, {275.83, 0.8623}, {278.16, 0.8677}, {280.78, 0.8727}, {281.99, 0.8777},
        {284.50, 0.8827}, {286.76, 0.8880}, {288.90, 0.8930}, {290.39, 0.8980}, {293.29, 0.9030}, {295.72, 0.9083},
        {297.96, 0.9133}, {299.85, 0.9183}, {301.96, 0.9233}, {305.35, 0.9287}, {308.05, 0.9337}, {309.00, 0.9387},
        {311.54, 0.9437}, {314.70, 0.9490}, {316.51, 0.9540}, {319.89, 0.9590}, {320.98, 0.9640}, {323.25, 0.9690},
        {325.66, 0.9740}, {336.61, 1.0000}};
    constexpr double kDone = 336.63, kCostsAt = 71.020;
    const ExportCost measured{.duration = 100,
                              .parts = {8.193, 7.727, 6.947, 1.913, 2.574, 2.836, 4.274, 3.471, 3.568, 3.904, 4.099, 3.789}};
    TimeLeftEstimate estimate;
    estimate.start();
    estimate.expectCosts();
    bool given = false;
    std::optional<std::pair<double, double>> first;  // when, the figure over the time then left
    for (const auto& [at, progress] : reported) {
        if (!given && at >= kCostsAt) {
            given = true;
            estimate.setCosts([measured](double p) { return measured.likelyShareUpTo(p * measured.duration); });
        }
        estimate.sample(at, progress);
        if (const auto left = estimate.reading(at)) {
            first = {at, *left / (kDone - at)};
            break;
        }
    }
    ASSERT_TRUE(first);
    EXPECT_GT(first->first, kCostsAt);
    EXPECT_NEAR(first->second, 1, 0.2) << "at " << first->first << " s";
}

// The last seconds: the file written, a levelled export measures it before
// it is done. Those seconds are counted as left, so the reading reaches
// nought when the export is done rather than seconds before.
TEST(ExportTimeLeft, WorkAfterTheLastPictureIsCountedAsLeft) {
    constexpr double kTail = 3;
    const Shots shots{{60}, {1}, 0.5, 0, kTail};
    const auto readings = simulate(shots, [&](TimeLeftEstimate& e) { e.setTail(kTail); });
    ASSERT_FALSE(readings.empty());
    for (const Reading& r : readings) {
        if (r.at < 95) continue;
        EXPECT_NEAR(r.shown, r.truth, 0.75) << "at " << r.at << " s";
    }
}

// The progress of a real export as it came in (every report, 0.5 %): 100 s
// of 1080p30 cut from four shots with dissolves and two titles (a grainy
// quarter, then sharp moving graphics, a cellular pattern, a fractal zoom),
// written beside a processor hog on every core of a machine that others kept
// busy as well (load 40), 130.3 s from the button to done, with the costs of
// its twelve stretches as they were measured, 25.1 s after the button. The
// grain costs the encoder four to seven times what the graphics do: by
// seconds of timeline alone the first figure reads far too high; counted in
// the costs it is within a fifth of the time then left.
TEST(ExportTimeLeft, ARecordedExportOfShotsOfDifferentCostReadsWithinAFifthFromItsFirstFigure) {
    const std::vector<std::pair<double, double>> reported = {
        {0.00, 0.0000}, {5.47, 0.0050}, {5.93, 0.0100}, {6.81, 0.0153}, {7.60, 0.0207}, {9.31, 0.0260},
        {10.05, 0.0313}, {10.91, 0.0363}, {11.56, 0.0413}, {12.48, 0.0467}, {13.30, 0.0520}, {14.18, 0.0573},
        {15.42, 0.0627}, {15.99, 0.0677}, {17.17, 0.0727}, {18.25, 0.0780}, {19.16, 0.0830}, {19.81, 0.0880},
        {20.75, 0.0930}, {21.47, 0.0983}, {22.66, 0.1037}, {23.37, 0.1087}, {24.77, 0.1140}, {25.57, 0.1190},
        {26.85, 0.1243}, {28.22, 0.1297}, {28.67, 0.1350}, {30.33, 0.1400}, {30.84, 0.1453}, {32.18, 0.1507},
        {32.50, 0.1557}, {33.58, 0.1610}, {34.01, 0.1660}, {35.13, 0.1710}, {35.74, 0.1760}, {36.86, 0.1810},
        {37.40, 0.1860}, {38.40, 0.1913}, {39.46, 0.1963}, {40.21, 0.2013}, {41.24, 0.2063}, {41.78, 0.2117},
        {43.20, 0.2167}, {43.57, 0.2217}, {45.24, 0.2267}, {45.75, 0.2317}, {46.10, 0.2367}, {47.15, 0.2420},
        {47.49, 0.2470}, {47.94, 0.2520}, {48.27, 0.2570}, {48.59, 0.2620}, {48.83, 0.2670}, {49.05, 0.2720},
        {49.32, 0.2773}, {49.61, 0.2823}, {49.97, 0.2873}, {50.23, 0.2923}, {50.59, 0.2973}, {50.84, 0.3023},
        {51.11, 0.3073}, {51.40, 0.3123}, {51.80, 0.3173}, {52.06, 0.3223}, {52.36, 0.3273}, {52.61, 0.3323},
        {52.95, 0.3377}, {53.29, 0.3427}, {53.66, 0.3477}, {53.95, 0.3527}, {54.56, 0.3580}, {54.87, 0.3630},
        {55.22, 0.3680}, {55.52, 0.3730}, {55.90, 0.3783}, {56.25, 0.3833}, {56.60, 0.3883}, {56.88, 0.3933},
        {57.36, 0.3983}, {57.70, 0.4033}, {58.05, 0.4083}, {58.34, 0.4137}, {58.57, 0.4187}, {58.87, 0.4237},
        {59.13, 0.4287}, {59.42, 0.4340}, {59.83, 0.4390}, {60.14, 0.4440}, {60.47, 0.4490}, {60.79, 0.4543},
        {61.11, 0.4593}, {61.37, 0.4643}, {61.60, 0.4693}, {62.16, 0.4747}, {62.84, 0.4797}, {63.23, 0.4847},
        {64.98, 0.4897}, {66.14, 0.4947}, {67.00, 0.4997}, {67.60, 0.5047}, {68.32, 0.5097}, {69.09, 0.5147},
        {69.44, 0.5197}, {70.07, 0.5247}, {70.67, 0.5297}, {71.14, 0.5347}, {71.61, 0.5397}, {72.06, 0.5450},
        {72.73, 0.5500}, {73.23, 0.5550}, {73.52, 0.5600}, {74.06, 0.5653}, {74.48, 0.5703}, {75.12, 0.5753},
        {75.45, 0.5803}, {75.93, 0.5857}, {76.22, 0.5907}, {76.70, 0.5957}, {76.92, 0.6007}, {77.38, 0.6057},
        {77.65, 0.6107}, {78.01, 0.6157}, {78.36, 0.6207}, {78.61, 0.6257}, {78.93, 0.6307}, {79.28, 0.6357},
        {79.72, 0.6410}, {80.01, 0.6460}, {80.39, 0.6510}, {80.68, 0.6560}, {80.93, 0.6610}, {81.27, 0.6660},
        {81.55, 0.6710}, {81.88, 0.6760}, {82.24, 0.6810}, {82.55, 0.6860}, {82.97, 0.6910}, {83.24, 0.6960},
        {83.55, 0.7010}, {83.83, 0.7060}, {84.22, 0.7110}, {84.55, 0.7160}, {85.09, 0.7210}, {85.63, 0.7260},
        {86.18, 0.7310}, {86.67, 0.7360}, {87.46, 0.7410}, {88.71, 0.7460}, {89.45, 0.7513}, {90.25, 0.7563},
        {91.09, 0.7613}, {93.06, 0.7663}, {93.39, 0.7713}, {94.32, 0.7763}, {95.13, 0.7813}, {96.35, 0.7863},
        {96.77, 0.7913}, {98.00, 0.7963}, {98.62, 0.8013}, {100.29, 0.8067}, {100.66, 0.8117}, {101.51, 0.8167},
        {102.23, 0.8217}, {103.31, 0.8270}, {103.73, 0.8320}, {104.17, 0.8370}, {104.91, 0.8420}, {106.39, 0.8473},
        {106.94, 0.8523}, {107.69, 0.8573}, {108.76, 0.8623}, {109.49, 0.8677}, {110.12, 0.8727}, {110.68, 0.8777},
        {111.98, 0.8827}, {112.45, 0.8880}, {113.07, 0.8930}, {113.73, 0.8980}, {115.07, 0.9030}, {115.50, 0.9083},
        {116.11, 0.9133}, {116.69, 0.9183}, {118.07, 0.9233}, {118.58, 0.9287}, {119.23, 0.9337}, {119.91, 0.9387},
        {121.33, 0.9437}, {121.64, 0.9490}, {122.79, 0.9540}, {124.00, 0.9590}, {125.12, 0.9640}, {125.77, 0.9690},
        {126.51, 0.9740}, {130.34, 1.0000}};
    constexpr double kDone = 130.34, kCostsAt = 25.1;
    ExportCost measured{.duration = 100,
                        .parts = {4.966, 8.877, 7.348, 1.213, 1.761, 1.170, 2.125, 2.108, 1.159, 4.950, 3.214, 4.174}};
    const auto share = [measured](double progress) { return measured.likelyShareUpTo(progress * measured.duration); };
    struct Case {
        const char* name;
        bool costs;
        double lowest, highest;  // the first figure over the time then left
    };
    for (const Case& c : std::vector<Case>{{"with the costs", true, 0.8, 1.2}, {"by seconds alone", false, 1.25, 10}}) {
        SCOPED_TRACE(c.name);
        TimeLeftEstimate estimate;
        estimate.start();
        if (c.costs) estimate.expectCosts();
        std::optional<double> first;
        bool given = false;
        for (const auto& [at, progress] : reported) {
            if (c.costs && !given && at >= kCostsAt) {
                given = true;
                estimate.setCosts(share);
            }
            estimate.sample(at, progress);
            if (const auto left = estimate.reading(at)) {
                first = *left / (kDone - at);
                break;
            }
        }
        ASSERT_TRUE(first);
        EXPECT_GE(*first, c.lowest);
        EXPECT_LE(*first, c.highest);
    }
}

// Exports of the same edit of four shots (grain, sharp moving graphics, a
// cellular pattern, a fractal zoom) with dissolves, titles and music, H.264
// Master, as they came in (every report, 0.5 %) on a machine other work
// kept busy: 200 s of it at a load of 38 to 46 on 15 processors (173.6 and
// 182.7 s from the button to done), and 100 s beside a processor hog on
// every processor at a load of 52 (167.7 s), where the measure took 33 s;
// with the cost of their twelve stretches measured beside them at the rate
// factor that meets the export's bit rate. The grain, written first, costs
// the encoder three to four times what the graphics after it do: counted in
// the costs, the first figure is within a fifth of the time then left (a
// fifth low, 0.796, beside the hog, where it waited for the costs); by
// seconds of timeline alone it reads a third too high or more. In one, at a
// load of 45 (163.5 s), the export went on at half its speed for 4 s after
// the costs came at 27 s (a longer measure than the others'): read over
// those seconds, the first figure was three quarters too high; read once
// the speed has settled again, it is within a fifth.
TEST(ExportTimeLeft, RecordedExportsOnABusyMachineReadWithinAFifthFromTheFirstFigure) {
    struct Recorded {
        const char* name;
        double duration, done, costsAt;
        double off;  // how far off the first figure may be, counted in the costs
        std::vector<double> parts;
        std::vector<std::pair<double, double>> reported;
    };
    const std::vector<Recorded> exports = {
        {"at a load of 46, the costs 18 s after the button", 200, 182.72, 18.080, 0.2, {6.137, 5.441, 4.252, 1.263, 1.355, 1.404, 1.968, 1.638, 1.531, 2.331, 3.070, 3.893},
         {{0.01, 0.0000}, {6.61, 0.0050}, {7.85, 0.0100}, {11.10, 0.0152}, {12.88, 0.0203}, {14.57, 0.0253}, {16.27, 0.0303},
         {17.70, 0.0353}, {19.05, 0.0405}, {20.74, 0.0457}, {22.01, 0.0507}, {23.24, 0.0558}, {24.42, 0.0610}, {25.58, 0.0660},
         {26.59, 0.0712}, {27.82, 0.0762}, {28.96, 0.0812}, {29.96, 0.0862}, {31.11, 0.0912}, {31.99, 0.0962}, {33.23, 0.1013},
         {34.61, 0.1063}, {35.58, 0.1115}, {36.57, 0.1165}, {37.89, 0.1217}, {39.37, 0.1268}, {40.78, 0.1318}, {42.07, 0.1368},
         {43.16, 0.1418}, {44.72, 0.1468}, {45.75, 0.1518}, {46.96, 0.1570}, {48.47, 0.1620}, {49.71, 0.1672}, {52.30, 0.1722},
         {53.94, 0.1773}, {55.60, 0.1823}, {56.45, 0.1873}, {57.39, 0.1923}, {58.51, 0.1975}, {59.67, 0.2025}, {60.97, 0.2077},
         {61.66, 0.2127}, {62.89, 0.2178}, {64.68, 0.2228}, {65.81, 0.2278}, {67.40, 0.2330}, {68.73, 0.2380}, {69.70, 0.2432},
         {70.67, 0.2482}, {70.96, 0.2533}, {71.32, 0.2583}, {71.65, 0.2633}, {72.22, 0.2683}, {72.74, 0.2733}, {73.13, 0.2783},
         {73.57, 0.2833}, {74.43, 0.2883}, {74.93, 0.2933}, {75.53, 0.2983}, {76.03, 0.3033}, {76.36, 0.3083}, {76.82, 0.3135},
         {77.29, 0.3185}, {77.75, 0.3235}, {78.05, 0.3285}, {78.38, 0.3335}, {78.73, 0.3385}, {79.02, 0.3435}, {79.37, 0.3485},
         {79.66, 0.3535}, {79.93, 0.3585}, {80.24, 0.3637}, {80.57, 0.3687}, {80.86, 0.3738}, {81.23, 0.3788}, {81.60, 0.3840},
         {81.89, 0.3890}, {82.20, 0.3942}, {82.53, 0.3992}, {82.94, 0.4043}, {83.21, 0.4093}, {83.55, 0.4145}, {83.97, 0.4195},
         {84.50, 0.4245}, {85.18, 0.4295}, {85.61, 0.4345}, {86.06, 0.4397}, {86.52, 0.4447}, {86.95, 0.4498}, {87.48, 0.4548},
         {88.01, 0.4600}, {88.63, 0.4650}, {89.18, 0.4702}, {89.62, 0.4752}, {90.45, 0.4803}, {90.87, 0.4853}, {91.59, 0.4905},
         {92.98, 0.4955}, {94.35, 0.5007}, {95.27, 0.5057}, {96.87, 0.5107}, {97.61, 0.5157}, {98.60, 0.5207}, {99.43, 0.5257},
         {100.28, 0.5307}, {100.87, 0.5357}, {101.67, 0.5407}, {102.31, 0.5457}, {102.89, 0.5507}, {103.52, 0.5557}, {104.16, 0.5608},
         {104.71, 0.5658}, {105.29, 0.5710}, {105.81, 0.5760}, {106.44, 0.5812}, {107.00, 0.5862}, {107.63, 0.5913}, {108.10, 0.5963},
         {108.70, 0.6015}, {109.22, 0.6065}, {109.75, 0.6117}, {110.21, 0.6167}, {110.75, 0.6218}, {111.19, 0.6268}, {111.71, 0.6320},
         {112.14, 0.6370}, {112.70, 0.6420}, {113.27, 0.6470}, {113.68, 0.6520}, {114.02, 0.6570}, {114.48, 0.6620}, {114.94, 0.6670},
         {115.42, 0.6720}, {115.84, 0.6770}, {116.30, 0.6820}, {116.85, 0.6870}, {117.22, 0.6920}, {117.51, 0.6970}, {117.99, 0.7020},
         {118.31, 0.7070}, {118.79, 0.7120}, {119.20, 0.7170}, {119.74, 0.7222}, {120.30, 0.7272}, {120.91, 0.7323}, {121.59, 0.7373},
         {122.14, 0.7425}, {123.52, 0.7475}, {124.73, 0.7527}, {126.23, 0.7577}, {127.43, 0.7628}, {128.75, 0.7678}, {130.22, 0.7730},
         {131.61, 0.7780}, {132.54, 0.7832}, {133.90, 0.7882}, {134.65, 0.7933}, {135.98, 0.7983}, {136.75, 0.8035}, {138.18, 0.8085},
         {138.77, 0.8137}, {139.74, 0.8187}, {140.65, 0.8238}, {141.69, 0.8288}, {142.66, 0.8338}, {143.58, 0.8388}, {144.57, 0.8438},
         {145.75, 0.8488}, {146.82, 0.8538}, {148.25, 0.8588}, {149.32, 0.8638}, {150.52, 0.8690}, {151.76, 0.8740}, {152.91, 0.8792},
         {154.82, 0.8842}, {155.86, 0.8893}, {156.88, 0.8943}, {157.87, 0.8995}, {159.03, 0.9045}, {160.66, 0.9097}, {162.11, 0.9147},
         {163.73, 0.9198}, {164.78, 0.9248}, {166.28, 0.9300}, {167.64, 0.9350}, {168.53, 0.9402}, {169.80, 0.9452}, {170.95, 0.9503},
         {171.95, 0.9553}, {173.46, 0.9605}, {174.38, 0.9655}, {175.67, 0.9707}, {176.95, 0.9757}, {177.99, 0.9808}, {179.50, 0.9858},
         {182.72, 1.0000}}},
        {"at a load of 38, the costs 15 s after the button", 200, 173.63, 14.602, 0.2, {5.737, 4.126, 3.849, 1.274, 1.296, 1.303, 2.290, 1.617, 1.492, 2.371, 2.984, 3.221},
         {{0.00, 0.0000}, {5.22, 0.0050}, {7.06, 0.0100}, {9.28, 0.0152}, {11.28, 0.0203}, {12.72, 0.0253}, {14.48, 0.0303},
         {15.55, 0.0353}, {16.72, 0.0405}, {18.18, 0.0457}, {19.64, 0.0507}, {20.89, 0.0558}, {22.33, 0.0610}, {23.44, 0.0660},
         {24.78, 0.0712}, {25.89, 0.0762}, {27.27, 0.0812}, {28.43, 0.0862}, {29.50, 0.0912}, {30.67, 0.0962}, {31.79, 0.1013},
         {33.31, 0.1063}, {34.25, 0.1115}, {35.22, 0.1165}, {36.37, 0.1217}, {37.70, 0.1268}, {39.12, 0.1318}, {40.19, 0.1368},
         {41.03, 0.1418}, {42.33, 0.1468}, {43.33, 0.1518}, {44.48, 0.1570}, {45.50, 0.1620}, {46.42, 0.1672}, {47.66, 0.1722},
         {49.07, 0.1773}, {50.20, 0.1823}, {51.17, 0.1873}, {52.00, 0.1923}, {53.44, 0.1975}, {54.75, 0.2025}, {56.08, 0.2077},
         {56.90, 0.2127}, {57.95, 0.2178}, {59.39, 0.2228}, {60.72, 0.2278}, {61.95, 0.2330}, {63.09, 0.2380}, {64.05, 0.2432},
         {65.00, 0.2482}, {65.50, 0.2533}, {65.92, 0.2583}, {66.30, 0.2633}, {66.70, 0.2683}, {67.08, 0.2733}, {67.49, 0.2783},
         {67.80, 0.2833}, {68.36, 0.2883}, {68.69, 0.2933}, {69.05, 0.2983}, {69.31, 0.3033}, {69.71, 0.3083}, {70.09, 0.3135},
         {70.50, 0.3185}, {70.90, 0.3235}, {71.39, 0.3285}, {71.78, 0.3335}, {72.22, 0.3385}, {72.71, 0.3435}, {73.15, 0.3485},
         {73.56, 0.3535}, {73.97, 0.3585}, {74.32, 0.3637}, {74.81, 0.3687}, {75.22, 0.3738}, {75.69, 0.3788}, {76.13, 0.3840},
         {76.58, 0.3890}, {77.00, 0.3942}, {77.40, 0.3992}, {77.97, 0.4043}, {78.41, 0.4093}, {78.86, 0.4145}, {79.32, 0.4195},
         {79.82, 0.4245}, {80.22, 0.4295}, {80.68, 0.4345}, {81.16, 0.4397}, {81.58, 0.4447}, {82.00, 0.4498}, {82.45, 0.4548},
         {82.95, 0.4600}, {83.41, 0.4650}, {83.76, 0.4702}, {84.14, 0.4752}, {84.65, 0.4803}, {85.04, 0.4853}, {85.71, 0.4905},
         {87.02, 0.4955}, {88.20, 0.5007}, {89.15, 0.5057}, {90.37, 0.5107}, {91.00, 0.5157}, {91.65, 0.5207}, {92.33, 0.5257},
         {93.19, 0.5307}, {93.74, 0.5357}, {94.47, 0.5407}, {95.00, 0.5457}, {95.61, 0.5507}, {96.20, 0.5557}, {96.84, 0.5608},
         {97.36, 0.5658}, {97.85, 0.5710}, {98.30, 0.5760}, {98.82, 0.5812}, {99.25, 0.5862}, {99.69, 0.5913}, {100.02, 0.5963},
         {100.46, 0.6015}, {100.79, 0.6065}, {101.25, 0.6117}, {101.63, 0.6167}, {101.99, 0.6218}, {102.31, 0.6268}, {102.75, 0.6320},
         {103.15, 0.6370}, {103.46, 0.6420}, {103.74, 0.6470}, {104.11, 0.6520}, {104.47, 0.6570}, {104.90, 0.6620}, {105.23, 0.6670},
         {105.61, 0.6720}, {105.95, 0.6770}, {106.32, 0.6820}, {106.73, 0.6870}, {107.15, 0.6920}, {107.50, 0.6970}, {107.87, 0.7020},
         {108.16, 0.7070}, {108.53, 0.7120}, {108.85, 0.7170}, {109.31, 0.7222}, {109.77, 0.7272}, {110.10, 0.7323}, {110.70, 0.7373},
         {111.21, 0.7425}, {112.45, 0.7475}, {113.45, 0.7527}, {114.67, 0.7577}, {115.50, 0.7628}, {116.62, 0.7678}, {117.90, 0.7730},
         {119.46, 0.7780}, {120.45, 0.7832}, {121.58, 0.7882}, {122.25, 0.7933}, {123.19, 0.7983}, {124.29, 0.8035}, {125.50, 0.8085},
         {126.47, 0.8137}, {127.47, 0.8187}, {128.54, 0.8238}, {129.75, 0.8288}, {130.69, 0.8338}, {131.99, 0.8388}, {133.21, 0.8438},
         {134.20, 0.8488}, {135.87, 0.8538}, {137.52, 0.8588}, {138.63, 0.8638}, {139.97, 0.8690}, {141.28, 0.8740}, {143.09, 0.8792},
         {144.47, 0.8842}, {146.35, 0.8893}, {147.34, 0.8943}, {148.89, 0.8995}, {150.49, 0.9045}, {152.17, 0.9097}, {153.46, 0.9147},
         {155.19, 0.9198}, {156.75, 0.9248}, {158.28, 0.9300}, {159.62, 0.9350}, {160.65, 0.9402}, {162.23, 0.9452}, {163.49, 0.9503},
         {164.17, 0.9553}, {165.34, 0.9605}, {166.11, 0.9655}, {167.36, 0.9707}, {168.41, 0.9757}, {169.47, 0.9808}, {170.52, 0.9858},
         {173.63, 1.0000}}},
        {"at a load of 45, the costs 27 s after the button and the export slow for 4 s more", 200, 163.54, 27.018, 0.2, {4.093, 4.346, 4.753, 1.285, 1.315, 1.566, 2.477, 2.115, 1.688, 2.900, 4.321, 4.960},
         {{0.00, 0.0000}, {5.63, 0.0050}, {7.16, 0.0100}, {9.35, 0.0152}, {11.26, 0.0203}, {12.12, 0.0253}, {13.78, 0.0303},
         {15.78, 0.0353}, {17.69, 0.0405}, {18.78, 0.0457}, {20.31, 0.0507}, {21.70, 0.0558}, {23.09, 0.0610}, {24.72, 0.0660},
         {26.06, 0.0712}, {27.07, 0.0762}, {28.78, 0.0812}, {30.32, 0.0862}, {31.35, 0.0912}, {32.15, 0.0962}, {32.84, 0.1013},
         {33.57, 0.1063}, {34.34, 0.1115}, {35.28, 0.1165}, {36.08, 0.1217}, {36.77, 0.1268}, {37.27, 0.1318}, {38.11, 0.1368},
         {39.19, 0.1418}, {39.81, 0.1468}, {40.29, 0.1518}, {41.13, 0.1570}, {42.09, 0.1620}, {42.87, 0.1672}, {43.73, 0.1722},
         {44.65, 0.1773}, {45.53, 0.1823}, {46.49, 0.1873}, {47.78, 0.1923}, {48.98, 0.1975}, {50.06, 0.2025}, {50.89, 0.2077},
         {51.60, 0.2127}, {52.89, 0.2178}, {54.06, 0.2228}, {55.05, 0.2278}, {56.41, 0.2330}, {57.23, 0.2380}, {58.15, 0.2432},
         {58.75, 0.2482}, {59.07, 0.2533}, {59.31, 0.2583}, {59.59, 0.2633}, {59.91, 0.2683}, {60.17, 0.2733}, {60.47, 0.2783},
         {60.84, 0.2833}, {61.13, 0.2883}, {61.44, 0.2933}, {61.70, 0.2983}, {62.06, 0.3033}, {62.41, 0.3083}, {62.74, 0.3135},
         {63.03, 0.3185}, {63.33, 0.3235}, {63.65, 0.3285}, {63.96, 0.3335}, {64.34, 0.3385}, {64.94, 0.3435}, {65.51, 0.3485},
         {65.93, 0.3535}, {66.38, 0.3585}, {66.80, 0.3637}, {67.20, 0.3687}, {67.76, 0.3738}, {68.26, 0.3788}, {68.72, 0.3840},
         {69.22, 0.3890}, {69.59, 0.3942}, {69.97, 0.3992}, {70.40, 0.4043}, {70.84, 0.4093}, {71.30, 0.4145}, {71.67, 0.4195},
         {72.12, 0.4245}, {72.57, 0.4295}, {72.96, 0.4345}, {73.42, 0.4397}, {73.82, 0.4447}, {74.21, 0.4498}, {74.57, 0.4548},
         {75.11, 0.4600}, {75.60, 0.4650}, {76.07, 0.4702}, {76.70, 0.4752}, {77.30, 0.4803}, {77.98, 0.4853}, {78.70, 0.4905},
         {79.94, 0.4955}, {81.54, 0.5007}, {82.06, 0.5057}, {83.25, 0.5107}, {83.82, 0.5157}, {84.51, 0.5207}, {85.26, 0.5257},
         {85.96, 0.5307}, {86.50, 0.5357}, {87.25, 0.5407}, {87.86, 0.5457}, {88.56, 0.5507}, {89.25, 0.5557}, {89.83, 0.5608},
         {90.43, 0.5658}, {91.02, 0.5710}, {91.59, 0.5760}, {92.07, 0.5812}, {92.63, 0.5862}, {93.34, 0.5913}, {93.71, 0.5963},
         {94.57, 0.6015}, {95.08, 0.6065}, {95.64, 0.6117}, {96.11, 0.6167}, {96.58, 0.6218}, {97.14, 0.6268}, {97.67, 0.6320},
         {98.25, 0.6370}, {98.67, 0.6420}, {99.18, 0.6470}, {99.55, 0.6520}, {100.12, 0.6570}, {100.46, 0.6620}, {101.02, 0.6670},
         {101.52, 0.6720}, {101.80, 0.6770}, {102.21, 0.6820}, {102.58, 0.6870}, {103.02, 0.6920}, {103.38, 0.6970}, {103.76, 0.7020},
         {104.07, 0.7070}, {104.49, 0.7120}, {104.84, 0.7170}, {105.33, 0.7222}, {105.80, 0.7272}, {106.36, 0.7323}, {106.89, 0.7373},
         {107.59, 0.7425}, {108.46, 0.7475}, {109.35, 0.7527}, {110.42, 0.7577}, {111.56, 0.7628}, {112.33, 0.7678}, {113.67, 0.7730},
         {115.14, 0.7780}, {115.97, 0.7832}, {117.08, 0.7882}, {117.70, 0.7933}, {119.03, 0.7983}, {119.78, 0.8035}, {120.55, 0.8085},
         {121.65, 0.8137}, {122.75, 0.8187}, {123.94, 0.8238}, {124.73, 0.8288}, {125.62, 0.8338}, {126.84, 0.8388}, {127.56, 0.8438},
         {128.85, 0.8488}, {129.66, 0.8538}, {130.94, 0.8588}, {131.65, 0.8638}, {132.86, 0.8690}, {134.37, 0.8740}, {135.34, 0.8792},
         {136.63, 0.8842}, {137.68, 0.8893}, {139.19, 0.8943}, {140.53, 0.8995}, {142.06, 0.9045}, {143.24, 0.9097}, {144.21, 0.9147},
         {145.48, 0.9198}, {146.65, 0.9248}, {147.94, 0.9300}, {149.12, 0.9350}, {150.05, 0.9402}, {151.13, 0.9452}, {152.36, 0.9503},
         {153.40, 0.9553}, {154.51, 0.9605}, {155.85, 0.9655}, {157.10, 0.9707}, {158.24, 0.9757}, {159.40, 0.9808}, {160.58, 0.9858},
         {163.54, 1.0000}}},
        {"beside a hog on every processor, at a load of 52, the costs 33 s after the button", 100, 167.74, 33.214, 0.21, {4.460, 4.109, 5.169, 1.490, 1.402, 1.445, 3.080, 2.410, 1.932, 3.411, 2.366, 3.547},
         {{0.01, 0.0000}, {6.82, 0.0050}, {7.39, 0.0100}, {8.43, 0.0153}, {9.38, 0.0207}, {11.07, 0.0260}, {12.55, 0.0313},
         {13.97, 0.0363}, {14.89, 0.0413}, {16.01, 0.0467}, {17.14, 0.0520}, {17.95, 0.0573}, {19.05, 0.0627}, {19.99, 0.0677},
         {21.34, 0.0727}, {22.20, 0.0780}, {23.26, 0.0830}, {24.25, 0.0880}, {25.72, 0.0930}, {26.48, 0.0983}, {28.66, 0.1037},
         {29.63, 0.1087}, {30.86, 0.1140}, {32.16, 0.1190}, {32.93, 0.1243}, {33.86, 0.1297}, {34.58, 0.1350}, {35.46, 0.1400},
         {36.11, 0.1453}, {37.24, 0.1507}, {37.89, 0.1557}, {39.16, 0.1610}, {39.58, 0.1660}, {40.23, 0.1710}, {41.22, 0.1760},
         {41.74, 0.1810}, {42.28, 0.1860}, {43.27, 0.1913}, {44.28, 0.1963}, {44.86, 0.2013}, {46.19, 0.2063}, {47.53, 0.2117},
         {48.34, 0.2167}, {48.90, 0.2217}, {50.07, 0.2267}, {50.82, 0.2317}, {52.03, 0.2367}, {52.34, 0.2420}, {53.01, 0.2470},
         {53.24, 0.2520}, {53.47, 0.2570}, {53.77, 0.2620}, {54.10, 0.2670}, {54.53, 0.2720}, {54.92, 0.2773}, {55.23, 0.2823},
         {55.65, 0.2873}, {55.90, 0.2923}, {56.16, 0.2973}, {56.51, 0.3023}, {56.80, 0.3073}, {57.15, 0.3123}, {57.53, 0.3173},
         {58.12, 0.3223}, {58.38, 0.3273}, {58.70, 0.3323}, {59.11, 0.3377}, {59.56, 0.3427}, {59.83, 0.3477}, {60.20, 0.3527},
         {60.72, 0.3580}, {61.04, 0.3630}, {61.37, 0.3680}, {61.63, 0.3730}, {62.01, 0.3783}, {62.31, 0.3833}, {63.27, 0.3883},
         {63.27, 0.3933}, {63.63, 0.3983}, {63.94, 0.4033}, {64.29, 0.4083}, {64.64, 0.4137}, {65.04, 0.4187}, {65.41, 0.4237},
         {65.69, 0.4287}, {66.02, 0.4340}, {66.35, 0.4390}, {66.64, 0.4440}, {66.94, 0.4490}, {67.35, 0.4543}, {67.68, 0.4593},
         {68.00, 0.4643}, {68.29, 0.4693}, {68.90, 0.4747}, {69.65, 0.4797}, {70.04, 0.4847}, {70.58, 0.4897}, {72.38, 0.4947},
         {73.99, 0.4997}, {75.60, 0.5047}, {76.01, 0.5097}, {77.29, 0.5147}, {78.55, 0.5197}, {79.14, 0.5247}, {80.94, 0.5297},
         {81.77, 0.5347}, {82.46, 0.5397}, {82.95, 0.5450}, {83.73, 0.5500}, {84.44, 0.5550}, {84.95, 0.5600}, {85.52, 0.5653},
         {86.31, 0.5703}, {86.70, 0.5753}, {87.49, 0.5803}, {87.95, 0.5857}, {88.48, 0.5907}, {88.89, 0.5957}, {89.40, 0.6007},
         {89.89, 0.6057}, {90.33, 0.6107}, {90.72, 0.6157}, {91.28, 0.6207}, {91.66, 0.6257}, {92.10, 0.6307}, {92.52, 0.6357},
         {93.00, 0.6410}, {93.41, 0.6460}, {93.75, 0.6510}, {94.16, 0.6560}, {94.73, 0.6610}, {95.08, 0.6660}, {95.45, 0.6710},
         {95.95, 0.6760}, {96.39, 0.6810}, {96.81, 0.6860}, {97.18, 0.6910}, {97.53, 0.6960}, {97.94, 0.7010}, {98.36, 0.7060},
         {98.74, 0.7110}, {99.06, 0.7160}, {99.78, 0.7210}, {100.35, 0.7260}, {100.92, 0.7310}, {101.70, 0.7360}, {103.17, 0.7410},
         {103.54, 0.7460}, {105.33, 0.7513}, {106.40, 0.7563}, {107.88, 0.7613}, {108.95, 0.7663}, {111.52, 0.7713}, {111.70, 0.7763},
         {112.63, 0.7813}, {114.13, 0.7863}, {115.30, 0.7913}, {116.09, 0.7963}, {117.80, 0.8013}, {118.88, 0.8067}, {119.88, 0.8117},
         {122.31, 0.8167}, {123.01, 0.8217}, {124.26, 0.8270}, {125.54, 0.8320}, {127.71, 0.8370}, {129.04, 0.8420}, {129.60, 0.8473},
         {130.85, 0.8523}, {131.79, 0.8573}, {132.83, 0.8623}, {133.43, 0.8677}, {134.81, 0.8727}, {135.62, 0.8777}, {136.92, 0.8827},
         {138.84, 0.8880}, {139.43, 0.8930}, {140.17, 0.8980}, {141.15, 0.9030}, {142.89, 0.9083}, {143.87, 0.9133}, {144.56, 0.9183},
         {145.73, 0.9233}, {147.31, 0.9287}, {148.36, 0.9337}, {148.97, 0.9387}, {149.99, 0.9437}, {151.64, 0.9490}, {153.29, 0.9540},
         {154.05, 0.9590}, {155.63, 0.9640}, {156.62, 0.9690}, {158.62, 0.9740}, {167.73, 1.0000}}},
    };
    for (const Recorded& r : exports) {
        const ExportCost measured{.duration = r.duration, .parts = r.parts};
        const auto share = [measured](double progress) { return measured.likelyShareUpTo(progress * measured.duration); };
        for (const bool costs : {true, false}) {
            SCOPED_TRACE(::testing::Message() << r.name << (costs ? ", with the costs" : ", by seconds alone"));
            TimeLeftEstimate estimate;
            estimate.start();
            if (costs) estimate.expectCosts();
            std::optional<double> first;
            bool given = false;
            for (const auto& [at, progress] : r.reported) {
                if (costs && !given && at >= r.costsAt) {
                    given = true;
                    estimate.setCosts(share);
                }
                estimate.sample(at, progress);
                if (const auto left = estimate.reading(at)) {
                    first = *left / (r.done - at);
                    break;
                }
            }
            ASSERT_TRUE(first);
            if (costs) {
                EXPECT_NEAR(*first, 1, r.off);
            } else {
                EXPECT_GT(*first, 1.3);
            }
        }
    }
}

// Exports of the edit of four shots (grain, sharp moving graphics, a
// cellular pattern, a fractal zoom) with dissolves, titles and music, H.264
// Master, as they came in (every report, 0.5 %), with the cost of each
// stretch as it was measured beside them: one on a machine others kept at a
// load of about 21, whose share for the export held (200 s of timeline),
// and two of 100 s beside `stress-ng --cpu 15` in a session of its own, at a
// load of 40, the measure reading each dissolve and title too. Every figure
// from the first on, while 10 s or more are left, is within what the export
// allowed: a fifth where the share held; beside the hog, where what the
// grain was measured to cost against the rest swung by a fifth from one
// export to the next, three tenths (one read 0.71 of the time left over its
// middle, the other 1.25 just after its first figure). And one of 100 s
// from one camera (its four shots the same grain over slow gradients),
// beside the hog at a load of 56 to 73, 191.4 s from the button to done, whose
// measure took 43 s: read from the speed beside the measure, at 42 s, by
// seconds of timeline alone, its first figure was half as much again too
// high (1.57); waiting for the costs, every figure is within a fifth.
TEST(ExportTimeLeft, RecordedExportsReadEveryFigureWithinWhatTheirMeasureAllowed) {
    struct Recorded {
        const char* name;
        double duration, done, costsAt;
        double within;  // how far off every figure may be
        std::vector<double> parts;
        std::vector<std::pair<double, double>> reported;
    };
    const std::vector<Recorded> exports = {
        {"quiet, at a load of 21: 86.4 s", 200, 86.39, 9.710, 0.2, {4.677, 5.274, 4.630, 1.031, 1.271, 1.789, 2.384, 1.887, 1.621, 3.129, 4.228, 5.474},
         {{0.00, 0.0000}, {2.86, 0.0050}, {3.64, 0.0100}, {4.46, 0.0152}, {5.19, 0.0203}, {5.94, 0.0253},
         {6.95, 0.0303}, {7.76, 0.0353}, {8.84, 0.0405}, {9.68, 0.0457}, {10.35, 0.0507}, {10.99, 0.0558},
         {11.54, 0.0610}, {12.12, 0.0660}, {12.67, 0.0712}, {13.27, 0.0762}, {13.83, 0.0812}, {14.38, 0.0862},
         {14.85, 0.0912}, {15.26, 0.0962}, {15.84, 0.1013}, {16.36, 0.1063}, {16.97, 0.1115}, {17.42, 0.1165},
         {17.90, 0.1217}, {18.38, 0.1268}, {18.99, 0.1318}, {19.55, 0.1368}, {20.08, 0.1418}, {20.78, 0.1468},
         {21.28, 0.1518}, {21.70, 0.1570}, {22.20, 0.1620}, {22.67, 0.1672}, {23.29, 0.1722}, {23.71, 0.1773},
         {24.18, 0.1823}, {24.78, 0.1873}, {25.34, 0.1923}, {25.85, 0.1975}, {26.26, 0.2025}, {26.72, 0.2077},
         {27.38, 0.2127}, {28.02, 0.2178}, {28.66, 0.2228}, {29.11, 0.2278}, {29.72, 0.2330}, {30.32, 0.2380},
         {31.05, 0.2432}, {31.42, 0.2482}, {31.64, 0.2533}, {31.88, 0.2583}, {32.07, 0.2633}, {32.28, 0.2683},
         {32.46, 0.2733}, {32.68, 0.2783}, {32.90, 0.2833}, {33.09, 0.2883}, {33.30, 0.2933}, {33.51, 0.2983},
         {33.70, 0.3033}, {33.91, 0.3083}, {34.11, 0.3135}, {34.35, 0.3185}, {34.55, 0.3235}, {34.75, 0.3285},
         {34.97, 0.3335}, {35.17, 0.3385}, {35.37, 0.3435}, {35.58, 0.3485}, {35.79, 0.3535}, {36.01, 0.3585},
         {36.26, 0.3637}, {36.46, 0.3687}, {36.65, 0.3738}, {36.87, 0.3788}, {37.09, 0.3840}, {37.29, 0.3890},
         {37.51, 0.3942}, {37.70, 0.3992}, {37.90, 0.4043}, {38.10, 0.4093}, {38.32, 0.4145}, {38.56, 0.4195},
         {38.77, 0.4245}, {38.97, 0.4295}, {39.18, 0.4345}, {39.40, 0.4397}, {39.60, 0.4447}, {39.80, 0.4498},
         {40.02, 0.4548}, {40.23, 0.4600}, {40.41, 0.4650}, {40.61, 0.4702}, {40.83, 0.4752}, {41.09, 0.4803},
         {41.34, 0.4853}, {41.62, 0.4905}, {42.28, 0.4955}, {42.85, 0.5007}, {43.19, 0.5057}, {43.59, 0.5107},
         {44.06, 0.5157}, {44.58, 0.5207}, {44.87, 0.5257}, {45.24, 0.5307}, {45.65, 0.5357}, {46.00, 0.5407},
         {46.32, 0.5457}, {46.60, 0.5507}, {46.95, 0.5557}, {47.30, 0.5608}, {47.60, 0.5658}, {47.96, 0.5710},
         {48.25, 0.5760}, {48.56, 0.5812}, {48.83, 0.5862}, {49.16, 0.5913}, {49.48, 0.5963}, {49.77, 0.6015},
         {50.09, 0.6065}, {50.44, 0.6117}, {50.72, 0.6167}, {51.05, 0.6218}, {51.28, 0.6268}, {51.62, 0.6320},
         {51.88, 0.6370}, {52.17, 0.6420}, {52.44, 0.6470}, {52.68, 0.6520}, {52.93, 0.6570}, {53.16, 0.6620},
         {53.39, 0.6670}, {53.65, 0.6720}, {53.93, 0.6770}, {54.14, 0.6820}, {54.42, 0.6870}, {54.67, 0.6920},
         {54.94, 0.6970}, {55.20, 0.7020}, {55.46, 0.7070}, {55.64, 0.7120}, {55.84, 0.7170}, {56.11, 0.7222},
         {56.40, 0.7272}, {56.70, 0.7323}, {57.06, 0.7373}, {57.52, 0.7425}, {58.26, 0.7475}, {58.95, 0.7527},
         {59.74, 0.7577}, {60.38, 0.7628}, {60.98, 0.7678}, {61.70, 0.7730}, {62.54, 0.7780}, {62.94, 0.7832},
         {63.71, 0.7882}, {64.07, 0.7933}, {64.81, 0.7983}, {65.23, 0.8035}, {65.71, 0.8085}, {66.14, 0.8137},
         {66.71, 0.8187}, {67.23, 0.8238}, {67.53, 0.8288}, {67.90, 0.8338}, {68.52, 0.8388}, {68.88, 0.8438},
         {69.45, 0.8488}, {69.83, 0.8538}, {70.39, 0.8588}, {70.82, 0.8638}, {71.44, 0.8690}, {72.13, 0.8740},
         {72.61, 0.8792}, {73.27, 0.8842}, {73.80, 0.8893}, {74.53, 0.8943}, {75.06, 0.8995}, {75.72, 0.9045},
         {76.34, 0.9097}, {77.14, 0.9147}, {77.74, 0.9198}, {78.35, 0.9248}, {78.85, 0.9300}, {79.50, 0.9350},
         {80.00, 0.9402}, {80.48, 0.9452}, {80.92, 0.9503}, {81.42, 0.9553}, {82.09, 0.9605}, {82.68, 0.9655},
         {83.25, 0.9707}, {83.82, 0.9757}, {84.39, 0.9808}, {85.03, 0.9858}, {86.39, 1.0000}}},
        {"beside the hog, the costs 31 s after the button", 100, 106.62, 31.063, 0.3, {5.018, 4.032, 4.218, 1.282, 1.299, 1.784, 2.742, 1.971, 2.291, 3.236, 2.331, 3.888},
         {{0.00, 0.0000}, {5.28, 0.0050}, {5.96, 0.0100}, {6.46, 0.0153}, {7.11, 0.0207}, {8.39, 0.0260},
         {10.11, 0.0313}, {10.30, 0.0363}, {10.90, 0.0413}, {11.88, 0.0467}, {12.96, 0.0520}, {13.30, 0.0573},
         {14.51, 0.0627}, {15.73, 0.0677}, {16.99, 0.0727}, {18.72, 0.0780}, {19.56, 0.0830}, {20.18, 0.0880},
         {21.58, 0.0930}, {22.37, 0.0983}, {24.24, 0.1037}, {24.76, 0.1087}, {25.91, 0.1140}, {26.34, 0.1190},
         {27.37, 0.1243}, {28.72, 0.1297}, {29.09, 0.1350}, {30.10, 0.1400}, {30.52, 0.1453}, {31.66, 0.1507},
         {31.91, 0.1557}, {32.54, 0.1610}, {32.89, 0.1660}, {33.39, 0.1710}, {33.74, 0.1760}, {34.35, 0.1810},
         {34.80, 0.1860}, {35.37, 0.1913}, {35.75, 0.1963}, {36.66, 0.2013}, {37.44, 0.2063}, {37.70, 0.2117},
         {38.69, 0.2167}, {38.96, 0.2217}, {39.94, 0.2267}, {40.31, 0.2317}, {41.01, 0.2367}, {41.61, 0.2420},
         {41.97, 0.2470}, {42.37, 0.2520}, {42.61, 0.2570}, {42.98, 0.2620}, {43.20, 0.2670}, {43.41, 0.2720},
         {43.69, 0.2773}, {43.98, 0.2823}, {44.16, 0.2873}, {44.28, 0.2923}, {44.52, 0.2973}, {44.80, 0.3023},
         {44.98, 0.3073}, {45.17, 0.3123}, {45.48, 0.3173}, {45.70, 0.3223}, {45.95, 0.3273}, {46.13, 0.3323},
         {46.35, 0.3377}, {46.54, 0.3427}, {46.76, 0.3477}, {46.88, 0.3527}, {47.15, 0.3580}, {47.41, 0.3630},
         {47.70, 0.3680}, {47.88, 0.3730}, {48.06, 0.3783}, {48.35, 0.3833}, {48.56, 0.3883}, {48.85, 0.3933},
         {49.05, 0.3983}, {49.25, 0.4033}, {49.41, 0.4083}, {49.58, 0.4137}, {49.78, 0.4187}, {50.01, 0.4237},
         {50.26, 0.4287}, {50.47, 0.4340}, {50.92, 0.4390}, {51.07, 0.4440}, {51.41, 0.4490}, {51.78, 0.4543},
         {52.15, 0.4593}, {52.53, 0.4643}, {52.72, 0.4693}, {53.04, 0.4747}, {53.47, 0.4797}, {53.84, 0.4847},
         {54.10, 0.4897}, {55.05, 0.4947}, {55.51, 0.4997}, {56.24, 0.5047}, {57.12, 0.5097}, {57.80, 0.5147},
         {58.27, 0.5197}, {59.60, 0.5247}, {59.94, 0.5297}, {60.24, 0.5347}, {60.74, 0.5397}, {61.13, 0.5450},
         {61.59, 0.5500}, {61.93, 0.5550}, {62.61, 0.5600}, {62.99, 0.5653}, {63.39, 0.5703}, {63.72, 0.5753},
         {64.08, 0.5803}, {64.66, 0.5857}, {64.89, 0.5907}, {65.31, 0.5957}, {65.57, 0.6007}, {65.95, 0.6057},
         {66.27, 0.6107}, {66.67, 0.6157}, {67.00, 0.6207}, {67.27, 0.6257}, {67.67, 0.6307}, {67.95, 0.6357},
         {68.30, 0.6410}, {68.56, 0.6460}, {68.89, 0.6510}, {69.15, 0.6560}, {69.42, 0.6610}, {69.78, 0.6660},
         {70.08, 0.6710}, {70.36, 0.6760}, {70.70, 0.6810}, {70.92, 0.6860}, {71.42, 0.6910}, {71.63, 0.6960},
         {72.09, 0.7010}, {72.55, 0.7060}, {72.93, 0.7110}, {73.35, 0.7160}, {73.75, 0.7210}, {74.17, 0.7260},
         {74.55, 0.7310}, {75.08, 0.7360}, {75.88, 0.7410}, {77.70, 0.7460}, {78.40, 0.7513}, {78.93, 0.7563},
         {79.92, 0.7613}, {80.97, 0.7663}, {81.38, 0.7713}, {82.40, 0.7763}, {83.17, 0.7813}, {84.36, 0.7863},
         {84.63, 0.7913}, {85.31, 0.7963}, {85.92, 0.8013}, {86.94, 0.8067}, {87.08, 0.8117}, {87.69, 0.8167},
         {88.32, 0.8217}, {89.01, 0.8270}, {89.40, 0.8320}, {89.91, 0.8370}, {90.48, 0.8420}, {91.21, 0.8473},
         {91.70, 0.8523}, {91.97, 0.8573}, {92.61, 0.8623}, {92.91, 0.8677}, {93.35, 0.8727}, {93.79, 0.8777},
         {94.43, 0.8827}, {94.61, 0.8880}, {95.09, 0.8930}, {95.46, 0.8980}, {95.89, 0.9030}, {96.51, 0.9083},
         {96.88, 0.9133}, {97.21, 0.9183}, {97.77, 0.9233}, {98.69, 0.9287}, {98.91, 0.9337}, {99.47, 0.9387},
         {100.14, 0.9437}, {101.02, 0.9490}, {101.36, 0.9540}, {101.96, 0.9590}, {102.72, 0.9640}, {103.17, 0.9690},
         {104.03, 0.9740}, {106.59, 1.0000}}},
        {"beside the hog, the costs 30 s after the button", 100, 106.19, 30.081, 0.3, {4.072, 4.209, 3.551, 1.490, 1.330, 1.728, 2.628, 2.211, 2.378, 3.285, 2.570, 3.571},
         {{0.00, 0.0000}, {5.16, 0.0050}, {5.84, 0.0100}, {6.58, 0.0153}, {8.02, 0.0207}, {9.79, 0.0260},
         {12.22, 0.0313}, {12.83, 0.0363}, {13.53, 0.0413}, {14.27, 0.0467}, {15.93, 0.0520}, {16.55, 0.0573},
         {18.21, 0.0627}, {18.71, 0.0677}, {19.93, 0.0727}, {21.48, 0.0780}, {22.61, 0.0830}, {23.30, 0.0880},
         {24.30, 0.0930}, {25.65, 0.0983}, {26.47, 0.1037}, {27.26, 0.1087}, {28.20, 0.1140}, {29.20, 0.1190},
         {29.97, 0.1243}, {31.09, 0.1297}, {31.43, 0.1350}, {32.42, 0.1400}, {32.86, 0.1453}, {33.75, 0.1507},
         {34.34, 0.1557}, {35.02, 0.1610}, {35.28, 0.1660}, {35.93, 0.1710}, {36.33, 0.1760}, {37.35, 0.1810},
         {37.81, 0.1860}, {38.48, 0.1913}, {39.38, 0.1963}, {39.94, 0.2013}, {40.80, 0.2063}, {41.32, 0.2117},
         {42.17, 0.2167}, {42.39, 0.2217}, {43.50, 0.2267}, {43.76, 0.2317}, {44.49, 0.2367}, {45.10, 0.2420},
         {45.59, 0.2470}, {45.78, 0.2520}, {45.94, 0.2570}, {46.15, 0.2620}, {46.33, 0.2670}, {46.56, 0.2720},
         {46.80, 0.2773}, {47.08, 0.2823}, {47.25, 0.2873}, {47.42, 0.2923}, {47.59, 0.2973}, {47.78, 0.3023},
         {47.98, 0.3073}, {48.15, 0.3123}, {48.51, 0.3173}, {48.69, 0.3223}, {48.91, 0.3273}, {49.10, 0.3323},
         {49.35, 0.3377}, {49.55, 0.3427}, {49.70, 0.3477}, {49.90, 0.3527}, {50.20, 0.3580}, {50.50, 0.3630},
         {50.66, 0.3680}, {50.88, 0.3730}, {51.15, 0.3783}, {51.33, 0.3833}, {51.54, 0.3883}, {51.73, 0.3933},
         {51.90, 0.3983}, {52.24, 0.4033}, {52.43, 0.4083}, {52.60, 0.4137}, {52.79, 0.4187}, {53.08, 0.4237},
         {53.29, 0.4287}, {53.58, 0.4340}, {53.92, 0.4390}, {54.21, 0.4440}, {54.37, 0.4490}, {54.59, 0.4543},
         {54.91, 0.4593}, {55.15, 0.4643}, {55.36, 0.4693}, {55.67, 0.4747}, {56.18, 0.4797}, {56.52, 0.4847},
         {56.80, 0.4897}, {57.87, 0.4947}, {58.18, 0.4997}, {58.99, 0.5047}, {59.51, 0.5097}, {59.95, 0.5147},
         {60.52, 0.5197}, {60.76, 0.5247}, {61.38, 0.5297}, {61.61, 0.5347}, {62.23, 0.5397}, {62.49, 0.5450},
         {63.17, 0.5500}, {63.37, 0.5550}, {63.88, 0.5600}, {64.31, 0.5653}, {64.66, 0.5703}, {64.98, 0.5753},
         {65.28, 0.5803}, {65.64, 0.5857}, {66.07, 0.5907}, {66.30, 0.5957}, {66.66, 0.6007}, {66.95, 0.6057},
         {67.30, 0.6107}, {67.56, 0.6157}, {67.93, 0.6207}, {68.21, 0.6257}, {68.62, 0.6307}, {68.83, 0.6357},
         {69.20, 0.6410}, {69.49, 0.6460}, {69.73, 0.6510}, {70.17, 0.6560}, {70.49, 0.6610}, {70.83, 0.6660},
         {71.15, 0.6710}, {71.56, 0.6760}, {71.75, 0.6810}, {72.07, 0.6860}, {72.56, 0.6910}, {72.83, 0.6960},
         {73.19, 0.7010}, {73.62, 0.7060}, {74.19, 0.7110}, {74.37, 0.7160}, {74.75, 0.7210}, {75.09, 0.7260},
         {75.57, 0.7310}, {75.92, 0.7360}, {76.89, 0.7410}, {78.26, 0.7460}, {78.90, 0.7513}, {79.47, 0.7563},
         {79.87, 0.7613}, {81.05, 0.7663}, {81.25, 0.7713}, {82.00, 0.7763}, {82.76, 0.7813}, {83.76, 0.7863},
         {83.97, 0.7913}, {84.79, 0.7963}, {85.36, 0.8013}, {86.57, 0.8067}, {86.88, 0.8117}, {87.59, 0.8167},
         {88.02, 0.8217}, {88.65, 0.8270}, {89.06, 0.8320}, {89.48, 0.8370}, {90.01, 0.8420}, {90.50, 0.8473},
         {90.96, 0.8523}, {91.28, 0.8573}, {91.75, 0.8623}, {92.05, 0.8677}, {92.50, 0.8727}, {92.74, 0.8777},
         {93.38, 0.8827}, {93.76, 0.8880}, {94.20, 0.8930}, {94.81, 0.8980}, {95.00, 0.9030}, {95.53, 0.9083},
         {96.00, 0.9133}, {96.55, 0.9183}, {96.83, 0.9233}, {97.75, 0.9287}, {98.19, 0.9337}, {98.64, 0.9387},
         {99.33, 0.9437}, {100.24, 0.9490}, {100.57, 0.9540}, {101.17, 0.9590}, {102.02, 0.9640}, {102.52, 0.9690},
         {103.20, 0.9740}, {106.19, 1.0000}}},
        {"one camera's grain beside the hog, the costs 43.6 s after the button", 100, 191.35, 43.597, 0.2,
         {5.517, 3.809, 4.034, 3.626, 4.338, 3.501, 4.000, 3.880, 3.620, 4.124, 3.626, 4.665},
         {{0.00, 0.0000}, {8.86, 0.0050}, {9.87, 0.0100}, {10.60, 0.0153}, {11.39, 0.0207}, {13.82, 0.0260},
         {15.60, 0.0313}, {17.37, 0.0363}, {19.04, 0.0413}, {20.25, 0.0467}, {21.60, 0.0520}, {23.01, 0.0573},
         {25.85, 0.0627}, {26.76, 0.0677}, {28.05, 0.0727}, {28.72, 0.0780}, {30.85, 0.0830}, {31.31, 0.0880},
         {33.71, 0.0930}, {34.88, 0.0983}, {36.77, 0.1037}, {37.58, 0.1087}, {39.23, 0.1140}, {40.33, 0.1190},
         {42.08, 0.1243}, {43.31, 0.1297}, {44.19, 0.1350}, {45.09, 0.1400}, {45.81, 0.1453}, {46.94, 0.1507},
         {47.65, 0.1557}, {48.45, 0.1610}, {49.30, 0.1660}, {50.22, 0.1710}, {51.18, 0.1760}, {51.94, 0.1810},
         {53.47, 0.1860}, {53.99, 0.1913}, {56.03, 0.1963}, {56.32, 0.2013}, {57.53, 0.2063}, {58.19, 0.2117},
         {59.42, 0.2167}, {60.24, 0.2217}, {61.29, 0.2267}, {61.78, 0.2317}, {62.84, 0.2367}, {63.51, 0.2420},
         {64.08, 0.2470}, {65.06, 0.2520}, {65.71, 0.2570}, {68.15, 0.2620}, {68.44, 0.2670}, {69.61, 0.2720},
         {70.07, 0.2773}, {71.20, 0.2823}, {72.30, 0.2873}, {73.55, 0.2923}, {73.96, 0.2973}, {74.65, 0.3023},
         {75.51, 0.3073}, {76.23, 0.3123}, {77.50, 0.3173}, {78.17, 0.3223}, {78.89, 0.3273}, {80.12, 0.3323},
         {81.10, 0.3377}, {81.94, 0.3427}, {82.49, 0.3477}, {83.66, 0.3527}, {84.31, 0.3580}, {85.46, 0.3630},
         {86.31, 0.3680}, {87.48, 0.3730}, {88.49, 0.3783}, {89.66, 0.3833}, {90.75, 0.3883}, {91.28, 0.3933},
         {91.92, 0.3983}, {92.23, 0.4033}, {93.30, 0.4083}, {94.02, 0.4137}, {95.32, 0.4187}, {95.92, 0.4237},
         {96.86, 0.4287}, {97.59, 0.4340}, {97.98, 0.4390}, {98.69, 0.4440}, {99.58, 0.4490}, {100.02, 0.4543},
         {101.27, 0.4593}, {101.82, 0.4643}, {103.02, 0.4693}, {103.67, 0.4747}, {104.43, 0.4797}, {105.00, 0.4847},
         {105.31, 0.4897}, {106.21, 0.4947}, {106.72, 0.4997}, {107.59, 0.5047}, {108.65, 0.5097}, {109.29, 0.5147},
         {110.02, 0.5197}, {110.75, 0.5247}, {111.56, 0.5297}, {112.35, 0.5347}, {113.18, 0.5397}, {114.08, 0.5450},
         {114.46, 0.5500}, {114.96, 0.5550}, {115.82, 0.5600}, {116.65, 0.5653}, {117.65, 0.5703}, {118.36, 0.5753},
         {119.21, 0.5803}, {119.66, 0.5857}, {120.61, 0.5907}, {121.21, 0.5957}, {122.17, 0.6007}, {122.78, 0.6057},
         {123.81, 0.6107}, {124.33, 0.6157}, {125.11, 0.6207}, {126.42, 0.6257}, {126.90, 0.6307}, {127.34, 0.6357},
         {128.39, 0.6410}, {128.85, 0.6460}, {129.64, 0.6510}, {130.60, 0.6560}, {131.65, 0.6610}, {132.18, 0.6660},
         {133.14, 0.6710}, {133.97, 0.6760}, {134.87, 0.6810}, {135.70, 0.6860}, {136.44, 0.6910}, {137.16, 0.6960},
         {138.12, 0.7010}, {138.87, 0.7060}, {139.73, 0.7110}, {140.45, 0.7160}, {140.83, 0.7210}, {142.06, 0.7260},
         {142.68, 0.7310}, {143.71, 0.7360}, {144.11, 0.7410}, {144.91, 0.7460}, {146.40, 0.7513}, {146.97, 0.7563},
         {148.08, 0.7613}, {148.97, 0.7663}, {149.76, 0.7713}, {150.27, 0.7763}, {151.20, 0.7813}, {152.19, 0.7863},
         {153.34, 0.7913}, {153.86, 0.7963}, {155.18, 0.8013}, {156.25, 0.8067}, {157.02, 0.8117}, {157.68, 0.8167},
         {158.65, 0.8217}, {159.77, 0.8270}, {160.90, 0.8320}, {161.74, 0.8370}, {162.74, 0.8420}, {163.38, 0.8473},
         {164.61, 0.8523}, {165.78, 0.8573}, {166.88, 0.8623}, {167.73, 0.8677}, {169.26, 0.8727}, {170.44, 0.8777},
         {171.36, 0.8827}, {172.25, 0.8880}, {172.67, 0.8930}, {173.58, 0.8980}, {174.32, 0.9030}, {175.66, 0.9083},
         {176.68, 0.9133}, {177.57, 0.9183}, {178.56, 0.9233}, {178.99, 0.9287}, {179.46, 0.9337}, {180.66, 0.9387},
         {181.41, 0.9437}, {182.97, 0.9490}, {184.02, 0.9540}, {184.99, 0.9590}, {185.63, 0.9640}, {185.84, 0.9690},
         {186.76, 0.9740}, {191.35, 1.0000}}},
    };
    for (const Recorded& r : exports) {
        SCOPED_TRACE(r.name);
        const ExportCost measured{.duration = r.duration, .parts = r.parts};
        TimeLeftEstimate estimate;
        estimate.start();
        estimate.expectCosts();
        bool given = false;
        int figures = 0;
        for (const auto& [at, progress] : r.reported) {
            if (!given && at >= r.costsAt) {
                given = true;
                estimate.setCosts([measured](double p) { return measured.likelyShareUpTo(p * measured.duration); });
            }
            estimate.sample(at, progress);
            const auto left = estimate.reading(at);
            if (!left || r.done - at < 10) continue;
            ++figures;
            EXPECT_NEAR(*left / (r.done - at), 1, r.within) << "at " << at << " s: " << *left << " for " << r.done - at;
        }
        EXPECT_GT(figures, 100) << "a figure from early on";
    }
}

// Two exports of the same edit of four shots, 200 s of it, H.264 Master,
// as they came in (every report, 0.5 %), on a machine others kept at a load
// of 22 to 44 (122.5 and 153.3 s from the button to done), each of its
// twelve stretches costed by the seconds the export took to write it (the
// first from its second picture on: its start is the encoder's warm-up),
// handed over when the measure beside it had come (18.2 and 23.1 s after
// the button).
// With every cost known so, what is left of the figures' error is the fit's
// own: fitted to the running totals since the speed settled, the rate per
// second of timeline took on what the early stretches went off the line,
// and over the second half, where the fractal zoom costs the most, the
// figures read a quarter low (0.76, 0.77); fitted step by step once the
// stretch is half a minute long, every figure from half a minute after the
// first on is within 0.15 of the time then left.
TEST(ExportTimeLeft, WithEveryStretchCostedByItsTimeWrittenTheFitItselfReadsTrue) {
    struct Recorded {
        const char* name;
        double done, costsAt;
        std::vector<std::pair<double, double>> reported;
    };
    const std::vector<Recorded> exports = {
        {"at a load of 22 to 35, 122.5 s", 122.52, 18.166,
         {{0.00, 0.0000}, {4.12, 0.0050}, {5.50, 0.0100}, {6.93, 0.0152}, {7.83, 0.0203}, {8.40, 0.0253},
         {9.27, 0.0303}, {10.75, 0.0353}, {12.13, 0.0405}, {13.04, 0.0457}, {14.29, 0.0507}, {15.47, 0.0558},
         {16.34, 0.0610}, {17.57, 0.0660}, {18.21, 0.0712}, {18.73, 0.0762}, {19.25, 0.0812}, {19.77, 0.0862},
         {20.26, 0.0912}, {20.71, 0.0962}, {21.21, 0.1013}, {21.74, 0.1063}, {22.41, 0.1115}, {23.01, 0.1165},
         {23.68, 0.1217}, {24.15, 0.1268}, {24.86, 0.1318}, {25.48, 0.1368}, {26.24, 0.1418}, {26.83, 0.1468},
         {27.22, 0.1518}, {27.89, 0.1570}, {28.61, 0.1620}, {29.29, 0.1672}, {30.01, 0.1722}, {30.96, 0.1773},
         {31.86, 0.1823}, {32.68, 0.1873}, {33.35, 0.1923}, {34.04, 0.1975}, {34.76, 0.2025}, {35.51, 0.2077},
         {36.46, 0.2127}, {37.44, 0.2178}, {38.25, 0.2228}, {38.93, 0.2278}, {39.64, 0.2330}, {40.38, 0.2380},
         {41.16, 0.2432}, {41.60, 0.2482}, {42.07, 0.2533}, {42.55, 0.2583}, {43.09, 0.2633}, {43.50, 0.2683},
         {43.79, 0.2733}, {44.09, 0.2783}, {44.32, 0.2833}, {44.59, 0.2883}, {44.86, 0.2933}, {45.17, 0.2983},
         {45.44, 0.3033}, {45.75, 0.3083}, {46.02, 0.3135}, {46.34, 0.3185}, {46.66, 0.3235}, {46.93, 0.3285},
         {47.19, 0.3335}, {47.51, 0.3385}, {47.85, 0.3435}, {48.26, 0.3485}, {48.62, 0.3535}, {49.01, 0.3585},
         {49.47, 0.3637}, {49.82, 0.3687}, {50.17, 0.3738}, {50.48, 0.3788}, {50.85, 0.3840}, {51.14, 0.3890},
         {51.43, 0.3942}, {51.74, 0.3992}, {52.09, 0.4043}, {52.35, 0.4093}, {52.63, 0.4145}, {52.89, 0.4195},
         {53.24, 0.4245}, {53.55, 0.4295}, {53.89, 0.4345}, {54.28, 0.4397}, {54.66, 0.4447}, {55.02, 0.4498},
         {55.37, 0.4548}, {55.73, 0.4600}, {56.03, 0.4650}, {56.36, 0.4702}, {56.73, 0.4752}, {57.14, 0.4803},
         {57.52, 0.4853}, {57.97, 0.4905}, {58.88, 0.4955}, {59.84, 0.5007}, {60.60, 0.5057}, {61.42, 0.5107},
         {61.72, 0.5157}, {62.22, 0.5207}, {62.66, 0.5257}, {63.05, 0.5307}, {63.43, 0.5357}, {63.84, 0.5407},
         {64.20, 0.5457}, {64.59, 0.5507}, {64.99, 0.5557}, {65.35, 0.5608}, {66.00, 0.5658}, {66.62, 0.5710},
         {67.23, 0.5760}, {67.81, 0.5812}, {68.30, 0.5862}, {68.70, 0.5913}, {69.06, 0.5963}, {69.41, 0.6015},
         {69.74, 0.6065}, {70.05, 0.6117}, {70.41, 0.6167}, {70.83, 0.6218}, {71.10, 0.6268}, {71.44, 0.6320},
         {71.78, 0.6370}, {72.09, 0.6420}, {72.43, 0.6470}, {72.79, 0.6520}, {73.19, 0.6570}, {73.55, 0.6620},
         {74.16, 0.6670}, {74.84, 0.6720}, {75.43, 0.6770}, {76.10, 0.6820}, {76.52, 0.6870}, {77.07, 0.6920},
         {77.51, 0.6970}, {77.92, 0.7020}, {78.30, 0.7070}, {78.80, 0.7120}, {79.21, 0.7170}, {79.74, 0.7222},
         {80.37, 0.7272}, {80.94, 0.7323}, {82.12, 0.7373}, {83.46, 0.7425}, {84.77, 0.7475}, {85.82, 0.7527},
         {86.88, 0.7577}, {87.67, 0.7628}, {88.36, 0.7678}, {89.34, 0.7730}, {90.65, 0.7780}, {91.06, 0.7832},
         {91.85, 0.7882}, {92.40, 0.7933}, {92.84, 0.7983}, {93.38, 0.8035}, {93.92, 0.8085}, {94.43, 0.8137},
         {95.04, 0.8187}, {95.72, 0.8238}, {96.15, 0.8288}, {96.74, 0.8338}, {97.62, 0.8388}, {98.04, 0.8438},
         {98.55, 0.8488}, {99.04, 0.8538}, {99.82, 0.8588}, {100.33, 0.8638}, {101.03, 0.8690}, {101.71, 0.8740},
         {102.22, 0.8792}, {102.95, 0.8842}, {103.47, 0.8893}, {104.17, 0.8943}, {104.71, 0.8995}, {105.28, 0.9045},
         {106.00, 0.9097}, {106.65, 0.9147}, {107.39, 0.9198}, {108.15, 0.9248}, {108.97, 0.9300}, {109.93, 0.9350},
         {110.89, 0.9402}, {111.61, 0.9452}, {112.72, 0.9503}, {113.42, 0.9553}, {114.59, 0.9605}, {115.60, 0.9655},
         {116.64, 0.9707}, {117.76, 0.9757}, {118.74, 0.9808}, {119.92, 0.9858}, {122.45, 1.0000}}},
        {"at a load of 33 to 35, 153.3 s", 153.27, 23.136,
         {{0.00, 0.0000}, {4.54, 0.0050}, {5.56, 0.0100}, {7.25, 0.0152}, {8.75, 0.0203}, {9.80, 0.0253},
         {11.73, 0.0303}, {13.77, 0.0353}, {15.21, 0.0405}, {16.31, 0.0457}, {17.41, 0.0507}, {18.80, 0.0558},
         {19.94, 0.0610}, {21.35, 0.0660}, {22.38, 0.0712}, {23.45, 0.0762}, {24.35, 0.0812}, {25.19, 0.0862},
         {26.15, 0.0912}, {26.94, 0.0962}, {27.88, 0.1013}, {28.67, 0.1063}, {29.60, 0.1115}, {30.52, 0.1165},
         {31.41, 0.1217}, {32.13, 0.1268}, {33.05, 0.1318}, {33.98, 0.1368}, {35.03, 0.1418}, {35.82, 0.1468},
         {36.50, 0.1518}, {37.40, 0.1570}, {38.20, 0.1620}, {39.02, 0.1672}, {39.74, 0.1722}, {40.67, 0.1773},
         {41.61, 0.1823}, {42.36, 0.1873}, {43.24, 0.1923}, {44.18, 0.1975}, {45.09, 0.2025}, {46.06, 0.2077},
         {46.86, 0.2127}, {47.72, 0.2178}, {48.52, 0.2228}, {49.27, 0.2278}, {50.15, 0.2330}, {51.00, 0.2380},
         {51.78, 0.2432}, {52.45, 0.2482}, {52.92, 0.2533}, {53.42, 0.2583}, {53.72, 0.2633}, {54.13, 0.2683},
         {54.49, 0.2733}, {54.91, 0.2783}, {55.31, 0.2833}, {55.81, 0.2883}, {56.23, 0.2933}, {56.67, 0.2983},
         {57.00, 0.3033}, {57.44, 0.3083}, {57.80, 0.3135}, {58.22, 0.3185}, {58.56, 0.3235}, {58.93, 0.3285},
         {59.23, 0.3335}, {59.55, 0.3385}, {59.85, 0.3435}, {60.38, 0.3485}, {60.75, 0.3535}, {61.16, 0.3585},
         {61.59, 0.3637}, {62.02, 0.3687}, {62.43, 0.3738}, {62.90, 0.3788}, {63.32, 0.3840}, {63.68, 0.3890},
         {64.13, 0.3942}, {64.54, 0.3992}, {64.95, 0.4043}, {65.31, 0.4093}, {65.63, 0.4145}, {65.94, 0.4195},
         {66.37, 0.4245}, {66.76, 0.4295}, {67.14, 0.4345}, {67.53, 0.4397}, {67.85, 0.4447}, {68.27, 0.4498},
         {68.66, 0.4548}, {69.04, 0.4600}, {69.45, 0.4650}, {69.89, 0.4702}, {70.41, 0.4752}, {70.92, 0.4803},
         {71.46, 0.4853}, {72.00, 0.4905}, {73.04, 0.4955}, {74.02, 0.5007}, {74.68, 0.5057}, {75.57, 0.5107},
         {76.10, 0.5157}, {76.71, 0.5207}, {77.21, 0.5257}, {77.79, 0.5307}, {78.33, 0.5357}, {78.75, 0.5407},
         {79.23, 0.5457}, {79.81, 0.5507}, {80.34, 0.5557}, {80.83, 0.5608}, {81.38, 0.5658}, {81.83, 0.5710},
         {82.27, 0.5760}, {82.75, 0.5812}, {83.10, 0.5862}, {83.54, 0.5913}, {83.89, 0.5963}, {84.33, 0.6015},
         {84.78, 0.6065}, {85.15, 0.6117}, {85.51, 0.6167}, {85.97, 0.6218}, {86.36, 0.6268}, {87.04, 0.6320},
         {87.43, 0.6370}, {87.80, 0.6420}, {88.10, 0.6470}, {88.47, 0.6520}, {88.82, 0.6570}, {89.13, 0.6620},
         {89.45, 0.6670}, {89.87, 0.6720}, {90.18, 0.6770}, {90.64, 0.6820}, {91.01, 0.6870}, {91.34, 0.6920},
         {91.72, 0.6970}, {92.08, 0.7020}, {92.35, 0.7070}, {92.71, 0.7120}, {93.01, 0.7170}, {93.44, 0.7222},
         {93.84, 0.7272}, {94.32, 0.7323}, {94.93, 0.7373}, {95.60, 0.7425}, {96.74, 0.7475}, {97.60, 0.7527},
         {98.78, 0.7577}, {99.73, 0.7628}, {100.53, 0.7678}, {101.79, 0.7730}, {102.96, 0.7780}, {103.61, 0.7832},
         {104.70, 0.7882}, {105.51, 0.7933}, {106.25, 0.7983}, {107.26, 0.8035}, {108.11, 0.8085}, {109.02, 0.8137},
         {109.94, 0.8187}, {110.88, 0.8238}, {111.61, 0.8288}, {112.37, 0.8338}, {113.70, 0.8388}, {114.45, 0.8438},
         {115.47, 0.8488}, {116.60, 0.8538}, {117.84, 0.8588}, {118.93, 0.8638}, {120.26, 0.8690}, {121.69, 0.8740},
         {122.69, 0.8792}, {124.40, 0.8842}, {125.64, 0.8893}, {127.11, 0.8943}, {128.47, 0.8995}, {129.90, 0.9045},
         {131.56, 0.9097}, {132.59, 0.9147}, {133.83, 0.9198}, {135.10, 0.9248}, {136.18, 0.9300}, {137.16, 0.9350},
         {138.36, 0.9402}, {139.19, 0.9452}, {140.39, 0.9503}, {141.53, 0.9553}, {143.09, 0.9605}, {144.39, 0.9655},
         {145.65, 0.9707}, {147.09, 0.9757}, {148.26, 0.9808}, {149.66, 0.9858}, {153.20, 1.0000}}},
    };
    for (const Recorded& r : exports) {
        SCOPED_TRACE(r.name);
        // When the progress crossed `share`, by linear interpolation.
        const auto crossed = [&r](double share) {
            for (std::size_t i = 1; i < r.reported.size(); ++i) {
                const auto& [a, p] = r.reported[i - 1];
                const auto& [b, q] = r.reported[i];
                if (q >= share && q > p) return a + (b - a) * (share - p) / (q - p);
            }
            return r.done;
        };
        ExportCost known{.duration = 200, .parts = std::vector<double>(12)};
        const double n = static_cast<double>(known.parts.size());
        for (std::size_t i = 0; i < known.parts.size(); ++i) {
            const double from = i == 0 ? 1 / (2 * n) : static_cast<double>(i) / n, to = static_cast<double>(i + 1) / n;
            known.parts[i] = ((i + 1 == known.parts.size() ? r.done : crossed(to)) - crossed(from)) / (to - from);
        }
        TimeLeftEstimate estimate;
        estimate.start();
        estimate.expectCosts();
        bool given = false;
        std::optional<double> firstAt;
        int judged = 0;
        for (const auto& [at, progress] : r.reported) {
            if (!given && at >= r.costsAt) {
                given = true;
                estimate.setCosts([known](double p) { return known.shareUpTo(p * known.duration); });
            }
            estimate.sample(at, progress);
            const auto left = estimate.reading(at);
            if (!left) continue;
            if (!firstAt) firstAt = at;
            if (at < *firstAt + 30 || r.done - at < 10) continue;
            ++judged;
            EXPECT_NEAR(*left / (r.done - at), 1, 0.15) << "at " << at << " s: " << *left << " for " << r.done - at;
        }
        EXPECT_GT(judged, 80);
    }
}

// An export of the same edit of four shots, 200 s of it, H.264 Master, on a
// machine other work kept at a load of 20 to 25 (101.9 s from the button to
// done), with the costs of its twelve stretches as a measure of that edit
// read them on the export's encoder threads from two places in each stretch,
// 8 s after the button. Its last quarter is a fractal zoom whose cost grows
// twofold within a stretch and which the encoder spends more on over many
// threads than over one: read by a run from the middle of each stretch on
// one thread (5.52, 4.76, 3.46, 1.30, 1.22, 1.27, 2.17, 1.56, 1.70, 1.77,
// 2.54, 3.05), the same export read half the time left over its second
// half. Counted in these costs, every figure is within a fifth.
TEST(ExportTimeLeft, ARecordedExportReadsWithinAFifthWithItsStretchesCostedAsItsEncoderPaysThem) {
    const std::vector<std::pair<double, double>> reported = {
        {0.00, 0.0000}, {2.76, 0.0050}, {3.74, 0.0100}, {4.72, 0.0152}, {5.59, 0.0203}, {6.35, 0.0253},
        {7.23, 0.0303}, {7.83, 0.0353}, {8.51, 0.0405}, {9.17, 0.0457}, {9.68, 0.0507}, {10.24, 0.0558},
        {10.80, 0.0610}, {11.40, 0.0660}, {11.97, 0.0712}, {12.51, 0.0762}, {13.13, 0.0812}, {13.64, 0.0862},
        {14.15, 0.0912}, {14.63, 0.0962}, {15.17, 0.1013}, {15.94, 0.1063}, {16.60, 0.1115}, {17.14, 0.1165},
        {17.79, 0.1217}, {18.59, 0.1268}, {19.28, 0.1318}, {20.03, 0.1368}, {20.67, 0.1418}, {21.37, 0.1468},
        {22.00, 0.1518}, {22.58, 0.1570}, {23.13, 0.1620}, {23.61, 0.1672}, {24.17, 0.1722}, {24.77, 0.1773},
        {25.40, 0.1823}, {26.05, 0.1873}, {26.80, 0.1923}, {27.65, 0.1975}, {28.46, 0.2025}, {29.23, 0.2077},
        {29.78, 0.2127}, {30.53, 0.2178}, {31.16, 0.2228}, {31.83, 0.2278}, {32.47, 0.2330}, {33.01, 0.2380},
        {33.62, 0.2432}, {34.38, 0.2482}, {34.57, 0.2533}, {34.77, 0.2583}, {34.96, 0.2633}, {35.18, 0.2683},
        {35.36, 0.2733}, {35.56, 0.2783}, {35.74, 0.2833}, {35.98, 0.2883}, {36.16, 0.2933}, {36.37, 0.2983},
        {36.57, 0.3033}, {36.82, 0.3083}, {37.03, 0.3135}, {37.24, 0.3185}, {37.43, 0.3235}, {37.70, 0.3285},
        {37.90, 0.3335}, {38.11, 0.3385}, {38.32, 0.3435}, {38.59, 0.3485}, {38.80, 0.3535}, {39.03, 0.3585},
        {39.23, 0.3637}, {39.50, 0.3687}, {39.74, 0.3738}, {39.97, 0.3788}, {40.16, 0.3840}, {40.41, 0.3890},
        {40.62, 0.3942}, {40.83, 0.3992}, {41.06, 0.4043}, {41.27, 0.4093}, {41.48, 0.4145}, {41.71, 0.4195},
        {41.90, 0.4245}, {42.16, 0.4295}, {42.37, 0.4345}, {42.71, 0.4397}, {43.05, 0.4447}, {43.39, 0.4498},
        {43.74, 0.4548}, {44.11, 0.4600}, {44.42, 0.4650}, {44.84, 0.4702}, {45.24, 0.4752}, {45.59, 0.4803},
        {45.80, 0.4853}, {46.21, 0.4905}, {47.02, 0.4955}, {47.55, 0.5007}, {48.30, 0.5057}, {48.65, 0.5107},
        {49.27, 0.5157}, {49.59, 0.5207}, {49.95, 0.5257}, {50.31, 0.5307}, {50.67, 0.5357}, {51.05, 0.5407},
        {51.35, 0.5457}, {51.66, 0.5507}, {51.95, 0.5557}, {52.31, 0.5608}, {52.62, 0.5658}, {52.93, 0.5710},
        {53.27, 0.5760}, {53.56, 0.5812}, {53.87, 0.5862}, {54.16, 0.5913}, {54.43, 0.5963}, {54.69, 0.6015},
        {54.92, 0.6065}, {55.16, 0.6117}, {55.41, 0.6167}, {55.60, 0.6218}, {55.81, 0.6268}, {56.02, 0.6320},
        {56.26, 0.6370}, {56.57, 0.6420}, {56.82, 0.6470}, {57.08, 0.6520}, {57.40, 0.6570}, {57.70, 0.6620},
        {58.01, 0.6670}, {58.32, 0.6720}, {58.60, 0.6770}, {58.88, 0.6820}, {59.15, 0.6870}, {59.40, 0.6920},
        {59.69, 0.6970}, {59.98, 0.7020}, {60.23, 0.7070}, {60.51, 0.7120}, {60.83, 0.7170}, {61.18, 0.7222},
        {61.53, 0.7272}, {61.89, 0.7323}, {62.29, 0.7373}, {62.69, 0.7425}, {63.59, 0.7475}, {64.09, 0.7527},
        {64.72, 0.7577}, {65.60, 0.7628}, {66.20, 0.7678}, {67.10, 0.7730}, {67.58, 0.7780}, {68.53, 0.7832},
        {69.03, 0.7882}, {69.88, 0.7933}, {70.27, 0.7983}, {70.92, 0.8035}, {71.40, 0.8085}, {71.89, 0.8137},
        {72.66, 0.8187}, {73.13, 0.8238}, {74.17, 0.8288}, {74.68, 0.8338}, {75.64, 0.8388}, {76.18, 0.8438},
        {77.48, 0.8488}, {78.28, 0.8538}, {78.95, 0.8588}, {80.08, 0.8638}, {80.58, 0.8690}, {81.37, 0.8740},
        {82.01, 0.8792}, {82.76, 0.8842}, {83.49, 0.8893}, {84.32, 0.8943}, {85.14, 0.8995}, {86.08, 0.9045},
        {87.16, 0.9097}, {88.00, 0.9147}, {88.91, 0.9198}, {89.93, 0.9248}, {90.48, 0.9300}, {91.28, 0.9350},
        {91.94, 0.9402}, {92.67, 0.9452}, {93.33, 0.9503}, {93.89, 0.9553}, {94.73, 0.9605}, {95.72, 0.9655},
        {96.56, 0.9707}, {97.53, 0.9757}, {98.47, 0.9808}, {99.64, 0.9858}, {101.94, 1.0000}};
    constexpr double kDone = 101.94, kCostsAt = 7.995, kJudgedFrom = 10;
    const ExportCost measured{.duration = 200,
                              .parts = {3.644, 3.383, 3.397, 1.073, 1.258, 1.264, 2.109, 1.628, 1.437, 2.870, 3.874, 4.807}};
    TimeLeftEstimate estimate;
    estimate.start();
    estimate.expectCosts();
    bool given = false;
    std::vector<std::pair<double, double>> ratios;  // when, the figure over the time then left
    for (const auto& [at, progress] : reported) {
        if (!given && at >= kCostsAt) {
            given = true;
            estimate.setCosts([measured](double p) { return measured.likelyShareUpTo(p * measured.duration); });
        }
        estimate.sample(at, progress);
        if (const auto left = estimate.reading(at); left && kDone - at >= kJudgedFrom) ratios.emplace_back(at, *left / (kDone - at));
    }
    ASSERT_FALSE(ratios.empty());
    EXPECT_GE(ratios.front().second, 0.8);
    EXPECT_LE(ratios.front().second, 1.2);
    for (const auto& [at, ratio] : ratios) {
        EXPECT_GE(ratio, 0.8) << "at " << at << " s";
        EXPECT_LE(ratio, 1.2) << "at " << at << " s";
    }
}

// Four real exports of the edit of four shots (its grainy quarter first),
// H.264 Master, as they came in, with the processor seconds the process had
// used by each report; other work kept the machine at a load of 25 to 50 on
// 15 processors, and two of them ran beside a hog on 8 of those. Each
// stretch took about one and a half times the processor seconds measured
// for it, and a tenth or less of them alike for every picture. Read as half
// alike and half by the cost until the fit can tell, the processor seconds
// left at the first figure came out a quarter to two fifths above those the
// export then still spent, the grainy start taken for the rest; read mostly
// by the cost, within a quarter. (In seconds on the clock each figure moved
// further with the share of the machine others left the process.) Their
// costs were measured by runs of three pictures, which read a picture at
// about four fifths of what runs of six read (recorded exports spent 1.55
// processor seconds per second measured by the one, 1.25 by the other): the
// whole cost is handed over in the units of runs of six.
TEST(ExportTimeLeft, RecordedExportsReadTheProcessorSecondsLeftByTheCostFromTheFirstFigure) {
    constexpr double kSpentPerThreePictureRunsCost = 1.55;
    struct Report {
        double at, progress, processor;
    };
    struct Recorded {
        const char* name;
        double costsAt, duration;
        std::vector<double> parts;
        std::vector<Report> reported;
    };
    const std::vector<Recorded> exports = {
        {"quiet, the load 37 to 50", 61.82, 200, {5.112, 4.911, 5.336, 1.795, 1.794, 1.896, 3.676, 2.670, 2.586, 3.513, 5.821, 6.194},
         {{0.00, 0.0000, 470.6}, {10.29, 0.0050, 510.5}, {13.64, 0.0100, 521.2}, {19.97, 0.0152, 539.9}, {24.31, 0.0203, 551.0},
          {32.04, 0.0253, 569.4}, {36.73, 0.0303, 583.6}, {39.64, 0.0353, 593.1}, {44.17, 0.0405, 608.0}, {47.81, 0.0457, 619.4},
          {51.78, 0.0507, 631.5}, {56.27, 0.0558, 644.2}, {60.75, 0.0610, 655.1}, {63.83, 0.0660, 663.2}, {67.73, 0.0712, 672.3},
          {71.23, 0.0762, 681.6}, {74.79, 0.0812, 689.9}, {78.91, 0.0862, 698.1}, {83.61, 0.0912, 707.5}, {87.30, 0.0962, 715.7},
          {91.38, 0.1013, 724.9}, {94.78, 0.1063, 732.2}, {99.04, 0.1115, 740.6}, {103.24, 0.1165, 749.2}, {106.99, 0.1217, 756.7},
          {110.89, 0.1268, 765.5}, {115.69, 0.1318, 775.9}, {119.85, 0.1368, 785.0}, {123.92, 0.1418, 793.5}, {126.34, 0.1468, 799.2},
          {130.22, 0.1518, 808.4}, {133.62, 0.1570, 815.9}, {137.46, 0.1620, 824.8}, {140.43, 0.1672, 831.5}, {143.32, 0.1722, 838.5},
          {147.13, 0.1773, 846.6}, {151.20, 0.1823, 854.0}, {155.51, 0.1873, 863.1}, {159.37, 0.1923, 872.0}, {163.26, 0.1975, 879.8},
          {166.58, 0.2025, 886.9}, {170.24, 0.2077, 895.8}, {173.34, 0.2127, 903.6}, {176.68, 0.2178, 912.3}, {180.29, 0.2228, 921.2},
          {183.40, 0.2278, 929.9}, {186.78, 0.2330, 939.2}, {189.39, 0.2380, 946.3}, {192.10, 0.2432, 954.4}, {194.95, 0.2482, 962.3},
          {195.91, 0.2533, 964.8}, {196.61, 0.2583, 967.3}, {197.28, 0.2633, 969.6}, {197.97, 0.2683, 972.2}, {198.58, 0.2733, 974.6},
          {199.28, 0.2783, 977.0}, {200.13, 0.2833, 979.6}, {201.09, 0.2883, 982.8}, {201.76, 0.2933, 984.7}, {202.57, 0.2983, 987.2},
          {203.19, 0.3033, 989.3}, {204.06, 0.3083, 992.0}, {204.75, 0.3135, 994.0}, {205.38, 0.3185, 996.0}, {206.09, 0.3235, 998.2},
          {206.97, 0.3285, 1001.0}, {207.57, 0.3335, 1003.0}, {208.28, 0.3385, 1005.4}, {209.14, 0.3435, 1008.0}, {210.08, 0.3485, 1010.9},
          {210.89, 0.3535, 1013.5}, {211.61, 0.3585, 1015.8}, {212.41, 0.3637, 1018.3}, {213.37, 0.3687, 1021.2}, {214.19, 0.3738, 1023.7},
          {215.10, 0.3788, 1026.3}, {216.20, 0.3840, 1029.1}, {217.16, 0.3890, 1031.6}, {218.16, 0.3942, 1034.4}, {219.08, 0.3992, 1037.4},
          {220.14, 0.4043, 1040.9}, {220.86, 0.4093, 1043.0}, {221.86, 0.4145, 1045.8}, {222.76, 0.4195, 1048.5}, {223.65, 0.4245, 1051.0},
          {224.76, 0.4295, 1054.0}, {225.78, 0.4345, 1056.9}, {226.88, 0.4397, 1059.8}, {227.76, 0.4447, 1062.2}, {228.86, 0.4498, 1065.4},
          {229.94, 0.4548, 1068.4}, {230.87, 0.4600, 1071.1}, {232.02, 0.4650, 1074.1}, {233.07, 0.4702, 1077.0}, {234.39, 0.4752, 1080.6},
          {235.74, 0.4803, 1084.4}, {237.00, 0.4853, 1087.8}, {238.18, 0.4905, 1091.1}, {240.92, 0.4955, 1098.1}, {243.94, 0.5007, 1107.3},
          {246.19, 0.5057, 1114.5}, {248.28, 0.5107, 1121.0}, {250.62, 0.5157, 1127.4}, {252.39, 0.5207, 1132.5}, {253.81, 0.5257, 1137.1},
          {255.68, 0.5307, 1142.8}, {257.05, 0.5357, 1147.1}, {258.65, 0.5407, 1152.3}, {260.18, 0.5457, 1156.8}, {261.65, 0.5507, 1161.4},
          {262.89, 0.5557, 1165.4}, {264.43, 0.5608, 1170.0}, {265.68, 0.5658, 1174.0}, {267.18, 0.5710, 1178.0}, {268.39, 0.5760, 1181.7},
          {269.57, 0.5812, 1185.3}, {270.80, 0.5862, 1188.7}, {272.31, 0.5913, 1192.7}, {273.50, 0.5963, 1196.1}, {274.87, 0.6015, 1200.0},
          {276.41, 0.6065, 1203.8}, {277.88, 0.6117, 1207.4}, {279.34, 0.6167, 1210.8}, {280.82, 0.6218, 1214.6}, {282.07, 0.6268, 1217.6},
          {283.60, 0.6320, 1221.2}, {284.86, 0.6370, 1224.2}, {286.18, 0.6420, 1227.4}, {287.42, 0.6470, 1230.5}, {288.57, 0.6520, 1233.3},
          {289.73, 0.6570, 1236.2}, {290.75, 0.6620, 1239.2}, {291.54, 0.6670, 1241.8}, {292.71, 0.6720, 1244.9}, {293.74, 0.6770, 1247.8},
          {294.85, 0.6820, 1250.9}, {295.78, 0.6870, 1253.3}, {297.31, 0.6920, 1256.9}, {298.75, 0.6970, 1259.7}, {299.95, 0.7020, 1262.6},
          {301.08, 0.7070, 1265.5}, {302.15, 0.7120, 1268.1}, {303.22, 0.7170, 1270.7}, {304.84, 0.7222, 1275.2}, {306.25, 0.7272, 1278.5},
          {307.51, 0.7323, 1282.1}, {309.41, 0.7373, 1286.6}, {311.00, 0.7425, 1291.5}, {312.84, 0.7475, 1299.3}, {314.41, 0.7527, 1307.1},
          {315.92, 0.7577, 1316.1}, {317.70, 0.7628, 1324.6}, {319.19, 0.7678, 1331.5}, {321.56, 0.7730, 1343.3}, {322.82, 0.7780, 1350.4},
          {324.89, 0.7832, 1359.7}, {325.93, 0.7882, 1365.2}, {327.80, 0.7933, 1374.3}, {328.92, 0.7983, 1380.4}, {330.77, 0.8035, 1387.9},
          {331.83, 0.8085, 1393.5}, {333.38, 0.8137, 1401.3}, {334.64, 0.8187, 1407.8}, {336.38, 0.8238, 1415.2}, {337.54, 0.8288, 1421.4},
          {339.43, 0.8338, 1429.9}, {340.70, 0.8388, 1436.4}, {342.56, 0.8438, 1445.0}, {344.09, 0.8488, 1452.7}, {345.69, 0.8538, 1459.9},
          {347.72, 0.8588, 1470.1}, {348.72, 0.8638, 1475.9}, {350.50, 0.8690, 1486.6}, {351.41, 0.8740, 1491.9}, {352.91, 0.8792, 1500.8},
          {354.12, 0.8842, 1507.9}, {356.05, 0.8893, 1518.4}, {357.11, 0.8943, 1525.4}, {358.69, 0.8995, 1536.6}, {359.58, 0.9045, 1543.3},
          {360.99, 0.9097, 1554.3}, {362.24, 0.9147, 1563.5}, {363.60, 0.9198, 1573.2}, {364.65, 0.9248, 1581.2}, {365.84, 0.9300, 1589.7},
          {367.06, 0.9350, 1598.7}, {368.08, 0.9402, 1605.5}, {369.23, 0.9452, 1613.7}, {370.05, 0.9503, 1620.0}, {370.99, 0.9553, 1625.7},
          {373.09, 0.9605, 1635.9}, {374.43, 0.9655, 1644.0}, {375.60, 0.9707, 1652.2}, {376.82, 0.9757, 1660.4}, {377.87, 0.9808, 1668.3},
          {379.18, 0.9858, 1677.6}, {381.79, 1.0000, 1695.5}}},
        {"quiet, the load 25 to 40", 20.91, 200, {4.012, 4.523, 4.517, 1.679, 1.557, 1.938, 3.008, 2.104, 2.264, 3.638, 4.598, 5.317},
         {{0.00, 0.0000, 1696.7}, {3.81, 0.0050, 1730.4}, {5.29, 0.0100, 1741.1}, {7.48, 0.0152, 1758.8}, {8.53, 0.0203, 1767.0},
          {10.67, 0.0253, 1783.2}, {12.25, 0.0303, 1795.8}, {13.34, 0.0353, 1804.4}, {15.09, 0.0405, 1818.3}, {16.35, 0.0457, 1828.4},
          {17.66, 0.0507, 1839.0}, {19.20, 0.0558, 1851.3}, {20.33, 0.0610, 1861.9}, {21.15, 0.0660, 1870.8}, {21.92, 0.0712, 1878.5},
          {22.66, 0.0762, 1885.9}, {23.49, 0.0812, 1893.9}, {24.29, 0.0862, 1901.8}, {25.08, 0.0912, 1909.8}, {25.82, 0.0962, 1917.0},
          {26.60, 0.1013, 1924.7}, {27.16, 0.1063, 1930.3}, {27.99, 0.1115, 1938.3}, {28.72, 0.1165, 1945.2}, {29.32, 0.1217, 1950.9},
          {30.21, 0.1268, 1958.1}, {31.05, 0.1318, 1966.3}, {31.95, 0.1368, 1975.1}, {32.70, 0.1418, 1982.5}, {33.31, 0.1468, 1987.8},
          {34.19, 0.1518, 1996.1}, {34.89, 0.1570, 2003.0}, {35.71, 0.1620, 2011.1}, {36.30, 0.1672, 2017.1}, {37.02, 0.1722, 2024.0},
          {37.76, 0.1773, 2031.0}, {38.46, 0.1823, 2037.7}, {39.17, 0.1873, 2044.5}, {40.03, 0.1923, 2053.2}, {40.68, 0.1975, 2059.4},
          {41.40, 0.2025, 2066.3}, {42.26, 0.2077, 2074.0}, {43.09, 0.2127, 2081.1}, {43.89, 0.2178, 2088.6}, {44.80, 0.2228, 2097.3},
          {45.61, 0.2278, 2105.8}, {46.51, 0.2330, 2115.1}, {47.14, 0.2380, 2121.5}, {47.99, 0.2432, 2129.5}, {48.63, 0.2482, 2135.9},
          {48.98, 0.2533, 2138.6}, {49.28, 0.2583, 2140.9}, {49.58, 0.2633, 2143.3}, {49.91, 0.2683, 2145.8}, {50.22, 0.2733, 2148.2},
          {50.55, 0.2783, 2150.6}, {50.79, 0.2833, 2152.7}, {51.15, 0.2883, 2155.6}, {51.44, 0.2933, 2158.1}, {51.75, 0.2983, 2160.8},
          {52.08, 0.3033, 2163.3}, {52.51, 0.3083, 2166.1}, {52.86, 0.3135, 2168.6}, {53.32, 0.3185, 2171.3}, {53.89, 0.3235, 2174.2},
          {54.42, 0.3285, 2176.9}, {54.77, 0.3335, 2179.6}, {55.12, 0.3385, 2182.3}, {55.48, 0.3435, 2185.2}, {55.82, 0.3485, 2187.8},
          {56.18, 0.3535, 2190.6}, {56.52, 0.3585, 2193.3}, {56.86, 0.3637, 2196.1}, {57.19, 0.3687, 2198.7}, {57.60, 0.3738, 2201.9},
          {57.96, 0.3788, 2204.8}, {58.33, 0.3840, 2207.7}, {58.67, 0.3890, 2210.3}, {59.01, 0.3942, 2213.2}, {59.35, 0.3992, 2215.9},
          {59.75, 0.4043, 2218.9}, {60.06, 0.4093, 2221.4}, {60.37, 0.4145, 2224.0}, {60.70, 0.4195, 2226.7}, {61.09, 0.4245, 2229.4},
          {61.43, 0.4295, 2231.7}, {61.80, 0.4345, 2234.3}, {62.17, 0.4397, 2237.3}, {62.49, 0.4447, 2239.8}, {62.81, 0.4498, 2242.5},
          {63.17, 0.4548, 2245.4}, {63.54, 0.4600, 2248.1}, {63.96, 0.4650, 2251.1}, {64.29, 0.4702, 2253.8}, {64.69, 0.4752, 2257.2},
          {65.13, 0.4803, 2261.1}, {65.42, 0.4853, 2263.7}, {65.89, 0.4905, 2267.0}, {66.87, 0.4955, 2273.7}, {67.73, 0.5007, 2281.8},
          {68.45, 0.5057, 2288.1}, {69.12, 0.5107, 2294.3}, {69.82, 0.5157, 2299.8}, {70.44, 0.5207, 2305.2}, {70.98, 0.5257, 2309.7},
          {71.48, 0.5307, 2314.6}, {71.99, 0.5357, 2319.5}, {72.49, 0.5407, 2324.1}, {72.95, 0.5457, 2328.3}, {73.46, 0.5507, 2332.9},
          {73.87, 0.5557, 2336.6}, {74.37, 0.5608, 2341.2}, {74.80, 0.5658, 2345.1}, {75.25, 0.5710, 2349.1}, {75.60, 0.5760, 2352.4},
          {76.09, 0.5812, 2356.6}, {76.46, 0.5862, 2359.9}, {76.99, 0.5913, 2364.2}, {77.38, 0.5963, 2367.7}, {77.93, 0.6015, 2371.9},
          {78.43, 0.6065, 2375.8}, {78.93, 0.6117, 2379.8}, {79.37, 0.6167, 2383.3}, {79.83, 0.6218, 2387.1}, {80.18, 0.6268, 2390.0},
          {80.65, 0.6320, 2393.6}, {81.00, 0.6370, 2396.6}, {81.39, 0.6420, 2399.8}, {81.83, 0.6470, 2402.6}, {82.30, 0.6520, 2405.5},
          {82.81, 0.6570, 2408.6}, {83.30, 0.6620, 2411.6}, {83.64, 0.6670, 2413.9}, {84.17, 0.6720, 2417.3}, {84.53, 0.6770, 2419.8},
          {84.96, 0.6820, 2423.1}, {85.34, 0.6870, 2425.7}, {85.69, 0.6920, 2428.6}, {86.07, 0.6970, 2431.2}, {86.51, 0.7020, 2434.4},
          {86.83, 0.7070, 2436.7}, {87.22, 0.7120, 2439.7}, {87.58, 0.7170, 2442.2}, {87.97, 0.7222, 2445.4}, {88.54, 0.7272, 2449.2},
          {88.98, 0.7323, 2452.6}, {89.55, 0.7373, 2456.4}, {90.19, 0.7425, 2460.7}, {91.24, 0.7475, 2468.7}, {92.23, 0.7527, 2476.3},
          {93.41, 0.7577, 2485.0}, {94.32, 0.7628, 2492.2}, {95.25, 0.7678, 2500.3}, {96.44, 0.7730, 2509.9}, {97.01, 0.7780, 2514.9},
          {98.00, 0.7832, 2522.4}, {98.54, 0.7882, 2527.0}, {99.36, 0.7933, 2533.4}, {99.84, 0.7983, 2537.7}, {100.66, 0.8035, 2544.0},
          {101.16, 0.8085, 2547.8}, {102.04, 0.8137, 2554.0}, {102.69, 0.8187, 2558.7}, {103.37, 0.8238, 2563.7}, {103.83, 0.8288, 2567.7},
          {104.62, 0.8338, 2573.8}, {105.19, 0.8388, 2578.8}, {105.96, 0.8438, 2585.1}, {106.50, 0.8488, 2590.0}, {107.30, 0.8538, 2596.6},
          {108.12, 0.8588, 2603.8}, {108.65, 0.8638, 2607.9}, {109.69, 0.8690, 2616.7}, {110.23, 0.8740, 2621.4}, {111.24, 0.8792, 2629.6},
          {111.83, 0.8842, 2634.9}, {113.01, 0.8893, 2645.1}, {113.73, 0.8943, 2651.5}, {115.03, 0.8995, 2661.8}, {115.77, 0.9045, 2667.8},
          {117.14, 0.9097, 2679.0}, {118.16, 0.9147, 2687.2}, {119.20, 0.9198, 2695.7}, {120.15, 0.9248, 2703.7}, {121.08, 0.9300, 2711.0},
          {122.15, 0.9350, 2719.3}, {122.89, 0.9402, 2725.1}, {123.83, 0.9452, 2732.6}, {124.69, 0.9503, 2738.5}, {125.41, 0.9553, 2743.9},
          {126.31, 0.9605, 2751.1}, {127.42, 0.9655, 2759.9}, {128.40, 0.9707, 2768.0}, {129.43, 0.9757, 2776.2}, {130.30, 0.9808, 2783.6},
          {131.47, 0.9858, 2793.2}, {133.90, 1.0000, 2812.0}}},
        {"beside the hog, the load 25 to 40", 66.29, 100, {5.754, 4.431, 4.830, 1.769, 1.778, 2.142, 4.602, 2.413, 2.963, 3.720, 3.412, 4.055},
         {{0.00, 0.0000, 4079.4}, {17.37, 0.0050, 4117.2}, {18.83, 0.0100, 4120.1}, {21.62, 0.0153, 4126.5}, {25.42, 0.0207, 4135.9},
          {27.96, 0.0260, 4142.7}, {32.38, 0.0313, 4151.6}, {35.03, 0.0363, 4157.9}, {36.81, 0.0413, 4162.3}, {40.15, 0.0467, 4169.4},
          {44.87, 0.0520, 4179.5}, {47.07, 0.0573, 4184.2}, {50.40, 0.0627, 4192.5}, {52.78, 0.0677, 4198.6}, {55.68, 0.0727, 4204.7},
          {57.48, 0.0780, 4208.7}, {60.85, 0.0830, 4216.1}, {62.56, 0.0880, 4220.4}, {65.17, 0.0930, 4227.2}, {66.26, 0.0983, 4229.8},
          {68.27, 0.1037, 4235.0}, {69.41, 0.1087, 4237.8}, {71.85, 0.1140, 4243.2}, {73.02, 0.1190, 4245.9}, {74.44, 0.1243, 4249.9},
          {76.29, 0.1297, 4255.1}, {77.04, 0.1350, 4257.7}, {78.91, 0.1400, 4263.2}, {79.59, 0.1453, 4265.0}, {81.17, 0.1507, 4269.7},
          {81.82, 0.1557, 4272.0}, {83.44, 0.1610, 4276.9}, {84.23, 0.1660, 4279.5}, {85.57, 0.1710, 4283.6}, {86.39, 0.1760, 4286.5},
          {87.65, 0.1810, 4290.4}, {88.39, 0.1860, 4292.8}, {89.48, 0.1913, 4297.4}, {90.63, 0.1963, 4302.1}, {91.31, 0.2013, 4305.0},
          {92.40, 0.2063, 4308.9}, {93.52, 0.2117, 4312.5}, {94.91, 0.2167, 4316.9}, {96.02, 0.2217, 4319.7}, {97.90, 0.2267, 4324.3},
          {98.59, 0.2317, 4325.8}, {100.13, 0.2367, 4329.2}, {100.95, 0.2420, 4331.5}, {101.49, 0.2470, 4332.7}, {102.49, 0.2520, 4334.4},
          {102.92, 0.2570, 4335.5}, {103.27, 0.2620, 4336.3}, {103.70, 0.2670, 4337.3}, {104.13, 0.2720, 4338.6}, {104.55, 0.2773, 4339.6},
          {104.93, 0.2823, 4340.5}, {105.33, 0.2873, 4341.6}, {105.72, 0.2923, 4342.6}, {106.09, 0.2973, 4343.6}, {106.52, 0.3023, 4344.8},
          {106.95, 0.3073, 4346.0}, {107.32, 0.3123, 4347.1}, {107.66, 0.3173, 4348.1}, {108.06, 0.3223, 4349.4}, {108.54, 0.3273, 4350.5},
          {108.91, 0.3323, 4351.5}, {109.55, 0.3377, 4353.1}, {110.03, 0.3427, 4354.3}, {110.43, 0.3477, 4355.4}, {110.66, 0.3527, 4356.3},
          {111.00, 0.3580, 4357.4}, {111.45, 0.3630, 4359.0}, {111.81, 0.3680, 4360.1}, {112.19, 0.3730, 4361.4}, {112.60, 0.3783, 4362.8},
          {112.93, 0.3833, 4364.1}, {113.22, 0.3883, 4365.4}, {113.55, 0.3933, 4366.6}, {113.91, 0.3983, 4368.1}, {114.21, 0.4033, 4369.4},
          {114.47, 0.4083, 4370.7}, {114.70, 0.4137, 4371.7}, {114.97, 0.4187, 4373.0}, {115.22, 0.4237, 4374.2}, {115.52, 0.4287, 4375.6},
          {115.82, 0.4340, 4376.8}, {116.35, 0.4390, 4378.9}, {116.69, 0.4440, 4380.6}, {117.09, 0.4490, 4382.4}, {117.45, 0.4543, 4384.2},
          {117.74, 0.4593, 4385.9}, {118.04, 0.4643, 4387.4}, {118.27, 0.4693, 4388.5}, {118.65, 0.4747, 4390.1}, {119.12, 0.4797, 4391.7},
          {119.47, 0.4847, 4393.0}, {120.15, 0.4897, 4396.1}, {120.83, 0.4947, 4400.3}, {121.44, 0.4997, 4403.7}, {122.51, 0.5047, 4408.2},
          {122.96, 0.5097, 4410.7}, {123.45, 0.5147, 4413.6}, {124.05, 0.5197, 4417.1}, {124.65, 0.5247, 4420.2}, {124.99, 0.5297, 4422.2},
          {125.48, 0.5347, 4425.5}, {125.90, 0.5397, 4428.1}, {126.31, 0.5450, 4430.8}, {126.64, 0.5500, 4432.9}, {126.99, 0.5550, 4435.1},
          {127.38, 0.5600, 4437.4}, {127.84, 0.5653, 4440.2}, {128.24, 0.5703, 4442.7}, {128.55, 0.5753, 4444.4}, {128.92, 0.5803, 4446.6},
          {129.35, 0.5857, 4449.4}, {129.86, 0.5907, 4451.7}, {130.36, 0.5957, 4453.8}, {130.75, 0.6007, 4455.6}, {131.29, 0.6057, 4458.3},
          {131.66, 0.6107, 4460.0}, {131.99, 0.6157, 4461.9}, {132.38, 0.6207, 4464.4}, {132.74, 0.6257, 4466.4}, {133.07, 0.6307, 4468.2},
          {133.38, 0.6357, 4470.1}, {133.64, 0.6410, 4471.9}, {133.96, 0.6460, 4473.9}, {134.20, 0.6510, 4475.5}, {134.45, 0.6560, 4477.1},
          {134.73, 0.6610, 4478.9}, {134.95, 0.6660, 4480.4}, {135.19, 0.6710, 4481.9}, {135.43, 0.6760, 4483.6}, {135.67, 0.6810, 4485.3},
          {135.86, 0.6860, 4486.6}, {136.16, 0.6910, 4488.7}, {136.58, 0.6960, 4491.6}, {136.88, 0.7010, 4493.8}, {137.15, 0.7060, 4495.7},
          {137.37, 0.7110, 4497.4}, {137.62, 0.7160, 4499.4}, {138.05, 0.7210, 4502.2}, {138.40, 0.7260, 4504.1}, {138.82, 0.7310, 4506.3},
          {139.29, 0.7360, 4509.0}, {140.41, 0.7410, 4515.6}, {140.78, 0.7460, 4517.7}, {141.51, 0.7513, 4521.8}, {141.99, 0.7563, 4524.9},
          {143.21, 0.7613, 4530.3}, {143.53, 0.7663, 4532.0}, {144.01, 0.7713, 4535.0}, {144.89, 0.7763, 4540.8}, {145.17, 0.7813, 4542.5},
          {145.60, 0.7863, 4545.3}, {146.12, 0.7913, 4548.9}, {147.03, 0.7963, 4554.5}, {147.40, 0.8013, 4556.4}, {147.97, 0.8067, 4560.3},
          {148.35, 0.8117, 4563.1}, {149.40, 0.8167, 4567.8}, {149.84, 0.8217, 4570.7}, {150.34, 0.8270, 4574.4}, {151.00, 0.8320, 4579.0},
          {151.76, 0.8370, 4582.5}, {152.09, 0.8420, 4584.3}, {152.68, 0.8473, 4588.1}, {153.67, 0.8523, 4592.8}, {154.06, 0.8573, 4594.5},
          {154.45, 0.8623, 4596.4}, {155.24, 0.8677, 4600.5}, {156.29, 0.8727, 4605.1}, {156.55, 0.8777, 4606.3}, {156.94, 0.8827, 4608.6},
          {157.49, 0.8880, 4612.0}, {158.29, 0.8930, 4616.3}, {158.57, 0.8980, 4617.7}, {159.01, 0.9030, 4620.5}, {159.52, 0.9083, 4623.9},
          {160.41, 0.9133, 4628.6}, {160.65, 0.9183, 4630.2}, {161.08, 0.9233, 4633.1}, {161.48, 0.9287, 4636.1}, {162.24, 0.9337, 4640.1},
          {162.65, 0.9387, 4642.5}, {163.05, 0.9437, 4645.0}, {163.87, 0.9490, 4650.4}, {164.34, 0.9540, 4652.3}, {165.24, 0.9590, 4657.1},
          {165.54, 0.9640, 4658.9}, {166.37, 0.9690, 4663.9}, {166.78, 0.9740, 4666.1}, {168.83, 1.0000, 4678.3}}},
        {"beside the hog, the load 40 to 47", 45.65, 100, {5.162, 4.621, 4.612, 1.689, 1.885, 2.248, 3.987, 2.792, 3.152, 4.854, 3.828, 4.688},
         {{0.01, 0.0000, 5321.4}, {7.35, 0.0050, 5355.8}, {7.92, 0.0100, 5358.7}, {9.29, 0.0153, 5364.9}, {10.45, 0.0207, 5372.2},
          {12.32, 0.0260, 5382.1}, {15.18, 0.0313, 5392.4}, {17.45, 0.0363, 5398.5}, {18.75, 0.0413, 5402.4}, {20.78, 0.0467, 5408.9},
          {24.09, 0.0520, 5419.9}, {25.45, 0.0573, 5424.8}, {27.38, 0.0627, 5432.6}, {29.10, 0.0677, 5438.8}, {30.70, 0.0727, 5444.8},
          {31.93, 0.0780, 5449.5}, {34.75, 0.0830, 5460.7}, {36.02, 0.0880, 5465.1}, {37.68, 0.0930, 5471.7}, {38.89, 0.0983, 5475.9},
          {41.40, 0.1037, 5484.5}, {42.69, 0.1087, 5489.5}, {44.75, 0.1140, 5497.6}, {46.19, 0.1190, 5502.8}, {47.41, 0.1243, 5507.5},
          {48.69, 0.1297, 5511.7}, {49.99, 0.1350, 5516.0}, {51.59, 0.1400, 5520.8}, {52.16, 0.1453, 5523.0}, {53.74, 0.1507, 5528.7},
          {55.05, 0.1557, 5533.6}, {56.80, 0.1610, 5538.4}, {57.65, 0.1660, 5541.0}, {59.26, 0.1710, 5546.3}, {60.49, 0.1760, 5550.4},
          {62.04, 0.1810, 5555.1}, {62.93, 0.1860, 5558.4}, {64.49, 0.1913, 5564.1}, {65.48, 0.1963, 5568.3}, {66.77, 0.2013, 5573.2},
          {67.76, 0.2063, 5577.4}, {68.86, 0.2117, 5581.9}, {70.10, 0.2167, 5587.0}, {70.86, 0.2217, 5590.2}, {71.82, 0.2267, 5594.1},
          {72.56, 0.2317, 5597.1}, {73.59, 0.2367, 5601.0}, {74.64, 0.2420, 5604.9}, {75.08, 0.2470, 5606.2}, {75.60, 0.2520, 5607.7},
          {75.93, 0.2570, 5608.9}, {76.30, 0.2620, 5610.0}, {76.92, 0.2670, 5611.4}, {77.37, 0.2720, 5612.7}, {77.77, 0.2773, 5614.1},
          {78.16, 0.2823, 5615.2}, {78.61, 0.2873, 5616.7}, {78.97, 0.2923, 5618.0}, {79.50, 0.2973, 5619.6}, {79.91, 0.3023, 5621.0},
          {80.31, 0.3073, 5622.2}, {80.66, 0.3123, 5623.4}, {81.11, 0.3173, 5624.8}, {81.78, 0.3223, 5627.1}, {82.25, 0.3273, 5628.3},
          {82.81, 0.3323, 5629.8}, {83.28, 0.3377, 5631.3}, {83.69, 0.3427, 5632.6}, {84.10, 0.3477, 5634.0}, {84.47, 0.3527, 5635.3},
          {84.77, 0.3580, 5636.5}, {85.12, 0.3630, 5638.1}, {85.56, 0.3680, 5639.8}, {85.89, 0.3730, 5641.2}, {86.31, 0.3783, 5642.8},
          {86.64, 0.3833, 5644.1}, {86.92, 0.3883, 5645.2}, {87.26, 0.3933, 5646.6}, {87.86, 0.3983, 5648.8}, {88.28, 0.4033, 5650.4},
          {88.64, 0.4083, 5651.7}, {89.02, 0.4137, 5653.1}, {89.29, 0.4187, 5654.2}, {89.82, 0.4237, 5656.0}, {90.34, 0.4287, 5657.6},
          {91.10, 0.4340, 5659.4}, {92.01, 0.4390, 5661.4}, {92.55, 0.4440, 5663.1}, {93.25, 0.4490, 5664.9}, {93.75, 0.4543, 5666.5},
          {94.47, 0.4593, 5668.7}, {95.06, 0.4643, 5670.7}, {95.41, 0.4693, 5671.9}, {96.05, 0.4747, 5673.8}, {96.67, 0.4797, 5675.8},
          {97.11, 0.4847, 5677.3}, {98.09, 0.4897, 5680.5}, {99.60, 0.4947, 5686.1}, {100.81, 0.4997, 5690.4}, {102.29, 0.5047, 5695.1},
          {102.94, 0.5097, 5697.4}, {103.81, 0.5147, 5700.6}, {104.72, 0.5197, 5704.0}, {105.89, 0.5247, 5707.6}, {106.56, 0.5297, 5710.0},
          {107.27, 0.5347, 5712.7}, {107.97, 0.5397, 5715.5}, {108.72, 0.5450, 5718.1}, {109.41, 0.5500, 5720.3}, {110.24, 0.5550, 5722.9},
          {110.93, 0.5600, 5725.3}, {111.55, 0.5653, 5728.1}, {112.22, 0.5703, 5730.5}, {112.58, 0.5753, 5731.9}, {113.47, 0.5803, 5734.9},
          {113.89, 0.5857, 5736.6}, {114.42, 0.5907, 5738.7}, {114.91, 0.5957, 5740.8}, {115.38, 0.6007, 5742.9}, {115.89, 0.6057, 5745.0},
          {116.35, 0.6107, 5747.1}, {116.77, 0.6157, 5749.0}, {117.19, 0.6207, 5751.0}, {117.65, 0.6257, 5752.9}, {118.04, 0.6307, 5754.6},
          {118.53, 0.6357, 5756.4}, {118.96, 0.6410, 5758.2}, {119.43, 0.6460, 5760.3}, {119.83, 0.6510, 5761.8}, {120.21, 0.6560, 5763.4},
          {120.77, 0.6610, 5765.4}, {121.35, 0.6660, 5767.0}, {121.84, 0.6710, 5768.5}, {122.21, 0.6760, 5769.9}, {122.92, 0.6810, 5772.3},
          {123.41, 0.6860, 5774.2}, {123.92, 0.6910, 5776.3}, {124.60, 0.6960, 5778.6}, {125.24, 0.7010, 5781.1}, {125.87, 0.7060, 5783.4},
          {126.56, 0.7110, 5785.8}, {127.09, 0.7160, 5787.6}, {127.87, 0.7210, 5790.0}, {128.36, 0.7260, 5791.6}, {129.17, 0.7310, 5793.6},
          {130.12, 0.7360, 5796.2}, {132.61, 0.7410, 5803.7}, {133.47, 0.7460, 5806.3}, {134.68, 0.7513, 5810.3}, {136.03, 0.7563, 5814.6},
          {137.90, 0.7613, 5819.7}, {138.65, 0.7663, 5822.1}, {139.89, 0.7713, 5826.0}, {141.17, 0.7763, 5830.4}, {141.87, 0.7813, 5833.4},
          {142.96, 0.7863, 5837.0}, {144.09, 0.7913, 5840.8}, {145.85, 0.7963, 5846.4}, {146.35, 0.8013, 5848.1}, {147.43, 0.8067, 5852.4},
          {148.31, 0.8117, 5856.0}, {149.86, 0.8167, 5859.6}, {150.50, 0.8217, 5862.0}, {151.60, 0.8270, 5865.9}, {152.79, 0.8320, 5870.3},
          {153.79, 0.8370, 5873.0}, {154.18, 0.8420, 5874.5}, {155.35, 0.8473, 5878.5}, {156.56, 0.8523, 5882.6}, {157.04, 0.8573, 5884.2},
          {157.88, 0.8623, 5887.1}, {158.64, 0.8677, 5889.7}, {160.06, 0.8727, 5894.1}, {160.44, 0.8777, 5895.2}, {161.28, 0.8827, 5897.9},
          {162.06, 0.8880, 5900.9}, {163.58, 0.8930, 5905.4}, {163.96, 0.8980, 5906.7}, {164.78, 0.9030, 5909.7}, {165.36, 0.9083, 5912.8},
          {166.62, 0.9133, 5917.7}, {166.83, 0.9183, 5918.8}, {167.67, 0.9233, 5922.4}, {168.31, 0.9287, 5925.6}, {169.46, 0.9337, 5930.2},
          {169.81, 0.9387, 5932.1}, {170.34, 0.9437, 5935.0}, {171.38, 0.9490, 5940.4}, {171.92, 0.9540, 5942.4}, {172.56, 0.9590, 5945.7},
          {173.23, 0.9640, 5948.5}, {174.50, 0.9690, 5953.6}, {175.04, 0.9740, 5955.7}, {177.90, 1.0000, 5969.0}}},

    };
    for (const Recorded& r : exports) {
        const ExportCost measured{.duration = r.duration, .parts = r.parts};
        const double spent = r.reported.back().processor;
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(::testing::Message() << r.name << (whole ? ", the whole cost given" : ", the shares of the cost alone"));
            TimeLeftEstimate estimate;
            estimate.start();
            estimate.expectCosts();
            bool given = false;
            std::optional<double> first;
            for (const Report& s : r.reported) {
                if (!given && s.at >= r.costsAt) {
                    given = true;
                    // With the whole cost, as the queue hands them over; the shares alone as measured.
                    estimate.setCosts(
                        [measured, whole](double p) {
                            return whole ? measured.likelyShareUpTo(p * measured.duration)
                                         : measured.shareUpTo(p * measured.duration);
                        },
                        whole ? std::optional<double>(measured.total() * kSpentPerThreePictureRunsCost /
                                                      TimeLeftEstimate::kProcessorPerCost)
                              : std::nullopt);
                }
                estimate.sample(s.at, s.progress, s.processor);
                if (const auto left = estimate.workLeft(); left && !first) first = *left / (spent - s.processor);
            }
            ASSERT_TRUE(first);
            if (whole) {
                EXPECT_NEAR(*first, 1, 0.1);
            } else {
                EXPECT_GE(*first, 0.8);
                EXPECT_LE(*first, 1.25);
            }
        }
    }
}

// ---- the measure on a real edit ---------------------------------------------------------------

// 640×360 at 30 fps, 3 s of heavy grain, kept fine by a low CRF.
QString grainMovie() {
    return test::MediaFixtures::shared().make(
        "export-cost-grain.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=3,noise=alls=40:allf=t+u",
                                  "-c:v", "libx264", "-crf", "6", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
}

// The project of `media` made 640×360 at 30 fps, as the movies here are.
Project& smallProject(test::OpenedMedia& media) {
    Project& p = media.project;
    p.width = 640;
    p.height = 360;
    p.fps = 30;
    return p;
}

// Three seconds of a still title over a solid, then three of grain.
struct FlatThenGrain {
    test::OpenedMedia media;
    FlatThenGrain() {
        Project& p = smallProject(media);
        const Uuid v1 = p.videoTracks.get()[0].id, v2 = p.videoTracks.get()[1].id;
        Clip solid{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 3};
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = 0, .duration = 3};
        title.text.string = "Harbour";
        title.text.size = 60;
        const MediaAsset a = media.open(grainMovie());
        Clip grain{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 3, .duration = 3};
        p.clips = std::vector<Clip>{solid, title, grain};
    }
};

ExportSettings h264() {
    return ExportSettings{.format = ExportSettings::Format::mp4, .codec = ExportSettings::Codec::h264,
                          .includeAudio = false};
}

std::optional<ExportCost> measureOf(FlatThenGrain& edit, const ExportSettings& settings,
                                    const std::atomic<bool>* cancelled = nullptr) {
    const auto built = ProResSample::build(edit.media.project, settings, edit.media.inputs());
    if (!built || !built->videoComposition) return std::nullopt;
    const QSize size = settings.renderSize(settings.output(edit.media.project));
    return ExportCost::measure(*built, ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition),
                               cancelled);
}

// Processor time, not time on the clock: the grain costs the encoder many
// times what the still title does, however busy the machine, in H.264, HEVC
// and ProRes; only the movie has frames to decode. Every run is coded (each
// is coded once alone to take its first picture's cost out).
TEST(ExportCost, GrainCostsTheEncoderFarMoreThanAStillTitle) {
    FlatThenGrain edit;
    for (const ExportSettings::Codec codec :
         {ExportSettings::Codec::h264, ExportSettings::Codec::hevc, ExportSettings::Codec::proRes}) {
        ExportSettings settings = h264();
        settings.codec = codec;
        SCOPED_TRACE(rawText(codec));
        const auto cost = measureOf(edit, settings);
        ASSERT_TRUE(cost);
        ASSERT_EQ(cost->parts.size(), static_cast<std::size_t>(ExportCost::kFewestParts));
        EXPECT_DOUBLE_EQ(cost->duration, 6);
        EXPECT_EQ(cost->codec, ExportJob::pictureCodec(settings));
        const auto half = cost->parts.begin() + ExportCost::kFewestParts / 2;
        const double flat = *std::max_element(cost->parts.begin(), half);
        const double grain = *std::min_element(half, cost->parts.end());
        EXPECT_GT(flat, 0);
        EXPECT_GT(grain, 2 * flat) << "flat " << flat << ", grain " << grain;
        EXPECT_GT(cost->shareUpTo(3), 0);
        EXPECT_LT(cost->shareUpTo(3), 1.0 / 3) << "the flat half is the cheap one";
        // Parts this far apart are taken for what they cost, whatever the
        // runs of one stretch swing by on a busy machine.
        EXPECT_GT(cost->believed, ExportCost::kBelieved / 2);
        EXPECT_GT(cost->processorSeconds, 0);
        for (const auto& run : cost->runs) EXPECT_TRUE(run.cost) << "the run at " << run.from << " s was not coded";
        // The decoders' share: nothing to decode under the title, the movie's frames under the grain.
        ASSERT_EQ(cost->decoding.size(), cost->parts.size());
        const auto decodedHalf = cost->decoding.begin() + ExportCost::kFewestParts / 2;
        EXPECT_DOUBLE_EQ(*std::max_element(cost->decoding.begin(), decodedHalf), 0);
        EXPECT_GT(*std::min_element(decodedHalf, cost->decoding.end()), 0);
    }
}

// A short stretch drawn from other layers, between the places a part's runs
// are spread over, is read too and counted for its length: 0.3 s of grain
// laid over a solid in the middle of the third second (as a dissolve or a
// title coming in lies between them) makes that second cost the encoder
// well over what the seconds of solid beside it do.
TEST(ExportCost, AShortStretchOfOtherLayersBetweenTheRunsIsReadForItsLength) {
    test::OpenedMedia media;
    Project& p = smallProject(media);
    const Uuid v1 = p.videoTracks.get()[0].id, v2 = p.videoTracks.get()[1].id;
    const MediaAsset a = media.open(grainMovie());
    p.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 6},
                                Clip{.trackID = v2, .kind = ClipKind::video, .assetID = a.id, .start = 2.35, .duration = 0.3}};
    const ExportSettings settings = h264();
    const auto built = ProResSample::build(p, settings, media.inputs());
    ASSERT_TRUE(built && built->videoComposition);
    const QSize size = settings.renderSize(settings.output(p));
    const auto cost = ExportCost::measure(*built, ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition));
    ASSERT_TRUE(cost);
    ASSERT_EQ(cost->parts.size(), static_cast<std::size_t>(ExportCost::kFewestParts));
    ASSERT_EQ(cost->decoding.size(), cost->parts.size());
    // The encoder's share: what is left of each part's cost after its decoders'.
    const auto encoder = [&](std::size_t i) { return cost->parts[i] - cost->decoding[i]; };
    const double beside = std::max(encoder(1), encoder(3));
    EXPECT_GT(beside, 0);
    EXPECT_GT(encoder(2), 1.5 * beside) << "the second with the grain " << encoder(2) << ", those beside it " << beside;
}

// A run of pictures measured for a stretch lies within it: a run across a
// cut or the end of a dissolve reads the change, and counted for the long
// stretch after it, read that a half to two thirds dearer than writing it
// cost (a dissolve ending exactly where a part's first run falls: 70 s of
// four shots cut in nine parts). Every run's pictures lie on one side of
// every change, and within the part they are counted for.
TEST(ExportCost, EachRunsPicturesLieWithinTheStretchItIsCountedFor) {
    constexpr double kFrame = 1.0 / 30;
    struct Case {
        const char* name;
        double duration;
        std::vector<double> changes;
    };
    // Four shots, dissolves of 1, 1 and 1.5 s into the second, third and
    // fourth, a title over the start and one over the third shot.
    const auto shots = [](double length) {
        const double each = length / 4;
        return std::vector<double>{1, 7, each - 1, each, 2 * each - 1, 2 * each, 2 * each + 3, 2 * each + 8,
                                   3 * each - 1.5, 3 * each};
    };
    const std::vector<Case> cases = {
        {"four shots, 70 s", 70, shots(70)},
        {"four shots, 100 s", 100, shots(100)},
        {"four shots, 35 s", 35, shots(35)},
        {"cuts at a part's first and second run", 12, {0.5, 1.5, 4.5}},
        {"a cut a frame past a run's middle", 12, {0.5 + kFrame, 2.5 - kFrame}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int parts = ExportCost::partsFor(c.duration);
        const double part = c.duration / parts;
        const auto runs = ExportCost::runsFor(c.duration, parts, c.changes, kFrame);
        ASSERT_GE(runs.size(), static_cast<std::size_t>(parts * ExportCost::kRuns));
        for (const ExportCost::Run& run : runs) {
            const double last = run.from + (ExportCost::kBurst - 1) * kFrame;
            EXPECT_GE(run.from, run.part * part - 1e-9) << "a run from " << run.from;
            EXPECT_LE(last, (run.part + 1) * part + 1e-9) << "a run from " << run.from;
            for (double change : c.changes)
                EXPECT_FALSE(run.from < change - 1e-9 && change <= last + 1e-9)
                    << "a run from " << run.from << " across the change at " << change;
        }
    }
}

// The runs held at once, rendered and being encoded, stay within what a
// few runs of 1080p hold: 1440p, 4K and floating-point pictures go fewer at
// a time, never fewer than one renderer and one encoder (each encoder at 4K
// holds far more of its own than its run).
TEST(ExportCost, LargePicturesAreRenderedAndEncodedFewerAtATime) {
    struct Case {
        const char* name;
        std::size_t frameBytes;
        int renderers, encoders;
    };
    const std::vector<Case> cases = {
        {"1080p, 8 bits a channel", 1920u * 1080 * 4, ExportCost::kRenderers, ExportCost::kEncoders},
        {"a tiny picture", 64u * 36 * 4, ExportCost::kRenderers, ExportCost::kEncoders},
        {"1440p, 8 bits a channel", 2560u * 1440 * 4, 1, 2},
        {"4K, 8 bits a channel", 3840u * 2160 * 4, 1, 1},
        {"4K, floating point", 3840u * 2160 * 16, 1, 1},
        {"nothing known", 0, ExportCost::kRenderers, ExportCost::kEncoders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportCost::AtOnce shape = ExportCost::atOnce(c.frameBytes);
        EXPECT_EQ(shape.renderers, c.renderers);
        EXPECT_EQ(shape.encoders, c.encoders);
        const std::size_t held = static_cast<std::size_t>(shape.renderers + shape.encoders) * ExportCost::kBurst * c.frameBytes;
        EXPECT_TRUE(held <= ExportCost::kHeldBytes || shape.renderers + shape.encoders == 2) << held;
    }
}

// Three seconds of grain alone.
struct GrainOnly {
    test::OpenedMedia media;
    GrainOnly() {
        Project& p = smallProject(media);
        const MediaAsset a = media.open(grainMovie());
        p.clips = std::vector<Clip>{
            Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 3}};
    }
};

// An encoder held to an average bit rate, given a few pictures and no
// history, codes detailed pictures far finer than it settles at over an
// export, and finer costs it more. The runs are coded at the quality the
// export's bit rate buys: their pictures come to about the bytes a picture
// that rate allows, and a lower rate is a coarser quality, cheaper to code.
TEST(ExportCost, TheRunsAreCodedAtTheQualityTheExportsBitRateBuys) {
    GrainOnly edit;
    const auto built = ProResSample::build(edit.media.project, h264(), edit.media.inputs());
    ASSERT_TRUE(built && built->videoComposition);
    std::optional<ExportCost> finer;
    for (const ExportSettings::Quality quality : {ExportSettings::Quality::master, ExportSettings::Quality::web}) {
        SCOPED_TRACE(rawText(quality));
        ExportSettings settings = h264();
        settings.quality = quality;
        const QSize size = settings.renderSize(settings.output(edit.media.project));
        const av::VideoEncoding encoding = ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition);
        const auto cost = ExportCost::measure(*built, encoding);
        ASSERT_TRUE(cost);
        ASSERT_TRUE(cost->rateFactor && cost->codedBytes);
        const double target = static_cast<double>(encoding.bitRate) / 8 / 30;
        EXPECT_GT(*cost->codedBytes, target / 1.5) << "a picture's bytes for " << target;
        EXPECT_LT(*cost->codedBytes, target * 1.5) << "a picture's bytes for " << target;
        if (finer) {
            EXPECT_GT(*cost->rateFactor, *finer->rateFactor);
            EXPECT_LT(cost->total(), finer->total());
        }
        finer = cost;
    }
    // ProRes codes every picture at its one quality: there is no rate to meet.
    ExportSettings proRes = h264();
    proRes.codec = ExportSettings::Codec::proRes;
    const QSize size = proRes.renderSize(proRes.output(edit.media.project));
    const auto cost = ExportCost::measure(*built, ExportJob::pictureEncoding(proRes, size, 30, *built->videoComposition));
    ASSERT_TRUE(cost);
    EXPECT_FALSE(cost->rateFactor);
}

// Pictures of one kind call for one rate factor, whatever came before them.
// What a run coded twice taught of the steps a halving takes holds for the
// runs after it, not only for the encoder it was learnt on: else the runs in
// flight carry the steps each started with back, in turn, and each reads the
// history by other steps. After three seconds of a still title, the last
// third of the grain's runs came 9 steps apart, in turn with the encoders;
// as the grain's history grows they settle within the steps a run may come
// off the target by.
TEST(ExportCost, RunsOfOneKindOfPictureAreCodedAtMuchTheSameRateFactor) {
    FlatThenGrain edit;
    const auto cost = measureOf(edit, h264());
    ASSERT_TRUE(cost);
    std::vector<double> grain;
    for (const ExportCost::Measured& run : cost->runs)
        if (run.from >= 3) {
            ASSERT_TRUE(run.rateFactor) << "the run at " << run.from;
            grain.push_back(*run.rateFactor);
        }
    ASSERT_GE(grain.size(), 6u);
    const std::vector<double> last(grain.end() - static_cast<std::ptrdiff_t>(grain.size() / 3), grain.end());
    const auto [low, high] = std::minmax_element(last.begin(), last.end());
    std::string factors;
    for (double f : grain) factors += std::to_string(f).substr(0, 5) + " ";
    EXPECT_LE(*high - *low, ExportCost::kStepsPerHalving * std::log2(ExportCost::kNearEnough)) << factors;
}

// 640×360 at 30 fps, 3 s of ffmpeg's moving test graphics, no grain.
QString graphicsMovie() {
    return test::MediaFixtures::shared().make(
        "export-cost-graphics.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=3", "-c:v", "libx264",
                                     "-crf", "12", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
}

// Three seconds of grain, then three of moving graphics, which take far
// fewer bytes at any rate factor: the graphics' runs are coded finer and
// finer as their bytes come into the history, as the export's encoder codes
// them once it has the grain's bytes behind it. The grain's runs, coded
// again near where its detail goes, tell under two steps a halving; carried
// by that over the history, the grain's bytes held every run of the
// graphics within half a step of the grain's rate factor.
TEST(ExportCost, PicturesAfterGrainAreNotHeldAtTheGrainsRateFactor) {
    test::OpenedMedia media;
    Project& p = smallProject(media);
    const Uuid v1 = p.videoTracks.get()[0].id;
    const MediaAsset grain = media.open(grainMovie()), graphics = media.open(graphicsMovie());
    p.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::video, .assetID = grain.id, .start = 0, .duration = 3},
                                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = graphics.id, .start = 3, .duration = 3}};
    const auto built = ProResSample::build(p, h264(), media.inputs());
    ASSERT_TRUE(built && built->videoComposition);
    const QSize size = h264().renderSize(h264().output(p));
    const auto cost = ExportCost::measure(*built, ExportJob::pictureEncoding(h264(), size, 30, *built->videoComposition));
    ASSERT_TRUE(cost);
    std::vector<double> ofGrain, ofGraphics;
    std::string factors;
    for (const ExportCost::Measured& run : cost->runs) {
        ASSERT_TRUE(run.rateFactor) << "the run at " << run.from;
        (run.from < 3 ? ofGrain : ofGraphics).push_back(*run.rateFactor);
        factors += std::to_string(*run.rateFactor).substr(0, 5) + " ";
    }
    ASSERT_FALSE(ofGrain.empty()) << factors;
    ASSERT_GE(ofGraphics.size(), 6u);
    const double grainFactor = std::accumulate(ofGrain.begin(), ofGrain.end(), 0.0) / static_cast<double>(ofGrain.size());
    // Held by the grain's steps, the graphics' came within half a step of
    // one another and of the grain's.
    EXPECT_GT(ofGraphics.front() - ofGraphics.back(), 1.5) << factors;
    EXPECT_LT(ofGraphics.back(), grainFactor - 2) << factors;
}

double threadProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Spends `seconds` of this thread's processor time.
void spend(double seconds) {
    const double until = threadProcessorSeconds() + seconds;
    volatile double sink = 0;
    while (threadProcessorSeconds() < until)
        for (int i = 0; i < 10000; ++i) sink = sink + i;
}

// An encoder on several threads spends most of its time off the thread that
// opened it: the measure counts the threads that thread started (they take
// its name) and no other thread of the process, however busy.
TEST(ExportCost, TheHelpersOfAThreadAreTheThreadsItStartedAndNoOthers) {
    // Every thread stays until the reading is taken: a thread that ended is not counted.
    std::promise<void> stranger, helper, releaseAll;
    std::promise<double> read;
    const std::shared_future<void> release = releaseAll.get_future().share();
    // A busy thread named otherwise.
    std::thread other([&] {
        pthread_setname_np(pthread_self(), "qf.test.other");
        spend(0.4);
        stranger.set_value();
        release.wait();
    });
    std::thread named([&] {
        pthread_setname_np(pthread_self(), "qf.test.named");
        const double before = ExportCost::helperSeconds();
        spend(0.1);  // its own time is not a helper's
        std::thread child([&] {
            spend(0.25);
            helper.set_value();
            release.wait();
        });
        helper.get_future().wait();
        stranger.get_future().wait();
        read.set_value(ExportCost::helperSeconds() - before);
        releaseAll.set_value();
        child.join();
    });
    const double helpers = read.get_future().get();
    named.join();
    other.join();
    EXPECT_GE(helpers, 0.24);
    EXPECT_LT(helpers, 0.4);
}

// Coded on the export's threads, a measure's encoding time counts the time
// of the encoder's own threads: a grainy edit costs about what it costs on
// one thread or more (threads add work, never take it away), not the small
// part the thread that feeds the encoder spends.
TEST(ExportCost, OnTheExportsThreadsTheEncodersThreadsAreCounted) {
    GrainOnly edit;
    const auto built = ProResSample::build(edit.media.project, h264(), edit.media.inputs());
    ASSERT_TRUE(built && built->videoComposition);
    const ExportSettings settings = h264();
    const QSize size = settings.renderSize(settings.output(edit.media.project));
    av::VideoEncoding encoding = ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition);
    ASSERT_EQ(encoding.threads, 0) << "the export's encoder picks its own threads";
    encoding.threads = 1;
    const auto alone = ExportCost::measure(*built, encoding);
    encoding.threads = 4;
    const auto spread = ExportCost::measure(*built, encoding);
    ASSERT_TRUE(alone && spread);
    // The decoders' share is measured on one thread either way.
    const auto encodingOnly = [](const ExportCost& c) {
        const double decoding = std::accumulate(c.decoding.begin(), c.decoding.end(), 0.0);
        return c.total() - decoding * c.duration / static_cast<double>(c.parts.size());
    };
    const double aloneEncoding = encodingOnly(*alone), spreadEncoding = encodingOnly(*spread);
    EXPECT_GT(spreadEncoding, 0.6 * aloneEncoding) << "one thread " << aloneEncoding << ", four " << spreadEncoding;
}

// Three seconds of a solid, then three of grain broken in each second by a
// solid over its middle two fifths: a stretch whose cost is not the cost of
// its middle.
struct GrainAroundStills {
    test::OpenedMedia media;
    GrainAroundStills() {
        Project& p = smallProject(media);
        const Uuid v1 = p.videoTracks.get()[0].id;
        const MediaAsset a = media.open(grainMovie());
        std::vector<Clip> clips{Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 3}};
        double at = 3;
        for (int second = 3; second < 6; ++second) {
            const double still = second + 0.3, after = second + 0.69;
            clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = at,
                                 .duration = still - at, .sourceStart = at - 3});
            clips.push_back(Clip{.trackID = v1, .kind = ClipKind::solid, .start = still, .duration = after - still});
            at = after;
        }
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = at, .duration = 6 - at,
                             .sourceStart = at - 3});
        p.clips = clips;
    }
};

// The pictures measured are spread over each stretch: one run from the
// middle of a stretch of grain around a still reads it as the still.
TEST(ExportCost, AStretchIsReadOverItsWholeSpanNotByItsMiddle) {
    GrainAroundStills edit;
    const ExportSettings settings = h264();
    const auto built = ProResSample::build(edit.media.project, settings, edit.media.inputs());
    ASSERT_TRUE(built && built->videoComposition);
    const QSize size = settings.renderSize(settings.output(edit.media.project));
    const auto cost = ExportCost::measure(*built, ExportJob::pictureEncoding(settings, size, 30, *built->videoComposition));
    ASSERT_TRUE(cost);
    ASSERT_EQ(cost->parts.size(), 6u);
    // The encoder's share: the decoders' is measured where each source plays.
    ASSERT_EQ(cost->decoding.size(), 6u);
    std::vector<double> encoding;
    for (std::size_t i = 0; i < 6; ++i) encoding.push_back(cost->parts[i] - cost->decoding[i]);
    // The middle second of each side: one second's reading can swing on a
    // crowded machine, where the processor time of a short run varies.
    const auto middle = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[1];
    };
    const double flat = middle({encoding.begin(), encoding.begin() + 3});
    const double broken = middle({encoding.begin() + 3, encoding.end()});
    // Read by its middle, the broken grain comes to about the solid's cost
    // (0.7 of it); read over its span, to 1.7 to 3.3 times it.
    EXPECT_GT(broken, 1.15 * flat) << "flat " << flat << ", grain around a still " << broken;
}

TEST(ExportCost, AMeasureCancelledOrOfNothingGivesNone) {
    FlatThenGrain edit;
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(measureOf(edit, h264(), &cancelled));
    BuiltTimeline empty;
    EXPECT_FALSE(ExportCost::measure(empty, av::VideoEncoding{}));
}

}  // namespace
}  // namespace qf
