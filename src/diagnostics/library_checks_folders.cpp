// Files changed behind the editor's back: a used file replaced under another
// extension keeps its library item, a rotated replacement turns the item and
// the picture, and a linked folder follows additions, renames, hiding, undo,
// a move on disk, the Trash and its removal from the library.

#include <cmath>
#include <memory>

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "diagnostics/editor_helpers.h"
#include "diagnostics/launch.h"
#include "diagnostics/library_checks.h"
#include "diagnostics/list_tests.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "media/library_on_disk.h"
#include "model/media_tree.h"
#include "render/still_render.h"

namespace qf::diagnostics {

namespace {

constexpr int kLibraryWaitMs = 300000;

// A pass already running when one is asked for ends the request at once, and
// may have listed the disk before the change: the rescan waits for it first.
void syncAndWait(EditorModel& model) {
    waitUntil([&] { return !model.library().syncingFolders(); }, kLibraryWaitMs);
    awaitDone([&](std::function<void()> done) { model.library().syncFolders(done); }, kLibraryWaitMs);
}

// The rescan after a change on disk, and the imports it started.
void rescan(EditorModel& model) {
    syncAndWait(model);
    settle(model);
}

std::optional<MediaAsset> endingWith(const Project& p, const std::string& tail) {
    for (const MediaAsset& a : p.assets)
        if (a.path.ends_with(tail)) return a;
    return std::nullopt;
}

std::size_t folderCount(const Project& p) { return p.folders ? p.folders->size() : 0; }

// Imports `file` into the model and puts a 2 s clip of it on the timeline;
// the item, or none after the tag's "FAIL no import" line (the verdict
// joined false and the work folder removed).
std::optional<MediaAsset> importOnTimeline(SelfTestRun& run, EditorModel& model, const QString& file,
                                           const std::string& tag, const QString& folder) {
    pause(200);
    const auto imported = importWait(model, {file}, false);
    if (imported.empty()) {
        // Files that are there but do not import are a failure, not a silent end.
        SelfTest::log(tag + " FAIL no import");
        run.verdict.join(false);
        removeWorkFolder(folder);
        return std::nullopt;
    }
    const Clip clip = testClip(model.project(), imported[0], 2);
    model.mutate([&](Project& p) { p.clips.push_back(clip); });
    return imported[0];
}

}  // namespace

void replacedFileCheck(SelfTestRun& run) {
    const QDir mediaDir(run.mediaDir);
    const QString folder = freshWorkFolder(run, "replace-test");
    const QDir r(folder);
    QFile::copy(mediaDir.filePath("c_clip.mp4"), r.filePath("amusement-park.mp4"));
    auto model = lockedEditor();
    const auto placed = importOnTimeline(run, *model, r.filePath("amusement-park.mp4"), "REPLACED FILE", folder);
    if (!placed) return;
    const MediaAsset a = *placed;
    QFile::remove(r.filePath("amusement-park.mp4"));
    QFile::copy(mediaDir.filePath("d_clip.mp4"), r.filePath("amusement-park.mov"));
    syncAndWait(*model);

    const std::string adopted = standardPath(r.filePath("amusement-park.mov")).toStdString();
    const auto item = model->project().asset(a.id);
    const bool sameItemNewFile = item && item->path == adopted && model->project().assets.size() == 1 &&
                                 model->project().clips.size() == 1 && std::abs(item->duration - 3) < 0.1;

    // The item's file is gone again, and now two files share its name.
    QFile::remove(r.filePath("amusement-park.mov"));
    QFile::copy(mediaDir.filePath("c_clip.mp4"), r.filePath("amusement-park.m4v"));
    QFile::copy(mediaDir.filePath("e_clip.mp4"), r.filePath("amusement-park.mkv"));
    awaitDone([&](std::function<void()> done) { model->library().adoptReplacements(done); }, kLibraryWaitMs);
    const auto after = model->project().asset(a.id);
    const bool twoCandidatesLeftAlone = after && after->path == adopted;

    const bool ok = sameItemNewFile && twoCandidatesLeftAlone;
    SelfTest::log(ResultLine("REPLACED FILE", ok)
                      .field("sameItemNewFile", sameItemNewFile)
                      .field("twoCandidatesLeftAlone", twoCandidatesLeftAlone)
                      .str());
    run.verdict.join(ok);
    removeWorkFolder(folder);
}

void reloadRotatedCheck(SelfTestRun& run) {
    const QString folder = freshWorkFolder(run, "rotate-test");
    const QDir rot(QFileInfo(QDir(run.outDir).absolutePath()).path() + "/rot");
    const QString plain = rot.filePath("plain.mov"), tagged = rot.filePath("tagged.mov");
    if (!QFileInfo::exists(plain) || !QFileInfo::exists(tagged)) {
        SelfTest::log(skipLine("RELOAD ROTATED", "rot/plain.mov and rot/tagged.mov next to the out folder"));
        removeWorkFolder(folder);
        return;
    }
    const QString file = QDir(folder).filePath("clip.mov");
    QFile::copy(plain, file);
    auto model = lockedEditor(1280, 720);
    const auto placed = importOnTimeline(run, *model, file, "RELOAD ROTATED", folder);
    if (!placed) return;
    const MediaAsset a = *placed;
    QFile::remove(file);
    QFile::copy(tagged, file);
    awaitDone([&](std::function<void()> done) { model->library().reloadMedia({a.id}, done); }, kLibraryWaitMs);

    const auto item = model->project().asset(a.id);
    const int width = item ? item->width : 0, height = item ? item->height : 0;
    const bool portraitSize = item && width == 720 && height == 1280;
    const auto still = awaitAnswer<std::optional<StillPicture>>(
        [&](std::function<void(std::optional<StillPicture>)> done) { model->snapshot(0.5, done); }, kLibraryWaitMs);
    const bool drawnTurned = still && *still && leftEdgeIsBlack((*still)->image);

    const bool ok = portraitSize && drawnTurned;
    SelfTest::log(ResultLine("RELOAD ROTATED", ok)
                      .field("portraitSize", portraitSize)
                      .text(" (" + std::to_string(width) + "x" + std::to_string(height) + ")")
                      .field("drawnTurned", drawnTurned)
                      .str());
    run.verdict.join(ok);
    removeWorkFolder(folder);
}

void foldersCheck(SelfTestRun& run) {
    const QString test = QDir(run.outDir).absoluteFilePath("folders-test");
    removeWorkFolder(test);
    const QString shoot = test + "/Shoot";
    QDir().mkpath(shoot + "/B-roll/Drone");
    put(run.mediaDir, shoot, "a_clip.mp4", "interview.mp4");
    put(run.mediaDir, shoot, "c_clip.mp4", "B-roll/street.mp4");
    put(run.mediaDir, shoot, "d_clip.mp4", "B-roll/Drone/air.mp4");
    {
        QSaveFile notes(shoot + "/notes.txt");
        if (notes.open(QIODevice::WriteOnly)) {
            notes.write("notes");
            notes.commit();
        }
    }
    auto model = std::make_unique<EditorModel>(QString(), false);
    model->history().load(Project(), std::nullopt, false);
    pause(300);
    const auto project = [&]() -> const Project& { return model->project(); };
    const auto count = [&] { return project().assets.size(); };
    const auto has = [&](const std::optional<MediaAsset>& a) { return a && project().asset(a->id).has_value(); };

    // The import links the folder with its tree; the text file is no media.
    const std::string shootPath = standardPath(shoot).toStdString();
    const auto first = importWait(*model, {shoot}, false);
    bool import = false;
    {
        const MediaTree tree(project());
        import = first.size() == 3 && folderCount(project()) == 1 &&
                 tree.folders(std::nullopt) == std::vector<std::string>{shootPath} &&
                 tree.folders(shootPath) == std::vector<std::string>{shootPath + "/B-roll"} &&
                 tree.assetsIn(shootPath, project().assets).size() == 1 && tree.count(shootPath) == 3 &&
                 tree.label(shootPath + "/B-roll/Drone") == "Shoot / B-roll / Drone" &&
                 tree.assetsIn(std::nullopt, project().assets).empty();
    }

    put(run.mediaDir, shoot, "e_clip.mp4", "B-roll/new.mp4");
    rescan(*model);
    const auto added_ = endingWith(project(), "/B-roll/new.mp4");
    const bool added = count() == 4 && added_.has_value();

    // Without the file about to get a new name nothing after can be judged:
    // the run ends here. A missing new file is only added=false.
    const auto street = endingWith(project(), "street.mp4");
    if (!street) {
        SelfTest::log(ResultLine("FOLDERS", false).field("import", import).field("added", added).str());
        run.verdict.join(false);
        run.endEarly();
        return;
    }

    QDir(shoot).rename("B-roll/street.mp4", "B-roll/street-2.mp4");
    rescan(*model);
    const auto renamed = project().asset(street->id);
    const bool rename = renamed && renamed->path.ends_with("/B-roll/street-2.mp4") && renamed->name == "street-2" &&
                        count() == 4;

    model->removeAssets(added_ ? std::set<Uuid>{added_->id} : std::set<Uuid>{}, {});
    rescan(*model);
    const bool hidden = count() == 3 && folderCount(project()) == 1;
    model->history().undo();
    const bool undo = count() == 4 && folderCount(project()) == 1;

    const QString moved_ = test + "/Shoot Moved";
    QDir(test).rename("Shoot", "Shoot Moved");
    rescan(*model);
    const std::string movedPath = standardPath(moved_).toStdString();
    const bool moved = folderCount(project()) > 0 && (*project().folders)[0].path == movedPath && count() == 4 &&
                       lists::all(project().assets.toVector(),
                                  [&](const MediaAsset& a) {
                                      return a.path.starts_with(movedPath + "/") && LibraryOnDisk::exists(a.path);
                                  }) &&
                       MediaTree(project()).count(movedPath) == 4 && model->library().missingAssets().empty();

    // A picked sub-folder and a picked item go in one command.
    const std::size_t before = count();
    const auto interview = endingWith(project(), "/interview.mp4");
    EditorState& state = model->state();
    state.setFolderSelection({movedPath + "/B-roll/Drone"});
    state.setMediaSelection(interview ? std::set<Uuid>{interview->id} : std::set<Uuid>{});
    model->deleteSelected(false);
    const bool picked = count() + 2 == before && state.folderSelection().empty() && state.mediaSelection().empty() &&
                        project().isHidden(movedPath + "/B-roll/Drone/air.mp4");
    model->history().undo();

    // The Trash, a file deleted while a clip uses it, and undo over both.
    const auto air = endingWith(project(), "air.mp4");
    const auto street2 = endingWith(project(), "street-2.mp4");
    if (street2) {
        const Clip clip = testClip(project(), *street2, 1);
        model->mutate([&](Project& p) { p.clips.push_back(clip); });
    }
    bool goneFromMedia = false, undoKeepsItGone = false, usedOneStays = false;
    {
        // The Trash of the run's own data home, never the tester's; the
        // rescan must see the moved file in it.
        std::unique_ptr<QTemporaryDir> spare;
        QString dataHome = privateSettingsFolder();
        if (dataHome.isEmpty()) {
            spare = std::make_unique<QTemporaryDir>();
            dataHome = spare->path();
        }
        const DataHomeScope scope(dataHome + "/data");
        const auto trashed = moveToTrash(QString::fromStdString(movedPath + "/B-roll/Drone/air.mp4"));
        QFile::remove(QString::fromStdString(movedPath + "/B-roll/street-2.mp4"));
        rescan(*model);
        goneFromMedia = air && !has(air) && !MediaTree(project()).exists(movedPath + "/B-roll/Drone");
        model->history().undo();
        undoKeepsItGone = air && !has(air);
        model->history().redo();
        usedOneStays = street2 && has(street2);
        if (trashed) deleteFromTrash(*trashed);
    }
    const bool trash = goneFromMedia && undoKeepsItGone && usedOneStays;

    // Removing the folder from the library leaves its files on disk.
    model->mutate([](Project& p) { p.clips = CowVector<Clip>{}; });
    model->removeFolder(movedPath);
    const bool delete_ = project().assets.empty() && !project().folders &&
                         QFileInfo::exists(QString::fromStdString(movedPath + "/interview.mp4"));

    if (!trash)
        SelfTest::log(std::string("FOLDERS detail goneFromMedia=") + (goneFromMedia ? "true" : "false") +
                      " undoKeepsItGone=" + (undoKeepsItGone ? "true" : "false") +
                      " usedOneStays=" + (usedOneStays ? "true" : "false"));
    const bool ok = import && added && rename && hidden && undo && moved && trash && picked && delete_;
    SelfTest::log(ResultLine("FOLDERS", ok)
                      .field("import", import)
                      .field("added", added)
                      .field("rename", rename)
                      .field("hidden", hidden)
                      .field("undo", undo)
                      .field("moved", moved)
                      .field("trash", trash)
                      .field("picked", picked)
                      .field("delete", delete_)
                      .str());
    run.verdict.join(ok);
    model.reset();
    removeWorkFolder(test);
}

}  // namespace qf::diagnostics
