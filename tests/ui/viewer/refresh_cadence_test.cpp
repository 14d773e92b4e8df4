// The viewer's refresh arithmetic without a display: which frame each
// refresh shows when its timer fires early or late against a frame clock
// that runs on a host clock moving in 10 ms blocks, how refreshes keep their
// phase in the middle of a frame, and how a refresh that ran too late
// catches up.

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/refresh_cadence.h"

namespace qf::viewer {
namespace {

constexpr double kRefresh = 1.0 / 60;

// A sound output's host clock: whole 10 ms blocks of steady time, counted
// from an origin unrelated to the steady clock's.
double steppedHost(double steady) { return 5000 + std::floor((steady + 0.0037) / 0.01) * 0.01; }

struct Played {
    std::vector<long> frames;  // the frame each refresh showed once playing
    std::uint64_t missed = 0;
};

// Runs the surface's loop: a paused while (the host clock is followed from
// the start), then `ticks` refreshes while the picture plays at `fps` and
// `rate` from `from` seconds, its clock started at an arbitrary host time.
// Each timer fires at its deadline moved by `jitter` (early by up to a
// millisecond of timer rounding, late by the main loop), plus `stall` on the
// refresh of that index.
Played play(double fps, double rate, double from, int ticks, unsigned seed, double lateBy = 0.004,
            std::map<int, double> stall = {}, double hz = 60) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.001, lateBy);
    RefreshCadence cadence(1 / hz);
    HostClockFollower host;
    cadence.start(0.013);
    double at = 0;
    const double startHost = 5000.2071;
    Played played;
    for (int i = -60; i < ticks; ++i) {
        at = std::max(at, cadence.deadline() + jitter(random) + (stall.count(i) ? stall.at(i) : 0.0));
        const double deadline = cadence.begin(at);
        host.sample(at, steppedHost(at));
        std::optional<FrameMotion> motion;
        if (i >= 0) {
            const double item = from + (host.hostAt(deadline) - startHost) * rate;
            played.frames.push_back(frameAt(item * fps));
            motion = FrameMotion{item * fps, rate * fps};
        } else if (i == -1) {
            played.missed = cadence.missed();
        }
        cadence.next(motion);
    }
    played.missed = cadence.missed() - played.missed;
    return played;
}

// How many refreshes in a row showed each frame, in order; a frame passed
// over shows as a run of 0.
std::vector<int> runs(const std::vector<long>& frames) {
    std::vector<int> out;
    if (frames.empty()) return out;
    const long step = frames.back() >= frames.front() ? 1 : -1;
    long current = frames.front();
    int count = 0;
    for (long f : frames) {
        while (f != current) {
            out.push_back(count);
            count = 0;
            current += step;
        }
        ++count;
    }
    out.push_back(count);
    return out;
}

TEST(RefreshCadence, EveryFrameShowsInASteadyCadenceDespiteTimerJitter) {
    struct Case {
        double fps, rate;
        std::vector<int> pattern;  // refreshes per frame, repeating (from some frame on)
        double hz = 60;
    };
    // Long enough for a screen and a frame clock a little apart to drift a
    // whole frame against each other if the refreshes did not follow it.
    const Case cases[] = {
        {60, 1, {1}},
        {60, -1, {1}},  // backwards
        {60, 1, {1}, 59.94},
        {30, 1, {2}},
        {24, 1, {3, 2}},
        {23.976, 1, {3, 2}},
        {25, 1, {3, 2, 3, 2, 2}},
        {120, 1, {1, 0}},  // twice the refresh rate: every other frame, always the same ones
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            for (double from : {0.0, 3.0, 0.0041, 0.0163}) {
                SCOPED_TRACE(testing::Message() << c.fps << " fps at rate " << c.rate << " on " << c.hz << " Hz, seed " << seed
                                                << ", from " << from);
                const Played played = play(c.fps, c.rate, from, 1200, seed, 0.004, {}, c.hz);
                EXPECT_EQ(played.missed, 0u);
                // The first and last frames may be cut short by the span looked at.
                std::vector<int> r = runs(played.frames);
                ASSERT_GT(r.size(), 2 * c.pattern.size() + 2);
                r = std::vector<int>(r.begin() + 1, r.end() - 1);
                // The pattern repeats from where its phase lines up with the first full frame.
                bool matched = false;
                for (std::size_t phase = 0; phase < c.pattern.size() && !matched; ++phase) {
                    matched = true;
                    for (std::size_t k = 0; k < r.size(); ++k)
                        matched = matched && r[k] == c.pattern[(k + phase) % c.pattern.size()];
                }
                if (!matched) {
                    std::string got;
                    for (int n : r) got += std::to_string(n) + " ";
                    ADD_FAILURE() << "refreshes per frame: " << got;
                }
            }
        }
    }
}

