/*
 * Hashes speed ramps and zoom and pan moves, and converts them to and from JSON objects. Each
 * `encode` writes the very keys its `decode` asks for, so a key renamed on one side must be
 * renamed on the other. Both kinds of move pass through the same templates, and a change there
 * alters both stored forms.
 */
#include "model/motion_records.h"

namespace qf {

namespace {

// Zoom and pan moves share their shape; only `from` differs (optional on a
// zoom, always given on a pan), so its coding stays with each record.
template <class Move>
void hashMove(Hasher& h, const Move& m) {
    // The mode is hashed by its stored name, so the hash follows the file form.
    h.add(std::string(json::enumName(m.mode)));
    // All fields that equality compares go in, so moves that differ in a single time feed the
    // hasher different input.
    h.add(m.from).add(m.p1).add(m.p2).add(m.p3).add(m.p4).add(m.smooth);
}

template <class Move>
void putTimes(json::ObjectWriter& w, const Move& m) {
    w.put("p1", m.p1).put("p2", m.p2).put("p3", m.p3).put("p4", m.p4).put("smooth", m.smooth);
}

template <class Move>
void readTimes(const json::ObjectReader& r, Move& m) {
    m.p1 = r.required<double>("p1");
    m.p2 = r.required<double>("p2");
    m.p3 = r.required<double>("p3");
    m.p4 = r.required<double>("p4");
    m.smooth = r.required<bool>("smooth");
}

}  // namespace

// ---- SpeedRamp ----------------------------------------------------------------

void SpeedRamp::hashInto(Hasher& h) const {
    // The clip's own speed is not part of the ramp, so equal ramps on clips of different speed
    // hash alike.
    h.add(inFrom).add(inTo).add(outFrom).add(outTo).add(startSpeed).add(endSpeed);
}

void SpeedRamp::encode(json::ObjectWriter& w) const {
    w.put("inFrom", inFrom).put("inTo", inTo).put("outFrom", outFrom).put("outTo", outTo);
    w.put("startSpeed", startSpeed).put("endSpeed", endSpeed);
}

SpeedRamp SpeedRamp::decode(const json::ObjectReader& r) {
    SpeedRamp s;
    s.inFrom = r.required<double>("inFrom");
    s.inTo = r.required<double>("inTo");
    s.outFrom = r.required<double>("outFrom");
    s.outTo = r.required<double>("outTo");
    s.startSpeed = r.required<double>("startSpeed");
    s.endSpeed = r.required<double>("endSpeed");
    return s;
}

// ---- ZoomMove -----------------------------------------------------------------

void ZoomMove::hashInto(Hasher& h) const { hashMove(h, *this); }

void ZoomMove::encode(json::ObjectWriter& w) const {
    w.put("mode", mode).putOptional("from", from);
    putTimes(w, *this);
}

ZoomMove ZoomMove::decode(const json::ObjectReader& r) {
    ZoomMove m;
    m.mode = r.required<Mode>("mode");
    // An unset start scale must stay unset: it means 1, yet equality tells it apart from a stored
    // 1.
    m.from = r.optional<double>("from");
    readTimes(r, m);
    return m;
}

// ---- AxisMove -----------------------------------------------------------------

void AxisMove::hashInto(Hasher& h) const { hashMove(h, *this); }

void AxisMove::encode(json::ObjectWriter& w) const {
    w.put("mode", mode).put("from", from);
    putTimes(w, *this);
}

AxisMove AxisMove::decode(const json::ObjectReader& r) {
    AxisMove m;
    // Pans borrow the zoom's mode type and so its stored names: `zoomIn` is written as "in" here
    // too.
    m.mode = r.required<ZoomMove::Mode>("mode");
    m.from = r.required<double>("from");
    readTimes(r, m);
    return m;
}

}  // namespace qf
