/*
 * Writes a track as JSON, reads it back with defaults for absent settings, and hashes the fields
 * that equality compares.
 */
#include "model/track.h"

namespace qf {

void Track::encode(json::ObjectWriter& w) const {
    w.put("id", id).put("kind", kind).put("hidden", hidden).put("muted", muted).put("gainDB", gainDB);
    w.put("solo", solo).put("locked", locked).putOptional("duckUnder", duckUnder).put("duckDB", duckDB);
}

Track Track::decode(const json::ObjectReader& r) {
    auto id = r.required<Uuid>("id");
    // The constructor draws a random id; the stored one replaces it next, so another track's
    // duckUnder still finds this track.
    Track t(r.required<TrackKind>("kind"));
    t.id = id;
    t.hidden = r.defaulted<bool>("hidden", false);
    t.muted = r.defaulted<bool>("muted", false);
    t.gainDB = r.defaulted<double>("gainDB", 0);
    t.solo = r.defaulted<bool>("solo", false);
    t.locked = r.defaulted<bool>("locked", false);
    t.duckUnder = r.optional<Uuid>("duckUnder");
    // Repeats the struct's own default, so the two must change together.
    t.duckDB = r.defaulted<double>("duckDB", -12);
    return t;
}

void Track::hashInto(Hasher& h) const {
    h.add(id).add(kind).add(hidden).add(muted).add(gainDB).add(solo).add(locked).add(duckUnder).add(duckDB);
}

}  // namespace qf
