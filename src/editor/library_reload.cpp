// Reloading media files that changed on disk: the check started when the app
// becomes active waits until each changed file stops changing, then reopens
// it; the library's commands reload chosen items or a whole folder. The new
// media facts are written without an undo step; fitting clips to them is one.

#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/library_on_disk.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"

namespace qf {

namespace {

// State of one reload run, shared by the step and its callbacks. `targets` are copies taken at the
// start, `next` is the index of the one to open next, `reloaded` collects the ids that reopened,
// and `changed` turns true once a media fact differed.
struct ReloadRun {
    std::vector<MediaAsset> targets;
    std::size_t next = 0;
    std::set<Uuid> reloaded;
    bool changed = false;
    std::function<void()> then;
};

}  // namespace

// Files are reopened one after another: the step starts a reload, whose callback stores the result
// and calls the step again until `next` reaches the end. With nothing to reload, `then` runs
// before this returns; if this object goes away midway, it doesn't run at all.
void LibraryUpkeep::reloadMedia(const std::set<Uuid>& assetIDs, std::function<void()> then) {
    auto run = std::make_shared<ReloadRun>();
    run->then = std::move(then);
    for (const MediaAsset& a : project().assets)
        if (assetIDs.contains(a.id) && LibraryOnDisk::exists(a.path)) run->targets.push_back(a);
    if (run->targets.empty()) {
        if (run->then) run->then();
        return;
    }
    QPointer<LibraryUpkeep> weak(this);
    // Each step holds itself only while its reload is pending.
    auto step = std::make_shared<std::function<void()>>();
    *step = [weak, run, self = std::weak_ptr(step)] {
        if (!weak) return;
        LibraryUpkeep& m = *weak;
        if (run->next < run->targets.size()) {
            const MediaAsset target = run->targets[run->next++];
            // The callback's strong hold keeps the step alive once the local one in reloadMedia is
            // gone. The step holds itself weakly, since a strong hold would be a cycle that is
            // never freed.
            m.media_->reload(target, [weak, run, step = self.lock(), id = target.id](std::optional<MediaAsset> fresh) {
                if (!weak) return;
                LibraryUpkeep& m = *weak;
                // The project may have changed while the file was opening, so the asset is looked
                // up again by id. One removed meanwhile, or one that failed to open, is passed
                // over and the run goes on.
                const auto at = assetIndex(m.project(), id);
                if (fresh && at) {
                    run->reloaded.insert(id);
                    const MediaAsset& current = m.project().assets[*at];
                    MediaAsset updated = current;
                    updated.playablePath = fresh->playablePath;
                    updated.duration = fresh->duration;
                    updated.width = fresh->width;
                    updated.height = fresh->height;
                    updated.fps = fresh->fps;
                    updated.hasAudio = fresh->hasAudio;
                    if (!(updated == current)) {
                        // Closes a live gesture as its own undo step before the facts are written
                        // outside the history.
                        m.model_.history().commitLive();
                        Project p = m.project();
                        p.assets.at(*at) = updated;
                        m.writeProject(std::move(p));
                        run->changed = true;
                    }
                }
                (*step)();
            });
            return;
        }
        // A file can have new pictures but the same length, size and rate: `changed` then stays
        // false and no clips are fitted, yet the preview is cleared and a rebuild asked for.
        if (!run->reloaded.empty()) {
            m.sourcePreview_->clear();
            if (run->changed) {
                m.model_.history().setIsDirty(true);
                m.model_.mutate([ids = run->reloaded](Project& p) { p.fitClips(ids); });
            }
            emit m.aboutToChange();
            m.model_.transport().setNeedsRebuild();
        }
        if (auto then = std::move(run->then)) then();
    };
    (*step)();
}

void LibraryUpkeep::reloadFolder(const std::string& path, std::function<void()> then) {
    QPointer<LibraryUpkeep> weak(this);
    syncFolders([weak, path, then] {
        if (!weak) return;
        std::set<Uuid> ids;
        // Gathered after the sync, so files it has just brought in or followed are included.
        const Project& project = weak->project();
        for (const MediaAsset& a : MediaTree(project).assetsUnder(path, project.assets)) ids.insert(a.id);
        weak->reloadMedia(ids, then);
    });
}

void LibraryUpkeep::reloadChangedMedia() {
    if (checkingDisk_) return;
    if (media_->changedOnDisk(project().assets.get()).empty()) return;
    // Stays set through the waits and reloads until the check ends, so becoming active again
    // meanwhile doesn't start a second one.
    checkingDisk_ = true;
    QPointer<LibraryUpkeep> weak(this);
    scheduler_.post(0, [weak] {
        if (!weak) return;
        auto pending = weak->media_->changedOnDisk(weak->project().assets.get());
        if (pending.empty()) {
            weak->checkingDisk_ = false;
            return;
        }
        weak->scheduler_.post(kReloadInterval, [weak, pending] {
            if (weak) weak->reloadRound(pending, 0);
        });
    });
}

// If A and B are pending and only A held still, A is reloaded; with 1 of 2 settled, `next` takes
// new stamps and B gets another round a second later.
void LibraryUpkeep::reloadRound(std::map<Uuid, FileStamp> pending, int attempt) {
    // Files whose stamp held still for the last second have settled.
    std::set<Uuid> settled;
    for (const auto& [id, stamp] : media_->changedOnDisk(project().assets.get())) {
        auto before = pending.find(id);
        // A file first seen as changed in this round has no earlier stamp, so it can't count as
        // settled yet.
        if (before != pending.end() && before->second == stamp) settled.insert(id);
    }
    QPointer<LibraryUpkeep> weak(this);
    auto next = [weak, attempt] {
        if (!weak) return;
        LibraryUpkeep& m = *weak;
        auto now = m.media_->changedOnDisk(m.project().assets.get());
        if (now.empty()) {
            m.checkingDisk_ = false;
            return;
        }
        m.scheduler_.post(kReloadInterval, [weak, now, attempt] {
            if (weak) weak->reloadRound(now, attempt + 1);
        });
    };
    // Attempts run from 0 to 59. The last one still reloads what has settled but schedules no
    // further round.
    const bool last = attempt >= kReloadRounds - 1;
    if (settled.empty()) {
        if (last)
            checkingDisk_ = false;
        else
            next();
        return;
    }
    const bool allSettled = settled.size() == pending.size();
    reloadMedia(settled, [weak, next, allSettled, last] {
        if (!weak) return;
        if (allSettled || last)
            weak->checkingDisk_ = false;
        else
            next();
    });
}

}  // namespace qf
