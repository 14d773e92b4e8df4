#pragma once

// The show's arithmetic, kept apart from its widgets so it is tested without
// a display: easing, the cursors' curves, the level line, the card knobs, the
// backdrop and parked-cursor fades, and the change from window to overlay
// coordinates.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "magic/core/magic_edit.h"

namespace qf::show {

// 1 − (1 − u)³, held to 0…1.
double outCubic(double u);
// 4u³ below 0.5, 1 − (2 − 2u)³ ÷ 2 up to 1, held to 0…1.
double inOutCubic(double u);
// The quadratic curve from p0 over c to p1.
QPointF bezier(QPointF p0, QPointF c, QPointF p1, double u);
// The control point of a cursor's leg from p0 to p1: the first leg of an
// agent leaves its spawn point turned by its angle, later legs bend a little
// to one side; both stay inside the window.
QPointF controlPoint(QPointF p0, QPointF p1, bool firstLeg, double angle, QSizeF window);
// Keeps a point 12 points inside the sides and bottom and 40 below the top.
QPointF clampToWindow(QPointF c, QSizeF window);

// Window rectangles and points are already top-left and y-down, the way the
// overlay draws: the change of coordinates is the identity. Kept as the one
// place to change if a window ever reports y upwards.
QRectF toOverlay(const QRectF& windowRect);
QPointF toOverlay(const QPointF& windowPoint);

// The y of a level in dB on a clip's rectangle: 0 dB 0.3 of the height below
// the top, +12 dB at 0.1, −60 dB at 0.92.
double gainY(const QRectF& clip, double db);

// The cards' slider track: 84 points in, 130 short of the card's width.
double knobX(MagicGradeKey key, double value, double cardWidth);
// The filled part of a slider from its zero point to the value.
QRectF knobFill(MagicGradeKey key, double value, double cardWidth, double rowY);
// "+1.50" for exposure, "+10" / "-100" for contrast and saturation.
QString gradeValueText(MagicGradeKey key, double value);

// The backdrop over the inspector during (s, e): 0.15 s in, 0.15 s out.
double backdropOpacity(double t, double s, double e);
// "", "1 clip", "3 clips".
QString clipCount(int n);
// A parked cursor: full for 12 s after parking, gone over the next half second.
double parkedOpacity(double age);

}  // namespace qf::show
