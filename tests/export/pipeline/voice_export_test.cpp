// Voice isolation in exports: a clip with its voice isolated at full amount
// leaves as its voice stem, made by the analysis pipeline before the sound is
// written, both from the exporter and from the command line.

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "analysis/audio_enhancer.h"
#include "editor/saved_document.h"
#include "export/export_settings.h"
#include "export_fixture.h"
#include "platform/av/audio_reader.h"
#include "platform/core/app_paths.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using Kind = Exporter::State::Kind;

// Speech with a second of silence either side, over a steady pink hiss.
QString noisySpeech() {
    auto& fx = test::MediaFixtures::shared();
    const QString raw = fx.folder() + "/export-speech-raw.wav";
    // The raw speech stays in the shared fixture folder and is made only when missing, so
    // espeak-ng need not run again for a second test.
    if (!QFile::exists(raw)) {
        QProcess espeak;
        espeak.start("espeak-ng", {"-s", "150", "-w", raw, "Voice isolation keeps the words and drops the hiss."});
        EXPECT_TRUE(espeak.waitForFinished(60000) && espeak.exitCode() == 0) << "espeak-ng failed";
    }
    // adelay puts one second of silence in front and apad adds one behind. amix ends with its
    // first input, the padded speech, so the 30 s of noise is cut to fit; normalize=0 keeps both
    // levels as they are instead of scaling them down. The fixed seed makes the hiss the same on
    // each run.
    return fx.make("export-noisy-speech.wav",
                   {"-i", raw, "-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.03:seed=5:sample_rate=48000:duration=30",
                    "-filter_complex",
                    "[0]aresample=48000,adelay=1000:all=1,apad=pad_dur=1[s];[s][1]amix=inputs=2:duration=first:normalize=0",
                    "-ac", "2", "-c:a", "pcm_s16le"});
}

// Mean power of (left + right) ÷ 2 between two times of a file's sound, in dB.
double powerDB(const QString& path, double from, double to) {
    auto file = av::MediaFile::open(path.toStdString());
    const av::TrackInfo* t = file ? file->firstTrack(av::MediaType::audio) : nullptr;
    EXPECT_TRUE(t) << path.toStdString();
    if (!t) return 0;
    av::AudioOutputSettings settings;
    settings.sampleRate = 48000;
    settings.channels = 2;
    auto reader = av::AudioReader::open(file, t->index, av::TimeRange::from(from, to), settings);
    EXPECT_TRUE(reader);
    if (!reader) return 0;
    double sum = 0;
    long n = 0;
    av::AudioBuffer b;
    while (reader->next(b)) {
        const float* f = b.floats();
        for (int i = 0; i < b.frames; ++i, ++n) sum += std::pow(0.5 * (f[2 * i] + f[2 * i + 1]), 2);
    }
    // A constant 0.1 in both channels has mean power 0.01, which is −20 dB. The added 1e-20 holds
    // digital silence at −200 dB instead of minus infinity, and the maximum with 1 avoids dividing
    // by zero when no frames were read.
    return 10 * std::log10(sum / std::max(n, 1L) + 1e-20);
}

// How far the hiss of the lead-in lies under the speech, in dB.
double hissUnderSpeech(const QString& path, double duration) {
    // The hiss is measured inside the silent first second and the speech between the two silent
    // ends, each window 0.2 s clear of the boundary. Speech at −25 dB over hiss at −45 dB gives
    // 20, so a larger result means less hiss. The duration must exceed 2.4 s for the speech window
    // to hold anything.
    return powerDB(path, 1.2, duration - 1.2) - powerDB(path, 0.2, 0.8);
}

class VoiceIsolationExport : public ::testing::Test {
protected:
    VoiceIsolationExport() {
        setAppDataDirForTesting(data.path());
        media.store.setEnhancer(&AudioEnhancer::render);
        const MediaAsset asset = media.open(noisySpeech());
        duration = asset.duration;
        Clip c{.trackID = media.project.audioTracks.get()[0].id, .kind = ClipKind::audio, .assetID = asset.id,
               .start = 0, .duration = duration, .sourceStart = 0};
        c.voiceIsolation = VoiceIsolation{.on = true, .amount = 100};
        media.project.clips = std::vector<Clip>{c};
    }
    ~VoiceIsolationExport() override {
        // This body runs before the members are destroyed, so the store and the data folder still
        // exist while a pending stem is finished; only then is the data folder override lifted.
        test::waitUntil([this] { return !media.store.needsEnhancedAudio(media.project); }, 60);
        setAppDataDirForTesting({});
    }
    test::TempDir data, dir;
    test::OpenedMedia media;
    double duration = 0;
};

TEST_F(VoiceIsolationExport, TheExportCarriesTheIsolatedVoice) {
    ASSERT_GT(duration, 3);
    const ExportSettings wav = ExportPreset(ExportPreset::audioOnly).settings(media.project);
    // The copy without isolation gives the baseline, and exporting it first leaves the stems
    // unmade for the check below.
    Project plain = media.project;
    plain.clips.at(0).voiceIsolation.reset();
    Exporter exporter;
    ASSERT_EQ(test::exportAndWait(exporter, plain, media.inputs(), wav, dir.str("plain.wav")).kind, Kind::done);
    const double before = hissUnderSpeech(dir.file("plain.wav"), duration);

    EXPECT_TRUE(media.store.needsEnhancedAudio(media.project));
    const auto state = test::exportAndWait(exporter, media.project, media.inputs(), wav, dir.str("voice.wav"));
    ASSERT_EQ(state.kind, Kind::done) << state.message;
    EXPECT_FALSE(media.store.needsEnhancedAudio(media.project)) << "the stems were made and installed first";
    const double after = hissUnderSpeech(dir.file("voice.wav"), duration);
    std::cout << "hiss under the speech: " << before << " dB plain, " << after << " dB isolated\n";
    // The limit is relative to the baseline: with 15 dB before, the isolated export must show more
    // than 25 dB.
    EXPECT_GT(after, before + 10);

    // The command line makes the stems the same way.
    const QString project = dir.file("voice.quillframe");
    test::writeFile(project, SavedDocument{SavedDocument::kVersion, media.project}.encodePretty());
    test::TempDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child process gets an empty data folder of its own, so it has to make the stems itself
    // and cannot pick up those the test has just made.
    env.insert("XDG_DATA_HOME", home.path());
    process.setProcessEnvironment(env);
    process.start(QF_APP_EXECUTABLE, {"--export", project, dir.file("command.wav"), "--preset", "audio_only"});
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString log = QString::fromLocal8Bit(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << log.toStdString();
    EXPECT_GT(hissUnderSpeech(dir.file("command.wav"), duration), before + 10) << log.toStdString();
}

}  // namespace
}  // namespace qf
