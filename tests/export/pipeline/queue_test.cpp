#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <vector>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QThread>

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

// Mattes that keep every picture drawn on a worker waiting until the test
// lets them go, and note one asked for on the main thread (which they do not
// hold: that would stop the test).
class HeldMattes final : public MatteSource {
public:
    std::optional<image::Frame> image(const Uuid&, double) const override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            onMain = true;
            return std::nullopt;
        }
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.wait(lock, [this] { return released_; });
        return std::nullopt;
    }
    std::uint64_t revision() const override { return 0; }
    int held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    mutable std::atomic<bool> onMain{false};

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int held_ = 0;
    bool released_ = false;
};

// Measuring what the pictures of a movie cost builds its timeline, renders
// and encodes: none of it on the main thread. With every picture held, the
// tab's main loop goes on turning and the queue answers, and the measure
// ends only once the pictures come.
TEST_F(ExportQueueTest, TheCostOfAMovieIsMeasuredWhileTheMainLoopGoesOn) {
    auto mattes = std::make_shared<HeldMattes>();
    Project project = edit.media.project;
    std::vector<Clip> clips(project.clips.begin(), project.clips.end());
    clips[0].mask = ClipMask{.subject = SubjectPick(Uuid::random(), 0.5, 0.5, 0)};
    project.clips = clips;
    CompositionInputs inputs = edit.media.inputs();
    inputs.mattes = mattes;
    queue.add(project, inputs, ExportSettings{.includeAudio = false}, dir.str("held.mp4"));
    ASSERT_TRUE(test::waitUntil([&] { return mattes->held() > 0; })) << "no picture was drawn";
    bool turned = false;
    QMetaObject::invokeMethod(&queue, [&] { turned = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(test::waitUntil([&] { return turned; })) << "the main loop stood still";
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::running}));
    EXPECT_FALSE(queue.measuredCost()) << "measured without its pictures";
    EXPECT_FALSE(queue.timeLeft());
    mattes->release();
    ASSERT_TRUE(idle(queue));
    EXPECT_EQ(kinds(queue), (std::vector<SK>{SK::done}));
    EXPECT_FALSE(mattes->onMain) << "a picture was drawn on the main thread";
}

// The threads the cost measure encodes its runs on (and those their encoders start).
int costMeasureThreads() {
    int count = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("qf.cost.")) ++count;
    }
    return count;
}

// A queue that goes away (its tab closed, the program ending) while the cost
// of its export is being measured takes the measure with it: no encoder of
// the measure is left running, which would go on while the program's
// libraries are torn down.
TEST_F(ExportQueueTest, AQueueThatGoesAwayLeavesNoCostMeasureEncoding) {
    for (const auto codec : {ExportSettings::Codec::h264, ExportSettings::Codec::hevc}) {
        SCOPED_TRACE(codec == ExportSettings::Codec::h264 ? "H.264" : "HEVC");
        // Long and large enough to be still exporting when the measure encodes.
        TwoTrackEdit longer(8);
        longer.media.project.width = 1920;
        longer.media.project.height = 1080;
        auto gone = std::make_unique<ExportQueue>(timers.later());
        gone->add(longer.media.project, longer.media.inputs(), ExportSettings{.codec = codec},
                  dir.str(codec == ExportSettings::Codec::h264 ? "gone.mp4" : "gone-hevc.mp4"));
        ASSERT_TRUE(test::waitUntil([] { return costMeasureThreads() > 0; })) << "the measure never encoded";
        gone.reset();
        EXPECT_EQ(costMeasureThreads(), 0);
    }
}

