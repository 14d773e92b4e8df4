/*
 * Works out which frame of a clip to measure, counts its pixels by brightness, and draws the
 * counts under three draggable lines. The widget fixes its frame key when it is built, then look()
 * polls the media store until a decoded frame turns up or the looks run out. The bins go into the
 * shared store, whose changed signal repaints the connected views, and paintEvent finds them again
 * by key. Dragging is separate: it moves the widget's own black, white or mid value and reports
 * each step through the setup callbacks, without recounting any bins.
 */
#include "ui/inspector/levels_histogram.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/frame_image.h"
#include "media/media_store.h"
#include "platform/av/video_frame.h"

namespace qf::inspector {

// ---- pure ----------------------------------------------------------------------------------------------------

HistogramFrame histogramFrame(const Clip& clip, double playhead) {
    HistogramFrame f;
    // An image keeps time 0, so its key ends in "@0" wherever the playhead stands and one entry
    // serves the whole clip.
    if (clip.kind != ClipKind::image) {
        // The clip's end is exclusive: a playhead exactly on it falls back to the middle.
        const double at = (playhead >= clip.start && playhead < clip.start + clip.duration)
                              ? playhead
                              : clip.start + clip.duration / 2;
        const double d = at - clip.start;
        // Turns the timeline offset d into source time. With sourceStart 2, speed 2 and no ramp, a
        // playhead 1 s into the clip gives 2 + 1 * 2 = 4 s, and the key ends in "@4000".
        f.time = (clip.ramp && clip.playsSource()) ? clip.ramp->source(clip.sourceStart, d, clip.speed)
                                                   : clip.sourceStart + d * clip.speed;
    }
    f.key = (clip.assetID ? clip.assetID->toString() : std::string()) + "@" +
            std::to_string(static_cast<long long>(std::llround(f.time * 1000)));
    return f;
}

// Scales the height by the same factor that brings the width to 96: 1920 x 1080 gives 54 rows. A
// 10 x 1000 strip would need 9600 and is held at 768, while a very flat picture still gets one
// row. The max() calls keep a zero or negative size from dividing by zero.
int histogramRows(int width, int height) {
    const double rows = std::floor(double(std::max(height, 0)) * kHistogramWidth / std::max(width, 1));
    return static_cast<int>(std::clamp(rows, 1.0, double(kHistogramMaxRows)));
}

std::vector<double> histogramBins(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    QImage small(kHistogramWidth, histogramRows(image.width(), image.height()), QImage::Format_RGBX8888);
    if (small.isNull()) return {};
    // A new QImage starts with undefined pixels. The black ground also decides how transparency
    // counts: see-through parts of the picture darken towards bin 0.
    small.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter p(&small);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, small.width(), small.height()), image);
    }
    std::vector<double> bins(64, 0.0);
    for (int y = 0; y < small.height(); ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < small.width(); ++x) {
            const uchar* px = row + 4 * x;
            const double luma = 0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2];
            // Each bin spans four luma steps, so 0 to just under 4 lands in bin 0 and 255 * 0.25 =
            // 63.75 lands in bin 63. The min() guards the last index against rounding in the
            // weighted sum.
            bins[std::min(static_cast<int>(luma * 0.25), 63)] += 1;
        }
    }
    return bins;
}

