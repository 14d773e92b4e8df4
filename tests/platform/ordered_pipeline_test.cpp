/*
 * Drives an ordered pipeline through its prepare, make and answer callbacks and checks the order
 * of answers, the effect of a cancel, the limit on jobs in flight and the reach of a failure. A
 * test steers the stages by blocking one at a Gate while its own thread goes on, collects results
 * in an Answers, and waits with a time limit for them before comparing. The callbacks capture
 * these helpers by reference, so they are declared before the pipeline and outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/ordered_pipeline.h"

namespace {

// A gate a stage waits at until the test opens it.
class Gate {
public:
    // The flag changes under the lock, so a waiter cannot find it false and then miss the
    // notification. It is never reset: a stage that comes after the opening passes at once.
    void open() {
        std::lock_guard hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [&] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Counts the values alive, so a test sees what the pipeline holds at once.
struct Counted {
    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> most{0};
    int value = 0;
    explicit Counted(int v = 0) : value(v) { grew(); }
    Counted(const Counted& o) : value(o.value) { grew(); }
    Counted(Counted&& o) noexcept : value(o.value) { grew(); }
    // Assignment leaves the count alone, since both objects already exist. A moved-from value
    // still counts until its destructor runs.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --alive; }
    static void grew() {
        const int now = ++alive;
        // Raises the peak without a lock. A failed exchange reloads `seen`, so the loop ends when
        // this count is stored or one at least as high is found: if threads at 5 and 6 race, the
        // peak ends at 6 whichever stores first.
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    }
};

// What the answers said, in the order they came.
struct Answers {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<int, std::optional<int>>> got;

    void add(int job, std::optional<int> result) {
        std::lock_guard hold(lock);
        got.emplace_back(job, result);
        changed.notify_all();
    }
    // Returns false when fewer than `count` answers came in 30 seconds, so a stalled pipeline
    // fails the test instead of hanging it.
    bool waitFor(std::size_t count) {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return got.size() >= count; });
    }
};

using Pipeline = qf::OrderedPipeline<int, int, int>;

}  // namespace

TEST(OrderedPipeline, AnswersInTheOrderAskedWhileLaterJobsFinishFirstAndPreparesOneAtATimeInOrder) {
    Answers answers;
    Gate firstMayFinish;
    std::atomic<int> madeOthers{0};
    std::mutex lock;
    std::vector<int> prepared;
    std::atomic<int> preparing{0};
    bool overlapped = false;
    // Three jobs may be made at once and six may be in flight. Job 0 blocks one of the three
    // places, which leaves two to carry jobs 1 to 5 past it.
    Pipeline pipeline(
        "test.order", 3, 6,
        [&](const int& job) {
            // A count other than zero on entry means another prepare call has not left yet.
            if (preparing.fetch_add(1) != 0) overlapped = true;
            {
                std::lock_guard hold(lock);
                prepared.push_back(job);
            }
            preparing.fetch_sub(1);
            return job * 10;
        },
        [&](const int& job, int&& input) -> std::optional<int> {
            // The first job is made last: the others pass it.
            if (job == 0)
                firstMayFinish.wait();
            else
                ++madeOthers;
            return input + 1;
        },
        [&](int&& job, std::optional<int>&& result) { answers.add(job, result); });
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(pipeline.submit(i));
    // Every later job is made while the first is not: still nothing is answered.
    for (int i = 0; i < 3000 && madeOthers < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(madeOthers.load(), 5);
    EXPECT_TRUE(answers.got.empty());
    // A job that is made but not answered still counts: five are finished here, yet all six are in
    // flight.
    EXPECT_EQ(pipeline.inFlight(), 6);
    firstMayFinish.open();
    ASSERT_TRUE(answers.waitFor(6));
    // The last answer is recorded from inside its callback, so the pipeline may not be done with
    // that job until it has drained.
    pipeline.drain();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(answers.got[i].first, i);
        // Job 3, for example, is prepared as 30 and made into 31.
        EXPECT_EQ(answers.got[i].second, i * 10 + 1);
    }
    EXPECT_EQ(prepared, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(pipeline.inFlight(), 0);
}

TEST(OrderedPipeline, ACancelAnswersEarlierJobsEmptyInOrderAndSkipsTheStagesTheyHaveNotReached) {
    Answers answers;
    Gate madeMayFinish;
    std::atomic<bool> firstBeingMade{false};
    std::mutex lock;
    // A multiset, so that a job made twice would show.
    std::multiset<int> made;
    Pipeline pipeline(
        "test.cancel", 1, 8, [](const int& job) { return job; },
        [&](const int& job, int&& input) -> std::optional<int> {
            {
                std::lock_guard hold(lock);
                made.insert(job);
            }
            if (job == 0) {
                firstBeingMade = true;
                madeMayFinish.wait();
            }
            return input;
        },
        [&](int&& job, std::optional<int>&& result) { answers.add(job, result); });
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pipeline.submit(i));
    // Job 0 is being made (one at a time): 1…3 wait for their turn.
    for (int i = 0; i < 3000 && !firstBeingMade; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(firstBeingMade);
    const auto before = pipeline.generation();
    EXPECT_GT(pipeline.cancel(), before);
    // The four cancelled jobs are unanswered and keep their places; with these two they make six,
    // within the capacity of 8.
    ASSERT_TRUE(pipeline.submit(4));
    ASSERT_TRUE(pipeline.submit(5));
    // Opened only after the cancel: earlier, job 0 could have been answered with its value.
    madeMayFinish.open();
    ASSERT_TRUE(answers.waitFor(6));
    pipeline.drain();
    const std::vector<std::pair<int, std::optional<int>>> expected{
        {0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}, {4, 4}, {5, 5}};
    EXPECT_EQ(answers.got, expected);
    // The job being made when the cancel came finished its work; the others never started it.
    EXPECT_EQ(made, (std::multiset<int>{0, 4, 5}));
}

TEST(OrderedPipeline, HoldsNoMoreThanItsCapacityWhateverTheReceiverDoes) {
    Counted::alive = 0;
    Counted::most = 0;
    constexpr int kCapacity = 3;
    Gate receiverMayGo;
    Answers answers;
    {
        qf::OrderedPipeline<int, Counted, Counted> pipeline(
            "test.bound", 2, kCapacity, [](const int& job) { return Counted(job); },
            [](const int&, Counted&& input) -> std::optional<Counted> { return Counted(input.value + 1); },
            [&](int&& job, std::optional<Counted>&& result) {
                // A slow receiver: the first answer blocks until the test lets it go.
                if (job == 0) receiverMayGo.wait();
                answers.add(job, result ? std::optional<int>(result->value) : std::nullopt);
            });
        // Job 0's answer is held and the later ones must wait behind it, so no place comes free.
        // Jobs 0, 1 and 2 are accepted, the fourth call is refused without blocking, and the count
        // ends at 3.
        int submitted = 0;
        while (pipeline.submit(submitted)) ++submitted;
        EXPECT_EQ(submitted, kCapacity);
        EXPECT_EQ(pipeline.inFlight(), kCapacity);
        // A refused job must leave no trace: the fourth answer, checked at the end, has to be job
        // 3 and not 99.
        for (int i = 0; i < 50; ++i) EXPECT_FALSE(pipeline.submit(99));
        receiverMayGo.open();
        ASSERT_TRUE(answers.waitFor(kCapacity));
        pipeline.drain();
        // Room again once answered.
        EXPECT_TRUE(pipeline.submit(submitted));
        ASSERT_TRUE(answers.waitFor(kCapacity + 1));
        pipeline.drain();
    }
    // Inputs and results together: each job holds at most a prepared input
    // and its result at once (plus the copies handed between stages).
    EXPECT_LE(Counted::most.load(), 3 * kCapacity);
    // Read after the inner scope has closed, when the pipeline and whatever it still held are
    // gone.
    EXPECT_EQ(Counted::alive.load(), 0);
    for (int i = 0; i <= kCapacity; ++i) EXPECT_EQ(answers.got[i], (std::pair<int, std::optional<int>>{i, i + 1}));
}

TEST(OrderedPipeline, AFailingStageAnswersThatJobEmptyAndTheRestGoOn) {
    Answers answers;
    Pipeline pipeline(
        "test.failure", 2, 4,
        [](const int& job) {
            // Job 1 fails by throwing while it is prepared, job 2 by returning nothing while it is
            // made. The receiver sees the same empty answer for both, in their places between 0
            // and 3.
            if (job == 1) throw std::runtime_error("unreadable");
            return job;
        },
        [](const int& job, int&& input) -> std::optional<int> {
            if (job == 2) return std::nullopt;
            return input;
        },
        [&](int&& job, std::optional<int>&& result) { answers.add(job, result); });
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pipeline.submit(i));
    ASSERT_TRUE(answers.waitFor(4));
    const std::vector<std::pair<int, std::optional<int>>> expected{{0, 0}, {1, std::nullopt}, {2, std::nullopt}, {3, 3}};
    EXPECT_EQ(answers.got, expected);
}
