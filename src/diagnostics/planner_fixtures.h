#pragma once

// The in-memory media, clips and analyses the checks of the planners feed
// them, the lookups that stand in for the transcript and scene keyword
// caches, and the small probes over what a planner leaves. Nothing here opens
// a file (the "/tmp/" paths are only names), writes a line or fails.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/clip_analysis.h"
#include "analysis/scene_tags.h"
#include "magic/core/magic_times.h"
#include "magic/local/local_recipe.h"
#include "magic/planning/edit_decision.h"
#include "model/project.h"
#include "model/transcript.h"
#include "render/composition/caption_layout.h"

namespace qf::diagnostics {

// A silent 10 s video "/tmp/NAME.mov" named NAME, 1920 × 1080 at 30 fps.
MediaAsset video(const std::string& name);

// A 10 s video's look, sampled every 0.25 s (41 samples): sharpest at 5 s
// (400), falling as a parabola to −350 at both ends; everything else flat.
ClipAnalysis analysis();

// Library item number n: a silent 6 s video "/tmp/mN.mov" named "mN" and its
// analysis of 12 samples every 0.5 s, made n × 100 s after the Unix epoch, its
// brightness 0.4, 0.5 or 0.6 by n mod 3.
std::pair<MediaAsset, ClipAnalysis> numberedMedia(int n);

// One keyword seen with confidence 0.9 at 1 s.
SceneTags::Tag sceneTag(const std::string& name);

using SceneTagLookup = std::function<std::optional<SceneTags>(const Uuid&)>;
using TranscriptLookup = std::function<Transcript(const Uuid&)>;

// The table's entry for a media id; none without one.
SceneTagLookup sceneTagLookup(std::map<Uuid, SceneTags> table);
// `transcript` for `media`; every other file said nothing (an empty
// transcript with no language, never none).
TranscriptLookup transcriptLookup(const Uuid& media, Transcript transcript);

// Each shot's source and duration as "%.2f+%.2f", joined with ","; empty for
// no decision or no shots.
std::string decisionSummary(const std::optional<EditDecision>& decision);

// The clip with the smallest start, the first of equals; none for no clips.
std::optional<Clip> earliest(const std::vector<Clip>& clips);

// The speed a clip plays at 1 ms of source before the end of its source span,
// and half way through it; the clip's own speed when it has no ramp or does
// not play its media.
double endSpeed(const Clip& clip);
double middleSpeed(const Clip& clip);

// On the track of the first placed clip and not of `media` (a clip without
// media counts as another file); false when nothing was placed.
std::function<bool(const Clip&)> sameTrackAs(std::vector<Clip> placed, const Uuid& media);
// Another clip than `reference` graded with the look "Mono".
std::function<bool(const Clip&)> monoOther(const Uuid& reference);
// A block starting no earlier than the second of the blocks before the
// change (the caller makes sure there are two).
std::function<bool(const CaptionBlock&)> fromSecondBlock(std::vector<CaptionBlock> before);
std::function<bool(const Clip&)> onTrack(const Uuid& track);
std::function<bool(const Clip&)> videoOnTrack(const Uuid& track);
std::function<bool(const Uuid&)> sameId(const Uuid& id);

// A planner check's project, its video track and what is pointed at.
struct PlannerFixture {
    Uuid track;  // the video track the fixture clips lie on
    Project project;
    MagicPointers pointers;

    // A plain video clip of the asset on the fixture track: sourceStart `src`,
    // speed 1, no fades, no effects.
    Clip shot(const MediaAsset& asset, double start, double duration, double src) const;
    // The clips on the fixture track by start; equal starts keep project order.
    std::vector<Clip> trackClips(const Project& p) const;
    // The project after the Local run's plan for the request (its request
    // handlers, through the run's one entry), played in list order; none
    // when it makes no plan.
    std::optional<Project> run(const std::string& request) const;
    // The media of the fixture track's clips after that plan, by start;
    // clips without media are left out; empty without a plan.
    std::vector<Uuid> order(const std::string& request) const;
};

}  // namespace qf::diagnostics