// Runs an export's progress through the estimate, one sample per 0.5 % as
// the job reports it, and gives the reading and the truth at each sample.
struct Reading {
    double at, shown, truth;
};
std::vector<Reading> simulate(const std::function<double(double)>& progressAt, double total) {
    TimeLeftEstimate estimate;
    estimate.start();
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

// The progress of a real export as it came in, every report (0.5 %): 90 s
// of 1080p30 from one camera, grain over slow gradients, with its sound and
// a song, exported on a machine kept busy by other work (load 40 to 50 on
// 15 processors), 156.5 s from the button to done. It begins with what the
// encoder swallows at once, crawls while the pipeline warms up, then goes on
// unevenly as the other work comes and goes, and ends with the encoder
// giving back the pictures it held. The first figure came while the start
// was still slower than the rest (a quarter high); from 20 s on, every
// figure is within a fifth of the time then left.
TEST(ExportTimeLeft, ARecordedExportOnABusyMachineReadsWithinAFifthOnceUnderWay) {
    const std::vector<std::pair<double, double>> reported = {
        {0.00, 0.0000}, {0.58, 0.0052}, {0.69, 0.0104}, {0.95, 0.0156}, {2.35, 0.0207}, {4.04, 0.0259},
        {5.46, 0.0311}, {5.80, 0.0363}, {6.74, 0.0415}, {7.31, 0.0467}, {8.87, 0.0519}, {9.89, 0.0570},
        {10.91, 0.0622}, {11.86, 0.0674}, {12.85, 0.0726}, {13.87, 0.0778}, {14.53, 0.0830}, {15.15, 0.0881},
        {16.28, 0.0933}, {17.25, 0.0985}, {17.98, 0.1037}, {18.74, 0.1089}, {19.37, 0.1141}, {19.84, 0.1193},
        {20.60, 0.1244}, {21.35, 0.1296}, {22.23, 0.1348}, {23.05, 0.1400}, {23.40, 0.1452}, {24.49, 0.1504},
        {25.11, 0.1556}, {26.11, 0.1607}, {26.66, 0.1659}, {28.06, 0.1711}, {28.51, 0.1763}, {29.63, 0.1815},
        {30.02, 0.1867}, {31.06, 0.1919}, {31.69, 0.1970}, {33.15, 0.2022}, {33.60, 0.2074}, {34.44, 0.2126},
        {34.80, 0.2178}, {35.39, 0.2230}, {36.01, 0.2281}, {37.37, 0.2333}, {37.63, 0.2385}, {38.69, 0.2437},
        {39.32, 0.2489}, {39.96, 0.2541}, {40.77, 0.2593}, {41.52, 0.2644}, {42.02, 0.2696}, {42.59, 0.2748},
        {43.60, 0.2800}, {44.11, 0.2852}, {44.89, 0.2904}, {45.25, 0.2956}, {45.81, 0.3007}, {46.40, 0.3059},
        {47.28, 0.3111}, {47.90, 0.3163}, {48.53, 0.3215}, {48.86, 0.3267}, {49.78, 0.3319}, {50.20, 0.3370},
        {51.25, 0.3422}, {52.10, 0.3474}, {53.14, 0.3526}, {53.53, 0.3578}, {54.45, 0.3630}, {55.09, 0.3681},
        {55.76, 0.3733}, {56.61, 0.3785}, {57.12, 0.3837}, {57.91, 0.3889}, {58.56, 0.3941}, {59.27, 0.3993},
        {59.70, 0.4044}, {60.69, 0.4096}, {61.02, 0.4148}, {62.07, 0.4200}, {62.57, 0.4252}, {63.77, 0.4304},
        {64.52, 0.4356}, {65.33, 0.4407}, {66.22, 0.4459}, {67.23, 0.4511}, {67.67, 0.4563}, {68.86, 0.4615},
        {69.65, 0.4667}, {70.54, 0.4719}, {71.65, 0.4770}, {72.81, 0.4822}, {73.26, 0.4874}, {74.24, 0.4926},
        {75.10, 0.4978}, {76.11, 0.5030}, {76.56, 0.5081}, {77.22, 0.5133}, {78.31, 0.5185}, {79.12, 0.5237},
        {80.53, 0.5289}, {81.54, 0.5341}, {82.35, 0.5393}, {83.00, 0.5444}, {83.81, 0.5496}, {84.76, 0.5548},
        {86.17, 0.5600}, {86.70, 0.5652}, {88.00, 0.5704}, {88.69, 0.5756}, {89.94, 0.5807}, {90.21, 0.5859},
        {91.01, 0.5911}, {92.32, 0.5963}, {93.64, 0.6015}, {94.10, 0.6067}, {94.95, 0.6119}, {96.23, 0.6170},
        {96.65, 0.6222}, {97.78, 0.6274}, {98.36, 0.6326}, {100.46, 0.6378}, {101.12, 0.6430}, {101.95, 0.6481},
        {102.87, 0.6533}, {103.55, 0.6585}, {104.24, 0.6637}, {105.40, 0.6689}, {106.03, 0.6741}, {106.89, 0.6793},
        {107.73, 0.6844}, {108.38, 0.6896}, {109.59, 0.6948}, {110.34, 0.7000}, {110.94, 0.7052}, {111.92, 0.7104},
        {112.70, 0.7156}, {114.34, 0.7207}, {114.86, 0.7259}, {115.74, 0.7311}, {116.44, 0.7363}, {117.29, 0.7415},
        {117.94, 0.7467}, {118.68, 0.7519}, {119.82, 0.7570}, {120.41, 0.7622}, {121.61, 0.7674}, {122.07, 0.7726},
        {122.55, 0.7778}, {123.35, 0.7830}, {124.55, 0.7881}, {125.55, 0.7933}, {125.91, 0.7985}, {126.88, 0.8037},
        {127.30, 0.8089}, {127.75, 0.8141}, {128.80, 0.8193}, {129.51, 0.8244}, {130.34, 0.8296}, {131.60, 0.8348},
        {131.92, 0.8400}, {132.68, 0.8452}, {133.17, 0.8504}, {133.61, 0.8556}, {134.01, 0.8607}, {134.68, 0.8659},
        {135.30, 0.8711}, {135.70, 0.8763}, {136.78, 0.8815}, {137.50, 0.8867}, {138.80, 0.8919}, {139.19, 0.8970},
        {139.93, 0.9022}, {140.65, 0.9074}, {141.17, 0.9126}, {141.72, 0.9178}, {142.22, 0.9230}, {143.65, 0.9281},
        {143.93, 0.9333}, {145.26, 0.9385}, {145.69, 0.9437}, {146.33, 0.9489}, {146.84, 0.9541}, {147.81, 0.9593},
        {148.26, 0.9644}, {149.19, 0.9696}, {149.66, 0.9748}, {150.95, 0.9800}, {151.70, 0.9852}, {152.35, 0.9904},
        {153.03, 0.9956}};
    constexpr double kDone = 156.5;
    TimeLeftEstimate estimate;
    estimate.start();
    std::optional<double> firstAt;
    for (const auto& [at, progress] : reported) {
        estimate.sample(at, progress);
        const std::optional<double> left = estimate.reading(at);
        if (!left) continue;
        const double ratio = *left / (kDone - at);
        if (!firstAt) {
            firstAt = at;
            EXPECT_NEAR(ratio, 1, 0.3) << "the first figure, at " << at << " s: " << *left << " for " << kDone - at;
        }
        // The last seconds are the encoder's: the file is finished after the last picture is handed over.
        if (at < 20 || kDone - at < 15) continue;
        EXPECT_NEAR(ratio, 1, 0.2) << "at " << at << " s: " << *left << " for " << kDone - at;
    }
    ASSERT_TRUE(firstAt);
    EXPECT_LE(*firstAt, 20);
}

TEST(ExportTimeLeft, CountsDownBetweenSamplesAndStartsAfreshForTheNextExport) {
    TimeLeftEstimate estimate;
    estimate.start();
    for (double t = 100; t <= 110; t += 1) estimate.sample(t, (t - 100) / 50);
    ASSERT_TRUE(estimate.reading(110));
    EXPECT_NEAR(*estimate.reading(110), 40, 0.5);
    EXPECT_NEAR(*estimate.reading(113), 37, 0.5) << "no news: the reading counts down";
    EXPECT_DOUBLE_EQ(*estimate.reading(200), 0) << "never below zero";
    estimate.start();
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
