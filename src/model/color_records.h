#pragma once

// A clip's colour records: the colour grade with its wheels, and the two
// adjustments beside it (hue/saturation by hue band, and input levels).

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace qf {

// Shifts of hue, saturation and lightness, for all colours or per hue band.
struct HueSaturation {
    enum class Range { master, reds, yellows, greens, cyans, blues, magentas };

    struct Shift {
        double hue = 0;         // degrees, −180…180
        double saturation = 0;  // −100…100
        double lightness = 0;   // −100…100

        bool isZero() const { return hue == 0 && saturation == 0 && lightness == 0; }

        friend bool operator==(const Shift&, const Shift&) = default;
        void hashInto(Hasher& h) const;
        void encode(json::ObjectWriter& w) const;
        static Shift decode(const json::ObjectReader& r);
    };

    bool on = true;
    // A range without an entry has the zero shift, but is a different value
    // from a range holding the zero shift.
    std::map<Range, Shift> shifts{};

    // That range's entry, or the zero shift.
    Shift shift(Range range) const;
    // Every entry is the zero shift; `on` is not consulted.
    bool isNeutral() const;

    friend bool operator==(const HueSaturation&, const HueSaturation&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static HueSaturation decode(const json::ObjectReader& r);
};

// Input black and white points on a 0…255 scale and a midtone gamma. The
// midtones are kept as a gamma, not a level, so they stay in proportion when
// black or white move later.
struct LevelsAdjust {
    bool on = true;
    double black = 0;
    double white = 255;
    std::optional<double> midtones = std::nullopt;  // gamma; absent means 1

    // `midtones` or 1, clamped to 0.01…9.99.
    double gamma() const;
    // The input level where the midtone handle stands (the level that comes
    // out as middle grey).
    double midPoint() const;
    // The gamma for a handle dragged to `at`, or none near the centre (no
    // midtone change). Needs white ≥ black.
    std::optional<double> midtonesAt(double at) const;
    // Black ≤ 0, white ≥ 255 and gamma within 0.005 of 1; `on` is not consulted.
    bool isNeutral() const;

    friend bool operator==(const LevelsAdjust&, const LevelsAdjust&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static LevelsAdjust decode(const json::ObjectReader& r);
};

// One colour-wheel puck, centre (0, 0), rim at distance 1.
struct WheelPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const WheelPoint&, const WheelPoint&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static WheelPoint decode(const json::ObjectReader& r);
};

// A clip's colour grade. Every key may be missing when read (older files hold
// only some), taking the defaults below.
struct ColorGrade {
    std::optional<std::string> look = std::nullopt;  // a built-in look's name or a .cube path
    double lookIntensity = 1;
    double exposure = 0;  // stops
    double contrast = 0;
    double saturation = 0;
    std::optional<double> kelvin = std::nullopt;     // white balance of the scene's light
    std::optional<double> lightTint = std::nullopt;  // and its tint
    double temperature = 0;           // creative warm/cool shift
    double tint = 0;                  // creative green/magenta shift
    WheelPoint shadows;
    WheelPoint midtones;
    WheelPoint highlights;
    double shadowsLevel = 0;
    double midtonesLevel = 0;
    double highlightsLevel = 0;
    bool off = false;  // kept but not applied

    // Does nothing: `off` is ignored, and the look intensity counts only while
    // a look is set.
    bool isNeutral() const;

    friend bool operator==(const ColorGrade&, const ColorGrade&) = default;
    void hashInto(Hasher& h) const;
    void encode(json::ObjectWriter& w) const;
    static ColorGrade decode(const json::ObjectReader& r);

    // Edit rules (defined in the edit_*.cpp files).
};

}  // namespace qf

namespace qf::json {

template <>
struct EnumNames<HueSaturation::Range> {
    static constexpr std::array<std::pair<HueSaturation::Range, std::string_view>, 7> names{
        {{HueSaturation::Range::master, "master"},
         {HueSaturation::Range::reds, "reds"},
         {HueSaturation::Range::yellows, "yellows"},
         {HueSaturation::Range::greens, "greens"},
         {HueSaturation::Range::cyans, "cyans"},
         {HueSaturation::Range::blues, "blues"},
         {HueSaturation::Range::magentas, "magentas"}}};
};

}  // namespace qf::json
