// What was said in a clip and how a cut is asked for: transcript search and
// pause cutting on a small talking-head project, scene keywords, speed ramps
// on the same project, a montage of every clip within a length, clip counts,
// a wanted moment and media found by what their keywords show.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include "diagnostics/mention_checks.h"
#include "diagnostics/planner_fixtures.h"
#include "diagnostics/planner_probe.h"
#include "magic/local/local_brain.h"
#include "magic/local/road/local_magic.h"
#include "magic/local/local_speech.h"
#include "magic/planning/auto_planner.h"

namespace qf::diagnostics {

namespace {

bool same(double a, double b) { return std::abs(a - b) < 1e-6; }

// The clips of one track by start; equal starts keep their project order.
std::vector<Clip> clipsOn(const Project& p, const Uuid& track) {
    std::vector<Clip> out;
    std::copy_if(p.clips.begin(), p.clips.end(), std::back_inserter(out), onTrack(track));
    std::stable_sort(out.begin(), out.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
    return out;
}

// A talking head of 10 s (picture on V1 with its sound on A1) followed by a
// 3 s shot without words.
struct TalkFixture {
    Project project;
    MediaAsset talk;
    Clip picture, sound, follower;
    Uuid tv{}, ta{};
};

TalkFixture talkFixture(const PointedFixture& pointed) {
    TalkFixture f;
    f.talk = MediaAsset{.path = "/tmp/talk.mov", .name = "talk", .kind = MediaKind::video, .duration = 10,
                        .width = 1920, .height = 1080, .fps = 30, .hasAudio = true};
    f.project.assets = CowVector<MediaAsset>{f.talk};
    f.tv = f.project.videoTracks[0].id;
    f.ta = f.project.audioTracks[0].id;
    const Uuid link = Uuid::random();
    f.picture = Clip{.trackID = f.tv, .kind = ClipKind::video, .assetID = f.talk.id, .start = 0, .duration = 10,
                     .linkID = link};
    f.sound = Clip{.trackID = f.ta, .kind = ClipKind::audio, .assetID = f.talk.id, .start = 0, .duration = 10,
                   .linkID = link};
    // Its media is not in this library and has no transcript.
    f.follower = Clip{.trackID = f.tv, .kind = ClipKind::video, .assetID = pointed.a.id, .start = 10, .duration = 3,
                      .linkID = Uuid::random()};
    f.project.clips = CowVector<Clip>{f.picture, f.sound, f.follower};
    return f;
}

std::vector<Transcript::Word> spokenWords() {
    return {{1.0, 1.4, "Welcome"}, {1.4, 2.0, "back."}, {5.0, 5.5, "It's"}, {5.5, 6.0, "raining."}};
}

// The speed a clip plays at a source time: its ramp's when it has one and
// plays its media, else its own speed.
double speedAt(const Clip& c, double at) { return c.ramp && c.playsSource() ? c.ramp->speed(at, c.speed) : c.speed; }

bool speech() {
    Transcript t;
    t.words = spokenWords();
    if (t.speech(0.45).size() != 2) return false;
    std::vector<std::string> sentences;
    for (const auto& s : t.sentences(0.8)) sentences.push_back(s.text);
    if (sentences != std::vector<std::string>{"Welcome back.", "It's raining."}) return false;
    // Case and punctuation aside, the words must come whole and in the order said.
    if (!t.says("it's RAINING", false) || t.says("raining it's", false)) return false;
    const auto snippet = t.snippet("rai", true);
    if (!snippet || snippet->match != "raining." || snippet->before != "Welcome back. It's") return false;
    // While typing only the last word may be a beginning.
    return t.says("it's rai", true) && !t.says("it's rai", false) && !t.says("welc raining", true);
}

std::vector<std::pair<MediaAsset, ClipAnalysis>> twentyClips() {
    std::vector<std::pair<MediaAsset, ClipAnalysis>> out;
    for (int n = 0; n < 20; ++n) out.push_back(numberedMedia(n));
    return out;
}

std::pair<MediaAsset, MusicAnalysis> montageSong() {
    const MediaAsset song{.path = "/tmp/song.m4a", .name = "song", .kind = MediaKind::audio, .duration = 60,
                          .width = 0, .height = 0, .fps = 0, .hasAudio = true};
    MusicAnalysis music;
    music.duration = 60;
    music.bpm = 120;
    for (int i = 0; i < 120; ++i) music.beats.push_back(i * 0.5);
    music.barPhase = 0;
    music.energy.assign(120, 0.5f);
    return {song, music};
}

MediaAsset shortVideo(const std::string& name, double duration) {
    return {.path = "/tmp/" + name + ".mov", .name = name, .kind = MediaKind::video, .duration = duration,
            .width = 1920, .height = 1080, .fps = 30, .hasAudio = false};
}

// The words of a request that may name what a shot shows.
std::vector<std::string> thingWords(const std::string& request) {
    std::vector<std::string> out;
    for (const std::string& w : Transcript::tokens(request))
        if (QString::fromStdString(w).size() > 2 && !LocalBrain::notThings().contains(w)) out.push_back(w);
    return out;
}

std::vector<std::string> names(const std::vector<MediaAsset>& media) {
    std::vector<std::string> out;
    for (const MediaAsset& m : media) out.push_back(m.name);
    return out;
}

}  // namespace

void talkChecks(const PointedFixture& pointed, MentionResults& into) {
    into.speech = speech();

    const TalkFixture f = talkFixture(pointed);
    const TranscriptLookup said = transcriptLookup(f.talk.id, Transcript{spokenWords(), "en_US"});
    const LocalPointed::Outcome s =
        LocalSpeech::plan(f.project, std::nullopt, [&said](const Uuid& asset) { return std::optional(said(asset)); });
    into.cutSaid = s.said;
    const Project result = s.plan ? played(*s.plan, f.project) : f.project;
    const std::vector<Clip> v = clipsOn(result, f.tv), a = clipsOn(result, f.ta);
    into.cut = v.size() == 3 && same(v[0].start, 0) && same(v[0].duration, 1.32) && same(v[1].sourceStart, 4.88) &&
               same(v[2].start, 2.64) && v[2].assetID == f.follower.assetID && a.size() == 2;
    // The linked sound is cut into the same pieces at the same places.
    for (std::size_t i = 0; into.cut && i < a.size(); ++i)
        into.cut = same(a[i].start, v[i].start) && same(a[i].duration, v[i].duration);
    const auto asksPauses = [&](const char* request) {
        return LocalMagic::read(request, f.project, {}).first(Ask::What::pauses) != nullptr;
    };
    into.cut = into.cut && asksPauses("cut out all the dead space") && !asksPauses("make it fast");
}

void sceneRampAndCountChecks(const PointedFixture& pointed, MentionResults& into) {
    SceneTags pool;
    pool.tags = {{"swimming pool", 0.8, {1.0}}, {"chair", 0.6, {2.0}}};
    const SceneTags portal{{{"portal", 0.7, {}}}}, adult{{{"adult", 0.7, {}}}};
    // A plural finds the singular; a beginning counts only while typing; aliases count.
    into.tags = pool.shows("pool", false) && pool.shows("chairs", false) && pool.shows("po", true) &&
                !pool.shows("po", false) && !pool.shows("beach", false) && portal.shows("door", false) &&
                adult.shows("wom", true);

    const TalkFixture f = talkFixture(pointed);
    MagicPointers here;
    here.playhead = 5;
    const auto ramped = [&](const char* request, std::string& said) {
        const LocalPointed::Outcome o = LocalMagic::answer(request, f.project, here);
        said = o.said;
        return o.plan ? played(*o.plan, f.project) : f.project;
    };
    const Project p1 = ramped("speed ramp here", into.rampHere);
    const Project p2 = ramped("ramp into the cuts", into.rampCuts);
    const auto c1 = p1.clip(f.picture.id), l1 = p1.clip(f.sound.id);
    const auto c2 = p2.clip(f.picture.id), f2 = p2.clip(f.follower.id);
    const auto asksRamp = [&](const char* request) {
        return LocalMagic::read(request, f.project, {}).first(Ask::What::ramp) != nullptr;
    };
    into.ramp = asksRamp("add a speed ramp") && asksRamp("slow-mo moment please") &&
                !asksRamp("make it slow motion") && c1 && c1->isRamped() && std::abs(c1->speed - 0.3) < 1e-9 &&
                l1 && l1->isRamped() && same(speedAt(*c1, c1->sourceStart + 5), 0.3);
    // Into the cut fast, out of it fast, and back to normal speed midway.
    into.ramp = into.ramp && std::abs((c2 ? endSpeed(*c2) : 0) - 4) < 0.05 &&
                same(f2 ? speedAt(*f2, f2->sourceStart) : 0, 4) && same(f2 ? middleSpeed(*f2) : 0, 1);

    LocalRecipe every;
    every.seconds = 10;
    every.pace = LocalRecipe::Pace::fast;
    every.wholeLibrary = true;
    every.every = true;
    const auto cut = AutoPlanner::decide(Project{}, twentyClips(), montageSong(), json::Date::now(), every);
    std::set<Uuid> used;
    into.everyLength = 0;
    if (cut)
        for (const EditDecision::Shot& s : cut->shots) {
            used.insert(s.asset.id);
            into.everyLength += s.duration;
        }
    into.everyClips = int(used.size());
    into.every = LocalBrain::wantsEvery("fit all the videos within 10s") && LocalBrain::wantsEvery("use every clip") &&
                 LocalBrain::wantsEvery("all of my clips") && !LocalBrain::wantsEvery("make it 10 seconds") &&
                 into.everyClips == 20 && into.everyLength > 8 && into.everyLength <= 10.2;
    // Seconds are no clip count; number words are.
    into.count = into.every && LocalBrain::shotCount("create 7 second montage with at least 10 clips") == 10 &&
                 LocalBrain::shotCount("twelve quick cuts") == 12 && !LocalBrain::shotCount("make it 7 seconds");
}

void momentAndShowingChecks(MentionResults& into) {
    const MediaAsset dog = shortVideo("dog", 12);
    ClipAnalysis falling;
    falling.duration = 12;
    // Sharpest at the start, so a cut left to itself opens there.
    for (int i = 0; i < 24; ++i)
        falling.samples.push_back({.time = i * 0.5, .luma = 0.5, .sharpness = 80.0 - 2 * i, .motion = 0.01,
                                   .color = 0.3, .faces = 0, .aesthetic = std::nullopt, .utility = std::nullopt});
    LocalRecipe twoSeconds;
    twoSeconds.seconds = 2;
    into.plainCut = AutoPlanner::decide(Project{}, {{dog, falling}}, std::nullopt, json::Date::now(), twoSeconds);
    twoSeconds.moments[dog.id] = {9.0};
    into.wantedCut = AutoPlanner::decide(Project{}, {{dog, falling}}, std::nullopt, json::Date::now(), twoSeconds);
    const auto reaches = [](const std::optional<EditDecision>& cut) {
        return cut && std::any_of(cut->shots.begin(), cut->shots.end(), [](const EditDecision::Shot& s) {
                   return s.source <= 10 && s.source + s.duration >= 8;
               });
    };
    into.moments = into.plainCut && !reaches(into.plainCut) && into.wantedCut && reaches(into.wantedCut);

    const MediaAsset party = shortVideo("party", 6), beach = shortVideo("beach", 6);
    std::map<Uuid, SceneTags> seen{{dog.id, SceneTags{{sceneTag("child"), sceneTag("eating"), sceneTag("food")}}},
                                   {party.id, SceneTags{{sceneTag("people"), sceneTag("cake")}}}};
    into.shown =
        names(LocalBrain::showing(thingWords("show little girl eating"), {party, dog}, sceneTagLookup(seen)));
    // A "child" seen with little confidence must not count.
    seen[beach.id] = SceneTags{{sceneTag("people"), {"child", 0.41, {1.0}}}};
    into.girl =
        names(LocalBrain::showing(thingWords("add the little girl"), {beach, party, dog}, sceneTagLookup(seen)));
    const std::vector<std::string> dogOnly{"dog"};
    into.showing = into.girl == dogOnly && into.shown == dogOnly &&
                   LocalBrain::askedPhrase("show little girl eating", {"girl", "eating"}) == "little girl eating";
}

}  // namespace qf::diagnostics