std::optional<int> lineNear(double x, double width, double black, double white, double mid) {
    const double values[] = {black, white, mid};
    int best = 0;
    double bestDistance = 1e300;
    for (int i = 0; i < 3; ++i) {
        // Values are on the 0 to 255 scale and x is in widget units, so each line is placed first.
        // At width 510 a black of 100 stands at 200, and an x of 205 is 5 away and hits it.
        const double d = std::fabs(x - width * values[i] / 255);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (bestDistance <= 6) return best;
    return std::nullopt;
}

// ---- the cache -------------------------------------------------------------------------------------------------

Histograms& Histograms::shared() {
    // Allocated once and never deleted, so views that refer to it cannot outlive it at exit.
    static Histograms* store = new Histograms;
    return *store;
}

void Histograms::set(const std::string& key, std::vector<double> bins) {
    // The size is checked before the insert, so the map can reach 65 entries; the next call then
    // empties it, even when its key is already there.
    if (made_.size() > kLimit) made_.clear();
    made_[key] = std::move(bins);
    emit changed();
}

// ---- the view ----------------------------------------------------------------------------------------------------

namespace {

// A decoded frame as an image the painter can scale (the frame stays alive with it).
QImage imageOf(const av::FramePtr& frame) { return frameImage(frame); }

}  // namespace

LevelsHistogram::LevelsHistogram(EditorModel& model, Clip clip, Setup setup, Histograms& store, QWidget* parent)
    : QWidget(parent), model_(&model), clip_(std::move(clip)), setup_(std::move(setup)), store_(store),
      timer_(new QTimer(this)) {
    setObjectName("levelsHistogram");
    setFixedHeight(kHeight);
    setMouseTracking(true);
    // Taken once: a later move of the playhead does not change the frame this widget shows.
    frame_ = histogramFrame(clip_, model.transport().playhead());
    connect(&store_, &Histograms::changed, this, qOverload<>(&QWidget::update));
    // The loader looks for the frame every 100 ms, 40 times at most; the
    // thumbnail it asks for is made in the background meanwhile.
    timer_->setInterval(kLookMs);
    connect(timer_, &QTimer::timeout, this, &LevelsHistogram::look);
    // The first look runs at once, so a cached or ready frame needs no wait. It counts as one of
    // the 40, which leaves 39 ticks, or about 3.9 s of polling.
    look();
}

void LevelsHistogram::look() {
    // Another view may have stored the same key since the last tick, and the model may be gone, as
    // it is held by a QPointer. Either way polling ends for good.
    if (store_.made().contains(frame_.key) || !model_ || looksLeft_ <= 0) {
        looksLeft_ = 0;
        timer_->stop();
        return;
    }
    --looksLeft_;
    av::FramePtr frame;
    if (clip_.assetID) {
        MediaStore& media = model_->library().media();
        frame = clip_.kind == ClipKind::image ? media.still(clip_.assetID) : media.thumbnail(*clip_.assetID, frame_.time);
    }
    if (frame) {
        const QImage image = imageOf(frame);
        if (!image.isNull()) {
            // Polling is shut down before set(), because set() emits changed() and its listeners
            // then see a finished loader. Empty bins are stored too; paintEvent skips those.
            looksLeft_ = 0;
            timer_->stop();
            store_.set(frame_.key, histogramBins(image));
            return;
        }
    }
    if (looksLeft_ <= 0) {
        timer_->stop();
        return;
    }
    if (!timer_->isActive()) timer_->start();
}

void LevelsHistogram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    QPainterPath field;
    field.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(field, Theme::field());
    p.setClipPath(field);
    const auto it = store_.made().find(frame_.key);
    if (it != store_.made().end() && !it->second.empty()) {
        const auto& bins = it->second;
        const double most = *std::max_element(bins.begin(), bins.end());
        if (most > 0) {
            QPainterPath shape;
            shape.moveTo(0, h);
            const double n = double(bins.size());
            // The square root lifts small bins: one with 1% of the peak's count is drawn at 10% of
            // its height. The factor 0.92 leaves room above the peak, and dividing by n - 1 puts
            // the first bin on the left edge and the last on the right.
            for (std::size_t i = 0; i < bins.size(); ++i)
                shape.lineTo(w * double(i) / std::max(n - 1, 1.0), h - h * 0.92 * std::sqrt(bins[i] / most));
            shape.lineTo(w, h);
            shape.closeSubpath();
            p.fillPath(shape, Theme::ink(0.32));
        }
    }
    const double bx = w * setup_.black / 255, wx = w * setup_.white / 255, mx = w * setup_.mid / 255;
    // Darkens what lies below black and above white; the clip path set earlier keeps both shades
    // inside the rounded corners.
    p.fillRect(QRectF(0, 0, bx, h), QColor(0, 0, 0, 102));
    p.fillRect(QRectF(wx, 0, w - wx, h), QColor(0, 0, 0, 102));
    p.fillRect(QRectF(bx - 0.5, 0, 1, h), Theme::textDim());
    p.fillRect(QRectF(wx - 0.5, 0, 1, h), Theme::textDim());
    QColor midColor = Theme::textDim();
    midColor.setAlphaF(midColor.alphaF() * 0.55f);
    p.fillRect(QRectF(mx - 0.5, 0, 1, h), midColor);
}

void LevelsHistogram::mousePressEvent(QMouseEvent* event) {
    grabbed_.reset();
    missed_ = false;
    pressX_ = event->position().x();
    // A press already counts as a drag step, so a line grabbed slightly off its centre jumps to
    // the pointer at once.
    dragTo(pressX_);
}

void LevelsHistogram::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        dragTo(event->position().x());
        return;
    }
    // Over a line the pointer shows that it moves sideways.
    const bool near = lineNear(event->position().x(), width(), setup_.black, setup_.white, setup_.mid).has_value();
    if (near)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void LevelsHistogram::mouseReleaseEvent(QMouseEvent*) {
    // onEnd follows only a gesture that grabbed a line, so a press on empty ground reports
    // nothing.
    if (grabbed_ && setup_.onEnd) setup_.onEnd();
    grabbed_.reset();
    missed_ = false;
}

void LevelsHistogram::dragTo(double x) {
    if (missed_) return;
    const double w = std::max(double(width()), 1.0);
    if (!grabbed_) {
        // The line is chosen from the press position. If none was near, missed_ stays set until
        // the next press or release, so a drag that started on empty ground does not pick up a
        // line it crosses.
        grabbed_ = lineNear(pressX_, w, setup_.black, setup_.white, setup_.mid);
        if (!grabbed_) {
            missed_ = true;
            return;
        }
    }
    setCursor(Qt::SizeHorCursor);
    const double v = std::clamp(x / w, 0.0, 1.0) * 255;
    switch (*grabbed_) {
        case 0:
            // Black and white snap to whole levels while mid keeps its fraction: at width 300 an x
            // of 150 gives 127.5, which becomes 128 for black but stays 127.5 for mid. Black stops
            // at 254 and white at 1.
            setup_.black = std::min(std::round(v), 254.0);
            if (setup_.onChange) setup_.onChange(setup_.black, std::nullopt);
            break;
        case 1:
            setup_.white = std::max(std::round(v), 1.0);
            if (setup_.onChange) setup_.onChange(std::nullopt, setup_.white);
            break;
        default:
            setup_.mid = v;
            if (setup_.onMid) setup_.onMid(v);
            break;
    }
    update();
}

}  // namespace qf::inspector
