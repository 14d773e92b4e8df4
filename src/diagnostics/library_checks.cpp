/*
 * Registers the media library checks and holds the tools they share: waits, fresh work folders, an
 * editor with fixed settings, a sample clip, a pixel test and a Trash redirected through an
 * environment variable. A check typically makes its folder, drives an editor on files in it, and
 * waits for the work to finish before judging the project.
 */
#include "diagnostics/library_checks.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "diagnostics/launch.h"
#include "diagnostics/waits.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "media/library_on_disk.h"
#include "model/project.h"

namespace qf::diagnostics {

void addLibraryChecks(CheckTable& table) {
    table.add({"RELINK", "RELINK", "a moved project finds its media; one relink finds the other missing file", {},
               inOneTurn(relinkCheck)});
    table.add({"RELOAD", "RELOAD", "a file replaced by a shorter one is noticed, reloaded and fitted, undoably", {},
               inOneTurn(reloadCheck)});
    table.add({"OPENING", "OPENING", "a missing file is not shown missing while it is being opened", {},
               inOneTurn(openingCheck)});
    table.add({"IMPORT SHOWN", "IMPORT SHOWN", "imports are selected and revealed; an agent's import is not", {},
               inOneTurn(importShownCheck)});
    table.add({"PROMISED FILES", "PROMISED FILES", "received files are held, cleared when unused, adopted on save",
               {}, inOneTurn(promisedFilesCheck)});
    table.add({"REPLACED FILE", "REPLACED FILE", "a file replaced under another extension keeps its library item",
               {}, inOneTurn(replacedFileCheck)});
    table.add({"RELOAD ROTATED", "RELOAD ROTATED", "a rotated replacement turns the item and the picture", {},
               inOneTurn(reloadRotatedCheck)});
    table.add({"FOLDERS", "FOLDERS", "linked folders follow additions, renames, hiding, moves and the Trash", {},
               inOneTurn(foldersCheck)});
}

void pause(int ms) {
    // The condition never holds, so the wait ends only by its time limit.
    waitUntil([] { return false; }, ms, std::min(ms, 20));
}

bool awaitDone(const std::function<void(std::function<void()>)>& start, int timeoutMs) {
    // The callback without a value is wrapped to answer true, so an empty result can only mean
    // that the time ran out.
    return awaitAnswer<bool>([&](std::function<void(bool)> answer) { start([answer] { answer(true); }); },
                             timeoutMs)
        .has_value();
}

QString standardPath(const QString& path) {
    return QString::fromStdString(LibraryOnDisk::standardized(QFileInfo(path).absoluteFilePath().toStdString()));
}

QString freshWorkFolder(const SelfTestRun& run, const QString& name) {
    const QString folder = QDir(run.outDir).absoluteFilePath(name);
    // mkpath accepts a folder that already exists, so without this removal files from an earlier
    // run would stay.
    removeWorkFolder(folder);
    QDir().mkpath(folder);
    return folder;
}

std::unique_ptr<EditorModel> lockedEditor(int width, int height) {
    auto model = std::make_unique<EditorModel>(QString(), false);
    Project p;
    p.settingsLocked = true;
    p.width = width;
    p.height = height;
    model->history().load(p, std::nullopt, false);
    return model;
}

Clip testClip(const Project& project, const MediaAsset& asset, double duration) {
    // The project needs at least one video track. The clip is only built here; the caller adds it.
    return Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = 0,
                .duration = duration, .sourceStart = 0, .speed = 1};
}

bool reloadCanRun(const std::vector<std::pair<QString, double>>& longestFirst) {
    // The size test guards front() and back(). Lengths of 5 and 4.5 s pass with a difference of
    // exactly 0.5; 5 and 4.6 s do not.
    return longestFirst.size() >= 2 && longestFirst.front().second - longestFirst.back().second >= 0.5;
}

bool leftEdgeIsBlack(const QImage& frame) {
    if (frame.isNull() || frame.width() < 2) return false;
    // Read as four bytes a pixel, colour first and alpha last, whatever the
    // snapshot's own layout.
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    const uchar* row = rgba.constScanLine(rgba.height() / 2);
    // Bytes 4 to 6 are the second pixel, hence the width test above. Channels of 9, 9 and 9 sum to
    // 27 and pass as black; 10, 10 and 10 reach 30 and fail.
    return row[4] + row[5] + row[6] < 30;
}

DataHomeScope::DataHomeScope(const QString& folder) {
    // A variable set to an empty string counts as set, so the destructor can tell it from an
    // absent one.
    if (qEnvironmentVariableIsSet("XDG_DATA_HOME")) former_ = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(folder);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
}

DataHomeScope::~DataHomeScope() {
    if (former_)
        qputenv("XDG_DATA_HOME", *former_);
    else
        qunsetenv("XDG_DATA_HOME");
}

std::optional<QString> moveToTrash(const QString& path) {
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed)) return std::nullopt;
    return trashed;
}

void deleteFromTrash(const QString& trashedPath) {
    // The freedesktop Trash keeps ".../files/NAME" and ".../info/NAME.trashinfo".
    const QFileInfo file(trashedPath);
    QFile::remove(trashedPath);
    QDir trash(file.absolutePath());
    // The description is looked for only when the file lay directly in a folder named files:
    // files/air.mp4 leads to info/air.mp4.trashinfo, with the extension kept.
    if (trash.dirName() != "files" || !trash.cdUp()) return;
    QFile::remove(trash.filePath("info/" + file.fileName() + ".trashinfo"));
}

}  // namespace qf::diagnostics
