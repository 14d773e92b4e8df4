// Probing real files, the decode tests, and importing one file.

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QImage>
#include <QProcess>

#include "media/ffmpeg.h"
#include "media_fixture.h"
#include "platform/av/audio_reader.h"
#include "platform/av/video_reader.h"

namespace qf::test {
namespace {

using Probe = MediaFixture;

TEST_F(Probe, MeasuresMoviesAndSounds) {
    auto rotated = MediaStore::probe(media.rotated().toStdString());
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->info.width, 36);
    EXPECT_EQ(rotated->info.height, 64);
    EXPECT_EQ(rotated->runtime.orientation, 6);
    EXPECT_EQ(rotated->runtime.naturalWidth, 64) << "the natural size stays untransformed";

    auto ntsc = MediaStore::probe(media.ntsc().toStdString());
    ASSERT_TRUE(ntsc);
    EXPECT_NEAR(ntsc->info.fps, 30000.0 / 1001, 1e-4);
    EXPECT_NE(ntsc->info.fps, 30);

    auto sound = MediaStore::probe(media.soundOnly().toStdString());
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->runtime.hasVideoTrack);
    EXPECT_TRUE(sound->runtime.hasAudioTrack);
    EXPECT_EQ(sound->info.width, 0);
    EXPECT_EQ(sound->info.fps, 0);
    EXPECT_NEAR(sound->info.duration, 1.0, 0.01);
    EXPECT_EQ(sound->runtime.audioRate, 44100);

    auto silent = MediaStore::probe(media.silentMovie().toStdString());
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->runtime.hasAudioTrack);

    EXPECT_FALSE(MediaStore::probe(media.garbage().toStdString()));
    EXPECT_FALSE(MediaStore::probe(data.str("nothing-here.mov")));
}

TEST_F(Probe, AMovieWhoseAudioRunsLongerEndsWithItsPicture) {
    const QString path = media.make("long-sound.mov", {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=30:duration=1", "-f",
                                                       "lavfi", "-i", "sine=duration=2", "-c:v", "libx264", "-c:a", "aac"});
    auto p = MediaStore::probe(path.toStdString());
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->info.duration, 1.0, 0.05);
}

// Movies whose streams do not start at 0: a camcorder's transport stream,
// files written with an offset, and a picture that starts after its sound
// (MediaFixtures::beepMovie: frame n tells its number, a beep starts with
// frame 30 − 30 × pictureLag). A clip's source time counts from the file's
// start; `pictureStart` is where the first picture lies on it.
TEST_F(Probe, MoviesWhoseStreamsStartLateAreTimedFromTheFileStart) {
    struct Case {
        const char* name;
        QStringList container;  // muxer arguments
        const char* sound;      // sound encoder
        double pictureLag;      // -itsoffset of the picture
        double pictureStart;    // where its first frame lands on the source time
    };
    const std::vector<Case> cases{
        {"camcorder.ts", {"-f", "mpegts"}, "aac", 0, 0},
        {"offset.mkv", {"-output_ts_offset", "2"}, "aac", 0, 0},
        {"offset.mp4", {"-output_ts_offset", "2"}, "aac", 0, 0},
        {"late-picture.mkv", {}, "pcm_s16le", 0.5, 0.5},
        // Every stream starts late: time 0 is the first picture, the sound
        // before it lies before 0.
        {"late-picture.ts", {"-f", "mpegts"}, "mp2", 0.5, 0},
        // A broadcast recording whose clock runs over its 33-bit top a
        // second in: the demuxer times what came before it before 0, and the
        // recording still shows from its first picture, its whole length.
        {"wrapped-clock.ts", {"-f", "mpegts", "-output_ts_offset", "95441.3"}, "mp2", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = media.beepMovie(c.name, c.container, c.sound, c.pictureLag);
        ASSERT_FALSE(path.isEmpty());
        auto p = MediaStore::probe(path.toStdString());
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->runtime.hasVideoTrack && p->runtime.hasAudioTrack);
        EXPECT_NEAR(p->info.duration, c.pictureStart + 2, 1.0 / 30) << "the length is the span the file shows";

        // The picture on screen at a source time is the file's own frame then.
        const auto file = p->runtime.file;
        for (int k : {0, 7, 29, 44, 59}) {
            const double t = c.pictureStart + (k + 0.5) / 30;
            auto reader = av::VideoReader::open(file, p->runtime.videoTrack, av::TimeRange::toEnd(t), {});
            ASSERT_TRUE(reader);
            const av::FramePtr frame = reader->next();
            ASSERT_TRUE(frame) << k;
            EXPECT_EQ(MediaFixtures::frameOfGrey(frame->row(frame->height() / 2)[4 * (frame->width() / 2) + 1]), k)
                << "at " << t;
            EXPECT_NEAR(frame->pts, c.pictureStart + k / 30.0, 1e-3);
        }

        // The sound read from the start of the clip's range, sample by sample
        // as a mix takes it, beeps where the file beeps against its picture.
        ASSERT_LE(p->runtime.audioRange.start, 0);
        auto sound = av::AudioReader::open(file, p->runtime.audioTrack, av::TimeRange::toEnd(0), {av::SampleFormat::float32, 48000, 1});
        ASSERT_TRUE(sound);
        std::int64_t count = 0, onset = -1;
        av::AudioBuffer buffer;
        while (onset < 0 && sound->next(buffer)) {
            for (int i = 0; i < buffer.frames && onset < 0; ++i)
                if (std::fabs(buffer.floats()[i]) > 0.1f) onset = count + i;
            count += buffer.frames;
        }
        ASSERT_GE(onset, 0) << "no beep";
        const double beepFrame = 30 - 30 * c.pictureLag;
        EXPECT_NEAR(static_cast<double>(onset) / 48000, c.pictureStart + beepFrame / 30, 0.01)
            << "the beep starts with frame " << beepFrame;
    }
}

