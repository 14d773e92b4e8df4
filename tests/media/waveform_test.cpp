// Peaks of real sound, the ".wave" file and its rejections, and the store's
// waveform job.

#include <cmath>
#include <random>

#include <QFile>
#include <QFileInfo>

#include "media/waveform.h"
#include "media_fixture.h"
#include "model/clip.h"
#include "support/file_size_limit.h"

namespace qf::test {
namespace {

// Adds two helpers to the fixture: one makes sine files of a chosen rate and length, the other
// reads peaks directly, without the store or its cache file.
class WaveformTest : public MediaFixture {
protected:
    // Empty when the file does not open or has no audio track, so callers assert on the result
    // first. The rate is fixed at 200 buckets per second.
    std::optional<Waveform> peaksOf(const QString& path) {
        auto file = av::MediaFile::open(path.toStdString());
        if (!file || !file->firstTrack(av::MediaType::audio)) return std::nullopt;
        return WaveformReader::read(file, file->firstTrack(av::MediaType::audio)->index, 200);
    }
    QString sine(const QString& name, int rate, const QString& seconds) {
        return media.make(name, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=" + QString::number(rate) +
                                                         ":duration=" + seconds,
                                 "-c:a", "pcm_s16le"});
    }
};

// At 48 kHz a bucket is 48000 / 200 = 240 frames, so 480000 frames fill 2000 buckets. The longer
// file has 480096 frames; the 96 left over do not fill a bucket.
TEST_F(WaveformTest, TenSecondsAt48kHzMake2000BucketsAndA32020ByteFile) {
    for (const auto& [name, seconds] : {std::pair{"ten.wav", "10"}, std::pair{"ten-and-a-bit.wav", "10.002"}}) {
        auto w = peaksOf(sine(name, 48000, seconds));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->peaks.size(), 2000u) << name << ": the unfinished last bucket is dropped";
        EXPECT_EQ(w->peaksPerSecond, 200);
        // A 440 Hz sine from ffmpeg peaks at 1/8 of full scale.
        EXPECT_NEAR(w->peaks[1000], 0.125, 0.01);
        // The RMS of a sine is its peak divided by the square root of two, here about 0.088.
        EXPECT_NEAR(w->rms[1000], 0.125 / std::sqrt(2.0), 0.01);
        const QByteArray bytes = WaveformReader::encode(*w);
        // A 20-byte header, then four lists (peaks, left, right, rms) of 2000 four-byte floats: 20
        // + 4 * 2000 * 4 = 32020.
        EXPECT_EQ(bytes.size(), 32020);
        EXPECT_EQ(bytes.left(4), QByteArray("ERWF"));
        EXPECT_EQ(WaveformReader::decode(bytes), w);
    }
}

