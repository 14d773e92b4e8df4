/*
 * Reads single red values off the grey diagonal of baked colour cubes, falling back to −1 for
 * levels and to the identity for grades when there is no valid cube.
 */
#include "diagnostics/colour_tables.h"

#include <cmath>

#include "render/clip_effects.h"
#include "render/grade_baking.h"

namespace qf::diagnostics {

namespace {

float greyEntry(const image::ColorCube& cube, int step) {
    // For 32 points and step 2 this is 2 × 1057 = entry 2114; entries are four floats with red
    // first, so the read is at index 8456.
    const std::size_t entry = static_cast<std::size_t>(step) * (1 + cube.size + cube.size * cube.size);
    return cube.data()[entry * 4];
}

}  // namespace

double lvl(RenderContext& context, double grey) {
    LevelsAdjust levels;
    levels.black = 64;
    levels.white = 191;
    const auto table = ClipEffects::adjustTable(context, std::nullopt, levels);
    if (!table || !table->valid()) return -1;
    // Halves round up: grey 0.5 gives 15.5 and reads step 16.
    return greyEntry(*table, static_cast<int>(std::round(grey * (table->size - 1))));
}

float grey(RenderContext& context, const ColorGrade& grade, int step) {
    const auto cube = GradeBaker::cube(context, grade);
    if (!cube || !cube->valid()) return static_cast<float>(step) / 31.0f;
    return greyEntry(*cube, step);
}

bool gradeBakes(RenderContext& context, const ColorGrade& grade) { return GradeBaker::cube(context, grade).has_value(); }

}  // namespace qf::diagnostics
