// Library selection by clicks, and removing library items and folders.

#include <algorithm>

#include <QCoreApplication>

#include "editor/command_services.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "editor/transport.h"
#include "model/media_tree.h"

namespace qf {

namespace {

// "/A/B" holds "/A/B" and "/A/B/C", not "/A/BC".
bool atOrUnder(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    // The closing slash is what keeps "/A/BC" out of "/A/B". A folder that already ends in one,
    // such as "/", is used as it is, since "//" would match nothing below it.
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    return path.starts_with(prefix);
}

}  // namespace

void EditorModel::clickMedia(const MediaPick& pick, const std::vector<MediaPick>& items) {
    const auto& services = commandServices();
    // Without a modifier service the click counts as a plain one. Qt reports the Command key on a
    // Mac as ControlModifier.
    const Qt::KeyboardModifiers keys = services.modifiers ? services.modifiers() : Qt::NoModifier;
    const bool shift = keys.testFlag(Qt::ShiftModifier);
    const bool command = keys.testFlag(Qt::ControlModifier);

    // The library selection is stored in three places, by kind; it is joined here so that ranges
    // and toggles can mix assets, folders and incoming items.
    std::vector<MediaPick> current;
    for (const Uuid& id : state().mediaSelection()) current.push_back(MediaPick::asset(id));
    for (const std::string& f : state().folderSelection()) current.push_back(MediaPick::folder(f));
    for (const Uuid& id : library_->incomingSelection()) current.push_back(MediaPick::incoming(id));

    std::vector<MediaPick> chosen;
    bool ranged = false;
    if (const auto& anchor = state().mediaAnchor(); shift && anchor) {
        const auto a = std::find(items.begin(), items.end(), *anchor);
        const auto b = std::find(items.begin(), items.end(), pick);
        if (a != items.end() && b != items.end()) {
            // The clicked item may come before the anchor, hence the min and max; the added 1
            // includes the last item. An anchor at index 4 and a click at index 1 choose items 1
            // to 4, replacing the earlier selection.
            chosen.assign(std::min(a, b), std::max(a, b) + 1);
            ranged = true;  // the anchor stays where it was
        }
    }
    // Also reached by a shift click whose anchor is unset or no longer among the items; it then
    // acts as a plain click, or as a toggle if the command key is held.
    if (!ranged) {
        if (command) {
            chosen = current;
            const auto it = std::find(chosen.begin(), chosen.end(), pick);
            if (it != chosen.end())
                chosen.erase(it);
            else
                chosen.push_back(pick);
        } else {
            chosen = {pick};
        }
        // The anchor moves even when the toggle has just taken the item out of the selection.
        state().setMediaAnchor(pick);
    }

    std::set<Uuid> assets;
    std::set<std::string> folders;
    std::set<Uuid> incoming;
    for (const MediaPick& p : chosen) {
        switch (p.kind()) {
            case MediaPick::Kind::asset: assets.insert(p.id()); break;
            case MediaPick::Kind::folder: folders.insert(p.path()); break;
            case MediaPick::Kind::incoming: incoming.insert(p.id()); break;
        }
    }
    state().setMediaSelection(std::move(assets));
    state().setFolderSelection(std::move(folders));
    library_->setIncomingSelection(std::move(incoming));
    // A click in the library gives up the timeline selection, even if a toggle left nothing
    // chosen.
    state().setSelection({});
    if (services.endTextEditing) services.endTextEditing();
}

void EditorModel::removeFolder(const std::string& path) { removeAssets({}, {path}); }

std::set<std::string> EditorModel::keptFolderSelection(const std::set<std::string>& selected,
                                                       const std::set<std::string>& removed) {
    // A selected folder goes when it is a removed one or lies below it: removing "/A" drops "/A/B"
    // but keeps "/AB".
    std::set<std::string> kept;
    for (const std::string& s : selected)
        if (std::none_of(removed.begin(), removed.end(), [&s](const std::string& p) { return atOrUnder(s, p); }))
            kept.insert(s);
    return kept;
}

void EditorModel::removeFromLibrary(Project& project, const std::set<std::string>& folders,
                                    const std::set<Uuid>& chosen, const std::set<Uuid>& removed,
                                    const std::set<Uuid>& importing) {
    // Starts from the paths already hidden, so earlier removals remain in force.
    std::vector<std::string> hidden;
    if (project.hiddenMedia) hidden = project.hiddenMedia->toVector();
    for (const std::string& f : folders) {
        // A linked folder is taken off the list of linked folders; any other path can only be
        // hidden, as its linked parent stays.
        const bool linked = project.folders && std::any_of(project.folders->begin(), project.folders->end(),
                                                           [&f](const MediaFolder& m) { return m.path == f; });
        if (linked) {
            std::vector<MediaFolder> left;
            for (const MediaFolder& m : *project.folders)
                if (m.path != f) left.push_back(m);
            *project.folders = std::move(left);
        } else {
            hidden.push_back(f);  // a sub-folder of a linked folder
        }
    }
    // So that rescanning the linked folder does not bring them back.
    for (const MediaAsset& a : project.assets)
        if (chosen.contains(a.id) && project.linkedFolder(a.path)) hidden.push_back(a.path);
    if (hidden.empty())
        project.hiddenMedia.reset();
    else
        project.hiddenMedia = CowVector<std::string>(std::move(hidden));

    // Clips without an asset are kept whatever is removed.
    std::vector<Clip> clips;
    for (const Clip& c : project.clips)
        if (!(c.assetID && removed.contains(*c.assetID))) clips.push_back(c);
    // Items are only ever left out, so an equal count means an equal list and the assignment can
    // be skipped.
    if (clips.size() != project.clips.size()) project.clips = std::move(clips);
    std::vector<MediaAsset> assets;
    for (const MediaAsset& a : project.assets)
        if (!removed.contains(a.id)) assets.push_back(a);
    if (assets.size() != project.assets.size()) project.assets = std::move(assets);
    // Pruning comes last because it has to see the asset list after the removal; the folders still
    // importing are passed along.
    project.pruneFolders(importing);
}

void EditorModel::removeAssets(const std::set<Uuid>& ids, const std::set<std::string>& folders) {
    // The tree supplies each asset's place in the library, and folder membership is judged by that
    // place rather than by the asset's file path.
    const MediaTree tree(project());
    std::set<Uuid> inFolders;
    for (const MediaAsset& a : project().assets) {
        auto place = tree.place.find(a.id);
        if (place == tree.place.end()) continue;
        if (std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return atOrUnder(place->second, f); }))
            inFolders.insert(a.id);
    }
    // An asset picked both directly and through its folder counts only with the folder, so it is
    // neither named in the question nor hidden by its own path.
    std::set<Uuid> loose;
    for (const MediaAsset& a : project().assets)
        if (ids.contains(a.id) && !inFolders.contains(a.id)) loose.insert(a.id);
    std::set<Uuid> removed = loose;
    removed.insert(inFolders.begin(), inFolders.end());

    if (removed.empty()) {
        // Folders without media: not an edit of the timeline, no undo step.
        if (folders.empty()) return;
        // This branch works on a copy and hands it to the history directly instead of going
        // through mutate.
        Project p = project();
        if (p.folders) {
            std::vector<MediaFolder> left;
            for (const MediaFolder& m : *p.folders)
                if (!folders.contains(m.path)) left.push_back(m);
            if (left.size() != p.folders->size()) *p.folders = std::move(left);
        }
        history().assignProject(p);
        history().setLastEdit(scheduler_.now());
        p.pruneFolders(library_->importingFolders());
        history().assignProject(std::move(p));
        history().setLastEdit(scheduler_.now());
        history().setIsDirty(true);
        std::set<std::string> kept;
        for (const std::string& f : state().folderSelection())
            if (!folders.contains(f)) kept.insert(f);
        state().setFolderSelection(std::move(kept));
        emit aboutToChange();
        return;
    }

    std::set<Uuid> groups;
    // Linked clips share one entry, while an unlinked clip counts under its own id. A picture clip
    // with its linked sound plus one separate clip make 2, not 3.
    for (const Clip& c : project().clips)
        if (c.assetID && removed.contains(*c.assetID)) groups.insert(c.linkID.value_or(c.id));
    if (!groups.empty()) {
        std::vector<std::string> names;
        for (const MediaAsset& a : project().assets)
            if (loose.contains(a.id)) names.push_back(a.name);
        // A folder is one name however much it holds, so two loose files and one folder ask about
        // 3 items.
        for (const std::string& f : folders) names.push_back(lastPathComponent(f));
        const auto quoted = [](const std::string& name) { return "\u201C" + name + "\u201D"; };
        std::string message;
        if (names.size() == 1 && folders.empty())
            message = "Delete " + quoted(names.front()) + "?";
        else if (names.size() == 1)
            message = "Delete the folder " + quoted(names.front()) + "?";
        else
            message = "Delete " + std::to_string(names.size()) + " items?";
        std::string text = std::to_string(groups.size()) + " clip" +
                           (groups.size() == 1 ? " on the timeline uses" : "s on the timeline use") + " " +
                           (names.size() == 1 ? "it" : "them") +
                           " and will be deleted too. The files stay on this computer, and Undo brings everything "
                           "back.";
        AlertRequest alert;
        alert.message = QString::fromStdString(message);
        alert.text = QString::fromStdString(text);
        alert.buttons = {QCoreApplication::translate("Library", "Delete"),
                         QCoreApplication::translate("Library", "Cancel")};
        // Up to here nothing has been changed, so any answer but the first button leaves the
        // project and the selections as they were. The question is skipped when no clip uses the
        // media.
        if (presenter_.runAlert(alert) != kFirstButton) return;
    }

    const std::set<Uuid> importing = library_->importingFolders();
    mutate([&](Project& p) { removeFromLibrary(p, folders, loose, removed, importing); });

    // The selections are cleaned up after the edit, and each is set only if it really lost
    // something.
    std::set<Uuid> picked;
    for (const Uuid& id : state().mediaSelection())
        if (!removed.contains(id)) picked.insert(id);
    if (picked != state().mediaSelection()) state().setMediaSelection(std::move(picked));
    auto keptFolders = keptFolderSelection(state().folderSelection(), folders);
    if (keptFolders != state().folderSelection()) state().setFolderSelection(std::move(keptFolders));
    if (state().mediaFolder()) {
        // The tree must be built anew, since the earlier one still describes the library before
        // the removal.
        const MediaTree after(project());
        std::string path = *state().mediaFolder();
        std::optional<std::string> shown;
        // Climbs from the open folder to the nearest one that still exists: if "/A/B/C" and "/A/B"
        // are gone but "/A" remains, "/A" is shown. The climb ends without a folder once the path
        // has no root in the tree or no parent left.
        while (true) {
            if (after.exists(path)) {
                shown = path;
                break;
            }
            if (!after.root(path)) break;
            const std::string up = deletingLastPathComponent(path);
            if (up == path) break;
            path = up;
        }
        if (shown != state().mediaFolder()) state().setMediaFolder(std::move(shown));
    }
    std::set<Uuid> clips;
    // Clips deleted along with their media would otherwise leave dead ids in the selection.
    for (const Uuid& id : state().selection())
        if (project().clip(id)) clips.insert(id);
    if (clips != state().selection()) state().setSelection(std::move(clips));
}

void EditorModel::snapshot(std::optional<double> at, std::function<void(std::optional<StillPicture>)> done) {
    // With no time given, the playhead is read at the moment of the call.
    snapshot(project(), at.value_or(transport_->playhead()), std::move(done));
}

}  // namespace qf
