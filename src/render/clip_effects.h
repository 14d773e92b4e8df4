#pragma once

#include <optional>

#include <QSizeF>

#include "model/color_records.h"
#include "model/effect_records.h"
#include "model/title_records.h"
#include "platform/image/color_cube.h"
#include "platform/image/operations.h"
#include "render/looks.h"
#include "source/render_context.h"

namespace qf {

// Picture operations of the per-clip effects: shape and subject masks, drop
// shadows, the chroma key and the hue/saturation and levels cube. Shapes and
// cubes are made once per distinct setting and kept in the render context's
// bounded caches (each
// emptied whole when it passes its limit); everything is safe from any thread.
// Pictures use canvas coordinates: pixels, origin at the lower left, y up.
namespace ClipEffects {

constexpr int kKeyCubeSize = 48;
constexpr int kAdjustCubeSize = 32;

// The mask shape as a gray8 picture over (0, 0, canvas): 255 keeps, 0 cuts.
// Outside `picture` (made integral and limited to the canvas; the whole canvas
// when absent) the shape is 0, also for masks that keep the outside.
std::optional<image::Picture> shape(RenderContext& context, const ClipMask& mask, QSizeF canvas, std::optional<image::RectF> picture);
// The picture cut by the mask's shape (made for the picture's extent within the
// canvas); unchanged when no shape can be made.
image::Picture mask(RenderContext& context, const image::Picture& picture, const ClipMask& mask, QSizeF canvas);
// A subject matte fitted onto the picture's extent as a gray8 coverage picture
// (softened, sharpened again when enlarged without feather, inverted when
// keeping the outside); nothing without a matte or when either has no area.
std::optional<image::Picture> subjectShape(const image::Picture& picture, const ClipMask& mask,
                                           const std::optional<image::Picture>& matte, QSizeF canvas);
// The picture over its drop shadow: the shadow's colour at its opacity in the
// picture's silhouette, blurred by blur × height / 1080 × 0.5 and moved down by
// distance × height / 1080. Only the canvas height is used.
image::Picture shadow(const image::Picture& picture, const TextShadow& shadow, QSizeF canvas);

// The chroma-key cube: 48³ entries that make the key colour transparent and
// take its spill out, stored premultiplied.
image::ColorCube table(RenderContext& context, const ChromaKey& key);
// The picture through the chroma-key cube.
image::Picture key(RenderContext& context, const image::Picture& picture, const ChromaKey& key);

// One 32³ cube applying hue/saturation and then levels; nothing when both are
// absent or neutral. The `on` switches are the caller's business.
std::optional<image::ColorCube> adjustTable(RenderContext& context, const std::optional<HueSaturation>& hueSaturation,
                                            const std::optional<LevelsAdjust>& levels);
// The hue/saturation step for one colour (what the cube bakes).
Rgb adjust(const Rgb& rgb, const HueSaturation& hueSaturation);
// The levels step for one colour.
Rgb levels(const Rgb& rgb, const LevelsAdjust& levels);
// How much a range's shift applies at a hue (degrees): 1 within 15° of its
// centre, fading to 0 at 45°; the master range applies everywhere.
double rangeWeight(HueSaturation::Range range, double hue);

// Cache sizes, for checks.
std::size_t cachedShapes(RenderContext& context);
void clearCaches(RenderContext& context);

}  // namespace ClipEffects

}  // namespace qf