// Where the last picture (or sound) that decodes in a file ends, by the
// ffmpeg program's own decode of the whole file: `stream` "v:0" or "a:0".
// These files start at 0, so its times are the file's own.
double decodedEnd(const QString& path, const char* stream) {
    QProcess p;
    p.start("ffprobe", {"-v", "quiet", "-select_streams", stream, "-show_entries",
                        "frame=best_effort_timestamp_time,pkt_duration_time", "-of", "csv=p=0", path});
    p.waitForFinished(120000);
    double end = 0;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        bool timed = false, lasting = false;
        const double t = fields.value(0).toDouble(&timed), d = fields.value(1).toDouble(&lasting);
        if (timed) end = std::max(end, t + (lasting ? d : 0));
    }
    return end;
}

// Two seconds of the grey ramp over a 440 Hz tone, written by ffmpeg with
// `encode`; with `cut`, only the first three quarters of its bytes (which
// lose pictures). Empty when ffmpeg could not make it.
QString rampToneMovie(MediaFixtures& media, const char* name, const QStringList& encode, bool cut) {
    const QString whole = media.make(name, QStringList{"-f", "lavfi", "-i", MediaFixtures::greyRamp("64x36", "30", 2), "-f",
                                                       "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                                                       "-ar", "48000", "-ac", "1", "-shortest"} +
                                               encode);
    if (whole.isEmpty() || !cut) return whole;
    const QString path = media.cut(QString("cut-") + name, whole, QFile(whole).size() * 3 / 4);
    if (!path.isEmpty()) {
        EXPECT_LT(decodedEnd(path, "v:0"), 1.8) << "the cut should lose pictures";
    }
    return path;
}

// The listed length of a probed file (2 s of the grey ramp with a 440 Hz
// tone, or what is left of them) ends with its last picture that decodes, its
// sound with its last sound, and its last listed second shows and plays.
void expectHeldToItsEnd(const MediaStore::Probed* p, const QString& path) {
    const double pictureEnd = decodedEnd(path, "v:0"), soundEnd = decodedEnd(path, "a:0");
    EXPECT_NEAR(p->info.duration, pictureEnd, 2.0 / 30) << "the length ends with the last picture";
    EXPECT_NEAR(p->runtime.videoRange.end(), pictureEnd, 2.0 / 30);
    EXPECT_NEAR(p->runtime.audioRange.end(), soundEnd, 0.05) << "the sound is as long as it plays";

    // The last listed second: a picture for each of its frames (a frame
    // or two may be lost where the file was cut), the last of them the
    // frame that ends it.
    const auto file = p->runtime.file;
    const double end = p->runtime.videoRange.end();
    auto reader = av::VideoReader::open(file, p->runtime.videoTrack, av::TimeRange::from(end - 1, end), {});
    ASSERT_TRUE(reader);
    int pictures = 0;
    av::FramePtr last;
    while (av::FramePtr frame = reader->next()) {
        ++pictures;
        last = frame;
    }
    EXPECT_GE(pictures, 28) << "pictures in the last second";
    if (last) {
        EXPECT_NEAR(last->pts, end - 1.0 / 30, 2.5 / 30) << "the last picture";
        EXPECT_NEAR(MediaFixtures::frameOfGrey(last->row(last->height() / 2)[4 * (last->width() / 2) + 1]),
                    std::lround(30 * end) - 1, 2);
    }

    // And the sound's last listed second plays, the tone to its last
    // tenth of a second.
    const double soundListed = p->runtime.audioRange.end();
    auto sound = av::AudioReader::open(file, p->runtime.audioTrack, av::TimeRange::from(soundListed - 1, soundListed),
                                       {av::SampleFormat::float32, 48000, 1});
    ASSERT_TRUE(sound);
    std::vector<float> samples;
    av::AudioBuffer buffer;
    while (sound->next(buffer)) samples.insert(samples.end(), buffer.floats(), buffer.floats() + buffer.frames);
    EXPECT_GE(samples.size(), 47000u) << "a second of sound";
    float peak = 0;
    for (std::size_t i = samples.size() - std::min<std::size_t>(samples.size(), 4800); i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    EXPECT_GT(peak, 0.1f) << "the tone plays to the end";
}

// Files cut short (an interrupted download or copy, a recorder stopped after
// it wrote its index at the front) are as long as what they hold, not as
// their header says: the listed length ends with the last picture that
// decodes, and the last listed second shows pictures and plays sound. Each
// is 2 s of the grey ramp (frame n tells its number) with a 440 Hz tone; a
// cut keeps the first three quarters of the bytes (some 1.5 s); the whole
// files keep their length.
TEST_F(Probe, FilesCutShortAreAsLongAsWhatTheyHold) {
    struct Case {
        const char* name;
        QStringList encode;  // encoders and muxer arguments
        bool cut;
    };
    const QStringList h264{"-c:v", "libx264", "-qp", "0", "-g", "15", "-bf", "2", "-pix_fmt", "yuv420p"};
    const QStringList faststartMp4 = h264 + QStringList{"-c:a", "aac", "-movflags", "+faststart"};
    const QStringList faststartMov = h264 + QStringList{"-c:a", "pcm_s16le", "-movflags", "+faststart"};
    const QStringList mkv = h264 + QStringList{"-c:a", "aac"};
    const QStringList webm{"-c:v", "libvpx", "-b:v", "400k", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "libopus"};
    const std::vector<Case> cases{
        {"ramp-tone.mp4", faststartMp4, false}, {"ramp-tone.mp4", faststartMp4, true},
        {"ramp-tone.mov", faststartMov, false}, {"ramp-tone.mov", faststartMov, true},
        {"ramp-tone.mkv", mkv, false},          {"ramp-tone.mkv", mkv, true},
        {"ramp-tone.webm", webm, false},        {"ramp-tone.webm", webm, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cut ? "cut " : "whole ") + c.name);
        const QString path = rampToneMovie(media, c.name, c.encode, c.cut);
        ASSERT_FALSE(path.isEmpty());
        auto p = MediaStore::probe(path.toStdString());
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->runtime.hasVideoTrack && p->runtime.hasAudioTrack);

        if (!c.cut) {
            QProcess stated;
            stated.start("ffprobe", {"-v", "quiet", "-show_entries", "format=duration", "-of", "csv=p=0", path});
            stated.waitForFinished(60000);
            EXPECT_NEAR(p->runtime.file->duration(), QString::fromLocal8Bit(stated.readAllStandardOutput()).trimmed().toDouble(), 1e-6)
                << "a whole file keeps the length its header states";
        }
        expectHeldToItsEnd(&*p, path);
    }
}

