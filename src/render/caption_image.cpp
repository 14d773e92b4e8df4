/*
 * Draws a caption as one bitmap and places it on the output frame. image() turns away input that
 * cannot be drawn, looks for the drawing in the render context's cache and calls draw() on a miss.
 * The cached drawing sits at the origin; its position is worked out again on each call.
 */
#include "render/caption_image.h"

#include <cmath>

#include <QPainter>

#include "platform/core/bounded_cache.h"
#include "platform/core/hashing.h"
#include "platform/image/operations.h"
#include "render/text_drawing.h"

namespace qf::CaptionRenderer {
namespace {

// Must hold all that draw() works from, or a picture drawn for other settings would come back. The
// size is cut to whole pixels, so widths of 1080.0 and 1080.4 share an entry.
struct Key {
    std::vector<std::string> words;
    std::optional<int> lit;
    CaptionStyle style;
    int w = 0;
    int h = 0;
    friend bool operator==(const Key&, const Key&) = default;
    void hashInto(Hasher& hs) const { hs.add(words).add(lit).add(style).add(w).add(h); }
};

// Recent pictures, in the render context.
struct Cache : BoundedCache<Key, image::Picture, RecordHash> {
    Cache() : BoundedCache(kCacheLimit) {}
};


// The caption at the origin, not yet placed.
std::optional<image::Picture> draw(const std::vector<std::string>& words, std::optional<int> lit,
                                   const CaptionStyle& style, double W, double H) {
    // Relative to the shorter side: size 60 gives 60 pixels at 1920 × 1080 and 40 at 1280 × 720.
    const double fs = std::min(W, H) * style.size / 1080;
    // The system font at the heavy weight (between bold and black).
    const QFont font = text::fontFor(QString(), true, fs, QFont::ExtraBold);
    std::vector<text::Span> fill, outline;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // A wider gap between words.
            fill.push_back({" ", text::colour(style.textColor), fs * 0.06});
            // Both lists need the same texts and gaps, or the strokes would be laid out apart from
            // their letters.
            outline.push_back({" ", text::colour(style.outlineColor), fs * 0.06});
        }
        const QColor colour = lit && *lit == int(i) ? text::colour(style.highlightColor) : text::colour(style.textColor);
        fill.push_back({QString::fromStdString(words[i]), colour, 0});
        outline.push_back({QString::fromStdString(words[i]), text::colour(style.outlineColor), 0});
    }
    // A word wider than the line is broken, so no caption runs off the frame.
    const text::Laid laidFill = text::layOut(fill, font, W * 0.86, kMaxBitmapSide, true);
    const double tw = std::ceil(laidFill.width), th = std::ceil(laidFill.height);
    // Room for the stroke, which reaches 0.11 × fs past the letters: at fs 60, 6.6 pixels within a
    // margin of 18.
    const double m = std::ceil(fs * 0.3);
    const double pw = tw + 2 * m, ph = th + 2 * m;
    // Negated so that NaN fails too, before the casts to int.
    if (!(pw >= 1 && ph >= 1 && pw <= kMaxBitmapSide && ph <= kMaxBitmapSide)) return std::nullopt;
    QImage bitmap = text::newBitmap(int(pw), int(ph));
    if (bitmap.isNull()) return std::nullopt;
    {
        // The inner block ends the painter before the bitmap is moved away.
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(m, m);
        if (style.outline) {
            // Stroked 22 % of the font size about the outline; the fill on top
            // leaves half of it, outside the letters.
            const text::Laid laidOutline = text::layOut(outline, font, W * 0.86, kMaxBitmapSide, true);
            for (const auto& [path, colour] : laidOutline.runs)
                p.strokePath(path, QPen(colour, fs * 0.22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        for (const auto& [path, colour] : laidFill.runs) p.fillPath(path, colour);
        for (const auto& [glyphs, colour] : laidFill.pictures) {
            p.setPen(colour);
            p.drawGlyphRun(QPointF(0, 0), glyphs);
        }
    }
    return text::pictureOf(std::move(bitmap));
}

}  // namespace

std::optional<image::Picture> image(RenderContext& context, const std::vector<std::string>& words, std::optional<int> lit,
                                    const CaptionStyle& style, QSizeF output) {
    if (words.empty() || !(output.width() > 0) || !(output.height() > 0) || !text::available()) return std::nullopt;
    const double W = output.width(), H = output.height();
    Key key{words, lit, style, int(W), int(H)};
    std::optional<image::Picture> drawn = context.cache<Cache>().find(key);
    if (!drawn) {
        drawn = draw(words, lit, style, W, H);
        // A failure is not cached, so the next call tries again.
        if (!drawn) return std::nullopt;
        context.cache<Cache>().insert(key, *drawn);
    }
    const double pw = drawn->frame.width(), ph = drawn->frame.height();
    // y counts from the top, v from the bottom: H 1080, y 0.9 and a height of 100 give 108 - 50 =
    // 58.
    double v = H * (1 - style.y) - ph * 0.5;
    if (v < 0) v = 0;
    // Tested last, so a picture taller than the frame keeps its top in view and loses its bottom.
    if (v > H - ph) v = H - ph;
    return image::translated(*drawn, int(std::round((W - pw) * 0.5)), int(std::round(v)));
}

std::size_t cachedCount(RenderContext& context) { return context.cache<Cache>().size(); }

void clearCache(RenderContext& context) { context.cache<Cache>().clear(); }

}  // namespace qf::CaptionRenderer
