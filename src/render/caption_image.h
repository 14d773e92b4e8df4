#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QSizeF>

#include "model/caption_records.h"
#include "platform/image/picture.h"
#include "source/render_context.h"

namespace qf {

// One timed caption picture: it shows for start ≤ t < end.
struct CaptionLayer {
    double start = 0;
    double end = 0;
    std::vector<std::string> words;
    std::optional<int> lit;  // the word drawn in the highlight colour
    CaptionStyle style;
    friend bool operator==(const CaptionLayer&, const CaptionLayer&) = default;
};

// Captions burnt into the picture: caption blocks become timed layers, and
// each layer is drawn as one centred paragraph, the current word optionally
// highlighted, with an optional outline. Pictures are cached by words,
// highlighted word, style and output size; safe from any thread.
namespace CaptionRenderer {

constexpr int kMaxBitmapSide = 16383;
constexpr std::size_t kCacheLimit = 400;

// The timed layers of caption blocks, in block order and, within a block, in
// word order. A block is anything with `start`, `end` and `words`, each word
// with `start` and `text`.
template <class Block>
std::vector<CaptionLayer> layers(const std::vector<Block>& blocks, const CaptionStyle& style) {
    std::vector<CaptionLayer> out;
    for (const auto& block : blocks) {
        std::vector<std::string> words;
        for (const auto& w : block.words) words.push_back(std::string(w.text));
        const std::size_t n = block.words.size();
        if (style.highlight && n >= 2) {
            for (std::size_t k = 0; k < n; ++k) {
                double start = k == 0 ? block.start : block.words[k].start;
                double end = k + 1 < n ? block.words[k + 1].start : block.end;
                if (!(start < end)) continue;
                out.push_back({start, end, words, static_cast<int>(k), style});
            }
        } else {
            std::optional<int> lit;
            if (style.highlight) lit = 0;
            out.push_back({block.start, block.end, words, lit, style});
        }
    }
    return out;
}

// The caption picture placed on the output (origin lower left): centred across,
// its centre at the style's y from the top but never outside the frame.
// Nothing for no words, an output without area, or text that cannot be drawn.
std::optional<image::Picture> image(RenderContext& context, const std::vector<std::string>& words, std::optional<int> lit,
                                    const CaptionStyle& style, QSizeF output);

std::size_t cachedCount(RenderContext& context);
void clearCache(RenderContext& context);

}  // namespace CaptionRenderer

}  // namespace qf
