// The media work an editor model runs for its tab. The full import, folder
// rescan, held-media handling and locating of missing files are the media
// library's; what is here keeps the model's side of each of them working.

#include <QFileInfo>
#include <QPointer>

#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "media/media_store.h"
#include "speech/caption_layout.h"
#include "speech/transcripts.h"

namespace qf {

namespace {

// A changed file is reloaded once its stamp held still this long; checks end
// after this many rounds.
constexpr double kReloadInterval = 1.0;
constexpr int kReloadRounds = 60;

}  // namespace

std::vector<MediaAsset> EditorModel::missingAssets() const {
    std::vector<MediaAsset> missing;
    for (const auto& a : project_.assets) {
        if (media_->isOpening(a.id)) continue;
        if (!QFileInfo::exists(fromStd(a.path))) missing.push_back(a);
    }
    return missing;
}

void EditorModel::syncFolders(std::function<void()> then) {
    // Stand-in: the rescan of linked folders lands with the media library;
    // until then a rescan finds nothing new and ends on the next turn.
    QPointer<EditorModel> weak(this);
    syncingFolders = true;
    scheduler_.post(0, [weak, then] {
        if (!weak) return;
        weak->syncingFolders = false;
        if (then) then();
    });
}

void EditorModel::reloadMedia(const std::set<Uuid>& assetIDs) {
    std::vector<MediaAsset> assets;
    for (const auto& a : project_.assets)
        if (assetIDs.contains(a.id)) assets.push_back(a);
    if (assets.empty()) return;
    for (const auto& a : assets) {
        // The changed file's sound jobs belong to the old version.
        media_->cancelSoundJobs(a.id);
        media_->runtimes.erase(a.id);
    }
    QPointer<EditorModel> weak(this);
    media_->restore(assets, [weak](std::map<Uuid, std::string>) {
        if (weak) weak->setNeedsRebuild();
    });
}

void EditorModel::reloadRound(std::map<Uuid, FileStamp> seen, int round) {
    auto now = media_->changedOnDisk(project_.assets.get());
    std::set<Uuid> settled;
    for (const auto& [id, stamp] : now) {
        auto before = seen.find(id);
        if (before != seen.end() && before->second == stamp) settled.insert(id);
    }
    if (!settled.empty()) reloadMedia(settled);
    for (const auto& id : settled) now.erase(id);
    if (now.empty() || round >= kReloadRounds) {
        checkingDisk = false;
        return;
    }
    QPointer<EditorModel> weak(this);
    scheduler_.post(kReloadInterval, [weak, now, round] {
        if (weak) weak->reloadRound(now, round + 1);
    });
}

void EditorModel::adoptHeldMedia(const QString&) {
    // Stand-in: held media (files received from other apps) arrives with the
    // media library; until then nothing is held outside the project folder.
}

void EditorModel::clearUnusedHeldMedia() {
    // Stand-in: the media library's held-media handling fills this; with
    // nothing ever held there is nothing to clear.
}

void EditorModel::offerToLocateMissing() {
    // Stand-in: the locate alert and panel come with the media library's
    // relinking; until then missing files are not offered for locating.
}

void EditorModel::findMissingSubjects() { searchMissingSubjects(); }

std::vector<CaptionBlock> EditorModel::captionBlocks() const { return cachedCaptionBlocks(); }

}  // namespace qf
