#include "ui/viewer/preview_surface.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "editor/editor_model.h"
#include "editor/transport.h"
#include "media/frame_image.h"
#include "playback/playback_engine.h"
#include "ui/viewer/viewer_geometry.h"

namespace qf::viewer {

PreviewSurface::PreviewSurface(EditorModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    link_.setSingleShot(true);
    link_.setTimerType(Qt::PreciseTimer);
    connect(&link_, &QTimer::timeout, this, [this] {
        step();
        scheduleNext();
    });
    clock_.start();
}

PreviewSurface::~PreviewSurface() = default;

void PreviewSurface::setModel(EditorModel* model) {
    if (model_ == model) return;
    model_ = model;
    current_.reset();
    shown_.reset();
    host_.reset();  // another engine, another sound clock
    if (model_ && isVisible()) {
        model_->transport().setTickInterval(refreshInterval());
        model_->transport().engine().setDrawnSize(drawnPixels());
        if (const av::FramePtr& last = model_->transport().engine().lastFrame()) {
            current_ = last;
            showFrame(last);
        }
    }
    update();
}

QSize PreviewSurface::drawnPixels() const {
    const double ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
}

double PreviewSurface::refreshInterval() const {
    const QScreen* s = screen();
    const double rate = s ? s->refreshRate() : 0;
    return rate >= 1 && std::isfinite(rate) ? 1 / rate : 1.0 / 60;
}

void PreviewSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startLink();
}

void PreviewSurface::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopLink();
}

void PreviewSurface::startLink() {
    stopLink();
    // A surface made anew (the full-screen viewer re-lays the window) has
    // the engine's last picture at once instead of black.
    if (!current_ && model_) {
        if (const av::FramePtr& last = model_->transport().engine().lastFrame()) {
            current_ = last;
            showFrame(last);
        }
    }
    // The transport ticks at the rate of the display its picture is on, and
    // the pictures come at the size they are drawn at.
    if (model_) {
        model_->transport().setTickInterval(refreshInterval());
        model_->transport().engine().setDrawnSize(drawnPixels());
    }
    cadence_.setInterval(refreshInterval());
    cadence_.start(now());
    scheduleNext();
}

void PreviewSurface::stopLink() { link_.stop(); }

void PreviewSurface::setClock(std::function<double()> clock) {
    testClock_ = std::move(clock);
    host_.reset();
    cadence_.start(now());
}

double PreviewSurface::now() const { return testClock_ ? testClock_() : clock_.nsecsElapsed() / 1e9; }

// The timer waits for the next deadline the cadence planned; whole
// milliseconds of timer resolution only move when a refresh runs, never
// which frame it shows.
void PreviewSurface::scheduleNext() {
    const double wait = std::max(cadence_.deadline() - now(), 0.0);
    link_.start(static_cast<int>(std::lround(wait * 1000)));
}

namespace {

// The playing picture's frame clock at a host time; none while it stands.
std::optional<FrameMotion> motionAt(const PlaybackEngine& engine, double host) {
    const av::Player& player = engine.player();
    const auto& item = player.currentItem();
    const double rate = player.rate();
    if (!item || rate == 0 || !item->hasTimebase()) return std::nullopt;
    const auto video = item->videoComposition();
    const double frame = video ? video->frameSeconds() : 0;
    const double t = item->timeAtHost(host);
    if (!(frame > 0) || !std::isfinite(t)) return std::nullopt;
    return FrameMotion{t / frame, rate / frame};
}

}  // namespace

void PreviewSurface::step() {
    ++refreshes_;
    const double at = now();
    cadence_.setInterval(refreshInterval());
    const double deadline = cadence_.begin(at);
    std::optional<FrameMotion> motion;
    if (model_) {
        PlaybackEngine& engine = model_->transport().engine();
        host_.sample(at, engine.hostNow());
        const double host = host_.hostAt(deadline);
        if (engine.hasCurrentItem()) {
            if (av::FramePtr frame = engine.pullFrame(host)) {
                current_ = std::move(frame);
                showFrame(current_);
            }
            motion = motionAt(engine, host);
        } else if (current_) {
            current_.reset();
            showFrame(nullptr);
        }
    }
    cadence_.next(motion);
}

void PreviewSurface::showFrame(const av::FramePtr& frame) {
    av::FramePtr next;
    if (frame && !frame->empty() && frameFits(frame->width(), frame->height(), size())) next = frame;
    if (next == shown_ && next) return;
    shown_ = std::move(next);
    if (isVisible()) repaint();
}

void PreviewSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pictures made from now on come at the new size; the ones made
    // before are scaled here until they have passed.
    if (model_ && isVisible()) model_->transport().engine().setDrawnSize(drawnPixels());
    // A new size never puts a frame back: the next frame from the engine does.
    if (shown_ && !frameFits(shown_->width(), shown_->height(), size())) shown_.reset();
}

void PreviewSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect all = rect();
    if (!shown_) {
        p.fillRect(event->rect(), Qt::black);
        return;
    }
    const QImage image = frameImage(shown_, FrameAlpha::premultiplied, FrameDepth::asDecoded);
    // The picture replaces what was there: the surface paints opaquely, and a
    // frame's edge pixels, which the compositor may leave partly covered, must
    // not show the backing store's stale pixels through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (image.size() == drawnPixels()) {
        // Made at the size it is drawn at: only copied.
        p.drawImage(all, image);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(all, image);
    }
    if (shown_ != lastPainted_) {
        lastPainted_ = shown_;
        ++painted_;
        if (onPainted) onPainted(*shown_);
    }
}

}  // namespace qf::viewer
