// Sequence format, Match Sequence to Clip, Reveal in Media and the export target.

#include <algorithm>
#include <cmath>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "model/media_tree.h"

namespace qf {

namespace {

// Stands in when a movie reports no usable rate.
constexpr double kFallbackRate = 30;

}  // namespace

const std::vector<double>& EditorModel::frameRates() {
    // Kept in rising order, which snappedFrameRate relies on for ties: the lower rate wins.
    static const std::vector<double> rates{23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88, 120};
    return rates;
}

double EditorModel::snappedFrameRate(const MediaAsset& asset) {
    // Negated so that a NaN also ends in the fallback.
    if (!(asset.fps > 1)) return kFallbackRate;
    // Takes the nearest listed rate: 29.9 is 0.07 from 29.97 and 0.1 from 30, so it becomes 29.97.
    // A rate of 40 lies midway between 30 and 50 and becomes 30.
    double best = frameRates().front();
    for (double r : frameRates())
        if (std::abs(r - asset.fps) < std::abs(best - asset.fps)) best = r;  // a tie keeps the earlier
    return best;
}

// Agents reach these through their tools: a size or rate the renderer, the
// timeline's frame grid or the project file could not survive is refused.
std::optional<QString> EditorModel::setSequence(int width, int height) {
    // Both limits are allowed values. The message below reaches the caller as the result; no value
    // back means the size was set.
    const auto fits = [](int side) { return side >= Project::kMinFrameSide && side <= Project::kMaxFrameSide; };
    if (!fits(width) || !fits(height))
        return QStringLiteral("The frame size must be between %1 and %2 pixels on each side.")
            .arg(Project::kMinFrameSide)
            .arg(Project::kMaxFrameSide);
    mutate([&](Project& p) {
        p.width = width;
        p.height = height;
        p.settingsLocked = true;
    });
    return std::nullopt;
}

std::optional<QString> EditorModel::setFPS(double fps) {
    // Any finite rate above 0 is taken, whether or not it is in frameRates().
    if (!std::isfinite(fps) || fps <= 0) return QStringLiteral("The frame rate must be a number greater than 0.");
    mutate([&](Project& p) {
        p.fps = fps;
        p.settingsLocked = true;
    });
    return std::nullopt;
}

void EditorModel::setHDR(bool on) {
    // An absent setting counts as off, so turning off what was never on is no edit.
    const bool holds = project().hdr ? *project().hdr == on : !on;
    if (holds) return;
    mutate([&](Project& p) {
        // Off is stored as absent, not as false.
        p.hdr = on ? std::optional<bool>(true) : std::nullopt;
        p.settingsLocked = true;
    });
}

std::optional<MediaAsset> EditorModel::matchableAsset() const {
    for (const Clip& c : project().clips) {
        if (!state().selection().contains(c.id) || c.kind != ClipKind::video) continue;
        auto asset = project().asset(c.assetID);
        if (asset && asset->width >= 1) return asset;
        // Without this return a later selected clip could be offered, although the user's first
        // one has no known asset or width.
        return std::nullopt;  // only the first selected movie counts
    }
    return std::nullopt;
}

void EditorModel::matchSequence(const MediaAsset& to) {
    // Refusals are silent here, unlike in setSequence; the caller gets no message.
    if (to.kind != MediaKind::video || to.width <= 0 || to.height <= 0) return;
    // A movie's reported size comes from its file: a size the project file
    // could not be read back with is not taken.
    const auto fits = [](int side) { return side >= Project::kMinFrameSide && side <= Project::kMaxFrameSide; };
    if (!fits(to.width) || !fits(to.height)) return;
    const double fps = snappedFrameRate(to);
    // Size and rate change in one step, so the project is never seen with one of them matched and
    // the other not.
    mutate([&](Project& p) {
        p.width = to.width;
        p.height = to.height;
        p.fps = fps;
        p.settingsLocked = true;
    });
}

bool EditorModel::sequenceMatches(const MediaAsset& asset) const {
    return project().width == asset.width && project().height == asset.height &&
           project().fps == snappedFrameRate(asset);
}

std::optional<MediaAsset> EditorModel::revealableAsset() const {
    std::vector<Clip> selected;
    for (const Clip& c : project().clips)
        if (state().selection().contains(c.id)) selected.push_back(c);
    // The earliest clip on the timeline is asked first; clips starting together keep the project's
    // order. Clips without an asset, such as ones whose media is not found, are passed over.
    std::stable_sort(selected.begin(), selected.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    for (const Clip& c : selected)
        if (auto asset = project().asset(c.assetID)) return asset;
    return std::nullopt;
}

void EditorModel::revealInMedia(const std::optional<Uuid>& clip) {
    std::optional<MediaAsset> asset;
    if (clip) {
        if (auto c = project().clip(*clip); c && c->assetID) asset = project().asset(c->assetID);
    }
    // A clip that is gone or has no asset falls back to the selection, just as a call without a
    // clip does.
    if (!asset) asset = revealableAsset();
    if (!asset) return;

    const MediaTree tree(project());
    std::optional<std::string> folder;
    // An asset the tree has no place for leaves the folder empty.
    if (auto it = tree.place.find(asset->id); it != tree.place.end()) folder = it->second;
    state().setMediaFolder(std::move(folder));
    state().setMediaSelection({asset->id});
    // Folder and incoming selections are cleared, so the revealed asset is the only thing
    // selected.
    state().setFolderSelection({});
    library_->setIncomingSelection({});
    state().setMediaAnchor(MediaPick::asset(asset->id));
    // The fresh token makes each request differ from the last, even when the same asset is
    // revealed twice.
    state().setMediaReveal(MediaReveal{.target = MediaPick::asset(asset->id), .token = Uuid::random()});
}

void EditorModel::setExportTarget(const std::string& name, const std::string& directory) {
    // Setting the same target again must not mark the document dirty.
    if (project().exportName == name && project().exportDir == directory) return;
    // Remembered with the document, not an edit of it: no undo step, no rebuild.
    Project p = project();
    p.exportName = name;
    history().assignProject(p);
    history().setLastEdit(scheduler_.now());
    p.exportDir = directory;
    // The same working copy is assigned a second time, so it carries the name set above along with
    // the directory.
    history().assignProject(std::move(p));
    history().setLastEdit(scheduler_.now());
    history().setIsDirty(true);
}

}  // namespace qf
