// Sound envelopes: the crossfade a picture transition puts on the sounds linked
// to its two pictures, and the shapes of a clip's own fades.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/audio_crossfade.h"
#include "model/crossfade_index.h"
#include "model/fade_shape.h"
#include "model/edit_constants.h"
#include "model/project.h"
#include "model/transition_plan.h"

namespace qf {

namespace {

// Progress clamped to 0…1: at or below 0 gives 0, above 1 gives 1.
double unit(double x) {
    if (x <= 0) return 0;
    if (x > 1) return 1;
    return x;
}

double shape(const std::optional<FadeCurve>& curve, double x) { return fadeShape(curve.value_or(FadeCurve::linear), x); }

// Equal power follows a quarter sine. Two sounds crossing over the same span then have gains whose
// squares add up to 1: halfway both are at 0.707, where straight ramps would have both at 0.5.
double ramped(double x, bool equalPower) { return equalPower ? std::sin(x * std::numbers::pi / 2) : x; }

bool isSpeedRamped(const Clip& c) { return c.ramp.has_value() && c.freeze != true; }

double endOf(const Clip& c) { return c.start + c.duration; }

}  // namespace

// `at` is on the same clock as the ramps. The lower of the two ramps wins, and before the rising
// one starts or after the falling one ends the gain is 0. A ramp of a microsecond or less is
// skipped, which also keeps the division away from zero. An equal-power rise from 10 to 11 gives
// 0.707 at 10.5.
double AudioCrossfade::gain(double at) const {
    double g = 1;
    if (rampIn && rampIn->end - rampIn->start > 1e-6) {
        const double x = ramped(unit((at - rampIn->start) / (rampIn->end - rampIn->start)), rampIn->equalPower);
        g = std::min(x, 1.0);
    }
    if (rampOut && rampOut->end - rampOut->start > 1e-6) {
        const double y = ramped(unit((rampOut->end - at) / (rampOut->end - rampOut->start)), rampOut->equalPower);
        g = std::min(y, g);
    }
    return g;
}

// Expects x within 0…1 and doesn't clamp it; fadeGain does so through unit(). The curves all run
// from 0 to 1, and at x = 0.5 they give 0.5, 0.125, 0.875 and 0.5 in the order of the cases.
double fadeShape(FadeCurve curve, double x) {
    switch (curve) {
        case FadeCurve::linear:
            return x;
        case FadeCurve::easeIn:
            return x * x * x;
        case FadeCurve::easeOut: {
            const double r = 1 - x;
            return 1 - r * r * r;
        }
        case FadeCurve::smooth:
            return x * x * (3 - 2 * x);
    }
    return x;
}

// `at` is timeline time, like `start`. Where the fades overlap the lower gain counts. For a clip
// from 10 to 14 with linear fades of 1 in and 2 out, time 13 gives min(1, (14 − 13) / 2) = 0.5. A
// fade of zero length is left out, so nothing is divided by it.
double Clip::fadeGain(double at) const {
    double g = 1;
    if (fadeIn > 0) g = std::min(shape(fadeInCurve, unit((at - start) / fadeIn)), 1.0);
    if (fadeOut > 0) g = std::min(shape(fadeOutCurve, unit((start + duration - at) / fadeOut)), g);
    return std::clamp(g, 0.0, 1.0);
}

namespace {

// The crossfade rule, with the clips it looks for found by `find`: the
// project's scans or the index's searches, which find the same clips.
template <class Find>
AudioCrossfade crossfadeOf(const Project& project, const Clip& x, const Find& find) {
    // Works from the sound to its picture, to the picture touching that one, to that picture's
    // sound on the same track as `x`. Where a step of this chain finds nothing, that side keeps no
    // ramp.
    AudioCrossfade fade;
    if (x.kind != ClipKind::audio || !x.linkID || x.ramp || x.reversed == true || x.freeze == true) return fade;

    const Clip* picture = find.pictureLinkedTo(x);
    if (!picture) return fade;
    const Clip& v = *picture;

    const double half = touchingTolerance(project.fps);

    // Rising side: only a sound that starts with its picture.
    if (std::abs(v.start - x.start) <= half) {
        const Clip* p = find.touchingPicture(v, true);
        const Clip* q = p ? find.soundLinkedTo(*p, x.trackID) : nullptr;
        if (q && std::abs(endOf(*q) - x.start) <= half && !isSpeedRamped(*q)) {
            // The transition sits on the later picture, here `v`. Its transitionIn is read below
            // without a test, which relies on transitionSpan giving no span when there is none.
            if (const auto s = project.transitionSpan(*p, v)) {
                if (v.transitionIn->kind == TransitionKind::dipToBlack) {
                    // A dip doesn't overlap the sounds: for a cut at 10 and a span of 9.5 to 10.5,
                    // this one rises from 10 to 10.5 while the one before falls from 9.5 to 10.
                    fade.rampIn = AudioCrossfade::Ramp{x.start, std::min(endOf(x), s->end), false};
                } else {
                    // How far the sound starts early, limited by its head room and by the span.
                    // With the span starting at 9.5, a cut at 10 and a head room of 0.3, the head
                    // is 0.3 and the ramp starts at 9.7.
                    if (s->fromHead) fade.head = std::max(0.0, std::min(project.headRoom(x), v.start - s->start));
                    fade.rampIn = AudioCrossfade::Ramp{x.start - fade.head, std::min(endOf(x), s->end), true};
                }
            }
        }
    }

    // Falling side: only a sound that ends with its picture.
    if (std::abs(endOf(v) - endOf(x)) <= half) {
        const Clip* n = find.touchingPicture(v, false);
        const Clip* r = n ? find.soundLinkedTo(*n, x.trackID) : nullptr;
        if (r && std::abs(r->start - endOf(x)) <= half && !isSpeedRamped(*r)) {
            // On this side the later picture is the neighbour, so the kind of transition comes
            // from `n`.
            if (const auto s = project.transitionSpan(v, *n)) {
                if (n->transitionIn->kind == TransitionKind::dipToBlack) {
                    fade.rampOut = AudioCrossfade::Ramp{std::max(x.start, s->start), endOf(x), false};
                } else {
                    // The opposite test to the head's, so one transition extends the incoming or
                    // the outgoing sound, not both. For a cut at 10, a span of 10 to 11 and a tail
                    // room of 2, the tail is 1 and this sound falls from 10 to 11 while the next
                    // one rises.
                    if (!s->fromHead) fade.tail = std::max(0.0, std::min(project.tailRoom(x), s->end - endOf(v)));
                    fade.rampOut = AudioCrossfade::Ramp{std::max(x.start, s->start), endOf(x) + fade.tail, true};
                }
            }
        }
    }
    return fade;
}

// The lookups as scans of the clip list, for one crossfade asked on its own.
struct ListScan {
    // Borrowed, so the scan must not outlive the project; audioCrossfade makes one for a single
    // call.
    const Project& project;

