// A first cut and an improvement planned from media made at test time and
// measured by the real analyser, then performed by applying the plans' tasks.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "magic/planning/auto_planner.h"
#include "magic/planning/choreographer.h"
#include "magic/planning/local_improver.h"
#include "platform/core/app_paths.h"
#include "platform/core/c_numbers.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// One GUI application (the analyser draws and finds faces) and a private app
// data folder, so the analysis caches never touch the user's.
class PlanningEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_magic_planning";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
        qf::keepNumbersInCLocale();
        setAppDataDirForTesting(data_.path());
    }

private:
    QTemporaryDir data_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PlanningEnvironment);

constexpr double kClipSeconds = 12;
constexpr double kSongSeconds = 36;
constexpr double kFps = 30;

struct Library {
    test::TempDir dir;
    Project project;
    std::vector<std::pair<MediaAsset, ClipAnalysis>> clips;
    std::map<Uuid, ClipAnalysis> analyses;
    MediaAsset song;
    MusicAnalysis beat;
};

MediaAsset record(const QString& path, MediaKind kind, double duration, bool sound) {
    MediaAsset a;
    a.path = path.toStdString();
    a.name = QFileInfo(path).fileName().toStdString();
    a.kind = kind;
    a.duration = duration;
    a.hasAudio = sound;
    return a;
}

// Runs ffmpeg, failing the test with its output when it fails.
bool ffmpeg(const QStringList& arguments) {
    QString log;
    if (test::runFfmpeg(arguments, &log)) return true;
    ADD_FAILURE() << "ffmpeg " << arguments.join(' ').toStdString() << ": " << log.toStdString();
    return false;
}

// Six short low-resolution clips that differ in light and movement, each
// with a tone; one photo; a song with a click on every beat at 120 bpm.
bool makeLibrary(Library& lib) {
    const QString size = "160x90";
    const QString seconds = QString::number(kClipSeconds);
    const QString source = "=size=" + size + ":rate=30:duration=" + seconds;
    const QStringList pictures{
        "testsrc2" + source,                                     // moving, bright
        "testsrc2" + source + ",eq=brightness=-0.35",            // moving, dark
        "smptebars" + source,                                    // still, colourful
        "color" + source + ":c=0x303030",                        // still, dim and flat
        "rgbtestsrc" + source + ",hue=h=30*t",                    // colour turning slowly
        "testsrc" + source + ",eq=brightness=0.2",               // moving, light
    };
    for (int i = 0; i < int(pictures.size()); ++i) {
        const QString path = lib.dir.file(QString("clip%1.mp4").arg(i));
        if (!ffmpeg({"-f", "lavfi", "-i", pictures[i], "-f", "lavfi", "-i",
                     QString("sine=frequency=%1:duration=%2").arg(300 + 100 * i).arg(seconds), "-c:v", "libx264",
                     "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-shortest", path}))
            return false;
        const MediaAsset a = record(path, MediaKind::video, kClipSeconds, true);
        auto analysis = MediaAnalyzer::clip(path, MediaKind::video);
        if (!analysis) {
            ADD_FAILURE() << "no analysis of " << path.toStdString();
            return false;
        }
        lib.project.assets.push_back(a);
        lib.clips.emplace_back(a, *analysis);
        lib.analyses[a.id] = *analysis;
    }
    const QString photo = lib.dir.file("photo.png");
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90", "-frames:v", "1", photo})) return false;
    const MediaAsset p = record(photo, MediaKind::image, 0, false);
    auto still = MediaAnalyzer::clip(photo, MediaKind::image);
    if (!still) {
        ADD_FAILURE() << "no analysis of the photo";
        return false;
    }
    lib.project.assets.push_back(p);
    lib.clips.emplace_back(p, *still);
    lib.analyses[p.id] = *still;

    // A 30 ms click of 1 kHz on every half second, louder on each bar's first beat.
    const QString song = lib.dir.file("song.wav");
    const QString click =
        "aevalsrc='(0.35+0.5*lt(mod(t,2),0.5))*sin(2*PI*1000*t)*lt(mod(t,0.5),0.03)':s=22050:d=" +
        QString::number(kSongSeconds);
    if (!ffmpeg({"-f", "lavfi", "-i", click, song})) return false;
    lib.song = record(song, MediaKind::audio, kSongSeconds, true);
    auto beat = MediaAnalyzer::music(song);
    if (!beat) {
        ADD_FAILURE() << "no beat in the song";
        return false;
    }
    lib.beat = *beat;
    lib.project.assets.push_back(lib.song);
    lib.project.fps = kFps;
    return true;
}