// Recordings whose writer never finished them: a screen recorder or camera
// app that crashed leaves a Matroska or WebM file with no cues, no length and
// a segment of unknown size (as a live recording has; here written so by the
// muxer's live mode), or a fragmented MP4 with its last fragment torn. Whole,
// and with the last quarter of their bytes missing (the writer killed), each
// is as long as what it holds, seeks to its middle and plays to its end.
TEST_F(Probe, RecordingsWhoseWriterStoppedAreAsLongAsWhatTheyHold) {
    struct Case {
        const char* name;
        QStringList encode;  // encoders and muxer arguments
        bool cut;
    };
    const QStringList h264{"-c:v", "libx264", "-qp", "0", "-g", "15", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    const QStringList liveMkv = h264 + QStringList{"-live", "1", "-f", "matroska"};
    const QStringList liveWebm{"-c:v", "libvpx", "-b:v", "400k", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "libopus", "-live", "1", "-f", "webm"};
    const QStringList fragmented = h264 + QStringList{"-movflags", "frag_keyframe+empty_moov"};
    const std::vector<Case> cases{
        {"live.mkv", liveMkv, false},          {"live.mkv", liveMkv, true},
        {"live.webm", liveWebm, false},        {"live.webm", liveWebm, true},
        {"fragmented.mp4", fragmented, false}, {"fragmented.mp4", fragmented, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cut ? "cut " : "whole ") + c.name);
        const QString path = rampToneMovie(media, c.name, c.encode, c.cut);
        ASSERT_FALSE(path.isEmpty());
        auto p = MediaStore::probe(path.toStdString());
        ASSERT_TRUE(p) << "the file opens as it is";
        ASSERT_TRUE(p->runtime.hasVideoTrack && p->runtime.hasAudioTrack);
        expectHeldToItsEnd(&*p, path);
        const auto imported = import(path);
        ASSERT_TRUE(imported);
        EXPECT_FALSE(imported->playablePath) << "imported as it is, with no converted copy";
        EXPECT_DOUBLE_EQ(imported->duration, p->info.duration);

        // The middle, sought straight away, shows its own frame: at 1.025 s
        // frame 30, also where the writer put the pictures after the first
        // some 21 ms late (the sound encoder's lead-in, with no edit list to
        // take it back), as ffmpeg shows them.
        auto reader = av::VideoReader::open(p->runtime.file, p->runtime.videoTrack, av::TimeRange::toEnd(1.025), {});
        ASSERT_TRUE(reader);
        const av::FramePtr frame = reader->next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(MediaFixtures::frameOfGrey(frame->row(frame->height() / 2)[4 * (frame->width() / 2) + 1]), 30);
        EXPECT_NEAR(frame->pts, 1.0125, 0.0125);
    }
}

