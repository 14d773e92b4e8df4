/*
 * Keeps one settings string per dialog kind and checks that the folder exists only when reading,
 * so a stale entry stays stored until the next choice replaces it.
 */
#include "platform/core/last_folders.h"

#include <QDir>
#include <QFileInfo>

#include "platform/core/defaults.h"

namespace qf {

namespace {

std::string keyOf(const std::string& kind) { return "lastFolder." + kind; }

}  // namespace

QString lastFolder(const Defaults& defaults, const std::string& kind) {
    const QString kept = QString::fromStdString(defaults.stringValue(keyOf(kind)));
    // A folder since removed, renamed or unmounted opens the home folder.
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    return QDir::homePath();
}

void rememberFolder(Defaults& defaults, const std::string& kind, const QString& chosen) {
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    // Choosing /a/b.mov keeps /a; a file not yet written, as when saving, also gives its parent.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    defaults.set(keyOf(kind), folder.toStdString());
}

}  // namespace qf
