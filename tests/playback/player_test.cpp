#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/av/player.h"

namespace qf {
namespace {

using av::Player;
using av::PlayerItem;
using av::kMaxStride;

// Frames whose first byte is the 30 fps frame index of their time, so a
// picture tells which time it was composed for.
class IndexCompositor final : public av::ItemCompositor {
public:
    std::atomic<int> calls{0};
    av::FramePtr compose(const std::shared_ptr<const av::VideoComposition>&, double time) override {
        ++calls;
        auto f = av::VideoFrame::allocate(4, 4, av::PixelFormat::bgra8);
        f->fill(0);
        f->row(0)[0] = static_cast<std::uint8_t>(std::lround(time * 30));
        f->pts = time;
        return f;
    }
};

class PlayerTest : public ::testing::Test {
protected:
    std::atomic<double> host{100};
    std::shared_ptr<IndexCompositor> compositor = std::make_shared<IndexCompositor>();
    std::unique_ptr<Player> player = std::make_unique<Player>([this] { return host.load(); });
    std::shared_ptr<av::PlayerItemVideoOutput> output =
        std::make_shared<av::PlayerItemVideoOutput>(av::PixelFormat::bgra8);
    std::shared_ptr<PlayerItem> item;

    void SetUp() override {
        auto composition = std::make_shared<av::Composition>();
        auto video = std::make_shared<av::VideoComposition>();
        video->frameDuration = {1, 30};
        video->renderSize = {4, 4};
        auto instruction = std::make_shared<av::VideoCompositionInstruction>();
        instruction->timeRange = av::TickRange::seconds(0, 2);
        video->instructions.push_back(instruction);
        item = std::make_shared<PlayerItem>(composition, video, compositor);
        item->addOutput(output);
        player->replaceCurrentItem(item);
    }
    void TearDown() override { player.reset(); }

