#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_output.h"
#include "platform/av/audio_mix_reader.h"
#include "platform/av/composition.h"
#include "playback/audio_keep_alive.h"
#include "playback/audio_stream.h"
#include "support/media_fixtures.h"

namespace qf {
namespace {

constexpr int kRate = 48000;
using Lanes = std::map<Uuid, AudioStream::LaneConfig>;

// A 2 s stereo 16-bit WAV of a sine at `hz`, different in each channel so a
// swapped channel shows.
std::shared_ptr<const av::MediaFile> toneFile(int hz) {
    const QString path = test::MediaFixtures::shared().make(
        QString("stream-tone%1.wav").arg(hz),
        {"-f", "lavfi", "-i", QString("aevalsrc=0.3*sin(%1*2*PI*t)|0.2*cos(%1*2*PI*t):s=48000:d=2").arg(hz), "-c:a",
         "pcm_s16le"});
    auto file = av::MediaFile::open(path.toStdString());
    EXPECT_TRUE(file) << path.toStdString();
    return file;
}

// One audio track per placement: (file, source start, length, timeline start), seconds.
struct Placement {
    std::shared_ptr<const av::MediaFile> file;
    double source, length, at;
};
std::shared_ptr<av::Composition> compose(const std::vector<Placement>& placements) {
    auto c = std::make_shared<av::Composition>();
    for (const auto& p : placements) {
        auto& track = c->addTrack(av::MediaType::audio);
        const int index = p.file->firstTrack(av::MediaType::audio)->index;
        EXPECT_TRUE(track.insertTimeRange(av::TickRange::seconds(p.source, p.length), p.file, index, av::toTicks(p.at)));
    }
    return c;
}

// The whole mix of a composition, read in one go: what the stream must play.
std::vector<float> reference(const std::shared_ptr<const av::Composition>& c) {
    auto reader = av::AudioMixReader::open(c, nullptr, av::TimeRange::toEnd(0));
    std::vector<float> out;
    av::AudioBuffer b;
    while (reader && reader->next(b)) out.insert(out.end(), b.floats(), b.floats() + b.frames * 2);
    return out;
}

// A stream on a driven null output: the test moves the clock, pumping before
// every 10 ms step as the stream's timer would, so what is heard when does
// not depend on how busy the machine is.
class AudioStreamTest : public ::testing::Test {
protected:
    audio::NullAudioOutput* output = nullptr;
    std::unique_ptr<AudioStream> stream;
    Uuid l1 = Uuid::random(), l2 = Uuid::random();

    void SetUp() override {
        auto o = std::make_unique<audio::NullAudioOutput>(kRate, audio::NullAudioOutput::Mode::driven);
        output = o.get();
        stream = std::make_unique<AudioStream>(std::move(o), nullptr);
        output->setCapture(true);
    }
    void TearDown() override { stream.reset(); }

    // Moves the host clock on by `seconds` in 10 ms steps.
    void run(double seconds) {
        const auto steps = std::llround(seconds * 100);
        for (long long i = 0; i < steps; ++i) {
            stream->pumpNow();
            output->advance(480);
        }
    }
    // Starts at timeline `at` for the host time `host` and returns the host time used.
    double startAt(double at, double host) {
        double used = -1;
        stream->start(at, host, [&](double h) { used = h; });
        stream->waitUntilIdle();
        return used;
    }
    static Lanes lanes(std::initializer_list<std::pair<Uuid, av::TrackID>> l, std::size_t signature = 1) {
        Lanes out;
        for (auto [id, track] : l) out[id] = {{track}, 48000, false, signature};
        return out;
    }
};

// Expects output frames [from, from + count) to equal reference frames from `refFrom` on.
void expectFrames(const std::vector<float>& out, std::int64_t from, const std::vector<float>& ref, std::int64_t refFrom,
                  std::int64_t count, const char* what) {
    int bad = 0;
    for (std::int64_t k = 0; k < count && bad < 5; ++k) {
        for (int c = 0; c < 2; ++c) {
            const std::size_t o = static_cast<std::size_t>((from + k) * 2 + c);
            const std::size_t r = static_cast<std::size_t>((refFrom + k) * 2 + c);
            ASSERT_LT(o, out.size()) << what;
            const float expected = r < ref.size() ? ref[r] : 0.0f;
            if (std::fabs(out[o] - expected) > 1e-6f) {
                ADD_FAILURE() << what << ": output frame " << from + k << " channel " << c << " is " << out[o]
                              << ", expected " << expected << " (reference frame " << refFrom + k << ")";
                ++bad;
            }
        }
    }
}

TEST_F(AudioStreamTest, TwoClipMixStartedAtAHostTimeSoundsThereSampleExactly) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}, {toneFile(1000), 0.2, 1.0, 0.5}});
    const auto ref = reference(c);
    ASSERT_EQ(ref.size(), 1.5 * kRate * 2);
    stream->load(c, nullptr, 1.5, lanes({{l1, 1}, {l2, 2}}));
    EXPECT_FALSE(stream->timelineTime(0.1));
    EXPECT_DOUBLE_EQ(startAt(0, 0.1), 0.1);  // far enough ahead: kept as asked
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_NEAR(*stream->timelineTime(0.6), 0.5, 1e-9);
    run(2.0);
    const auto out = output->takeCaptured();
    ASSERT_EQ(out.size(), 2.0 * kRate * 2);
    expectFrames(out, 0, {}, 0, 4800, "before the start");
    expectFrames(out, 4800, ref, 0, 72000, "the mix");
    expectFrames(out, 4800 + 72000, {}, 0, 96000 - 4800 - 72000, "after the end");
    EXPECT_EQ(stream->synchronizer().missedBlocks(), 0);
}

