#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <vector>

#include <atomic>
#include <thread>

#include "export/export_queue.h"
#include "source/gate/playback_gate.h"
#include "export_fixture.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::TwoTrackEdit;
using Status = ExportQueue::Status;
using SK = Status::Kind;

// Timers the test fires by hand.
struct ManualTimers {
    struct Pending {
        double seconds;
        std::function<void()> work;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Pending>> made;
    ExportQueue::Later later() {
        return [this](double seconds, std::function<void()> work) {
            auto p = std::make_shared<Pending>(Pending{seconds, std::move(work)});
            made.push_back(p);
            return std::function<void()>([p] { p->cancelled = true; });
        };
    }
    std::shared_ptr<Pending> live() const {
        for (const auto& p : made)
            if (!p->cancelled && p->work) return p;
        return nullptr;
    }
    // Fires the live timer; false when there is none.
    bool fire() {
        auto p = live();
        if (!p) return false;
        auto work = std::exchange(p->work, nullptr);
        work();
        return true;
    }
};

std::vector<SK> kinds(const ExportQueue& q) {
    std::vector<SK> out;
    for (const auto& item : q.items()) out.push_back(item.status.kind);
    return out;
}

bool idle(const ExportQueue& q) {
    return test::waitUntil([&] { return !q.isBusy(); });
}

ExportSettings wav() {
    ExportSettings s;
    s.format = ExportSettings::Format::wav;
    return s;
}

class ExportQueueTest : public ::testing::Test {
protected:
    TwoTrackEdit edit{0.5};
    test::TempDir dir;
    ManualTimers timers;
    ExportQueue queue{timers.later()};
};

TEST_F(ExportQueueTest, ItemsRunOneAtATimeInTheOrderAdded) {
    std::vector<int> starts;  // index of each item as it starts running
    QObject::connect(&queue, &ExportQueue::changed, [&] {
        for (int i = 0; i < static_cast<int>(queue.items().size()); ++i)
            if (queue.items()[i].status.kind == SK::running && (starts.empty() || starts.back() != i)) starts.push_back(i);
    });
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str(name));
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::running, SK::waiting, SK::waiting}));
    EXPECT_EQ(queue.waiting(), 2);
    ASSERT_TRUE(queue.current());
    EXPECT_EQ(queue.current()->url, dir.str("one.wav"));
    ASSERT_TRUE(idle(queue));
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::done, SK::done, SK::done}));
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 2}));
    for (const char* name : {"one.wav", "two.wav", "three.wav"}) EXPECT_TRUE(QFile::exists(dir.file(name))) << name;
    const ExportProgress shown = queue.exportProgress();
    EXPECT_FALSE(shown.empty);
    EXPECT_FALSE(shown.running);
    EXPECT_TRUE(shown.anyDone);
    EXPECT_FALSE(shown.anyFailed);
}

TEST_F(ExportQueueTest, TwoExportsToOneNameGetTwoFiles) {
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("mix.wav"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("mix.wav"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("mix.wav"));
    ASSERT_EQ(queue.items().size(), 3u);
    EXPECT_EQ(queue.items()[0].url, dir.str("mix.wav"));
    EXPECT_EQ(queue.items()[1].url, dir.str("mix 2.wav"));
    EXPECT_EQ(queue.items()[2].url, dir.str("mix 3.wav"));
    ASSERT_TRUE(idle(queue));
    for (const char* name : {"mix.wav", "mix 2.wav", "mix 3.wav"}) EXPECT_TRUE(QFile::exists(dir.file(name))) << name;
    // Once the first is finished its name is free again for the user to replace.
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("mix.wav"));
    EXPECT_EQ(queue.items().back().url, dir.str("mix.wav"));
    ASSERT_TRUE(idle(queue));
}

