// Sound files written at a rate and channel count of their own: the media
// layer reads them back sample for sample at that rate (the music analysis
// reads a song this way), the working format stays what the processing
// pipeline reads, and a writer refuses sound it cannot hold.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/clip_analysis.h"
#include "platform/audio/sound_file.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// Half-scale amplitude keeps each sample within ±0.5, clear of clipping in the 16-bit format.
std::vector<float> tone(int frames, int rate, double hz) {
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate));
    return x;
}

TEST(SoundFileFormats, MonoFilesAtTheirOwnRateReadBackThroughTheMediaLayer) {
    const test::TempDir dir;
    // Two seconds at 22050 Hz: 44100 samples.
    const std::vector<float> x = tone(22050 * 2, 22050, 440);
    const QString caf = dir.file("mono.caf");
    {
        SoundFileWriter w(caf, SoundFileWriter::Format::working, 22050, 1);
        const float* mono[] = {x.data()};
        w.append(mono, 1000);
        // The first 1000 samples went in through the array-of-channels overload; the other 43100
        // go through the left/right one, so both must continue the same file for the length and
        // the exact comparison to hold.
        w.append(x.data() + 1000, nullptr, static_cast<std::int64_t>(x.size()) - 1000);  // the right array is unused
        w.close();
        EXPECT_EQ(w.length(), static_cast<std::int64_t>(x.size()));
    }
    const auto read = MediaAnalyzer::readMono(caf, 22050);
    ASSERT_TRUE(read);
    // Exact equality is fair here because the rate asked for is the file's own, so nothing needs
    // resampling, and the working format keeps floats.
    EXPECT_EQ(*read, x) << "float samples at the file's own rate come back unchanged";
    // The processing pipeline's reader takes only its own 48 kHz stereo form.
    EXPECT_THROW(SoundFileReader{caf}, SoundFileError);

    const QString wav = dir.file("mono.wav");
    {
        SoundFileWriter w(wav, SoundFileWriter::Format::stem16, 44100, 1);
        const std::vector<float> y = tone(44100, 44100, 220);
        const float* mono[] = {y.data()};
        w.append(mono, static_cast<std::int64_t>(y.size()));
        w.close();
        const auto back = MediaAnalyzer::readMono(wav, 44100);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->size(), y.size());
        // This format stores 16-bit samples, so each value may be off by one step, 1/32768.
        // Checking every 97th of the 44100 samples still covers the whole second.
        for (std::size_t i = 0; i < y.size(); i += 97) EXPECT_NEAR((*back)[i], y[i], 1.0 / 32768) << i;
    }
}

TEST(SoundFileFormats, TheWorkingFormatIsUnchangedForItsCallers) {
    const test::TempDir dir;
    const QString path = dir.file("work.caf");
    const std::vector<float> left = tone(4800, 48000, 300), right = tone(4800, 48000, 600);
    {
        // No rate or channel count is given, so the next two checks pin the defaults.
        SoundFileWriter w(path, SoundFileWriter::Format::working);
        EXPECT_EQ(w.sampleRate(), 48000);
        EXPECT_EQ(w.channels(), 2);
        w.append(left.data(), right.data(), 4800);
        w.appendSilence(200);
        w.close();
    }
    SoundFileReader r(path);
    // 4800 frames of tone plus 200 of silence. The buffers and slices below rely on this length,
    // hence the assertion that stops the test.
    ASSERT_EQ(r.length(), 5000);
    std::vector<float> l(5000), rr(5000);
    ASSERT_EQ(r.read(l.data(), rr.data(), 5000), 5000);
    EXPECT_EQ(std::vector<float>(l.begin(), l.begin() + 4800), left);
    EXPECT_EQ(std::vector<float>(rr.begin(), rr.begin() + 4800), right);
    // The last frame lies inside the appended silence, which starts at frame 4800.
    EXPECT_EQ(l[4999], 0.0f);
}

TEST(SoundFileFormats, AWriterRefusesSoundItCannotHold) {
    const test::TempDir dir;
    // In turn: a zero rate, no channels, a negative rate and nine channels. The constructor itself
    // must throw, before any sound is appended.
    for (const auto& [rate, channels] : std::vector<std::pair<int, int>>{{0, 1}, {22050, 0}, {-1, 2}, {48000, 9}})
        EXPECT_THROW(SoundFileWriter(dir.file("bad.caf"), SoundFileWriter::Format::working, rate, channels),
                     SoundFileError)
            << rate << " Hz, " << channels << " channels";

    SoundFileWriter three(dir.file("three.caf"), SoundFileWriter::Format::working, 48000, 3);
    const std::vector<float> x(10, 0.25f);
    EXPECT_THROW(three.append(x.data(), x.data(), 10), SoundFileError) << "two arrays for three channels";
    const float* two[] = {x.data(), x.data()};
    // The array-of-channels overload must also see that two pointers don't match three channels.
    EXPECT_THROW(three.append(two, 10), SoundFileError);
    const float* all[] = {x.data(), x.data(), x.data()};
    three.append(all, 10);
    three.appendSilence(5);
    // 10 frames plus 5 of silence: the two refused appends must leave the length untouched and the
    // writer still usable.
    EXPECT_EQ(three.length(), 15);
}

}  // namespace
}  // namespace qf
