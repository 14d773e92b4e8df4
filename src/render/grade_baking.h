#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "model/color_records.h"
#include "platform/image/color_cube.h"
#include "render/looks.h"
#include "render/lut_file.h"
#include "source/render_context.h"

namespace qf {

// The colour a wheel puck adds to its zone: up to 0.22 at the rim, pointing
// red at angle 0; the three components always sum to zero.
Rgb wheelOffset(const WheelPoint& p);

// Every colour grade reaches pictures as one 32-point colour cube baked from
// the whole grade (white balance, look, exposure, creative temperature and
// tint, wheels, zone levels, contrast, saturation). Bakes are cached by grade
// and parsed ".cube" files by path in the render context; both caches are
// bounded and safe to use from any thread.
namespace GradeBaker {

constexpr int kCubeSize = 32;

// The baked cube, or nothing for no grade, a neutral grade or one switched off.
std::optional<image::ColorCube> cube(RenderContext& context, const std::optional<ColorGrade>& grade);

// The parsed ".cube" file at a path, or nothing. A table stays cached while
// the file keeps its size, modification time and file number; a changed file
// is read again. Also how the interface and the agent tools check a file
// before they put its path into a grade.
std::shared_ptr<const CubeLUT> cubeFile(RenderContext& context, const std::string& path);

// Whether `cube` looks at a ".cube" file on disk for this grade (its look is
// not a built-in name): told from the grade alone.
bool looksAtFile(const std::optional<ColorGrade>& grade);

// Whether `cube` would read a ".cube" file for this grade: its look is a file
// whose bake is not cached for the file as it stands now. Rebuilds that run
// where waiting on the disk is not allowed take this to go elsewhere.
bool readsLookFile(RenderContext& context, const std::optional<ColorGrade>& grade);

// The colour of one cube entry before clamping, for checks: the whole grade
// applied to (r, g, b). `look` is the resolved look (either may be null).
struct ResolvedLook {
    std::optional<GradeRecipe> recipe;
    std::shared_ptr<const CubeLUT> table;
};
Rgb gradeColor(const ColorGrade& grade, const ResolvedLook& look, const Rgb& c);

// How many bakes and tables are cached, and how often a file was parsed (tests).
std::size_t cachedGrades(RenderContext& context);
std::size_t cachedTables(RenderContext& context);
std::size_t fileReads(RenderContext& context);
void clearCaches(RenderContext& context);

}  // namespace GradeBaker

}  // namespace qf
