/*
 * Keeps each media file's note as one JSON record whose path is derived from the media path alone,
 * so reading and saving meet at the same file without an index.
 */
#include "analysis/media_notes.h"

#include "analysis/cache_files.h"
#include "platform/core/app_paths.h"
#include "source/reverse_audio.h"

namespace qf {

void MediaNotes::Note::encode(json::ObjectWriter& w) const {
    w.put("text", text).putOptional("by", by).put("date", date);
}

// The keys must match those encode writes; only the author may be absent.
MediaNotes::Note MediaNotes::Note::decode(const json::ObjectReader& r) {
    return {r.required<std::string>("text"), r.optional<std::string>("by"), r.required<json::Date>("date")};
}

QString MediaNotes::folder() { return appDataSubdir("Notes"); }

QString MediaNotes::noteFile(const QString& mediaPath) {
    return folder() + "/" + ReverseAudio::cacheName(mediaPath) + ".json";
}

std::optional<MediaNotes::Note> MediaNotes::note(const QString& mediaPath) {
    return analysis::readRecord<Note>(noteFile(mediaPath));
}

bool MediaNotes::save(const QString& text, const QString& mediaPath, const std::optional<QString>& by) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    // Cut after trimming, so five leading spaces before 800 characters cost none of them. Without
    // an author the new note has none, whatever the old one held.
    Note n{analysis::firstCharacters(trimmed, kMaxCharacters).toStdString(),
           by ? std::optional<std::string>(by->toStdString()) : std::nullopt, json::Date::now()};
    return analysis::writeRecord(noteFile(mediaPath), n);  // a failed write leaves the old note
}

}  // namespace qf