TEST_F(ExportQueueTest, CancellingWaitingAndRunningItems) {
    queue.add(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("long.mp4"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("skipped.wav"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("last.wav"));
    const Uuid running = queue.items()[0].id, waiting = queue.items()[1].id;

    queue.cancel(waiting);
    EXPECT_EQ(queue.items()[1].status.kind, SK::cancelled) << "a waiting item is cancelled at once";
    queue.cancel(running);
    EXPECT_EQ(queue.items()[0].status.kind, SK::running) << "running until the exporter stops";
    queue.cancel(Uuid::random());  // names nothing: nothing changes

    ASSERT_TRUE(idle(queue));
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::cancelled, SK::cancelled, SK::done}));
    EXPECT_FALSE(QFile::exists(dir.file("long.mp4")));
    EXPECT_FALSE(QFile::exists(dir.file("skipped.wav")));
    EXPECT_TRUE(QFile::exists(dir.file("last.wav")));
    queue.cancel(queue.items()[2].id);
    EXPECT_EQ(queue.items()[2].status.kind, SK::done) << "a finished item stays as it is";
}

TEST_F(ExportQueueTest, AFailedSetUpFailsTheItemAndTheNextStarts) {
    Project empty = edit.media.project;
    empty.clips = std::vector<Clip>{};
    queue.add(empty, edit.media.inputs(), ExportSettings{}, dir.str("empty.mp4"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("next.wav"));
    ASSERT_TRUE(idle(queue));
    ASSERT_EQ(queue.items().size(), 2u);
    EXPECT_EQ(queue.items()[0].status, (Status{SK::failed, "The timeline is empty."}));
    EXPECT_EQ(queue.items()[1].status.kind, SK::done);
    EXPECT_TRUE(queue.exportProgress().anyFailed);
}

TEST_F(ExportQueueTest, AnItemExportsTheProjectAsItWasWhenAdded) {
    queue.add(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("first.mp4"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("snapshot.wav"));
    // Edited while the item waits: every sound clip gone.
    edit.media.project.clips.eraseIf([](const Clip& c) { return c.kind == ClipKind::audio; });
    ASSERT_TRUE(idle(queue));
    EXPECT_EQ(queue.items()[1].status.kind, SK::done) << queue.items()[1].status.message;
}

TEST_F(ExportQueueTest, FinishedItemsClearTwelveSecondsAfterTheQueueRunsDry) {
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("a.wav"));
    EXPECT_FALSE(timers.live()) << "no clearing while an item runs";
    ASSERT_TRUE(idle(queue));
    auto timer = timers.live();
    ASSERT_TRUE(timer);
    EXPECT_DOUBLE_EQ(timer->seconds, 12);

    // Adding before the timer fires cancels the clearing.
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("b.wav"));
    EXPECT_TRUE(timer->cancelled);
    ASSERT_TRUE(idle(queue));
    ASSERT_TRUE(timers.live());

    // Held open by the list: the finished items stay when the timer fires.
    queue.setHoldOpen(true);
    ASSERT_TRUE(timers.fire());
    EXPECT_EQ(queue.items().size(), 2u);
    EXPECT_FALSE(timers.live()) << "no new timer while held";
    // Let go on an idle queue: cleared 12 s later.
    queue.setHoldOpen(false);
    ASSERT_TRUE(timers.live());
    EXPECT_DOUBLE_EQ(timers.live()->seconds, 12);
    ASSERT_TRUE(timers.fire());
    EXPECT_TRUE(queue.items().empty());
    EXPECT_TRUE(queue.exportProgress().empty);
}

TEST_F(ExportQueueTest, ClearFinishedKeepsWaitingAndRunningItems) {
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("a.wav"));
    ASSERT_TRUE(idle(queue));
    queue.add(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("b.mp4"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("c.wav"));
    queue.clearFinished();
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::running, SK::waiting}));
    ASSERT_TRUE(idle(queue));
}

