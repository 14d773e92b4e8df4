// Edit steps, undo and redo, and the change bookkeeping after each of them.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "playback/playback_engine.h"
#include "render/composition/caption_layout.h"

namespace qf {

void DocumentHistory::mutate(const Edit& edit) {
    commitLive();
    Project copy = project_;
    edit(copy);
    copy.sanitize();
    if (copy == project_) return;
    const bool wasFull = undoStack_.size() >= kUndoLimit;
    undoStack_.push_back(project_);
    if (wasFull) undoStack_.pop_front();  // exactly one, however long the stack
    redoStack_.clear();
    redoKnown_.clear();
    assignProject(std::move(copy));
    lastEdit_ = scheduler_.now();
    emit didChange();
}

void DocumentHistory::amendLastStep(const Edit& edit) {
    commitLive();
    if (undoStack_.empty()) {
        mutate(edit);
        return;
    }
    Project copy = project_;
    edit(copy);
    copy.sanitize();
    if (copy == project_) return;
    redoStack_.clear();
    redoKnown_.clear();
    assignProject(std::move(copy));
    lastEdit_ = scheduler_.now();
    emit didChange();
}

void DocumentHistory::undo() {
    commitLive();
    if (undoStack_.empty()) return;
    Project s = std::move(undoStack_.back());
    undoStack_.pop_back();
    redoStack_.push_back(project_);
    std::set<Uuid> known;
    for (const auto& a : s.assets) known.insert(a.id);
    redoKnown_.push_back(std::move(known));

    CowVector<MediaAsset> assets = restoring(s.assets, project_.assets);
    // Media whose files left the disk stay gone unless a restored clip uses them.
    if (!model_.library().droppedFromDisk().empty()) {
        std::unordered_set<Uuid> used;
        for (const auto& c : s.clips)
            if (c.assetID) used.insert(*c.assetID);
        const auto& list = assets.get();
        if (std::any_of(list.begin(), list.end(), [&](const MediaAsset& a) {
                return model_.library().droppedFromDisk().contains(a.id) && !used.contains(a.id);
            })) {
            std::vector<MediaAsset> kept;
            kept.reserve(list.size());
            for (const auto& a : list)
                if (!model_.library().droppedFromDisk().contains(a.id) || used.contains(a.id)) kept.push_back(a);
            assets = CowVector<MediaAsset>(std::move(kept));
        }
    }
    s.assets = std::move(assets);
    keepFolders(s, project_, model_.library().importingFolders());
    s.magicHistory = project_.magicHistory;  // requests are never undone
    assignProject(std::move(s));
    lastEdit_ = scheduler_.now();
    emit didChange();
}

void DocumentHistory::redo() {
    commitLive();
    if (redoStack_.empty()) return;
    Project r = std::move(redoStack_.back());
    redoStack_.pop_back();
    std::set<Uuid> known;
    if (!redoKnown_.empty()) {
        known = std::move(redoKnown_.back());
        redoKnown_.pop_back();
    }
    undoStack_.push_back(project_);  // no cap here

    // The assets the redone step took out of the library.
    std::set<Uuid> removed = known;
    for (const auto& a : r.assets) removed.erase(a.id);
    if (removed.empty()) {
        r.assets = project_.assets;
    } else {
        std::vector<MediaAsset> kept;
        for (const auto& a : project_.assets)
            if (!removed.contains(a.id)) kept.push_back(a);
        r.assets = CowVector<MediaAsset>(std::move(kept));
    }
    keepFolders(r, project_, model_.library().importingFolders());
    r.magicHistory = project_.magicHistory;
    assignProject(std::move(r));
    lastEdit_ = scheduler_.now();
    emit didChange();
}

void DocumentHistory::clearSteps() {
    undoStack_.clear();
    redoStack_.clear();
    redoKnown_.clear();
}

CowVector<MediaAsset> DocumentHistory::restoring(const CowVector<MediaAsset>& snapshot,
                                                 const CowVector<MediaAsset>& current) {
    // Both lists still shared: nothing to merge.
    if (snapshot.sharesStorageWith(current)) return current;
    std::unordered_map<Uuid, const MediaAsset*> byID;
    byID.reserve(current.size());
    for (const auto& a : current) byID.try_emplace(a.id, &a);  // the first of a shared id wins
    std::vector<MediaAsset> out;
    out.reserve(snapshot.size() + current.size());
    std::unordered_set<Uuid> inSnapshot;
    inSnapshot.reserve(snapshot.size());
    for (const auto& a : snapshot) {
        inSnapshot.insert(a.id);
        auto it = byID.find(a.id);
        out.push_back(it != byID.end() ? *it->second : a);
    }
    for (const auto& a : current)
        if (!inSnapshot.contains(a.id)) out.push_back(a);
    if (out == current.get()) return current;  // keep sharing storage
    return CowVector<MediaAsset>(std::move(out));
}

void DocumentHistory::keepFolders(Project& restored, const Project& current, const std::set<Uuid>& importing) {
    // Linked folders: the current ones first, then those only the snapshot has.
    std::vector<MediaFolder> folders;
    if (current.folders) folders = current.folders->get();
    if (restored.folders) {
        for (const auto& f : *restored.folders) {
            bool known = std::any_of(folders.begin(), folders.end(), [&](const MediaFolder& g) { return g.id == f.id; });
            if (!known) folders.push_back(f);
        }
    }
    if (folders.empty()) {
        restored.folders.reset();
    } else if (current.folders && folders.size() == current.folders->size()) {
        restored.folders = current.folders;  // share storage
    } else {
        restored.folders = CowVector<MediaFolder>(std::move(folders));
    }

    // Hidden media: the union of both, the current entries first.
    std::vector<std::string> hidden;
    if (current.hiddenMedia) hidden = current.hiddenMedia->get();
    if (restored.hiddenMedia) {
        for (const auto& h : *restored.hiddenMedia)
            if (std::find(hidden.begin(), hidden.end(), h) == hidden.end()) hidden.push_back(h);
    }
    if (hidden.empty()) {
        restored.hiddenMedia.reset();
    } else if (current.hiddenMedia && hidden.size() == current.hiddenMedia->size()) {
        restored.hiddenMedia = current.hiddenMedia;
    } else {
        restored.hiddenMedia = CowVector<std::string>(std::move(hidden));
    }

    restored.pruneFolders(importing);
}

std::vector<MagicHistory::Entry> DocumentHistory::magicHistory() const {
    if (!project_.magicHistory) return {};
    return project_.magicHistory->get();
}

void EditorModel::pushAudioLevels(bool audibility) {
    const auto& tracks = project().audioTracks.get();
    if (audibility) {
        const bool anySolo = std::any_of(tracks.begin(), tracks.end(), [](const Track& t) { return t.solo; });
        std::map<Uuid, bool> audible;
        for (const auto& t : tracks) audible.try_emplace(t.id, !t.muted && (!anySolo || t.solo));
        transport_->engine().audio().setAudible(audible);
    }
    std::map<Uuid, float> gains;
    for (const auto& t : tracks) gains.try_emplace(t.id, linearGain(t.gainDB));
    transport_->engine().audio().setTrackGains(gains);
}

void EditorModel::didChange() {
    // The caption selection, pruned to the blocks still shown.
    if (!state().captionSelection().empty()) {
        std::set<std::string> shown;
        for (const auto& b : captionBlocks()) shown.insert(b.id());
        std::set<std::string> kept;
        const std::set<std::string>& selected = state().captionSelection();
        std::set_intersection(selected.begin(), selected.end(), shown.begin(), shown.end(),
                              std::inserter(kept, kept.begin()));
        if (kept != state().captionSelection()) state().setCaptionSelection(std::move(kept));
    }
    // Caption focus ends with the caption track.
    if (!project().captions) state().setCaptionsFocused(false);
    // Audibility and gains.
    pushAudioLevels(true);
    // The clip selection, pruned to existing clips.
    // A selection is a few clips of many: each clip is looked up in it,
    // rather than every clip's id hashed into a set of the whole cut.
    if (const std::set<Uuid>& selected = state().selection(); !selected.empty()) {
        std::set<Uuid> kept;
        for (const auto& c : project().clips) {
            if (selected.contains(c.id)) kept.insert(c.id);
            if (kept.size() == selected.size()) break;
        }
        if (kept != selected) state().setSelection(std::move(kept));
    }
    // The document now differs from its file.
    history().setIsDirty(true);
    // Keep the rows under the video/audio boundary where they are.
    const double above = view_->rowsAbove();
    const double lastAbove = view_->lastRowsAbove();
    if (lastAbove > 0 && lastAbove != above) {
        view_->setView(std::nullopt, std::nullopt, view_->scrollY() + above - lastAbove, std::nullopt);
    } else {
        view_->clampView();
    }
    // And the player follows.
    transport_->setNeedsRebuild();
}

}  // namespace qf
