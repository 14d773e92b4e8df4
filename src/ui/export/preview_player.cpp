/*
 * Plays the edit to be exported in a small box and lets the user start, pause and scrub it and
 * drag the window the export keeps. While an item is loaded, two timers poll the transport: one
 * turns its time into a fraction of the length, the other fetches new pictures, and changes go out
 * as signals. The widgets repaint on those signals; clicks and scrubs return as toggle and seek,
 * so the bar's position comes round through the player. Playback starts from the stored fraction,
 * not from the transport's own clock. Toggle and seek do nothing until a load has succeeded.
 */
#include "ui/export/preview_player.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "platform/core/main_thread.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/render_inputs.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "playback/audio_stream.h"
#include "render/composition/composition_inputs.h"
#include "media/frame_image.h"
#include "ui/export/export_sheet_logic.h"
#include "ui/export/sheet_controls.h"

namespace qf {

namespace {

// About 62 ticks a second; a tick without a new frame changes nothing, because pullPicture returns
// early.
constexpr int kFrameIntervalMs = 16;

}  // namespace

// ---- PreviewPlayer ---------------------------------------------------------------------------

PreviewPlayer::PreviewPlayer(std::unique_ptr<AudioStream> audio, QObject* parent)
    : QObject(parent), transport_(std::make_unique<PreviewTransport>(std::move(audio))) {
    // The transport keeps this callback, so it holds a weak pointer, and endObserved_ mutes
    // reports of an end while an item is being swapped or dropped.
    QPointer<PreviewPlayer> weak(this);
    transport_->onPlayedToEnd = [weak] {
        if (weak && weak->endObserved_) weak->playedToEnd();
    };
    timeObserver_ = new QTimer(this);
    // 1/30 s becomes 33 ms after rounding.
    timeObserver_->setInterval(static_cast<int>(std::lround(kProgressInterval * 1000)));
    connect(timeObserver_, &QTimer::timeout, this, [this] { readProgress(); });
    frames_ = new QTimer(this);
    frames_->setInterval(kFrameIntervalMs);
    connect(frames_, &QTimer::timeout, this, [this] { pullPicture(); });
}

// Observers go first: the weak pointer still counts as alive inside this destructor, so the
// cleared flag is what keeps an end reported during the transport's teardown from running
// playedToEnd.
PreviewPlayer::~PreviewPlayer() {
    removeObservers();
    transport_.reset();
}

double PreviewPlayer::currentTime() const { return transport_->currentTime(); }

void PreviewPlayer::removeObservers() {
    timeObserver_->stop();
    frames_->stop();
    endObserved_ = false;
}

void PreviewPlayer::load(EditorModel& model, const Project& project) {
    // The old observers go; playing stops.
    removeObservers();
    if (isPlaying_) {
        transport_->pause();
        isPlaying_ = false;
        emit stateChanged();
    }
    // The whole project frame, small; the reframing is only drawn over it.
    const QSize size = exportsheet::previewSize(project.width, project.height);
    if (!transport_->load(project, renderInputs(model), size)) return;
    // Must precede seekExactly below, which captures the number; completions of seeks made on the
    // previous item then no longer match and are ignored.
    ++generation_;
    renderSize_ = size;

    // Start where the editor's playhead stands, when the whole timeline is previewed.
    duration_ = transport_->duration();
    // With the whole 20 s timeline previewed and the playhead at 5 s, the start is 5 and progress
    // becomes 0.25; an 8 s range out of it starts at 0.
    const double start = exportsheet::previewStart(model.transport().playhead(), project.duration(), model.project().duration(),
                                                   duration_, project.fps);
    seekExactly(start);
    progress_ = duration_ > 0 ? start / duration_ : 0;
    transport_->prime(start);

    // The observers start, and the preview says it is ready.
    startTimers();
    isReady_ = true;
    // Set last, so an end reported while the new item is still being positioned does not reset it
    // to the beginning.
    endObserved_ = true;
    emit stateChanged();
}

void PreviewPlayer::startTimers() {
    timeObserver_->start();
    frames_->start();
}

// Fetches the picture as soon as the seek finishes instead of waiting for the next frame tick. An
// interrupted seek, or one from before a load or stop, fetches nothing.
void PreviewPlayer::seekExactly(double seconds) {
    const std::uint64_t generation = generation_;
    QPointer<PreviewPlayer> weak(this);
    transport_->seek(seconds, [weak, generation](bool finished) {
        if (weak && finished && weak->generation_ == generation) weak->pullPicture();
    });
}

void PreviewPlayer::toggle() {
    if (!isReady_) return;
    if (isPlaying_) {
        pause();
        return;
    }
    // Resumes from the stored fraction: 0.25 of 20 s gives 5 s. After the end was reached the
    // fraction is 0, so play begins again from the start. The inner max keeps the clamp's bounds
    // in order.
    const double from = std::clamp(progress_ * duration_, 0.0, std::max(0.0, duration_));
    transport_->start(from, kStartLead);
    isPlaying_ = true;
    emit stateChanged();
}

// Does nothing when already paused, so repeated calls emit no signal.
void PreviewPlayer::pause() {
    if (!isPlaying_) return;
    transport_->pause();
    isPlaying_ = false;
    // Reads the stopping place after the transport has paused, since the next toggle starts from
    // it. isPlaying_ is cleared before, because this call may emit stateChanged and listeners
    // should already see a paused player.
    readProgress();
    if (isReady_) transport_->prime(progress_ * duration_);
    emit stateChanged();
}

void PreviewPlayer::seek(double fraction) {
    // Written as a negated comparison so that a NaN length is turned away along with zero.
    if (!isReady_ || !(duration_ > 0)) return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    progress_ = f;
    const double t = f * duration_;
    if (isPlaying_) {
        // Picture and sound start again together from the new place.
        transport_->pause();
        // Cleared by hand so that toggle takes its starting branch; it then starts from the
        // progress_ set above.
        isPlaying_ = false;
        seekExactly(t);
        toggle();
    } else {
        seekExactly(t);
        transport_->prime(t);
    }
    emit stateChanged();
}

void PreviewPlayer::stop() {
    transport_->pause();
    isPlaying_ = false;
    timeObserver_->stop();
    transport_->unload();
    isReady_ = false;
    endObserved_ = false;
    frames_->stop();
    // Seeks still under way must not deliver a picture after the item is gone. The last picture
    // stays in picture_, but the layer paints black while isReady_ is false.
    ++generation_;
    emit stateChanged();
}

// Time 5 s of 20 s gives 0.25. A time that isn't finite is dropped, and an unchanged value emits
// nothing, so a paused preview does not repaint 30 times a second.
void PreviewPlayer::readProgress() {
    if (!(duration_ > 0)) return;
    const double t = transport_->currentTime();
    if (!std::isfinite(t)) return;
    const double p = std::clamp(t / duration_, 0.0, 1.0);
    if (p == progress_) return;
    progress_ = p;
    emit stateChanged();
}

// Runs from the frame timer and from finished seeks. Without a new frame, or when the conversion
// fails, the previous picture stays on screen.
void PreviewPlayer::pullPicture() {
    const av::FramePtr frame = transport_->newFrame();
    if (!frame) return;
    // A copy: the picture outlives the frame the player's queue recycles.
    QImage image = frameImage(frame).copy();
    if (image.isNull()) return;
    picture_ = std::move(image);
    emit pictureChanged();
}

void PreviewPlayer::playedToEnd() {
    // Not looped: the next start plays from the beginning.
    isPlaying_ = false;
    progress_ = 0;
    // Moves the picture back to the first frame, to match the progress bar; nothing plays until
    // the next toggle.
    seekExactly(0);
    transport_->prime(0);
    emit stateChanged();
}

// ---- PlayerLayerView -------------------------------------------------------------------------

PlayerLayerView::PlayerLayerView(PreviewPlayer& player, QWidget* parent) : QWidget(parent), player_(&player) {
    // Presses pass through to the box, which decides between a click and a drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&player, &PreviewPlayer::pictureChanged, this, qOverload<>(&QWidget::update));
    // Readiness changes the painting too: stop must turn the layer black although no new picture
    // arrives.
    connect(&player, &PreviewPlayer::stateChanged, this, qOverload<>(&QWidget::update));
}

void PlayerLayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!player_ || !player_->isReady() || player_->picture().isNull()) return;
    const QImage& image = player_->picture();
    // Aspect fit.
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // Centres the fitted picture: 960 × 540 in a 344 × 344 widget becomes 344 × 193.5, with 75.25
    // of black above and below.
    const QRectF at((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(at, image);
}

// ---- ScrubBar --------------------------------------------------------------------------------

ScrubBar::ScrubBar(std::function<void(double)> onSeek, QWidget* parent) : HoverArea(parent), onSeek_(std::move(onSeek)) {}

void ScrubBar::setProgress(double progress) {
    // The box passes progress on at each refresh, so equal values are dropped here to spare a
    // repaint.
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

// Reports the fraction unclamped: x = −15 on a 300 wide bar gives −0.05, which PreviewPlayer::seek
// clamps to 0. The bar's own position is not set here; it returns through stateChanged and
// setProgress. The max avoids dividing by zero width.
void ScrubBar::seekAt(double x) {
    dragging_ = true;
    if (onSeek_) onSeek_(x / std::max(static_cast<double>(width()), 1.0));
    update();
}

void ScrubBar::mousePressEvent(QMouseEvent* event) {
    // Handling the press here keeps it from the box below, so a click on the bar does not also
    // toggle playing.
    if (event->button() == Qt::LeftButton) seekAt(event->position().x());
}

void ScrubBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) seekAt(event->position().x());
}

