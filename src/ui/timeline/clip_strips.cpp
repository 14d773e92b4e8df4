/*
 * Picks what to show of a clip's media, then paints it. FilmStrip::plan lays out tiles with a
 * source time each, and drawFilmstrip fetches, grades and fits a picture for each.
 * Waveforms::shape maps canvas columns to samples through SourceMap, measures them with
 * columnLevel and smooths them into the outline that drawWaveform fills. Plain clips use a grid
 * fixed to source time and ramped ones a grid fixed to the body's left edge, so scrolling does not
 * shift tiles or columns against the media.
 */
#include "ui/timeline/clip_strips.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "media/frame_image.h"
#include "media/media_store.h"
#include "ui/timeline/graded_stills.h"

namespace qf::timeline {

QRectF aspectFilled(double pw, double ph, const QRectF& tile) {
    if (!(pw > 0) || !(ph > 0)) return {};
    // The larger scale covers the tile and lets the other side overhang: 1920 × 1080 in a 100 ×
    // 100 tile becomes about 178 × 100.
    const double s = std::max(tile.width() / pw, tile.height() / ph);
    const double w = pw * s, h = ph * s;
    return {tile.center().x() - w / 2, tile.center().y() - h / 2, w, h};
}

void drawAspectFilled(QPainter& p, const QImage& image, const QRectF& tile) {
    if (image.isNull()) return;
    const QRectF target = aspectFilled(image.width(), image.height(), tile);
    if (target.isEmpty()) return;
    p.save();
    // Cuts off the overhang, and intersecting keeps whatever clip the caller has already set.
    p.setClipRect(tile, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    p.restore();
}

QImage imageOfFrame(const av::FramePtr& frame) { return frameImage(frame); }

// ---- film strips ----------------------------------------------------------------------------------------------

namespace FilmStrip {

double tileWidth(const Clip& clip, const MediaAsset& asset, double bodyHeight) {
    double aspect = asset.width / std::max(static_cast<double>(asset.height), 1.0);
    const bool turnedSideways = clip.transform && clip.transform->quarterTurns && (*clip.transform->quarterTurns & 1);
    if (turnedSideways) aspect = asset.height / std::max(static_cast<double>(asset.width), 1.0);
    return std::max(aspect * bodyHeight, kNarrowestTile);
}

double step(double tile, double speed, double pps) {
    // With a 96-point tile at speed 1 and 50 points a second, the step doubles up to 2 s, which is
    // 100 points. Doubling also means that the times of a coarse step are all among those of a
    // finer one, so zooming can reuse thumbnails.
    double q = kFirstStep;
    while (q / speed * pps < tile && q < kLongestStep) q *= 2;
    return q;
}

double keptInAsset(double seconds, double assetDuration) {
    // For an asset shorter than the margin the upper bound becomes 0; clamp needs it not to fall
    // below the lower one.
    return std::clamp(seconds, 0.0, std::max(assetDuration - kEndMargin, 0.0));
}

Plan plan(const Clip& clip, const MediaAsset& asset, const QRectF& rect, const QRectF& visible, double pps) {
    Plan out;
    if (!(visible.width() > 0) || asset.height < 1 || !(pps > 0)) return out;
    const double tw = tileWidth(clip, asset, rect.height());

    // A ramp makes source time uneven along the body, so tiles of equal width are laid out on the
    // canvas and each looks up its own source time. The average speed serves only to choose the
    // step.
    if (clip.ramp && clip.playsSource()) {
        out.ramped = true;
        const double average = std::max(clip.sourceLength() / std::max(clip.duration, 0.000001), 0.01);
        out.step = step(tw, average, pps);
        // Starts on a whole tile counted from the body's left edge. With 80-point tiles and 200
        // points scrolled off, the first tile begins at 160.
        double x = rect.left() + tw * std::floor(std::max(visible.left() - rect.left(), 0.0) / tw);
        const double stop = std::min(visible.right(), rect.right());
        while (x < stop && static_cast<int>(out.tiles.size()) < kMostTiles) {
            // Takes the time at the tile's centre, held to the clip's end because the last tile
            // may reach past it.
            const double t = std::min(clip.start + (x + tw / 2 - rect.left()) / pps, clip.start + clip.duration);
            const double sourceTime = clip.ramp->source(clip.sourceStart, t - clip.start, clip.speed);
            out.tiles.push_back({QRectF(x, rect.top(), std::max(tw - 1, 1.0), rect.height()), sourceTime});
            x += tw;
        }
        return out;
    }

    if (!(clip.speed > 0)) return out;
    const double q = step(tw, clip.speed, pps);
    out.step = q;
    // Tiles sit on multiples of the step in source time. With sourceStart 3, step 2, speed 1 and
    // 50 points a second, k starts at 1, so the first tile stands for second 2 and begins 50
    // points left of the body.
    const double first = std::floor((clip.sourceStart + clip.speed * (visible.left() - rect.left()) / pps) / q);
    const double last = std::ceil((clip.sourceStart + clip.speed * (visible.right() - rect.left()) / pps) / q);
    // Extreme zooms or times can overflow these bounds, and the loop below needs finite ones.
    if (!std::isfinite(first) || !std::isfinite(last) || last < first) return out;
    // The width follows the step rather than the picture's own tile width, so neighbours meet with
    // a 1-point gap.
    const double w = std::max(q / clip.speed * pps - 1, 1.0);
    for (double k = first; k <= last && static_cast<int>(out.tiles.size()) < kMostTiles; k += 1) {
        const double m = k * q;
        // The tile's place comes from m and its picture from time, so a freeze repeats one picture
        // along the strip and a reversed clip counts back from the asset's end: with 10 s of
        // media, m = 2 asks for second 8.
        double time = m;
        if (clip.isFreeze())
            time = clip.sourceStart;
        else if (clip.playsBackwards())
            time = asset.duration - m;
        time = keptInAsset(time, asset.duration);
        const double x = rect.left() + (m - clip.sourceStart) / clip.speed * pps;
        out.tiles.push_back({QRectF(x, rect.top(), w, rect.height()), time});
    }
    return out;
}

std::array<double, 5> rampedTimes(double sourceTime, double step, bool reversed, double assetDuration) {
    // Snaps to the step's grid so that nearby tiles and later paints ask for the same thumbnails.
    // A source time of 5.3 with step 2 gives 6, then 8, 4, 10 and 2.
    const double k = std::round(sourceTime / step);
    static constexpr std::array<int, 5> kOffsets{0, 1, -1, 2, -2};
    std::array<double, 5> out{};
    for (std::size_t i = 0; i < kOffsets.size(); ++i) {
        double time = (k + kOffsets[i]) * step;
        if (reversed) time = assetDuration - time;
        out[i] = keptInAsset(time, assetDuration);
    }
    return out;
}

}  // namespace FilmStrip

// ---- waveforms ------------------------------------------------------------------------------------------------

namespace Waveforms {

double linearGain(double gainDB) { return gainDB <= -59.5 ? 0.0 : std::pow(10.0, gainDB / 20); }

double columnLevel(const std::vector<float>& samples, long long a, long long b, int* read) {
    if (read) *read = 0;
    const auto count = static_cast<long long>(samples.size());
    if (a >= count || b < 0) return 0;
    // b itself is not read unless it equals a: when zoomed in so far that a column covers less
    // than one sample, that sample is still read.
    const long long hi = std::min(std::max(a, b - 1), count - 1);
    const long long lo = std::max(a, 0LL);
    // Catches a column that ends just before the first sample, such as a = -1 and b = 0. Past this
    // point at least one sample is read, so n is not zero in the division.
    if (hi < lo) return 0;
    // For a = 100 and b = 200 the stride is 99 / 32 = 3, so 34 samples are read. The cost of a
    // column stays bounded at any zoom.
    const long long stride = std::max(hi - lo, static_cast<long long>(kColumnSamples)) / kColumnSamples;
    double sum = 0;
    int n = 0;
    for (long long i = lo; i <= hi; i += stride) {
        const double v = samples[static_cast<std::size_t>(i)];
        sum += v * v;
        ++n;
    }
    if (read) *read = n;
    return std::sqrt(sum / n);
}

SourceMap::SourceMap(const Clip& clip, const QRectF& rect, const QRectF& visible, double pps) {
    // Source seconds per canvas point: speed 2 at 50 points a second gives 0.04.
    h_ = clip.speed / pps;
    if (clip.isRamped()) {
        x0_ = rect.left();
        // The margins of the table cover the extra columns that shape() reads on both sides,
        // including the lookup at x + 1.
        tableStart_ = visible.left() - 16;
        for (double x = tableStart_; x <= visible.right() + 24; x += 4)
            table_.push_back(clip.ramp->source(clip.sourceStart, (x - rect.left()) / pps, clip.speed));
    } else {
        // The origin is the canvas x of source time 0, so a given column covers the same samples
        // however the clip is scrolled or its start trimmed. It divides by h_, so a plain clip
        // needs a speed other than 0.
        x0_ = rect.left() - clip.sourceStart / h_;
    }
}

double SourceMap::at(double x) const {
    if (table_.empty()) return h_ * (x - x0_);
    if (table_.size() == 1) return table_.front();
    const double u = (x - tableStart_) / 4;
    const auto last = static_cast<long long>(table_.size()) - 2;
    // Holding j to the last pair keeps both entries inside the table; an x beyond either end
    // continues the line of the nearest pair.
    const long long j = std::clamp(static_cast<long long>(u), 0LL, last);
    const auto ju = static_cast<std::size_t>(j);
    return table_[ju] + (u - static_cast<double>(j)) * (table_[ju + 1] - table_[ju]);
}

Shape shape(const Clip& clip, const Waveform& waveform, const QRectF& rect, const QRectF& visible, double pps) {
    Shape out;
    out.baseline = rect.bottom() - 1;
    if (waveform.peaks.empty() || !(visible.width() > 0) || !(pps > 0)) return out;
    const double available = (rect.bottom() - 1) - (rect.top() + 2);
    if (available <= 4) return out;
    if (!clip.isRamped() && !(clip.speed > 0)) return out;
    const double gain = linearGain(clip.gainDB);

    const SourceMap source(clip, rect, visible, pps);
    const double x0 = source.origin();
    const bool usesRMS = !waveform.rms.empty();
    const std::vector<float>& samples = usesRMS ? waveform.rms : waveform.peaks;
    const double rate = waveform.peaksPerSecond;

    // Two columns more on each side give the five-column mean its neighbours at the visible edges.
    const double c0 = std::floor(visible.left() - x0) - 2;
    const double c1 = std::ceil(visible.right() - x0) + 2;
    if (!std::isfinite(c0) || !std::isfinite(c1) || c1 < c0) return out;
    std::vector<double> levels;
    levels.reserve(static_cast<std::size_t>(c1 - c0 + 1));
    for (double c = c0; c <= c1; c += 1) {
        const double x = x0 + c;
        // One column's b is the next one's a, so adjoining columns neither skip a sample nor count
        // one twice while each spans at least one.
        const double a = std::trunc(rate * source.at(x));
        const double b = std::trunc(rate * source.at(x + 1));
        double level = 0;
        // Positions far outside the samples read nothing; keep them out of
        // the integer range before converting.
        const double limit = static_cast<double>(samples.size()) + 1;
        if (a < limit && b >= 0) {
            int read = 0;
            level = columnLevel(samples, static_cast<long long>(std::max(a, -1.0)),
                                static_cast<long long>(std::min(b, limit)), &read);
            out.samplesRead += read;
            out.mostSamplesInColumn = std::max(out.mostSamplesInColumn, read);
        }
        // Peaks stand in when there are no RMS values; they run higher for the same sound, so they
        // are halved.
        if (!usesRMS) level *= 0.5;
        levels.push_back(level);
    }
    if (levels.size() <= 4) return out;
    for (std::size_t p = 2; p + 2 < levels.size(); ++p) {
        const double mean = (levels[p - 2] + levels[p - 1] + levels[p] + levels[p + 1] + levels[p + 2]) / 5;
        const double height = std::max(available * std::min(gain * mean * 2, 1.0) * 0.92, 0.75);
        // The first column starts at or before the visible left edge and the last lies at or past
        // the right one, so clamping makes the outline end exactly on both.
        const double x = std::clamp(x0 + c0 + static_cast<double>(p), visible.left(), visible.right());
        out.tops.emplace_back(x, out.baseline - height);
    }
    return out;
}

QColor fill(bool thumbnails) {
    return thumbnails ? QColor::fromRgbF(0.8f, 0.8f, 0.78f, 0.7f) : QColor::fromRgbF(0.88f, 0.97f, 0.9f, 0.55f);
}

}  // namespace Waveforms

// ---- painting -------------------------------------------------------------------------------------------------

PictureSource PictureSource::of(MediaStore& media) {
    // The lookups hold the media store by reference, so a PictureSource must not outlive it.
    PictureSource s;
    s.thumbnail = [&media](const Uuid& asset, double time) { return media.thumbnail(asset, time); };
    s.madeThumbnail = [&media](const Uuid& asset, double time) -> av::FramePtr {
        const auto& made = media.thumbs();
        auto it = made.find(ThumbKey::make(asset, time));
        return it == made.end() ? nullptr : it->second;
    };
    s.waveform = [&media](const Clip& clip) { return media.waveform(clip); };
    return s;
}

void drawFilmstrip(QPainter& p, const Clip& clip, const MediaAsset& asset, const QRectF& rect, const QRectF& visible,
                   double pps, const PictureSource& source, GradedStills& graded) {
    const FilmStrip::Plan plan = FilmStrip::plan(clip, asset, rect, visible, pps);
    if (plan.tiles.empty() || !source.thumbnail) return;
    p.save();
    p.setOpacity(FilmStrip::kOpacity);
    for (const FilmStrip::Tile& tile : plan.tiles) {
        av::FramePtr picture;
        if (plan.ramped) {
            const auto times = FilmStrip::rampedTimes(tile.time, plan.step, clip.playsBackwards(), asset.duration);
            // The exact time is asked for first even when a neighbour could serve, since
            // madeThumbnail only looks and would not get it made.
            picture = source.thumbnail(asset.id, times[0]);
            // While the exact picture is being made, a near one already made stands in.
            for (std::size_t i = 1; !picture && i < times.size() && source.madeThumbnail; ++i)
                picture = source.madeThumbnail(asset.id, times[i]);
        } else {
            picture = source.thumbnail(asset.id, tile.time);
        }
        // A missing picture leaves its own tile empty and the rest of the strip is still drawn. A
        // null image from grading likewise paints nothing.
        if (!picture) continue;
        drawAspectFilled(p, graded.graded(picture, clip), tile.rect);
    }
    p.restore();
}

void drawWaveform(QPainter& p, const Clip& clip, const QRectF& rect, const QRectF& visible, double pps,
                  bool thumbnails, const PictureSource& source) {
    if (!source.waveform) return;
    const Waveform* waveform = source.waveform(clip);
    if (!waveform) return;
    const Waveforms::Shape shape = Waveforms::shape(clip, *waveform, rect, visible, pps);
    if (shape.tops.size() < 2) return;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The outline rises from the baseline at the first column, follows the tops and drops back at
    // the last, so the fill stands on the baseline.
    path.moveTo(shape.tops.front().x(), shape.baseline);
    for (const QPointF& top : shape.tops) path.lineTo(top);
    path.lineTo(shape.tops.back().x(), shape.baseline);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path, Waveforms::fill(thumbnails));
    p.restore();
}

}  // namespace qf::timeline
