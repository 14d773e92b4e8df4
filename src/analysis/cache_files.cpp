#include "analysis/cache_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include "platform/core/cache_reading.h"
#include "platform/core/whole_file.h"

namespace qf::analysis {

std::optional<std::string> readFile(const QString& path) {
    const auto bytes = readCacheFile(path, kLargestFile);
    if (!bytes) return std::nullopt;
    return bytes->toStdString();
}

bool writeAtomically(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A full disk keeps the old record whole rather than putting a cut-off one in its place.
    return replaceFileWhole(path, QByteArray::fromStdString(text));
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
