/*
 * Checks ReverseAudio by rendering generated sounds backwards and reading the resulting WAV files
 * byte by byte. The usual path is to make or fetch a source, open it, find its audio track, render
 * into a fresh folder and parse the result with readWav(). Where the samples matter,
 * forwardFrames() decodes the same source forwards as the reference. Other tests look at what is
 * left on disk after a failure, a refusal or a kill, since a render must not leave partial files
 * behind. The last one covers the folder that holds reversed sounds.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/av/audio_reader.h"
#include "platform/av/media_file.h"
#include "platform/core/app_paths.h"
#include "platform/core/part_file.h"
#include "source/cache_file.h"
#include "source/reverse_audio.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

using qf::PartFile;
using qf::ReverseAudio;
using qf::test::MediaFixtures;
namespace av = qf::av;

namespace {

// A failed open is recorded without ending the test, and the null result is passed on;
// audioTrack() accepts it.
std::shared_ptr<const av::MediaFile> open(const QString& path) {
    auto f = av::MediaFile::open(path.toStdString());
    EXPECT_TRUE(f) << path.toStdString();
    return f;
}

// Gives −1 both for a missing file and for a file without sound, so the result can be handed on
// without a check in between.
int audioTrack(const std::shared_ptr<const av::MediaFile>& f) {
    const av::TrackInfo* a = f ? f->firstTrack(av::MediaType::audio) : nullptr;
    return a ? a->index : -1;
}

// The source decoded forwards as 16-bit stereo at `rate`: one 32-bit word per frame.
std::vector<std::uint32_t> forwardFrames(const QString& path, int rate) {
    // If the reader can't be opened the loop below never runs and the result is empty, which the
    // caller notices by comparing the frame count.
    auto f = open(path);
    av::AudioOutputSettings s;
    s.format = av::SampleFormat::int16;
    s.sampleRate = rate;
    s.channels = 2;
    auto r = av::AudioReader::open(f, audioTrack(f), av::TimeRange::toEnd(0), s);
    std::vector<std::uint32_t> out;
    av::AudioBuffer b;
    while (r && r->next(b)) {
        // A frame is two 16-bit samples, 4 bytes. Buffers may differ in length, so each is
        // appended at the current end; memcpy spares any assumption about the alignment of the
        // decoded bytes.
        std::size_t n = b.data.size() / 4;
        std::size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, b.data.data(), n * 4);
    }
    return out;
}

// The header fields as they stand in the file, next to the sound itself as one 32-bit word per
// stereo frame. Fields that can't be read stay 0, so comparisons with real values fail.
struct Wav {
    QByteArray bytes;
    std::uint32_t riffSize = 0, rate = 0, byteRate = 0, dataSize = 0;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::vector<std::uint32_t> frames;
};

// Parses at fixed offsets, so it accepts just one layout: a 44-byte header with the fmt chunk
// first and the data chunk right after it. Deviations are recorded as test failures but parsing
// goes on, as the reads are bounds-checked.
Wav readWav(const QString& path) {
    Wav w;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    w.bytes = f.readAll();
    qf::CheckedBytes b(w.bytes.constData(), static_cast<std::size_t>(w.bytes.size()));
    EXPECT_EQ(w.bytes.left(4), "RIFF");
    EXPECT_EQ(w.bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(w.bytes.mid(36, 4), "data");
    w.riffSize = b.read<std::uint32_t>(4).value_or(0);
    // 16 is the length of the fmt chunk for plain PCM, and it is what puts the data chunk at byte
    // 36.
    EXPECT_EQ(b.read<std::uint32_t>(16), 16u);
    w.format = b.read<std::uint16_t>(20).value_or(0);
    w.channels = b.read<std::uint16_t>(22).value_or(0);
    w.rate = b.read<std::uint32_t>(24).value_or(0);
    w.byteRate = b.read<std::uint32_t>(28).value_or(0);
    w.blockAlign = b.read<std::uint16_t>(32).value_or(0);
    w.bits = b.read<std::uint16_t>(34).value_or(0);
    w.dataSize = b.read<std::uint32_t>(40).value_or(0);
    // If the header promises more data than the file holds, the frames stay empty and the caller's
    // count check fails.
    if (auto frames = b.readArray<std::uint32_t>(44, w.dataSize / 4)) w.frames = *frames;
    // The data must end exactly where the file does. For 1000 frames that is 44 + 4000 = 4044
    // bytes; a size field left at a provisional value would show here.
    EXPECT_EQ(static_cast<std::size_t>(w.bytes.size()), 44u + w.dataSize);
    return w;
}

}  // namespace

TEST(ReverseAudio, WavHeaderBytes) {
    QByteArray h = ReverseAudio::wavHeader(0, 44100);
    ASSERT_EQ(h.size(), 44);
    qf::CheckedBytes b(h.constData(), 44);
    EXPECT_EQ(h.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, so a header without sound says 44 − 8 = 36.
    EXPECT_EQ(b.read<std::uint32_t>(4), 36u);
    EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(b.read<std::uint32_t>(16), 16u);
    EXPECT_EQ(b.read<std::uint16_t>(20), 1);
    EXPECT_EQ(b.read<std::uint16_t>(22), 2);
    EXPECT_EQ(b.read<std::uint32_t>(24), 44100u);
    // Bytes per second: 44100 frames of 4 bytes each make 176400.
    EXPECT_EQ(b.read<std::uint32_t>(28), 176400u);
    EXPECT_EQ(b.read<std::uint16_t>(32), 4);
    EXPECT_EQ(b.read<std::uint16_t>(34), 16);
    EXPECT_EQ(h.mid(36, 4), "data");
    EXPECT_EQ(b.read<std::uint32_t>(40), 0u);
    // The first argument counts frames, not bytes: a million frames become 4,000,000 bytes of
    // data.
    QByteArray big = ReverseAudio::wavHeader(1000000, 48000);
    EXPECT_EQ(qf::CheckedBytes(big.constData(), 44).read<std::uint32_t>(40), 4000000u);
}

TEST(ReverseAudio, WritesTheSoundBackwardsFrameByFrame) {
    qf::test::TempDir dir;
    // 262144 is 2 to the power of 18. One frame more and a much shorter sound are tried beside it,
    // so an error at the edge of a block or in a partly filled one would show up as a misplaced or
    // lost frame.
    struct Case {
        const char* name;
        int frames;
    } cases[] = {{"exact.wav", 262144}, {"onemore.wav", 262145}, {"short.wav", 1000}};
    for (const auto& c : cases) {
        // Six seconds at 48 kHz are 288000 samples, more than the longest case, so the trim alone
        // sets the length. Left and right differ in pitch and loudness, so swapped channels can't
        // pass as correct.
        QString source = MediaFixtures::shared().make(
            c.name, {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=48000:d=6", "-af",
                     QString("atrim=end_sample=%1").arg(c.frames), "-c:a", "pcm_s16le"});
        ASSERT_FALSE(source.isEmpty());
        auto file = open(source);
        QString dest = dir.file(QString(c.name) + ".reversed.wav");
        ReverseAudio::render(file, audioTrack(file), dest);
        Wav w = readWav(dest);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.rate, 48000u);
        EXPECT_EQ(w.byteRate, 192000u);
        EXPECT_EQ(w.blockAlign, 4);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.dataSize, static_cast<std::uint32_t>(c.frames) * 4);
        EXPECT_EQ(w.riffSize, 36u + w.dataSize);
        std::vector<std::uint32_t> forward = forwardFrames(source, 48000);
        // Checks the reference itself first: a source of another length would make the comparison
        // below meaningless.
        ASSERT_EQ(forward.size(), static_cast<std::size_t>(c.frames));
        ASSERT_EQ(w.frames.size(), forward.size());
        // Frame i of the output is frame n−1−i of the source, left and right in place.
        for (std::size_t i = 0; i < forward.size(); ++i)
            ASSERT_EQ(w.frames[i], forward[forward.size() - 1 - i]) << c.name << " frame " << i;
        // Hidden files are listed too, so a leftover part file would be seen. The cases share one
        // folder, hence the filter by name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QString(c.name)),
                  QStringList{QString(c.name) + ".reversed.wav"});
    }
}

// What a render of a killed copy left beside the reversed sound (a part file
// nobody holds any more) goes with the next render into that folder; a part
// file a running render holds stays.
TEST(ReverseAudio, ARenderTakesWhatAKilledRenderLeftBesideIt) {
    qf::test::TempDir dir;
    const QString dest = dir.file("song.reversed.wav");
    std::string left;
    {
        auto killed = PartFile::create(dir.str("other.reversed.wav"));
        ASSERT_TRUE(killed);
        left = killed->path();
    }  // its lock went with its process
    // Has to outlive the render: the file counts as in use only while this object holds it.
    const auto running = PartFile::create(dir.str("busy.reversed.wav"));
    ASSERT_TRUE(running);
    auto file = open(MediaFixtures::shared().soundOnly());
    ReverseAudio::render(file, audioTrack(file), dest);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(left)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(running->path())));
    // The 44-byte header and 44100 frames of 4 bytes, 176444 bytes in all.
    EXPECT_EQ(QFileInfo(dest).size(), 44 + 44100 * 4);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The finished sound and the part file still in use, nothing else.
    EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();
}

// The sound decoded for reversing waits in the temporary folder; a process
// killed while it reverses leaves nothing of it there.
TEST(ReverseAudio, AKillWhileReversingLeavesNothingInTheTemporaryFolder) {
    // Five minutes of sound keep the child busy long enough for the polling below to catch it at
    // work.
    const QString source = MediaFixtures::shared().make(
        "long-talk.m4a", {"-f", "lavfi", "-i", "sine=f=330:d=300", "-ac", "2", "-c:a", "aac", "-b:a", "64k"});
    ASSERT_FALSE(source.isEmpty());
    auto file = open(source);
    qf::test::TempDir out, temporary;
    // Set before the fork so that the child inherits it. The old value is kept, and a null one
    // means the variable wasn't set at all, which is restored differently from an empty one.
    const QByteArray keptTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing may escape the child: an exception would carry it on into the test framework as
        // a second copy of the test run. _exit also skips the destructors and exit handlers it
        // shares with the parent, which still needs both folders.
        try {
            ReverseAudio::render(file, audioTrack(file), out.file("reversed.wav"));
        } catch (...) {
        }
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // Killed as soon as it holds a file in the temporary folder.
    const auto holdsScratch = [&] {
        // The links under /proc show open files even when they have no name in any folder, as the
        // link target still starts with the folder's path. A plain listing would miss such a file.
        const QDir fds(QString("/proc/%1/fd").arg(child));
        for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(temporary.path() + "/")) return true;
        // Covers a file that has a name there, even if it isn't open at this moment.
        return !QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // If the child ends by itself, the polling waitpid collects its status here and the later one
    // finds no child to wait for, so the normal exit remains visible to the check below.
    int status = 0;
    QDeadlineTimer limit(60'000);
    while (!holdsScratch() && ::waitpid(child, &status, WNOHANG) == 0 && !limit.hasExpired()) ::usleep(500);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    // Put back before the checks, because a failing ASSERT returns at once and later tests would
    // inherit the changed folder.
    if (keptTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", keptTemp);
    // Without this, a child that had already finished would leave an empty folder too and prove
    // nothing about the kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed while it worked";
    const QStringList left =
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST(ReverseAudio, KeepsChannelOrderAndRateAndUpmixesMono) {
    qf::test::TempDir dir;
    // Left a sine, right silent, at 44.1 kHz.
    auto stereo = open(MediaFixtures::shared().soundOnly());
    QString dest = dir.file("stereo.wav");
    ReverseAudio::render(stereo, audioTrack(stereo), dest);
    Wav w = readWav(dest);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.byteRate, 176400u);
    EXPECT_EQ(w.frames.size(), 44100u);
    bool leftSounds = false;
    // On a little-endian machine the left sample, which comes first in the file, is the low half
    // of the word and the right one the high half. The flag makes sure an entirely silent result
    // doesn't pass.
    for (std::uint32_t f : w.frames) {
        EXPECT_EQ(f >> 16, 0u);  // right stays silent
        leftSounds = leftSounds || (f & 0xffff) != 0;
    }
    EXPECT_TRUE(leftSounds);

    auto mono = open(MediaFixtures::shared().monoSound());
    QString monoDest = dir.file("mono.wav");
    ReverseAudio::render(mono, audioTrack(mono), monoDest);
    Wav m = readWav(monoDest);
    // The rate of the source is kept, 22050 Hz, and half a second of it gives 11025 frames.
    EXPECT_EQ(m.rate, 22050u);
    EXPECT_EQ(m.frames.size(), 11025u);
    for (std::uint32_t f : m.frames) ASSERT_EQ(f >> 16, f & 0xffff);  // both channels carry the sound
}

// The 4000 Hz source is raised to 48000 Hz, while 22050 Hz above was kept, so the switch lies
// somewhere between. Half a second becomes about 24000 frames; the tolerance of 64 leaves room for
// what resampling adds or drops at the ends.
TEST(ReverseAudio, LowRatesAreDecodedAt48k) {
    qf::test::TempDir dir;
    QString low = MediaFixtures::shared().make("low.wav", {"-f", "lavfi", "-i", "sine=f=440:r=4000:d=0.5", "-c:a", "pcm_s16le"});
    auto file = open(low);
    QString dest = dir.file("low.reversed.wav");
    ReverseAudio::render(file, audioTrack(file), dest);
    Wav w = readWav(dest);
    EXPECT_EQ(w.rate, 48000u);
    EXPECT_NEAR(static_cast<double>(w.frames.size()), 24000.0, 64.0);
}

TEST(ReverseAudio, EmptySoundGivesAHeaderOnlyFileAndRenderingTwiceReplaces) {
    qf::test::TempDir dir;
    // Trimming to zero samples gives a valid WAV that has an audio track but no sound in it.
    QString zero = MediaFixtures::shared().make(
        "zero.wav", {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-af", "atrim=end_sample=0", "-c:a", "pcm_s16le"});
    auto file = open(zero);
    ASSERT_TRUE(file);
    QString dest = dir.file("zero.reversed.wav");
    // Longer than the 44 bytes expected afterwards, so a render that overwrote the start without
    // replacing the file would leave 1000 bytes.
    qf::test::writeFile(dest, QByteArray(1000, 'z'));  // an older result
    ReverseAudio::render(file, audioTrack(file), dest);
    Wav w = readWav(dest);
    EXPECT_EQ(w.bytes.size(), 44);
    EXPECT_EQ(w.riffSize, 36u);
    EXPECT_EQ(w.dataSize, 0u);
}

TEST(ReverseAudio, FailuresAreReportedAndLeaveNothingBehind) {
    qf::test::TempDir dir;
    QString dest = dir.file("x.wav");
    // A movie without sound: its only track is a picture track.
    auto silent = open(MediaFixtures::shared().silentMovie());
    try {
        // Track 0 is named directly, since audioTrack() would give −1 here and the case is a track
        // that exists but holds no sound.
        ReverseAudio::render(silent, 0, dest);
        ADD_FAILURE() << "expected a failure";
    } catch (const ReverseAudio::Failure& f) {
        EXPECT_EQ(f.message(), "Couldn't read the sound.");
    }
    EXPECT_FALSE(QFile::exists(dest));
    // Looks for hidden entries as well, so an abandoned part file counts as something left behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(ReverseAudio, SoundTooLongForWavSizesIsRefused) {
    qf::test::TempDir dir;
    // The 32-bit limit itself: the largest count whose sizes still fit.
    EXPECT_LE(ReverseAudio::kMaxWavFrames * 4 + 36, 0xFFFFFFFFll);
    // Together the two checks pin the constant to one value, 1073741814: times 4 plus 36 that is
    // 4294967292, just within 32 bits, while one frame more gives 4294967296, one past the largest
    // value.
    EXPECT_GT((ReverseAudio::kMaxWavFrames + 1) * 4 + 36, 0xFFFFFFFFll);
    // A sound longer than the limit is refused with nothing written (here
    // with lower limits against 44100 frames): far over it before decoding;
    // just over it, where the container's length cannot tell, while the
    // decoded sound outgrows it.
    auto file = open(MediaFixtures::shared().soundOnly());
    QString dest = dir.file("long.reversed.wav");
    // The sound has 44100 frames, so the last limit is missed by a single one.
    for (std::int64_t limit : {std::int64_t{1000}, std::int64_t{44000}, std::int64_t{44099}}) {
        try {
            ReverseAudio::renderLimited(file, audioTrack(file), dest, limit);
            ADD_FAILURE() << "expected a failure at " << limit;
        } catch (const ReverseAudio::Failure& f) {
            EXPECT_EQ(f.message(), ReverseAudio::kTooLong) << limit;
        }
        EXPECT_FALSE(QFile::exists(dest));
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    // Exactly at the limit the sound still fits.
    ReverseAudio::renderLimited(file, audioTrack(file), dest, 44100);
    // Proves the limit is inclusive: 44100 frames against a limit of 44100 are written in full.
    EXPECT_EQ(QFileInfo(dest).size(), 44 + 44100 * 4);
    // A source whose length is known to exceed the limit is refused before decoding.
    QString movie = MediaFixtures::shared().h264();
    auto twoSeconds = open(movie);
    try {
        // The file from the render above is still at dest, so only the message is checked here,
        // not an empty folder.
        ReverseAudio::renderLimited(twoSeconds, audioTrack(twoSeconds), dest, 48000);
        ADD_FAILURE() << "expected a failure";
    } catch (const ReverseAudio::Failure& f) {
        EXPECT_EQ(f.message(), ReverseAudio::kTooLong);
    }
}

TEST(Reverser, FolderIsCreatedInTheAppDataFolder) {
    qf::test::TempDir dir;
    // Points the app data folder at a temporary one for the whole process. The checks below are
    // EXPECTs, which don't end the test, so the call that takes this back is reached even when one
    // fails.
    qf::setAppDataDirForTesting(dir.path());
    QString folder = qf::Reverser::folder();
    EXPECT_EQ(folder, dir.path() + "/Reversed");
    // The test itself made only the parent, so folder() must have created the directory and not
    // merely named it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    qf::setAppDataDirForTesting({});
}
