/*
 * Feeds the colour records to the hasher, writes them to JSON and reads them back, and holds the
 * maths of the levels handle and the tests for records that change nothing. Each record lists its
 * fields by hand in hashInto, encode and decode, so a field added to a struct has to be added to
 * all three. The nested records, Shift and WheelPoint, are handled by their own three methods when
 * the record that holds them is processed. ColorGrade reads with defaults, while the other records
 * require their keys, apart from the levels' midtones.
 */
#include "model/color_records.h"

#include <algorithm>
#include <cmath>

namespace qf {

// ---- HueSaturation ------------------------------------------------------------

void HueSaturation::Shift::hashInto(Hasher& h) const { h.add(hue).add(saturation).add(lightness); }

void HueSaturation::Shift::encode(json::ObjectWriter& w) const {
    w.put("hue", hue).put("saturation", saturation).put("lightness", lightness);
}

HueSaturation::Shift HueSaturation::Shift::decode(const json::ObjectReader& r) {
    Shift s;
    s.hue = r.required<double>("hue");
    s.saturation = r.required<double>("saturation");
    s.lightness = r.required<double>("lightness");
    return s;
}

// Looks the range up without adding it: an extra zero entry would make the record unequal to its
// former self and change its hash.
HueSaturation::Shift HueSaturation::shift(Range range) const {
    auto it = shifts.find(range);
    return it == shifts.end() ? Shift{} : it->second;
}

// A record with no entries is neutral too, as all_of is true for an empty map.
bool HueSaturation::isNeutral() const {
    return std::all_of(shifts.begin(), shifts.end(), [](const auto& entry) { return entry.second.isZero(); });
}

// The map is ordered by range, so equal maps feed their entries alike.
void HueSaturation::hashInto(Hasher& h) const {
    h.add(on);
    // The count goes in ahead of the entries, so the hashed data shows how many belong to the map.
    h.add(static_cast<long long>(shifts.size()));
    for (const auto& [range, s] : shifts) {
        h.add(std::string(json::enumName(range)));
        h.add(s);
    }
}

void HueSaturation::encode(json::ObjectWriter& w) const { w.put("on", on).put("shifts", shifts); }

HueSaturation HueSaturation::decode(const json::ObjectReader& r) {
    HueSaturation hs;
    hs.on = r.required<bool>("on");
    hs.shifts = r.required<std::map<Range, Shift>>("shifts");
    return hs;
}

// ---- LevelsAdjust -------------------------------------------------------------

namespace {
constexpr double kMinGamma = 0.01;
constexpr double kMaxGamma = 9.99;
}  // namespace

// The clamp applies on reading only: a stored value of 20 counts as 9.99 here, but is still
// hashed, compared and saved as 20.
double LevelsAdjust::gamma() const { return std::clamp(midtones.value_or(1.0), kMinGamma, kMaxGamma); }

// The level whose place in the black to white range, raised to 1/gamma, is one half. With black 0
// and white 255, gamma 1 gives 127.5 and gamma 2 gives 255 × 0.25 = 63.75.
double LevelsAdjust::midPoint() const { return black + (white - black) * std::pow(2.0, -gamma()); }

std::optional<double> LevelsAdjust::midtonesAt(double at) const {
    // With white below black there is no handle range to speak of: no change.
    if (!(white >= black)) return std::nullopt;
    // Keeps the handle off both ends, where the logarithm below would be infinite or zero. With 0
    // and 255 the margin is 2, so a drag to 0 counts as 2 and gives a gamma of about 6.99. On a
    // narrow range it is a quarter of the span.
    double margin = std::min((white - black) * 0.25, 2.0);
    double p = at;
    if (p <= black + margin) p = black + margin;
    if (p > white - margin) p = white - margin;
    // Half a level either side of the centre means the midtones stay as they are.
    if (std::abs(p - (black + white) / 2) <= 0.5) return std::nullopt;
    double span = white - black;
    if (span <= 1e-6) span = 1e-6;
    // The inverse of midPoint: 63.75 between 0 and 255 is a quarter of the way, and −log2(0.25) is
    // gamma 2.
    double g = -std::log2((p - black) / span);
    // A position that is not a number fails the comparisons above and gets this far; it means no
    // change.
    if (std::isnan(g)) return std::nullopt;
    return std::clamp(g, kMinGamma, kMaxGamma);
}

bool LevelsAdjust::isNeutral() const { return black <= 0 && white >= 255 && std::abs(gamma() - 1) < 0.005; }

void LevelsAdjust::hashInto(Hasher& h) const { h.add(on).add(black).add(white).add(midtones); }

void LevelsAdjust::encode(json::ObjectWriter& w) const {
    w.put("on", on).put("black", black).put("white", white).putOptional("midtones", midtones);
}

LevelsAdjust LevelsAdjust::decode(const json::ObjectReader& r) {
    LevelsAdjust l;
    l.on = r.required<bool>("on");
    l.black = r.required<double>("black");
    l.white = r.required<double>("white");
    l.midtones = r.optional<double>("midtones");
    return l;
}

// ---- WheelPoint ---------------------------------------------------------------

void WheelPoint::hashInto(Hasher& h) const { h.add(x).add(y); }

void WheelPoint::encode(json::ObjectWriter& w) const { w.put("x", x).put("y", y); }

WheelPoint WheelPoint::decode(const json::ObjectReader& r) {
    WheelPoint p;
    p.x = r.required<double>("x");
    p.y = r.required<double>("y");
    return p;
}

// ---- ColorGrade ---------------------------------------------------------------

bool ColorGrade::isNeutral() const {
    // Levels out the fields that don't count on a copy, then compares with a default grade, so a
    // new field is covered by operator== without a test of its own. A set look is never neutral,
    // even at intensity 0.
    ColorGrade g = *this;
    g.off = false;
    if (!g.look) g.lookIntensity = 1;
    return g == ColorGrade{};
}

// Fields without effect, such as the intensity when no look is set, are hashed as well, in step
// with operator==, which compares them.
void ColorGrade::hashInto(Hasher& h) const {
    h.add(look).add(lookIntensity).add(exposure).add(contrast).add(saturation).add(kelvin).add(lightTint);
    h.add(temperature).add(tint).add(shadows).add(midtones).add(highlights);
    h.add(shadowsLevel).add(midtonesLevel).add(highlightsLevel).add(off);
}

void ColorGrade::encode(json::ObjectWriter& w) const {
    w.putOptional("look", look).put("lookIntensity", lookIntensity).put("exposure", exposure);
    w.put("contrast", contrast).put("saturation", saturation);
    w.putOptional("kelvin", kelvin).putOptional("lightTint", lightTint);
    w.put("temperature", temperature).put("tint", tint);
    w.put("shadows", shadows).put("midtones", midtones).put("highlights", highlights);
    w.put("shadowsLevel", shadowsLevel).put("midtonesLevel", midtonesLevel).put("highlightsLevel", highlightsLevel);
    w.put("off", off);
}

// Every key may be missing: grades written before a field existed still read.
ColorGrade ColorGrade::decode(const json::ObjectReader& r) {
    // A default grade supplies the fallback values, so they are stated once, in the struct.
    const ColorGrade d;
    ColorGrade g;
    g.look = r.optional<std::string>("look");
    g.lookIntensity = r.defaulted<double>("lookIntensity", d.lookIntensity);
    g.exposure = r.defaulted<double>("exposure", d.exposure);
    g.contrast = r.defaulted<double>("contrast", d.contrast);
    g.saturation = r.defaulted<double>("saturation", d.saturation);
    g.kelvin = r.optional<double>("kelvin");
    g.lightTint = r.optional<double>("lightTint");
    g.temperature = r.defaulted<double>("temperature", d.temperature);
    g.tint = r.defaulted<double>("tint", d.tint);
    // A wheel may be missing as a whole, but WheelPoint::decode requires both coordinates of one
    // that is present.
    g.shadows = r.defaulted<WheelPoint>("shadows", d.shadows);
    g.midtones = r.defaulted<WheelPoint>("midtones", d.midtones);
    g.highlights = r.defaulted<WheelPoint>("highlights", d.highlights);
    g.shadowsLevel = r.defaulted<double>("shadowsLevel", d.shadowsLevel);
    g.midtonesLevel = r.defaulted<double>("midtonesLevel", d.midtonesLevel);
    g.highlightsLevel = r.defaulted<double>("highlightsLevel", d.highlightsLevel);
    g.off = r.defaulted<bool>("off", d.off);
    return g;
}

}  // namespace qf