TEST_F(AudioStreamTest, AStartTooCloseIsMovedLaterAndPrimedSoundStartsAtOnce) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}});
    const auto ref = reference(c);
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}}));
    stream->prime(0.25);
    stream->waitUntilIdle();
    ASSERT_EQ(stream->primedTime(), 0.25);
    // The output has latency 0, so the earliest start is 8 ms from now.
    const double used = startAt(0.2505, 0);
    EXPECT_NEAR(used, 0.008, 1e-12);
    EXPECT_FALSE(stream->primedTime());
    run(0.5);
    const auto out = output->takeCaptured();
    // 0.2505 lies within 2 ms of the prime, which is used: the start plays
    // from 0.2505 on the clock, with the primed sound from 0.25 on it.
    const std::int64_t startFrame = std::llround(0.008 * kRate);
    expectFrames(out, startFrame, ref, std::llround(0.2505 * kRate), 4800, "primed sound");
}

TEST_F(AudioStreamTest, LoopWrapsWithSampleContinuityAndTimeStaysInsideIt) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}, {toneFile(1000), 0, 1.0, 0}});
    const auto ref = reference(c);
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}, {l2, 2}}));
    stream->setLoop(AudioStream::Loop{0.25, 0.75});
    startAt(0.25, 0.1);
    run(1.6);
    const auto out = output->takeCaptured();
    // Output frame 4800 + k plays loop position k modulo 0.5 s.
    const std::int64_t loopFrames = 24000, first = 12000;
    for (std::int64_t k = 0; k < 3 * loopFrames; k += loopFrames) expectFrames(out, 4800 + k, ref, first, loopFrames, "a pass");
    // Across each wrap: the last frame of one pass, then the first of the next.
    for (int pass = 1; pass <= 2; ++pass) {
        const std::int64_t wrap = 4800 + pass * loopFrames;
        EXPECT_FLOAT_EQ(out[(wrap - 1) * 2], ref[(first + loopFrames - 1) * 2]);
        EXPECT_FLOAT_EQ(out[wrap * 2], ref[first * 2]);
    }
    EXPECT_NEAR(*stream->timelineTime(0.1 + 0.5 + 0.1), 0.35, 1e-9);
    EXPECT_NEAR(*stream->timelineTime(0.1 + 1.0 + 0.2), 0.45, 1e-9);
}

TEST_F(AudioStreamTest, StretchesKeepOnlyTheNewestEight) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}});
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}}));
    stream->setLoop(AudioStream::Loop{0.1, 0.2});
    startAt(0.1, 0.0);
    run(1.5);
    const auto stretches = stream->stretchesNow();
    ASSERT_EQ(stretches.size(), AudioStream::kMaxStretches);
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        EXPECT_NEAR(stretches[i].second - stretches[i - 1].second, 0.1, 1e-9);  // one loop length apart
        EXPECT_NEAR(stretches[i].first - stretches[i].second, 0.1, 1e-9);       // each begins at the loop start
    }
}

