#pragma once

// The speed-ramp editor under the Speed row: the clip's speed across the clip
// on a logarithmic axis (10× at the top, 1× in the middle, 0.1× at the
// bottom), with handles and flat segments to drag, the In / In/Out choice, a
// typed starting speed and the clip's resulting length. It never edits the
// project: it reports shapes, and the host applies them.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QLineEdit>
#include <QWidget>

#include "model/clip.h"
#include "ui/inspector/inspector_edits.h"

class QLineEdit;
class QLabel;
class QPainter;

namespace qf::inspector {

using RampShape = InspectorEdits::RampShape;
enum class RampMode { rampIn, inOut };
enum class RampPart { inStart, inEnd, outStart, outEnd, line, startLine, endLine };
enum class DragAxis { horizontal, vertical };

// ---- pure ----------------------------------------------------------------------------------------------------

RampShape rampShapeOf(const Clip& clip);
bool hasInRamp(const RampShape& s);
bool hasOutRamp(const RampShape& s);
RampMode rampModeOf(const RampShape& s);
// Speed to y: 6 px margins, 10× at the top, 1× in the middle, 0.1× at the bottom.
double rampSpeedY(double speed, double h);
// Fraction to x for handles: kept 5 px inside the plot.
double rampHandleX(double f, double w);
// The pointer while dragging: the fraction (snapped to the ends within 6 px)
// and the speed (snapped to exactly 1 near it).
double rampDragFraction(double x, double w);
double rampDragSpeed(double y, double h);
std::vector<std::pair<RampPart, QPointF>> rampPoints(const RampShape& s, double w, double h);
double rampSpeedAt(const RampShape& s, double f);
QPolygonF rampCurve(const RampShape& s, double w, double h);
QPointF rampAnchor(RampPart part, const RampShape& s, double w, double h);
std::optional<RampPart> rampHit(QPointF at, const RampShape& s, double w, double h);
// One step of a drag on a part, normalised; `hadIn`/`hadOut` as at the drag's start step.
RampShape rampDragged(RampPart part, DragAxis axis, RampShape s, double xf, double speed);
// The dragged handle's fraction reported with a horizontal step.
std::optional<double> rampDragPosition(RampPart part, DragAxis axis, const RampShape& s);
// Switching mode; none when the shape is already in that mode.
std::optional<RampShape> rampPicked(RampMode mode, const RampShape& s);
// A typed starting speed ("250", "250 %"); none when it is no number.
std::optional<RampShape> rampFromTyped(const QString& text, const RampShape& s);
QString rampPercent(double speed);  // 1.5 → "150%"
// The length readout: "%.1fs" under 10 s, whole seconds under a minute, else m:ss.
QString rampLengthText(double seconds);

// ---- drawing shared by the graph editors -------------------------------------------------------------------

// The dashed reference line at `baseY`, the wash between it and the curve, and the curve.
void paintGraphCurve(QPainter& p, const QPolygonF& curve, double baseY, double w);
// A handle: a dot in the text colour ringed in the field colour, larger while held.
void paintHandleDot(QPainter& p, QPointF at, bool held);
// The pointer over a plot, not dragging: four-way arrows over a handle, up-down over a level segment.
void showHoverCursor(QWidget* plot, bool over, bool segment);
// Decides a handle drag's axis once the pointer has moved 4 px, and shows it; false until then.
bool decideDragAxis(QWidget* plot, QPointF moved, std::optional<DragAxis>& axis);
// The frame every graph editor sits on.
void paintGraphFrame(QPainter& p, const QRectF& rect);

// ---- the view ----------------------------------------------------------------------------------------------

// The typed start value of the graph editors: Return or leaving the field
// commits it, Escape gives it up; either way it then shows the stored value.
class StartField : public QLineEdit {
    Q_OBJECT
public:
    StartField(const QString& text, int width, std::function<void()> commit, std::function<QString()> stored,
               QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> commit_;
    std::function<QString()> stored_;
    bool cancelled_ = false;
};
// The field in its small box, after its word ("From", "To").
QWidget* startBox(const QString& word, StartField* field);

// The mode picker of the graph editors: labelled buttons, one picked.
class ShapeLabels : public QWidget {
    Q_OBJECT
public:
    struct Option {
        int value;
        QString label;
        QString help;
    };
    ShapeLabels(std::vector<Option> options, int picked, std::function<void(int)> pick, QWidget* parent = nullptr);
    int picked() const { return picked_; }
    void click(int value);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Option> options_;
    int picked_;
    std::function<void(int)> pick_;
};

// The plot of the ramp: draws the shown shape and turns drags into shapes.
class RampPlot : public QWidget {
    Q_OBJECT
public:
    RampPlot(RampShape shape, QWidget* parent = nullptr);
    std::function<void(bool)> onEditing;
    std::function<void(const RampShape&, std::optional<double>)> onChange;
    std::function<void(const RampShape&)> onDrawn;  // the shape on screen changed
    const RampShape& shown() const { return drawn_ ? *drawn_ : shape_; }
    bool dragging() const { return part_.has_value(); }
    static constexpr int kHeight = 76;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RampShape shape_;
    std::optional<RampPart> part_;
    std::optional<DragAxis> axis_;
    std::optional<RampShape> drawn_;
    QPointF press_;
};

class SpeedRampGraph : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onEditing{};
        std::function<void(const RampShape&, std::optional<double>)> onChange{};
        std::function<void(const RampShape&)> onSet{};
    };
    SpeedRampGraph(const Clip& clip, double fps, Callbacks callbacks, QWidget* parent = nullptr);
    RampPlot* plot() const { return plot_; }
    ShapeLabels* modes() const { return modes_; }
    QLineEdit* fromField() const { return from_; }
    QString lengthText() const;
    // Commits what the "From" field holds, as leaving it does.
    void commitFrom();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Clip clip_;
    Callbacks callbacks_;
    RampPlot* plot_;
    ShapeLabels* modes_;
    StartField* from_;
    QLabel* length_;
};

}  // namespace qf::inspector
