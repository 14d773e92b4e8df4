// Importing files and folders into the library: folders become linked
// folders, every file goes through the media store's import one at a time,
// failures are reported in one message, and the first video may bring an
// offer to match the sequence to it.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include "editor/command_services.h"
#include "editor/document_history.h"
#include "editor/editor_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/import.h"
#include "editor/library_upkeep.h"
#include "editor/presenter.h"
#include "media/ffmpeg.h"
#include "media/library_on_disk.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"

namespace qf {

struct ImportRun {
    QStringList urls;
    int nextURL = 0;
    bool offerMatch = false;
    std::function<void(std::vector<MediaAsset>)> then;
    std::vector<std::string> files;
    std::size_t nextFile = 0;
    std::vector<MediaFolder> newFolders;
    std::optional<std::string> opened;
    std::vector<MediaAsset> results;
    std::vector<std::string> failures;  // file names
    // Set for an import that reports its failures to its caller alone.
    std::function<void(LibraryUpkeep::ImportReport)> report;
    std::vector<std::string> failedPaths;
};

namespace {

// Frame rates a sequence is offered, in the order ties are decided.
constexpr double kSequenceRates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88, 120};
constexpr std::size_t kNamedFailures = 8;
// How soon a run looks again at a file another run is still reading, in seconds.
constexpr double kPendingLookAgain = 0.05;

// The project without the hidden entries `drop` picks (the list gone when it
// empties); none when nothing is dropped.
template <class F>
std::optional<Project> withoutHidden(const Project& project, F drop) {
    if (!project.hiddenMedia) return std::nullopt;
    std::vector<std::string> kept;
    for (const std::string& h : *project.hiddenMedia)
        if (!drop(h)) kept.push_back(h);
    if (kept.size() == project.hiddenMedia->size()) return std::nullopt;
    Project p = project;
    if (kept.empty())
        p.hiddenMedia.reset();
    else
        p.hiddenMedia = CowVector<std::string>(std::move(kept));
    return p;
}

}  // namespace

QString importFailureMessage(const std::vector<std::string>& names, bool ffmpegFound) {
    std::string text = "Couldn't import ";
    for (std::size_t i = 0; i < names.size() && i < kNamedFailures; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kNamedFailures) text += " and " + std::to_string(names.size() - kNamedFailures) + " more";
    text += ".";
    if (!ffmpegFound) text += " Install ffmpeg to import formats this computer can't decode.";
    return QString::fromStdString(text);
}

double sequenceRateFor(double fps) {
    if (fps <= 1) return 30;
    double best = kSequenceRates[0];
    for (double r : kSequenceRates)
        if (std::fabs(r - fps) < std::fabs(best - fps)) best = r;
    return best;
}

QString fpsLabel(double fps) {
    if (std::fabs(fps - std::round(fps)) < 0.001) return QString::number(static_cast<long long>(std::llround(fps))) + " fps";
    return QString::asprintf("%.2f", fps) + " fps";
}

void LibraryUpkeep::writeProject(Project project) {
    model_.history().assignProject(std::move(project));
    model_.history().setLastEdit(scheduler_.now());
}

void LibraryUpkeep::showImportPanel() {
    const QStringList paths = presenter_.importPanel(MediaFolder::types());
    if (paths.isEmpty()) return;
    importFiles(paths, true, nullptr);
}

void LibraryUpkeep::importFiles(const QStringList& paths, bool offerMatch,
                                std::function<void(std::vector<MediaAsset>)> then) {
    auto run = std::make_shared<ImportRun>();
    run->urls = paths;
    run->offerMatch = offerMatch;
    run->then = std::move(then);
    runImport(std::move(run));
}

void LibraryUpkeep::importReporting(const QStringList& paths, std::function<void(ImportReport)> then) {
    auto run = std::make_shared<ImportRun>();
    run->urls = paths;
    run->report = std::move(then);
    runImport(std::move(run));
}

void LibraryUpkeep::runImport(std::shared_ptr<ImportRun> run) {
    if (run->urls.isEmpty()) return;
    setImportCount(importCount_ + 1);
    QPointer<LibraryUpkeep> weak(this);
    scheduler_.post(0, [weak, run] {
        if (weak) weak->listNextFolder(run);
    });
}

