/*
 * Builds a small music edit, asks the local improver for plans under several recipes, plays each
 * plan into an edited copy and measures whether the result keeps fixed rules. The groups take the
 * same unchanged edit in turn, append their findings to one note and can turn its verdict false.
 * The plain improvement has to come first, because it sets the note's text and verdict outright
 * where the others add to them. Two table entries share the note: the first fills it, and the
 * second joins it with the mentions verdict and logs the line, so they must run in that order.
 */
#include "diagnostics/improve_checks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "diagnostics/auto_plan_check.h"
#include "diagnostics/log.h"
#include "diagnostics/planner_fixtures.h"
#include "diagnostics/planner_probe.h"
#include "diagnostics/result_line.h"
#include "magic/local/local_brain.h"

namespace qf::diagnostics {

namespace {

const char* yes(bool v) { return v ? "true" : "false"; }

// The default tolerance absorbs the rounding that builds up when starts and durations are added.
bool near(double a, double b, double within = 1e-6) { return std::abs(a - b) < within; }

// Needs the clips in time order. An empty list or a single clip counts as touching, so callers
// test for emptiness or an exact count themselves. Writing i + 1 < size avoids the wrap that size
// - 1 would have on an empty list.
bool touching(const std::vector<Clip>& sorted) {
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
        if (!near(sorted[i].end(), sorted[i + 1].start)) return false;
    return true;
}

bool usesAsset(const Clip& c, const Uuid& asset) { return c.assetID == asset; }

bool anyUses(const Project& p, const Uuid& asset) {
    return std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& c) { return usesAsset(c, asset); });
}

int titles(const Project& p) {
    return static_cast<int>(
        std::count_if(p.clips.begin(), p.clips.end(), [](const Clip& c) { return c.kind == ClipKind::text; }));
}

// The distance from x to the whole number nearest it (halves away from zero).
double offWhole(double x) { return std::abs(x - std::round(x)); }

}  // namespace

// ---- the music edit ----------------------------------------------------------------------------

std::map<Uuid, ClipAnalysis> MusicEdit::analyses() const { return {{a.id, analysis()}, {b.id, analysis()}}; }

// Borrows the planner fixture's track filter, for which the track id is enough. Several measures
// below read the result as being in time order.
std::vector<Clip> MusicEdit::firstTrack(const Project& p) const {
    return PlannerFixture{.track = v1, .project = {}, .pointers = {}}.trackClips(p);
}

MusicEdit musicEdit() {
    MusicEdit e;
    e.a = video("A");
    e.b = video("B");
    e.song = MediaAsset{.path = "/tmp/song.m4a", .name = "Song", .kind = MediaKind::audio, .duration = 60,
                        .hasAudio = true};
    Project& p = e.project;
    p.assets = CowVector<MediaAsset>{e.a, e.b, e.song};
    while (p.videoTracks.size() < 2) p.videoTracks.push_back(Track(TrackKind::video));
    e.v1 = p.videoTracks[0].id;
    e.v2 = p.videoTracks[1].id;
    e.a1 = p.audioTracks[0].id;

    const PlannerFixture shots{.track = e.v1, .project = {}, .pointers = {}};
    // The shots alternate between A and B, so A is used twice. The plain improvement must bring
    // that down to one use, while the request to keep only A must retain both.
    p.clips = CowVector<Clip>{shots.shot(e.a, 0, 5, 0), shots.shot(e.b, 5, 5, 0), shots.shot(e.a, 10, 5, 0.5),
                              shots.shot(e.b, 15, 2, 6)};
    p.clips.push_back(
        Clip{.trackID = e.a1, .kind = ClipKind::audio, .assetID = e.song.id, .start = 0, .duration = 30});
    // The same title goes on two tracks, which lets measureBeatCut see whether the duplicate is
    // dropped and one title is left.
    Clip title{.trackID = e.v2, .kind = ClipKind::text, .start = 0, .duration = 2};
    title.text.string = "Hi";
    p.clips.push_back(title);
    e.v3 = p.addTrack(TrackKind::video);
    // The second title is made from the first, so it needs an id of its own to remain a separate
    // clip.
    title.id = Uuid::random();
    title.trackID = e.v3;
    p.clips.push_back(title);

    MusicAnalysis& m = e.songAnalysis;
    m.duration = 60;
    m.bpm = 120;
    // Beats fall every half second from 0 to 59.5, which is 120 bpm over 60 s. With the phase at
    // 0, bars of four beats begin at multiples of 2 s. The factors 2 and 0.5 in measureBeatCut
    // rest on these numbers.
    for (int i = 0; i < 120; ++i) m.beats.push_back(i * 0.5);
    m.barPhase = 0;
    m.energy.assign(120, 0.5f);
    return e;
}

