/*
 * Draws titles with their outline and shadow into bitmaps, places them on the canvas and keeps the
 * results in a cache held by the render context. image() is the way in: it answers from the cache,
 * or calls draw() and stores the placed picture. drawAhead() fills the same cache from several
 * workers by calling image() for each distinct missing title, so a later image() call finds them
 * ready.
 */
#include "render/title_image.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QPainter>

#include "platform/core/bounded_cache.h"
#include "platform/core/hashing.h"
#include "platform/core/worker_pool.h"
#include "platform/image/operations.h"
#include "render/text_drawing.h"

namespace qf::TextRenderer {
namespace {

// The whole style is part of the key, position included, because the cached picture is already
// placed: moving a title makes a new entry. Equality and hash must cover the same fields.
struct Key {
    TextStyle style;
    int w = 0;
    int h = 0;
    friend bool operator==(const Key&, const Key&) = default;
    void hashInto(Hasher& hs) const { hs.add(style).add(w).add(h); }
};

// The pictures, in the render context, weighed by their pixels.
struct Cache : WeighedCache<Key, image::Picture, RecordHash> {
    Cache()
        : WeighedCache(kCacheBytes, [](const image::Picture& p) {
              // Weight is the bytes of all rows plus the record itself: a stride of 1600 and 100
              // rows count as 160,000 bytes and a little more. A negative height is held at 0,
              // since converted to size_t it would become enormous.
              return p.frame.stride() * static_cast<std::size_t>(std::max(p.frame.height(), 0)) + sizeof(image::Picture);
          }) {}
};


// Sizes from a project file or an agent are drawn within these bounds (points
// of a 1080-high frame); an out-of-range value draws as the nearest, so no
// title can ask for a bitmap or a blur that exhausts memory or time.
constexpr double kSmallestSize = 1;
constexpr double kLargestSize = 1000;
constexpr double kLargestOutline = 100;
constexpr double kLargestShadowBlur = 200;
constexpr double kFarthestShadow = 1080;

double bounded(double v, double lo, double hi, double fallback) {
    // NaN would pass through clamp unchanged, so values that are not finite take the fallback; an
    // infinite size therefore draws at 1, not at 1000.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

std::optional<image::Picture> draw(const TextStyle& asked, double width, double height) {
    TextStyle style = asked;
    style.size = bounded(style.size, kSmallestSize, kLargestSize, kSmallestSize);
    if (style.outline) style.outline->width = bounded(style.outline->width, 0, kLargestOutline, 0);
    if (style.shadow) {
        style.shadow->blur = bounded(style.shadow->blur, 0, kLargestShadowBlur, 0);
        style.shadow->distance = bounded(style.shadow->distance, -kFarthestShadow, kFarthestShadow, 0);
    }
    // Converts points of a 1080-high frame to pixels: at height 2160, s is 2 and a size of 50
    // gives a font of 100 pixels.
    const double s = height / 1080;
    const double f = height * style.size / 1080;
    const QFont font = text::fontFor(QString::fromStdString(style.fontName), style.bold, f);
    // Lines wrap at 94 % of the width; a word wider than that on its own (a long
    // compound, a web address) is broken between its letters rather than cut off.
    const text::Laid laid =
        text::layOut({{QString::fromStdString(style.string), text::colour(style.color), 0}}, font, 0.94 * width,
                     kMaxBitmapSide, true);
    // A block too large for a bitmap comes back without outlines but with its excessive size,
    // which the bounds test below turns away.
    const double w = std::ceil(laid.width), h = std::ceil(laid.height);
    const double o = style.outline && style.outline->on && style.outline->width > 0 ? s * style.outline->width : 0;
    const bool shadowed = style.shadow && style.shadow->on;
    // Equal room on all sides for glyphs that overhang their line, the outline and the shadow. At
    // height 1080 with size 100, outline 4, blur 10 and distance 6 it is 25 + 4 + 15 + 6 = 50.
    const double m = std::ceil(f * 0.25 + o + (shadowed ? s * (style.shadow->blur * 1.5 + style.shadow->distance) : 0));
    const double bw = w + 2 * m, bh = h + 2 * m;
    // Written as a negated conjunction so that a NaN side also fails, before the conversions to
    // int.
    if (!(bw >= 1 && bh >= 1 && bw <= kMaxBitmapSide && bh <= kMaxBitmapSide)) return std::nullopt;

    QImage bitmap = text::newBitmap(int(bw), int(bh));
    if (bitmap.isNull()) return std::nullopt;
    {
        // The inner scope ends the painter before the bitmap is moved away; a QImage must not be
        // handed on while it is being painted.
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(m, m);
        if (o > 0) {
            // Stroked 2·o wide about the glyph outline; the fill covers the inner half.
            QPen pen(text::colour(style.outline->color), 2 * o, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            for (const auto& [path, colour] : laid.runs) p.strokePath(path, pen);
        }
        for (const auto& [path, colour] : laid.runs) p.fillPath(path, colour);
        for (const auto& [glyphs, colour] : laid.pictures) {
            p.setPen(colour);
            p.drawGlyphRun(QPointF(0, 0), glyphs);
        }
    }
    image::Picture picture = text::pictureOf(std::move(bitmap));
    if (shadowed) {
        // Outline and fill cast one shadow together.
        const auto& sh = *style.shadow;
        const float op = float(std::clamp(sh.opacity, 0.0, 1.0));
        // The colour is premultiplied: a channel of 0.5 at opacity 0.5 is passed as 0.25.
        image::Picture shade = image::silhouette(
            picture, {float(std::clamp(sh.color.r, 0.0, 1.0)) * op, float(std::clamp(sh.color.g, 0.0, 1.0)) * op,
                      float(std::clamp(sh.color.b, 0.0, 1.0)) * op, op});
        shade = image::gaussianBlur(shade, sh.blur * s * 0.5, image::Edge::transparent);
        // The vertical axis points up here, so a positive distance moves the shadow down by a
        // negative offset.
        shade = image::transformed(shade, image::Affine::translation(0, -sh.distance * s), picture.extent());
        // Cropping to the bitmap's extent keeps its size unchanged, and image() relies on that
        // size to centre the title.
        picture = image::cropped(image::over(picture, shade), picture.extent());
    }
    return picture;
}

}  // namespace

std::optional<image::Picture> image(RenderContext& context, const TextStyle& style, QSizeF renderSize) {
    if (style.string.empty() || !text::available()) return std::nullopt;
    const Key key{style, int(renderSize.width()), int(renderSize.height())};
    if (auto hit = context.cache<Cache>().find(key)) return hit;
    auto drawn = draw(style, renderSize.width(), renderSize.height());
    // Failures are not cached, so such a title is tried again at each call.
    if (!drawn) return std::nullopt;
    const double W = drawn->frame.width(), H = drawn->frame.height();
    // A position far outside the frame stays far outside, without overflowing.
    constexpr double kFar = 1 << 28;
    auto whole = [&](double v) { return int(std::clamp(std::round(v), -kFar, kFar)); };
    // style.y counts from the top but the canvas from the bottom, hence 1 - y. On a 1080-high
    // canvas with y = 0.9, a picture 100 high starts at 108 - 50 = 58. Whole pixels keep the glyph
    // edges as drawn.
    image::Picture placed = image::translated(*drawn, whole(renderSize.width() * style.x - W / 2),
                                              whole(renderSize.height() * (1 - style.y) - H / 2));
    context.cache<Cache>().insert(key, placed);
    return placed;
}

void drawAhead(RenderContext& context, const std::vector<const TextStyle*>& styles, QSizeF renderSize) {
    if (styles.size() < 2 || !text::available()) return;
    const int w = int(renderSize.width()), h = int(renderSize.height());
    std::unordered_set<Key, RecordHash> seen;
    std::vector<const TextStyle*> missing;
    for (const TextStyle* style : styles) {
        if (style->string.empty()) continue;
        Key key{*style, w, h};
        // The cache is asked first because the key is moved into the set afterwards; the set drops
        // repeats within this one list.
        if (context.cache<Cache>().find(key) || !seen.insert(std::move(key)).second) continue;
        missing.push_back(style);
    }
    // A single missing title gains nothing from the pool and is left for image() to draw when it
    // is needed.
    if (missing.size() < 2) return;
    WorkerPool::shared().parallelFor(static_cast<int>(missing.size()), 1, [&](int begin, int end) {
        // The returned picture is dropped on purpose: what counts is the cache entry that image()
        // leaves behind.
        for (int i = begin; i < end; ++i) image(context, *missing[static_cast<std::size_t>(i)], renderSize);
    });
}

std::size_t cachedCount(RenderContext& context) { return context.cache<Cache>().size(); }
std::size_t cachedBytes(RenderContext& context) { return context.cache<Cache>().weight(); }

void clearCache(RenderContext& context) { context.cache<Cache>().clear(); }

}  // namespace qf::TextRenderer
