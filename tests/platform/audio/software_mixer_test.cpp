#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/audio/audio_output.h"
#include "platform/audio/resampler.h"
#include "platform/audio/software_mixer.h"

namespace qf::audio {
namespace {

constexpr int kRate = 48000;

// A buffer whose left sample n is base + n and right sample is −(base + n),
// so every output value names the frame it came from.
SampleBuffer ramp(double time, int frames, float base, int rate = kRate) {
    SampleBuffer b{time, rate, {}};
    for (int n = 0; n < frames; ++n) {
        b.samples.push_back(base + static_cast<float>(n));
        b.samples.push_back(-(base + static_cast<float>(n)));
    }
    return b;
}

struct Driven {
    NullAudioOutput* output;
    std::unique_ptr<Synchronizer> sync;
    Driven() {
        auto o = std::make_unique<NullAudioOutput>(kRate, NullAudioOutput::Mode::driven);
        output = o.get();
        sync = std::make_unique<Synchronizer>(std::move(o));
        output->setCapture(true);
    }
};

TEST(SoftwareMixer, LanesSoundTogetherFromTheStartHostTimeSampleExactly) {
    Driven d;
    auto a = d.sync->addRenderer();
    auto b = d.sync->addRenderer();
    a->enqueue(ramp(10.0, 960, 1000));         // render 10.000 … 10.020
    b->enqueue(ramp(10.01, 480, 1));           // render 10.010 … 10.020
    b->setVolume(0.5f);
    d.output->advance(480);                    // host 0 … 0.01: stopped, silent
    d.sync->setRate(1, 10.0, 0.02);            // render 10 at host 0.02
    EXPECT_DOUBLE_EQ(d.sync->renderTime(0.02), 10.0);
    EXPECT_DOUBLE_EQ(d.sync->renderTime(0.03), 10.01);
    d.output->advance(480 * 4);                // host 0.01 … 0.05
    const auto out = d.output->takeCaptured();
    ASSERT_EQ(out.size(), 480u * 5 * 2);
    for (int f = 0; f < 960; ++f) EXPECT_EQ(out[2 * f], 0.0f) << f;  // before the start host time
    for (int f = 0; f < 960; ++f) {
        const float expectA = 1000.0f + static_cast<float>(f);
        const float expectB = f >= 480 ? 0.5f * (1.0f + static_cast<float>(f - 480)) : 0.0f;
        ASSERT_EQ(out[2 * (960 + f)], expectA + expectB) << f;
        ASSERT_EQ(out[2 * (960 + f) + 1], -(expectA + expectB)) << f;
    }
    // After the queued sound: silence again, and one underrun per lane.
    for (int f = 1920; f < 2400; ++f) EXPECT_EQ(out[2 * f], 0.0f);
    EXPECT_EQ(d.sync->underruns(), 2);
    EXPECT_NEAR(d.sync->currentTime(), 10.03, 1e-9);
}

TEST(SoftwareMixer, StandingClockIsSilentAndFlushDropsQueuedSound) {
    Driven d;
    auto a = d.sync->addRenderer();
    d.sync->setRate(0, 2.0);
    a->enqueue(ramp(2.0, 480, 1));
    d.output->advance(480);
    EXPECT_DOUBLE_EQ(d.sync->currentTime(), 2.0);
    a->flush();
    EXPECT_FALSE(a->hasQueued());
    d.sync->setRate(1, 2.0);
    d.output->advance(480);
    for (float v : d.output->takeCaptured()) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(d.sync->underruns(), 0);
    // Sound that ends by intent is no underrun either.
    a->enqueue(ramp(d.sync->currentTime(), 100, 1), false);
    d.output->advance(480);
    EXPECT_EQ(d.sync->underruns(), 0);
}

TEST(SoftwareMixer, ALaneAtAnotherRateIsInterpolatedOntoTheOutputGrid) {
    Driven d;
    auto a = d.sync->addRenderer();
    a->enqueue(ramp(0, 120, 0, 24000));  // 10 ms at 24 kHz, in two buffers
    a->enqueue(ramp(0.005, 120, 120, 24000));
    d.sync->setRate(1, 0, 0);
    d.output->advance(480);
    const auto out = d.output->takeCaptured();
    // Output frame k sits at input frame k / 2: a linear ramp stays linear,
    // also across the join of the two buffers.
    for (int k = 0; k < 478; ++k) ASSERT_NEAR(out[2 * k], k / 2.0, 1e-4) << k;
}

TEST(SoftwareMixer, RendererIsFullWithASecondQueuedAhead) {
    Driven d;
    auto a = d.sync->addRenderer();
    d.sync->setRate(0, 0);
    a->enqueue(ramp(0, 24000, 0));
    EXPECT_TRUE(a->isReadyForMoreMediaData());
    a->enqueue(ramp(0.5, 24000, 0));
    EXPECT_FALSE(a->isReadyForMoreMediaData());
    d.sync->setRate(1, 0);
    d.output->advance(4800);
    EXPECT_TRUE(a->isReadyForMoreMediaData());
}

// An output that pulls only when told, as a device thread does: never waiting
// for the mixer lock.
class PulledOutput : public AudioOutput {
public:
    PulledOutput() : AudioOutput(kRate) {}
    void setRender(Render render) override { render_ = std::move(render); }
    bool start() override { return running_ = true; }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    bool isNull() const override { return true; }
    double latency() const override { return 0; }
    std::vector<float> pull(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
        if (render_) render_(out.data(), frames, hostFrames(), false);
        hostFrames_.fetch_add(frames);
        return out;
    }

private:
    Render render_;
    bool running_ = false;
};

// A pull that finds the lock held plays the sound mixed ahead by the pulls
// before it, sample for sample; once what is heard changes (flush, volume,
// rate, sound queued inside the stretch mixed ahead) a busy lock leaves the
// block silent and counts it missed. A lane that
// ran dry while its sound came from the mix ahead is still counted.
TEST(SoftwareMixer, PullWithTheLockBusyPlaysTheSoundMixedAhead) {
    auto o = std::make_unique<PulledOutput>();
    auto* output = o.get();
    Synchronizer sync(std::move(o));
    auto a = sync.addRenderer();
    a->enqueue(ramp(0, 4800, 1));
    sync.setRate(1, 0, 0);
    auto first = output->pull(480);
    ASSERT_EQ(first[0], 1.0f);
    {
        auto held = sync.holdLockForTesting();
        for (int block = 1; block <= 3; ++block) {
            const auto out = output->pull(480);
            for (int f = 0; f < 480; ++f)
                ASSERT_EQ(out[2 * f], 1.0f + static_cast<float>(block * 480 + f)) << block << " " << f;
        }
        // Beyond what was mixed ahead: silence, counted.
        const auto beyond = output->pull(Synchronizer::kMixAheadFrames);
        EXPECT_EQ(beyond[0], 0.0f);
    }
    EXPECT_EQ(sync.blocksFromMixAhead(), 3);
    EXPECT_EQ(sync.missedBlocks(), 1);

    // Anything that changes what is heard drops the mix ahead.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"volume", [&] { a->setVolume(0.5f); }},
        {"flush", [&] { a->flush(); }},
        {"rate", [&] { sync.setRate(0, 0.5); }},
        {"sound queued inside it", [&] { a->enqueue(ramp(0.02, 480, 1)); }},
    };
    for (const Case& c : cases) {
        a->flush();
        a->setVolume(1);
        sync.setRate(1, 0, output->hostTime());
        a->enqueue(ramp(0, 960, 1));
        output->pull(480);
        c.change();
        const auto missed = sync.missedBlocks();
        auto held = sync.holdLockForTesting();
        const auto out = output->pull(480);
        EXPECT_EQ(out[0], 0.0f) << c.name;
        EXPECT_EQ(sync.missedBlocks(), missed + 1) << c.name;
    }