void ScrubBar::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    update();
}

void ScrubBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), mid = height() / 2.0;
    // A drag keeps the bar thick even when the pointer strays off it.
    const bool big = hovering() || dragging_;
    const double track = big ? 4 : 3;
    const double x = w * progress_;
    QPainterPath whole;
    whole.addRoundedRect(QRectF(0, mid - track / 2, w, track), track / 2, track / 2);
    p.fillPath(whole, QColor(255, 255, 255, 64));
    QPainterPath done;
    done.addRoundedRect(QRectF(0, mid - track / 2, std::max(x, 0.0), track), track / 2, track / 2);
    p.fillPath(done, Qt::white);
    const double knob = big ? 12 : 9;
    QPainterPath k;
    k.addRoundedRect(QRectF(x - 1, mid - knob / 2, 2, knob), 1, 1);
    p.fillPath(k, Theme::accent());
}

// ---- PreviewPlayerBox ------------------------------------------------------------------------

// Everything drawn over the picture: the reframing overlay, the gradient
// under the scrub bar, the play/pause glyph, the border and the rounded corners.
class PreviewPlayerBox::Overlay : public QWidget {
public:
    explicit Overlay(PreviewPlayerBox& box) : QWidget(&box), box_(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Painting order matters: the darkening lies under the gradient and glyph, and the corner mask
    // comes after them so that it covers whatever they drew in the corners.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const bool playing = box_.player_ && box_.player_->isPlaying();
        const bool hovered = box_.hovering();
        if (!box_.showsVideo_) {
            constexpr double kWave = 30;
            paintExportSymbol(p, "waveform", QRectF(r.center().x() - kWave / 2, r.center().y() - kWave / 2, kWave, kWave),
                              Theme::textFaint(), QFont::Light);
        } else if (box_.crop_) {
            const auto g = exportsheet::geometry(QSizeF(*box_.crop_), r.size(), box_.projectAspect_, box_.reframe_);
            QPainterPath cover;
            // The window lies inside both rectangles, so odd-even filling leaves it clear and
            // darkens only what the export cuts away.
            cover.setFillRule(Qt::OddEvenFill);
            cover.addRect(r);
            cover.addRect(g.window);
            p.fillPath(cover, QColor(0, 0, 0, 153));
            p.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
            p.setBrush(Qt::NoBrush);
            // Inset by half the 1.5 pen width, so the stroke stays within the kept window.
            p.drawRect(g.window.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        if (playing || hovered) {
            // The 6 below and 22 of height match the scrub bar's place in resizeEvent; 16 more
            // above let the fade begin before the bar, 44 in all.
            const QRectF band(0, r.height() - 6 - 22 - 16, r.width(), 6 + 22 + 16);
            QLinearGradient fade(band.topLeft(), band.bottomLeft());
            fade.setColorAt(0, QColor(0, 0, 0, 0));
            fade.setColorAt(1, QColor(0, 0, 0, 140));
            p.fillRect(band, fade);
        }
        // Hidden only during playback without hovering. Hovering enlarges it from 26 to about 28.
        if (!playing || hovered) {
            const double side = 26 * (hovered ? 1.08 : 1.0);
            const QRectF glyph(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            // A soft dark shadow, then the white glyph.
            for (int i = 3; i >= 1; --i)
                paintExportSymbol(p, playing ? "pause.fill" : "play.fill", glyph.adjusted(-i, -i + 1, i, i + 1),
                                  QColor(0, 0, 0, 28), QFont::Bold);
            paintExportSymbol(p, playing ? "pause.fill" : "play.fill", glyph, Qt::white, QFont::Bold);
        }
        // Rounded corners: the page's colour outside a radius-9 rounded rectangle.
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(r);
        outside.addRoundedRect(r, 9, 9);
        p.fillPath(outside, Theme::bg());
        QPainterPath border;
        // Half a pixel inward puts the one-pixel stroke inside the edge; the radius shrinks from 9
        // to 8.5 to stay concentric with the mask.
        border.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
        p.strokePath(border, QPen(Theme::ink(hovered ? 0.28 : 0.14), 1));
    }

private:
    PreviewPlayerBox& box_;
};

PreviewPlayerBox::PreviewPlayerBox(PreviewPlayer& player, QWidget* parent) : HoverArea(parent), player_(&player) {
    setToolTip(exportsheet::tr("Play preview"));
    // Without tracking, moves arrive only with a button held, and the open hand over the window
    // would not show.
    setMouseTracking(true);
    // The three children must exist before refresh runs, which uses the bar and the overlay
    // unconditionally.
    layer_ = new PlayerLayerView(player, this);
    overlay_ = new Overlay(*this);
    scrub_ = new ScrubBar([this](double f) {
        if (player_) player_->seek(f);
    }, this);
    connect(&player, &PreviewPlayer::stateChanged, this, [this] { refresh(); });
    refresh();
}

void PreviewPlayerBox::configure(bool showsVideo, double projectAspect, std::optional<QSize> crop, QPointF reframe) {
    showsVideo_ = showsVideo;
    projectAspect_ = projectAspect;
    // A sound export has no frame to reframe, so its crop is dropped and neither overlay nor
    // dragging applies.
    crop_ = showsVideo ? crop : std::nullopt;
    reframe_ = reframe;
    layer_->setVisible(showsVideo_);
    refresh();
}

// Brings the bar and the overlay in line with the player; playing state, progress, hover and
// configuration changes all end here.
void PreviewPlayerBox::refresh() {
    const bool playing = player_ && player_->isPlaying();
    scrub_->setVisible(playing || hovering());
    if (player_) scrub_->setProgress(player_->progress());
    overlay_->update();
    update();
}

void PreviewPlayerBox::hoverChanged() { refresh(); }

void PreviewPlayerBox::resizeEvent(QResizeEvent*) {
    layer_->setGeometry(rect());
    overlay_->setGeometry(rect());
    // The children are placed by hand, without a layout. In a 400 × 225 box the bar sits at x 10,
    // y 197 and is 380 wide; the max stops a narrow box from giving a negative width.
    scrub_->setGeometry(10, height() - 6 - 22, std::max(0, width() - 20), 22);
    // Stacking from bottom to top is picture, overlay, bar; the bar must be uppermost to receive
    // its own presses.
    overlay_->raise();
    scrub_->raise();
}

void PreviewPlayerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // This is the background seen in sound exports, where the picture layer is hidden.
    p.fillRect(rect(), Qt::black);
}

// Computes the window afresh from the current size and reframing point, the same way the overlay
// draws it, so the hit area matches what is seen.
bool PreviewPlayerBox::overWindow(QPointF at) const {
    if (!showsVideo_ || !crop_) return false;
    return exportsheet::geometry(QSizeF(*crop_), QSizeF(size()), projectAspect_, reframe_).window.contains(at);
}

void PreviewPlayerBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    // Decided once at the press: a press that began outside the window cannot turn into a
    // reframing drag by moving over it.
    pressedOnWindow_ = overWindow(event->position());
    dragStart_.reset();
    if (pressedOnWindow_) setCursor(Qt::ClosedHandCursor);
}

void PreviewPlayerBox::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) {
        // The open hand over the window that can be dragged.
        if (overWindow(event->position()))
            setCursor(Qt::OpenHandCursor);
        else
            unsetCursor();
        return;
    }
    if (!pressedOnWindow_) return;
    const QPointF moved = event->position() - *pressAt_;
    // Movement under one pixel still counts as a click: (0.6, 0.6) is about 0.85 long and starts
    // nothing, (1, 0) starts a drag. Once begun, a drag goes on even when the pointer returns to
    // the press point.
    if (!dragStart_ && std::hypot(moved.x(), moved.y()) < 1) return;
    if (!dragStart_) dragStart_ = reframe_;
    const auto g = exportsheet::geometry(QSizeF(*crop_), QSizeF(size()), projectAspect_, reframe_);
    // Applies the whole movement since the press to the point the drag began from, so small steps
    // add up no rounding error.
    reframe_ = exportsheet::dragged(*dragStart_, moved, g);
    overlay_->update();
    if (onReframe) onReframe(reframe_);
}

void PreviewPlayerBox::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the reset below, which would make a drag look like a click and toggle playing.
    const bool wasDrag = dragStart_.has_value();
    pressAt_.reset();
    dragStart_.reset();
    pressedOnWindow_ = false;
    if (overWindow(event->position()))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    // Releasing outside the box cancels the click. A press off the window sets no drag start, so
    // it toggles however far it moved, provided it ends inside.
    if (event->button() == Qt::LeftButton && !wasDrag && rect().contains(event->position().toPoint()) && player_)
        player_->toggle();
}

}  // namespace qf