TEST_F(ExportQueueTest, BackgroundMediaWorkWaitsWhileItemsRun) {
    ASSERT_EQ(PlaybackGate::activePlayers(), 0);
    queue.add(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("one.mp4"));
    queue.add(edit.media.project, edit.media.inputs(), wav(), dir.str("two.wav"));
    EXPECT_EQ(PlaybackGate::activePlayers(), 1) << "one hold for the whole queue";
    // A background worker (a film strip, a scrub cache) parks at the gate
    // until both exports are done.
    std::atomic<bool> resumed{false};
    std::thread worker([&] {
        PlaybackGate::waitUntilIdle();
        resumed = true;
    });
    ASSERT_TRUE(test::waitUntil([] { return PlaybackGate::waiterCount() == 1; }));
    bool heldThroughout = true;
    QObject::connect(&queue, &ExportQueue::changed, [&] {
        if (queue.isBusy() && resumed) heldThroughout = false;
    });
    ASSERT_TRUE(idle(queue));
    worker.join();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(heldThroughout) << "the worker went on while an export ran";
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::done, SK::done}));

    // A cancelled export lets go as well, and a queue that goes lets go.
    queue.add(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("three.mp4"));
    queue.cancel(queue.items().back().id);
    ASSERT_TRUE(idle(queue));
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
    {
        ExportQueue gone;
        gone.add(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("four.mp4"));
        EXPECT_EQ(PlaybackGate::activePlayers(), 1);
    }
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
}

// Runs an export's progress through the estimate, one sample per 0.5 % as
// the job reports it, and gives the reading and the truth at each sample.
struct Reading {
    double at, shown, truth;
};
std::vector<Reading> simulate(const std::function<double(double)>& progressAt, double total) {
    TimeLeftEstimate estimate;
    estimate.start(0);
    std::vector<Reading> out;
    double reported = 0;
    for (double t = 0; t < total; t += 0.05) {
        const double p = progressAt(t);
        if (p - reported < 0.005) continue;
        reported = p;
        estimate.sample(t, p);
        if (auto left = estimate.reading(t)) out.push_back({t, *left, total - t});
    }
    return out;
}

TEST(ExportTimeLeft, TheFirstFigureWaitsForASettledSpeedAndIsThenWithinAFifth) {
    struct Case {
        const char* name;
        double total;
        std::function<double(double)> progress;
    };
    // 166 s in all, the encoder taking its first 70 frames of 1890 at once in
    // the first second and a half: the start that once read 1:23.
    const double absorbed = 70.0 / 1890;
    const auto swallowing = [absorbed](double t) {
        return t < 1.5 ? absorbed * t / 1.5 : absorbed + (1 - absorbed) * (t - 1.5) / (166 - 1.5);
    };
    // 135 s, the first 8 s at a third of the speed while the decoders and
    // the frame pipeline warm up, after progress starts at 2 s.
    const auto warming = [](double t) {
        const double rate = 1 / (135 - 2 - 8 + 8 / 3.0);
        if (t < 2) return 0.0;
        if (t < 10) return (t - 2) * rate / 3;
        return 8 * rate / 3 + (t - 10) * rate;
    };
    // 100 s, the first 9 s spent measuring the mix's loudness before the
    // first picture is written.
    const auto levelled = [](double t) { return t < 9 ? 0.0 : (t - 9) / 91; };
    const std::vector<Case> cases = {
        {"steady", 120, [](double t) { return t / 120; }},
        {"a start the encoder swallows", 166, swallowing},
        {"a slow start while the pipeline warms up", 135, warming},
        {"the sound measured first", 100, levelled},
    };
    for (const Case& c : cases) {
        const std::vector<Reading> readings = simulate(c.progress, c.total);
        ASSERT_FALSE(readings.empty()) << c.name;
        EXPECT_LE(readings.front().at, 30) << c.name << ": a figure within half a minute";
        for (const Reading& r : readings) {
            if (r.truth < 5) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.2) << c.name << " at " << r.at << " s: " << r.shown << " for " << r.truth;
        }
    }
    // No figure during the warm-up and the first measure after the progress began.
    EXPECT_GE(simulate(warming, 135).front().at, 2 + TimeLeftEstimate::kWarmUp + TimeLeftEstimate::kFirstAfter);
    // The start that once read 1:23: the first reading is near the time then left.
    const std::vector<Reading> start = simulate(swallowing, 166);
    EXPECT_NEAR(start.front().shown / start.front().truth, 1, 0.1) << start.front().shown;
}