std::vector<Clip> onTrack(const Project& p, const Uuid& track) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.trackID == track) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

Project performed(const MagicPlan& plan) {
    Project p = plan.base;
    for (const MagicTask& t : plan.tasks) t.edit.apply(p, 1);
    return p;
}

// The song time nearest to t among the analysed beats.
double nearestBeat(const MusicAnalysis& m, double t) {
    double best = m.beats.front();
    for (double b : m.beats)
        if (std::abs(b - t) < std::abs(best - t)) best = b;
    return best;
}

TEST(PlanningEndToEnd, FirstCutOnTheBeatThenAShorterImprovement) {
    Library lib;
    ASSERT_TRUE(makeLibrary(lib));
    ASSERT_GT(lib.beat.beats.size(), 40u);
    EXPECT_NEAR(lib.beat.bpm, 120, 2);

    LocalRecipe recipe;
    recipe.seconds = 30;
    recipe.pace = LocalRecipe::Pace::fast;
    const auto decision = AutoPlanner::decide(lib.project, lib.clips, std::make_pair(lib.song, lib.beat),
                                              json::Date::now(), recipe);
    ASSERT_TRUE(decision);
    ASSERT_TRUE(decision->music);
    const auto plan = Choreographer::plan(lib.project, *decision);
    ASSERT_TRUE(plan);
    const Project cut = performed(*plan);

    // The song on A2, the first audio track the shots' sound leaves free.
    const Uuid v1 = cut.videoTracks[0].id, a2 = cut.audioTracks[1].id;
    const auto shots = onTrack(cut, v1);
    ASSERT_EQ(shots.size(), decision->shots.size());
    const double frame = 1 / kFps, beat = 60 / lib.beat.bpm;
    double at = 0;
    for (const Clip& s : shots) {
        EXPECT_NEAR(s.start, at, 1e-6) << "back to back";
        at = s.end();
    }
    EXPECT_NEAR(at, 30, beat + frame) << "within one beat of 30 s";

    const auto music = onTrack(cut, a2);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_NEAR(music[0].start, 0, 1e-9);
    EXPECT_NEAR(nearestBeat(lib.beat, music[0].sourceStart), music[0].sourceStart, 1e-9) << "the song starts on a beat";
    for (const Clip& s : shots) {
        const double songTime = music[0].sourceStart + s.end() - music[0].start;
        EXPECT_NEAR(nearestBeat(lib.beat, songTime), songTime, frame) << "cut at " << s.end();
    }

    // The improver shortens the cut to 15 s and keeps the song under it.
    LocalRecipe shorter;
    shorter.seconds = 15;
    const auto improved = LocalImprover::plan(cut, lib.analyses, lib.beat, shorter, std::nullopt);
    ASSERT_TRUE(improved);
    EXPECT_NE(improved->summary.find("cut to the beat"), std::string::npos) << improved->summary;
    const Project after = performed(improved->plan);
    const auto left = onTrack(after, v1);
    ASSERT_FALSE(left.empty());
    at = left.front().start;
    for (const Clip& s : left) {
        EXPECT_NEAR(s.start, at, 1e-6) << "still back to back";
        at = s.end();
    }
    EXPECT_LT(at - left.front().start, shots.back().end() - 5);
    EXPECT_NEAR(at - left.front().start, 15, 2.0);
    const auto song = onTrack(after, a2);
    ASSERT_EQ(song.size(), 1u);
    EXPECT_EQ(song[0].id, music[0].id);
    EXPECT_NEAR(song[0].sourceStart, music[0].sourceStart, 1e-9) << "still from the same beat";
    EXPECT_NEAR(song[0].end(), at, frame) << "the song ends with the cut";
    const double lastCut = song[0].sourceStart + at - song[0].start;
    EXPECT_NEAR(nearestBeat(lib.beat, lastCut), lastCut, frame) << "the cut ends on a beat";
}

}  // namespace
}  // namespace qf
