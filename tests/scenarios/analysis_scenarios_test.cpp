// The analysis scenarios: the lines they make of what the analyses give, the
// scrub-strip readiness count on a tab's model, and the scene and speech
// analyses run on real files, in the test process and in the program itself.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "diagnostics/scenarios/analysis_lines.h"
#include "diagnostics/scenarios/scenario_context.h"
#include "editor_fixture.h"
#include "media/media_store.h"
#include "playback_process_fixture.h"
#include "source/gate/scrub_caches.h"

namespace qf::test {
namespace {

using scenarios::scenesLines;
using scenarios::stripLine;
using scenarios::transcribeLine;

TEST(AnalysisLines, ScenesKeptTagsWithShortestConfidencesThenEveryLabel) {
    SceneTags kept;
    kept.tags = {{"beach", 0.87, {1.0}}, {"sky", 1.0, {}}, {"sea", 0.1 + 0.2, {}}};
    EXPECT_EQ(scenesLines(kept, "beach 0.87, sky 1.00").toStdString(),
              "SCENES kept: beach 0.87, sky 1.0, sea 0.30000000000000004\nSCENES all: beach 0.87, sky 1.00");
    // Nothing read: "-"; read but no tags: nothing after the colon.
    EXPECT_EQ(scenesLines(std::nullopt, "").toStdString(), "SCENES kept: -\nSCENES all: ");
    EXPECT_EQ(scenesLines(SceneTags{}, "cat 0.20").toStdString(), "SCENES kept: \nSCENES all: cat 0.20");
}

TEST(AnalysisLines, TranscribeWritesWordsWithTheirTimesOrNil) {
    Transcripts::Heard heard;
    heard.kind = Transcripts::Heard::Kind::transcript;
    heard.transcript.language = "en_US";
    heard.transcript.words = {{0.5, 0.904, "hello"}, {1.0, 1.255, "world."}};
    EXPECT_EQ(transcribeLine(heard, 2.345).toStdString(), "TRANSCRIBE 2.3s [en_US] 0.50-0.90 hello | 1.00-1.25 world.");
    // A file without sound: a transcript with no words.
    Transcripts::Heard silent;
    silent.kind = Transcripts::Heard::Kind::transcript;
    EXPECT_EQ(transcribeLine(silent, 0).toStdString(), "TRANSCRIBE 0.0s [] ");
    Transcripts::Heard unsupported;
    unsupported.kind = Transcripts::Heard::Kind::unsupported;
    unsupported.languageName = "Welsh";
    EXPECT_EQ(transcribeLine(unsupported, 0.04).toStdString(), "TRANSCRIBE 0.0s [-] nil");
    EXPECT_EQ(transcribeLine(Transcripts::Heard{}, 12.06).toStdString(), "TRANSCRIBE 12.1s [-] nil");
}

TEST(AnalysisLines, StripLineGivesTheTimePerCall) {
    EXPECT_EQ(stripLine("a.mov", 101, 0.0101).toStdString(), "SCRUB a.mov 101/101 frames ready, 0.10 ms each");
    EXPECT_EQ(stripLine("b c.mp4", 0, 0).toStdString(), "SCRUB b c.mp4 0/101 frames ready, 0.00 ms each");
}

// Strips that have the first half of each named asset.
class HalfStrips final : public ScrubStrips {
public:
    std::set<Uuid> made;
    std::vector<double> asked;
    av::FramePtr frame(const Uuid& asset, double fraction) override {
        asked.push_back(fraction);
        if (!made.contains(asset) || fraction > 0.5) return nullptr;
        return av::VideoFrame::allocate(8, 8, image::PixelFormat::bgra8);
    }
};

class AnalysisScenarios : public EditorFixture {
protected:
    scenarios::ContextPtr context(EditorModel& m) {
        auto c = std::make_shared<scenarios::Context>();
        c->model = &m;
        c->args = scenarios::Arguments({"quillframe", "--open", "P.room"});
        c->line = [this](const QString& text) { lines << text; };
        return c;
    }
    static bool spinUntil(const std::function<bool()>& done, double seconds) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > seconds * 1000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    QStringList lines;
};

TEST_F(AnalysisScenarios, StripReadinessCountsEachVideoAssetsInstantFrames) {
    EditorModel& m = makeModel();
    auto strips = std::make_unique<HalfStrips>();
    HalfStrips& s = *strips;
    m.library().media().setScrubCaches(std::move(strips), std::make_unique<ScrubCache>());
    Project p;
    MediaAsset built = asset("/media/built.mov"), waiting = asset("/media/waiting.mov");
    built.name = "built.mov";
    waiting.name = "waiting.mov";
    MediaAsset sound = asset("/media/tone.wav"), still = asset("/media/still.png");
    sound.kind = MediaKind::audio;
    still.kind = MediaKind::image;
    for (const auto& a : {sound, built, still, waiting}) p.assets.push_back(a);
    s.made = {built.id, sound.id, still.id};
    EditorModelTestAccess::assign(m, p);

    bool done = false;
    scenarios::scrubStripReadiness(context(m), [&] { done = true; });
    EXPECT_TRUE(done);
    // In library order, sound and stills left out; the manual clock stands still.
    EXPECT_EQ(lines.join('\n').toStdString(),
              "SCRUB built.mov 51/101 frames ready, 0.00 ms each\nSCRUB waiting.mov 0/101 frames ready, 0.00 ms each");
    ASSERT_EQ(s.asked.size(), 202u);
    EXPECT_DOUBLE_EQ(s.asked[0], 0);
    EXPECT_DOUBLE_EQ(s.asked[50], 0.5);
    EXPECT_DOUBLE_EQ(s.asked[100], 1.0);
}

TEST_F(AnalysisScenarios, ScenesOfAnUnreadableFileGoOnOnceItsLengthIsKnownAndKeepNothing) {
    EditorModel& m = makeModel();
    const QString garbage = MediaFixtures::shared().garbage();
    bool done = false;
    scenarios::scenes(context(m), garbage, [&] { done = true; });
    EXPECT_FALSE(done);  // the probe runs off the main thread
    ASSERT_TRUE(spinUntil([&] { return !lines.isEmpty(); }, 120));
    EXPECT_TRUE(done);
    EXPECT_EQ(lines.join('|').toStdString(), "SCENES kept: -\nSCENES all: ");
}

// Speech made with espeak-ng, a second of silence before it, in a movie-less AAC file.
QString spokenFile(TempDir& temp) {
    const QString raw = temp.file("said.wav");
    QProcess espeak;
    espeak.start("espeak-ng", {"-s", "140", "-w", raw, "the quick brown fox jumps over the lazy dog"});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0) return {};
    const QString path = temp.file("talk.m4a");
    if (!runFfmpeg({"-i", raw, "-af", "adelay=1000:all=1", "-ar", "48000", "-c:a", "aac", path})) return {};
    return path;
}

TEST_F(AnalysisScenarios, TranscribeHearsSpeechAndWaitsForIt) {
    // The transcriber reads its language from the process-wide settings.
    struct SharedSettings {
        QString saved = Defaults::shared().filePath();
        ~SharedSettings() { Defaults::shared().setFilePath(saved); }
    } restore;
    Defaults::shared().setFilePath(temp.file("shared-defaults.json"));
    Defaults::shared().set("speechLanguage", "en_US");
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    const QString talk = spokenFile(temp);
    ASSERT_FALSE(talk.isEmpty()) << "espeak-ng or ffmpeg failed";
    EditorModel& m = makeModel();
    bool done = false;
    scenarios::transcribe(context(m), talk, [&] { done = true; });
    EXPECT_FALSE(done);
    ASSERT_TRUE(spinUntil([&] { return done; }, 300));
    ASSERT_EQ(lines.size(), 1);
    // The manual clock stood still: no time passed on it.
    EXPECT_TRUE(lines[0].startsWith("TRANSCRIBE 0.0s [en_US] ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" fox")) << lines[0].toStdString();
    // Words after the second of silence, each "start-end word".
    EXPECT_TRUE(matches(lines[0], R"(\] (0\.9\d|1\.\d\d)-\d+\.\d\d \w+( \| \d+\.\d\d-\d+\.\d\d \S+)*$)"))
        << lines[0].toStdString();

    lines.clear();
    done = false;
    scenarios::transcribe(context(m), MediaFixtures::shared().garbage(), [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 120));
    EXPECT_EQ(lines.value(0).toStdString(), "TRANSCRIBE 0.0s [-] nil");
}

using AnalysisProcess = ScenarioProcesses;

TEST_F(AnalysisProcess, TheProgramWritesScenesAndTranscribeLines) {
    const QString project = makeProject("Bars", 2);
    ASSERT_FALSE(project.isEmpty());
    const QString talk = spokenFile(temp);
    ASSERT_FALSE(talk.isEmpty()) << "espeak-ng or ffmpeg failed";
    // A relative path is taken from the program's current folder (the test's folder).
    writeFile(temp.file("not-media.mov"), "no media here");
    Run& r = start("run", {"--open", project, "--transcribe", "talk.m4a", "--scenes", "not-media.mov"},
                   R"({"speechLanguage": "en_US"})");
    const auto both = [](const Run& run) {
        return !run.tagged("^TRANSCRIBE ").isEmpty() && !run.tagged("^SCENES all").isEmpty();
    };
    ASSERT_TRUE(readUntil({&r}, both, 300)) << r.all();
    EXPECT_EQ(r.tagged("^SCENES "), (QStringList{"SCENES kept: -", "SCENES all: "}));
    const QString heard = r.tagged("^TRANSCRIBE ").value(0);
    if (heard.contains("[en_US]")) {
        EXPECT_TRUE(heard.contains(" fox")) << heard.toStdString();
    } else {
        // Without a speech model on this computer nothing is heard.
        EXPECT_TRUE(matches(heard, R"(^TRANSCRIBE \d+\.\ds \[-\] nil$)")) << heard.toStdString();
    }
    EXPECT_EQ(r.process->state(), QProcess::Running);
}

}  // namespace
}  // namespace qf::test
