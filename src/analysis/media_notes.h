#pragma once

// One short note per media file, with its author and date, kept outside the
// project so what an agent saw in a file survives between sessions and is
// shared by every project that uses the file.

#include <optional>
#include <string>

#include <QString>

#include "platform/core/json_coding.h"

namespace qf {

struct MediaNotes {
    struct Note {
        std::string text;  // trimmed, at most 800 characters
        std::optional<std::string> by;
        json::Date date;

        void encode(json::ObjectWriter& w) const;
        static Note decode(const json::ObjectReader& r);
        friend bool operator==(const Note&, const Note&) = default;
    };

    static constexpr int kMaxCharacters = 800;

    // The file's note, or none (no note, or one that does not read).
    static std::optional<Note> note(const QString& mediaPath);
    // Replaces the file's note; a text that is empty once trimmed changes
    // nothing. True when the note was written.
    static bool save(const QString& text, const QString& mediaPath, const std::optional<QString>& by = std::nullopt);
    // "Notes" in the app data folder, created on every use.
    static QString folder();
    // The note file of a media file: its cache name with ".json".
    static QString noteFile(const QString& mediaPath);
};

}  // namespace qf
