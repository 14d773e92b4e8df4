#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/av/audio_reader.h"
#include "support/media_fixtures.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {

struct Sound {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int rate = 0;
    double firstPts = -1;
    ReaderStatus status = ReaderStatus::reading;
    int frames() const { return channels ? static_cast<int>(samples.size()) / channels : 0; }
};

Sound readAll(const QString& path, TimeRange range, AudioOutputSettings settings) {
    Sound s;
    auto file = MediaFile::open(path.toStdString());
    EXPECT_TRUE(file);
    if (!file) return s;
    const TrackInfo* a = file->firstTrack(MediaType::audio);
    EXPECT_TRUE(a);
    auto reader = AudioReader::open(file, a->index, range, settings);
    EXPECT_TRUE(reader);
    if (!reader) return s;
    s.channels = reader->channels();
    s.rate = reader->sampleRate();
    AudioBuffer b;
    while (reader->next(b)) {
        if (s.firstPts < 0) s.firstPts = b.pts;
        EXPECT_EQ(b.channels, s.channels);
        for (int i = 0; i < b.frames * b.channels; ++i)
            s.samples.push_back(b.format == SampleFormat::int16 ? b.shorts()[i] / 32768.0f : b.floats()[i]);
    }
    s.status = reader->status();
    return s;
}

double rms(const Sound& s, int channel) {
    double sum = 0;
    for (int i = 0; i < s.frames(); ++i) sum += double(s.samples[i * s.channels + channel]) * s.samples[i * s.channels + channel];
    return s.frames() ? std::sqrt(sum / s.frames()) : 0;
}

}  // namespace

TEST(AudioReader, ReadsInterleavedFloatAtTheTracksOwnFormat) {
    Sound s = readAll(MediaFixtures::shared().soundOnly(), TimeRange::toEnd(0), {});
    EXPECT_EQ(s.status, ReaderStatus::completed);
    EXPECT_EQ(s.rate, 44100);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.frames(), 44100);
    EXPECT_GT(rms(s, 0), 0.05);
    EXPECT_EQ(rms(s, 1), 0.0);
}

TEST(AudioReader, TrimsToTheRangeToTheSample) {
    Sound s = readAll(MediaFixtures::shared().soundOnly(), TimeRange::from(0.25, 0.5), {});
    EXPECT_EQ(s.frames(), 11025);
    EXPECT_NEAR(s.firstPts, 0.25, 1e-9);
}

TEST(AudioReader, MixesResamplesAndConvertsToShorts) {
    AudioOutputSettings out;
    out.format = SampleFormat::int16;
    out.sampleRate = 48000;
    out.channels = 2;
    Sound mono = readAll(MediaFixtures::shared().monoSound(), TimeRange::toEnd(0), {});
    Sound stereo = readAll(MediaFixtures::shared().monoSound(), TimeRange::toEnd(0), out);
    EXPECT_EQ(stereo.rate, 48000);
    EXPECT_EQ(stereo.channels, 2);
    EXPECT_NEAR(stereo.frames(), 24000, 48);
    // One channel in: both channels carry it at its own level.
    EXPECT_NEAR(rms(stereo, 0), rms(mono, 0), 0.01);
    EXPECT_NEAR(rms(stereo, 1), rms(stereo, 0), 1e-6);
}

TEST(AudioReader, ReadsTheSoundOfMovies) {
    Sound s = readAll(MediaFixtures::shared().prores(), TimeRange::toEnd(0), {});
    EXPECT_EQ(s.rate, 48000);
    EXPECT_NEAR(s.frames(), 48000, 1024);
    Sound aac = readAll(MediaFixtures::shared().h264(), TimeRange::from(0.5, 1.5), {});
    EXPECT_EQ(aac.frames(), 48000);
    EXPECT_GT(rms(aac, 0), 0.05);
}

// Where a file's sound has a stretch missing (ffmpeg left out 1.5–2.0 s of a beep every second,
// as dropped audio of a recording does), what follows is placed by its timestamps: the beeps
// after the gap come at their own times, with silence where nothing was, in either container.
TEST(AudioReader, SoundAfterAMissingStretchKeepsItsTimes) {
    const QStringList beeps{"-f", "lavfi", "-i",
                            "sine=f=1000:r=48000:d=5,volume='if(lt(mod(t\\,1)\\,0.1)\\,1\\,0)':eval=frame",
                            "-af", "aselect='not(between(t,1.5,2.0))'"};
    struct Case {
        const char* name;
        QStringList codec;
    };
    for (const Case& c : {Case{"gap-opus.mkv", {"-c:a", "libopus"}}, Case{"gap-aac.mp4", {"-c:a", "aac"}}}) {
        SCOPED_TRACE(c.name);
        const QString path = MediaFixtures::shared().make(c.name, beeps + c.codec);
        ASSERT_FALSE(path.isEmpty());
        const Sound s = readAll(path, TimeRange::toEnd(0), {});
        ASSERT_EQ(s.status, ReaderStatus::completed);
        // Where each beep starts: the first loud sample after a quiet stretch.
        std::vector<double> onsets;
        double lastLoud = -1;
        for (int i = 0; i < s.frames(); ++i) {
            const double t = s.firstPts + static_cast<double>(i) / s.rate;
            if (std::abs(s.samples[static_cast<std::size_t>(i) * s.channels]) < 0.04) continue;  // the sine peaks at 1/8
            if (lastLoud < 0 || t - lastLoud > 0.3) onsets.push_back(t);
            lastLoud = t;
        }
        std::string seen;
        for (double t : onsets) seen += " " + std::to_string(t);
        // Each beep at its own second (the codec's edges move them by a few ms), and none where
        // the beeps after the gap would come if the gap were closed up.
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(std::any_of(onsets.begin(), onsets.end(), [k](double t) { return std::abs(t - k) < 0.03; }))
                << "beep " << k << " among" << seen;
        EXPECT_TRUE(std::none_of(onsets.begin(), onsets.end(), [](double t) { return t > 2.3 && t < 2.7; })) << seen;
        EXPECT_NEAR(s.firstPts + static_cast<double>(s.frames()) / s.rate, 5, 0.05) << "as long as it was";
    }
}


// Six loud channels mixed down to two stay within full scale; stereo read as stereo keeps its level.
TEST(AudioReader, AMixDownNeverGoesPastFullScale) {
    const QString surround = MediaFixtures::shared().make(
        "loud-5.1.wav", {"-f", "lavfi", "-i", "aevalsrc=0.9*sin(2*PI*440*t):s=48000:d=1", "-filter_complex",
                         "[0]asplit=6[a][b][c][d][e][f];[a][b][c][d][e][f]join=inputs=6:channel_layout=5.1",
                         "-c:a", "pcm_s16le"});
    ASSERT_FALSE(surround.isEmpty());
    AudioOutputSettings stereo;
    stereo.channels = 2;
    const Sound s = readAll(surround, TimeRange::toEnd(0), stereo);
    ASSERT_EQ(s.channels, 2);
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.25f) << "still heard";
    EXPECT_NEAR(rms(readAll(MediaFixtures::shared().soundOnly(), TimeRange::toEnd(0), stereo), 0),
                rms(readAll(MediaFixtures::shared().soundOnly(), TimeRange::toEnd(0), {}), 0), 1e-6);
}
