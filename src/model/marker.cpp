/*
 * Converts a marker to and from JSON and hashes every field that equality compares.
 */
#include "model/marker.h"

namespace qf {

void Marker::encode(json::ObjectWriter& w) const {
    w.put("id", id).put("time", time).put("name", name).put("tint", tint);
}

Marker Marker::decode(const json::ObjectReader& r) {
    // Leaving out id here would give the marker a new random one.
    return Marker{
        .id = r.required<Uuid>("id"),
        .time = r.required<double>("time"),
        .name = r.required<std::string>("name"),
        .tint = r.required<Tint>("tint"),
    };
}

void Marker::hashInto(Hasher& h) const { h.add(id).add(time).add(name).add(tint); }

}  // namespace qf