std::optional<Improved> improve(const Project& project, const MusicEdit& edit,
                                const std::optional<MusicAnalysis>& music, const LocalRecipe& recipe) {
    auto outcome = LocalImprover::plan(project, edit.analyses(), music, recipe, std::nullopt);
    // An outcome that only says something carries no edit to judge.
    if (!outcome || outcome->plan.tasks.empty()) return std::nullopt;
    // The plan is played before the outcome is moved into the result, since a moved-from outcome
    // no longer has a plan to rely on.
    Project edited = played(outcome->plan, project);
    return Improved{std::move(*outcome), std::move(edited)};
}

// ---- the measures ------------------------------------------------------------------------------

std::string BeatCut::text() const {
    return std::string(" | gapless=") + yes(gapless) + " beats=" + yes(beats) + " bar=" + yes(bar) +
           " repeats=" + yes(repeats) + " trimmed=" + yes(trimmed) + " song=" + yes(song) + " title=" + yes(title) +
           " cuts=" + list(cuts);
}

BeatCut measureBeatCut(const Project& edited, const MusicEdit& edit) {
    const std::vector<Clip> v = edit.firstTrack(edited);
    BeatCut m;
    const double end = v.empty() ? 0.0 : v.back().end();
    // The emptiness test is needed here: touching and the all_of measures below hold for a track
    // with no clips, so this is the flag that catches an edit that lost its pictures.
    m.gapless = !v.empty() && touching(v) && near(v.front().start, 0);
    // With beats half a second apart, twice a cut's time must be whole: 4.5 gives 9 and passes,
    // 4.6 gives 9.2 and fails.
    m.beats = std::all_of(v.begin(), v.end(), [](const Clip& c) { return offWhole(2 * c.end()) < 1e-6; });
    // A bar lasts 2 s, so half the end time must be whole: an end at 14 gives 7 and passes, one at
    // 15 gives 7.5 and fails.
    m.bar = offWhole(end * 0.5) < 1e-6;
    m.repeats = std::count_if(v.begin(), v.end(), [&](const Clip& c) { return usesAsset(c, edit.a.id); }) == 1;
    m.trimmed = std::all_of(v.begin(), v.end(), [](const Clip& c) { return c.duration <= 4.500001; });
    const auto song =
        std::find_if(edited.clips.begin(), edited.clips.end(), [&](const Clip& c) { return usesAsset(c, edit.song.id); });
    // The song has to stop together with the picture and fade out. The first clip that uses it is
    // the one judged, and an edit without the song fails.
    m.song = song != edited.clips.end() && near(song->end(), end) && song->fadeOut > 0;
    m.title = titles(edited) == 1;
    for (const Clip& c : v) m.cuts.push_back(c.end());
    return m;
}

// Measures the span from the earliest start to the latest end, so gaps count and order does not
// matter: clips at 0–2 and 3–4 give 4.
double firstTrackLength(const std::vector<Clip>& v1) {
    if (v1.empty()) return 0;
    double first = v1.front().start, last = v1.front().end();
    for (const Clip& c : v1) {
        first = std::min(first, c.start);
        last = std::max(last, c.end());
    }
    return last - first;
}

bool fourSecondsHolds(const Project& edited, const MusicEdit& edit) {
    const std::vector<Clip> v = edit.firstTrack(edited);
    const double length = firstTrackLength(v);
    const bool mono = std::all_of(v.begin(), v.end(), [](const Clip& c) { return c.grade && c.grade->look == "Mono"; });
    // Four seconds were asked for, and anything from 2 to 4.05 is accepted. The lower bound also
    // rejects an empty track, for which the look test would hold. The song must be gone
    // altogether, not merely shortened.
    return length >= 2 && length <= 4.05 && mono && edited.width == 1080 && edited.height == 1920 &&
           !anyUses(edited, edit.song.id);
}

bool longerHolds(const Project& edited, const MusicEdit& edit, const std::vector<std::string>& notes) {
    const std::vector<Clip> v = edit.firstTrack(edited);
    const double end = v.empty() ? 0.0 : v.back().end();
    const bool inside = std::all_of(v.begin(), v.end(), [](const Clip& c) {
        // No clip may read from before its source starts or past its tenth second, and speed
        // counts: from 1 s, a 5 s clip at speed 2 reaches 11 s and fails.
        return c.sourceStart >= -1e-6 && c.sourceStart + c.duration * c.speed <= 10.000001;
    });
    // The request is for 25 s, so an end between 23 and 27 passes. The improver must also have
    // left no notes.
    return v.size() == 3 && touching(v) && inside && std::abs(end - 25) <= 2 && notes.empty();
}

