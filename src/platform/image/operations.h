#pragma once

// The picture operations the renderer calls. Every operation leaves its inputs
// alone and returns a new picture in pooled storage, unless it says "in place".
// Colour pictures of one call must share a pixel format (convert first).

#include <array>
#include <optional>

#include "platform/image/picture.h"

namespace qf::image {

// ---- making and converting -----------------------------------------------------

// A rectangle filled with one premultiplied colour.
Picture solid(const IntRect& rect, const Color4& premultiplied, PixelFormat format);
// The same pixels in another format (bgra8, rgbaF32 and rgba16f each way;
// gray8 becomes grey, opaque).
Picture converted(const Picture& p, PixelFormat format);

// ---- geometry ------------------------------------------------------------------

// The part of the picture inside `rect`; shares storage with the input.
Picture cropped(const Picture& p, const IntRect& rect);
// Moved by whole pixels; shares storage.
Picture translated(const Picture& p, int dx, int dy);
// Transformed with bilinear sampling of the premultiplied pixels; the result's
// extent is the transformed extent made integral, limited to `clip` when given.
// Whole-pixel translations share storage.
Picture transformed(const Picture& p, const Affine& t, std::optional<IntRect> clip = std::nullopt);
// Transformed by a scale and a translation only (anything else, and
// enlarging, goes to `transformed`): a picture that stays within half a pixel
// of its size is moved, a shrinking one is resized straight to its drawn size
// (area averaging), never sampled through a general warp. With `wholePixels`
// the drawn position is rounded to whole pixels (at most half a pixel off);
// otherwise a fractional position is reached with a bilinear move of the
// drawn-size picture. Limited to `clip` when given.
Picture placed(const Picture& p, const Affine& t, std::optional<IntRect> clip = std::nullopt, bool wholePixels = false);
// The whole picture stretched to fill `target` (bilinear; area averaging when
// shrinking).
Picture resizedTo(const Picture& p, const IntRect& target);
// `src` stretched over the whole of `dst` (same format) by bilinear
// sampling alone, no averaging: for a shrink by less than half each way,
// where every source pixel still counts (a picture already halved down to
// near its drawn size), at a tenth of an area average's time. Half-float
// pictures are not taken (`dst` is left as it was).
void stretchBilinear(const Frame& src, Frame& dst);
// Scaled about the canvas origin; area averaging when shrinking.
Picture scaled(const Picture& p, double sx, double sy);
// Turned upright from an EXIF orientation 1…8 (1 = up, 3 = down, 6 = right,
// 8 = left; 2, 4, 5, 7 the mirrored forms). The result's extent starts at the
// input's origin.
Picture oriented(const Picture& p, int orientation);

// ---- compositing ---------------------------------------------------------------

// `top` over `bottom` (premultiplied source-over); the extent is the union.
Picture over(const Picture& top, const Picture& bottom);
// Draws `top` over `canvas` in place, inside the canvas's extent.
void drawOver(Picture& canvas, const Picture& top);
// Premultiplied blend through a mask: fg × m + bg × (1 − m) where m is the
// mask's red (gray8: its value; colour masks: the un-premultiplied red) or alpha.
// `bg` may be empty (transparent). Outside the mask's extent m is 0. The result
// covers fg's and bg's extents together.
enum class MaskChannel { red, alpha };
Picture blendWithMask(const Picture& fg, const Picture& bg, const Picture& mask, MaskChannel channel);
// Keeps only the part of `p` inside `rect` (everything else transparent),
// without moving it; the extent shrinks to the intersection.
Picture sourceIn(const Picture& p, const IntRect& rect);

// ---- colour --------------------------------------------------------------------

// Each output channel is the dot product of its row with the un-premultiplied
// (r, g, b, a) plus its bias; the result is premultiplied again. In a gray8
// picture the value stands for r = g = b with alpha 1 and only the red row counts.
struct ColorMatrix {
    std::array<float, 4> r{1, 0, 0, 0};
    std::array<float, 4> g{0, 1, 0, 0};
    std::array<float, 4> b{0, 0, 1, 0};
    std::array<float, 4> a{0, 0, 0, 1};
    std::array<float, 4> bias{0, 0, 0, 0};
};
void applyColorMatrix(Picture& p, const ColorMatrix& m);  // in place
// Channels limited to 0…1 (8-bit pictures are already).
void clampColors(Picture& p);  // in place
// Un-premultiplied colour c becomes 1 − c; alpha is kept.
void invertColors(Picture& p);  // in place
// The picture's silhouette in one colour: `premultiplied` × the picture's alpha.
Picture silhouette(const Picture& p, const Color4& premultiplied);
// Every channel (alpha included) multiplied by `k`.
void multiplyAlpha(Picture& p, float k);  // in place

// ---- filters -------------------------------------------------------------------

// `transparent`: outside the extent counts as transparent and the result grows
// by three sigmas on every side. `clamp`: the edge pixels repeat outward and
// the result keeps the input's extent.
enum class Edge { transparent, clamp };
Picture gaussianBlur(const Picture& p, double sigma, Edge edge);
// Minimum over a disc of the given radius (edge pixels repeat outward).
Picture erode(const Picture& p, double radius);

// ---- shapes --------------------------------------------------------------------

// A rotated rectangle with rounded corners, in canvas coordinates.
struct RoundedRect {
    double cx = 0, cy = 0;         // centre
    double halfWidth = 0, halfHeight = 0;
    double radius = 0;             // corner radius, ≤ the smaller half side
    double rotation = 0;           // radians, counter-clockwise (y up)
};
// A gray8 picture over `area` holding the share of each pixel the shape covers
// (edge pixels sampled 4 × 4), or 1 − that share when `inverted`.
Picture roundedRectMask(const IntRect& area, const RoundedRect& shape, bool inverted);

}  // namespace qf::image
