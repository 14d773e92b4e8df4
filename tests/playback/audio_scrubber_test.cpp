#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <QCoreApplication>

#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/audio_scrubber.h"
#include "render/composition/composition_fixture.h"
#include "support/media_fixtures.h"

namespace qf {
namespace {

using audio::NullAudioOutput;

// 3 s of constant sound: 0.5 left, 0.25 right, so every stored sample is
// known (16384 and 8192) and a grain shows its gain directly.
QString constantSound() {
    return test::MediaFixtures::shared().make(
        "scrub-constant.wav", {"-f", "lavfi", "-i", "aevalsrc=0.5|0.25:s=48000:d=3", "-c:a", "pcm_s16le"});
}

class AudioScrubberTest : public ::testing::Test {
protected:
    test::OpenedMedia media;
    MediaAsset sound;
    NullAudioOutput* output = nullptr;
    std::unique_ptr<AudioScrubber> scrubber;
    Uuid a1;

    void SetUp() override {
        sound = media.open(constantSound());
        a1 = media.project.audioTracks.get()[0].id;
        auto o = std::make_unique<NullAudioOutput>(AudioScrubber::kSampleRate, NullAudioOutput::Mode::driven);
        output = o.get();
        scrubber = std::make_unique<AudioScrubber>(std::move(o));
        output->setCapture(true);
    }
    void TearDown() override {
        scrubber.reset();
        WorkerPool::shared().waitForIdle();  // no render outlives the test's media
    }
    Clip& addClip(double start, double duration) {
        media.project.clips.push_back(
            Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = sound.id, .start = start, .duration = duration});
        return media.project.clips.at(media.project.clips.size() - 1);
    }
    // Lets every render finish and its result arrive on this thread.
    void settle() {
        WorkerPool::shared().waitForIdle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void prepareAndWait() {
        scrubber->prepare(media.project, media.store);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!scrubber->ready() && std::chrono::steady_clock::now() < deadline) settle();
        ASSERT_TRUE(scrubber->ready());
    }
    std::vector<float> listen(int frames) {
        scrubber->warmUp();
        output->advance(frames, 256);
        return output->takeCaptured();
    }
};

TEST_F(AudioScrubberTest, AGrainIs2560FramesWith96FrameFadeInAnd160FrameFadeOut) {
    addClip(0, 3);
    prepareAndWait();
    EXPECT_NEAR(scrubber->peak(1.5, 0.05), 0.5f, 1e-6);
    EXPECT_EQ(scrubber->peak(3.5, 0.05), 0.0f);
    EXPECT_EQ(scrubber->peak(-1, 0.05), 0.0f);

    scrubber->play(1.0);
    const auto out = listen(3000);
    const float left = 16384.0f / 32768.0f, right = 8192.0f / 32768.0f;
    for (int i = 0; i < 3000; ++i) {
        float gain = 0;
        if (i < AudioScrubber::kGrainSamples) {
            gain = i < 96 ? static_cast<float>(i) / 96 : 1.0f;
            const int remaining = AudioScrubber::kGrainSamples - i;
            if (remaining < 160) gain *= static_cast<float>(remaining) / 160;
        }
        ASSERT_FLOAT_EQ(out[2 * i], gain * left) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], gain * right) << i;
    }
    EXPECT_FLOAT_EQ(out[2 * 2559], left / 160);  // the last frame of the grain
}

TEST_F(AudioScrubberTest, ANewGrainRestartsFromSilenceAndNegativeTimesPlayFromTheStart) {
    addClip(0, 3);
    prepareAndWait();
    scrubber->play(-1);
    auto out = listen(320);  // 10 ms in
    EXPECT_FLOAT_EQ(out[2 * 200], 0.5f);
    scrubber->play(2.0);
    out = listen(2600);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 48], 0.25f);  // halfway up the fade-in again
    EXPECT_GT(out[2 * 2559], 0.0f);       // a full 2,560 frames
    EXPECT_EQ(out[2 * 2560], 0.0f);
    // A grain past the end of the mix is silent.
    scrubber->play(10);
    for (float v : listen(500)) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioScrubberTest, SilenceStopsTheGrainAndPausesTheOutput) {
    addClip(0, 3);
    prepareAndWait();
    scrubber->play(1.0);
    listen(100);
    scrubber->silence();
    EXPECT_EQ(scrubber->remaining, 0);
    EXPECT_FALSE(scrubber->engineRunning());
    scrubber->warmUp();
    for (float v : listen(500)) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioScrubberTest, RendersOncePerChangeOfItsInputs) {
    addClip(0, 3);
    prepareAndWait();
    scrubber->prepare(media.project, media.store);
    EXPECT_EQ(scrubber->rendersStarted(), 1);
    // Reversed sound becoming ready changes what is heard.
    media.changeRuntime(sound.id, [](MediaRuntime& r) { r.reversedAudio = test::OpenedMedia::sound(constantSound()); });
    prepareAndWait();
    EXPECT_EQ(scrubber->rendersStarted(), 2);
    // Picture-only changes do not.
    media.project.width = 640;
    scrubber->prepare(media.project, media.store);
    EXPECT_EQ(scrubber->rendersStarted(), 2);
}

TEST_F(AudioScrubberTest, AProjectTooLongOrEmptyGetsNoScrubSound) {
    addClip(0, 3);
    prepareAndWait();
    addClip(2697, 3);  // ends at 2,700 s
    scrubber->prepare(media.project, media.store);
    EXPECT_FALSE(scrubber->ready());
    EXPECT_EQ(scrubber->peak(1.5, 0.05), 0.0f);
    scrubber->play(1.0);
    for (float v : listen(500)) ASSERT_EQ(v, 0.0f);
}

// A render still running for an older mix is never installed over what a
// newer preparation decided, whether that was another mix or none.
TEST_F(AudioScrubberTest, SoundRenderedForAnOlderMixIsDropped) {
    addClip(0, 3);
    scrubber->prepare(media.project, media.store);  // render A, left running
    media.project.clips.clear();
    scrubber->prepare(media.project, media.store);  // no sound at all now
    settle();
    settle();
    EXPECT_FALSE(scrubber->ready());
    EXPECT_EQ(scrubber->peak(1.5, 0.05), 0.0f);

    addClip(0, 3);
    scrubber->prepare(media.project, media.store);  // render B at full level
    media.project.clips.at(0).gainDB = -6.0206;      // then C at half level
    scrubber->prepare(media.project, media.store);
    settle();
    settle();
    EXPECT_TRUE(scrubber->ready());
    EXPECT_NEAR(scrubber->peak(1.5, 0.05), 0.25f, 1e-3);
}

}  // namespace
}  // namespace qf
