// Freeze Frame and Reverse.

#include <algorithm>
#include <cmath>

#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/freeze_clip.h"
#include "editor/library_upkeep.h"
#include "editor/reversal.h"
#include "editor/transport.h"
#include "media/media_store.h"

namespace qf {

using namespace commands;

namespace {

// A follower this close before the cut still counts as after it.
constexpr double kFollowerTolerance = 0.000001;
// A reversed freeze holds the frame counted from the media's end, this far inside it.
constexpr double kReversedInset = 0.001;

bool reversible(const Project& p, const Clip& c, const std::set<Uuid>& selection) {
    return selection.contains(c.id) && (c.kind == ClipKind::video || c.kind == ClipKind::audio) &&
           !c.freeze.value_or(false) && !onLockedTrack(p, c);
}

}  // namespace

void reverseClips(Project& p, const std::set<Uuid>& ids, bool backwards) {
    const Project before = p;
    changeClips(p, ids, [&](Clip& k) {
        if (k.kind != ClipKind::video && k.kind != ClipKind::audio) return;
        if (k.freeze.value_or(false) || k.reversedFrom) return;
        const auto asset = before.asset(k.assetID);
        if (!asset) return;
        const double d = asset->duration;
        const double w = k.ramp ? k.ramp->source(k.sourceStart, k.duration, k.speed) - k.sourceStart
                                : k.duration * k.speed;
        k.sourceStart = std::max(d - (k.sourceStart + w), 0.0);
        if (k.ramp) {
            const SpeedRamp r = *k.ramp;
            k.ramp->inFrom = d - r.outTo;
            k.ramp->inTo = d - r.outFrom;
            k.ramp->outFrom = d - r.inTo;
            k.ramp->outTo = d - r.inFrom;
            k.ramp->startSpeed = r.endSpeed;
            k.ramp->endSpeed = r.startSpeed;
        }
        k.reversed = backwards ? std::optional<bool>(true) : std::nullopt;
    });
}

std::optional<Clip> EditorModel::freezeTarget() const {
    const double t = transport_->snapToFrame(transport_->playhead());
    for (const Clip& c : project().clips) {
        if (!state().selection().contains(c.id) || c.kind != ClipKind::video || c.freeze.value_or(false)) continue;
        if (onLockedTrack(project(), c)) continue;
        // The start is included here, the end is not.
        if (c.start <= t && t < c.start + c.duration) return c;
    }
    return std::nullopt;
}

bool EditorModel::canFreezeFrame() const { return freezeTarget().has_value(); }

void EditorModel::freezeFrame(double seconds) {
    if (state().page() == EditorPage::exportPage) return;
    // A hold of no length, a negative one or not-a-number would pull the
    // followers back over the clip or leave numbers the file cannot keep.
    if (!std::isfinite(seconds) || seconds <= 0) return;
    const auto target = freezeTarget();
    if (!target) return;
    const Clip& c = *target;
    const double t = transport_->snapToFrame(transport_->playhead());
    double u = sourceAt(c, t);
    if (c.reversed.value_or(false)) {
        if (auto asset = project().asset(c.assetID)) u = std::max(asset->duration - u - kReversedInset, 0.0);
    }

    const Clip z = freezeClip(c, t, seconds, u);
    const Uuid freezeID = z.id;

    mutate([&](Project& p) {
        // Partners on locked tracks are neither cut nor moved.
        const std::set<Uuid> group = p.unlocked(p.linked({c.id}));
        p.split(group, t);
        std::set<Uuid> tracks;
        for (const Clip& k : p.clips)
            if (group.contains(k.id)) tracks.insert(k.trackID);
        std::set<Uuid> followers;
        for (const Clip& k : p.clips)
            if (tracks.contains(k.trackID) && k.start >= t - kFollowerTolerance) followers.insert(k.id);
        const std::set<Uuid> moved = p.unlocked(p.linked(followers));
        changeClips(p, moved, [seconds](Clip& k) { k.start += seconds; });
        p.clips.push_back(z);
        std::set<Uuid> keeping = moved;
        keeping.insert(freezeID);
        p.resolveOverlaps(keeping);
    });
    state().setSelection({freezeID});
}

bool EditorModel::canReverse() const {
    return std::any_of(project().clips.begin(), project().clips.end(),
                       [this](const Clip& c) { return reversible(project(), c, state().selection()); });
}

void EditorModel::reverseSelection() {
    if (state().page() == EditorPage::exportPage) return;
    const auto anchorIt = std::find_if(project().clips.begin(), project().clips.end(),
                                       [this](const Clip& c) { return reversible(project(), c, state().selection()); });
    if (anchorIt == project().clips.end()) return;
    const Clip anchor = *anchorIt;
    const std::set<Uuid> ids = project().unlocked(project().linked({anchor.id}));

    if (anchor.reversedFrom) {
        // Played from a separately made reversed copy: go back to the source.
        mutate([&](Project& p) {
            changeClips(p, ids, [](Clip& k) {
                if (!k.reversedFrom) return;
                k.assetID = k.reversedFrom->assetID;
                k.sourceStart = k.reversedFrom->sourceStart;
                k.reversedFrom.reset();
            });
        });
        return;
    }

    const bool on = !anchor.reversed.value_or(false);
    if (on) {
        for (const Clip& k : project().clips)
            if (ids.contains(k.id) && k.kind == ClipKind::audio && k.assetID)
                library_->media().prepareReversedAudio(*k.assetID);
    }
    mutate([&](Project& p) { reverseClips(p, ids, on); });
}

Clip freezeClip(const Clip& of, double at, double hold, double sourceTime) {
    Clip z;
    z.trackID = of.trackID;
    z.kind = ClipKind::video;
    z.assetID = of.assetID;
    z.start = at;
    z.duration = hold;
    z.sourceStart = sourceTime;
    z.grade = of.grade;
    z.inputColor = of.inputColor;
    z.inputExposure = of.inputExposure;
    z.transform = of.transform;
    z.freeze = true;
    return z;
}

}  // namespace qf
