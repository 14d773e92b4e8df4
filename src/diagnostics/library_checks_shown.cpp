// What the library shows: a missing file is not red while it is being
// opened, imports are selected and scrolled to (an agent's import is not),
// and files received from other apps are held while the project is unsaved,
// cleared when unused and moved beside the project when it is saved.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "diagnostics/editor_helpers.h"
#include "diagnostics/launch.h"
#include "diagnostics/library_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "media/media_store.h"

namespace qf::diagnostics {

void openingCheck(SelfTestRun& run) {
    MediaAsset gone{.path = "/tmp/quillframe-no-such-file.mov", .name = "Gone.mov", .kind = MediaKind::video,
                    .duration = 5, .width = 1920, .height = 1080, .fps = 30, .hasAudio = true};
    Project p;
    p.assets = CowVector<MediaAsset>{gone};
    p.clips = CowVector<Clip>{testClip(p, gone, 2)};
    EditorModel model(QString(), false);
    model.history().load(p, std::nullopt, false);
    MediaStore& media = model.library().media();
    const bool whileOpening = media.looksOffline(gone);
    for (int step = 0; step < 40; ++step)
        if (media.isOpening(gone.id)) pause(50);
    const bool missing = media.looksOffline(gone);

    const bool ok = !whileOpening && missing;
    SelfTest::log(ResultLine("OPENING", ok)
                      .field("notRedWhileOpening", !whileOpening)
                      .field("redWhenMissing", missing)
                      .str());
    run.verdict.join(ok);
}

void importShownCheck(SelfTestRun& run) {
    const QDir mediaDir(run.mediaDir);
    const QString parent = QDir(run.outDir).absoluteFilePath("reveal-test");
    removeWorkFolder(parent);
    const QString clips = parent + "/Clips";
    QDir().mkpath(clips);
    QFile::copy(mediaDir.filePath("c_clip.mp4"), clips + "/one.mp4");
    auto model = lockedEditor();
    EditorState& state = model->state();
    pause(200);

    // Files: both picked, the first scrolled to.
    const auto files_ = importWait(*model, {mediaDir.filePath("a_clip.mp4"), mediaDir.filePath("d_clip.mp4")}, true);
    const bool files = files_.size() == 2 && state.mediaSelection() == std::set<Uuid>{files_[0].id, files_[1].id} &&
                       state.mediaReveal() && state.mediaReveal()->target == MediaPick::asset(files_[0].id);

    // A folder: picked and scrolled to, with the library at its top level.
    const std::string folderPath = standardPath(clips).toStdString();
    importWait(*model, {clips}, true);
    const bool folder = state.folderSelection() == std::set<std::string>{folderPath} && state.mediaReveal() &&
                        state.mediaReveal()->target == MediaPick::folder(folderPath) && !state.mediaFolder();

    // An agent's import leaves the library as it was, down to the reveal's token.
    const auto picked = state.mediaSelection();
    const auto pickedFolders = state.folderSelection();
    const auto reveal = state.mediaReveal();
    importWait(*model, {mediaDir.filePath("e_clip.mp4")}, false);
    const bool agentLeavesIt =
        state.mediaSelection() == picked && state.folderSelection() == pickedFolders && state.mediaReveal() == reveal;

    // Reveal in Media finds the item behind the selected clip and keeps the clip selected.
    bool revealInMedia = false;
    if (!files_.empty()) {
        const MediaAsset& a = files_[0];
        const Clip clip = testClip(model->project(), a, 1);
        model->mutate([&](Project& p) { p.clips.push_back(clip); });
        state.setSelection({clip.id});
        state.setMediaSelection({});
        model->revealInMedia(std::nullopt);
        revealInMedia = state.mediaSelection() == std::set<Uuid>{a.id} && state.mediaReveal() &&
                        state.mediaReveal()->target == MediaPick::asset(a.id) &&
                        state.selection() == std::set<Uuid>{clip.id};
    }

    // Select All moves the selection from the library to the timeline.
    std::set<Uuid> all;
    for (const MediaAsset& a : files_) all.insert(a.id);
    state.setMediaSelection(all);
    state.selectAll();
    const bool selectAll = state.mediaSelection().empty() && !state.selection().empty();

    const bool ok = files && folder && agentLeavesIt && revealInMedia && selectAll;
    SelfTest::log(ResultLine("IMPORT SHOWN", ok)
                      .field("files", files)
                      .field("folder", folder)
                      .field("agentLeavesIt", agentLeavesIt)
                      .field("revealInMedia", revealInMedia)
                      .field("selectAll", selectAll)
                      .str());
    removeWorkFolder(parent);
    run.verdict.join(ok);
}

void promisedFilesCheck(SelfTestRun& run) {
    const QDir mediaDir(run.mediaDir);
    const QString parent = QDir(run.outDir).absoluteFilePath("held-test");
    removeWorkFolder(parent);
    const QString held = parent + "/From Photos", project = parent + "/Project";
    QDir().mkpath(held);
    QDir().mkpath(project);
    bool heldWhileUnsaved = false, unusedCleared = false, movedOnSave = false;
    {
        // The tester's own held files stay out of reach whichever way this ends.
        const HeldFolderScope scope(standardPath(held));
        const QString used = held + "/IMG_0001.mov", unused = held + "/IMG_0002.mov";
        QFile::copy(mediaDir.filePath("c_clip.mp4"), used);
        QFile::copy(mediaDir.filePath("d_clip.mp4"), unused);
        auto model = lockedEditor();
        pause(200);
        const auto imported = importWait(*model, {used}, false);
        LibraryUpkeep& library = model->library();

        heldWhileUnsaved = standardPath(QString::fromStdString(library.promisedMediaFolder())) == standardPath(held) &&
                           imported.size() == 1;

        library.clearUnusedHeldMedia();
        unusedCleared = !QFileInfo::exists(unused) && QFileInfo::exists(used);

        model->history().saveForTest(project + "/Trip.room");
        const QString moved = standardPath(project + "/From Photos/IMG_0001.mov");
        const auto item = imported.empty() ? std::nullopt : model->project().asset(imported[0].id);
        movedOnSave = item && QString::fromStdString(item->path) == moved && QFileInfo::exists(moved) &&
                      !QFileInfo::exists(used) &&
                      standardPath(QString::fromStdString(library.promisedMediaFolder())) ==
                          standardPath(project + "/From Photos");
    }
    const bool ok = heldWhileUnsaved && unusedCleared && movedOnSave;
    SelfTest::log(ResultLine("PROMISED FILES", ok)
                      .field("heldWhileUnsaved", heldWhileUnsaved)
                      .field("unusedCleared", unusedCleared)
                      .field("movedOnSave", movedOnSave)
                      .str());
    removeWorkFolder(parent);
    run.verdict.join(ok);
}

}  // namespace qf::diagnostics
