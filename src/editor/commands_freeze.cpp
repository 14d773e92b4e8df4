// Freeze Frame and Reverse.

#include <algorithm>
#include <cmath>

#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "model/clip_derivation.h"

namespace qf {

using namespace commands;

namespace {

// A reversed freeze holds the frame counted from the media's end, this far inside it.
constexpr double kReversedInset = 0.001;

bool reversible(const Project& p, const Clip& c, const std::set<Uuid>& selection) {
    return selection.contains(c.id) && (c.kind == ClipKind::video || c.kind == ClipKind::audio) &&
           !c.freeze.value_or(false) && !onLockedTrack(p, c);
}

}  // namespace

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
    mutate([&](Project& p) { holdFrame(p, c.id, z); });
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

}  // namespace qf
