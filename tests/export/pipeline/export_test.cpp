#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QXmlStreamReader>

#include "editor/saved_document.h"
#include "export/export_job.h"
#include "export_fixture.h"
#include "platform/av/media_writer.h"
#include "platform/core/app_paths.h"
#include "platform/core/part_file.h"
#include "render/compositor/timeline_renderer.h"
#include "render/composition/composition_builder.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::TwoTrackEdit;
using Kind = Exporter::State::Kind;

double number(const nlohmann::json& j, const char* key) {
    return j.contains(key) ? std::stod(j[key].get<std::string>()) : -1;
}

TEST(ExportEndToEnd, MP4IsLevelledH264WithAACAndRec709Tags) {
    TwoTrackEdit edit;
    test::TempDir dir;
    ExportSettings settings;
    settings.loudness = -16;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, dir.str("cut.mp4"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;
    EXPECT_EQ(state.url, dir.str("cut.mp4"));
    EXPECT_DOUBLE_EQ(exporter.progress(), 1);

    const auto probed = test::probe(dir.str("cut.mp4"));
    const auto video = test::streamOf(probed, "video"), audio = test::streamOf(probed, "audio");
    EXPECT_EQ(video.value("codec_name", ""), "h264");
    EXPECT_EQ(video.value("profile", ""), "High");
    EXPECT_EQ(video.value("width", 0), 320);
    EXPECT_EQ(video.value("height", 0), 180);
    EXPECT_EQ(video.value("pix_fmt", ""), "yuv420p");
    EXPECT_EQ(video.value("color_primaries", ""), "bt709");
    EXPECT_EQ(video.value("color_transfer", ""), "bt709");
    EXPECT_EQ(video.value("color_space", ""), "bt709");
    EXPECT_EQ(video.value("r_frame_rate", ""), "30/1");
    EXPECT_EQ(audio.value("codec_name", ""), "aac");
    EXPECT_EQ(audio.value("sample_rate", ""), "48000");
    EXPECT_EQ(audio.value("channels", 0), 2);
    EXPECT_NEAR(number(probed["format"], "duration"), edit.duration(), 0.1);
    EXPECT_NEAR(number(video, "duration"), edit.duration(), 0.05);

    const auto r128 = test::ebur128(dir.str("cut.mp4"));
    ASSERT_TRUE(r128);
    EXPECT_NEAR(r128->integrated, -16, 0.5);
    EXPECT_LE(r128->truePeak, Exporter::kCeilingCompressed);
    ASSERT_TRUE(exporter.reached());
    EXPECT_NEAR(exporter.reached()->lufs, -16, 0.5);
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The frame at the cut, under the title, written beside the test for a
    // look: the patterns' colours, the title's white, no black frame.
    ASSERT_TRUE(test::runFfmpeg({"-ss", "2.0", "-i", QString::fromStdString(dir.str("cut.mp4")), "-frames:v", "1",
                                 "export-at-cut.png"}));
    const QImage frame("export-at-cut.png");
    ASSERT_EQ(frame.size(), QSize(320, 180));
    int bright = 0, coloured = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4) {
            const QColor c = frame.pixelColor(x, y);
            bright += c.lightness() > 200;
            coloured += c.saturation() > 100;
        }
    EXPECT_GT(bright, 20);
    EXPECT_GT(coloured, 200);
}

