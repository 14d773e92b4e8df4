// Files promised by other apps: one placeholder per expected file while the
// providing app writes them into a private staging folder; each file that
// arrives moves to the project's "From Photos" folder (or the held-media
// folder of an unsaved project) under a free name and is imported on its own.
// The user can cancel placeholders; a drop that never completes ends after
// ten minutes.

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "media/held_media.h"
#include "media/library_texts.h"
#include "media/promised_files.h"
#include "platform/core/main_thread.h"

namespace qf {

struct PromisedDrop {
    Uuid id;
    std::vector<Uuid> placeholders;
    std::set<Uuid> taken;  // placeholders an arrived file stands for
    int remaining = 0;
    int failed = 0;
    std::vector<Uuid> assets;
    std::string staging;
    std::string destination;
    bool finished = false;
};

std::string LibraryUpkeep::promisedMediaFolder() const {
    if (model_.history().fileURL()) return QDir(folderOf(*model_.history().fileURL())).filePath(HeldMedia::kFolderName).toStdString();
    return HeldMedia::folder();
}

void LibraryUpkeep::importPromised(const std::vector<std::shared_ptr<FilePromise>>& promises) {
    if (promises.empty()) return;
    auto drop = std::make_shared<PromisedDrop>();
    drop->id = Uuid::random();
    drop->destination = promisedMediaFolder();
    drop->staging = HeldMedia::folder() + "/" + HeldMedia::kIncomingName + "/" + Uuid::random().toString();
    // A folder that can't be made shows up as failed moves later.
    QDir().mkpath(QString::fromStdString(drop->destination));
    QDir().mkpath(QString::fromStdString(drop->staging));

    int expected = 0;
    for (const auto& p : promises) expected += std::max(1, p->fileTypeCount());
    for (int i = 0; i < expected; ++i) drop->placeholders.push_back(Uuid::random());
    std::vector<Uuid> files = incomingFiles_;
    for (const Uuid& ph : drop->placeholders) {
        incomingDrop_[ph] = drop->id;
        files.push_back(ph);
    }
    setIncomingFiles(std::move(files));
    model_.state().setMediaFolder(std::nullopt);
    model_.state().setMediaReveal(
        MediaReveal{.target = MediaPick::incoming(drop->placeholders.front()), .token = Uuid::random()});
    setImportCount(importCount_ + 1);
    drop->remaining = expected;

    QPointer<LibraryUpkeep> weak(this);
    for (const auto& p : promises)
        p->receive(drop->staging, [weak, drop](std::optional<std::string> file) {
            // From the providing app's thread: everything else happens on the main thread.
            // The weak pointer, never a raw one, crosses threads: this part may go meanwhile.
            onMainThread([weak, drop, file = std::move(file)] {
                if (weak) weak->fileArrived(drop, file);
            });
        });
    scheduler_.post(kPromiseTimeout, [weak, drop] {
        if (!weak || drop->remaining <= 0 || drop->finished) return;
        LibraryUpkeep& m = *weak;
        std::vector<Uuid> kept;
        for (const Uuid& id : m.incomingFiles_)
            if (std::find(drop->placeholders.begin(), drop->placeholders.end(), id) == drop->placeholders.end())
                kept.push_back(id);
        if (kept != m.incomingFiles_) m.setIncomingFiles(std::move(kept));
        drop->remaining = 0;
        // A drop that timed out reports no failures.
        drop->failed = 0;
        m.finishDrop(drop);
    });
}

void LibraryUpkeep::fileArrived(std::shared_ptr<PromisedDrop> drop, std::optional<std::string> file) {
    --drop->remaining;
    auto cancels = incomingCancels_.find(drop->id);
    if (cancels != incomingCancels_.end() && cancels->second > 0) {
        // A cancelled placeholder stands for one file fewer: this one goes.
        --cancels->second;
        if (file) QFile::remove(QString::fromStdString(*file));
        if (drop->remaining <= 0 && !drop->finished) finishDrop(drop);
        return;
    }
    // The first placeholder still shown that no earlier file of the drop has
    // taken: files can arrive faster than their imports end, and two files
    // sharing one placeholder would leave another on screen for good.
    std::optional<Uuid> placeholder;
    for (const Uuid& ph : drop->placeholders)
        if (!drop->taken.contains(ph) &&
            std::find(incomingFiles_.begin(), incomingFiles_.end(), ph) != incomingFiles_.end()) {
            placeholder = ph;
            drop->taken.insert(ph);
            break;
        }
    if (!file) {
        ++drop->failed;
        dropFileDone(drop, placeholder);
        return;
    }
    const std::string target = HeldMedia::unused(drop->destination + "/" + lastPathComponent(*file));
    if (!QFile::rename(QString::fromStdString(*file), QString::fromStdString(target))) {
        ++drop->failed;
        dropFileDone(drop, placeholder);
        return;
    }
    QPointer<LibraryUpkeep> weak(this);
    importFiles({QString::fromStdString(target)}, true, [weak, drop, placeholder](std::vector<MediaAsset> assets) {
        if (!weak) return;
        LibraryUpkeep& m = *weak;
        for (const MediaAsset& a : assets) drop->assets.push_back(a.id);
        m.model_.state().setMediaSelection(std::set<Uuid>(drop->assets.begin(), drop->assets.end()));
        m.model_.state().setFolderSelection({});
        m.dropFileDone(drop, placeholder);
    });
}

void LibraryUpkeep::dropFileDone(std::shared_ptr<PromisedDrop> drop, std::optional<Uuid> placeholder) {
    if (placeholder) {
        std::vector<Uuid> kept;
        for (const Uuid& id : incomingFiles_)
            if (id != *placeholder) kept.push_back(id);
        if (kept != incomingFiles_) setIncomingFiles(std::move(kept));
        if (incomingSelection_.contains(*placeholder)) {
            std::set<Uuid> picked = incomingSelection_;
            picked.erase(*placeholder);
            setIncomingSelection(std::move(picked));
        }
    }
    // Also ends a drop whose app brought more files than it announced.
    if (drop->remaining <= 0 && !drop->finished) finishDrop(drop);
}

void LibraryUpkeep::finishDrop(std::shared_ptr<PromisedDrop> drop) {
    drop->finished = true;
    setImportCount(std::max(0, importCount_ - 1));
    QDir(QString::fromStdString(drop->staging)).removeRecursively();
    incomingCancels_.erase(drop->id);
    std::set<Uuid> picked = incomingSelection_;
    for (auto it = incomingDrop_.begin(); it != incomingDrop_.end();) {
        if (it->second == drop->id) {
            picked.erase(it->first);
            it = incomingDrop_.erase(it);
        } else {
            ++it;
        }
    }
    if (picked != incomingSelection_) setIncomingSelection(std::move(picked));
    if (auto message = LibraryTexts::notBroughtIn(drop->failed)) setImportError(QString::fromStdString(*message));
}

void LibraryUpkeep::cancelIncoming(const std::set<Uuid>& chosen) {
    const std::set<Uuid> ids = chosen;  // may be the selection changed below
    if (ids.empty()) return;
    for (const Uuid& id : ids) {
        if (std::find(incomingFiles_.begin(), incomingFiles_.end(), id) == incomingFiles_.end()) continue;
        if (auto d = incomingDrop_.find(id); d != incomingDrop_.end()) ++incomingCancels_[d->second];
    }
    std::vector<Uuid> files;
    for (const Uuid& id : incomingFiles_)
        if (!ids.contains(id)) files.push_back(id);
    if (files != incomingFiles_) setIncomingFiles(std::move(files));
    std::set<Uuid> picked;
    std::set_difference(incomingSelection_.begin(), incomingSelection_.end(), ids.begin(), ids.end(),
                        std::inserter(picked, picked.begin()));
    if (picked != incomingSelection_) setIncomingSelection(std::move(picked));
}

}  // namespace qf