// Shots that cost the encoder different times (grain, then flat graphics)
// take turns: the reading goes by the speed over all of the export measured,
// not by the shot being written, so it neither halves in a quick shot nor
// doubles in a slow one.
TEST(ExportTimeLeft, ShotsOfDifferentCostDoNotSwingTheReading) {
    struct Case {
        int shots;
        double slow, quick;  // seconds of export per second of timeline, taking turns
    };
    for (const Case& c : std::vector<Case>{{8, 1.8, 0.6}, {8, 2.0, 0.5}, {10, 1.8, 0.6}}) {
        constexpr double kLength = 90;
        const double shot = kLength / c.shots;
        std::vector<double> walls;
        for (int i = 0; i < c.shots; ++i) walls.push_back(shot * (i % 2 == 0 ? c.slow : c.quick));
        double total = 0;
        for (double w : walls) total += w;
        const auto progress = [&](double t) {
            double done = 0;
            for (double w : walls) {
                if (t < w) return (done + shot * t / w) / kLength;
                t -= w;
                done += shot;
            }
            return 1.0;
        };
        // Judged once a slow and a quick shot are measured, while a pair is
        // still to come: no reading can know the order of the shots left.
        const double pair = shot * (c.slow + c.quick);
        const std::vector<Reading> readings = simulate(progress, total);
        ASSERT_FALSE(readings.empty());
        for (const Reading& r : readings) {
            if (r.at < pair || r.truth < pair) continue;
            EXPECT_NEAR(r.shown / r.truth, 1, 0.4)
                << c.shots << " shots at " << c.slow << "/" << c.quick << ", at " << r.at << " s: " << r.shown
                << " for " << r.truth;
        }
    }
}

TEST(ExportTimeLeft, CountsDownBetweenSamplesAndStartsAfreshForTheNextExport) {
    TimeLeftEstimate estimate;
    estimate.start(100);
    for (double t = 100; t <= 110; t += 1) estimate.sample(t, (t - 100) / 50);
    ASSERT_TRUE(estimate.reading(110));
    EXPECT_NEAR(*estimate.reading(110), 40, 0.5);
    EXPECT_NEAR(*estimate.reading(113), 37, 0.5) << "no news: the reading counts down";
    EXPECT_DOUBLE_EQ(*estimate.reading(200), 0) << "never below zero";
    estimate.start(300);
    EXPECT_FALSE(estimate.reading(300));
    ExportQueue queue;
    EXPECT_FALSE(queue.timeLeft()) << "nothing running";
}

TEST(ExportQueueItem, LoudnessNotes) {
    ExportQueue::Item item;
    EXPECT_FALSE(item.loudnessNote()) << "no target";
    item.settings.loudness = -14;
    EXPECT_FALSE(item.loudnessNote()) << "no measurement";
    item.reached = LoudnessMeter::Result{-13.6, -3, -2};
    EXPECT_EQ(item.loudnessNote(), "\u221213.6 LUFS");
    item.reached->lufs = -15.2;
    EXPECT_EQ(item.loudnessNote(), "\u221215.2 LUFS (target \u221214)");
    item.reached->lufs = -14.1;
    EXPECT_EQ(item.loudnessNote(), "\u221214.1 LUFS");
    item.settings.loudness.reset();
    EXPECT_FALSE(item.loudnessNote());
}

}  // namespace
}  // namespace qf