// What an export writes is what its tags say: ffmpeg, reading the movie by
// its own tags (matrix, range), sees the picture the sequence shows, within
// the encoder's loss, for every codec of an SDR export. A smooth picture, so
// that chroma subsampling costs nothing; its colours are given, as ffmpeg
// would otherwise pick them at random on every run.
TEST(ExportEndToEnd, ExportedPicturesReadBackByTheirTagsAsTheSequenceShowsThem) {
    const QString source = test::MediaFixtures::shared().make(
        "export-levels.mov",
        {"-f", "lavfi", "-i",
         "gradients=s=320x180:r=30:n=4:c0=0x1f4e79:c1=0xc8553d:c2=0x7fb069:c3=0xe6d3a3:x0=0:y0=0:x1=319:y1=179:"
         "speed=0.00001",
         "-frames:v", "30", "-c:v", "png", "-pix_fmt", "rgb24"});
    test::OpenedMedia media;
    const MediaAsset asset = media.open(source);
    media.project.width = 320;
    media.project.height = 180;
    media.project.fps = 30;
    const Uuid v1 = media.project.videoTracks.get()[0].id;
    media.project.clips = std::vector<Clip>{
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = asset.id, .start = 0, .duration = 1, .sourceStart = 0}};
    test::TempDir dir;
    // The source's own first frame as RGB.
    ASSERT_TRUE(test::runFfmpeg({"-i", source, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", dir.file("source.rgb")}));
    QFile sourceFile(dir.file("source.rgb"));
    ASSERT_TRUE(sourceFile.open(QIODevice::ReadOnly));
    const QByteArray expected = sourceFile.readAll();
    ASSERT_EQ(expected.size(), 320 * 180 * 3);
    const struct {
        const char* what;
        ExportSettings::Codec codec;
        const char* file;
    } cases[] = {
        {"H.264", ExportSettings::Codec::h264, "levels.mp4"},
        {"HEVC", ExportSettings::Codec::hevc, "levels-hevc.mp4"},
        {"ProRes 422 HQ", ExportSettings::Codec::proRes, "levels.mov"},
    };
    for (const auto& c : cases) {
        ExportSettings settings = c.codec == ExportSettings::Codec::proRes
                                      ? ExportPreset(ExportPreset::proRes).settings(media.project)
                                      : ExportSettings{};
        settings.codec = c.codec;
        settings.quality = ExportSettings::Quality::master;
        settings.includeAudio = false;
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, media.project, media.inputs(), settings, dir.str(c.file));
        ASSERT_EQ(state.kind, Kind::done) << c.what << ": " << state.message;
        const auto video = test::streamOf(test::probe(dir.str(c.file)), "video");
        EXPECT_EQ(video.value("color_range", ""), "tv") << c.what;
        EXPECT_EQ(video.value("color_space", ""), "bt709") << c.what;
        const QString raw = dir.file(QString(c.file) + ".rgb");
        // Read with rounding to the nearest: ffmpeg's fast default lands
        // most values one or two below.
        ASSERT_TRUE(test::runFfmpeg({"-i", dir.file(c.file), "-frames:v", "1", "-vf",
                                     "scale=flags=bicubic+accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt",
                                     "rgb24", raw}));
        QFile rawFile(raw);
        ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
        const QByteArray got = rawFile.readAll();
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        // A wrong range or matrix shows as a shift of whole channels; the
        // encoder's loss averages out.
        double mean = 0;
        std::array<double, 3> shift{};
        int most = 0;
        for (qsizetype i = 0; i < got.size(); ++i) {
            const int e = int(static_cast<unsigned char>(got[i])) - int(static_cast<unsigned char>(expected[i]));
            mean += std::abs(e);
            shift[i % 3] += e;
            most = std::max(most, std::abs(e));
        }
        mean /= got.size();
        for (double& v : shift) v /= got.size() / 3;
        const std::string figures = std::string(c.what) + ": mean " + std::to_string(mean) + ", largest " +
                                    std::to_string(most) + ", shift " + std::to_string(shift[0]) + "/" +
                                    std::to_string(shift[1]) + "/" + std::to_string(shift[2]);
        EXPECT_LE(mean, 2) << figures;
        for (double v : shift) EXPECT_LE(std::abs(v), 1) << figures;
        EXPECT_LE(most, 16) << figures;
    }
}

// A graded clip is the same picture in the viewer, in a still the command
// line renders, and in the exported file read back by ffmpeg: the grade is
// applied once, the same way, wherever the picture goes. (A smooth picture,
// so that the encoder's halved colour resolution loses nothing at edges; its
// colours are given, as ffmpeg would otherwise pick them at random.)
TEST(ExportEndToEnd, AGradedClipIsTheSamePictureInTheViewerAStillAndTheExport) {
    const QString source = test::MediaFixtures::shared().make(
        "export-graded.mov",
        {"-f", "lavfi", "-i",
         "gradients=s=320x180:r=30:n=5:c0=0x2a7fc1:c1=0xd2691e:c2=0x3cb371:c3=0x8b3a8b:c4=0xe0c050:x0=0:y0=0:x1=319:y1=179:"
         "speed=0.00001",
         "-frames:v", "30", "-c:v", "png", "-pix_fmt", "rgb24"});
    test::OpenedMedia media;
    const MediaAsset asset = media.open(source);
    Project& p = media.project;
    p.width = 320;
    p.height = 180;
    p.fps = 30;
    Clip clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = 0, .duration = 1,
              .sourceStart = 0};
    ColorGrade grade;
    grade.look = "Film print";
    grade.lookIntensity = 0.7;
    grade.exposure = 0.4;
    grade.contrast = 20;
    grade.saturation = 30;
    grade.kelvin = 4200;
    grade.shadows = {0.4, -0.3};
    grade.highlightsLevel = -25;
    clip.grade = grade;
    p.clips = std::vector<Clip>{clip};
    test::TempDir dir;

    // The viewer's picture: the sequence's first frame as the compositor makes it.
    auto built = CompositionBuilder::build(p, media.inputs(), QSizeF(320, 180), true, false, std::nullopt, false, false);
    ASSERT_TRUE(built);
    TimelineRenderer renderer(std::move(*built));
    const auto shown = renderer.frame(0);
    ASSERT_TRUE(shown);
    const image::Frame& viewer = shown->frame;
    ASSERT_EQ(viewer.width(), 320);
    ASSERT_EQ(viewer.format(), image::PixelFormat::bgra8);
    const auto at = [&](int x, int y, int c) { return int(viewer.row(y)[4 * x + (c == 1 ? 1 : 2 - c)]); };
    // The grade shows: the picture is not the source's.
    ASSERT_TRUE(test::runFfmpeg({"-i", source, "-frames:v", "1", "-pix_fmt", "rgb24", dir.file("plain.png")}));
    const QImage plain = QImage(dir.file("plain.png")).convertToFormat(QImage::Format_RGB888);
    double moved = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) moved += std::abs(at(x, y, 0) - qRed(plain.pixel(x, y)));
    EXPECT_GT(moved / (320 * 180), 5);

    // The mean and largest difference of a picture ffmpeg decoded as RGB from the viewer's.
    const auto against = [&](const QImage& theirs, const char* what, double meanAllowed, int mostAllowed) {
        ASSERT_EQ(theirs.width(), 320) << what;
        ASSERT_EQ(theirs.height(), 180) << what;
        double mean = 0;
        std::array<double, 3> shift{};
        int most = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                const QRgb q = theirs.pixel(x, y);
                const int other[3] = {qRed(q), qGreen(q), qBlue(q)};
                for (int c = 0; c < 3; ++c) {
                    const int e = other[c] - at(x, y, c);
                    mean += std::abs(e);
                    shift[c] += e;
                    most = std::max(most, std::abs(e));
                }
            }
        mean /= 320 * 180 * 3;
        for (double& v : shift) v /= 320 * 180;
        const std::string figures = std::string(what) + ": mean " + std::to_string(mean) + ", largest " +
                                    std::to_string(most) + ", shift " + std::to_string(shift[0]) + "/" +
                                    std::to_string(shift[1]) + "/" + std::to_string(shift[2]);
        EXPECT_LE(mean, meanAllowed) << figures;
        for (double v : shift) EXPECT_LE(std::abs(v), 1) << figures;
        EXPECT_LE(most, mostAllowed) << figures;
    };

    // The still the command line renders from the saved project.
    const QString project = dir.file("graded.quillframe");
    test::writeFile(project, SavedDocument{SavedDocument::kVersion, p}.encodePretty());
    QProcess still;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_DATA_HOME", dir.file("data"));
    env.insert("XDG_CACHE_HOME", dir.file("cache"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    still.setProcessEnvironment(env);
    still.start(QF_APP_EXECUTABLE, {"--render-frame", project, "0", dir.file("still.png")});
    ASSERT_TRUE(still.waitForFinished(180000));
    ASSERT_EQ(still.exitCode(), 0) << still.readAllStandardError().toStdString();
    against(QImage(dir.file("still.png")).convertToFormat(QImage::Format_RGB888), "still", 0.01, 1);

    // The exported files, read back by ffmpeg with rounding to the nearest.
    for (const auto codec : {ExportSettings::Codec::h264, ExportSettings::Codec::proRes}) {
        const bool prores = codec == ExportSettings::Codec::proRes;
        ExportSettings settings = prores ? ExportPreset(ExportPreset::proRes).settings(p) : ExportSettings{};
        settings.codec = codec;
        settings.quality = ExportSettings::Quality::master;
        settings.includeAudio = false;
        const std::string file = dir.str(prores ? "graded.mov" : "graded.mp4");
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, p, media.inputs(), settings, file);
        ASSERT_EQ(state.kind, Kind::done) << state.message;
        const QString read = dir.file(prores ? "graded-mov.png" : "graded-mp4.png");
        ASSERT_TRUE(test::runFfmpeg({"-i", QString::fromStdString(file), "-frames:v", "1", "-vf",
                                     "scale=flags=bicubic+accurate_rnd+full_chroma_int", "-pix_fmt", "rgb24", read}));
        against(QImage(read).convertToFormat(QImage::Format_RGB888), prores ? "ProRes" : "H.264", 1.5, 16);
    }
}

