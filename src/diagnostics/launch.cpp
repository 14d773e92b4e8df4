/*
 * Reads the launch arguments for a developer mode, points settings and data at a temporary folder,
 * and queues the mode on the main loop. The start functions return before the mode has run; the
 * mode later ends the process through endProcess, which deletes that folder first. One shared slot
 * holds the folder, filled by usePrivateSettings and emptied by endProcess.
 */
#include "diagnostics/launch.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "app/launch_modes.h"
#include "diagnostics/dispatch.h"
#include "diagnostics/format_check.h"
#include "diagnostics/log.h"
#include "diagnostics/self_test.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"

namespace qf::diagnostics {

namespace {

// Null until usePrivateSettings fills it, which is how privateSettingsFolder knows to answer with
// an empty string.
std::unique_ptr<QTemporaryDir>& privateFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

// Joins the lambdas' call operators into one overload set for std::visit; a mode type that no
// lambda accepts stops the build.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

void runMode(const DeveloperMode& mode) {
    std::visit(Overloaded{
                   [](const BenchMode& m) {
                       SelfTest::bench(m.folder);
                       endProcess(0);
                   },
                   [](const BenchFilesMode& m) {
                       SelfTest::benchFiles(m.files);
                       endProcess(0);
                   },
                   [](const ReverseBenchMode& m) {
                       SelfTest::reverseBench(m.files);
                       endProcess(0);
                   },
                   [](const EnhanceCheckMode& m) {
                       SelfTest::enhanceCheck(m.file, m.amount);
                       endProcess(0);
                   },
                   [](const SelfTestRunMode& m) {
                       // Unlike the modes above, this one hands over a callback, so the process
                       // lives on until the self-test reports its status.
                       SelfTest::run(m.mediaDir, m.outDir, SelfTest::standardChecks(),
                                     [](int status) { endProcess(status); });
                   },
               },
               mode);
}

// The shell's stand-ins hand over to these from the start of the process.
const bool installed = [] {
    developerModeHooks().selfTest = startSelfTestMode;
    developerModeHooks().formatCheck = startFormatCheckMode;
    developerModeHooks().stop = [](int status) { endProcess(status); };
    return true;
}();

}  // namespace

bool startSelfTestMode(const QStringList& arguments) {
    auto mode = developerMode(arguments);
    // Leaving before anything is redirected keeps an ordinary launch on its own settings.
    if (!mode) return false;
    usePrivateSettings();
    sendMessagesToLog();
    // On the main loop once it runs, beside the window.
    QTimer::singleShot(0, QCoreApplication::instance(), [mode = *mode] { runMode(mode); });
    return true;
}

bool startFormatCheckMode(const QStringList& arguments) {
    auto run = formatCheckMode(arguments);
    if (!run) return false;
    usePrivateSettings();
    sendMessagesToLog();
    QTimer::singleShot(0, QCoreApplication::instance(), [run = *run] {
        FormatCheck::run(run.outDir, run.files);
        endProcess(0);
    });
    return true;
}

void usePrivateSettings() {
    auto& folder = privateFolder();
    if (folder) return;
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quillframe-selftest-XXXXXX");
    if (!folder->isValid()) return;
    const QString config = folder->filePath("config"), data = folder->filePath("data");
    QDir().mkpath(config);
    QDir().mkpath(data);
    setAppConfigDirForTesting(config);
    setAppDataDirForTesting(data);
    Defaults::shared().setFilePath(config + "/defaults.json");
}

QString privateSettingsFolder() { return privateFolder() ? privateFolder()->path() : QString(); }

void endProcess(int status) {
    if (auto& folder = privateFolder()) {
        // _Exit runs no static destructors, so the folder has to be removed explicitly here.
        removeWorkFolder(folder->path());
        folder.reset();
    }
    // _Exit need not flush stdio buffers either; without this the last output could be lost.
    std::fflush(nullptr);
    // The quit path (autosave, confirmations) is not for a developer mode,
    // and background work still queued has nothing left to hand its result to.
    std::_Exit(status);
}

bool removeWorkFolder(const QString& path) {
    const QFileInfo info(path);
    // Links come first because exists() and isDir() follow them: a dangling link would count as
    // absent and stay behind, and a link to a folder would pass for the folder itself.
    if (info.isSymLink()) return QFile::remove(path);
    if (!info.exists()) return true;
    if (!info.isDir()) return QFile::remove(path);
    // Qt removes a link met inside the folder as a link, without entering it.
    return QDir(path).removeRecursively();
}

}  // namespace qf::diagnostics
