// Cutting the timeline into compositor instructions: each span asks only for
// the composition tracks that have media in it, so the players decode no
// track that is not shown.

#include <algorithm>

#include "render/composition/composition_builder.h"

namespace qf::CompositionBuilder {

namespace {

// Layers that touch a span within this many seconds take part in it.
constexpr double kOverlapTolerance = 0.001;

bool overlaps(double start, double end, double s0, double s1) {
    return end > s0 - kOverlapTolerance && start < s1 + kOverlapTolerance;
}

bool sameSet(std::vector<av::TrackID> a, std::vector<av::TrackID> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The layers (or captions) that overlap a span, found by search rather than a
// pass over every one for every span (a long cut has thousands of each): those
// no longer than kShort by start, and the few longer ones always looked at.
template <class Layer>
class LayersByTime {
public:
    explicit LayersByTime(const std::vector<Layer>& layers) : layers_(layers) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].end - layers[i].start <= kShort)
                byStart_.push_back(i);
            else
                long_.push_back(i);
        }
        std::sort(byStart_.begin(), byStart_.end(),
                  [&](std::size_t a, std::size_t b) { return layers_[a].start < layers_[b].start; });
        starts_.reserve(byStart_.size());
        for (std::size_t i : byStart_) starts_.push_back(layers_[i].start);
    }

    // Places of the layers overlapping s0…s1, in layer order.
    const std::vector<std::size_t>& overlapping(double s0, double s1) {
        found_.clear();
        const auto from = std::lower_bound(starts_.begin(), starts_.end(), s0 - kOverlapTolerance - kShort);
        const auto to = std::lower_bound(from, starts_.end(), s1 + kOverlapTolerance);
        for (auto it = from; it != to; ++it) {
            const std::size_t i = byStart_[static_cast<std::size_t>(it - starts_.begin())];
            if (overlaps(layers_[i].start, layers_[i].end, s0, s1)) found_.push_back(i);
        }
        for (std::size_t i : long_)
            if (overlaps(layers_[i].start, layers_[i].end, s0, s1)) found_.push_back(i);
        std::sort(found_.begin(), found_.end());
        return found_;
    }

private:
    static constexpr double kShort = 60;  // seconds
    const std::vector<Layer>& layers_;
    std::vector<std::size_t> byStart_;
    std::vector<double> starts_;
    std::vector<std::size_t> long_;
    std::vector<std::size_t> found_;
};

}  // namespace

std::vector<std::shared_ptr<const TimelineInstruction>> buildInstructions(
    av::TickRange range, const std::vector<RenderLayer>& layers, const std::vector<av::TrackID>& requiredTracks,
    QSizeF canvas, QPointF offset, const std::vector<CaptionLayer>& captions, bool upscale, bool hdr,
    const std::shared_ptr<const TimelineInstruction>& fallback) {
    if (requiredTracks.size() < 2 || range.duration <= 0) return {fallback};

    std::vector<av::Ticks> cuts{range.start, range.end()};
    for (const RenderLayer& layer : layers) {
        if (!layer.readsTrack()) continue;
        for (double edge : {layer.start, layer.end}) {
            const av::Ticks t = std::clamp(av::toTicks(edge), range.start, range.end());
            if (t > range.start && t < range.end()) cuts.push_back(t);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.size() < 3) return {fallback};

    struct Span {
        av::Ticks start, end;
        std::vector<av::TrackID> ids;
    };
    LayersByTime<RenderLayer> byTime(layers);
    LayersByTime<CaptionLayer> captionsByTime(captions);
    std::vector<Span> spans;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double s0 = av::fromTicks(cuts[i]), s1 = av::fromTicks(cuts[i + 1]);
        std::vector<av::TrackID> ids;
        for (const std::size_t k : byTime.overlapping(s0, s1)) {
            const RenderLayer& layer = layers[k];
            const auto id = layer.trackID();
            if (!id || !overlaps(layer.start, layer.end, s0, s1)) continue;
            if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
        }
        if (!spans.empty() && sameSet(spans.back().ids, ids))
            spans.back().end = cuts[i + 1];
        else
            spans.push_back({cuts[i], cuts[i + 1], std::move(ids)});
    }
    if (spans.size() < 2) return {fallback};

    std::vector<std::shared_ptr<const TimelineInstruction>> out;
    for (const Span& span : spans) {
        const double s0 = av::fromTicks(span.start), s1 = av::fromTicks(span.end);
        std::vector<RenderLayer> inSpan;
        for (const std::size_t k : byTime.overlapping(s0, s1)) inSpan.push_back(layers[k]);
        std::vector<CaptionLayer> shown;
        for (const std::size_t k : captionsByTime.overlapping(s0, s1)) shown.push_back(captions[k]);
        out.push_back(std::make_shared<TimelineInstruction>(av::TickRange::from(span.start, span.end), std::move(inSpan),
                                                            span.ids, canvas, offset, std::move(shown), upscale, hdr));
    }
    return out;
}

}  // namespace qf::CompositionBuilder
