#pragma once

// The content of a project file and of a recovery file: a format version and
// the project.

#include <cstdint>
#include <optional>
#include <string>

#include <QByteArray>

#include "model/project.h"

namespace qf {

struct SavedDocument {
    static constexpr std::int64_t kVersion = 1;

    std::int64_t version = kVersion;
    Project project;

    // Project files: pretty-printed, two-space indent, " : " between key and
    // value, every object's keys in ascending order.
    QByteArray encodePretty() const;
    // Recovery files: compact.
    QByteArray encodeCompact() const;
    // Both keys are required; any integer is taken as the version and never
    // looked at again. Throws json::CodingError when the bytes are not such a
    // document.
    static SavedDocument decode(const QByteArray& bytes);

    json::Json toJson() const;
};

// Writes bytes to `path` atomically: readers see the old file or the whole new
// one, never a part. False when the file could not be written; `error` then
// says why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Reads a whole plain file; none when it cannot be read or is no plain file
// (a folder, a named pipe, a device).
std::optional<QByteArray> readWholeFile(const QString& path);

}  // namespace qf
