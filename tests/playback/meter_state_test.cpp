#include <gtest/gtest.h>

#include <cmath>

#include <QProcess>

#include "media/media_store.h"
#include "media/waveform.h"
#include "platform/av/audio_reader.h"
#include "platform/av/media_file.h"
#include "support/media_fixtures.h"
#include "model/project.h"
#include "playback/meter_state.h"

namespace qf {
namespace {

struct Store : MediaStore {
    using MediaStore::waveforms_;
};

// 100 buckets a second, every bucket the same: peaks and left at `peak`, right at `right`.
Waveform flat(double peak, double right, int buckets = 1000) {
    Waveform w;
    w.peaksPerSecond = 100;
    w.peaks.assign(static_cast<std::size_t>(buckets), static_cast<float>(peak));
    w.left = w.peaks;
    w.right.assign(static_cast<std::size_t>(buckets), static_cast<float>(right));
    return w;
}

class MeterStateTest : public ::testing::Test {
protected:
    Store store;
    Project project;
    MeterState meters;
    double clock = 100;
    Uuid a1, a2;
    int published = 0;

    void SetUp() override {
        a1 = project.audioTracks.get()[0].id;
        a2 = project.audioTracks.get()[1].id;
        meters.setClock([this] { return clock; });
        for (auto signal : {&MeterState::masterChanged, &MeterState::masterLeftChanged, &MeterState::masterRightChanged,
                            &MeterState::tracksChanged})
            QObject::connect(&meters, signal, [this] { ++published; });
    }
    // A clip on `track` over [start, start + duration) whose media has waveform `w`.
    Clip& clip(const Uuid& track, const Waveform& w, double start = 0, double duration = 5) {
        const Uuid asset = Uuid::random();
        store.waveforms_[asset] = w;
        project.clips.push_back(Clip{.trackID = track, .kind = ClipKind::audio, .assetID = asset, .start = start, .duration = duration});
        return project.clips.at(project.clips.size() - 1);
    }
    Track& track(int i) { return project.audioTracks.at(static_cast<std::size_t>(i)); }
    void update(double time, bool playing = true) { meters.update(project, store, time, playing, false); }
};

TEST(MeterMaths, GainsAndDecibels) {
    struct Case {
        double dB, linear;
    };
    for (const Case c : {Case{-60, 0}, Case{-59.5, 0}, Case{-59.4, 0.0010715}, Case{0, 1}, Case{6, 1.9952623}})
        EXPECT_NEAR(meterGain(c.dB), c.linear, 1e-6) << c.dB;
    EXPECT_EQ(meterDB(0), -60);
    EXPECT_EQ(meterDB(1e-9), -60);
    EXPECT_NEAR(meterDB(0.5), -6.0206, 1e-4);
}

TEST_F(MeterStateTest, TracksReadTheirPeakAndTheMixTheRootOfTheSumOfSquares) {
    clip(a1, flat(0.5, 0.25));
    clip(a2, flat(0.5, 0.25));
    update(1);
    EXPECT_NEAR(meters.tracks().at(a1).level, -6.0206, 1e-3);
    EXPECT_NEAR(meters.tracks().at(a2).level, -6.0206, 1e-3);
    EXPECT_NEAR(meters.master().level, -3.0103, 1e-3);
    EXPECT_NEAR(meters.masterLeft().level, -3.0103, 1e-3);
    EXPECT_NEAR(meters.masterRight().level, 10 * std::log10(2 * 0.0625), 1e-3);
    EXPECT_FALSE(meters.master().clipped);
}

TEST_F(MeterStateTest, ClipMarkAtMinusPointOneDecibel) {
    struct Case {
        double peak;
        bool clipped;
    };
    for (const Case c : {Case{1.0, true}, Case{std::pow(10, -0.1 / 20), true}, Case{std::pow(10, -0.2 / 20), false}}) {
        Store s;
        Project p;
        MeterState m;
        const Uuid asset = Uuid::random();
        s.waveforms_[asset] = flat(c.peak, c.peak);
        p.clips.push_back(Clip{.trackID = p.audioTracks.get()[0].id, .kind = ClipKind::audio, .assetID = asset, .duration = 5});
        m.update(p, s, 1, true, false);
        EXPECT_EQ(m.tracks().at(p.audioTracks.get()[0].id).clipped, c.clipped) << c.peak;
        EXPECT_EQ(m.master().clipped, c.clipped) << c.peak;
    }
}

TEST_F(MeterStateTest, AMutedTrackFallsFourDecibelsAnUpdateAndItsPeakHoldsHalfASecondThenFallsTwo) {
    clip(a1, flat(0.5, 0.5));
    update(1);
    const double start = meters.tracks().at(a1).level;
    track(0).muted = true;
    for (int i = 1; i <= 8; ++i) {
        clock += 0.125;
        update(1);
        const auto& r = meters.tracks().at(a1);
        EXPECT_NEAR(r.level, std::max(start - 4 * i, -60.0), 1e-9) << i;
        // Held while now ≤ hold time (set 0.5 s after the peak), then 2 dB an update.
        const double expectedPeak = i <= 4 ? start : start - 2 * (i - 4);
        EXPECT_NEAR(r.peak, expectedPeak, 1e-9) << i;
    }
}

TEST_F(MeterStateTest, SoloAndSilentGainsContributeNothing) {
    clip(a1, flat(0.5, 0.5));
    clip(a2, flat(0.25, 0.25));
    track(1).solo = true;
    update(1);
    EXPECT_EQ(meters.tracks().at(a1).level, -60);
    EXPECT_NEAR(meters.master().level, meterDB(0.25), 1e-9);  // the mix follows the soloed track only

    track(1).solo = false;
    track(1).gainDB = -59.5;
    clip(a1, flat(0.9, 0.9)).gainDB = -59.5;
    update(1.5);
    EXPECT_NEAR(meters.tracks().at(a1).level, meterDB(0.5), 1e-9);  // the louder clip is at −59.5 dB: nothing
    EXPECT_NEAR(meters.master().level, meterDB(0.5), 1e-9);         // and the track at −59.5 dB adds nothing
}

TEST_F(MeterStateTest, ClipEdgesAndSpeedChooseTheBuckets) {
    // A spike 50 ms into the source; elsewhere silence.
    Waveform w = flat(0, 0);
    w.peaks[5] = w.left[5] = w.right[5] = 0.5f;
    Clip& c = clip(a1, w, 1.0, 1.0);
    update(1.08);  // source 0.08: the last 30 ms are buckets 5…8
    EXPECT_NEAR(meters.tracks().at(a1).level, meterDB(0.5), 1e-9);

    MeterState fresh;
    fresh.setClock([] { return 0.0; });
    fresh.update(project, store, 1.09, true, false);  // buckets 6…9: misses the spike
    EXPECT_EQ(fresh.tracks().at(a1).level, -60);
    c.speed = 2;  // at 2× speed 30 ms of timeline covers 60 ms of source
    MeterState faster;
    faster.setClock([] { return 0.0; });
    faster.update(project, store, 1.05, true, false);  // source 0.10, back to 0.04: buckets 4…10
    EXPECT_NEAR(faster.tracks().at(a1).level, meterDB(0.5), 1e-9);

    MeterState edges;
    edges.setClock([] { return 0.0; });
    c.speed = 1;
    edges.update(project, store, 2.0, true, false);  // the clip's end: excluded
    EXPECT_EQ(edges.tracks().at(a1).level, -60);
}

TEST_F(MeterStateTest, StoppingPublishesSilenceOnceAndSmallChangesNothing) {
    Clip& c = clip(a1, flat(0.5, 0.5));
    update(1);
    published = 0;
    // A change of at most 0.2 dB is not published.
    c.gainDB = -0.15;
    update(1);
    EXPECT_EQ(published, 0);

    update(1, false);
    EXPECT_EQ(published, 4);  // tracks and the three mix readings
    for (const auto& [id, r] : meters.tracks()) EXPECT_EQ(r, MeterReading::silent());
    EXPECT_EQ(meters.master(), MeterReading::silent());
    update(1, false);
    EXPECT_EQ(published, 4);
    // Playing again starts from silence and shows the new values at once.
    update(1);
    EXPECT_NEAR(meters.tracks().at(a1).level, meterDB(0.5) - 0.15, 1e-9);
}

// The meters read what plays: for 48 kHz sound another program made (a
// stepped tone from ffmpeg, speech from espeak-ng), the track's reading at a time is the
// peak of the sound of the last 30 ms there, with the clip's gain and fade
// and the track's gain, to within the waveform's 5 ms buckets.
TEST_F(MeterStateTest, ATracksReadingIsThePeakOfWhatPlaysUnderTheGainsAndFades) {
    auto& fx = test::MediaFixtures::shared();
    const QString steps = fx.make(
        "meter-steps.wav", {"-f", "lavfi", "-i",
                            "aevalsrc=(0.5*lt(t\\,1)+0.1*between(t\\,1\\,2)+0.25*gte(t\\,2))*sin(2*PI*330*t)|"
                            "0.5*(0.5*lt(t\\,1)+0.1*between(t\\,1\\,2)+0.25*gte(t\\,2))*sin(2*PI*330*t):s=48000:d=3",
                            "-c:a", "pcm_f32le"});
    const QString said = fx.folder() + "/meter-speech-22k.wav";
    if (!QFile::exists(said)) {
        QProcess p;
        p.start("espeak-ng", {"-w", said, "Meters follow the sound that plays, word by word."});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) GTEST_SKIP() << "espeak-ng made no speech";
    }
    // At the mix's own rate, so the samples the waveform keeps are those played
    // (a resampled voice has peaks between its original samples).
    const QString speech = fx.make("meter-speech.wav", {"-i", said, "-ar", "48000", "-ac", "2", "-c:a", "pcm_f32le"});
    for (const QString& path : {steps, speech}) {
        SCOPED_TRACE(path.toStdString());
        const auto file = av::MediaFile::open(path.toStdString());
        ASSERT_TRUE(file);
        const av::TrackInfo* t = file->firstTrack(av::MediaType::audio);
        ASSERT_TRUE(t);
        const auto waveform = WaveformReader::read(file, t->index, 200);
        ASSERT_TRUE(waveform);
        // The file's own samples, as the mix reads them (48 kHz stereo).
        av::AudioOutputSettings settings;
        settings.sampleRate = 48000;
        settings.channels = 2;
        auto reader = av::AudioReader::open(file, t->index, av::TimeRange::toEnd(0), settings);
        ASSERT_TRUE(reader);
        std::vector<float> sound;
        av::AudioBuffer b;
        while (reader->next(b)) sound.insert(sound.end(), b.floats(), b.floats() + 2 * b.frames);
        auto peakOf = [&](double from, double to) {
            float p = 0;
            for (auto i = static_cast<std::size_t>(std::max(0.0, from) * 48000) * 2;
                 i < std::min(sound.size(), static_cast<std::size_t>(to * 48000) * 2); ++i)
                p = std::max(p, std::fabs(sound[i]));
            return static_cast<double>(p);
        };

        project.clips = std::vector<Clip>{};
        Clip& c = clip(a1, *waveform, 0.5, 2.4);
        c.sourceStart = 0.3;
        c.gainDB = -3;
        c.fadeOut = 0.8;
        const Clip placed = c;
        track(0).gainDB = -2;
        for (double time = 0.55; time < 2.9; time += 0.037) {
            update(time);
            // A fresh meter each time: no fall or hold from earlier readings.
            meters.update(project, store, time, false, false);
            update(time);
            const double s = placed.sourceStart + (time - placed.start);
            const double gain = std::pow(10.0, (-3 - 2) / 20.0) * placed.fadeGain(time);
            const double reading = meters.tracks().at(a1).level;
            const double least = 20 * std::log10(std::max(peakOf(s - 0.03, s) * gain, 1e-3));
            const double most = 20 * std::log10(std::max(peakOf(s - 0.035, s + 0.005) * gain, 1e-3));
            if (least < -59) continue;
            EXPECT_GE(reading, least - 0.1) << "at " << time;
            EXPECT_LE(reading, most + 0.1) << "at " << time;
        }
    }
}

// A surround clip plays as stereo: the output meters, left and right, read the
// left and right the mix plays, also when the sound is only in the centre or
// in the surrounds; the track's meter reads the loudest channel.
TEST_F(MeterStateTest, OutputMetersOfSurroundSoundReadTheStereoItPlaysAs) {
    auto& fx = test::MediaFixtures::shared();
    const QString centre = fx.make(
        "meter-centre-surround.wav",
        {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*300*t)|0.25*sin(2*PI*500*t):s=48000:d=2", "-af",
         "pan=5.1|FC=c0|BR=c1", "-c:a", "pcm_f32le"});
    const auto file = av::MediaFile::open(centre.toStdString());
    ASSERT_TRUE(file);
    const av::TrackInfo* t = file->firstTrack(av::MediaType::audio);
    ASSERT_TRUE(t && t->channels == 6);
    const auto waveform = WaveformReader::read(file, t->index, 200);
    ASSERT_TRUE(waveform);
    av::AudioOutputSettings settings;
    settings.sampleRate = 48000;
    settings.channels = 2;
    auto reader = av::AudioReader::open(file, t->index, av::TimeRange::toEnd(0), settings);
    ASSERT_TRUE(reader);
    std::vector<float> sound;
    av::AudioBuffer b;
    while (reader->next(b)) sound.insert(sound.end(), b.floats(), b.floats() + 2 * b.frames);
    auto peakOf = [&](int side, double from, double to) {
        float p = 0;
        for (auto i = static_cast<std::size_t>(from * 48000) * 2 + side;
             i < std::min(sound.size(), static_cast<std::size_t>(to * 48000) * 2); i += 2)
            p = std::max(p, std::fabs(sound[i]));
        return 20 * std::log10(std::max(static_cast<double>(p), 1e-3));
    };
    clip(a1, *waveform, 0, 2);
    for (double time : {0.3, 0.9, 1.55}) {
        meters.update(project, store, time, false, false);
        update(time);
        EXPECT_NEAR(meters.masterLeft().level, peakOf(0, time - 0.03, time), 0.5) << "at " << time;
        EXPECT_NEAR(meters.masterRight().level, peakOf(1, time - 0.03, time), 0.5) << "at " << time;
        EXPECT_GT(meters.masterLeft().level, -30) << "at " << time;
        EXPECT_NEAR(meters.tracks().at(a1).level, 20 * std::log10(0.5), 0.3) << "at " << time;
    }
}

}  // namespace
}  // namespace qf