// Sound files as recorders, phones and other programs (here ffmpeg and sox)
// write them, whole and cut short (an interrupted download or copy, a
// recorder that lost power): each is as long as the sound it holds, by
// ffmpeg's own decode, and its last listed second plays the tone to its end.
// A whole file keeps the length its header states. Each is 2 s of a 440 Hz
// tone; a cut keeps the first three quarters of the bytes.
TEST_F(Probe, SoundFilesCutShortAreAsLongAsTheSoundTheyHold) {
    struct Case {
        const char* name;
        QStringList encode;  // ffmpeg's rate, channels and encoder; or "sox" and its output options
        bool cut;
    };
    const QStringList sox16{"sox", "-r", "44100", "-c", "1", "-b", "16"};
    const QStringList sox24{"sox", "-r", "48000", "-c", "2", "-b", "24"};  // an extensible header
    const QStringList wav16{"-ar", "44100", "-ac", "1", "-c:a", "pcm_s16le"};
    const QStringList wav8{"-ar", "22050", "-ac", "1", "-c:a", "pcm_u8"};
    const QStringList wav24{"-ar", "96000", "-ac", "2", "-c:a", "pcm_s24le"};  // an extensible header
    const QStringList wavFloat{"-ar", "48000", "-ac", "2", "-c:a", "pcm_f32le"};
    const QStringList aiff{"-ar", "44100", "-ac", "2", "-c:a", "pcm_s16be"};
    const QStringList flac{"-ar", "44100", "-ac", "2", "-c:a", "flac"};
    const QStringList mp3{"-ar", "44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"};
    const QStringList mp3Vbr{"-ar", "44100", "-ac", "2", "-c:a", "libmp3lame", "-q:a", "4"};
    const QStringList opus{"-ar", "48000", "-ac", "1", "-c:a", "libopus"};
    // A voice recorder's and a telephone's: samples coded in blocks, and
    // one byte a sample at 8 kHz.
    const QStringList imaAdpcm{"sox", "-r", "16000", "-c", "1", "-e", "ima-adpcm"};
    const QStringList msAdpcm{"sox", "-r", "22050", "-c", "2", "-e", "ms-adpcm"};
    const QStringList muLaw{"-ar", "8000", "-ac", "1", "-c:a", "pcm_mulaw"};
    const std::vector<Case> cases{
        {"tone16.wav", wav16, false},    {"tone16.wav", wav16, true},    {"tone8.wav", wav8, false},
        {"tone8.wav", wav8, true},       {"tone24.wav", wav24, false},   {"tone24.wav", wav24, true},
        {"float.wav", wavFloat, false},  {"float.wav", wavFloat, true},  {"tone.aiff", aiff, false},
        {"tone.aiff", aiff, true},       {"tone.flac", flac, false},     {"tone.flac", flac, true},
        {"tone.mp3", mp3, false},        {"tone.mp3", mp3, true},        {"vbr.mp3", mp3Vbr, false},
        {"vbr.mp3", mp3Vbr, true},       {"tone.opus", opus, false},     {"tone.opus", opus, true},
        {"sox16.wav", sox16, false},     {"sox16.wav", sox16, true},     {"sox24.wav", sox24, false},
        {"sox24.wav", sox24, true},      {"ima.wav", imaAdpcm, false},   {"ima.wav", imaAdpcm, true},
        {"msadpcm.wav", msAdpcm, false}, {"msadpcm.wav", msAdpcm, true}, {"mulaw.wav", muLaw, false},
        {"mulaw.wav", muLaw, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cut ? "cut " : "whole ") + c.name);
        QString whole;
        if (c.encode.value(0) == "sox") {
            whole = data.file(c.name);
            if (!QFile::exists(whole)) {
                QProcess sox;
                sox.start("sox", QStringList{"-n"} + c.encode.mid(1) + QStringList{whole, "synth", "2", "sine", "440", "vol", "0.5"});
                ASSERT_TRUE(sox.waitForFinished(60000) && sox.exitCode() == 0) << "sox could not make the file";
            }
        } else {
            whole = media.make(c.name, QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"} + c.encode);
        }
        ASSERT_FALSE(whole.isEmpty());
        const QString path = c.cut ? media.cut(QString("cut-") + c.name, whole, QFile(whole).size() * 3 / 4) : whole;
        ASSERT_FALSE(path.isEmpty());
        auto p = MediaStore::probe(path.toStdString());
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->runtime.hasAudioTrack);
        EXPECT_FALSE(p->runtime.hasVideoTrack);

        const double soundEnd = decodedEnd(path, "a:0");
        if (c.cut) {
            ASSERT_LT(soundEnd, 1.8) << "the cut should lose sound";
        } else {
            QProcess stated;
            stated.start("ffprobe", {"-v", "quiet", "-show_entries", "format=duration", "-of", "csv=p=0", path});
            stated.waitForFinished(60000);
            EXPECT_NEAR(p->info.duration, QString::fromLocal8Bit(stated.readAllStandardOutput()).trimmed().toDouble(), 1e-6)
                << "a whole file keeps the length its header states";
        }
        EXPECT_NEAR(p->info.duration, soundEnd, 0.05) << "the length ends with the last sound";
        EXPECT_NEAR(p->runtime.audioRange.end(), soundEnd, 0.05);

        const double listed = p->runtime.audioRange.end();
        auto sound = av::AudioReader::open(p->runtime.file, p->runtime.audioTrack, av::TimeRange::from(listed - 1, listed),
                                           {av::SampleFormat::float32, 48000, 1});
        ASSERT_TRUE(sound);
        std::vector<float> samples;
        av::AudioBuffer buffer;
        while (sound->next(buffer)) samples.insert(samples.end(), buffer.floats(), buffer.floats() + buffer.frames);
        // A whole MP3 lists its encoder's padding too, some 40 ms.
        EXPECT_GE(samples.size(), 45600u) << "a second of sound";
        float peak = 0;
        for (std::size_t i = samples.size() - std::min<std::size_t>(samples.size(), 4800); i < samples.size(); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        EXPECT_GT(peak, 0.05f) << "the tone plays to the end";
    }
}

