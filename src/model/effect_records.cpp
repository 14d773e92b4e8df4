/*
 * Turns the per-clip effect records into hashes and JSON objects and reads them back. Each record
 * handles its own fields, and nested ones such as the mask's subject or the transform's moves are
 * passed on whole as optional values. encode() and decode() must agree on key names, and a field
 * added to a record has to join hashInto(), encode() and decode(), or it is lost on saving or
 * ignored by the hash. Plain fields are read as required and std::optional ones as optional, so
 * absence survives a round trip. Values are not range-checked on reading.
 */
#include "model/effect_records.h"

#include <algorithm>

namespace qf {

namespace {
// Enumerations hash by their stored name, so the hash follows the file form.
template <class E>
void addName(Hasher& h, E value) {
    // Reordering the enumerators leaves hashes as they are, while renaming one in its EnumNames
    // table changes them.
    h.add(std::string(json::enumName(value)));
}
}  // namespace

// ---- Transition ---------------------------------------------------------------

void Transition::hashInto(Hasher& h) const {
    addName(h, kind);
    h.add(duration);
}

void Transition::encode(json::ObjectWriter& w) const { w.put("kind", kind).put("duration", duration); }

Transition Transition::decode(const json::ObjectReader& r) {
    Transition t;
    t.kind = r.required<TransitionKind>("kind");
    t.duration = r.required<double>("duration");
    return t;
}

// ---- ReverseSource ------------------------------------------------------------

void ReverseSource::hashInto(Hasher& h) const { h.add(assetID).add(sourceStart); }

void ReverseSource::encode(json::ObjectWriter& w) const {
    w.put("assetID", assetID).put("sourceStart", sourceStart);
}

ReverseSource ReverseSource::decode(const json::ObjectReader& r) {
    ReverseSource s;
    // The two fields belong together, since sourceStart is a position within the asset named here;
    // neither has a fallback.
    s.assetID = r.required<Uuid>("assetID");
    s.sourceStart = r.required<double>("sourceStart");
    return s;
}

// ---- SubjectPick --------------------------------------------------------------

void SubjectPick::hashInto(Hasher& h) const { h.add(id).add(x).add(y).add(time); }

void SubjectPick::encode(json::ObjectWriter& w) const { w.put("id", id).put("x", x).put("y", y).put("time", time); }

SubjectPick SubjectPick::decode(const json::ObjectReader& r) {
    auto id = r.required<Uuid>("id");
    auto x = r.required<double>("x");
    auto y = r.required<double>("y");
    auto time = r.required<double>("time");
    // The four-argument constructor keeps the stored id. The other constructors draw a random one,
    // which would no longer name the subject's stored matte track.
    return SubjectPick(id, x, y, time);
}

// ---- ClipMask -----------------------------------------------------------------

void ClipMask::hashInto(Hasher& h) const {
    // Covers the same twelve fields that the defaulted == compares; leaving one out would give
    // masks that differ only there the same hash.
    h.add(on).add(x).add(y).add(width).add(height).add(rotation).add(feather).add(corners).add(keepOutside);
    h.add(shadow).add(subject).add(colorOnly);
}

void ClipMask::encode(json::ObjectWriter& w) const {
    w.put("on", on).put("x", x).put("y", y).put("width", width).put("height", height).put("rotation", rotation);
    w.put("feather", feather).put("corners", corners).put("keepOutside", keepOutside);
    w.putOptional("shadow", shadow).putOptional("subject", subject).putOptional("colorOnly", colorOnly);
}

// The defaults of a new mask serve only for making one; a stored mask must be complete.
ClipMask ClipMask::decode(const json::ObjectReader& r) {
    ClipMask m;
    m.on = r.required<bool>("on");
    m.x = r.required<double>("x");
    m.y = r.required<double>("y");
    m.width = r.required<double>("width");
    m.height = r.required<double>("height");
    m.rotation = r.required<double>("rotation");
    m.feather = r.required<double>("feather");
    m.corners = r.required<double>("corners");
    m.keepOutside = r.required<bool>("keepOutside");
    // An absent shadow and a shadow of 0 both mean none but are unequal under ==, so absence is
    // kept rather than filled in with 0.
    m.shadow = r.optional<double>("shadow");
    m.subject = r.optional<SubjectPick>("subject");
    m.colorOnly = r.optional<bool>("colorOnly");
    return m;
}

// ---- ChromaKey ----------------------------------------------------------------

void ChromaKey::hashInto(Hasher& h) const { h.add(on).add(blue).add(threshold).add(feather); }

void ChromaKey::encode(json::ObjectWriter& w) const {
    w.put("on", on).put("blue", blue).put("threshold", threshold).put("feather", feather);
}

ChromaKey ChromaKey::decode(const json::ObjectReader& r) {
    ChromaKey k;
    k.on = r.required<bool>("on");
    k.blue = r.required<bool>("blue");
    k.threshold = r.required<double>("threshold");
    k.feather = r.required<double>("feather");
    return k;
}

// ---- VoiceIsolation -----------------------------------------------------------

VoiceIsolation::Mix VoiceIsolation::mix() const {
    // The voice stays at full gain and only the rest is lowered: amount 25 gives 1 and 0.75, and
    // 100 or more gives 1 and 0. Without this early return a negative amount would raise the rest
    // above 1.
    if (amount <= 0) return {1, 1};
    return {1, 1 - std::min(amount, 100.0) / 100};
}

void VoiceIsolation::hashInto(Hasher& h) const { h.add(on).add(amount); }

void VoiceIsolation::encode(json::ObjectWriter& w) const { w.put("on", on).put("amount", amount); }

VoiceIsolation VoiceIsolation::decode(const json::ObjectReader& r) {
    VoiceIsolation v;
    v.on = r.required<bool>("on");
    // Taken as stored, even outside 0…100; mix() limits it when the gains are worked out.
    v.amount = r.required<double>("amount");
    return v;
}

// ---- ClipTransform ------------------------------------------------------------

void ClipTransform::hashInto(Hasher& h) const {
    h.add(scale).add(x).add(y).add(zoom).add(xMove).add(yMove).add(quarterTurns);
}

void ClipTransform::encode(json::ObjectWriter& w) const {
    w.put("scale", scale).put("x", x).put("y", y);
    w.putOptional("zoom", zoom).putOptional("xMove", xMove).putOptional("yMove", yMove);
    // turn() resets this field instead of storing 0, so a picture turned back upright can equal
    // ClipTransform{} again.
    w.putOptional("quarterTurns", quarterTurns);
}

ClipTransform ClipTransform::decode(const json::ObjectReader& r) {
    ClipTransform t;
    // Scale and offsets are read independently, with no clamping of the offsets to the area the
    // scale covers; clampOffsets() and at() do that.
    t.scale = r.required<double>("scale");
    t.x = r.required<double>("x");
    t.y = r.required<double>("y");
    t.zoom = r.optional<ZoomMove>("zoom");
    t.xMove = r.optional<AxisMove>("xMove");
    t.yMove = r.optional<AxisMove>("yMove");
    t.quarterTurns = r.optional<int>("quarterTurns");
    return t;
}

}  // namespace qf