void LibraryUpkeep::listNextFolder(std::shared_ptr<ImportRun> run) {
    while (run->nextURL < run->urls.size()) {
        const QFileInfo info(run->urls[run->nextURL++]);
        // Standardised, and without a trailing "/" (the library tree needs it).
        const std::string path = QDir::cleanPath(info.absoluteFilePath()).toStdString();
        if (info.exists() && info.isDir() && !info.isBundle()) {
            auto [folder, nested] = linkFolder(path);
            if (folder) {
                run->newFolders.push_back(*folder);
                importingFolders_.insert(folder->id);
            }
            if (nested) run->opened = path;
            // Listing a folder tree waits on the disk: off the main thread.
            // A file written less than `kReloadInterval` ago may still be
            // being written (a copy into the folder under way): it is looked
            // at again once that long has passed since, and one that changed
            // meanwhile is watched until it is whole instead of being read
            // half written.
            QPointer<LibraryUpkeep> weak(this);
            CommandServices& services = model_.commandServices();
            services.background([weak, run, path] {
                auto listed = std::make_shared<std::vector<std::string>>(MediaFolder::mediaFiles(path));
                const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
                std::vector<std::string> recent;
                double pause = 0;
                for (const std::string& f : *listed)
                    if (auto stamp = FileStamp::of(f); stamp && stamp->modified > now - kReloadInterval) {
                        recent.push_back(f);
                        pause = std::max(pause, std::min(stamp->modified + kReloadInterval - now, kReloadInterval));
                    }
                auto arriving = std::make_shared<std::map<std::string, FileStamp>>();
                if (!recent.empty()) {
                    *arriving = LibraryOnDisk::lookAtNewFiles(recent, {}, pause).arriving;
                    std::erase_if(*listed, [&arriving](const std::string& f) { return arriving->contains(f); });
                }
                onMainThread([weak, run, listed, arriving] {
                    if (!weak) return;
                    LibraryUpkeep& m = *weak;
                    for (const std::string& f : *listed)
                        if (!m.project().isHidden(f)) run->files.push_back(f);
                    for (const auto& [f, seen] : *arriving)
                        if (!m.project().isHidden(f)) m.watched_->arriving.insert_or_assign(f, seen);
                    m.watchArrivals();
                    m.listNextFolder(run);
                });
            });
            return;
        }
        // A file (or nothing at all): asking for it brings it back from hiding.
        if (auto p = withoutHidden(project(), [&path](const std::string& h) { return liesAtOrUnder(path, h); }))
            writeProject(std::move(*p));
        run->files.push_back(path);
    }
    setImportCount(importCount_ + static_cast<int>(run->files.size()) - 1);
    importNext(run);
}

void LibraryUpkeep::importNext(std::shared_ptr<ImportRun> run) {
    while (run->nextFile < run->files.size()) {
        const std::string path = run->files[run->nextFile++];
        const auto existing = std::find_if(project().assets.begin(), project().assets.end(),
                                           [&path](const MediaAsset& a) { return a.path == path; });
        if (existing != project().assets.end()) {
            run->results.push_back(*existing);
            setImportCount(importCount_ - 1);
            continue;
        }
        if (pendingImports_.contains(path)) {
            // Another run is reading it: this run looks again once that read
            // is done, and so returns the item too (or, should the read have
            // failed, tries the file itself and hears why).
            --run->nextFile;
            QPointer<LibraryUpkeep> weak(this);
            scheduler_.post(kPendingLookAgain, [weak, run] {
                if (weak) weak->importNext(run);
            });
            return;
        }
        pendingImports_.insert(path);
        // How the file looked before it was read: one that changes after a
        // failed read may have been caught half written, and one that could
        // not be read may be readable later; either is tried again.
        const auto before = LibraryOnDisk::FailedFile::of(path);
        QPointer<LibraryUpkeep> weak(this);
        media_->importFile(path, std::nullopt, [weak, run, path, before](std::optional<MediaAsset> asset) {
            if (!weak) return;
            LibraryUpkeep& m = *weak;
            if (!asset) {
                m.unreadable_.insert(path);
                if (before) m.watched_->failed.insert_or_assign(path, *before);
                run->failures.push_back(lastPathComponent(path));
                run->failedPaths.push_back(path);
            } else {
                asset->bookmark = MediaStore::makeBookmark(path);
                Project p = m.project();
                p.assets.push_back(*asset);
                m.writeProject(std::move(p));
                m.model_.history().setIsDirty(true);
                run->results.push_back(*asset);
                if (run->offerMatch) m.offerMatch(*asset);
            }
            m.pendingImports_.erase(path);
            m.setImportCount(m.importCount_ - 1);
            m.importNext(run);
        });
        return;
    }
    endImport(run);
}

void LibraryUpkeep::endImport(std::shared_ptr<ImportRun> run) {
    for (const MediaFolder& f : run->newFolders) importingFolders_.erase(f.id);
    // A new folder whose files are all still being written stays linked:
    // they come in once whole.
    std::set<Uuid> keeping = importingFolders_;
    for (const MediaFolder& f : run->newFolders)
        for (const auto& [path, seen] : watched_->arriving)
            if (liesAtOrUnder(path, f.path)) keeping.insert(f.id);
    Project p = project();
    p.pruneFolders(keeping);
    writeProject(std::move(p));
    std::vector<std::string> emptyFolders;
    for (const MediaFolder& f : run->newFolders) {
        const bool kept = project().folders && std::any_of(project().folders->begin(), project().folders->end(),
                                                           [&f](const MediaFolder& m) { return m.id == f.id; });
        if (!kept) emptyFolders.push_back(f.path);
    }
    if (run->report) {
        // Whoever asked hears of the failures; the person gets no alert for them.
        run->report(ImportReport{run->results, run->failedPaths, emptyFolders});
        return;
    }
    for (const std::string& folder : emptyFolders)
        setImportError(QString::fromStdString("There's no media in \u201C" + lastPathComponent(folder) + "\u201D."));
    if (!run->failures.empty()) setImportError(importFailureMessage(run->failures, FFmpeg::binary().has_value()));
    if (run->offerMatch) showImported(run->results, run->newFolders, run->opened);
    if (run->then) run->then(run->results);
}

