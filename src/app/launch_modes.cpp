#include "app/launch_modes.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "app/update_notifier.h"
#include "mcp/mcp_bridge.h"
#include "platform/core/app_paths.h"
#include "platform/core/whole_file.h"

namespace qf {

namespace {

constexpr const char* kAppFolder = "Quillframe";
constexpr const char* kPredecessorFolder = "Marrowgate";
constexpr const char* kSettingsFile = "defaults.json";

// The settings of one program: the object in its settings file, or none when
// the file is missing or is not a JSON object.
std::optional<nlohmann::json> readSettings(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    auto parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

void carryOverSettings(const QString& configBase) {
    const QString ours = configBase + "/" + kAppFolder + "/" + kSettingsFile;
    // A settings file of ours that holds anything, or that we cannot read as
    // settings, is never replaced.
    if (QFileInfo::exists(ours)) {
        auto own = readSettings(ours);
        if (!own || !own->empty()) return;
    }
    auto theirs = readSettings(configBase + "/" + kPredecessorFolder + "/" + kSettingsFile);
    if (!theirs || theirs->empty()) return;
    QDir().mkpath(QFileInfo(ours).absolutePath());
    const std::string text = theirs->dump(2);
    replaceFileWhole(ours, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void carryOverSupportFolder(const QString& dataBase) {
    const QString oldFolder = dataBase + "/" + kPredecessorFolder;
    const QString newFolder = dataBase + "/" + kAppFolder;
    if (!QFileInfo::exists(oldFolder) || QFileInfo::exists(newFolder)) return;
    QDir().rename(oldFolder, newFolder);  // a failure leaves both as they were
    // Tried either way; finding nothing is the usual case.
    QFile::rename(newFolder + "/Recovery/Untitled.gatepak", newFolder + "/Recovery/Untitled.room");
}

}  // namespace

bool McpBridgeMode::runIfRequested(const QStringList& arguments) {
    MCPBridge::runIfRequested(arguments);  // with "--mcp" it never returns
    return false;
}

DeveloperModeHooks& developerModeHooks() {
    static DeveloperModeHooks hooks;
    return hooks;
}

bool SelfTestMode::runIfRequested(const QStringList& arguments) {
    const auto& start = developerModeHooks().selfTest;
    return start && start(arguments);
}

bool FormatCheckMode::runIfRequested(const QStringList& arguments) {
    const auto& start = developerModeHooks().formatCheck;
    return start && start(arguments);
}

bool UpdateNotifierMode::runIfRequested(const QStringList& arguments) {
    // The check runs beside the windows; it never takes the process.
    (notifier_ ? *notifier_ : UpdateNotifier::shared()).start(arguments);
    return false;
}

bool runLaunchModes(const LaunchModes& modes, const QStringList& arguments, bool* developerModeStarted) {
    if (modes.bridge && modes.bridge->runIfRequested(arguments)) return false;
    if (modes.carryOver) modes.carryOver();
    // Two modes in one process would end it under each other's feet.
    bool started = modes.selfTest && modes.selfTest->runIfRequested(arguments);
    if (!started && modes.formatCheck) started = modes.formatCheck->runIfRequested(arguments);
    if (developerModeStarted) *developerModeStarted = started;
    if (modes.updates) modes.updates->runIfRequested(arguments);
    return true;
}

CarryOverPlaces CarryOverPlaces::standard() {
    return {xdgConfigHome(), xdgDataHome()};
}

void carryOverFromPredecessor(const CarryOverPlaces& places) {
    carryOverSettings(places.configBase);
    carryOverSupportFolder(places.dataBase);
}

}  // namespace qf