// A start reads only the first moments before its sound can begin; playing,
// the pump keeps half a second queued so that a pump held up on a busy
// machine still finds sound ahead.
TEST_F(AudioStreamTest, AStartReadsOnlyThePrimeReachAndPlayingKeepsHalfASecondQueued) {
    auto c = compose({{toneFile(440), 0, 2.0, 0}});
    stream->load(c, nullptr, 2.0, lanes({{l1, 1}}));
    // What the start read, seen on the stream's queue the moment its start
    // time is known, before the stream's own 10 ms timer pumps (on a busy
    // machine one could get in before the test looks afterwards).
    std::optional<AudioStream::LaneView> primed;
    stream->start(0, 0.1, [&](double) { primed = stream->lanesNow().at(l1); });
    stream->waitUntilIdle();
    ASSERT_TRUE(primed && primed->queuedEnd);
    const double block = static_cast<double>(av::AudioMixReader::kBlockFrames) / av::AudioMixReader::kSampleRate;
    EXPECT_LE(*primed->queuedEnd, AudioStream::kPrimeAhead + block + 1e-9);
    run(0.3);
    stream->pumpNow();
    const auto lane = stream->lanesNow().at(l1);
    ASSERT_TRUE(lane.queuedEnd);
    EXPECT_GE(*lane.queuedEnd, stream->synchronizer().currentTime() + AudioStream::kAhead - 1e-9);
    EXPECT_EQ(stream->synchronizer().underruns(), 0);
}

TEST_F(AudioStreamTest, AMixLoadedWhilePlayingSwitchesAtTheLanesQueuedEnd) {
    auto before = compose({{toneFile(440), 0, 2.0, 0}});
    auto after = compose({{toneFile(1000), 0, 2.0, 0}});
    const auto refBefore = reference(before), refAfter = reference(after);
    stream->load(before, nullptr, 2.0, lanes({{l1, 1}}, 1));
    startAt(0, 0.1);
    run(0.5);
    stream->pumpNow();
    const auto lane = stream->lanesNow().at(l1);
    ASSERT_TRUE(lane.queuedEnd);
    const double cut = *lane.queuedEnd;  // the announced time: what is already queued plays out
    EXPECT_GT(cut, stream->synchronizer().currentTime() + AudioStream::kAhead - 0.01);
    stream->load(after, nullptr, 2.0, lanes({{l1, 1}}, 2));
    stream->waitUntilIdle();
    run(1.0);
    const auto out = output->takeCaptured();
    const std::int64_t cutFrame = std::llround(cut * kRate);  // render = media here, started at host 0.1
    const std::int64_t hostStart = 4800;
    expectFrames(out, hostStart, refBefore, 0, cutFrame, "the old sound up to the cut");
    expectFrames(out, hostStart + cutFrame, refAfter, cutFrame, 24000, "the new sound from the cut");
}

// A clip moved while playing from a track left without sound to a new one:
// the new lane starts where the old lane's queued sound ends, so the sound
// goes on unbroken.
TEST_F(AudioStreamTest, AMovedClipJoinsWhereTheRetiringLaneRunsOut) {
    auto c = compose({{toneFile(440), 0, 2.0, 0}});
    const auto ref = reference(c);
    stream->load(c, nullptr, 2.0, lanes({{l1, 1}}));
    startAt(0, 0.1);
    run(0.4);
    EXPECT_EQ(stream->spareCount(), 6u);
    stream->load(c, nullptr, 2.0, Lanes{{l1, {{}, 48000, false, 9}}, {l2, {{1}, 48000, false, 1}}});
    EXPECT_EQ(stream->spareCount(), 5u);  // the new lane took a spare renderer
    run(0.6);
    expectFrames(output->takeCaptured(), 4800, ref, 0, 43200, "one unbroken sound across the move");
}

TEST_F(AudioStreamTest, LoadingTheSameConfigurationWhilePlayingTouchesNothing) {
    auto c = compose({{toneFile(440), 0, 2.0, 0}});
    const auto ref = reference(c);
    stream->load(c, nullptr, 2.0, lanes({{l1, 1}}));
    startAt(0, 0.1);
    run(0.4);
    stream->pumpNow();
    const auto queued = stream->lanesNow().at(l1).queuedEnd;
    stream->load(c, nullptr, 2.0, lanes({{l1, 1}}));
    EXPECT_EQ(stream->lanesNow().at(l1).queuedEnd, queued);  // no cut, no re-read
    run(0.6);
    expectFrames(output->takeCaptured(), 4800, ref, 0, 43200, "one unbroken sound");
}

