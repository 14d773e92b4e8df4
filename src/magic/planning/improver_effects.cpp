// Strong moments of an edit and the improver's sound-effect phase.

#include <algorithm>
#include <cmath>
#include <limits>

#include "magic/local/local_brain.h"
#include "magic/planning/improver_run.h"
#include "model/edit_constants.h"

namespace qf {

namespace {

using Sample = ClipAnalysis::Sample;

const std::vector<std::string> kTransitionWords{"whoosh", "swoosh", "swish", "woosh", "transition", "riser", "sweep"};
const std::vector<std::string> kImpactWords{"hit", "impact", "boom", "thud", "punch", "slam", "bass drop", "drop"};
constexpr std::size_t kMostEffects = 8;
constexpr double kCutJump = 0.5;
// Tested only when a motion moment is added, against the cuts and motion moments already found;
// two cuts may lie closer together than this.
constexpr double kMomentsApart = 1.5;
constexpr std::size_t kFewestMotionValues = 8;
constexpr double kEffectGain = -6;
constexpr double kShortestEffect = 0.1;

struct Edge {
    double luma = 0;
    double color = 0;
};

// The look of a shot at one end: the mean of its last two, or first two, samples.
std::optional<Edge> edge(const std::vector<Sample>& s, bool end) {
    // A shot without samples has no look to compare, so strongMoments skips the cuts on either
    // side of it.
    if (s.empty()) return std::nullopt;
    const std::size_t n = std::min<std::size_t>(2, s.size());
    const std::size_t from = end ? s.size() - n : 0;
    Edge e;
    for (std::size_t i = from; i < from + n; ++i) {
        e.luma += s[i].luma;
        e.color += s[i].color;
    }
    e.luma /= double(n);
    e.color /= double(n);
    return e;
}

struct Placement {
    double time = 0;
    MediaAsset effect;
    bool lead = false;
};

}  // namespace

// Scores cuts by how much the picture changes and motion by how far it stands out from the rest of
// the edit. cuts[j] must be the timeline start of keep[j], so cuts needs at least as many entries
// as keep. The strongest moment comes first, which lets a caller shorten the list from the back.
std::vector<LocalImprover::StrongMoment> LocalImprover::strongMoments(const std::vector<Clip>& keep,
                                                                      const std::vector<double>& cuts,
                                                                      const std::map<Uuid, ClipAnalysis>& analyses) {
    std::vector<StrongMoment> moments;
    std::vector<std::vector<Sample>> samples;
    for (const Clip& c : keep) samples.push_back(ImproverContext::samplesOf(c, analyses));

    for (std::size_t j = 1; j < keep.size(); ++j) {
        const auto a = edge(samples[j - 1], true), b = edge(samples[j], false);
        if (!a || !b) continue;
        // A luma change of 0.1 and a color change of 0.1 give 0.3 + 0.15 = 0.45, below kCutJump;
        // the 0.1 added for a different file lifts it to 0.55, and the cut counts.
        double jump = 3 * std::abs(a->luma - b->luma) + 1.5 * std::abs(a->color - b->color);
        if (keep[j - 1].assetID != keep[j].assetID) jump += 0.1;
        if (jump >= kCutJump) moments.push_back({cuts[j], MomentKind::cut, jump});
    }

    std::vector<double> motion;
    for (const auto& list : samples)
        for (const Sample& s : list) motion.push_back(s.motion);
    if (motion.size() >= kFewestMotionValues) {
        std::sort(motion.begin(), motion.end());
        const std::size_t n = motion.size();
        const double p95 = motion[static_cast<std::size_t>(double(n - 1) * 0.95)];
        const double median = motion[n / 2];
        // The median term keeps evenly busy footage from counting as sudden, and the 0.02 floor
        // does the same for nearly still footage. With 8 values, p95 is at index 6 (7 * 0.95 =
        // 6.65, truncated), the second largest.
        const double threshold = std::max({p95, 3 * median, 0.02});
        for (std::size_t i = 0; i < keep.size(); ++i) {
            const Clip& shot = keep[i];
            for (const Sample& s : samples[i]) {
                if (s.motion < threshold) continue;
                // Turns source time into timeline time: a sample at 6 s, in a shot starting at
                // source 4 s, at speed 2 and laid at 10 s, falls at 10 + 2 / 2 = 11 s.
                const double time = cuts[i] + (s.time - shot.sourceStart) / std::max(shot.speed, 0.01);
                // Within a burst of motion the first sample over the threshold wins, even when a
                // later one close by is stronger.
                const bool near = std::any_of(moments.begin(), moments.end(),
                                              [&](const StrongMoment& m) { return std::abs(m.time - time) < kMomentsApart; });
                // The motion is at least the threshold here, so the score starts at 0.6 and
                // outranks a cut that barely passes.
                if (!near) moments.push_back({time, MomentKind::motion, 0.5 + 0.1 * s.motion / std::max(threshold, 0.000001)});
            }
        }
    }
    std::stable_sort(moments.begin(), moments.end(), [](const StrongMoment& a, const StrongMoment& b) { return a.score > b.score; });
    return moments;
}

// Runs once the kept shots, cuts, editStart and newEnd are settled. Sounds are first paired with
// times, then given windows inside the edit, then placed on one track in time order.
void ImproverRun::editSoundEffects() {
    const Project& p = project();
    const std::vector<MediaAsset> effects = LocalBrain::soundEffects(p);
    if (effects.empty()) {
        notes.push_back("there are no sound effects in your Media (sound files under 10 seconds)");
        return;
    }
    std::vector<MediaAsset> transition, impact, other;
    for (const MediaAsset& e : effects) {
        const bool t = ImproverContext::named(e, kTransitionWords), i = ImproverContext::named(e, kImpactWords);
        if (t) transition.push_back(e);
        if (i) impact.push_back(e);
        // Every effect lands in at least one list, and in both of the first two when its name
        // matches both, so cutSounds below is never empty and the modulo by its size is valid.
        if (!t && !i) other.push_back(e);
    }
    const std::vector<MediaAsset>& cutSounds = !transition.empty() ? transition : !other.empty() ? other : impact;
    auto leading = [&](const MediaAsset& e) {
        return std::any_of(transition.begin(), transition.end(), [&](const MediaAsset& t) { return t.id == e.id; });
    };

    std::vector<Placement> placements;
    if (recipe().askedJudgement) {
        auto moments = LocalImprover::strongMoments(kept, cuts, ctx.analyses);
        if (moments.size() > kMostEffects) moments.resize(kMostEffects);
        for (std::size_t i = 0; i < moments.size(); ++i) {
            if (moments[i].kind == LocalImprover::MomentKind::motion && !impact.empty()) {
                placements.push_back({moments[i].time, impact.front(), false});
            } else {
                // The index is the rank by score, so the sounds rotate from the strongest moment
                // down, not along the timeline.
                const MediaAsset& e = cutSounds[i % cutSounds.size()];
                placements.push_back({moments[i].time, e, leading(e)});
            }
        }
        // Back from score order to time order, which the lastEnd check below relies on.
        std::stable_sort(placements.begin(), placements.end(),
                         [](const Placement& a, const Placement& b) { return a.time < b.time; });
        if (placements.empty()) {
            notes.push_back(
                "Local could add your sound effects, but it doesn't see a strong moment for them: the cuts don't change "
                "the picture much, and nothing in the shots moves suddenly. Say where you'd like them (for example "
                "\"a whoosh on every cut\" or \"an impact at the start\"), or ask Claude or ChatGPT, which can watch "
                "the footage");
            noMomentMark = true;
            return;
        }
    } else {
        if (!impact.empty()) placements.push_back({editStart, impact.front(), false});
        // The first and last entries of cuts are the edit's start and end, so only inner cuts get
        // a sound: 4 entries give cuts[1] and cuts[2]. Writing k + 2 avoids an unsigned wrap when
        // cuts has fewer than two entries.
        for (std::size_t k = 0; k + 2 < cuts.size() && placements.size() < kMostEffects; ++k) {
            const MediaAsset& e = cutSounds[k % cutSounds.size()];
            placements.push_back({cuts[k + 1], e, leading(e)});
        }
        if (cuts.size() <= 2 && placements.empty()) placements.push_back({editStart, cutSounds.front(), false});
    }

    struct Span {
        double start, end;
    };
    std::vector<Span> windows;
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const Placement& pl : placements) {
        // A transition sound starts ahead of its cut: one of 2 s at a cut at 10 s starts at 9.5,
        // one of 0.5 s at 9.7. Other sounds start just 0.03 s early.
        double start = pl.lead ? pl.time - std::min(0.6 * pl.effect.duration, 0.5) : pl.time - 0.03;
        start = std::max(start, editStart);
        const double end = std::min(start + pl.effect.duration, newEnd);
        windows.push_back({start, end});
        low = std::min(low, start);
        high = std::max(high, end);
    }

