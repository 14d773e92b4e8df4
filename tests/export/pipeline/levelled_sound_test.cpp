// Levelled exports of sound made by other programs (a General-MIDI song
// played by fluidsynth, espeak-ng speech), read back by ffmpeg's EBU R128
// filter: each file lands at its loudness target and under the true-peak
// ceiling of its kind, AAC movies included, whose encoder lifts some of the
// peaks the limiter held.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include "export/export_settings.h"
#include "export_fixture.h"
#include "support/talk_media.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using Kind = Exporter::State::Kind;

// A loud song: drums, bass and held chords, pushed into the soundfont's top.
QString loudSong() {
    auto& fx = test::MediaFixtures::shared();
    const QString path = fx.folder() + "/levelled-loud-song.wav";
    if (QFile::exists(path)) return path;
    return test::song(path, 10, 120, 1.2);
}

// Speech at espeak-ng's own 22.05 kHz, mono.
QString speech() {
    auto& fx = test::MediaFixtures::shared();
    const QString path = fx.folder() + "/levelled-speech.wav";
    if (QFile::exists(path)) return path;
    QProcess p;
    p.start("espeak-ng", {"-w", path, "The quick brown fox jumps over the lazy dog. A levelled export lands this "
                                      "voice at the asked loudness, under the ceiling of its file."});
    return p.waitForFinished(60000) && p.exitCode() == 0 ? path : QString();
}

TEST(LevelledSound, EachFileLandsOnTargetUnderItsCeilingAsFfmpegReadsIt) {
    const QString song = loudSong(), voice = speech();
    QF_NEED_MADE(!song.isEmpty(), test::canPlaySongs(), "fluidsynth with a General-MIDI soundfont");
    QF_NEED_MADE(!voice.isEmpty(), test::canSpeak(), "espeak-ng");
    struct Case {
        QString sound;
        const char* file;
        double target;
    } cases[] = {
        {song, "song-14.mp4", -14}, {song, "song-16.mp4", -16}, {song, "song-14.wav", -14},
        {voice, "voice-14.mp4", -14}, {voice, "voice-20.mov", -20},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::OpenedMedia media;
        Project& p = media.project;
        p.width = 320, p.height = 180, p.fps = 30;
        const MediaAsset a = media.open(c.sound);
        p.clips = std::vector<Clip>{Clip{.trackID = p.audioTracks.get()[0].id, .kind = ClipKind::audio, .assetID = a.id,
                                         .start = 0, .duration = a.duration, .sourceStart = 0}};
        const QString name(c.file);
        ExportSettings settings;
        if (name.endsWith(".wav")) settings = ExportPreset(ExportPreset::audioOnly).settings(p);
        if (name.endsWith(".mov")) settings = ExportPreset(ExportPreset::proRes).settings(p);
        settings.loudness = c.target;
        Exporter exporter;
        const auto state = test::exportAndWait(exporter, p, media.inputs(), settings, dir.str(name));
        ASSERT_EQ(state.kind, Kind::done) << state.message;
        const auto r128 = test::ebur128(dir.str(name));
        ASSERT_TRUE(r128);
        EXPECT_NEAR(r128->integrated, c.target, 0.2);
        EXPECT_LE(r128->truePeak, Exporter::ceiling(settings));
        // Our own reading of the written file agrees; 24-bit rounding of a
        // sample at the ceiling may lift it by a few millionths of a decibel.
        ASSERT_TRUE(exporter.reached());
        EXPECT_LE(exporter.reached()->truePeakDB, Exporter::ceiling(settings) + 0.01);
    }
}

}  // namespace
}  // namespace qf
