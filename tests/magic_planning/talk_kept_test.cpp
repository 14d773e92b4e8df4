// Someone talking in the edit keeps their sentences: a recording made with
// espeak-ng at test time, heard by the on-device recogniser, is the sound of
// the talking shot of an edit with other shots around it. Every request a
// person might type to trim, pace or improve the edit is read as the Local
// run reads it and planned; the planned edit never cuts inside a word, never
// drops the talking shot, keeps every sentence unless a length asks for
// less, and without a length keeps at least half of the edit.

#include <cmath>
#include <iostream>

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "magic/local/local_brain.h"
#include "magic/local/local_title.h"
#include "magic/planning/auto_planner.h"
#include "magic/planning/local_improver.h"
#include "planning_fixtures.h"
#include "speech/speech_reader.h"
#include "speech/transcripts.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using namespace planning_test;

const char* const kSentences[] = {"thanks for coming in today", "we started the company in a small garage",
                                  "it was just the two of us and a borrowed van", "now we ship to forty countries"};

// The recording: a second of silence, then the sentences with 1.2 s between them.
std::optional<std::pair<std::string, double>> makeVoice(TempDir& temp) {
    QStringList inputs, filter;
    int n = 0;
    for (const char* sentence : kSentences) {
        const QString part = temp.file(QString("s%1.wav").arg(n));
        QProcess espeak;
        espeak.start("espeak-ng", {"-s", "150", "-w", part, sentence});
        if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0) return std::nullopt;
        inputs << "-i" << part;
        filter << QString("[%1]aresample=16000,apad=pad_dur=1.2[p%1]").arg(n);
        ++n;
    }
    QString joined;
    for (int i = 0; i < n; ++i) joined += QString("[p%1]").arg(i);
    filter << joined + QString("concat=n=%1:v=0:a=1,adelay=1000:all=1").arg(n);
    const QString out = temp.file("voice.wav");
    if (!runFfmpeg(inputs + QStringList{"-filter_complex", filter.join(';'), "-ac", "1", out})) return std::nullopt;
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", out});
    if (!probe.waitForFinished(30000)) return std::nullopt;
    return std::make_pair(out.toStdString(), probe.readAllStandardOutput().trimmed().toDouble());
}

class TalkKeptTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
        if (QStandardPaths::findExecutable("espeak-ng").isEmpty()) GTEST_SKIP() << "espeak-ng is not installed";
        // Made and heard once for all the tests.
        static TempDir folder;
        static const auto voice = makeVoice(folder);
        ASSERT_TRUE(voice) << "the recording";
        static std::string error;
        static const auto heard = SpeechReader::read(voice->first, "en_US", &error);
        ASSERT_TRUE(heard) << error;
        for (const auto& w : heard->transcript.words) words.emplace_back(w.start, w.end);
        ASSERT_GE(words.size(), 8u) << "the voice is heard";

        // The talking shot first, dark and soft so it is the weakest picture;
        // then beach, city and a photo, all sharp and well lit.
        talk = asset("Interview", MediaKind::video, voice->second, true);
        beach = asset("Beach", MediaKind::video, 15, true);
        city = asset("City", MediaKind::video, 12, true);
        photo = asset("Photo", MediaKind::image, 5);
        project.assets = std::vector<MediaAsset>{talk, beach, city, photo};
        project.fps = 30;
        double at = 0;
        auto shot = [&](const MediaAsset& a, double source, double length) {
            const bool sound = a.hasAudio;
            const auto link = sound ? std::optional(Uuid::random()) : std::nullopt;
            Clip c{.trackID = project.videoTracks[0].id, .kind = a.kind == MediaKind::image ? ClipKind::image : ClipKind::video,
                   .assetID = a.id, .start = at, .duration = length, .sourceStart = source, .linkID = link};
            project.clips.push_back(c);
            if (sound)
                project.clips.push_back(Clip{.trackID = project.audioTracks[0].id, .kind = ClipKind::audio,
                                             .assetID = a.id, .start = at, .duration = length, .sourceStart = source,
                                             .linkID = link});
            at += length;
        };
        shot(beach, 0, 6);
        shot(talk, 0, std::floor(talk.duration * 30) / 30);
        shot(city, 0, 6);
        shot(beach, 8, 6);
        shot(city, 6, 5);
        shot(photo, 0, 3);
        before = at;
        ClipAnalysis dull;
        dull.duration = talk.duration;
        for (double t = 0; t <= talk.duration; t += 0.5) dull.samples.push_back(frame(t, 0.12, 5, 0.01, 0.02));
        analyses = {{talk.id, dull}, {beach.id, evenClip(15)}, {city.id, evenClip(12)}, {photo.id, photoAnalysis()}};
    }

    // The request as the Local run reads it; the empty one asks for nothing.
    LocalRecipe read(const std::string& request) const {
        LocalRecipe r = request.empty() ? LocalRecipe::plain
                                        : LocalBrain::recipe(request, project.assets.get(), {}, true, false,
                                                             [](const Uuid&) { return std::optional<SceneTags>(); });
        if (!request.empty()) {
            r.speed = LocalBrain::speed(request);
            r.shots = LocalBrain::shotCount(request);
            r.every = LocalBrain::wantsEvery(request);
            r.title = LocalBrain::titleAsked(request);
            r.onlyAsked = !LocalBrain::isGeneral(request);
        }
        r.spoken = {{talk.id, words}};
        return r;
    }

    bool insideWord(double t) const {
        return std::any_of(words.begin(), words.end(),
                           [t](const auto& w) { return w.first + 0.02 < t && t < w.second - 0.02; });
    }

    std::vector<std::pair<double, double>> words;
    MediaAsset talk, beach, city, photo;
    Project project;
    std::map<Uuid, ClipAnalysis> analyses;
    double before = 0;
};