TEST(ExportEndToEnd, MOVIsProRes422HQWith24BitSound) {
    TwoTrackEdit edit;
    test::TempDir dir;
    ExportSettings settings = ExportPreset(ExportPreset::proRes).settings(edit.media.project);
    settings.loudness = -14;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, dir.str("cut.mov"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;
    const auto probed = test::probe(dir.str("cut.mov"));
    const auto video = test::streamOf(probed, "video"), audio = test::streamOf(probed, "audio");
    EXPECT_EQ(video.value("codec_name", ""), "prores");
    EXPECT_EQ(video.value("profile", ""), "HQ");
    EXPECT_EQ(video.value("pix_fmt", ""), "yuv422p10le");
    EXPECT_EQ(video.value("color_primaries", ""), "bt709");
    EXPECT_EQ(video.value("color_transfer", ""), "bt709");
    EXPECT_EQ(audio.value("codec_name", ""), "pcm_s24le");
    EXPECT_EQ(audio.value("sample_rate", ""), "48000");
    EXPECT_NE(probed["format"].value("format_name", "").find("mov"), std::string::npos);
    EXPECT_NEAR(number(probed["format"], "duration"), edit.duration(), 0.1);
    const auto r128 = test::ebur128(dir.str("cut.mov"));
    ASSERT_TRUE(r128);
    EXPECT_NEAR(r128->integrated, -14, 0.5);
    EXPECT_LE(r128->truePeak, Exporter::kCeilingLossless);
}

TEST(ExportEndToEnd, WAVIsLevelled24BitPCMOfTheWholeMix) {
    TwoTrackEdit edit;
    test::TempDir dir;
    ExportSettings settings = ExportPreset(ExportPreset::audioOnly).settings(edit.media.project);
    settings.loudness = -14;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, dir.str("mix.wav"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;
    const auto probed = test::probe(dir.str("mix.wav"));
    EXPECT_FALSE(test::streamOf(probed, "video").contains("codec_name"));
    const auto audio = test::streamOf(probed, "audio");
    EXPECT_EQ(audio.value("codec_name", ""), "pcm_s24le");
    EXPECT_EQ(audio.value("channels", 0), 2);
    // The limiter's delay is taken out: the sound lasts exactly as long as the mix.
    EXPECT_NEAR(number(audio, "duration"), edit.duration(), 0.002);
    const auto r128 = test::ebur128(dir.str("mix.wav"));
    ASSERT_TRUE(r128);
    EXPECT_NEAR(r128->integrated, -14, 0.5);
    EXPECT_LE(r128->truePeak, Exporter::kCeilingLossless);
}

TEST(ExportEndToEnd, AWAVEndsWithTheLastPictureOrSoundClip) {
    // A title outlasting every clip with media adds no silence to the sound
    // file; the movie still runs to the title's end.
    struct Case {
        const char* what;
        double titleEnd;
    };
    for (const Case c : {Case{"title inside the clips", 2.5}, Case{"title 1.5 s past the clips", 5.0}}) {
        TwoTrackEdit edit;
        std::vector<Clip> clips = edit.media.project.clips.toVector();
        clips.back().duration = c.titleEnd - clips.back().start;
        edit.media.project.clips = clips;
        const double clipsEnd = edit.second.start + edit.second.duration;
        test::TempDir dir;
        Exporter exporter;
        ExportSettings wav;
        wav.format = ExportSettings::Format::wav;
        const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), wav, dir.str("a.wav"));
        ASSERT_EQ(state.kind, Kind::done) << c.what << ": " << state.message;
        EXPECT_NEAR(number(test::streamOf(test::probe(dir.str("a.wav")), "audio"), "duration"), clipsEnd, 0.002)
            << c.what;
    }
}

// The sound of a file lasts as long as the file: a picture without sound, a
// muted track's clip or a title after the last sound clip is silence in the
// file, not the file's end (a WAV stopped with the last sound, and a movie's
// sound stream fell short of its pictures).
TEST(ExportEndToEnd, TheSoundLastsAsLongAsTheExportAfterTheLastSoundClip) {
    const QString tone = test::MediaFixtures::shared().make(
        "last-sound-tone.wav", {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2", "-ac", "2"});
    struct Case {
        const char* what;
        const char* file;
        double length;
        std::function<void(Project&, const MediaAsset& silent)> after;
    } cases[] = {
        {"a silent picture", "picture.wav", 2.5,
         [](Project& p, const MediaAsset& silent) {
             p.clips.push_back(Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video,
                                    .assetID = silent.id, .start = 1.5, .duration = 1});
         }},
        {"a muted track's sound", "muted.wav", 2.5,
         [](Project& p, const MediaAsset&) {
             Clip more = p.clips.get()[0];
             more.id = Uuid::random();
             more.trackID = p.audioTracks.get()[1].id;
             more.start = 1, more.duration = 1.5;
             p.clips.push_back(more);
             p.audioTracks.at(1).muted = true;
         }},
        {"a title", "title.mp4", 2,
         [](Project& p, const MediaAsset&) {
             p.clips.push_back(Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::text, .start = 0, .duration = 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::OpenedMedia media;
        Project& p = media.project;
        p.width = 64, p.height = 36, p.fps = 30;
        const MediaAsset sound = media.open(tone);
        const MediaAsset silent = media.open(test::MediaFixtures::shared().silentMovie());
        p.clips = std::vector<Clip>{Clip{.trackID = p.audioTracks.get()[0].id, .kind = ClipKind::audio,
                                         .assetID = sound.id, .start = 0, .duration = 1}};
        c.after(p, silent);
        ExportSettings settings;
        if (QString(c.file).endsWith(".wav")) settings.format = ExportSettings::Format::wav;
        test::TempDir dir;
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, p, media.inputs(), settings, dir.str(c.file));
        ASSERT_EQ(state.kind, Kind::done) << state.message;
        EXPECT_NEAR(number(test::streamOf(test::probe(dir.str(c.file)), "audio"), "duration"), c.length, 0.03);
        const std::vector<float> heard = test::monoSound(dir.file(c.file));
        ASSERT_GE(heard.size(), static_cast<std::size_t>((c.length - 0.03) * 48000));
        // The tone to its clip's end, then silence.
        double loud = 0, after = 0;
        for (std::size_t i = 4800; i < 43200; ++i) loud = std::max(loud, double(std::fabs(heard[i])));
        for (std::size_t i = 52800; i < heard.size(); ++i) after = std::max(after, double(std::fabs(heard[i])));
        EXPECT_GT(loud, 0.05);
        EXPECT_LT(after, 0.01);
    }
}

TEST(ExportEndToEnd, AnHDRSequenceBecomesHEVCMain10WithHLGTags) {
    if (!av::MediaWriter::hevcTakesTenBit()) GTEST_SKIP() << "no 10-bit HEVC encoder";
    TwoTrackEdit edit(0.5);
    edit.media.project.hdr = true;
    test::TempDir dir;
    ExportSettings settings;  // H.264 chosen
    settings.includeAudio = false;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, dir.str("hdr.mp4"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;
    const auto probed = test::probe(dir.str("hdr.mp4"));
    const auto video = test::streamOf(probed, "video");
    EXPECT_EQ(video.value("codec_name", ""), "hevc");
    EXPECT_EQ(video.value("profile", ""), "Main 10");
    EXPECT_EQ(video.value("pix_fmt", ""), "yuv420p10le");
    EXPECT_EQ(video.value("color_primaries", ""), "bt2020");
    EXPECT_EQ(video.value("color_transfer", ""), "arib-std-b67");
    EXPECT_EQ(video.value("color_space", ""), "bt2020nc");
    EXPECT_FALSE(test::streamOf(probed, "audio").contains("codec_name")) << "sound off: no sound stream";
}

TEST(ExportEndToEnd, SetUpFailuresAreReportedNotDone) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(Project&, ExportSettings&)> change;
        std::string url;
        std::string message;
    };
    const Case cases[] = {
        {"a WAV of a timeline without sound",
         [](Project& p, ExportSettings& s) {
             p.clips.eraseIf([](const Clip& c) { return c.kind == ClipKind::audio; });
             s.format = ExportSettings::Format::wav;
         },
         dir.str("a.wav"), "There's no audio on the timeline."},
        {"a range holding no clips",
         [](Project& p, ExportSettings& s) {
             p.inPoint = 10, p.outPoint = 12;
             s.rangeOnly = true;
         },
         dir.str("b.mp4"), "The timeline is empty."},
    };
    for (const Case& c : cases) {
        TwoTrackEdit edit;
        ExportSettings settings;
        c.change(edit.media.project, settings);
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, c.url);
        EXPECT_EQ(state, Exporter::State::failed(c.message)) << c.what;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.url))) << c.what;
    }
}

