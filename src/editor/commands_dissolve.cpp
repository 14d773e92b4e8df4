// Add Dissolve at the playhead, and setting transitions with room for them.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"

namespace qf {

using namespace commands;

namespace {

constexpr double kDefaultDissolve = 0.5;

// Where each track's picture clips end, to find the clip a cut comes from
// without a walk through the whole project for every clip: the menus ask
// after every change, and a long cut has tens of thousands of clips.
class Predecessors {
public:
    explicit Predecessors(const Project& p) : p_(p), h_(0.5 / p.fps) {
        const auto& clips = p.clips.get();
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const Clip& d = clips[i];
            if (d.kind != ClipKind::audio) ends_[d.trackID].push_back({d.start + d.duration, i});
        }
        for (auto& [track, ends] : ends_) std::sort(ends.begin(), ends.end());
    }

    // The first clip in stored order whose end lies within half a frame of
    // the clip's start on its track; sound clips are never the outgoing side.
    const Clip* of(const Clip& e) const {
        const auto track = ends_.find(e.trackID);
        if (track == ends_.end()) return nullptr;
        const auto& ends = track->second;
        const Clip* first = nullptr;
        std::size_t firstIndex = 0;
        // A little wider than half a frame, then the exact test.
        const double slack = h_ * 1e-6 + 1e-9;
        auto it = std::lower_bound(ends.begin(), ends.end(), std::pair{e.start - h_ - slack, std::size_t(0)});
        for (; it != ends.end() && it->first <= e.start + h_ + slack; ++it) {
            const Clip& d = p_.clips[it->second];
            if (d.id == e.id || std::abs(d.start + d.duration - e.start) > h_) continue;
            if (!first || it->second < firstIndex) {
                first = &d;
                firstIndex = it->second;
            }
        }
        return first;
    }

private:
    const Project& p_;
    double h_;
    std::map<Uuid, std::vector<std::pair<double, std::size_t>>> ends_;
};

}  // namespace

std::optional<Clip> EditorModel::dissolveTarget() const {
    const Project& p = project();
    // Only a cut beside a selected clip takes a dissolve.
    if (state().selection().empty()) return std::nullopt;
    const Predecessors predecessors(p);
    std::optional<Clip> best;
    double bestDistance = 0;
    for (const Clip& e : p.clips) {
        if (e.kind == ClipKind::audio || onLockedTrack(p, e)) continue;
        const Clip* d = predecessors.of(e);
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