    // Asked for the whole span, so one track serves all the effects. This may append the edit that
    // adds the track, so it must come before the edits that place clips on it.
    const Uuid track = audioTrackFor(low, high, true);

    double lastEnd = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Span w = windows[i];
        // An effect already in the project over this window, on any track, keeps a second one from
        // being laid on top. Windows that merely touch don't count as overlapping.
        const bool blocked = std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& c) {
            const bool isEffect = c.assetID && std::any_of(effects.begin(), effects.end(),
                                                            [&](const MediaAsset& e) { return e.id == *c.assetID; });
            return isEffect && c.start < w.end && w.start < c.start + c.duration;
        });
        if (blocked) continue;
        // A sound still playing from the previous placement pushes this start back: after a window
        // ending at 11.5, one of 11 to 13 becomes 11.5 to 13.
        const double start = std::max(w.start, lastEnd);
        const double length = w.end - start;
        if (length <= kShortestEffect) continue;
        Clip clip;
        clip.kind = ClipKind::audio;
        clip.trackID = track;
        clip.assetID = placements[i].effect.id;
        clip.start = roundToFrame(start, fps());
        clip.duration = roundToFrame(length, fps());
        // Clips under 0.45 s fade over a third of their length, so the fade never takes up the
        // whole sound.
        clip.fadeOut = std::min(0.15, clip.duration / 3);
        clip.gainDB = kEffectGain;
        edits.push_back(MagicEdit::place({clip}, placements[i].effect.id));
        ++soundEffectCount;
        lastEnd = w.end;
    }
}

}  // namespace qf
