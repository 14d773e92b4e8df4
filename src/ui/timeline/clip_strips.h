#pragma once

// What a clip's body shows of its media on the timeline: a film strip of
// thumbnails for a video clip and a filled waveform for a sound clip. The
// arithmetic (which tiles, which thumbnail times, which samples per column)
// is kept in plain functions so it is checked without a display; the two
// painters only look pictures and peaks up in the media store, which makes
// them in the background. Whatever is not ready yet is left out of this paint
// and shows on a later one.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include "media/waveform.h"
#include "model/clip.h"
#include "model/media_asset.h"
#include "platform/av/video_frame.h"

class QPainter;

namespace qf {

class MediaStore;

namespace timeline {

class GradedStills;

// The rectangle a picture of pw × ph fills when it covers `tile` keeping its
// shape, centred on the tile; empty when either side is not positive.
QRectF aspectFilled(double pw, double ph, const QRectF& tile);
// Paints `image` aspect-filled into `tile`, clipped to the tile. A null image
// paints nothing.
void drawAspectFilled(QPainter& p, const QImage& image, const QRectF& tile);
// A decoded frame as an image the painter can draw; the frame's pixels are
// shared, not copied, and stay alive with the image.
QImage imageOfFrame(const av::FramePtr& frame);

namespace FilmStrip {

constexpr double kFirstStep = 0.0625;   // source seconds between thumbnails, before doubling
constexpr double kLongestStep = 16384;  // the step stops doubling here
constexpr double kNarrowestTile = 24;   // points
constexpr int kMostTiles = 240;         // per clip and paint
constexpr double kOpacity = 0.88;       // replaces the clip's own opacity
constexpr double kEndMargin = 0.05;     // no thumbnail is asked for later than this before the end

// The width of one tile: the picture's aspect (turned for an odd number of
// quarter turns) times the body height, at least 24 pt.
double tileWidth(const Clip& clip, const MediaAsset& asset, double bodyHeight);
// The source step: doubled from 1/16 s while a tile of it, at `speed` source
// seconds per timeline second, is narrower than `tile` and it is below 16384 s.
double step(double tile, double speed, double pps);
// A thumbnail time kept within 0 … max(duration − 0.05, 0).
double keptInAsset(double seconds, double assetDuration);

struct Tile {
    QRectF rect;
    // A plain clip: the thumbnail time to ask for. A ramped clip: the source
    // time at the tile's centre, turned into thumbnail times by rampedTimes().
    double time = 0;
};
struct Plan {
    bool ramped = false;
    double step = 0;
    std::vector<Tile> tiles;
};
// The tiles of a clip's body `rect` that meet `visible`, at most 240. Empty
// when nothing is visible, the asset has no height or the clip no speed.
Plan plan(const Clip& clip, const MediaAsset& asset, const QRectF& rect, const QRectF& visible, double pps);

// For a ramped clip's source time: the thumbnail time to ask for (first),
// then the four neighbours one and two steps either side (+1, −1, +2, −2),
// to be looked up among the thumbnails already made. Each is mirrored for a
// reversed clip and kept within the asset.
std::array<double, 5> rampedTimes(double sourceTime, double step, bool reversed, double assetDuration);

}  // namespace FilmStrip

namespace Waveforms {

constexpr int kColumnSamples = 32;  // the stride aims at this many samples a column (64 at most)

// 0 at or below −59.5 dB, else 10^(dB / 20).
double linearGain(double gainDB);

// The level of one canvas column covering sample positions a … b (already
// truncated): 0 outside the samples; otherwise the root mean square of the
// samples from lo to hi taken every max(hi − lo, 32) / 32. `read`, when
// given, receives how many samples were read.
double columnLevel(const std::vector<float>& samples, long long a, long long b, int* read = nullptr);

// Source time at canvas x for a clip body: straight for a plain clip, through
// a table of the ramp every 4 pt across the visible part for a ramped one.
class SourceMap {
public:
    SourceMap(const Clip& clip, const QRectF& rect, const QRectF& visible, double pps);
    double origin() const { return x0_; }
    double at(double x) const;

private:
    double x0_ = 0;
    double h_ = 0;
    double tableStart_ = 0;
    std::vector<double> table_;
};

struct Shape {
    double baseline = 0;         // y of the bottom line
    std::vector<QPointF> tops;   // one point a column, left to right
    int samplesRead = 0;         // over every column (for checks)
    int mostSamplesInColumn = 0;
};
// The waveform's outline over the visible part of a clip body: one point per
// canvas point, smoothed over five columns. Empty when there are no peaks,
// nothing is visible or the body is too low.
Shape shape(const Clip& clip, const Waveform& waveform, const QRectF& rect, const QRectF& visible, double pps);
// The fill: light grey over pictures, pale green otherwise.
QColor fill(bool thumbnails);

}  // namespace Waveforms

// Where the painters find their material: the media store's thumbnails (asked
// for, or only looked up) and waveforms, and the still of an image clip.
struct PictureSource {
    std::function<av::FramePtr(const Uuid& asset, double time)> thumbnail;
    std::function<av::FramePtr(const Uuid& asset, double time)> madeThumbnail;
    std::function<const Waveform*(const Clip& clip)> waveform;

    static PictureSource of(MediaStore& media);
};

// Paints the film strip of a video clip into its body `rect` where it meets
// `visible`, each picture shown as the clip grades it.
void drawFilmstrip(QPainter& p, const Clip& clip, const MediaAsset& asset, const QRectF& rect, const QRectF& visible,
                   double pps, const PictureSource& source, GradedStills& graded);
// Paints the waveform of a sound clip across the visible part of its body.
void drawWaveform(QPainter& p, const Clip& clip, const QRectF& rect, const QRectF& visible, double pps,
                  bool thumbnails, const PictureSource& source);

}  // namespace timeline
}  // namespace qf
