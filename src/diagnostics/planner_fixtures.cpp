/*
 * Builds fixed media, analyses and lookups for the planner checks, and reads back what a plan did
 * to a project. The lookups and clip tests keep their own copies of what they were given, so they
 * may outlive the caller's arguments. A request goes through PlannerFixture::run, which asks
 * LocalMagic for a plan and plays it; order builds on run and trackClips to reduce the result to a
 * list of media ids. The two speed probes share one helper that measures a ramped clip's source
 * span.
 */
#include "diagnostics/planner_fixtures.h"

#include "magic/local/road/local_magic.h"

#include <algorithm>

#include "diagnostics/planner_probe.h"
#include "diagnostics/result_line.h"
#include "magic/local/local_pointed.h"

namespace qf::diagnostics {

MediaAsset video(const std::string& name) {
    return MediaAsset{.path = "/tmp/" + name + ".mov", .name = name, .kind = MediaKind::video, .duration = 10,
                      .width = 1920, .height = 1080, .fps = 30, .hasAudio = false};
}

ClipAnalysis analysis() {
    ClipAnalysis a;
    a.duration = 10;
    for (int i = 0; i <= 40; ++i) {
        // Quarter seconds counted whole, so the last sample is exactly 10 s.
        const double t = i * 0.25;
        // The peak is a single sample: i = 20 gives 400, while its neighbours at 4.75 and 5.25 s
        // give 400 - 30 × 0.0625 = 398.125.
        a.samples.push_back({.time = t, .luma = 0.45, .sharpness = 400 - 30 * (t - 5) * (t - 5), .motion = 0.01,
                             .color = 0.3, .faces = 0, .aesthetic = std::nullopt, .utility = std::nullopt});
    }
    return a;
}

std::pair<MediaAsset, ClipAnalysis> numberedMedia(int n) {
    const std::string name = "m" + std::to_string(n);
    const MediaAsset asset{.path = "/tmp/" + name + ".mov", .name = name, .kind = MediaKind::video, .duration = 6,
                           .width = 1920, .height = 1080, .fps = 30, .hasAudio = false};
    ClipAnalysis a;
    a.duration = 6;
    a.created = json::Date::fromUnix(n * 100.0);
    // The last sample is at 5.5 s, not at the 6 s end. Sharpness climbs from 50 to 61, so later
    // moments are always sharper, and motion cycles through 0 to 0.03. For n = 4 the luma is (4 %
    // 3) × 0.1 + 0.4 = 0.5.
    for (int j = 0; j < 12; ++j)
        a.samples.push_back({.time = j * 0.5, .luma = (n % 3) * 0.1 + 0.4, .sharpness = j + 50.0,
                             .motion = (j % 4) * 0.01, .color = 0.3, .faces = 0, .aesthetic = std::nullopt, .utility = std::nullopt});
    return {asset, a};
}

SceneTags::Tag sceneTag(const std::string& name) { return tags({name}).tags.front(); }

SceneTagLookup sceneTagLookup(std::map<Uuid, SceneTags> table) {
    return [table = std::move(table)](const Uuid& id) -> std::optional<SceneTags> {
        // The captured map is const inside the lambda, and an unknown id has to give none rather
        // than an empty entry, so this uses find and not operator[].
        const auto found = table.find(id);
        if (found == table.end()) return std::nullopt;
        return found->second;
    };
}

TranscriptLookup transcriptLookup(const Uuid& media, Transcript transcript) {
    return [media, transcript = std::move(transcript)](const Uuid& id) {
        return id == media ? transcript : Transcript{};
    };
}

// Shots of 2.5 s from source 1 and 1 s from source 4 give "1.00+2.50,4.00+1.00". Rounding to two
// decimals hides differences below a hundredth of a second.
std::string decisionSummary(const std::optional<EditDecision>& decision) {
    std::string text;
    if (!decision) return text;
    for (const EditDecision::Shot& s : decision->shots)
        text += (text.empty() ? "" : ",") + formatted("%.2f+%.2f", s.source, s.duration);
    return text;
}

std::optional<Clip> earliest(const std::vector<Clip>& clips) {
    // min_element keeps the first of equals.
    const auto first =
        std::min_element(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (first == clips.end()) return std::nullopt;
    return *first;
}

namespace {

// The source time the clip's span ends at, for a ramped clip playing media.
std::optional<double> rampedSpan(const Clip& c) {
    // The result is a length counted from sourceStart: a clip that starts at source 3 and ends at
    // 7 gives 4, and the callers add sourceStart back. A value also guarantees that the clip has a
    // ramp, which the callers rely on when they dereference it.
    if (!c.ramp || !c.playsSource()) return std::nullopt;
    return c.ramp->source(c.sourceStart, c.duration, c.speed) - c.sourceStart;
}

}  // namespace

// The step of 1 ms back keeps the reading inside the span instead of on its boundary.
double endSpeed(const Clip& clip) {
    const auto m = rampedSpan(clip);
    return m ? clip.ramp->speed(clip.sourceStart + *m - 0.001, clip.speed) : clip.speed;
}

// Half way is measured in source time, which under a changing speed is not the middle of the clip
// on the timeline.
double middleSpeed(const Clip& clip) {
    const auto m = rampedSpan(clip);
    return m ? clip.ramp->speed(clip.sourceStart + *m * 0.5, clip.speed) : clip.speed;
}

// The emptiness test has to come first, as front() on an empty vector is undefined.
std::function<bool(const Clip&)> sameTrackAs(std::vector<Clip> placed, const Uuid& media) {
    return [placed = std::move(placed), media](const Clip& c) {
        return !placed.empty() && c.trackID == placed.front().trackID && c.assetID != media;
    };
}

std::function<bool(const Clip&)> monoOther(const Uuid& reference) {
    return [reference](const Clip& c) { return c.id != reference && c.grade && c.grade->look == "Mono"; };
}

// The tolerance of 1e-9 accepts a block whose start moved by rounding only. With fewer than two
// blocks before, the size test keeps before[1] from being read and no block matches.
std::function<bool(const CaptionBlock&)> fromSecondBlock(std::vector<CaptionBlock> before) {
    return [before = std::move(before)](const CaptionBlock& b) {
        return before.size() > 1 && b.start >= before[1].start - 1e-9;
    };
}

std::function<bool(const Clip&)> onTrack(const Uuid& track) {
    return [track](const Clip& c) { return c.trackID == track; };
}

std::function<bool(const Clip&)> videoOnTrack(const Uuid& track) {
    return [track](const Clip& c) { return c.trackID == track && c.kind == ClipKind::video; };
}

std::function<bool(const Uuid&)> sameId(const Uuid& id) {
    return [id](const Uuid& other) { return other == id; };
}

Clip PlannerFixture::shot(const MediaAsset& asset, double start, double duration, double src) const {
    return Clip{.trackID = track, .kind = ClipKind::video, .assetID = asset.id, .start = start, .duration = duration,
                .sourceStart = src};
}

std::vector<Clip> PlannerFixture::trackClips(const Project& p) const {
    std::vector<Clip> on;
    for (const Clip& c : p.clips)
        if (c.trackID == track) on.push_back(c);
    std::stable_sort(on.begin(), on.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return on;
}

// The fixture's own project stays as it was, so each request starts from the same state and
// repeated runs don't build on each other.
std::optional<Project> PlannerFixture::run(const std::string& request) const {
    const auto outcome = LocalMagic::answer(QString::fromStdString(request), project, pointers);
    if (!outcome.plan) return std::nullopt;
    return played(*outcome.plan);
}

// No plan and a plan that leaves no media on the track both give an empty list; call run to tell
// them apart. An asset used by two clips is listed twice.
std::vector<Uuid> PlannerFixture::order(const std::string& request) const {
    const auto after = run(request);
    std::vector<Uuid> media;
    if (!after) return media;
    for (const Clip& c : trackClips(*after))
        if (c.assetID) media.push_back(*c.assetID);
    return media;
}

}  // namespace qf::diagnostics
