#pragma once

// Small helpers shared by the editor model's source files.

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "model/project.h"
#include "platform/core/defaults.h"

namespace qf {

// The service an environment's factory makes, else the standard one (no
// factory, or a factory that made nothing).
template <class T>
std::unique_ptr<T> madeBy(const std::function<std::unique_ptr<T>()>& factory) {
    if (factory) {
        if (auto service = factory()) return service;
    }
    return std::make_unique<T>();
}

// A stored Boolean, or none when the key is absent or holds another type.
inline std::optional<bool> storedBool(const Defaults& defaults, const std::string& key) {
    auto v = defaults.value(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// Autosave. No write until the user has paused this long after the last edit...
inline constexpr double kAutosaveIdle = 2.0;
// ...unless the oldest unwritten change would otherwise wait longer than this
// for its write to start: someone who edits without ever pausing must lose at
// most about six seconds to a crash, and the write itself takes time.
inline constexpr double kAutosaveCeiling = 4.5;
// How often a tab looks whether to write. Fine enough that the ceiling is
// met within it rather than overshot by up to a tick.
inline constexpr double kAutosaveTick = 0.25;
// A write that failed is tried again no sooner than this.
inline constexpr double kAutosaveRetry = 1.0;

// Track and clip levels at or below this are silence.
inline constexpr double kSilentDB = -59.5;

inline float linearGain(double gainDB) {
    return gainDB <= kSilentDB ? 0.0f : static_cast<float>(std::pow(10.0, gainDB / 20));
}

// "/a/b/My Film.room" → "My Film.room".
inline QString fileName(const QString& path) { return QFileInfo(path).fileName(); }
// "/a/b/My Film.room" → "My Film".
inline QString baseName(const QString& path) { return QFileInfo(path).completeBaseName(); }
// The folder that holds the file.
inline QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
// Absolute, with "." and ".." segments and doubled slashes removed.
inline QString standardized(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

inline std::string toStd(const QString& s) { return s.toStdString(); }

// Where the asset with this id is in the project's list now; none when it left.
inline std::optional<std::size_t> assetIndex(const Project& p, const Uuid& id) {
    for (std::size_t i = 0; i < p.assets.size(); ++i)
        if (p.assets[i].id == id) return i;
    return std::nullopt;
}
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace qf