// Setting an export up (its composition built, the file opened, the encoder
// started) is left to a worker: the call returns with the exporter running
// and no job yet, the window free. A cancel in that time ends the export
// idle, and neither the file nor the partial one the set-up opened is left.
// Let alone, the same export writes its file.
TEST(ExportEndToEnd, TheSetUpIsLeftToAWorkerAndACancelMeanwhileLeavesNoFile) {
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled while set up" : "let alone");
        TwoTrackEdit edit(0.5);
        test::TempDir dir;
        Exporter exporter;
        exporter.start(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("cut.mp4"));
        EXPECT_EQ(exporter.state().kind, Kind::running);
        EXPECT_FALSE(exporter.job()) << "set up on the main thread";
        if (cancelled) exporter.setMeasuringCancelled(true);
        ASSERT_TRUE(test::waitUntil([&] { return exporter.state().kind != Kind::running; }));
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (cancelled) {
            EXPECT_EQ(exporter.state(), Exporter::State::idle());
            EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        } else {
            EXPECT_EQ(exporter.state(), Exporter::State::done(dir.str("cut.mp4")));
            EXPECT_EQ(left, QStringList{"cut.mp4"});
        }
    }
}

// A folder that is gone (or is a file) fails the export with a message that
// names the folder and says what to do, for a movie, a sound file and an
// FCPXML document.
TEST(ExportEndToEnd, AFolderThatCannotBeWrittenFailsTheExport) {
    test::TempDir dir;
    test::writeFile(dir.file("Notes"), "a file, not a folder");
    struct Case {
        const char* what;
        std::string url;
        ExportSettings::Format format;
        std::string message;
    };
    const Case cases[] = {
        {"a movie into a missing folder", dir.str("missing/Exports/cut.mp4"), ExportSettings::Format::mp4,
         "The folder \u201CExports\u201D can't be found. Choose another folder and export again."},
        {"a sound file into a missing folder", dir.str("Gone/cut.wav"), ExportSettings::Format::wav,
         "The folder \u201CGone\u201D can't be found. Choose another folder and export again."},
        {"a movie into a file", dir.str("Notes/cut.mp4"), ExportSettings::Format::mp4,
         "The folder \u201CNotes\u201D can't be found. Choose another folder and export again."},
        {"an FCPXML document into a missing folder", dir.str("Away/cut.fcpxml"), ExportSettings::Format::fcpxml,
         "The folder \u201CAway\u201D can't be found. Choose another folder and export again."},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Root writes into any folder, whatever its permissions say.
    if (::geteuid() != 0) {
        QDir().mkpath(dir.file("Locked"));
        QFile::setPermissions(dir.file("Locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        all.push_back({"a movie into a folder that can't be written to", dir.str("Locked/cut.mp4"),
                       ExportSettings::Format::mp4,
                       "The folder \u201CLocked\u201D can't be written to. Choose another folder and export again."});
    }
    for (const Case& c : all) {
        TwoTrackEdit edit(0.5);
        ExportSettings settings;
        settings.format = c.format;
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(), settings, c.url);
        EXPECT_EQ(state, Exporter::State::failed(c.message)) << c.what << ": " << state.message;
    }
}

TEST(ExportEndToEnd, ACancelledExportLeavesTheEarlierFileAsItWas) {
    TwoTrackEdit edit;
    test::TempDir dir;
    test::writeFile(dir.file("cut.mp4"), "the earlier export");
    Exporter exporter;
    exporter.start(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("cut.mp4"));
    ASSERT_EQ(exporter.state().kind, Kind::running);
    // The job is set up on a worker.
    ASSERT_TRUE(test::waitUntil([&] { return exporter.job() || exporter.state().kind != Kind::running; }));
    ASSERT_TRUE(exporter.job());
    ExportJob* job = exporter.job();
    exporter.start(edit.media.project, edit.media.inputs(), ExportSettings{}, dir.str("other.mp4"));
    EXPECT_EQ(exporter.job(), job) << "a start while running changes nothing";
    exporter.job()->cancel();
    ASSERT_TRUE(test::waitUntil([&] { return exporter.state().kind != Kind::running; }));
    EXPECT_EQ(exporter.state(), Exporter::State::idle()) << "a cancel is no failure";
    QFile earlier(dir.file("cut.mp4"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "the earlier export");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no partial file left";
}

TEST(ExportEndToEnd, AFinishedExportReplacesTheEarlierFile) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    test::writeFile(dir.file("cut.wav"), "the earlier export");
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, edit.media.project, edit.media.inputs(),
                                           ExportPreset(ExportPreset::audioOnly).settings(edit.media.project),
                                           dir.str("cut.wav"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;
    EXPECT_EQ(test::streamOf(test::probe(dir.str("cut.wav")), "audio").value("codec_name", ""), "pcm_s24le");
    EXPECT_FALSE(exporter.reached()) << "no target, no measurement";
}

TEST(ExportEndToEnd, ATargetWithSoundOffSkipsLevelling) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    ExportSettings settings;
    settings.loudness = -14;
    settings.includeAudio = false;
    Exporter exporter;
    exporter.start(edit.media.project, edit.media.inputs(), settings, dir.str("quiet.mp4"));
    ASSERT_TRUE(test::waitUntil([&] { return exporter.job() || exporter.state().kind != Kind::running; }));
    ASSERT_TRUE(exporter.job()) << "straight to writing, no measuring first";
    EXPECT_EQ(exporter.tailSeconds(), 0) << "the mix was measured";
    EXPECT_FALSE(exporter.job()->hasSound());
    ASSERT_TRUE(test::waitUntil([&] { return exporter.state().kind != Kind::running; }));
    EXPECT_EQ(exporter.state().kind, Kind::done);
    EXPECT_FALSE(exporter.reached());
}

