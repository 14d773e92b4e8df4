// Add Dissolve at the playhead, and setting transitions with room for them.

#include <cmath>

#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"

namespace qf {

using namespace commands;

namespace {

constexpr double kDefaultDissolve = 0.5;

// The first clip in stored order whose end lies within half a frame of the
// clip's start on its track; sound clips are never the outgoing side.
const Clip* predecessor(const Project& p, const Clip& e) {
    const double h = 0.5 / p.fps;
    for (const Clip& d : p.clips)
        if (d.id != e.id && d.trackID == e.trackID && d.kind != ClipKind::audio &&
            std::abs(d.start + d.duration - e.start) <= h)
            return &d;
    return nullptr;
}

}  // namespace

std::optional<Clip> EditorModel::dissolveTarget() const {
    const Project& p = project();
    std::optional<Clip> best;
    double bestDistance = 0;
    for (const Clip& e : p.clips) {
        if (e.kind == ClipKind::audio || onLockedTrack(p, e)) continue;
        const Clip* d = predecessor(p, e);
        if (!d) continue;
        if (!state().selection().contains(e.id) && !state().selection().contains(d->id)) continue;
        const double distance = std::abs(e.start - transport_->playhead());
        if (!best || distance < bestDistance) {  // a tie keeps the earlier cut
            best = e;
            bestDistance = distance;
        }
    }
    return best;
}

bool EditorModel::canAddDissolve() const { return dissolveTarget().has_value(); }

void EditorModel::addTransitionAtPlayhead() {
    if (state().page() == EditorPage::exportPage) return;
    const auto e = dissolveTarget();
    if (!e) return;
    const Transition transition =
        e->transitionIn.value_or(Transition{.kind = TransitionKind::dissolve, .duration = kDefaultDissolve});
    setTransition(e->id, transition);
}

void EditorModel::setTransition(const Uuid& into, const std::optional<Transition>& transition) {
    // A clip on a locked track keeps its transition.
    if (const auto clip = project().clip(into); clip && onLockedTrack(project(), *clip)) return;
    mutate([&](Project& p) {
        const auto& list = p.clips.get();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != into) continue;
            p.clips.at(i).transitionIn = transition;
            break;
        }
        p.makeRoomForTransitions({into});
    });
}

void EditorModel::setTransitions(const std::set<Uuid>& into,
                                 const std::function<void(std::optional<Transition>&)>& change) {
    const std::set<Uuid> ids = project().unlocked(into);
    mutate([&](Project& p) {
        changeClips(p, ids, [&](Clip& c) { change(c.transitionIn); });
        p.makeRoomForTransitions(ids);
    });
}

void EditorModel::makeRoomForTransitions(const std::set<Uuid>& into) {
    const std::set<Uuid> ids = project().unlocked(into);
    Project trial = project();
    trial.makeRoomForTransitions(ids);
    if (trial == project()) return;
    mutate([&](Project& p) { p.makeRoomForTransitions(ids); });
}

}  // namespace qf
