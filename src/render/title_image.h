#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QSizeF>

#include "model/title_records.h"
#include "platform/image/picture.h"
#include "source/render_context.h"

namespace qf {

// Titles are drawn once into a picture placed on the canvas (outline and drop
// shadow included) and then handled like any still. Pictures are kept by
// style and canvas size in the render context, as many as fit in
// kCacheBytes (the least recently used go first), so rebuilds do not redraw
// unchanged titles even on a cut with thousands of different ones.
namespace TextRenderer {

constexpr int kMaxBitmapSide = 16383;
constexpr std::size_t kCacheBytes = std::size_t{1} << 30;

// The title in canvas coordinates (origin lower left), its centre at the
// style's (x, y) measured from the top left; nothing for an empty text, a
// bitmap side outside 1…16383, or when no text can be drawn.
std::optional<image::Picture> image(RenderContext& context, const TextStyle& style, QSizeF renderSize);

// Draws into the cache, side by side on the worker pool, the titles among
// `styles` not drawn yet, each look once: a cut with thousands of different
// titles would otherwise draw them one after another in its first build.
void drawAhead(RenderContext& context, const std::vector<const TextStyle*>& styles, QSizeF renderSize);

std::size_t cachedCount(RenderContext& context);
std::size_t cachedBytes(RenderContext& context);
void clearCache(RenderContext& context);

}  // namespace TextRenderer

}  // namespace qf
