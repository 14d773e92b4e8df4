#pragma once

// The arithmetic and texts of a clip drawn on the timeline, apart from the
// painting: the body inside its band, the label with its notes, the grade
// badge's text, the fade curves and the gain line.

#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "model/clip.h"
#include "model/media_asset.h"

namespace qf::timeline {

// The body inside the clip's band: 2 points off the top and bottom, and a
// hairline off each side (half the width on a clip under 2 points).
QRectF clipBody(const QRectF& band);
// The body's corner radius.
double clipCornerRadius(const QRectF& body);

// The clip's name as its label shows it, followed by its notes (freeze or
// speed, reversed, gain of a sound clip). `ghostLabel` names a file being
// dropped that is not in the library yet.
std::string clipLabel(const Clip& clip, const MediaAsset* asset, bool isGhost, const std::optional<std::string>& ghostLabel);

// The colour adjustments a clip's badge shows; none when it has none.
struct GradeBadge {
    std::string text;  // the look's name, a LUT file's name, or "Graded"
    bool off = false;  // nothing of it is in force: drawn dimmed and struck through
};
std::optional<GradeBadge> gradeBadge(const Clip& clip);

// The fade curve at t in 0…1 (0 at the clip's edge, 1 at the fade's end).
double fadeCurve(std::optional<FadeCurve> curve, double t);
// The 25 points of a fade's curve in the body: from the bottom corner at the
// clip's edge to the top at the fade's end; none when the fade is under half
// a point on screen.
std::vector<QPointF> fadePoints(const Clip& clip, const QRectF& body, bool fadeIn, double pps);

// The y of the drawn gain line: the hit test's line rounded to a whole point
// plus half a point, so a 1-point line lies on pixels.
double drawnGainY(double gainDB, const QRectF& body);

}  // namespace qf::timeline
