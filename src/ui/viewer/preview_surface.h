#pragma once

// The viewer's picture: on every refresh of the screen it is on, it takes the
// frame due at that refresh from the editor model's playback engine and
// paints it straight from the frame's own memory (no copy, no conversion for
// the usual 8-bit frames). Its timer runs only while the surface is shown and
// keeps its phase against the playing picture's frame clock
// (refresh_cadence.h), so a 60 fps edit on a 60 Hz screen shows every frame
// once. It only paints: the transport's own tick moves the playhead, wraps
// the loop and updates the clock and the meters; the surface tells it the
// screen's refresh interval.
//
// The engine makes its pictures at the size the surface draws them at (its
// size in device pixels), so a refresh only copies the picture to the
// screen; one of another size (made before a resize) is scaled smoothly.
//
// A frame whose aspect differs from the surface's by 2 % or more (between a
// change of the sequence size and the first frame made at the new size) is
// not shown stretched: the surface shows black until a frame that fits.
// HDR frames are painted as they come, as SDR: there is no HDR display path.

#include <cstdint>
#include <functional>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/av/video_frame.h"
#include "ui/viewer/refresh_cadence.h"

namespace qf {

class EditorModel;

namespace viewer {

class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    explicit PreviewSurface(EditorModel* model, QWidget* parent = nullptr);
    ~PreviewSurface() override;

    // Another tab's model: its engine feeds the picture from now on.
    void setModel(EditorModel* model);
    EditorModel* model() const { return model_; }

    // The frame the surface holds (kept while black because it does not fit).
    const av::FramePtr& current() const { return current_; }
    // The frame painted now; none: black.
    const av::FramePtr& shown() const { return shown_; }
    // Whether the refresh timer runs (from being shown until hidden).
    bool linked() const { return link_.isActive(); }
    // The refresh interval in seconds: the screen's, or 1/60 s.
    double refreshInterval() const;
    // The size the pictures are drawn at: the surface's, in device pixels.
    QSize drawnPixels() const;

    // One refresh, as the timer runs it: pull the frame due at the refresh's
    // deadline, show it, and plan the next deadline.
    void step();
    // The steady clock the refreshes are planned on, in seconds (tests drive
    // the surface by a clock of their own; none: the real one).
    void setClock(std::function<double()> clock);
    // Whether the refreshes are re-phased against the playing picture.
    const RefreshCadence& cadence() const { return cadence_; }

    // Counters for tests and benchmarks: refreshes run, refreshes missed
    // because the one before ran too late, distinct frames painted, and each
    // painted frame as it reaches the screen.
    std::uint64_t refreshes() const { return refreshes_; }
    std::uint64_t missedRefreshes() const { return cadence_.missed(); }
    std::uint64_t paintedFrames() const { return painted_; }
    std::function<void(const av::VideoFrame&)> onPainted;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startLink();
    void stopLink();
    void scheduleNext();
    void showFrame(const av::FramePtr& frame);
    double now() const;

    QPointer<EditorModel> model_;
    QTimer link_;
    QElapsedTimer clock_;
    std::function<double()> testClock_;
    RefreshCadence cadence_;
    HostClockFollower host_;
    av::FramePtr current_;
    av::FramePtr shown_;
    av::FramePtr lastPainted_;  // held so a reused address never passes for the same frame
    std::uint64_t refreshes_ = 0;
    std::uint64_t painted_ = 0;
};

}  // namespace viewer
}  // namespace qf
