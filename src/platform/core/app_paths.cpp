/*
 * Picks the app's data and config folders from a test override, else the XDG variable, else a
 * default under home, and creates them on the way out. The overrides are statics behind one mutex;
 * nothing is cached, so a change shows at the next call.
 */
#include "platform/core/app_paths.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace qf {

namespace {

QMutex& overrideMutex() {
    static QMutex m;
    return m;
}
QString& dataOverride() {
    static QString s;
    return s;
}
QString& configOverride() {
    static QString s;
    return s;
}

QString xdgBase(const char* variable, const char* fallbackUnderHome) {
    QString base = qEnvironmentVariable(variable);
    // A relative value such as "data" counts as unset, so the result never depends on the working
    // directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/" + fallbackUnderHome;
    return base;
}

QString ensured(const QString& path) {
    QDir().mkpath(path);
    return path;
}

}  // namespace

QString appDataDir() {
    // QMutex is not recursive: code run under this lock must not call appDataDir() or a setter.
    QMutexLocker lock(&overrideMutex());
    if (!dataOverride().isEmpty()) return ensured(dataOverride());
    return ensured(xdgDataHome() + "/Quillframe");
}

QString xdgDataHome() { return xdgBase("XDG_DATA_HOME", ".local/share"); }
QString xdgConfigHome() { return xdgBase("XDG_CONFIG_HOME", ".config"); }

QString appDataSubdir(const QString& name) { return ensured(appDataDir() + "/" + name); }

QString appConfigDir() {
    QMutexLocker lock(&overrideMutex());
    if (!configOverride().isEmpty()) return ensured(configOverride());
    return ensured(xdgConfigHome() + "/Quillframe");
}

void setAppDataDirForTesting(const QString& path) {
    QMutexLocker lock(&overrideMutex());
    dataOverride() = path;
}

void setAppConfigDirForTesting(const QString& path) {
    QMutexLocker lock(&overrideMutex());
    configOverride() = path;
}

}  // namespace qf
