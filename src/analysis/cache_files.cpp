#include "analysis/cache_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include "platform/core/cache_reading.h"

namespace qf::analysis {

std::optional<std::string> readFile(const QString& path) {
    const auto bytes = readCacheFile(path, kLargestFile);
    if (!bytes) return std::nullopt;
    return bytes->toStdString();
}

bool writeAtomically(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        at = next;
    }
    return text.left(at);
}

}  // namespace qf::analysis