TEST_F(Probe, DecodeTestsPassWithoutTheTrackTheyTest) {
    EXPECT_TRUE(FFmpeg::videoDecodes(media.soundOnly().toStdString()));
    EXPECT_TRUE(FFmpeg::soundPlays(media.silentMovie().toStdString()));
    EXPECT_TRUE(FFmpeg::videoDecodes(media.h264().toStdString()));
    EXPECT_TRUE(FFmpeg::soundPlays(media.h264().toStdString()));
}

using ImportOne = MediaFixture;

TEST_F(ImportOne, FillsTheRecordAndInstallsTheMedia) {
    auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->kind, MediaKind::video);
    EXPECT_EQ(movie->name, "h264");
    EXPECT_EQ(movie->path, media.h264().toStdString());
    EXPECT_FALSE(movie->playablePath);
    EXPECT_EQ(movie->width, 64);
    EXPECT_TRUE(movie->hasAudio);
    EXPECT_FALSE(store.isOffline(*movie));
    EXPECT_TRUE(store.stamp(movie->id));
    EXPECT_TRUE(waitUntil([&] { return store.posters().contains(movie->id); })) << "a poster follows";
    EXPECT_EQ(store.posters().at(movie->id).width(), 64);

    auto sound = import(media.soundOnly());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->kind, MediaKind::audio);
    EXPECT_EQ(sound->width, 0);
    EXPECT_EQ(sound->fps, 0);
    EXPECT_TRUE(sound->hasAudio);

    EXPECT_FALSE(import(media.garbage() + "-missing"));
}

