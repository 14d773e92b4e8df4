#include <gtest/gtest.h>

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