    // Runs the event loop (real time) until `done` or 30 s.
    template <class F>
    bool waitFor(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The frame index an output shows at the item time now.
    int shownIndex(double* pts = nullptr) {
        const double t = output->itemTime(host.load());
        double at = 0;
        auto f = output->copyPixelBuffer(t, &at);
        if (pts) *pts = at;
        return f ? f->row(0)[0] : -1;
    }
};

TEST(PaceStride, SpreadsTheFramesLeftOutOnlyWhenMakingThemFallsBehindForGood) {
    constexpr double kFrame = 1.0 / 30, kAhead = 0.25;
    const struct {
        double made, queuedAhead, stride;
    } cases[] = {
        {kFrame, 0, 1},              // keeping up
        {1.05 * kFrame, 0, 1},       // within measuring noise
        {1.5 * kFrame, 0, 1.5},      // two of every three frames
        {2 * kFrame, 0.05, 2},       // every other frame, the queue nearly empty
        {2 * kFrame, 0.1, 1},        // the queue still absorbs slow frames
        {10 * kFrame, 0, kMaxStride},  // never further apart than this
        {0, 0, 1},                   // nothing measured yet
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(av::paceStride(c.made, kFrame, c.queuedAhead, kAhead), c.stride) << c.made / kFrame << " frames, "
                                                                                        << c.queuedAhead << " s queued";
    EXPECT_EQ(av::paceStride(2 * kFrame, 0, 0, kAhead), 1);  // no frame time
}

TEST_F(PlayerTest, ASeekShowsTheFrameOnScreenAtItsTargetAndALaterSeekEndsAnEarlierOne) {
    std::optional<bool> first, second;
    player->seek(0.5, 0, 0, [&](bool f) { first = f; });
    player->seek(1.01, 0, 0, [&](bool f) { second = f; });
    ASSERT_TRUE(waitFor([&] { return first && second; }));
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.01);
    ASSERT_TRUE(output->hasNewPixelBuffer(output->itemTime(host)));
    double pts = 0;
    EXPECT_EQ(shownIndex(&pts), 30);  // 1.01 lies in frame 30 (1.000 … 1.033)
    EXPECT_NEAR(pts, 1.0, 1e-9);
    EXPECT_FALSE(output->hasNewPixelBuffer(output->itemTime(host)));  // the same frame again is nothing new
    // Paused, only the frame on screen is composed.
    EXPECT_LE(compositor->calls.load(), 2);
}

TEST_F(PlayerTest, AStartAtAHostTimeRunsTheItemClockFromThereAndPausesAtTheForwardEnd) {
    item->setForwardPlaybackEndTime(0.5);
    int ends = 0;
    player->onPlayedToEnd = [&](const std::shared_ptr<PlayerItem>& i) {
        EXPECT_EQ(i, item);
        ++ends;
    };
    std::optional<bool> prerolled;
    player->preroll(1, [&](bool f) { prerolled = f; });
    ASSERT_TRUE(waitFor([&] { return prerolled.has_value(); }));
    EXPECT_TRUE(*prerolled);
    EXPECT_GE(compositor->calls.load(), Player::kPrerollFrames);

    player->setRate(1, 0.2, 100.1);
    EXPECT_NEAR(player->currentTime(), 0.1, 1e-9);  // before its host time the clock reads earlier
    ASSERT_TRUE(item->hostTimeOf(0.3));
    EXPECT_NEAR(*item->hostTimeOf(0.3), 100.2, 1e-9);
    int last = -1;
    for (int step = 0; step <= 40; ++step) {
        host = 100.1 + step * 0.01;
        const double t = player->currentTime();
        if (player->rate() != 0) {
            ASSERT_TRUE(waitFor([&] { return item->hasFrameFor(t); })) << t;
            const int shown = shownIndex();
            if (shown >= 0) {
                EXPECT_EQ(shown, std::min(static_cast<int>(std::floor(t * 30 + 1e-6)), 14)) << t;  // 14: the last before the end
                EXPECT_GE(shown, last);
                last = shown;
            }
        }
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitFor([&] { return ends == 1; }));
    EXPECT_EQ(player->rate(), 0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    EXPECT_EQ(last, 14);  // the last frame before the end at 0.5
    EXPECT_EQ(item->skippedFrames(), 0u);
}

// A display refresh that runs a little late asks for the frame due at its
// own deadline, a moment behind the clock: that frame is still there, and
// only frames further back are let go.
TEST_F(PlayerTest, PlayingKeepsTheFramesJustPassedForALateRefresh) {
    std::optional<bool> prerolled;
    player->preroll(1, [&](bool f) { prerolled = f; });
    ASSERT_TRUE(waitFor([&] { return prerolled.has_value(); }));
    player->setRate(1, 0.0, 100);
    ASSERT_TRUE(waitFor([&] { return item->hasFrameFor(0.2); }));
    const int made = compositor->calls.load();
    host = 100.2;  // frame 6 (0.200 … 0.233) on screen
    // The queue tops itself up from the new time, letting old frames go.
    ASSERT_TRUE(waitFor([&] { return compositor->calls.load() > made && item->hasFrameFor(0.4); }));
    auto indexAt = [&](double t) {
        auto f = output->copyPixelBuffer(t, nullptr);
        return f ? f->row(0)[0] : -1;
    };
    EXPECT_EQ(indexAt(0.16), 4);  // 40 ms back: frame 4 (0.133 … 0.167)
    EXPECT_EQ(indexAt(0.19), 5);
    EXPECT_EQ(indexAt(0.21), 6);
    EXPECT_EQ(indexAt(0.05), -1);  // long gone
    EXPECT_EQ(item->skippedFrames(), 0u);
}

// Playing, the frames the clock comes to want are asked for and queued while
// the main thread is held up and runs no events at all (on a crowded machine
// it can be kept off a processor for a tenth of a second): the frame due when
// it comes round is ready then.
TEST_F(PlayerTest, PlayingFillsAheadOfTheClockWhileTheMainThreadIsHeldUp) {
    std::optional<bool> prerolled;
    player->preroll(1, [&](bool f) { prerolled = f; });
    ASSERT_TRUE(waitFor([&] { return prerolled.has_value(); }));
    player->setRate(1, 0.0, 100);
    ASSERT_TRUE(waitFor([&] { return item->hasFrameFor(0.2); }));
    // From here on the main loop never runs until the frames are there.
    for (int step = 1; step <= 10; ++step) {
        const double at = 0.2 + 0.1 * step;  // each step within the quarter second queued ahead
        host = 100 + at;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!item->hasFrameFor(at + Player::kAheadSeconds) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(item->hasFrameFor(at + Player::kAheadSeconds)) << "at " << at;
        EXPECT_EQ(shownIndex(), static_cast<int>(std::floor(at * 30 + 1e-6))) << "at " << at;
    }
    EXPECT_EQ(item->skippedFrames(), 0u);
}

TEST_F(PlayerTest, ANewItemEndsThePendingSeekAndANewVideoCompositionRecomposesAhead) {
    std::optional<bool> landed;
    player->seek(0.3, 0, 0, [&](bool f) { landed = f; });
    auto other = std::make_shared<PlayerItem>(item->composition(), item->videoComposition(), compositor);
    player->replaceCurrentItem(other);
    ASSERT_TRUE(waitFor([&] { return landed.has_value(); }));
    // Either the first frame made it before the new item, or the seek was ended.
    EXPECT_FALSE(item->hasTimebase());
    EXPECT_TRUE(other->hasTimebase());
    EXPECT_TRUE(std::isnan(output->itemTime(host)));  // the old item's output has no clock now

    auto fresh = std::make_shared<av::PlayerItemVideoOutput>(av::PixelFormat::bgra8);
    other->addOutput(fresh);
    ASSERT_TRUE(waitFor([&] { return other->hasFrameFor(0); }));
    const int before = compositor->calls.load();
    auto changed = std::make_shared<av::VideoComposition>(*other->videoComposition());
    other->setVideoComposition(changed);
    std::optional<bool> again;
    player->seek(0, 0, 0, [&](bool f) { again = f; });
    ASSERT_TRUE(waitFor([&] { return again.has_value(); }));
    EXPECT_GT(compositor->calls.load(), before);
    EXPECT_EQ(other->videoComposition(), changed);
}

// Frames made ahead and answered when the test says so: it holds the
// requests it was given, as a pipeline holds the frames it is making.
class HeldCompositor final : public av::ItemCompositor {
public:
    static constexpr int kAhead = 4;
    struct Held {
        double time;
        Done done;
    };
    std::mutex lock;
    std::vector<Held> held;
    std::vector<double> asked;
    int cancels = 0;
    int mostHeld = 0;

    av::FramePtr compose(const std::shared_ptr<const av::VideoComposition>&, double time) override { return frame(time); }
    int framesAhead() const override { return kAhead; }
    bool request(const std::shared_ptr<const av::VideoComposition>&, double time, Done done) override {
        std::lock_guard hold(lock);
        if (static_cast<int>(held.size()) >= kAhead) return false;
        held.push_back({time, std::move(done)});
        asked.push_back(time);
        mostHeld = std::max(mostHeld, static_cast<int>(held.size()));
        return true;
    }
    void cancelRequests() override {
        std::lock_guard hold(lock);
        ++cancels;
    }
    // Answers the oldest request with its frame (as made before any cancel reached it).
    bool answerOldest() {
        Held h;
        {
            std::lock_guard hold(lock);
            if (held.empty()) return false;
            h = std::move(held.front());
            held.erase(held.begin());
        }
        h.done(frame(h.time));
        return true;
    }
    bool wasAsked(double time) {
        std::lock_guard hold(lock);
        return std::any_of(held.begin(), held.end(), [time](const Held& h) { return std::fabs(h.time - time) < 1e-9; });
    }
    std::size_t heldCount() {
        std::lock_guard hold(lock);
        return held.size();
    }
    static av::FramePtr frame(double time) {
        auto f = av::VideoFrame::allocate(4, 4, av::PixelFormat::bgra8);
        f->fill(0);
        f->row(0)[0] = static_cast<std::uint8_t>(std::lround(time * 30));
        f->pts = time;
        return f;
    }
};

class HeldPlayerTest : public PlayerTest {
protected:
    std::shared_ptr<HeldCompositor> held = std::make_shared<HeldCompositor>();
    void SetUp() override {
        PlayerTest::SetUp();
        item = std::make_shared<PlayerItem>(item->composition(), item->videoComposition(), held);
        item->addOutput(output);
        player->replaceCurrentItem(item);
    }
};

TEST_F(HeldPlayerTest, ASeekCancelsTheFramesInFlightAndNoneOfThemReachesTheScreen) {
    // The start frame is being made.
    ASSERT_TRUE(waitFor([&] { return held->heldCount() == 1; }));
    std::optional<bool> first, second;
    player->seek(0.5, 0, 0, [&](bool f) { first = f; });
    const int cancelsBefore = held->cancels;
    player->seek(1.0, 0, 0, [&](bool f) { second = f; });
    EXPECT_GT(held->cancels, cancelsBefore);
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    EXPECT_FALSE(*first);
    // The new target is asked for at once, beside the frames no longer
    // wanted; those are answered first (made before the cancel reached
    // them) and none of them is shown.
    ASSERT_TRUE(waitFor([&] { return held->wasAsked(1.0); }));
    while (held->answerOldest()) {
    }
    ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
    EXPECT_TRUE(*second);
    EXPECT_EQ(shownIndex(), 30);
    EXPECT_GE(held->cancels, 2);
}

TEST_F(HeldPlayerTest, PrerolledItAsksNoMoreAtOnceThanTheCompositorMakesAheadAndInTimeOrder) {
    ASSERT_TRUE(waitFor([&] { return held->heldCount() == 1; }));
    bool prerolled = false;
    player->preroll(1, [&](bool) { prerolled = true; });
    // Answer what is asked for, as it comes, until a quarter second is queued.
    ASSERT_TRUE(waitFor([&] {
        while (held->answerOldest()) {
        }
        return item->hasFrameFor(7.0 / 30);
    }));
    ASSERT_TRUE(waitFor([&] { return prerolled; }));
    std::lock_guard hold(held->lock);
    EXPECT_LE(held->mostHeld, HeldCompositor::kAhead);
    EXPECT_GT(held->mostHeld, 1);
    for (std::size_t i = 0; i < held->asked.size(); ++i) EXPECT_NEAR(held->asked[i], i / 30.0, 1e-9) << i;
}

TEST_F(HeldPlayerTest, ANewVideoCompositionDropsTheFramesInFlight) {
    ASSERT_TRUE(waitFor([&] { return held->heldCount() == 1; }));
    const int before = held->cancels;
    item->setVideoComposition(item->videoComposition());
    EXPECT_EQ(held->cancels, before + 1);
    // The frame asked for under the old composition arrives: not shown.
    held->answerOldest();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownIndex(), -1);
    // Asked again, shown once made.
    ASSERT_TRUE(waitFor([&] { return held->heldCount() == 1; }));
    held->answerOldest();
    ASSERT_TRUE(waitFor([&] { return shownIndex() == 0; }));
}

// A new video composition (an edit's rebuild) while a seek or a preroll
// waits for its frame: both land on the frame the new composition makes.
// They used to wait for answers the change had dropped, for good, so the
// viewer stayed on the seek until its watchdog gave up on it.
TEST_F(HeldPlayerTest, ASeekOrPrerollUnderWayLandsOnTheNewVideoComposition) {
    for (const bool preroll : {false, true}) {
        SCOPED_TRACE(preroll ? "preroll" : "seek");
        const double target = preroll ? 1.0 : 0.5;
        std::optional<bool> landed;
        player->seek(target, 0, 0, [&](bool f) {
            if (!preroll) landed = f;
        });
        if (preroll) player->preroll(1, [&](bool f) { landed = f; });
        ASSERT_TRUE(waitFor([&] {
            while (!held->wasAsked(target) && held->answerOldest()) {
            }
            return held->wasAsked(target);
        }));
        // The frame is being made when the composition changes.
        item->setVideoComposition(std::make_shared<av::VideoComposition>(*item->videoComposition()));
        ASSERT_TRUE(waitFor([&] {
            held->answerOldest();
            return landed.has_value();
        })) << "never landed";
        EXPECT_TRUE(*landed);
        if (!preroll) {
            EXPECT_EQ(shownIndex(), 15);
        }
        while (held->answerOldest()) {
        }
        QCoreApplication::processEvents();
    }
}

// ---- the player's thread's scheduling ---------------------------------------------------------------

// Records how the thread it composes on is scheduled, and how a thread that
// thread starts is (a pool's worker made on first use, say).
class SchedulingCompositor final : public av::ItemCompositor {
public:
    std::atomic<int> policy{-1}, priority{-1}, startedPolicy{-1};
    av::FramePtr compose(const std::shared_ptr<const av::VideoComposition>&, double time) override {
        sched_param param{};
        sched_getparam(0, &param);
        priority = param.sched_priority;
        policy = sched_getscheduler(0);
        std::thread([this] { startedPolicy = sched_getscheduler(0); }).join();
        auto f = av::VideoFrame::allocate(4, 4, av::PixelFormat::bgra8);
        f->fill(0);
        f->pts = time;
        return f;
    }
};

// Whether the calling thread holds capability `cap`.
bool holds(int cap) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    return syscall(SYS_capget, &header, data) == 0 && (data[cap / 32].effective & (1u << (cap % 32)));
}

// Sets RLIMIT_RTPRIO to `limit` and, unless `keepNice`, takes CAP_SYS_NICE
// from the calling thread (and so from the threads it starts), as a user's
// process lacks it.
bool withRealTimeLimit(rlim_t limit, bool keepNice) {
    rlimit now{};
    if (getrlimit(RLIMIT_RTPRIO, &now) != 0) return false;
    const rlimit wanted{limit, now.rlim_max == RLIM_INFINITY || now.rlim_max >= limit ? now.rlim_max : limit};
    if (setrlimit(RLIMIT_RTPRIO, &wanted) != 0) return false;
    if (keepNice) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t bit = 1u << (CAP_SYS_NICE % 32);
    auto& word = data[CAP_SYS_NICE / 32];
    word.effective &= ~bit;
    word.permitted &= ~bit;
    word.inheritable &= ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

// The calling thread's policy and real-time priority.
std::pair<int, int> ownScheduling() {
    sched_param param{};
    sched_getparam(0, &param);
    return {sched_getscheduler(0), param.sched_priority};
}

// In a process of its own, under `limit`: seeks, plays and pauses a player
// and exits 0 when its thread, and the calling thread while it played, ran
// under `policy` at `priority`, a thread the player's thread started and the
// calling thread once paused under normal scheduling, and the seek landed;
// else says what it saw.
[[noreturn]] void playUnderLimit(rlim_t limit, bool keepNice, int policy, int priority) {
    if (!withRealTimeLimit(limit, keepNice)) {
        std::fprintf(stderr, "could not set the limit\n");
        std::exit(3);
    }
    auto compositor = std::make_shared<SchedulingCompositor>();
    std::optional<bool> landed;
    std::pair<int, int> playing, paused;
    {
        Player player;
        auto video = std::make_shared<av::VideoComposition>();
        video->frameDuration = {1, 30};
        video->renderSize = {4, 4};
        auto instruction = std::make_shared<av::VideoCompositionInstruction>();
        instruction->timeRange = av::TickRange::seconds(0, 2);
        video->instructions.push_back(instruction);
        auto item = std::make_shared<PlayerItem>(std::make_shared<av::Composition>(), video, compositor);
        player.replaceCurrentItem(item);
        player.seek(0.5, 0, 0, [&](bool f) { landed = f; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!landed && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        player.playImmediately(1);
        playing = ownScheduling();
        player.pause();
        paused = ownScheduling();
    }
    const int seen = compositor->policy;
    const bool ok = landed && *landed && seen == policy && compositor->priority == priority &&
                    compositor->startedPolicy == SCHED_OTHER && playing == std::pair{policy, priority} &&
                    (paused.first & ~SCHED_RESET_ON_FORK) == SCHED_OTHER && paused.second == 0;
    std::fprintf(stderr,
                 "seen: player's thread policy %d priority %d, a thread it started %d; playing here %d/%d, "
                 "paused %d/%d; seek %s\n",
                 seen, compositor->priority.load(), compositor->startedPolicy.load(), playing.first, playing.second,
                 paused.first, paused.second, landed ? (*landed ? "landed" : "failed") : "pending");
    std::exit(ok ? 0 : 1);
}

TEST(PlayerThreads, AskForALowRealTimePriorityWherePermittedAndPlayNormallyScheduledWhereNot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's log goes to its stderr, where the test reads it.
    setenv("QT_FORCE_STDERR_LOGGING", "1", 1);
    constexpr int kAsked = Player::kThreadPriority;
    // The flag that keeps the threads it starts normally scheduled comes with the policy.
    constexpr int kRoundRobin = SCHED_RR | SCHED_RESET_ON_FORK;
    const struct {
        rlim_t limit;
        bool keepNice;  // the right to any priority
        int policy, priority;
        const char* log;
    } cases[] = {
        {0, false, SCHED_OTHER, 0,
         "The player's thread runs with normal scheduling; real-time priority was refused \\(not permitted: "
         "RLIMIT_RTPRIO is 0"},
        {1, false, kRoundRobin, 1, "The player's thread runs with real-time priority 1 "},  // the most the limit allows
        {kAsked + 5, false, kRoundRobin, kAsked, "The player's thread runs with real-time priority "},  // no more than asked
        {0, true, kRoundRobin, kAsked, "The player's thread runs with real-time priority "},
    };
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_RTPRIO, &now), 0);
    int tried = 0;
    for (const auto& c : cases) {
        // Raising the hard limit, and keeping the right to any priority, take rights this process may lack.
        const bool limitSettable = now.rlim_max == RLIM_INFINITY || now.rlim_max >= c.limit || holds(CAP_SYS_RESOURCE);
        if (!limitSettable || (c.keepNice && !holds(CAP_SYS_NICE))) {
            std::printf("RLIMIT_RTPRIO %llu%s: beyond this process's rights, not tried\n",
                        static_cast<unsigned long long>(c.limit), c.keepNice ? " with CAP_SYS_NICE" : "");
            continue;
        }
        ++tried;
        EXPECT_EXIT(playUnderLimit(c.limit, c.keepNice, c.policy, c.priority), ::testing::ExitedWithCode(0), c.log)
            << "RLIMIT_RTPRIO " << c.limit << (c.keepNice ? " with CAP_SYS_NICE" : "");
    }
    EXPECT_GT(tried, 0);
}

}  // namespace
}  // namespace qf
