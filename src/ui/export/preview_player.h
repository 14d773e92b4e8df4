#pragma once

// The export page's small live preview of what will be exported: the
// timeline (or the in/out range) composed at most 960 pixels on its long
// side, with its sound through a sound stream of its own on the same clock;
// a scrub bar, a play/pause glyph, and, when the export's frame shape differs
// from the project's, a darkened overlay showing (and letting the user drag)
// the part of the picture the export keeps.
//
// `PreviewPlayer` drives a preview transport of playback's (the player, its
// sound and the composition) and publishes playing, ready and progress;
// `PlayerLayerView` shows its pictures; `PreviewPlayerBox` is the framed
// preview with its overlays; `ScrubBar` is the thin seek bar. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/project.h"
#include "platform/av/player.h"
#include "playback/audio_stream.h"
#include "playback/preview_transport.h"

class QTimer;

namespace qf {

class EditorModel;

class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    // How often progress is read while playing (the platform's 1/30 s observer).
    static constexpr double kProgressInterval = 1.0 / 30;
    // Sound and picture start together this long after a start is asked.
    static constexpr double kStartLead = 0.05;

    // The default sound output (a silent one without a device), or the given stream.
    explicit PreviewPlayer(std::unique_ptr<AudioStream> audio = nullptr, QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // Loads the project to preview, with the editor's media store and playhead.
    void load(EditorModel& model, const Project& project);
    // Plays from where it stands, or pauses. Nothing before a load succeeds.
    void toggle();
    // Jumps to a fraction of the length.
    void seek(double fraction);
    // Pauses, empties the player and forgets the item.
    void stop();
    // Pauses without forgetting the item (the Export button).
    void pause();

    bool isPlaying() const { return isPlaying_; }
    bool isReady() const { return isReady_; }
    double progress() const { return progress_; }
    double duration() const { return duration_; }
    // The size pictures are composed at.
    QSize renderSize() const { return renderSize_; }
    // The picture on screen now (null before the first one).
    const QImage& picture() const { return picture_; }
    av::Player& player() { return transport_->player(); }
    // The preview's sound, on the clock the pictures follow.
    AudioStream& audio() { return transport_->audio(); }
    bool hasSound() const { return transport_->hasSound(); }
    // The item time now.
    double currentTime() const;

signals:
    void stateChanged();
    void pictureChanged();

private:
    void removeObservers();
    void readProgress();
    void pullPicture();
    void playedToEnd();
    void startTimers();
    void seekExactly(double seconds);

    std::unique_ptr<PreviewTransport> transport_;
    bool isPlaying_ = false;
    bool isReady_ = false;
    double progress_ = 0;
    double duration_ = 0;
    QSize renderSize_;
    QImage picture_;
    QTimer* timeObserver_ = nullptr;  // progress every 1/30 s while an item is loaded
    QTimer* frames_ = nullptr;        // pictures at the display's pace
    bool endObserved_ = false;
    std::uint64_t generation_ = 0;
};

// Shows the player's pictures fitted into its rectangle on black.
class PlayerLayerView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerLayerView(PreviewPlayer& player, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<PreviewPlayer> player_;
};

// The thin seek bar: a click jumps, a drag scrubs; both report fractions 0…1.
class ScrubBar : public HoverArea {
    Q_OBJECT
public:
    explicit ScrubBar(std::function<void(double)> onSeek, QWidget* parent = nullptr);
    void setProgress(double progress);
    double progress() const { return progress_; }
    bool dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void seekAt(double x);
    std::function<void(double)> onSeek_;
    double progress_ = 0;
    bool dragging_ = false;
};

// The framed preview: picture (or a waveform symbol for sound exports), the
// reframing overlay, the scrub bar while playing or hovered, and the
// play/pause glyph. A click toggles playing; dragging the kept window moves
// the reframing point.
class PreviewPlayerBox : public HoverArea {
    Q_OBJECT
public:
    PreviewPlayerBox(PreviewPlayer& player, QWidget* parent = nullptr);

    // What the box shows; `reframe` reads and `onReframe` writes the
    // export's reframing point.
    void configure(bool showsVideo, double projectAspect, std::optional<QSize> crop, QPointF reframe);
    std::function<void(QPointF)> onReframe;

    bool showsVideo() const { return showsVideo_; }
    std::optional<QSize> crop() const { return crop_; }
    ScrubBar& scrubBar() { return *scrub_; }
    PlayerLayerView& layerView() { return *layer_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverChanged() override;

private:
    class Overlay;
    void refresh();
    bool overWindow(QPointF at) const;

    QPointer<PreviewPlayer> player_;
    PlayerLayerView* layer_;
    Overlay* overlay_;
    ScrubBar* scrub_;
    bool showsVideo_ = true;
    double projectAspect_ = 16.0 / 9.0;
    std::optional<QSize> crop_;
    QPointF reframe_{0.5, 0.5};
    // The press, and the reframing point a drag began from.
    std::optional<QPointF> pressAt_;
    std::optional<QPointF> dragStart_;
    bool pressedOnWindow_ = false;
};

}  // namespace qf
