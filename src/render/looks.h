#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// A colour as (red, green, blue), display-encoded, 0…1 (values may leave that
// range between steps).
using Rgb = std::array<double, 3>;

// Rec. 709 luma weights, used by every colour step.
inline double luma(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// A built-in look: the numbers of the tone step, or a per-colour function that
// replaces the tone step entirely.
struct GradeRecipe {
    double exposure = 0;     // stops
    double contrast = 0;     // slider units around mid grey (50 = factor 1.6)
    double saturation = 0;   // percent change
    double temperature = 0;  // warm/cool slider units
    double tint = 0;         // green/magenta slider units
    Rgb shadows{0, 0, 0};
    Rgb midtones{0, 0, 0};
    Rgb highlights{0, 0, 0};
    Rgb lift{0, 0, 0};
    double fade = 0;  // 0…1, raises black toward this value
    Rgb (*custom)(const Rgb&) = nullptr;

    // Evaluates the recipe for one colour: its custom function, or the tone step.
    Rgb apply(const Rgb& c) const { return custom ? custom(c) : toneStep(c); }
    // Exposure and creative temperature/tint, zone offsets weighted by luma,
    // contrast around 0.5, fade, then saturation around the result's luma.
    // Not clamped.
    Rgb toneStep(const Rgb& c) const;
};

namespace BuiltInLook {

struct Entry {
    std::string_view name;
    GradeRecipe recipe;
};

// The looks offered by name, in menu order.
const std::vector<Entry>& all();
// A look by its exact name (letter case and every character count): the offered
// looks first, then the retired ones still found for older projects.
std::optional<GradeRecipe> named(std::string_view name);

}  // namespace BuiltInLook

// Per-colour functions of the looks that the tone step cannot express.
namespace LookMath {

Rgb filmPrint(const Rgb& c);
Rgb goldenHour(const Rgb& c);
Rgb pastel(const Rgb& c);
Rgb bleachBypass(const Rgb& c);

// The twenty numbers filmPrint runs on, in the order it reads them.
extern const std::array<double, 20> filmPrintSettings;

// Building blocks, public so their behaviour can be checked on their own.
double clamp01(double x);
Rgb toneSplit(const Rgb& c, const Rgb& shadowTint, const Rgb& highlightTint);
Rgb softCurve(const Rgb& c, double k);
Rgb saturationMix(const Rgb& c, double k);
Rgb hueBand(const Rgb& c, double centre, double width, double hueShift, double saturationScale, double valueScale);
Rgb toHSV(const Rgb& c);
Rgb fromHSV(const Rgb& hsv);

}  // namespace LookMath

}  // namespace qf
