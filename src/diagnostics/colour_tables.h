#pragma once

// One entry of the 32-point colour tables that levels and grades bake to:
// the red output for a grey input, read at grid step i on all three axes
// (entry i + 32·i + 1024·i).

#include "model/color_records.h"

namespace qf {

class RenderContext;

namespace diagnostics {

// The red output of the levels table (black 64, white 191, no midtone
// setting) for a grey level 0…1 (grid step round(x × 31)).
double lvl(RenderContext& context, double grey);
// The red output of a grade's baked cube at grid step i; i / 31 (the
// identity) when the grade bakes to no cube.
float grey(RenderContext& context, const ColorGrade& grade, int step);
// Whether the grade bakes to a cube at all.
bool gradeBakes(RenderContext& context, const ColorGrade& grade);

}  // namespace diagnostics
}  // namespace qf
