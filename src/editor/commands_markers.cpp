// Markers, the in/out range and the request history.

#include <algorithm>
#include <cmath>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "model/magic_history_adding.h"

namespace qf {

namespace {

// Applies `change` to the first marker with the id.
void changeMarker(Project& p, const Uuid& id, const std::function<void(Marker&)>& change) {
    // Without a marker list, or with an id that is not in it, nothing is changed and nobody is
    // told.
    if (!p.markers) return;
    const auto& list = p.markers->get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id != id) continue;
        // The scan reads through get(); at() is asked for only once the marker is found.
        change(p.markers->at(i));
        return;
    }
}

}  // namespace

const char* EditorModel::rawName(AgentTab tab) {
    switch (tab) {
        case AgentTab::claude: return "claude";
        case AgentTab::chatgpt: return "chatgpt";
        case AgentTab::local: return "local";
    }
    // Reached only by a value outside the enumerators, which then counts as claude.
    return "claude";
}

// Works at the playhead, snapped to the frame grid. A marker already on that frame is opened for
// editing instead of getting a second one beside it.
void EditorModel::addMarker() {
    if (state().page() == EditorPage::exportPage) return;
    const double t = transport_->snapToFrame(transport_->playhead());
    // Half a frame either way counts as the same frame: at 25 fps that is 0.02 s, so a marker at
    // 1.01 s is taken for one at 1.00 s.
    const double halfFrame = 0.5 / project().fps;
    for (const Marker& m : project().markerList()) {
        if (std::abs(m.time - t) < halfFrame) {
            state().setEditingMarker(m.id);
            return;
        }
    }
    const std::size_t count = project().markers ? project().markers->size() : 0;
    // The number counts markers; it does not look at the names already there.
    const Marker marker{.time = t, .name = "Marker " + std::to_string(count + 1), .tint = Marker::Tint::yellow};
    mutate([&](Project& p) {
        // The list is absent until the first marker; clearMarkers and deleteMarker bring it back
        // to absent.
        if (!p.markers) p.markers.emplace();
        p.markers->push_back(marker);
    });
}

void EditorModel::clearMarkers() {
    if (!project().markers || project().markers->empty()) return;
    // The marker being edited is let go first, so the state does not keep an id that is about to
    // vanish.
    state().setEditingMarker(std::nullopt);
    mutate([](Project& p) { p.markers.reset(); });
}

void EditorModel::updateMarker(const Uuid& id, const std::function<void(Marker&)>& change) {
    // The marker is looked up by id inside the callback, in the project that live() hands over, so
    // no reference into the list is held between calls.
    history().live(false, [&](Project& p) { changeMarker(p, id, change); });
}

void EditorModel::renameMarker(const Uuid& id, const std::string& name) {
    history().live(true, [&](Project& p) { changeMarker(p, id, [&name](Marker& m) { m.name = name; }); });
}

void EditorModel::deleteMarker(const Uuid& id) {
    if (state().editingMarker() == id) state().setEditingMarker(std::nullopt);
    mutate([&id](Project& p) {
        if (!p.markers) return;
        std::vector<Marker> kept;
        for (const Marker& m : *p.markers)
            if (m.id != id) kept.push_back(m);
        // Removing the last marker drops the list itself, so an empty list is not left behind.
        // With an unknown id the sizes agree and the list is not assigned at all.
        if (kept.empty())
            p.markers.reset();
        else if (kept.size() != p.markers->size())
            *p.markers = std::move(kept);
    });
}

void EditorModel::setInPoint() {
    const double t = transport_->snapToFrame(transport_->playhead());
    mutate([t](Project& p) {
        p.inPoint = t;
        // The range must have a length: an out point at or before the new in point goes. In at 5 s
        // with out at 5 s leaves only the in point.
        if (p.outPoint && *p.outPoint <= t) p.outPoint.reset();
    });
}

void EditorModel::setOutPoint() {
    const double t = transport_->snapToFrame(transport_->playhead());
    mutate([t](Project& p) {
        p.outPoint = t;
        // The mirror of setInPoint: the point set last wins and the other one gives way.
        if (p.inPoint && t <= *p.inPoint) p.inPoint.reset();
    });
}

void EditorModel::clearRange() {
    if (!project().inPoint && !project().outPoint) return;
    mutate([](Project& p) {
        p.inPoint.reset();
        p.outPoint.reset();
    });
}

void EditorModel::addMagicPrompt(const std::string& text, AgentTab tab) {
    const std::vector<MagicHistory::Entry> current =
        project().magicHistory ? project().magicHistory->toVector() : std::vector<MagicHistory::Entry>{};
    auto list = addingToHistory(text, rawName(tab), current, scheduler_.now());
    // No list back means there is nothing to remember, and the document is not marked dirty.
    if (!list) return;
    // Requests are remembered with the document but are not edits: no undo
    // step, no rebuild.
    Project p = project();
    p.magicHistory = CowVector<MagicHistory::Entry>(std::move(*list));
    history().assignProject(std::move(p));
    history().setLastEdit(scheduler_.now());
    history().setIsDirty(true);
}

}  // namespace qf