namespace {

const char* const kKeepOnly = "i only want img_1607 video. nothing else on timeline";

std::vector<MediaAsset> requestMedia() {
    const auto named = [](const std::string& name) {
        return MediaAsset{.path = "/tmp/" + name + ".MOV", .name = name, .kind = MediaKind::video, .duration = 10,
                          .width = 1920, .height = 1080, .fps = 30, .hasAudio = false};
    };
    return {named("IMG_1607"), named("IMG_1818")};
}

std::vector<std::string> names(const std::vector<MediaAsset>& media) {
    std::vector<std::string> out;
    for (const MediaAsset& m : media) out.push_back(m.name);
    return out;
}

// The sentence names a clip that the edit does not have, so A is handed over as the chosen media.
// Finding media by name is tested separately in keepOnlyRead.
LocalRecipe keepOnlyRecipe(const MusicEdit& edit) {
    LocalRecipe keep;
    LocalBrain::applyMedia(keep, {edit.a}, "unchanged", kKeepOnly, {}, false, false);
    return keep;
}

}  // namespace

bool keepOnlyRead(const LocalRecipe& keep, const MusicEdit& edit) {
    const auto media = requestMedia();
    // A name in lower case inside a sentence and a bare number must each find exactly one of the
    // two clips.
    return names(LocalBrain::named(kKeepOnly, media)) == std::vector<std::string>{"IMG_1607"} &&
           names(LocalBrain::named("take out 1818", media)) == std::vector<std::string>{"IMG_1818"} &&
           keep.keepOnly == std::set<Uuid>{edit.a.id} && keep.clearRest;
}

bool keepOnlyHolds(const Project& edited, const MusicEdit& edit) {
    const std::vector<Clip> v = edit.firstTrack(edited);
    // The count comes first because the tests after it index both clips. The two A shots must
    // close up from 0, the second keeping its 5 s, and the titles and song must be gone.
    return v.size() == 2 && usesAsset(v[0], edit.a.id) && usesAsset(v[1], edit.a.id) && near(v[0].start, 0) &&
           near(v[1].start, v[0].end()) && near(v[1].duration, 5) && titles(edited) == 0 &&
           !anyUses(edited, edit.song.id);
}