// A disk without room for the document: the export fails, and the earlier
// document stays as it was.
TEST(ExportEndToEnd, AnFCPXMLDocumentTheDiskHasNoRoomForFailsAndKeepsTheEarlierOne) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    test::writeFile(dir.file("cut.fcpxml"), "the earlier export");
    ExportSettings settings = ExportPreset(ExportPreset::finalCut).settings(edit.media.project);
    Exporter exporter;
    {
        test::FileSizeLimit full(64);
        exporter.start(edit.media.project, edit.media.inputs(), settings, dir.str("cut.fcpxml"));
    }
    EXPECT_EQ(exporter.state().kind, Exporter::State::failed("").kind) << exporter.state().message;
    QFile file(dir.file("cut.fcpxml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the earlier export");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cut.fcpxml"});
}

TEST(ExportEndToEnd, FCPXMLIsWrittenAtOnceAndReadsBackWithEveryClip) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    test::writeFile(dir.file("cut.fcpxml"), "the earlier export");
    ExportSettings settings = ExportPreset(ExportPreset::finalCut).settings(edit.media.project);
    settings.loudness = -14;  // never measured for a document
    Exporter exporter;
    exporter.start(edit.media.project, edit.media.inputs(), settings, dir.str("cut.fcpxml"));
    EXPECT_EQ(exporter.state(), Exporter::State::done(dir.str("cut.fcpxml"))) << exporter.state().message;
    EXPECT_DOUBLE_EQ(exporter.progress(), 1);
    EXPECT_FALSE(exporter.job());
    EXPECT_FALSE(exporter.reached());

    QFile file(dir.file("cut.fcpxml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int clips = 0, titles = 0;
    QString projectName;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"asset-clip") ++clips;
        if (xml.name() == u"title") ++titles;
        if (xml.name() == u"project") projectName = xml.attributes().value("name").toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(clips, 2) << "two pictures, each carrying its linked sound";
    EXPECT_EQ(projectName, "cut") << "named after the file";
}

// A reversed sound clip whose reversed sound is not made yet: the export
// makes it first (in the app data folder of the test).
class ReversedSoundExport : public ::testing::Test {
protected:
    ReversedSoundExport() {
        setAppDataDirForTesting(data.path());
        edit.media.project.clips.mutateWhere([](const Clip& c) { return c.kind == ClipKind::audio; },
                                             [](Clip& c) { c.reversed = true; });
        EXPECT_TRUE(edit.media.store.needsReversedAudio(edit.media.project));
        QObject::connect(&exporter, &Exporter::stateChanged, [this] { states.push_back(exporter.state().kind); });
    }
    ~ReversedSoundExport() override {
        // Sound jobs still running end before the folder goes.
        test::waitUntil([this] { return !edit.media.store.needsReversedAudio(edit.media.project); }, 60);
        setAppDataDirForTesting({});
    }
    test::TempDir data, dir;
    TwoTrackEdit edit{0.5};
    Exporter exporter;
    std::vector<Kind> states;
};

TEST_F(ReversedSoundExport, TheSoundIsPreparedFirstThenExported) {
    exporter.start(edit.media.project, edit.media.inputs(), ExportPreset(ExportPreset::audioOnly).settings(edit.media.project),
                   dir.str("mix.wav"));
    EXPECT_EQ(exporter.state().kind, Kind::running);
    EXPECT_FALSE(exporter.job()) << "preparing, not writing yet";
    ASSERT_TRUE(test::waitUntil([&] { return exporter.state().kind != Kind::running; }));
    EXPECT_EQ(exporter.state().kind, Kind::done) << exporter.state().message;
    EXPECT_EQ(states, (std::vector<Kind>{Kind::running, Kind::idle, Kind::running, Kind::done}));
    EXPECT_FALSE(edit.media.store.needsReversedAudio(edit.media.project));
    EXPECT_TRUE(QFile::exists(dir.file("mix.wav")));
}

TEST_F(ReversedSoundExport, CancellingDuringPreparationExportsNothing) {
    exporter.start(edit.media.project, edit.media.inputs(), ExportPreset(ExportPreset::audioOnly).settings(edit.media.project),
                   dir.str("mix.wav"));
    exporter.setMeasuringCancelled(true);
    ASSERT_TRUE(test::waitUntil([&] { return exporter.state().kind != Kind::running; }));
    EXPECT_EQ(exporter.state(), Exporter::State::idle());
    EXPECT_FALSE(QFile::exists(dir.file("mix.wav")));
}

TEST(ExportJobSetUp, StreamsFollowTheFormat) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    auto build = [&](bool video, bool audio) {
        auto built = CompositionBuilder::build(edit.media.project, edit.media.inputs(), QSizeF(320, 180), video, audio,
                                               std::nullopt, false, true);
        EXPECT_TRUE(built);
        return *built;
    };
    ExportSettings wav;
    wav.format = ExportSettings::Format::wav;
    ExportJob sound(build(false, true), wav, QSize(320, 180), 30, dir.str("a.wav"), 0, std::nullopt);
    EXPECT_FALSE(sound.hasPicture());
    EXPECT_TRUE(sound.hasSound());
    EXPECT_FALSE(sound.processing()) << "0 dB and no ceiling: the sound goes straight through";
    ExportJob levelled(build(true, true), ExportSettings{}, QSize(320, 180), 30, dir.str("b.mp4"), 2, -1.5);
    EXPECT_TRUE(levelled.hasPicture());
    EXPECT_TRUE(levelled.processing());
    EXPECT_NE(levelled.partialPath(), levelled.url());
    EXPECT_EQ(QFileInfo(QString::fromStdString(levelled.partialPath())).dir(),
              QFileInfo(QString::fromStdString(levelled.url())).dir());
    // Jobs let go without running leave no file behind.
}

// A SIGKILL leaves an export's partial file behind; the next export set up in
// that folder takes it away, and leaves the files of exports still writing.
TEST(ExportJobSetUp, SettingUpSweepsWhatKilledExportsLeftAndKeepsThoseStillWriting) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    auto build = [&] {
        auto built = CompositionBuilder::build(edit.media.project, edit.media.inputs(), QSizeF(320, 180), true, true,
                                               std::nullopt, false, true);
        EXPECT_TRUE(built);
        return *built;
    };
    const QString left = dir.file(".old.mp4.part-DEADBEEF");  // no writer holds it any more
    test::writeFile(left, "half a movie");
    ExportJob first(build(), ExportSettings{}, QSize(320, 180), 30, dir.str("a.mp4"), 0, std::nullopt);
    EXPECT_FALSE(QFile::exists(left));
    const QString firstPart = QString::fromStdString(first.partialPath());
    EXPECT_TRUE(QFile::exists(firstPart));
    ExportJob second(build(), ExportSettings{}, QSize(320, 180), 30, dir.str("b.mp4"), 0, std::nullopt);
    sweepStaleParts(dir.str());
    EXPECT_TRUE(QFile::exists(firstPart));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(second.partialPath())));
}