TEST_F(ImportOne, StillsAreMeasuredUprightAndDecodedOffTheMainThread) {
    QImage wide(40, 30, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString jpg = data.file("Photo.JPG");
    ASSERT_TRUE(wide.save(jpg, "JPG"));
    auto still = import(jpg);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->kind, MediaKind::image);
    EXPECT_EQ(still->width, 40);
    EXPECT_EQ(still->height, 30);
    EXPECT_EQ(still->duration, 0);
    ASSERT_TRUE(waitUntil([&] { return store.still(still->id) != nullptr; }));
    EXPECT_FALSE(store.isOffline(*still));
    EXPECT_TRUE(store.posters().contains(still->id));

    // A still whose content is no picture fails at once.
    const QString fake = data.file("fake.png");
    writeFile(fake, "not a picture");
    EXPECT_FALSE(import(fake));
}

// A copy of the JPEG at `from` whose EXIF block (written after the start of
// image, as cameras write it) holds one tag: the image orientation.
bool writeWithOrientation(const QString& from, const QString& to, int orientation) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray jpeg = in.readAll();
    if (!jpeg.startsWith("\xFF\xD8")) return false;
    // A big-endian TIFF header, one directory of one entry (0x0112, SHORT,
    // count 1, the value left-aligned), no next directory.
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01", 18);
    tiff.append(static_cast<char>(0)).append(static_cast<char>(orientation)).append(QByteArray(2, '\0')).append(QByteArray(4, '\0'));
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = static_cast<int>(body.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(body);
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(jpeg.left(2) + segment + jpeg.mid(2)) == jpeg.size() + segment.size();
}

