#pragma once

// The small JSON files the analysis services keep per media file: read whole
// or not at all, written aside and moved into place.

#include <cstddef>
#include <optional>
#include <string>

#include <QString>

#include "platform/core/cache_reading.h"
#include "platform/core/json_coding.h"

namespace qf::analysis {

// No analysis record comes near this; a larger file is not one of ours.
inline constexpr std::size_t kLargestFile = 16ull * 1024 * 1024;

// The file's bytes, or none when it cannot be read or is larger than kLargestFile.
std::optional<std::string> readFile(const QString& path);

// A record from the text of a JSON cache file; none when the text is not
// JSON (or asks more memory than its size justifies, see parseCacheJson) or
// does not read as the record (a missing or mistyped required key).
template <json::Record T>
std::optional<T> parseRecord(const std::string& text) {
    try {
        auto parsed = parseCacheJson(text);
        if (!parsed) return std::nullopt;
        return json::fromJson<T>(*parsed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
// Writes `text` to a file beside `path` and renames it over `path`, so a
// reader never sees half a file. False on any failure (the old file stays).
bool writeAtomically(const QString& path, const std::string& text);

// A record from a JSON file; none when the file is missing, is not JSON or
// does not read as the record (a missing or mistyped required key).
template <json::Record T>
std::optional<T> readRecord(const QString& path) {
    auto text = readFile(path);
    if (!text) return std::nullopt;
    return parseRecord<T>(*text);
}

// Writes a record as compact JSON, atomically; failures are the caller's to ignore.
template <json::Record T>
bool writeRecord(const QString& path, const T& record) {
    std::string text;
    try {
        text = json::toJson(record).dump(-1, ' ', false, json::Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return false;  // a value that cannot be written (not finite)
    }
    return writeAtomically(path, text);
}

// The first `count` user-perceived characters of `text`.
QString firstCharacters(const QString& text, int count);

}  // namespace qf::analysis