// The progress tells the pictures written apart from those the encoder has
// been handed and holds (it looks ahead over them, and codes several at once),
// and those from the pictures rendered for it: each figure at or past the one
// before, and none going back.
TEST(ExportJobSetUp, TheProgressTellsThePicturesWrittenFromThoseTheEncoderHolds) {
    TwoTrackEdit edit;
    test::TempDir dir;
    auto built = CompositionBuilder::build(edit.media.project, edit.media.inputs(), QSizeF(320, 180), true, true,
                                           std::nullopt, false, true);
    ASSERT_TRUE(built);
    ExportJob job(std::move(*built), ExportSettings{}, QSize(320, 180), 30, dir.str("held.mp4"), 0, std::nullopt);
    std::mutex lock;
    struct Report {
        double written, handed, rendered;
    };
    std::vector<Report> reports;
    std::atomic<bool> ended{false};
    std::optional<ExportError> error;
    job.run(
        [&](double written, double handed, double rendered) {
            std::lock_guard hold(lock);
            reports.push_back({written, handed, rendered});
        },
        [&](std::optional<ExportError> e) {
            error = std::move(e);
            ended = true;
        });
    ASSERT_TRUE(test::waitUntil([&] { return ended.load(); }));
    ASSERT_FALSE(error) << error->message;
    std::lock_guard hold(lock);
    ASSERT_GE(reports.size(), 10u);
    double most = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto [written, handed, rendered] = reports[i];
        EXPECT_GE(handed, written) << "report " << i;
        EXPECT_GE(rendered, handed) << "report " << i;
        EXPECT_LE(rendered, 1) << "report " << i;
        if (i > 0) {
            EXPECT_GT(written, reports[i - 1].written) << "report " << i;
            EXPECT_GE(handed, reports[i - 1].handed) << "report " << i;
            EXPECT_GE(rendered, reports[i - 1].rendered) << "report " << i;
        }
        most = std::max(most, handed - written);
    }
    // The encoder holds a good many pictures at a time: a tenth of a second
    // at the least.
    EXPECT_GT(most * edit.duration(), 0.1);
}

// The full-range grey of the centre of each exported picture, decoded by ffmpeg.
std::vector<int> centreGreys(const QString& path, int width, int height) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(120000);
    const QByteArray bytes = p.readAllStandardOutput();
    const qsizetype size = static_cast<qsizetype>(width) * height;
    std::vector<int> out;
    for (qsizetype at = 0; at + size <= bytes.size(); at += size)
        out.push_back(static_cast<unsigned char>(bytes[at + (height / 2) * width + width / 2]));
    return out;
}

// Clips of movies whose streams start late (a camcorder's transport stream, a
// Matroska file whose picture starts after its sound) export the pictures and
// sound of their source times: each beep (MediaFixtures::beepMovie) with the
// frame the file beeps at.
TEST(ExportEndToEnd, ClipsOfMoviesThatStartLateExportTheirOwnFramesInSync) {
    test::OpenedMedia media;
    Project& p = media.project;
    p.width = 320;
    p.height = 180;
    p.fps = 30;
    auto& fixtures = test::MediaFixtures::shared();
    const MediaAsset ts = media.open(fixtures.beepMovie("camcorder.ts", {"-f", "mpegts"}, "aac"));
    const MediaAsset late = media.open(fixtures.beepMovie("late-picture.mkv", {}, "pcm_s16le", 0.5));
    const Uuid v1 = p.videoTracks.get()[0].id, a1 = p.audioTracks.get()[0].id;
    // 1 s of the transport stream from its frame 15, then 1.5 s of the
    // Matroska file from 0.2 s, 0.3 s before its first picture.
    std::vector<Clip> clips{
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = ts.id, .start = 0, .duration = 1, .sourceStart = 0.5},
        Clip{.trackID = v1, .kind = ClipKind::video, .assetID = late.id, .start = 1, .duration = 1.5, .sourceStart = 0.2}};
    for (std::size_t i = 0; i < 2; ++i) clips.push_back(test::linkedSound(clips[i], a1));
    p.clips = clips;
    test::TempDir dir;
    ExportSettings settings;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, p, media.inputs(), settings, dir.str("late.mp4"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;

    const std::vector<int> greys = centreGreys(QString::fromStdString(dir.str("late.mp4")), 320, 180);
    ASSERT_GE(greys.size(), 74u);
    // Matroska keeps whole milliseconds: its frame n is stamped 0.5 + n / 30
    // rounded to one, up to half a millisecond after the frame starts, and
    // shows from its start.
    const auto matroskaFrameAt = [](double source) {
        int n = 0;
        while (std::round((0.5 + (n + 1) / 30.0) * 1000) / 1000 <= source + 0.0005 + 1e-9) ++n;
        return n;
    };
    for (int k = 0; k < 74; ++k) {
        // Timeline frame k: the stream's frame 15 + k, then the held first
        // picture of the Matroska file until 1.3 s, then its frames.
        const int expected = k < 30 ? 15 + k : matroskaFrameAt(0.2 + (k - 30) / 30.0);
        EXPECT_EQ(test::MediaFixtures::frameOfGrey(greys[static_cast<std::size_t>(k)]), expected) << "timeline frame " << k;
    }
    // Beeps at source 1 s of each: 0.5 s and 1.8 s into the timeline.
    const std::vector<float> sound = test::monoSound(QString::fromStdString(dir.str("late.mp4")));
    float loudest = 0;
    for (float v : sound) loudest = std::max(loudest, std::fabs(v));
    ASSERT_GT(loudest, 0.01f);
    std::vector<double> onsets;
    for (std::size_t i = 0; i < sound.size(); ++i)
        if (std::fabs(sound[i]) > 0.3f * loudest && (onsets.empty() || static_cast<double>(i) / 48000 > onsets.back() + 0.5))
            onsets.push_back(static_cast<double>(i) / 48000);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_NEAR(onsets[0], 0.5, 0.012) << "with the stream's frame 30";
    EXPECT_NEAR(onsets[1], 1.8, 0.012) << "with the Matroska file's frame 15";
}

// A movie of `rate` fps whose frame n is a flat grey of luma lumaBase + 3n.
QString lumaRamp(const QString& name, const QString& rate, int lumaBase) {
    return test::MediaFixtures::shared().make(
        name, {"-f", "lavfi", "-i",
               QString("nullsrc=s=64x36:r=%1:d=1,format=yuv420p,geq=lum='%2+3*N':cb=128:cr=128").arg(rate).arg(lumaBase),
               "-c:v", "libx264", "-qp", "0", "-g", "15", "-pix_fmt", "yuv420p"});
}

