/*
 * Runs an AudioKeepAlive on a NullAudioOutput in driven mode, pulling frames by hand and checking
 * the captured samples against a tone computed in the test. The fixture gives the output to the
 * keep-alive and holds on to a raw pointer for advancing it. State is read through running(),
 * which drains the keep-alive's queue first, so earlier requests have taken effect by then.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/audio_output.h"
#include "playback/audio_keep_alive.h"

namespace qf {
namespace {

using audio::NullAudioOutput;

struct KeepAliveTest : ::testing::Test {
    NullAudioOutput* output = nullptr;
    std::unique_ptr<AudioKeepAlive> keep;

    void make(double idleSeconds = AudioKeepAlive::kIdleSeconds) {
        auto o = std::make_unique<NullAudioOutput>(48000, NullAudioOutput::Mode::driven);
        // Must be taken before the move below, which leaves `o` null. Calling make() again
        // replaces this pointer and the keep-alive together.
        output = o.get();
        keep = std::make_unique<AudioKeepAlive>(std::move(o), idleSeconds);
        output->setCapture(true);
    }
    void SetUp() override { make(); }
    bool running() {
        keep->drain();
        return keep->status().running;
    }
    std::vector<float> render(int frames) {
        output->advance(frames);
        return output->takeCaptured();
    }
};

TEST_F(KeepAliveTest, Plays18HzToneWhosePhaseCarriesOverAndSilenceWhilePlaying) {
    keep->touch();
    ASSERT_TRUE(running());
    EXPECT_GT(keep->status().startedAt, 0);
    // Two pulls of unequal length put a seam at frame 480; a phase restarted there would break the
    // comparison over the joined 997 frames.
    const auto first = render(480), second = render(517);
    std::vector<float> tone(first);
    tone.insert(tone.end(), second.begin(), second.end());
    float phase = 0;
    for (std::size_t i = 0; i < tone.size() / 2; ++i) {
        const float s = std::sin(phase) * AudioKeepAlive::kToneAmplitude;
        // Stepped and wrapped in float, frame by frame, so that rounding builds up as in the phase
        // compared below.
        phase += AudioKeepAlive::kPhaseStep;
        if (phase >= AudioKeepAlive::kFullTurn) phase -= AudioKeepAlive::kFullTurn;
        ASSERT_FLOAT_EQ(tone[2 * i], s) << i;
        ASSERT_FLOAT_EQ(tone[2 * i + 1], s) << i;
    }
    EXPECT_FLOAT_EQ(keep->phase(), phase);
    // Well past one turn the phase stays inside [0, 2π).
    render(48000);
    EXPECT_GE(keep->phase(), 0);
    EXPECT_LT(keep->phase(), AudioKeepAlive::kFullTurn);

    keep->setPlaying(true);  // from the next cycle, before the queue has even run
    for (float v : render(480)) ASSERT_EQ(v, 0.0f);
    keep->setPlaying(false);
    float largest = 0;
    // 48000 / 18 gives 2666 frames, about one full turn at 18 Hz, so a crest is included wherever
    // the phase stands.
    for (float v : render(48000 / 18)) largest = std::max(largest, std::fabs(v));
    EXPECT_NEAR(largest, AudioKeepAlive::kToneAmplitude, 1e-7);
}

TEST_F(KeepAliveTest, StopsWhenIdleAndAnEndOfPlayWhileArmedStartsAgain) {
    make(0.2);
    keep->touch();
    ASSERT_TRUE(running());
    // The deadline only keeps a stop that never comes from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(running());
    keep->setPlaying(false);  // still armed: starts again
    EXPECT_TRUE(running());
    // While the timeline plays no idle stop happens.
    keep->setPlaying(true);
    // Three times the 0.2 s idle limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(running());
}

TEST_F(KeepAliveTest, StopDisarmsAndInactiveOnlyArms) {
    keep->touch();
    keep->stop();
    EXPECT_FALSE(running());
    keep->setPlaying(false);  // not armed: stays stopped
    EXPECT_FALSE(running());

    keep->setAppActive(false);
    keep->touch();
    EXPECT_FALSE(running());  // only armed
    keep->setAppActive(true);
    EXPECT_TRUE(running());
    keep->setAppActive(false);
    EXPECT_FALSE(running());
}

TEST_F(KeepAliveTest, DeviceChangeRestartsARunningOutputOnly) {
    keep->deviceChanged();
    EXPECT_FALSE(running());
    keep->touch();
    ASSERT_TRUE(running());
    const double before = keep->status().startedAt;
    // Lets time pass so that the new start time can be strictly greater.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    keep->deviceChanged();
    EXPECT_TRUE(running());
    EXPECT_GT(keep->status().startedAt, before);
}

}  // namespace
}  // namespace qf
