#pragma once

// The curve of a fade: a small button drawn with a miniature of the curve,
// whose menu offers the four curves, each with its own miniature.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QString>

#include "model/effect_records.h"

class QMenu;
class QAction;

namespace qf::inspector {

// ---- pure ---------------------------------------------------------------------------------------------------

const std::vector<FadeCurve>& fadeCurves();  // menu order
QString curveName(FadeCurve curve);          // "Linear", "Exponential", "Logarithmic", "S-Curve"
// The curve's height at u (0 left … 1 right); a falling curve is the rising one mirrored.
double curveHeight(FadeCurve curve, double u, bool rising);
// The button's drawing: 21 points in a box, 1 pt inset, y downward.
QPolygonF curvePoints(FadeCurve curve, bool rising, const QSizeF& box);
// The menu's 22 × 13 pt picture of a curve, in `color`, black when none is given.
QImage curveGlyph(FadeCurve curve, bool rising, std::optional<QColor> color, double scale = 1);

// ---- the button ---------------------------------------------------------------------------------------------

class CurveMenu : public QAbstractButton {
    Q_OBJECT
public:
    CurveMenu(FadeCurve selection, bool rising, bool active, std::function<void(FadeCurve)> onPick,
              QWidget* parent = nullptr);
    FadeCurve selection() const { return selection_; }
    bool active() const { return active_; }
    // The menu with the current curve's item ticked, and that item.
    static std::pair<QMenu*, QAction*> menu(FadeCurve selection, bool rising, std::function<void(FadeCurve)> onPick,
                                            QWidget* parent);
    // What choosing a curve in the menu does.
    void pick(FadeCurve curve);
    QSize sizeHint() const override { return {48, 26}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void popUp();
    FadeCurve selection_;
    bool rising_;
    bool active_;
    bool hovering_ = false;
    std::function<void(FadeCurve)> onPick_;
};

}  // namespace qf::inspector