// An NTSC sequence's pictures stay on the frames its clips are laid on, a
// hundred seconds in as at its start: after a 3,000-frame gap the exported
// frame on a cut is the incoming clip's first picture, the next two its
// second and third (not its first again), and the frame before is the
// outgoing clip's last; the file has a picture for every frame of the
// sequence, stamped at the exact NTSC rate.
TEST(ExportEndToEnd, FarIntoAnNtscSequenceTheExportedFramesFromACutAreTheIncomingClipsFirstOnes) {
    struct Case {
        double fps;
        const char* rate;
        const char* stamped;  // ffprobe's frame rate of the written pictures
    };
    const auto greyOfLuma = [](int luma) { return (luma - 16) * 255.0 / 219; };
    // And a rate of neither kind a project file may hold, which keeps its own.
    for (const Case c : {Case{29.97, "30000/1001", "30000/1001"}, Case{23.976, "24000/1001", "24000/1001"},
                         Case{12.5, "25/2", "25/2"}}) {
        test::OpenedMedia media;
        Project& p = media.project;
        p.width = 64;
        p.height = 36;
        p.fps = c.fps;
        const MediaAsset a = media.open(lumaRamp(QString("ntsc-out-%1.mov").arg(c.fps), c.rate, 40));
        const MediaAsset b = media.open(lumaRamp(QString("ntsc-in-%1.mov").arg(c.fps), c.rate, 130));
        const Uuid v1 = p.videoTracks.get()[0].id;
        const int cut = 3000;
        p.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = (cut - 3) / c.fps,
                        .duration = 3 / c.fps},
                   Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = cut / c.fps, .duration = 10 / c.fps}};
        test::TempDir dir;
        const std::string path = dir.str("far.mp4");
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, p, media.inputs(), ExportSettings{}, path);
        ASSERT_EQ(state.kind, Kind::done) << state.message;

        const std::vector<int> greys = centreGreys(QString::fromStdString(path), 64, 36);
        EXPECT_EQ(greys.size(), static_cast<std::size_t>(cut + 10)) << c.fps << " fps: a picture for every frame";
        ASSERT_GE(greys.size(), static_cast<std::size_t>(cut + 3));
        for (int j = -1; j <= 2; ++j) {
            const double expected = j < 0 ? greyOfLuma(40 + 3 * 2) : greyOfLuma(130 + 3 * j);
            EXPECT_NEAR(greys[static_cast<std::size_t>(cut + j)], expected, 1.5) << c.fps << " fps, frame " << cut + j;
        }
        const auto streams = test::probe(path)["streams"];
        for (const auto& stream : streams) {
            if (stream.value("codec_type", "") == "video") {
                EXPECT_EQ(stream.value("r_frame_rate", ""), c.stamped) << c.fps << " fps";
            }
        }
    }
}