bool effectsHold(const Project& edited, const MusicEdit& edit, const Uuid& effect) {
    std::vector<Clip> effects;
    for (const Clip& c : edited.clips)
        if (usesAsset(c, effect)) effects.push_back(c);
    // Effects and cuts are both put in time order so that they can be paired by index below.
    std::stable_sort(effects.begin(), effects.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    std::vector<double> cuts;
    for (const Clip& c : edit.firstTrack(edited)) cuts.push_back(c.end());
    std::sort(cuts.begin(), cuts.end());
    // The last end is where the edit finishes, not a cut between shots: ends at 5, 10, 15 and 17
    // leave three cuts, which call for three effects.
    if (!cuts.empty()) cuts.pop_back();
    if (effects.empty() || effects.size() != cuts.size()) return false;
    // Each effect must begin before its cut and last at least until it, within 1e-6: one running
    // from 4.7 to 5.7 covers a cut at 5.
    for (std::size_t i = 0; i < cuts.size(); ++i)
        if (!(cuts[i] > effects[i].start && cuts[i] - 1e-6 < effects[i].end())) return false;
    const Uuid track = effects.front().trackID;
    if (std::any_of(effects.begin(), effects.end(), [&](const Clip& c) { return c.trackID != track; })) return false;
    return std::none_of(edited.clips.begin(), edited.clips.end(), sameTrackAs(effects, effect));
}

// The proposal claims more than the request says. Its 20 seconds and "sound effects" have words
// behind them and must stay; pace, look, music and frame must fall back to unchanged or none, and
// "find new music" must leave the list of things that cannot be done.
bool requestCheckHolds() {
    LocalRecipe proposed;
    proposed.seconds = 20;
    proposed.pace = LocalRecipe::Pace::calm;
    proposed.look = "none";
    proposed.music = LocalRecipe::Music::off;
    proposed.frame = LocalRecipe::Frame::square;
    proposed.cannotDo = "find new music, sound effects";
    const LocalRecipe r = LocalBrain::checked(proposed, "add sound effects and make it 20 seconds");
    return r.seconds == 20.0 && r.pace == LocalRecipe::Pace::unchanged && !r.look &&
           r.music == LocalRecipe::Music::unchanged && r.frame == LocalRecipe::Frame::unchanged &&
           r.cannotDo == "sound effects";
}

// The test is whether the request speaks of a length, not which one. "5+5" has numbers but no
// length, so the proposed 100 is dropped; "1:30 long cut" keeps 100 although it names 90.
bool lengthsHold() {
    LocalRecipe proposed;
    proposed.seconds = 100;
    if (LocalBrain::checked(proposed, "what's 5+5?").seconds) return false;
    for (const char* request : {"make it 30s", "1:30 long cut", "length of 45"})
        if (LocalBrain::checked(proposed, request).seconds != 100.0) return false;
    return true;
}

// Typed requests read on this computer and the edits they make: the request
// and lengths checks' requests, and the four-second recipe said in words.
void readRequests(const MusicEdit& edit, ImproveNote& note) {
    const std::vector<MediaAsset> media(edit.project.assets.begin(), edit.project.assets.end());
    // A failed reading becomes none, so it counts against the checks below instead of ending the
    // run with an exception.
    const auto read = [&media](const char* request) -> std::optional<LocalRecipe> {
        try {
            return LocalBrain::recipe(request, media, {}, true, false, [](const Uuid&) { return std::nullopt; });
        } catch (const LocalBrain::Failure&) {
            return std::nullopt;
        }
    };
    const auto effects = read("add sound effects and make it 20 seconds");
    const bool check = effects && effects->seconds == 20.0 && effects->pace == LocalRecipe::Pace::unchanged &&
                       !effects->look && effects->music == LocalRecipe::Music::unchanged &&
                       effects->frame == LocalRecipe::Frame::unchanged &&
                       effects->cannotDo.find("sound effects") != std::string::npos;
    const auto seconds = [&read](const char* request) {
        const auto r = read(request);
        // The -1 keeps a failed reading apart from a recipe without a length. Otherwise a failure
        // on "what's 5+5?" would pass for the expected none.
        return r ? r->seconds : std::optional<double>(-1);
    };
    // Here the length is read from the words themselves, so "1:30 long cut" must give 60 + 30 =
    // 90.
    const bool lengths = seconds("what's 5+5?") == std::nullopt && seconds("make it 30s") == 30.0 &&
                         seconds("1:30 long cut") == 90.0;
    // Stays false unless the sentence can be read, gives a plan and passes the same measure as the
    // hand-built recipe in recipeAndLonger.
    bool four = false;
    if (const auto r = read("make it 4 seconds, fast, black and white, vertical, no music"))
        if (const auto done = improve(edit.project, edit, std::nullopt, *r)) four = fourSecondsHolds(done->edited, edit);
    note.text += std::string(" | typed: effects=") + yes(check) + " lengths=" + yes(lengths) + " recipe=" + yes(four);
    note.verdict = note.verdict && check && lengths && four;
}

// ---- the groups --------------------------------------------------------------------------------

void plainImprovement(const MusicEdit& edit, ImproveNote& note) {
    const auto done = improve(edit.project, edit, edit.songAnalysis, LocalRecipe::plain);
    if (!done) {
        note.text = "no plan";
        note.verdict = false;
        return;
    }
    const BeatCut cut = measureBeatCut(done->edited, edit);
    note.text = done->outcome.summary + cut.text();
    note.verdict = cut.holds();
}

// The music analysis passed in serves the four-second recipe alone; the longer one is planned with
// the song's own analysis. A missing plan fails the verdict in either case.
void recipeAndLonger(const MusicEdit& edit, ImproveNote& note, const std::optional<MusicAnalysis>& recipeMusic) {
    LocalRecipe four{};
    four.seconds = 4;
    four.pace = LocalRecipe::Pace::fast;
    four.look = "Mono";
    four.music = LocalRecipe::Music::off;
    four.frame = LocalRecipe::Frame::vertical;
    if (const auto done = improve(edit.project, edit, recipeMusic, four)) {
        const bool holds = fourSecondsHolds(done->edited, edit);
        note.text += std::string(" | recipe=") + yes(holds) + " length=" +
                     number(firstTrackLength(edit.firstTrack(done->edited))) + " " + done->outcome.summary;
        note.verdict = note.verdict && holds;
    } else {
        note.text += " | recipe: no plan";
        note.verdict = false;
    }

    LocalRecipe longer;
    longer.seconds = 25;
    if (const auto done = improve(edit.project, edit, edit.songAnalysis, longer)) {
        const bool holds = longerHolds(done->edited, edit, done->outcome.notes);
        const auto v = edit.firstTrack(done->edited);
        note.text += std::string(" | longer=") + yes(holds) + " end=" + number(v.empty() ? 0.0 : v.back().end()) +
                     " " + done->outcome.summary;
        note.verdict = note.verdict && holds;
    } else {
        note.text += " | longer: no plan";
        note.verdict = false;
    }
}

void keepOnlyAndEffects(const MusicEdit& edit, ImproveNote& note) {
    const LocalRecipe keep = keepOnlyRecipe(edit);
    const bool read = keepOnlyRead(keep, edit);
    // The improver is asked whatever the reading gave; the reading still decides.
    if (const auto done = improve(edit.project, edit, edit.songAnalysis, keep)) {
        const bool holds = read && keepOnlyHolds(done->edited, edit);
        note.text += std::string(" | only=") + yes(holds) + " read=" + yes(read) + " " + done->outcome.summary;
        note.verdict = note.verdict && holds;
    } else {
        note.text += std::string(" | only: no plan (read=") + yes(read) + ")";
        note.verdict = false;
    }

    const MediaAsset whoosh{.path = "/tmp/Whoosh 1.wav", .name = "Whoosh 1", .kind = MediaKind::audio, .duration = 1,
                            .hasAudio = true};
    // The effect sound is added to a copy, so the groups that run later still see an edit without
    // it.
    Project withEffect = edit.project;
    withEffect.assets.push_back(whoosh);
    LocalRecipe effects;
    effects.onlyAsked = true;
    effects.soundEffects = true;
    if (const auto done = improve(withEffect, edit, edit.songAnalysis, effects)) {
        const bool holds = effectsHold(done->edited, edit, whoosh.id);
        // The count is logged whether or not the rule holds, so a failure shows how many effects
        // were placed.
        const auto placed = std::count_if(done->edited.clips.begin(), done->edited.clips.end(),
                                          [&](const Clip& c) { return usesAsset(c, whoosh.id); });
        note.text += std::string(" | sfx=") + yes(holds) + " placed=" + std::to_string(placed) + " " +
                     done->outcome.summary;
        note.verdict = note.verdict && holds;
    } else {
        note.text += " | sfx: no plan";
        note.verdict = false;
    }
}

void requestCheckAndLengths(ImproveNote& note) {
    const bool check = requestCheckHolds();
    const bool lengths = lengthsHold();
    note.text += std::string(" | check=") + yes(check) + " lengths=" + yes(lengths);
    note.verdict = note.verdict && check && lengths;
}

ImproveNote improveNote() {
    const MusicEdit edit = musicEdit();
    ImproveNote note;
    plainImprovement(edit, note);
    // The four-second cut asks for no music, and is planned without the song.
    recipeAndLonger(edit, note, std::nullopt);
    keepOnlyAndEffects(edit, note);
    readRequests(edit, note);
    requestCheckAndLengths(note);
    return note;
}

std::string improveLine(const ImproveNote& note, std::optional<bool> mentionsVerdict, bool* ok) {
    // A mentions verdict that was never set counts as a failure, so this line cannot pass on the
    // improver's findings alone.
    const bool holds = note.verdict && mentionsVerdict.value_or(false);
    if (ok) *ok = holds;
    return std::string("LOCAL IMPROVE ") + (holds ? "OK" : "FAIL") + " " + note.text;
}

void addAutoImproveChecks(CheckTable& table) {
    addAutoPlanCheck(table);
    // The improver's checks run before the mention checks; their line is
    // written after the mentions line, whose verdict it stands on.
    auto note = std::make_shared<ImproveNote>();
    // Both entries hold the shared pointer, which keeps the note alive after this function has
    // returned. This one stores its findings and leaves the run's verdict alone; the next one
    // joins it.
    table.add({"LOCAL IMPROVE parts", "LOCAL IMPROVE",
               "the improver keeps its rules on a small music edit; requests keep only what their words support", {},
               inOneTurn([note](SelfTestRun&) { *note = improveNote(); })});
    table.add({"LOCAL IMPROVE", "LOCAL IMPROVE", "the improver's findings, standing on the mentions verdict", {},
               inOneTurn([note](SelfTestRun& run) {
                   bool ok = false;
                   SelfTest::log(improveLine(*note, run.mentionsVerdict, &ok));
                   run.verdict.join(ok);
               })});
}

}  // namespace qf::diagnostics
