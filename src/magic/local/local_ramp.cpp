/*
 * Turns a speed-ramp ask into edits that call setRamp on each chosen clip and the unlocked clips
 * linked to it. The plan first gathers the rampable shots of the main video track and the clips
 * the ask points at, both in time order. The value "cuts" then speeds up the ends where shots
 * touch. Any other value puts one slow or fast moment inside each named clip, or else in the shot
 * under the playhead, or else in the longest shot. Planning leaves the project untouched: the
 * ramps are set when the edits run.
 */
#include "magic/local/local_ramp.h"

#include <algorithm>
#include <array>

#include "magic/local/local_support.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// Ramps retime with sticky edges: everything after the ramped clip moves by
// the same amount on every track, so the later shots keep their own sound in
// step with their pictures even where one track has a gap the other hasn't
// (a photo with no sound). Making room only as far as each track's next gap
// moved a later shot's sound on one track and its picture on the other.
constexpr bool kRampSticky = true;

bool rampable(const Clip& c, const Project& p) { return c.kind == ClipKind::video && !c.isFreeze() && !p.isLocked(c.trackID); }

std::vector<Clip> byStart(std::vector<Clip> clips) {
    // Stable, so clips with the same start keep their project order.
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return clips;
}

}  // namespace

Outcome LocalRamp::plan(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    const auto main = mainVideoTrack(project, [](const Clip& c) { return c.kind == ClipKind::video; });
    if (!main) return Outcome::saying("There are no video shots on the timeline.");
    std::vector<Clip> shots;
    for (const auto& c : project.clips)
        if (c.trackID == *main && rampable(c, project)) shots.push_back(c);
    shots = byStart(shots);
    if (shots.empty()) return Outcome::saying("The main video track is locked, so nothing was changed.");

    const std::set<Uuid> targets = askedClips(ask, pointers, project);
    // Named clips may sit on any unlocked track, while `shots` is limited to the main one.
    std::vector<Clip> named;
    for (const auto& c : project.clips)
        if (targets.contains(c.id) && rampable(c, project)) named.push_back(c);
    named = byStart(named);
    const bool speedNamed = ask.amount.kind == AskAmount::Kind::absolute;
    const std::optional<double> speed = speedNamed ? std::optional(ask.amount.value) : std::nullopt;

    std::vector<MagicEdit> edits;
    if (ask.value == "cuts") {
        // A ramp into a cut has to speed up, so an asked speed of 1 or less, such as 0.5, gives
        // way to 4.
        const double r = speed && *speed > 1 ? *speed : 4;
        // A cut has two sides, so a single named clip can't define one and all the shots are used
        // instead.
        const auto& clips = named.size() >= 2 ? named : shots;
        // Shots count as touching when the gap or overlap is under half a frame, about 0.017 s at
        // 30 fps. Without a frame rate this is 0, and the strict comparison then finds no cuts.
        const double half = project.fps > 0 ? 0.5 / project.fps : 0;
        int cuts = 0;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const Clip& c = clips[i];
            const bool previous = i > 0 && std::abs(clips[i - 1].end() - c.start) < half;
            const bool next = i + 1 < clips.size() && std::abs(clips[i + 1].start - c.end()) < half;
            if (!previous && !next) continue;
            // Fractions of the clip where the speed changes: fast easing to normal between the
            // first two, normal to fast between the last two. A side without a neighbour gets two
            // equal points, so it has no easing.
            const std::array<double, 4> points = previous && next ? std::array<double, 4>{0, 0.25, 0.75, 1}
                                                 : previous       ? std::array<double, 4>{0, 0.25, 1, 1}
                                                                  : std::array<double, 4>{0, 0, 0.75, 1};
            // Each cut is counted once, from the shot before it: three touching shots make 2.
            if (next) ++cuts;
            const Uuid id = c.id;
            const std::set<Uuid> ids = project.unlocked(project.linked({id}));
            // Captures values, since the edit outlives these local lists. The clip's speed is read
            // when the edit runs, so a change by an earlier edit counts.
            edits.push_back(MagicEdit::change(id, "Speed ramp", [id, ids, points, r](Project& p) {
                const auto now = p.clip(id);
                if (!now) return;
                p.setRamp(ids, now->speed, points, r, r, kRampSticky);
            }));
        }
        if (edits.empty()) return Outcome::saying("There are no cuts between shots to ramp into.");
        return planned(project, edits,
                       format("Ramped up to %lld%% into %d cut%s and back down out of %s.", rounded(r * 100), cuts,
                              cuts == 1 ? "" : "s", cuts == 1 ? "it" : "them"));
    }

    const double playhead = pointers.playhead;
    std::vector<Clip> clips = named;
    if (clips.empty()) {
        auto under = std::find_if(shots.begin(), shots.end(),
                                  [&](const Clip& s) { return s.start <= playhead && playhead < s.end(); });
        if (under != shots.end()) {
            clips = {*under};
        } else {
            const Clip* longest = &shots.front();
            for (const auto& s : shots)
                if (s.duration > longest->duration) longest = &s;
            clips = {*longest};
        }
    }
    // A speed of exactly 1 is no moment: slow motion then.
    const double v = speedNamed && ask.amount.value != 1 ? ask.amount.value : 0.3;
    for (const auto& c : clips) {
        double centre = 0.5;
        if (c.start < playhead && playhead < c.end()) {
            // An existing ramp makes media time run unevenly, so it has to translate the playhead
            // itself; otherwise the speed is enough.
            const double source = c.ramp && c.playsSource() ? c.ramp->source(c.sourceStart, playhead - c.start, c.speed)
                                                            : c.sourceStart + (playhead - c.start) * c.speed;
            const double fraction = (source - c.sourceStart) / std::max(c.sourceLength(), 0.000001);
            // Held to 0.2–0.8 so the points below stay within 0 and 1. With 20 s of media at speed
            // 2 and the playhead 3 s in, the fraction is 6 / 20 = 0.3 and the points are 0.1, 0.2,
            // 0.4 and 0.5.
            centre = fraction <= 0.2 ? 0.2 : std::min(fraction, 0.8);
        }
        const std::array<double, 4> points{centre - 0.2, centre - 0.1, centre + 0.1, centre + 0.2};
        const std::set<Uuid> ids = project.unlocked(project.linked({c.id}));
        const double old = c.speed;
        // Here the asked speed goes in the middle and the clip's own speed on both sides, the
        // reverse of the ramps into cuts.
        edits.push_back(MagicEdit::change(c.id, v < 1 ? "Slow-mo ramp" : "Speed ramp",
                                          [ids, v, points, old](Project& p) { p.setRamp(ids, v, points, old, old, kRampSticky); }));
    }
    const std::string what = clips.size() == 1 ? "the shot" : std::to_string(clips.size()) + " shots";
    return planned(project, edits,
                   format("%s a moment in %s to %lld%%, easing in and out of it.", v < 1 ? "Slowed" : "Sped up",
                          what.c_str(), rounded(v * 100)));
}

}  // namespace qf
