#pragma once

#include <optional>

#include <QSizeF>

#include "model/title_records.h"
#include "platform/image/picture.h"
#include "source/render_context.h"

namespace qf {

// Titles are drawn once into a picture placed on the canvas (outline and drop
// shadow included) and then handled like any still. Recent pictures are kept
// by style and canvas size in the render context, so rebuilds do not redraw
// unchanged titles.
namespace TextRenderer {

constexpr int kMaxBitmapSide = 16383;
constexpr std::size_t kCacheLimit = 64;

// The title in canvas coordinates (origin lower left), its centre at the
// style's (x, y) measured from the top left; nothing for an empty text, a
// bitmap side outside 1…16383, or when no text can be drawn.
std::optional<image::Picture> image(RenderContext& context, const TextStyle& style, QSizeF renderSize);

std::size_t cachedCount(RenderContext& context);
void clearCache(RenderContext& context);

}  // namespace TextRenderer

}  // namespace qf
