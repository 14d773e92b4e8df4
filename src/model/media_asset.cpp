/*
 * Converts a library item to and from JSON and feeds it to a hash. Writing and reading must agree
 * on the keys and on which three fields are optional: relativePath, playablePath and bookmark.
 */
#include "model/media_asset.h"

namespace qf {

void MediaAsset::encode(json::ObjectWriter& w) const {
    w.put("id", id).put("path", path).putOptional("relativePath", relativePath);
    w.putOptional("playablePath", playablePath).put("name", name).put("kind", kind).put("duration", duration);
    w.put("width", width).put("height", height).put("fps", fps).put("hasAudio", hasAudio);
    w.putOptional("bookmark", bookmark);
}

MediaAsset MediaAsset::decode(const json::ObjectReader& r) {
    // Initialisers must keep the declaration order of the struct, or this does not compile.
    return MediaAsset{
        .id = r.required<Uuid>("id"),
        .path = r.required<std::string>("path"),
        .relativePath = r.optional<std::string>("relativePath"),
        .playablePath = r.optional<std::string>("playablePath"),
        .name = r.required<std::string>("name"),
        .kind = r.required<MediaKind>("kind"),
        .duration = r.required<double>("duration"),
        .width = r.required<int>("width"),
        .height = r.required<int>("height"),
        .fps = r.required<double>("fps"),
        .hasAudio = r.required<bool>("hasAudio"),
        .bookmark = r.optional<json::Bytes>("bookmark"),
    };
}

namespace {
void addBytes(Hasher& h, const std::optional<json::Bytes>& bytes) {
    // An absent bookmark feeds false alone, an empty one true and then an empty string.
    h.add(bytes.has_value());
    // Built from the whole byte range, so zero bytes inside do not cut it short.
    if (bytes) h.add(std::string(bytes->data.begin(), bytes->data.end()));
}
}  // namespace

void MediaAsset::hashInto(Hasher& h) const {
    h.add(id).add(path).add(relativePath).add(playablePath).add(name).add(kind).add(duration);
    h.add(width).add(height).add(fps).add(hasAudio);
    addBytes(h, bookmark);
}

}  // namespace qf
