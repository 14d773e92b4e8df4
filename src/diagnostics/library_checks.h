#pragma once

// The media library family of the self-test: media moved, replaced, renamed,
// received from other apps and trashed on disk, with the library staying
// true to the disk. Each check drives its own editor model on real files in
// a work folder of the out folder.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "diagnostics/self_test_run.h"
#include "model/clip.h"
#include "model/media_asset.h"

namespace qf {

class EditorModel;
struct Project;

namespace diagnostics {

void addLibraryChecks(CheckTable& table);

// ---- the checks, in run order ------------------------------------------------------------
void relinkCheck(SelfTestRun& run);
void reloadCheck(SelfTestRun& run);
void openingCheck(SelfTestRun& run);
void importShownCheck(SelfTestRun& run);
void promisedFilesCheck(SelfTestRun& run);
void replacedFileCheck(SelfTestRun& run);
void reloadRotatedCheck(SelfTestRun& run);
void foldersCheck(SelfTestRun& run);

// ---- what they share --------------------------------------------------------------------
// Lets the main loop run for `ms`: the fixed pauses the checks make between
// steps so that the model settles as a user's editor would.
void pause(int ms);
// Starts work that answers through a callback without a value and waits for
// it; false when it did not answer within `timeoutMs`.
bool awaitDone(const std::function<void(std::function<void()>)>& start, int timeoutMs);
// A path made absolute, with its dot segments gone, as the library writes paths.
QString standardPath(const QString& path);
// The work folder `name` of the out folder, emptied and made again.
QString freshWorkFolder(const SelfTestRun& run, const QString& name);

// An editor on a new unsaved project that makes no offer to match its
// settings to what is imported.
std::unique_ptr<EditorModel> lockedEditor(int width = 1920, int height = 1080);

// The clip the checks lay on V1 for an asset: kind video, start 0, source
// start 0, speed 1, everything else at its defaults.
Clip testClip(const Project& project, const MediaAsset& asset, double duration);

// The movies of a folder with their lengths, longest first (equal lengths
// keep their order); the reload check runs on the longest and the shortest
// when at least two differ by half a second or more.
bool reloadCanRun(const std::vector<std::pair<QString, double>>& longestFirst);

// The rotated check's picture test: in the middle row of the frame, the
// colour bytes of the second pixel (red, green, blue) add up to less than 30,
// so the left edge is the black bar beside an upright portrait picture.
bool leftEdgeIsBlack(const QImage& frame);

// Points the desktop's data home (XDG_DATA_HOME), and with it the Trash that
// files are moved to, at `folder` while it lives; the former value, or its
// absence, comes back when it goes, on every path.
class DataHomeScope {
public:
    explicit DataHomeScope(const QString& folder);
    ~DataHomeScope();
    DataHomeScope(const DataHomeScope&) = delete;
    DataHomeScope& operator=(const DataHomeScope&) = delete;

private:
    std::optional<QByteArray> former_;
};

// Moves a file to the freedesktop Trash; the path it got there, or none.
std::optional<QString> moveToTrash(const QString& path);
// Deletes a trashed file and its description, leaving the Trash as it was.
void deleteFromTrash(const QString& trashedPath);

}  // namespace diagnostics
}  // namespace qf