TEST(RefreshCadence, ATooLateRefreshShowsTheFrameDueAndCountsTheOnePassedOver) {
    struct Case {
        double stall;  // seconds added to the lateness of refresh 100
        std::uint64_t missed;
    };
    const Case cases[] = {{0.010, 0}, {0.019, 1}, {0.036, 2}, {0.21, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stalled " << c.stall << " s");
        const Played played = play(60, 1, 0, 200, 11, 0.001, {{100, c.stall}});
        EXPECT_EQ(played.missed, c.missed);
        // Before and after the stall every frame shows once; over the stall the
        // frames of the deadlines passed over are the ones skipped.
        for (std::size_t i = 1; i < played.frames.size(); ++i) {
            const long step = played.frames[i] - played.frames[i - 1];
            if (i == 100) {
                EXPECT_EQ(step, static_cast<long>(c.missed) + 1) << "refresh " << i;
            } else {
                EXPECT_EQ(step, 1) << "refresh " << i;
            }
        }
    }
}

TEST(RefreshCadence, BeginStandsForItsOwnDeadlineOrTheLatestPassed) {
    RefreshCadence cadence(0.02);
    cadence.start(1.0);
    EXPECT_DOUBLE_EQ(cadence.begin(0.999), 1.0);  // early: its own
    EXPECT_NEAR(cadence.next(std::nullopt), 1.02, 1e-12);
    EXPECT_NEAR(cadence.begin(1.039), 1.02, 1e-12);  // late by less than an interval
    EXPECT_EQ(cadence.missed(), 0u);
    EXPECT_NEAR(cadence.next(std::nullopt), 1.04, 1e-12);
    EXPECT_NEAR(cadence.begin(1.105), 1.1, 1e-12);  // three deadlines passed
    EXPECT_EQ(cadence.missed(), 3u);
    EXPECT_NEAR(cadence.next(std::nullopt), 1.12, 1e-12);
}

TEST(RefreshPhase, SlotsAndShifts) {
    struct Slots {
        double fps, hz;
        int phases;
    };
    const Slots ratios[] = {
        {60, 60, 1}, {30, 60, 2},   {24, 60, 5},  {25, 60, 12}, {23.976, 60, 5}, {60, 59.94, 1}, {120, 60, 1},
        {50, 60, 6}, {37, 60, 0},   {0, 60, 0},   {60, 0, 0},
    };
    for (const Slots& s : ratios) {
        EXPECT_EQ(phaseSlots(s.fps > 0 ? 1 / s.fps : 0, s.hz > 0 ? 1 / s.hz : 0), s.phases) << s.fps << " fps at " << s.hz << " Hz";
    }
    struct Shift {
        FrameMotion motion;
        double shift;  // in refresh intervals
    };
    const Shift shifts[] = {
        {{10.5, 60}, 0},       // already in the middle
        {{10.6, 60}, 0},       // near enough
        {{10.95, 60}, -0.45},  // just before a change: earlier
        {{11.02, 60}, 0.48},   // just after one: later
        {{11.02, -60}, -0.48}, // backwards, just before the change to frame 10
        {{11.9, 30}, -0.3},    // the second of two refreshes in a frame: mid-way through the second half
        {{11.5, 30}, 0.5},     // between the two halves
        {{11.0, 0}, 0},        // paused
        {{11.0, 37}, 0},       // no shared phase
    };
    for (const Shift& s : shifts) {
        EXPECT_NEAR(phaseShift(s.motion, kRefresh), s.shift * kRefresh, 1e-9)
            << s.motion.position << " at " << s.motion.speed << " frames/s";
    }
}

TEST(HostClockFollower, ReadsASteppedClockSmoothlyAndStartsAfreshWhenItRestarts) {
    HostClockFollower follower;
    EXPECT_FALSE(follower.valid());
    EXPECT_DOUBLE_EQ(follower.hostAt(3), 3);
    double worst = 0;
    for (int i = 0; i < 200; ++i) {
        const double steady = 0.5 + i * 0.0167 + (i % 7) * 0.0003;
        follower.sample(steady, steppedHost(steady));
        // The true host time is the steady time with the block origin's offset.
        if (i >= 20) worst = std::max(worst, std::fabs(follower.hostAt(steady + 0.005) - (5000 + steady + 0.005 + 0.0037)));
    }
    EXPECT_LT(worst, 0.002);
    // The output restarted its count: the follower follows the new clock at once.
    follower.sample(4, 1.25);
    EXPECT_DOUBLE_EQ(follower.hostAt(4.5), 1.75);
    // A clock that stands still reads as running on until it falls the restart bound behind.
    follower.sample(4.05, 1.25);
    EXPECT_NEAR(follower.hostAt(4.05), 1.30, 1e-3);
}

}  // namespace
}  // namespace qf::viewer
