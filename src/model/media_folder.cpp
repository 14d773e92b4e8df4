/*
 * Stores a linked folder as JSON, restores it from the same four keys and hashes it.
 */
#include "model/media_folder.h"

namespace qf {

void MediaFolder::encode(json::ObjectWriter& w) const {
    w.put("id", id).put("path", path).putOptional("relativePath", relativePath).putOptional("bookmark", bookmark);
}

MediaFolder MediaFolder::decode(const json::ObjectReader& r) {
    return MediaFolder{
        .id = r.required<Uuid>("id"),
        .path = r.required<std::string>("path"),
        .relativePath = r.optional<std::string>("relativePath"),
        .bookmark = r.optional<json::Bytes>("bookmark"),
    };
}

void MediaFolder::hashInto(Hasher& h) const {
    h.add(id).add(path).add(relativePath);
    // Added even without a bookmark: absent feeds false, while present but empty feeds true and
    // then an empty string.
    h.add(bookmark.has_value());
    if (bookmark) h.add(std::string(bookmark->data.begin(), bookmark->data.end()));
}

}  // namespace qf