TEST_F(TalkKeptTest, TrimsAndPacesCutOnlyBetweenSentences) {
    struct Case {
        const char* request;
        std::optional<double> length;  // the edit's length asked for
        bool calm = false;  // a calm pace asked
    } cases[] = {
        {"", std::nullopt}, {"improve", std::nullopt}, {"make it better", std::nullopt}, {"shorter", std::nullopt},
        {"clean it up", std::nullopt}, {"tighten it", std::nullopt}, {"slow it down", std::nullopt, true},
        {"slow and calm", std::nullopt, true}, {"make it 1 minute", 60}, {"45 seconds", 45}, {"30 s reel", 30},
        {"make it 20 seconds", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.request + "\"");
        const LocalRecipe recipe = read(c.request);
        const auto outcome = LocalImprover::plan(project, analyses, std::nullopt, recipe, std::nullopt);
        Project after = project;
        if (outcome)
            for (const MagicTask& task : outcome->plan.tasks) task.edit.apply(after, 1);
        double end = 0, spoken = 0;
        bool firstWordKept = false;
        std::vector<std::string> shots;
        for (const Clip& clip : after.clips) {
            if (clip.trackID == after.videoTracks[0].id) end = std::max(end, clip.end());
            if (clip.assetID != talk.id) continue;
            const double from = clip.sourceStart, to = clip.sourceStart + clip.duration * clip.speed;
            const char* kind = clip.kind == ClipKind::video ? "the picture" : "the sound";
            EXPECT_FALSE(insideWord(from)) << kind << " starts inside a word at " << from;
            EXPECT_FALSE(insideWord(to)) << kind << " ends inside a word at " << to;
            if (clip.kind != ClipKind::video) continue;
            firstWordKept = firstWordKept || (from <= words.front().first && to >= words.front().second);
            for (const auto& w : words)
                if (w.first >= from && w.second <= to) spoken += 1;
        }
        for (const Clip& clip : after.clips)
            if (clip.trackID == after.videoTracks[0].id)
                shots.push_back(after.asset(clip.assetID)->name + " " + std::to_string(clip.duration).substr(0, 4));
        const std::string said = !outcome ? "(no change)" : outcome->message ? *outcome->message : outcome->summary;
        std::string notes;
        if (outcome)
            for (const auto& n : outcome->notes) notes += " | " + n;
        std::string list;
        for (const auto& s : shots) list += s + ", ";
        std::cerr << "TALK \"" << c.request << "\" (" << recipe.summary() << "): " << before << "s -> " << end << "s [" << list << "] " << said << notes
                  << "\n";

        EXPECT_GT(spoken, 0) << "the talking shot stays";
        EXPECT_TRUE(firstWordKept) << "the first sentence stays";
        if (!c.length) {
            EXPECT_EQ(spoken, double(words.size())) << "every word stays";
            EXPECT_GE(end, before * 0.5 - 1e-6) << "at least half the edit stays";
        } else {
            const bool met = std::abs(end - *c.length) <= 1.5;
            EXPECT_TRUE(met || notes.find("what's said") != std::string::npos)
                << "the length, or a note on why not: " << end;
        }
        if (c.calm) {
            // A calm pace eases long shots a little and never plays one slower.
            EXPECT_LE(end, before + 1.0 / 30) << "a calm pace adds no length";
            for (const Clip& clip : after.clips) EXPECT_EQ(clip.speed, 1) << "no shot is slowed";
        }
    }
}

// A first cut from the library takes the talking too, however dull its
// picture, and starts and ends it in pauses between sentences.
TEST_F(TalkKeptTest, AFirstCutTakesWholeSentences) {
    std::vector<std::pair<MediaAsset, ClipAnalysis>> clips;
    for (const MediaAsset& a : {talk, beach, city, photo}) clips.emplace_back(a, analyses.at(a.id));
    for (const char* request : {"", "30 s reel", "make it 20 seconds"}) {
        SCOPED_TRACE(std::string("\"") + request + "\"");
        const auto decision = AutoPlanner::decide(Project{}, clips, std::nullopt, {}, read(request));
        ASSERT_TRUE(decision);
        int talking = 0;
        for (const auto& shot : decision->shots) {
            if (shot.asset.id != talk.id) continue;
            ++talking;
            EXPECT_FALSE(insideWord(shot.source)) << "starts inside a word at " << shot.source;
            EXPECT_FALSE(insideWord(shot.source + shot.duration)) << "ends inside a word at " << shot.source + shot.duration;
            // No cut between words less than a pause apart.
            for (std::size_t i = 1; i < words.size(); ++i)
                if (words[i].first - words[i - 1].second < 0.45) {
                    const double gapMid = (words[i].first + words[i - 1].second) / 2;
                    EXPECT_FALSE(std::abs(shot.source - gapMid) < 0.2 && shot.source > words.front().first)
                        << "starts mid-sentence at " << shot.source;
                }
        }
        EXPECT_GT(talking, 0) << "the talking is in the cut";
    }
}

}  // namespace
}  // namespace qf::test