    // Needs a sound with a link, which crossfadeOf has checked: two absent links compare equal, so
    // an unlinked video would match an unlinked sound.
    const Clip* pictureLinkedTo(const Clip& x) const {
        for (const Clip& c : project.clips)
            if (c.linkID == x.linkID && c.kind == ClipKind::video) return &c;
        return nullptr;
    }
    // The sound linked to a neighbouring picture, on the given track.
    const Clip* soundLinkedTo(const Clip& k, const Uuid& track) const {
        if (!k.linkID) return nullptr;
        for (const Clip& c : project.clips)
            if (c.linkID == k.linkID && c.kind == ClipKind::audio && c.trackID == track) return &c;
        return nullptr;
    }
    // A small gap and a small overlap both count as touching. Whatever isn't audio can be the
    // neighbour, and the first match in list order wins; CrossfadeIndex::touchingPicture has to
    // keep to the same rules.
    const Clip* touchingPicture(const Clip& v, bool before) const {
        const double half = touchingTolerance(project.fps);
        for (const Clip& c : project.clips) {
            if (c.id == v.id || c.trackID != v.trackID || c.kind == ClipKind::audio) continue;
            const double gap = before ? endOf(c) - v.start : c.start - endOf(v);
            if (std::abs(gap) <= half) return &c;
        }
        return nullptr;
    }
};

}  // namespace

AudioCrossfade Project::audioCrossfade(const Clip& x) const { return crossfadeOf(*this, x, ListScan{*this}); }

AudioCrossfade crossfadeThrough(const Project& project, const Clip& sound, const CrossfadeLookups& find) {
    return crossfadeOf(project, sound, find);
}

// ---- the index ---------------------------------------------------------------------

CrossfadeIndex::CrossfadeIndex(const Project& project) : project_(project) {
    // Reads the member copy, as the lookups hand out pointers into it; those last no longer than
    // the index.
    const auto& clips = project_.clips;
    bool anyTransition = false;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        // try_emplace keeps the first place for a repeated id, and likewise for a repeated link
        // below, as a scan from the front would.
        firstById_.try_emplace(c.id, i);
        if (c.transitionIn) anyTransition = true;
        if (c.linkID) {
            if (c.kind == ClipKind::video) firstPicture_.try_emplace(*c.linkID, i);
            if (c.kind == ClipKind::audio) linkedSounds_[*c.linkID].push_back(i);
        }
        if (c.kind == ClipKind::audio) continue;
        // The size before the push is the slot the new track is about to take.
        auto [slot, made] = trackSlot_.try_emplace(c.trackID, tracks_.size());
        if (made) tracks_.push_back(TrackEdges{c.trackID, {}, {}});
        TrackEdges& t = tracks_[slot->second];
        t.ends.push_back({endOf(c), i});
        t.starts.push_back({c.start, i});
    }
    // Equal times are ordered by list place, since std::sort doesn't keep the order of equal
    // elements.
    auto byAt = [](const Edge& a, const Edge& b) { return a.at < b.at || (a.at == b.at && a.index < b.index); };
    for (TrackEdges& t : tracks_) {
        std::sort(t.ends.begin(), t.ends.end(), byAt);
        std::sort(t.starts.begin(), t.starts.end(), byAt);
    }
    // Without a transition no sound has a crossfade: nothing to work out.
    made_.resize(clips.size());
    if (!anyTransition) return;
    // Has to come after the sorting, because crossfadeOf calls back into touchingPicture, which
    // searches the sorted edges. `made_` is sized before the early return above so that of() can
    // read a default entry from it.
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].kind == ClipKind::audio && clips[i].linkID) made_[i] = crossfadeOf(project_, clips[i], *this);
}