TEST_F(WaveformTest, ChannelsAreKeptApart) {
    // Mono: every list is the same.
    auto mono = peaksOf(media.monoSound());
    ASSERT_TRUE(mono);
    // Compared exactly, since both sides must come from the one channel without any scaling.
    EXPECT_EQ(mono->left, mono->right);
    EXPECT_EQ(mono->peaks, mono->left);
    // Stereo with a silent right channel.
    auto stereo = peaksOf(media.soundOnly());
    ASSERT_TRUE(stereo);
    EXPECT_TRUE(std::all_of(stereo->right.begin(), stereo->right.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(stereo->left, stereo->peaks);
    // Makes sure there is sound on the left; with silence on both sides the two checks above would
    // pass as well.
    EXPECT_GT(stereo->peaks[50], 0.05);
}

// Surround sound plays as stereo: the left and right lists (which the output
// meters read) are those of the stereo mix ffmpeg's own resampler makes of it,
// whichever channel carries the sound; the peaks still take every channel.
TEST_F(WaveformTest, SurroundSoundGivesLeftAndRightOfItsStereoMix) {
    struct Case {
        const char* name;
        const char* channels;  // a 440 Hz sine of peak 1/8 in one of them
        const char* layout;
        const QStringList encoder;
    };
    // Takes the place of the letter S in a channel list, so "0|0|S|0|0|0" is a 5.1 sound with the
    // sine in its third channel, the centre.
    const QString sine = "0.125*sin(2*PI*440*t)";
    const std::vector<Case> cases = {
        {"centre.wav", "0|0|S|0|0|0", "5.1", {"-c:a", "pcm_f32le"}},
        {"left-surround.wav", "0|0|0|0|S|0", "5.1", {"-c:a", "pcm_f32le"}},
        {"front-right.wav", "0|S|0|0|0|0", "5.1", {"-c:a", "pcm_f32le"}},
        {"centre-aac.mp4", "0|0|S|0|0|0", "5.1", {"-c:a", "aac", "-b:a", "384k"}},
        {"quad-back.wav", "0|0|0|S", "quad", {"-c:a", "pcm_f32le"}},
    };
    for (const Case& c : cases) {
        const QString source = "aevalsrc=" + QString(c.channels).replace("S", sine) + ":c=" + c.layout + ":s=48000:d=1";
        const QString surround = media.make(c.name, QStringList{"-f", "lavfi", "-i", source} + c.encoder);
        // The reference is made by ffmpeg from the same surround file, so for the AAC case both
        // sides carry the same coding loss.
        const QString stereo = media.make(QString(c.name) + "-stereo.wav",
                                          {"-i", surround, "-af",
                                           "aresample=rematrix_maxval=1,aformat=channel_layouts=stereo", "-c:a",
                                           "pcm_f32le"});
        auto w = peaksOf(surround);
        auto mix = peaksOf(stereo);
        ASSERT_TRUE(w && mix) << c.name;
        ASSERT_EQ(w->peaks.size(), mix->peaks.size()) << c.name;
        // Taken over the source's own channels, before mixing, so the peak stays 1/8 even where
        // the stereo mix is quieter.
        EXPECT_NEAR(w->peaks[100], 0.125, 0.01) << c.name << ": peaks take the loudest channel";
        double loudest = 0;
        // Ten buckets, 50 ms, are left out at either end, where a codec or resampler may not have
        // settled.
        for (std::size_t k = 10; k + 10 < w->peaks.size(); ++k) {
            EXPECT_NEAR(w->left[k], mix->left[k], 0.002) << c.name << " bucket " << k;
            EXPECT_NEAR(w->right[k], mix->right[k], 0.002) << c.name << " bucket " << k;
            loudest = std::max({loudest, double(w->left[k]), double(w->right[k])});
        }
        // Two silent mixes would agree perfectly, so at least one side has to be audible.
        EXPECT_GT(loudest, 0.02) << c.name << ": the output meters show the sound";
    }
}

// At 44.1 kHz a bucket is 220.5 frames: buckets alternate between 221 and
// 220 frames, wherever the buffers happen to be cut.
TEST(WaveformBuckets, At44kHzBucketsAlternate221And220WhateverTheBufferCuts) {
    // Frame i holds (i + 1) / 1e6, so each bucket's peak tells its last frame.
    std::vector<float> frames(44100);
    // A rising ramp makes the last frame of a bucket its loudest: a peak of 0.000221 means that
    // the bucket ended with frame 221, counted from one.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<float>(i + 1) / 1e6f;
    // The fixed seed gives the same cuts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Pattern 0 adds everything at once, 1 adds blocks of 512 frames, and 2 adds random blocks of
    // 1 to 1000, some smaller than a bucket and some spanning several.
    for (int cuts : {0, 1, 2}) {
        WaveformReader::Builder b(44100, 200);
        std::size_t at = 0;
        while (at < frames.size()) {
            std::size_t n = cuts == 0 ? frames.size() : cuts == 1 ? 512 : 1 + random() % 1000;
            n = std::min(n, frames.size() - at);
            b.add(frames.data() + at, n, 1);
            at += n;
        }
        // finish() is called on an rvalue, so the builder is given up here and each pattern starts
        // with a new one.
        const Waveform w = std::move(b).finish();
        ASSERT_EQ(w.peaks.size(), 200u);
        std::vector<long> ends;
        for (float p : w.peaks) ends.push_back(std::lround(p * 1e6));
        // The borders lie at multiples of 220.5, rounded up: 221, 441, 662, 882. The differences
        // are then 220 for odd buckets and 221 for even ones, and no error builds up over the
        // second.
        EXPECT_EQ(ends[0], 221);
        for (std::size_t k = 1; k < ends.size(); ++k)
            EXPECT_EQ(ends[k] - ends[k - 1], k % 2 ? 220 : 221) << "bucket " << k << ", cut pattern " << cuts;
    }
}

// Writes the fields one by one, because a struct with a double between the integers could contain
// padding. Together they take 4 + 4 + 8 + 4 = 20 bytes.
QByteArray header(std::uint32_t magic, std::uint32_t version, double pps, std::uint32_t count) {
    QByteArray b;
    b.append(reinterpret_cast<const char*>(&magic), 4);
    b.append(reinterpret_cast<const char*>(&version), 4);
    b.append(reinterpret_cast<const char*>(&pps), 8);
    b.append(reinterpret_cast<const char*>(&count), 4);
    return b;
}

TEST(WaveFile, DamagedOrHostileFilesAreRejected) {
    // Three buckets need 3 * 4 * 4 = 48 bytes after the header, 68 in all, so one byte less or
    // more must be refused. With a count of 0xFFFFFFFF the true size is 68719476740 bytes; in
    // 32-bit arithmetic it would wrap to 4, so the check must not be done in that width.
    const struct {
        const char* name;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"count 0", header(WaveformReader::kMagic, 1, 200, 0), false},
        {"count 3, 67 bytes", header(WaveformReader::kMagic, 1, 200, 3) + QByteArray(47, '\0'), false},
        {"count 3, 69 bytes", header(WaveformReader::kMagic, 1, 200, 3) + QByteArray(49, '\0'), false},
        {"count 3, 68 bytes", header(WaveformReader::kMagic, 1, 200, 3) + QByteArray(48, '\0'), true},
        {"other magic", header(0x12345678, 1, 200, 3) + QByteArray(48, '\0'), false},
        {"version 2", header(WaveformReader::kMagic, 2, 200, 3) + QByteArray(48, '\0'), false},
        {"shorter than a header", QByteArray("ERWF"), false},
        {"a count that would wrap the size", header(WaveformReader::kMagic, 1, 200, 0xFFFFFFFF) + QByteArray(48, '\0'),
         false},
        {"no rate", header(WaveformReader::kMagic, 1, 0, 3) + QByteArray(48, '\0'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(WaveformReader::decode(c.bytes).has_value(), c.accepted) << c.name;
}

TEST_F(WaveformTest, SavingWritesOnlyWholeWaveformsAndLoadsThemBack) {
    const QString path = data.file("a.wave");
    // Two buckets but a single rms value. The lists must have equal lengths, because the file
    // stores just one count for all four.
    Waveform w{200, {0.5f, 1.5f}, {0.5f, 1.5f}, {0.25f, 0}, {0.1f}};
    EXPECT_FALSE(WaveformReader::save(w, path));
    EXPECT_FALSE(QFile::exists(path)) << "an rms list shorter than the peaks writes nothing";
    w.rms = {0.1f, 0.2f};
    EXPECT_TRUE(WaveformReader::save(w, path));
    EXPECT_EQ(WaveformReader::load(path), w) << "values above full scale pass unchanged";
}

// A waveform the disk has no room for is refused whole: the file already
// there stays as it was, and a cut-off one never takes its place.
TEST_F(WaveformTest, AFullDiskKeepsTheWaveformThatWasThere) {
    // One second gives 200 buckets, a file of 20 + 200 * 16 = 3220 bytes.
    const auto old = peaksOf(sine("old.wav", 48000, "1"));
    ASSERT_TRUE(old);
    const struct Case {
        const char* what;
        const char* seconds;
    } cases[] = {{"a short sound, well inside the writer's buffer", "1.5"}, {"a long one, far past it", "20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new waveforms have 300 and 4000 buckets, so 4820 and 64020 bytes, both larger than
        // the old file.
        const auto next = peaksOf(sine(QString("new%1.wav").arg(c.seconds), 44100, c.seconds));
        ASSERT_TRUE(next);
        const QString path = data.file(QString("kept%1.wave").arg(c.seconds));
        ASSERT_TRUE(WaveformReader::save(*old, path));
        const qint64 size = QFileInfo(path).size();
        // The old size becomes the limit below, so the new file must be larger or nothing would be
        // cut off.
        ASSERT_LT(size, WaveformReader::encode(*next).size());
        bool saved = true;
        {
            // Caps file sizes for this block only, so that the save meets the limit while the
            // other steps of the test do not.
            FileSizeLimit limit(static_cast<rlim_t>(size));
            saved = WaveformReader::save(*next, path);
        }
        EXPECT_FALSE(saved) << "a failed write was reported as saved";
        // A full comparison with the old waveform, so a truncated or half-replaced file would not
        // pass.
        EXPECT_EQ(WaveformReader::load(path), old);
    }
}

TEST_F(WaveformTest, TheStoreMakesTheWaveformOnceAndMirrorsItForReversedClips) {
    const QString path = media.soundOnly();
    auto asset = import(path);
    ASSERT_TRUE(asset);
    // No call asks for the waveform; opening the asset is enough to start the job.
    ASSERT_TRUE(waitUntil([&] { return store.waveformOf(asset->id) != nullptr; }));
    EXPECT_FALSE(store.waveformRunning(asset->id));
    EXPECT_TRUE(QFile::exists(WaveformReader::fileFor(path))) << "kept as a .wave file";

    Clip forward{.kind = ClipKind::audio, .assetID = asset->id};
    Clip backward = forward;
    backward.reversed = true;
    const Waveform* w = store.waveform(forward);
    const Waveform* r = store.waveform(backward);
    ASSERT_TRUE(w && r);
    // Reversed in time: the last bucket of the sound is the first of the mirrored copy.
    EXPECT_EQ(r->peaks.front(), w->peaks.back());
    // Pointer equality, so the mirroring is not repeated each time the clip is drawn.
    EXPECT_EQ(store.waveform(backward), r) << "the mirrored copy is kept";
    // A text clip has no sound, and null is the answer rather than an error.
    EXPECT_EQ(store.waveform(Clip{.kind = ClipKind::text}), nullptr);

    // A reopening reads the cache file; a damaged cache file is made anew.
    const Waveform before = *w;
    QFile f(WaveformReader::fileFor(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with the right four letters, but its 11 bytes are shorter than the 20-byte header, so
    // loading has to reject it.
    f.write("ERWF broken");
    f.close();
    store.forget(asset->id);
    auto again = import(path, asset);
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil([&] { return store.waveformOf(asset->id) != nullptr; }));
    EXPECT_EQ(*store.waveformOf(asset->id), before);
    // The damaged file must also have been replaced on disk, not only passed over in memory.
    EXPECT_EQ(WaveformReader::load(WaveformReader::fileFor(path)), before);
}

// Forgetting right after the import leaves the waveform job no runtime to put its result into.
TEST_F(WaveformTest, AJobOfAnOlderOpeningInstallsNothing) {
    const QString path = media.soundOnly();
    auto asset = import(path);
    ASSERT_TRUE(asset);
    // Forgotten while its job runs: the job's answer finds no runtime.
    store.forget(asset->id);
    EXPECT_FALSE(store.waveformRunning(asset->id));
    // Waits a fixed half second, since there is no event to wait for when the expected outcome is
    // that nothing happens.
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(store.waveformOf(asset->id), nullptr);
}

}  // namespace
}  // namespace qf::test
