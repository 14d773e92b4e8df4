#pragma once

// The strip under the viewer picture: play and pause, one-frame steps, jumps
// between edit points, the playhead time (typed times jump), the output
// level, the viewer zoom and the full-screen switch. Every action goes
// through the editor model; the bar keeps no playback state of its own. As
// the bar narrows the less important controls drop out in a fixed order.

#include <array>
#include <optional>
#include <vector>

#include <QMenu>
#include <QString>
#include <QWidget>

#include "ui/look/controls.h"
#include "model/time_text.h"

namespace qf {
class EditorModel;
class LevelMeter;
}

namespace qf::viewer {

class LiveTimecodeField;

// ---- pure layout and arithmetic ------------------------------------------------------------

namespace transport {

// How much the bar shows, by its width.
enum class Room { tight, compact, regular, wide };
Room roomFor(double width);
// The time field's text size at a room.
double timeTextSize(Room room);

struct ZoomPreset {
    const char* title;            // the English title, also its translation key
    std::optional<double> value;  // none: fit the picture to the viewer
};
// The viewer zoom presets, in menu order.
const std::array<ZoomPreset, 5>& zooms();
// The English title of the preset equal to `zoom`, "Fit" when none is.
const char* zoomTitle(std::optional<double> zoom);

// The edit point a jump goes to from `playhead`, skipping a point within half
// a frame of it; none when there is no point that way.
std::optional<double> previousEdit(const std::vector<double>& points, double playhead, double fps);
std::optional<double> nextEdit(const std::vector<double>& points, double playhead, double fps);
// The time one frame away (direction −1 or +1); the playhead itself when the
// rate is unusable.
double stepTarget(double playhead, double fps, int direction);
// "/ " and the duration in a time style.
QString durationText(double duration, double fps, TimeStyle style);

}  // namespace transport

// ---- widgets --------------------------------------------------------------------------------

// The round play button: a play or pause symbol on a disc, in a ring.
class PlayButton : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kDisc = 46;
    static constexpr double kRing = 5;
    static constexpr double kFrame = kDisc + 2 * kRing;  // 56
    // Room around the frame for the hover enlargement.
    static constexpr double kMargin = 2;

    PlayButton(bool playing, std::function<void()> action, QWidget* parent = nullptr);
    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    QString symbol() const;
    // The scale the button is drawn at: 1, and 1.05 while hovered.
    double scale() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hitsCircle(QPointF at) const;
    bool playing_;
    std::function<void()> action_;
};

// The viewer zoom pull-down: its label names the preset in force.
class ZoomMenuButton : public QWidget {
    Q_OBJECT
public:
    explicit ZoomMenuButton(QWidget* parent = nullptr);
    QString title() const;
    void setZoom(std::optional<double> zoom);
    QMenu* menu() const { return menu_; }
    QSize sizeHint() const override;

signals:
    void picked(std::optional<double> zoom);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<double> zoom_;
    QMenu* menu_;
};

class TransportBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 76;
    static constexpr double kInset = 16;

    explicit TransportBar(EditorModel& model, QWidget* parent = nullptr);

    // The last measured width and what it leaves room for.
    double measuredWidth() const { return width_; }
    transport::Room room() const { return transport::roomFor(width_); }

    // The viewer zoom the preview view holds; the bar only shows it and
    // reports picks through `zoomPicked`.
    std::optional<double> zoom() const { return zoom_; }
    void setZoom(std::optional<double> zoom);

    // The actions of the controls, as a click runs them.
    void playPause();
    void stepBack();
    void stepForward();
    void jumpToPreviousEdit();
    void jumpToNextEdit();
    void toggleLoop();
    void toggleFullScreen();

    // What the duration shows after the time field (empty while not shown).
    QString durationShown() const;
    LiveTimecodeField* timeField() const { return time_; }
    PlayButton* playButton() const { return play_; }
    ZoomMenuButton* zoomMenu() const { return zoomMenu_; }
    QSize sizeHint() const override;

signals:
    void zoomPicked(std::optional<double> zoom);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void syncFromModel();
    void relayout();
    QFont durationFont() const;

    EditorModel& model_;
    double width_ = 1000;
    std::optional<double> zoom_;
    LiveTimecodeField* time_ = nullptr;
    IconButton* loop_ = nullptr;
    QWidget* meters_ = nullptr;
    ZoomMenuButton* zoomMenu_ = nullptr;
    IconButton* fullScreen_ = nullptr;
    IconButton* exitFullScreen_ = nullptr;
    IconButton* previousEdit_ = nullptr;
    IconButton* backFrame_ = nullptr;
    PlayButton* play_ = nullptr;
    IconButton* forwardFrame_ = nullptr;
    IconButton* nextEdit_ = nullptr;
    QRectF durationRect_;
    // The duration as last asked to be painted, and where.
    QRectF drawnRect_;
    QString drawnDuration_;
};

}  // namespace qf::viewer