// Phone and camera photos stored sideways, upside down or mirrored with an
// EXIF orientation are measured, decoded and postered upright: a red mark in
// the stored picture's top-left corner and a blue one in its top-right land
// where the orientation turns them. Also a 12000 × 8000 photo turned a quarter,
// which is shrunk before it is turned.
TEST_F(ImportOne, PhotosWithAnExifOrientationAreShownUpright) {
    enum Corner { topLeft, topRight, bottomLeft, bottomRight };
    struct Case {
        int orientation;
        Corner red, blue;
    };
    const std::vector<Case> cases{
        {1, topLeft, topRight},     {2, topRight, topLeft},    {3, bottomRight, bottomLeft}, {4, bottomLeft, bottomRight},
        {5, topLeft, bottomLeft},   {6, topRight, bottomRight}, {7, bottomRight, topRight},  {8, bottomLeft, topLeft},
    };
    const auto marks = [](int w, int h) {
        return QString("color=black:size=%1x%2,drawbox=x=0:y=0:w=%3:h=%4:color=red:t=fill,"
                       "drawbox=x=%5:y=0:w=%3:h=%4:color=blue:t=fill")
            .arg(w)
            .arg(h)
            .arg(w / 4)
            .arg(h / 4)
            .arg(w - w / 4);
    };
    const QString small = media.make("marks.jpg", {"-f", "lavfi", "-i", marks(64, 48), "-frames:v", "1", "-q:v", "2"});
    const QString large = media.make("marks-large.jpg", {"-f", "lavfi", "-i", marks(12000, 8000), "-frames:v", "1", "-q:v", "5"});
    ASSERT_FALSE(small.isEmpty());
    ASSERT_FALSE(large.isEmpty());
    const auto check = [&](const QString& stored, int orientation, Corner red, Corner blue, int width, int height) {
        const QString path = data.file(QString("turned-%1-%2.jpg").arg(orientation).arg(width));
        ASSERT_TRUE(writeWithOrientation(stored, path, orientation));
        auto photo = import(path);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->width, width);
        EXPECT_EQ(photo->height, height);
        ASSERT_TRUE(waitUntil([&] { return store.still(photo->id) != nullptr; }));
        const av::FramePtr still = store.still(photo->id);
        ASSERT_EQ(still->width() > still->height(), width > height) << "the still is upright";
        const QImage poster = store.posters().at(photo->id);
        ASSERT_EQ(poster.width() > poster.height(), width > height) << "the poster is upright";
        for (const auto& [corner, rgb] : {std::pair{red, qRgb(255, 0, 0)}, std::pair{blue, qRgb(0, 0, 255)}}) {
            const int x = corner == topLeft || corner == bottomLeft ? still->width() / 16 : still->width() - 1 - still->width() / 16;
            const int y = corner == topLeft || corner == topRight ? still->height() / 16 : still->height() - 1 - still->height() / 16;
            const std::uint8_t* bgra = still->row(y) + 4 * x;
            EXPECT_NEAR(bgra[2], qRed(rgb), 48) << "corner " << corner;
            EXPECT_NEAR(bgra[1], 0, 48) << "corner " << corner;
            EXPECT_NEAR(bgra[0], qBlue(rgb), 48) << "corner " << corner;
            const QRgb shown = poster.pixel(x * poster.width() / still->width(), y * poster.height() / still->height());
            EXPECT_NEAR(qRed(shown), qRed(rgb), 48) << "poster corner " << corner;
            EXPECT_NEAR(qBlue(shown), qBlue(rgb), 48) << "poster corner " << corner;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const bool transposed = c.orientation >= 5;
        check(small, c.orientation, c.red, c.blue, transposed ? 48 : 64, transposed ? 64 : 48);
    }
    SCOPED_TRACE("12000 x 8000, orientation 6");
    check(large, 6, topRight, bottomRight, 8000, 12000);
}

// Photos as cameras, phones and other programs write them (here by ffmpeg) are stills, never
// one-frame movies.
TEST_F(ImportOne, TiffAndWebpPhotosAreStills) {
    for (const char* name : {"photo.tiff", "photo.webp", "photo.bmp"}) {
        SCOPED_TRACE(name);
        const QString made = media.make(name, {"-f", "lavfi", "-i", "testsrc2=s=48x32:d=1", "-frames:v", "1"});
        ASSERT_FALSE(made.isEmpty());
        auto still = import(made);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->kind, MediaKind::image);
        EXPECT_EQ(still->width, 48);
        EXPECT_EQ(still->height, 32);
        EXPECT_EQ(still->duration, 0);
        EXPECT_TRUE(waitUntil([&] { return store.still(still->id) != nullptr; }));
    }
}

