#include "ui/viewer/preview_surface.h"

#include <algorithm>
#include <cmath>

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
    if (model_ && isVisible()) {
        model_->transport().setTickInterval(refreshInterval());
        if (const av::FramePtr& last = model_->transport().engine().lastFrame()) {
            current_ = last;
            showFrame(last);
        }
    }
    update();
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
    // The transport ticks at the rate of the display its picture is on.
    if (model_) model_->transport().setTickInterval(refreshInterval());
    nextDue_ = clock_.nsecsElapsed();
    scheduleNext();
}

void PreviewSurface::stopLink() { link_.stop(); }

// Aims every refresh at its own deadline on a steady clock, so whole
// milliseconds of timer resolution never add up to a slower rate; a surface
// that fell more than a refresh behind starts counting again from now.
void PreviewSurface::scheduleNext() {
    const qint64 period = static_cast<qint64>(std::llround(refreshInterval() * 1e9));
    const qint64 now = clock_.nsecsElapsed();
    nextDue_ += period;
    if (nextDue_ < now - period) nextDue_ = now;
    const qint64 waitNs = std::max<qint64>(nextDue_ - now, 0);
    link_.start(static_cast<int>(waitNs / 1000000));
}

void PreviewSurface::step() {
    ++refreshes_;
    if (model_) {
        PlaybackEngine& engine = model_->transport().engine();
        if (engine.hasCurrentItem()) {
            if (av::FramePtr frame = engine.pullFrame()) {
                current_ = std::move(frame);
                showFrame(current_);
            }
        } else if (current_) {
            current_.reset();
            showFrame(nullptr);
        }
    }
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
    if (image.width() == all.width() * devicePixelRatio() && image.height() == all.height() * devicePixelRatio()) {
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