std::pair<std::optional<MediaFolder>, bool> LibraryUpkeep::linkFolder(const std::string& path) {
    if (auto p = withoutHidden(project(), [&path](const std::string& h) {
            return liesAtOrUnder(h, path) || liesAtOrUnder(path, h);
        }))
        writeProject(std::move(*p));
    if (project().linkedFolder(path)) return {std::nullopt, true};
    MediaFolder folder{.id = Uuid::random(), .path = path, .bookmark = MediaStore::makeBookmark(path)};
    Project p = project();
    std::vector<MediaFolder> folders;
    if (p.folders)
        for (const MediaFolder& f : *p.folders)
            if (!liesAtOrUnder(f.path, path)) folders.push_back(f);  // absorbed by the new folder
    folders.push_back(folder);
    p.folders = CowVector<MediaFolder>(std::move(folders));
    writeProject(std::move(p));
    model_.history().setIsDirty(true);
    return {folder, false};
}

void LibraryUpkeep::offerMatch(const MediaAsset& asset) {
    if (asset.kind != MediaKind::video || project().settingsLocked || asset.width < 1 || asset.height < 1) return;
    const double rate = sequenceRateFor(asset.fps);
    // One offer per project, from its first video, whether asked or not.
    Project locked = project();
    locked.settingsLocked = true;
    writeProject(std::move(locked));
    if (project().width == asset.width && project().height == asset.height && project().fps == rate) return;
    AlertRequest alert;
    alert.message = QString::fromStdString("Match the sequence to \u201C" + asset.name + "\u201D?");
    alert.text = QString("%1 \u00D7 %2 \u00B7 %3\nThe sequence is currently %4 \u00D7 %5 \u00B7 %6.")
                     .arg(asset.width)
                     .arg(asset.height)
                     .arg(fpsLabel(rate))
                     .arg(project().width)
                     .arg(project().height)
                     .arg(fpsLabel(project().fps));
    alert.buttons = {QCoreApplication::translate("Library", "Match"), QCoreApplication::translate("Library", "Keep Current")};
    if (presenter_.runAlert(alert) != kFirstButton) return;
    model_.mutate([&asset, rate](Project& p) {
        p.width = asset.width;
        p.height = asset.height;
        p.fps = rate;
    });
}

void LibraryUpkeep::showImported(const std::vector<MediaAsset>& assets, const std::vector<MediaFolder>& folders,
                               const std::optional<std::string>& opened) {
    // A button held down means the user is busy elsewhere: leave the library be.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const MediaTree tree(project());
    if (opened && tree.exists(*opened)) {
        model_.state().setMediaFolder(*opened);
        model_.state().setMediaSelection({});
        model_.state().setFolderSelection({});
        return;
    }
    std::vector<MediaFolder> kept;
    for (const MediaFolder& f : folders)
        if (project().folders && std::any_of(project().folders->begin(), project().folders->end(),
                                             [&f](const MediaFolder& m) { return m.id == f.id; }))
            kept.push_back(f);
    const auto placeOf = [&tree](const Uuid& id) -> std::optional<std::string> {
        auto it = tree.place.find(id);
        if (it == tree.place.end()) return std::nullopt;
        return it->second;
    };
    if (!kept.empty()) {
        std::set<Uuid> loose;
        for (const MediaAsset& a : assets)
            if (!placeOf(a.id)) loose.insert(a.id);
        std::set<std::string> paths;
        for (const MediaFolder& f : kept) paths.insert(f.path);
        model_.state().setMediaFolder(std::nullopt);
        model_.state().setMediaSelection(std::move(loose));
        model_.state().setFolderSelection(std::move(paths));
        model_.state().setMediaAnchor(MediaPick::folder(kept.front().path));
        model_.state().setMediaReveal(
            MediaReveal{.target = MediaPick::folder(kept.front().path), .token = Uuid::random()});
        return;
    }
    const auto first = std::find_if(assets.begin(), assets.end(), [this](const MediaAsset& a) {
        return std::any_of(project().assets.begin(), project().assets.end(),
                           [&a](const MediaAsset& b) { return b.id == a.id; });
    });
    if (first == assets.end()) return;
    const auto place = placeOf(first->id);
    std::set<Uuid> picked;
    for (const MediaAsset& a : assets)
        if (placeOf(a.id) == place) picked.insert(a.id);
    model_.state().setMediaFolder(place);
    model_.state().setMediaSelection(std::move(picked));
    model_.state().setFolderSelection({});
    model_.state().setMediaAnchor(MediaPick::asset(first->id));
    model_.state().setMediaReveal(MediaReveal{.target = MediaPick::asset(first->id), .token = Uuid::random()});
}

}  // namespace qf
