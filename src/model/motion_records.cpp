#include "model/motion_records.h"

namespace qf {

namespace {
// Moves hash their mode by its stored name, so the hash follows the file form.
void addMode(Hasher& h, ZoomMove::Mode mode) { h.add(std::string(json::enumName(mode))); }
}  // namespace

// ---- SpeedRamp ----------------------------------------------------------------

void SpeedRamp::hashInto(Hasher& h) const {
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

void ZoomMove::hashInto(Hasher& h) const {
    addMode(h, mode);
    h.add(from).add(p1).add(p2).add(p3).add(p4).add(smooth);
}

void ZoomMove::encode(json::ObjectWriter& w) const {
    w.put("mode", mode).putOptional("from", from);
    w.put("p1", p1).put("p2", p2).put("p3", p3).put("p4", p4).put("smooth", smooth);
}

ZoomMove ZoomMove::decode(const json::ObjectReader& r) {
    ZoomMove m;
    m.mode = r.required<Mode>("mode");
    m.from = r.optional<double>("from");
    m.p1 = r.required<double>("p1");
    m.p2 = r.required<double>("p2");
    m.p3 = r.required<double>("p3");
    m.p4 = r.required<double>("p4");
    m.smooth = r.required<bool>("smooth");
    return m;
}

// ---- AxisMove -----------------------------------------------------------------

void AxisMove::hashInto(Hasher& h) const {
    addMode(h, mode);
    h.add(from).add(p1).add(p2).add(p3).add(p4).add(smooth);
}

void AxisMove::encode(json::ObjectWriter& w) const {
    w.put("mode", mode).put("from", from);
    w.put("p1", p1).put("p2", p2).put("p3", p3).put("p4", p4).put("smooth", smooth);
}

AxisMove AxisMove::decode(const json::ObjectReader& r) {
    AxisMove m;
    m.mode = r.required<ZoomMove::Mode>("mode");
    m.from = r.required<double>("from");
    m.p1 = r.required<double>("p1");
    m.p2 = r.required<double>("p2");
    m.p3 = r.required<double>("p3");
    m.p4 = r.required<double>("p4");
    m.smooth = r.required<bool>("smooth");
    return m;
}

}  // namespace qf