TEST_F(ImportOne, AStillBeingImportedIsOpeningNeverOfflineUntilItsDecodeFails) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString good = data.file("Holiday.jpg");
    ASSERT_TRUE(picture.save(good, "JPG"));
    // Its header gives a size, but the picture itself is cut off halfway.
    const QString cut = data.file("Cut.png");
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    ASSERT_TRUE(picture.save(cut, "PNG"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    struct Case {
        QString path;
        bool decodes;
    };
    for (const Case& c : {Case{good, true}, Case{cut, false}}) {
        std::optional<MediaAsset> asset;
        bool answered = false;
        bool openingWhenListed = false;
        bool offlineWhenListed = true;
        store.importFile(c.path.toStdString(), std::nullopt, [&](std::optional<MediaAsset> a) {
            answered = true;
            asset = std::move(a);
            if (!asset) return;
            openingWhenListed = store.isOpening(asset->id);
            offlineWhenListed = store.looksOffline(*asset);
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }, 60)) << c.path.toStdString();
        ASSERT_TRUE(asset) << c.path.toStdString();
        EXPECT_TRUE(openingWhenListed) << c.path.toStdString();
        EXPECT_FALSE(offlineWhenListed) << c.path.toStdString();
        // Every turn of the loop until the decode ends: never shown as missing.
        bool everMissing = false;
        ASSERT_TRUE(waitUntil([&] {
            if (store.isOpening(asset->id)) {
                everMissing = everMissing || store.looksOffline(*asset);
                return false;
            }
            return true;
        }, 60));
        EXPECT_FALSE(everMissing) << c.path.toStdString();
        EXPECT_EQ(store.still(asset->id) != nullptr, c.decodes) << c.path.toStdString();
        EXPECT_EQ(store.looksOffline(*asset), !c.decodes) << "missing only once its opening failed";
    }
}

TEST_F(ImportOne, ReplacingKeepsIdAndNameButNeverTheKind) {
    auto movie = import(media.h264());
    ASSERT_TRUE(movie);
    auto again = import(media.ntsc(), movie);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, movie->id);
    EXPECT_EQ(again->name, "h264");
    EXPECT_EQ(again->width, 160);
    const auto identity = store.runtimes().at(movie->id).identity;
    EXPECT_FALSE(import(media.soundOnly(), *again)) << "a sound cannot replace a movie";
    EXPECT_EQ(store.runtimes().at(movie->id).identity, identity) << "a rejected file leaves the store untouched";
}

TEST_F(ImportOne, OfflineRulesAndFileStamps) {
    const QString copy = data.file("copy.mp4");
    ASSERT_TRUE(QFile::copy(media.h264(), copy));
    auto movie = import(copy);
    ASSERT_TRUE(movie);
    MediaAsset photo{.kind = MediaKind::image};
    store.expect({*movie, photo});
    EXPECT_FALSE(store.isOpening(movie->id)) << "already open";
    EXPECT_TRUE(store.isOffline(photo));
    EXPECT_FALSE(store.looksOffline(photo));
    store.opened(photo.id);
    EXPECT_TRUE(store.looksOffline(photo));

    EXPECT_TRUE(store.changedOnDisk({*movie, photo}).empty());
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }
    auto changed = store.changedOnDisk({*movie});
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.begin()->second.size, QFileInfo(copy).size());
    QFile::remove(copy);
    EXPECT_TRUE(store.changedOnDisk({*movie}).empty()) << "a missing file is not reported";
    EXPECT_FALSE(store.isOffline(*movie)) << "an open movie stays online after its file went";
}

TEST_F(ImportOne, VisualUpdatesAreCoalesced) {
    int calls = 0;
    store.setOnVisualUpdate([&] { ++calls; });
    store.notifyVisual();
    store.notifyVisual();
    store.notifyVisual();
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 2));
    waitUntil([] { return false; }, 0.15);
    EXPECT_EQ(calls, 1);
    store.notifyVisual();
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }, 2));
}

}  // namespace
}  // namespace qf::test