    // A lane whose sound ends inside blocks played from the mix ahead.
    auto b = sync.addRenderer();
    a->flush();
    sync.setRate(1, 0, output->hostTime());
    b->enqueue(ramp(0, 700, 1));
    output->pull(480);
    const auto dry = sync.underruns();
    {
        auto held = sync.holdLockForTesting();
        output->pull(480);  // the sound ends at frame 700, in here
    }
    output->pull(480);
    EXPECT_EQ(sync.underruns(), dry + 1);
}

// Blocks resampled one after another match the whole resampled at once, and a
// linear ramp comes out on the output grid's own positions.
TEST(LinearResampler, BlocksJoinWithoutASeam) {
    std::vector<float> in;
    for (int n = 0; n < 4800; ++n) {
        in.push_back(static_cast<float>(n));
        in.push_back(static_cast<float>(-n));
    }
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{48000, 32000}, Case{48000, 44100}, Case{48000, 96000}}) {
        LinearResampler whole(c.from, c.to), pieces(c.from, c.to);
        std::vector<float> a, b;
        whole.push(in.data(), 4800, 0, a);
        for (int at = 0; at < 4800; at += 700) pieces.push(in.data() + at * 2, std::min(700, 4800 - at), at, b);
        ASSERT_EQ(a.size(), b.size()) << c.to;
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_FLOAT_EQ(a[i], b[i]) << c.to << " " << i;
        for (std::size_t k = 0; k < a.size() / 2; ++k)
            ASSERT_NEAR(a[2 * k], static_cast<double>(k) * c.from / c.to, 1e-2) << c.to << " " << k;
    }
}

TEST(NullAudioOutput, RealTimeClockRunsOnlyWhileStartedAndLatencyIsCapped) {
    NullAudioOutput out(kRate, NullAudioOutput::Mode::realTime, 5.0);
    EXPECT_DOUBLE_EQ(out.latency(), 1.0);
    std::atomic<int> calls{0};
    out.setRender([&](float*, int, std::int64_t, bool mayWait) {
        EXPECT_FALSE(mayWait);
        ++calls;
    });
    EXPECT_EQ(out.hostFrames(), 0);
    ASSERT_TRUE(out.start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.hostFrames() < kRate / 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(out.hostFrames(), kRate / 20);
    EXPECT_GT(calls.load(), 0);
    out.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a block in flight finishes
    const auto stopped = out.hostFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(out.hostFrames(), stopped);
}

TEST(NullAudioOutput, MadeWhenThereIsNoDevice) {
    auto out = makeDefaultOutput(kRate, true);
    EXPECT_TRUE(out->isNull());
    EXPECT_EQ(out->sampleRate(), kRate);
}

}  // namespace
}  // namespace qf::audio
