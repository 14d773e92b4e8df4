#pragma once

// The tint wheel of one tonal range and the small level line under it. Both
// are views over values handed in: every change goes out through a callback
// and the end of each gesture through `onEnd`; the owner stores the values
// and hands them back. The maths of both lives in the pure functions first.

#include <functional>
#include <optional>

#include <QPointF>
#include <QString>

#include "ui/look/controls.h"
#include "model/color_records.h"

class QLabel;

namespace qf::inspector {

// ---- pure arithmetic ------------------------------------------------------------------------------

// `v` rounded to `decimals` places, halves away from zero.
double roundedTo(double v, int decimals);
// The wheel's reach from its centre to the puck at full strength.
double wheelRadius(double size);
// The point a drag to (px, py) in a `size`-wide square sets: held on the
// rim beyond it, rounded to hundredths, and zero near the centre.
WheelPoint wheelPointAt(double px, double py, double size);
// Where the puck's centre is drawn (not held to the disc).
QPointF puckCentre(const WheelPoint& point, double size);

// The level line is this wide and tall.
inline constexpr double kLevelLineWidth = 66;
inline constexpr double kLevelLineHeight = 14;
// The level a press or drag at `x` along the line sets: −100 … 100, whole,
// with a detent at the centre.
double levelAt(double x);
// The marker's place along the line for a level (not held to the line).
double levelMarker(double level);
// The signed readout under a wheel; none at a level of 0 outside a drag.
std::optional<QString> levelReadout(double level, bool dragging);

// ---- the level line ---------------------------------------------------------------------------------

class LevelLine : public HoverArea {
    Q_OBJECT
public:
    LevelLine(std::function<void(double)> onChange, std::function<void()> onEnd, QWidget* parent = nullptr);
    void setLevel(double level);
    double level() const { return level_; }
    bool dragging() const { return dragging_; }

signals:
    void draggingChanged(bool dragging);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setDragging(bool dragging);
    void report(double x);
    double level_ = 0;
    bool dragging_ = false;
    bool pressed_ = false;
    bool resetOnRelease_ = false;
    std::function<void(double)> onChange_;
    std::function<void()> onEnd_;
};

// ---- the wheel ----------------------------------------------------------------------------------------

class WheelDisc;

class ColorWheel : public QWidget {
    Q_OBJECT
public:
    ColorWheel(const QString& title, std::function<void(WheelPoint)> onChange, std::function<void(double)> onLevel,
               std::function<void()> onEnd, double size, QWidget* parent = nullptr);
    // The values shown; the wheel keeps them only to draw them.
    void setValues(const WheelPoint& point, double level);
    const QString& title() const { return title_; }
    const WheelPoint& point() const { return point_; }
    double level() const { return level_; }
    double size() const { return size_; }
    WheelDisc* disc() const { return disc_; }
    LevelLine* levelLine() const { return line_; }
    // The caption's texts as drawn (the readout empty when none is drawn).
    QString readoutText() const;
    bool titleDim() const;

private:
    void refreshCaption();
    QString title_;
    WheelPoint point_;
    double level_ = 0;
    double size_;
    WheelDisc* disc_;
    LevelLine* line_;
    QLabel* caption_;
    QLabel* readout_;
};

// The disc of a wheel: the hue ring, the cross hairs and the puck.
class WheelDisc : public HoverArea {
    Q_OBJECT
public:
    WheelDisc(ColorWheel& wheel, std::function<void(WheelPoint)> onChange, std::function<void()> onEnd);
    bool dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool onDisc(const QPointF& at) const;
    ColorWheel& wheel_;
    std::function<void(WheelPoint)> onChange_;
    std::function<void()> onEnd_;
    std::optional<QPointF> press_;
    bool dragging_ = false;
};

}  // namespace qf::inspector