TEST_F(AudioStreamTest, ALaneThatOnlyDisappearsIsSilencedAtOnce) {
    auto c = compose({{toneFile(440), 0, 2.0, 0}});
    stream->load(c, nullptr, 2.0, lanes({{l1, 1}}));
    startAt(0, 0.0);
    run(0.3);
    stream->load(c, nullptr, 2.0, Lanes{{l1, {{}, 48000, false, 7}}});
    stream->waitUntilIdle();
    output->takeCaptured();
    run(0.1);
    for (float v : output->takeCaptured()) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioStreamTest, GainsSetVolumeAndBoostAndABoostChangeClearsThePrime) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}});
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}, {l2, 1}}));
    struct Case {
        float gain, volume, boost;
    };
    for (const Case k : {Case{2.5f, 1, 2.5f}, Case{-1, 0, 1}, Case{0.5f, 0.5f, 1}, Case{NAN, 0, 1}}) {
        stream->setTrackGains({{l1, k.gain}});
        const auto v = stream->lanesNow();
        EXPECT_FLOAT_EQ(v.at(l1).volume, k.volume) << k.gain;
        EXPECT_FLOAT_EQ(v.at(l1).boost, k.boost) << k.gain;
        EXPECT_FLOAT_EQ(v.at(l2).volume, 1) << "a track without a gain plays at 1";
    }
    stream->setAudible({{l2, false}});
    EXPECT_FLOAT_EQ(stream->lanesNow().at(l2).volume, 0);
    stream->setAudible({});
    EXPECT_FLOAT_EQ(stream->lanesNow().at(l2).volume, 1);

    stream->setTrackGains({{l1, 1}});
    stream->prime(0.1);
    stream->waitUntilIdle();
    ASSERT_TRUE(stream->primedTime());
    stream->setTrackGains({{l1, 0.8f}});  // the boost stays 1
    stream->waitUntilIdle();
    EXPECT_TRUE(stream->primedTime());
    stream->setTrackGains({{l1, 2}});
    stream->waitUntilIdle();
    EXPECT_FALSE(stream->primedTime());
}

TEST_F(AudioStreamTest, ABoostedLaneIsScaledInItsSamples) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}});
    const auto ref = reference(c);
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}}));
    stream->setTrackGains({{l1, 2}});
    startAt(0, 0.0);
    run(0.3);
    const auto out = output->takeCaptured();
    const std::int64_t start = std::llround(0.008 * kRate);
    for (std::int64_t k = 0; k < 4800; ++k) ASSERT_NEAR(out[(start + k) * 2], 2 * ref[k * 2], 1e-6) << k;
}

TEST_F(AudioStreamTest, PrimeAndStartEdgeCases) {
    auto c = compose({{toneFile(440), 0, 1.0, 0}});
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}}));
    stream->prime(1.0);  // at the end: nothing
    stream->waitUntilIdle();
    EXPECT_FALSE(stream->primedTime());
    stream->prime(0.5);
    stream->waitUntilIdle();
    EXPECT_EQ(stream->primedTime(), 0.5);
    // A load after a prime clears it.
    stream->load(c, nullptr, 1.0, lanes({{l1, 1}}));
    stream->waitUntilIdle();
    EXPECT_FALSE(stream->primedTime());
    // A loop ending within the primed span clears the prime; clearing the loop never does.
    stream->prime(0.5);
    stream->waitUntilIdle();
    stream->setLoop(AudioStream::Loop{0.0, 0.9});
    stream->waitUntilIdle();
    EXPECT_TRUE(stream->primedTime());
    stream->setLoop(AudioStream::Loop{0.0, 0.7});
    stream->waitUntilIdle();
    EXPECT_FALSE(stream->primedTime());
    // Stop returns everything to rest with six spares.
    startAt(0.1, 0.0);
    run(0.1);
    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_FALSE(stream->timelineTime(0.1));
    EXPECT_EQ(stream->spareCount(), 6u);
    EXPECT_FALSE(stream->lanesNow().at(l1).hasFeed);
}

TEST_F(AudioStreamTest, StartAndStopTellTheKeepAlive) {
    auto o = std::make_unique<audio::NullAudioOutput>(kRate, audio::NullAudioOutput::Mode::driven);
    auto* keepOut = o.get();
    AudioKeepAlive keep(std::move(o));
    keep.touch();
    keep.drain();
    keepOut->setCapture(true);
    {
        auto so = std::make_unique<audio::NullAudioOutput>(kRate, audio::NullAudioOutput::Mode::driven);
        AudioStream s(std::move(so), &keep);
        s.start(0, 0);
        s.waitUntilIdle();
        keepOut->advance(480);
        for (float v : keepOut->takeCaptured()) ASSERT_EQ(v, 0.0f);  // silence while the timeline plays
        s.stop();
        s.waitUntilIdle();
    }
    keep.drain();
    keepOut->advance(480);
    const auto tone = keepOut->takeCaptured();
    float largest = 0;
    for (float v : tone) largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.0f);  // the tone again
}

// Without a sound device (tests, CI) the null output is chosen by itself.
TEST(AudioStreamDefaults, MadeOnTheDefaultOutputAndTornDownCleanly) {
    AudioStream s;
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.synchronizer().output().isNull(), !audio::hasOutputDevice());
    EXPECT_LE(s.latency(), 1.0);
    s.start(0, s.hostNow());
    s.stop();
    s.waitUntilIdle();
}

}  // namespace
}  // namespace qf