// A phone's movie of variable frame rate (every seventh frame dropped, the
// others' times a few milliseconds off the 30 fps grid) flashes white and beeps
// together every 10 s for a minute; exported whole, each flash comes with its
// beep, at the time the file has it, to the end: no drift of picture against
// sound.
TEST(ExportEndToEnd, AVariableFrameRateMovieStaysInSyncWithItsSoundForAMinute) {
    const QString when = "lt(mod(t\\,10)\\,0.2)*gte(t\\,5)";
    const QString phone = test::MediaFixtures::shared().make(
        "variable-rate.mp4",
        {"-f", "lavfi", "-i",
         QString("color=black:size=64x36:rate=30:duration=60,drawbox=x=0:y=0:w=64:h=36:color=white:t=fill:enable='%1',"
                 "settb=1/90000,select='not(eq(mod(n\\,7)\\,3))',setpts='PTS+0.004*sin(N)/TB'")
             .arg(when),
         "-f", "lavfi", "-i", QString("aevalsrc=exprs=if(%1\\,0.5*sin(2*PI*1000*t)\\,0):s=48000:d=60").arg(when), "-fps_mode",
         "vfr", "-enc_time_base", "-1", "-video_track_timescale", "90000", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    ASSERT_FALSE(phone.isEmpty());
    test::OpenedMedia media;
    Project& p = media.project;
    p.width = 64;
    p.height = 36;
    p.fps = 30;
    const MediaAsset asset = media.open(phone);
    ASSERT_NEAR(asset.duration, 60, 0.1);
    Clip picture{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = 0, .duration = 59.5,
                 .sourceStart = 0};
    const Clip sound = test::linkedSound(picture, p.audioTracks.get()[0].id);
    p.clips = std::vector<Clip>{picture, sound};
    test::TempDir dir;
    Exporter exporter;
    const auto state = test::exportAndWait(exporter, p, media.inputs(), ExportSettings{}, dir.str("phone.mp4"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;

    const QString out = QString::fromStdString(dir.str("phone.mp4"));
    const std::vector<int> greys = centreGreys(out, 64, 36);
    ASSERT_GE(greys.size(), 1780u);
    std::vector<double> flashes;
    for (std::size_t k = 1; k < greys.size(); ++k)
        if (greys[k] > 128 && greys[k - 1] <= 128) flashes.push_back(static_cast<double>(k) / 30);
    const std::vector<float> mono = test::monoSound(out);
    std::vector<double> beeps;
    for (std::size_t i = 0; i < mono.size(); ++i)
        if (std::fabs(mono[i]) > 0.1f && (beeps.empty() || static_cast<double>(i) / 48000 > beeps.back() + 1))
            beeps.push_back(static_cast<double>(i) / 48000);
    ASSERT_EQ(flashes.size(), 5u);
    ASSERT_EQ(beeps.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const double at = 10.0 * static_cast<double>(i + 1);
        EXPECT_NEAR(beeps[i], at, 0.01) << "beep " << i;
        // The flash's first frame was dropped or not: it shows on the frame
        // that starts at its time, or the one after.
        EXPECT_GE(flashes[i], at - 1.0 / 30 - 0.005) << "flash " << i;
        EXPECT_LE(flashes[i], at + 2.0 / 30 + 0.005) << "flash " << i;
    }
}

// The first picture of a movie as ffmpeg shows it (turned upright by its
// display matrix), as RGB rows of `width` × `height`.
QByteArray firstPictureRgb(const QString& path, int width, int height) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-frames:v", "1", "-vf", QString("scale=%1:%2").arg(width).arg(height), "-f",
                       "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Phone movies stored landscape with a display matrix that turns them a
// quarter or half turn export upright, at their displayed size, as ffmpeg
// itself turns them: a red and a blue corner mark where they are shown.
TEST(ExportEndToEnd, PhoneMoviesTurnedByTheirDisplayMatrixExportUpright) {
    auto& fixtures = test::MediaFixtures::shared();
    const QString stored = fixtures.make(
        "corners.mp4", {"-f", "lavfi", "-i",
                        "color=black:size=320x180:rate=30:duration=1,drawbox=x=0:y=0:w=80:h=45:color=red:t=fill,"
                        "drawbox=x=240:y=0:w=80:h=45:color=blue:t=fill",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(stored.isEmpty());
    for (const int rotate : {90, 180, 270}) {
        SCOPED_TRACE(rotate);
        const QString turned =
            fixtures.make(QString("corners-%1.mp4").arg(rotate), {"-i", stored, "-c", "copy", "-metadata:s:v:0", QString("rotate=%1").arg(rotate)});
        ASSERT_FALSE(turned.isEmpty());
        const int width = rotate == 180 ? 320 : 180, height = rotate == 180 ? 180 : 320;
        test::OpenedMedia media;
        Project& p = media.project;
        p.width = width;
        p.height = height;
        p.fps = 30;
        const MediaAsset asset = media.open(turned);
        EXPECT_EQ(asset.width, width);
        EXPECT_EQ(asset.height, height);
        p.clips = std::vector<Clip>{Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video, .assetID = asset.id,
                                         .start = 0, .duration = 1, .sourceStart = 0}};
        test::TempDir dir;
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, p, media.inputs(), ExportSettings{}, dir.str("upright.mp4"));
        ASSERT_EQ(state.kind, Kind::done) << state.message;

        const QByteArray ours = firstPictureRgb(QString::fromStdString(dir.str("upright.mp4")), width, height);
        const QByteArray theirs = firstPictureRgb(turned, width, height);
        ASSERT_EQ(ours.size(), width * height * 3);
        ASSERT_EQ(theirs.size(), width * height * 3);
        // Each corner, a little inside it, shows what ffmpeg shows there.
        for (const auto& [x, y] : {std::pair{8, 8}, std::pair{width - 9, 8}, std::pair{8, height - 9}, std::pair{width - 9, height - 9}}) {
            const int at = 3 * (y * width + x);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(static_cast<unsigned char>(ours[at + c]), static_cast<unsigned char>(theirs[at + c]), 40)
                    << "corner " << x << "," << y << " channel " << c;
        }
    }
}

TEST(ExportCommand, ExportsAProjectFileWithAPreset) {
    TwoTrackEdit edit(0.5);
    test::TempDir dir;
    const QString project = dir.file("edit.quillframe");
    test::writeFile(project, SavedDocument{SavedDocument::kVersion, edit.media.project}.encodePretty());
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* codec;
    } cases[] = {
        {{project, dir.file("out.wav"), "--preset", "audio_only"}, 0, "pcm_s24le"},
        {{project, dir.file("out.mp4")}, 0, "h264"},
        {{project, dir.file("x.mp4"), "--preset", "youtube_8k"}, 2, nullptr},
        {{project}, 2, nullptr},
        {{dir.file("missing.quillframe"), dir.file("y.mp4")}, 1, nullptr},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(QF_APP_EXECUTABLE, QStringList{"--export"} + c.arguments);
        ASSERT_TRUE(process.waitForFinished(180000)) << c.arguments.join(' ').toStdString();
        const QString log = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString() << "\n" << log.toStdString();
        if (!c.codec) continue;
        EXPECT_TRUE(log.contains("EXPORT DONE")) << log.toStdString();
        EXPECT_TRUE(log.contains("EXPORT PROGRESS")) << log.toStdString();
        const auto probed = test::probe(c.arguments[1].toStdString());
        EXPECT_EQ(test::streamOf(probed, c.codec == std::string("h264") ? "video" : "audio").value("codec_name", ""),
                  c.codec);
    }
}

// The level of one frequency over a stretch of a mono sound, in dB (Goertzel).
double toneLevelDB(const std::vector<float>& sound, double hz, double from, double to) {
    const std::size_t first = static_cast<std::size_t>(from * 48000), last = static_cast<std::size_t>(to * 48000);
    const double k = 2 * std::cos(2 * M_PI * hz / 48000);
    double s1 = 0, s2 = 0;
    for (std::size_t i = first; i < last && i < sound.size(); ++i) {
        const double s0 = sound[i] + k * s1 - s2;
        s2 = s1, s1 = s0;
    }
    const double n = static_cast<double>(last - first);
    const double power = (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n);
    return 10 * std::log10(std::max(power, 1e-20));
}

// A bed on A2 ducking under a voice-like tone on A1, exported from the command
// line by a program that has never seen the media: the ducking is measured on
// waveforms that are only being read as the export starts.
TEST(ExportCommand, AFirstExportDucksATrackUnderTheOneItNames) {
    test::OpenedMedia media;
    Project& p = media.project;
    const MediaAsset voice = media.open(test::MediaFixtures::shared().make(
        "duck-voice-200.wav", {"-f", "lavfi", "-i", "sine=frequency=200:sample_rate=48000:duration=60", "-ac", "2"}));
    const MediaAsset bed = media.open(test::MediaFixtures::shared().make(
        "duck-bed-3000.wav", {"-f", "lavfi", "-i", "sine=frequency=3000:sample_rate=48000:duration=6", "-ac", "2"}));
    Track& a1 = p.audioTracks.at(0);
    Track& a2 = p.audioTracks.at(1);
    p.clips = std::vector<Clip>{
        Clip{.trackID = a1.id, .kind = ClipKind::audio, .assetID = voice.id, .start = 2, .duration = 2},
        Clip{.trackID = a2.id, .kind = ClipKind::audio, .assetID = bed.id, .start = 0, .duration = 6}};
    test::TempDir dir;
    for (const double duckDB : {-20.0, -6.0}) {
        Project ducked = p;
        ducked.audioTracks.at(1).duckUnder = ducked.audioTracks.at(0).id;
        ducked.audioTracks.at(1).duckDB = duckDB;
        const QString tag = QString::number(-duckDB);
        const QString project = dir.file("duck" + tag + ".quillframe");
        const QString out = dir.file("duck" + tag + ".wav");
        test::writeFile(project, SavedDocument{SavedDocument::kVersion, ducked}.encodePretty());
        test::TempDir home;  // no waveform of either file is on disk yet
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.file("config"));
        env.insert("XDG_DATA_HOME", home.file("data"));
        env.insert("XDG_CACHE_HOME", home.file("cache"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        process.setProcessEnvironment(env);
        process.start(QF_APP_EXECUTABLE, {"--export", project, out});
        ASSERT_TRUE(process.waitForFinished(180000));
        ASSERT_EQ(process.exitCode(), 0) << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
        const std::vector<float> sound = test::monoSound(out);
        const double open = toneLevelDB(sound, 3000, 0.5, 1.5);
        const double under = toneLevelDB(sound, 3000, 2.5, 3.5);
        const double after = toneLevelDB(sound, 3000, 5, 6);
        EXPECT_NEAR(under - open, duckDB, 0.5) << "the bed under the voice, duckDB " << duckDB;
        EXPECT_NEAR(after - open, 0, 0.5) << "the bed after the voice, duckDB " << duckDB;
    }
}

}  // namespace
}  // namespace qf