// Compared exactly, without a tolerance. If the crossfade rule comes to depend on another field of
// the sound, that field belongs here too, or of() will answer with an outdated result.
bool CrossfadeIndex::sameForCrossfade(const Clip& a, const Clip& b) {
    return a.kind == b.kind && a.trackID == b.trackID && a.linkID == b.linkID && a.start == b.start &&
           a.duration == b.duration && a.sourceStart == b.sourceStart && a.speed == b.speed && a.ramp == b.ramp &&
           a.reversed == b.reversed && a.freeze == b.freeze && a.assetID == b.assetID;
}

// A clip that was changed since, such as one being dragged to a new start, or one the index
// doesn't know, is worked out afresh against the index's own project.
AudioCrossfade CrossfadeIndex::of(const Clip& clip) const {
    if (clip.kind != ClipKind::audio || !clip.linkID) return {};
    auto it = firstById_.find(clip.id);
    if (it != firstById_.end() && sameForCrossfade(project_.clips[it->second], clip)) return made_[it->second];
    return crossfadeOf(project_, clip, *this);
}

const Clip* CrossfadeIndex::pictureLinkedTo(const Clip& sound) const {
    if (!sound.linkID) return nullptr;
    auto it = firstPicture_.find(*sound.linkID);
    return it == firstPicture_.end() ? nullptr : &project_.clips[it->second];
}

const Clip* CrossfadeIndex::soundLinkedTo(const Clip& picture, const Uuid& onTrack) const {
    if (!picture.linkID) return nullptr;
    auto it = linkedSounds_.find(*picture.linkID);
    if (it == linkedSounds_.end()) return nullptr;
    for (std::size_t i : it->second)
        if (project_.clips[i].trackID == onTrack) return &project_.clips[i];
    return nullptr;
}

std::vector<const Clip*> CrossfadeIndex::soundsLinkedTo(const Uuid& link) const {
    std::vector<const Clip*> out;
    if (auto it = linkedSounds_.find(link); it != linkedSounds_.end())
        for (std::size_t i : it->second) out.push_back(&project_.clips[i]);
    return out;
}

const CrossfadeIndex::TrackEdges* CrossfadeIndex::edgesOf(const Uuid& track) const {
    auto it = trackSlot_.find(track);
    return it == trackSlot_.end() ? nullptr : &tracks_[it->second];
}

const Clip* CrossfadeIndex::touchingPicture(const Clip& v, bool before) const {
    const TrackEdges* t = edgesOf(v.trackID);
    if (!t) return nullptr;
    const double half = touchingTolerance(project_.fps);
    const double target = before ? v.start : endOf(v);
    const auto& edges = before ? t->ends : t->starts;
    // A little wider than the tolerance, so rounding in the subtraction the
    // test below makes cannot leave a candidate out.
    const double reach = half * (1 + 1e-9) + 1e-12 * (1 + std::abs(target));
    // Jumps to the first edge inside the window; the loop then walks on until the edges pass its
    // far side.
    auto from = std::lower_bound(edges.begin(), edges.end(), target - reach,
                                 [](const Edge& e, double at) { return e.at < at; });
    const Clip* best = nullptr;
    std::size_t bestIndex = 0;
    for (auto e = from; e != edges.end() && e->at <= target + reach; ++e) {
        const Clip& c = project_.clips[e->index];
        if (c.id == v.id) continue;
        const double gap = before ? endOf(c) - v.start : c.start - endOf(v);
        if (!(std::abs(gap) <= half)) continue;
        // The edges come in time order, but the first in list order is wanted, so the whole window
        // is looked through: if places 7 and 3 both pass, 3 wins.
        if (!best || e->index < bestIndex) {
            best = &c;
            bestIndex = e->index;
        }
    }
    return best;
}

}  // namespace qf
