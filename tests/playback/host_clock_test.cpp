#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "playback/host_clock.h"

namespace qf {
namespace {

// Reads the clock every millisecond of steady time from `from` to `to`,
// with the output's reading given by `host`; checks that it never runs
// backwards and hands each reading to `check`.
void readEveryMs(SmoothHostClock& clock, double from, double to, const std::function<double(double)>& host,
                 const std::function<void(double steady, double raw, double smooth)>& check) {
    double last = -1e9;
    for (double steady = from; steady < to; steady += 0.001) {
        const double raw = host(steady);
        const double smooth = clock.read(steady, raw);
        ASSERT_GE(smooth, last) << "ran backwards at " << steady;
        last = smooth;
        check(steady, raw, smooth);
    }
}

double blocks(double t) { return std::floor(t / 0.01 + 1e-9) * 0.01; }

// A clock pulled in 10 ms blocks moves a millisecond per millisecond, close
// above the count of frames pulled.
TEST(SmoothHostClock, ReadsABlockSteppedClockAsASmoothOne) {
    SmoothHostClock clock;
    double previous = NAN;
    readEveryMs(clock, 100, 101, [](double s) { return blocks(s) - 100 + 5; }, [&](double, double raw, double smooth) {
        EXPECT_GE(smooth, raw - 1e-9);
        EXPECT_LE(smooth, raw + 0.0101);
        if (std::isfinite(previous)) {
            EXPECT_NEAR(smooth - previous, 0.001, 0.0002);
        }
        previous = smooth;
    });
}

// The pulling thread is held up: short delays are bridged on the steady
// clock; a longer one stops the clock at most kWindow ahead of what was
// pulled, and once the thread catches up the clock goes on from the true time.
TEST(SmoothHostClock, BridgesAHeldUpOutputForAWhileAndNeverRunsFarAhead) {
    struct Case {
        double stall;  // seconds the pulling thread stands still
    } cases[] = {{0.06}, {0.2}, {0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall);
        SmoothHostClock clock;
        const double start = 10, stallAt = 10.5;
        const auto host = [&](double s) {
            if (s >= stallAt && s < stallAt + c.stall) return blocks(stallAt) - start;
            return blocks(s) - start;
        };
        readEveryMs(clock, start, stallAt + c.stall + 0.5, host, [&](double steady, double raw, double smooth) {
            EXPECT_LE(smooth, raw + SmoothHostClock::kWindow + 0.002);
            const double truth = steady - start;
            if (steady < stallAt + SmoothHostClock::kWindow / 2 - 0.011 || steady > stallAt + c.stall + 0.011) {
                EXPECT_NEAR(smooth, truth, 0.0111) << steady;
            }
        });
    }
}

// An output that stopped stands still: the clock stands with it, and when
// the output runs again it is followed from its new place, not kept ahead
// of it by what it stood still for.
TEST(SmoothHostClock, FollowsAnOutputThatStoodStillFromWhereItStands) {
    SmoothHostClock clock;
    const auto host = [](double s) { return s < 2 ? blocks(s) : s < 5 ? blocks(2) : blocks(2) + blocks(s - 5); };
    readEveryMs(clock, 0, 7, host, [&](double steady, double raw, double smooth) {
        if (steady > 5 + SmoothHostClock::kWindow) {
            EXPECT_NEAR(smooth, raw, 0.0111) << steady;
        }
    });
}

// An output whose clock runs slower than the steady one is followed.
TEST(SmoothHostClock, FollowsAnOutputRunningSlowerThanTheSteadyClock) {
    SmoothHostClock clock;
    readEveryMs(clock, 0, 60, [](double s) { return blocks(s * 0.9995); }, [&](double steady, double raw, double smooth) {
        if (steady > 20) {
            EXPECT_NEAR(smooth, raw, 0.015) << steady;
        }
    });
}

}  // namespace
}  // namespace qf
