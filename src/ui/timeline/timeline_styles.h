#pragma once

// The canvas's text styles and the marker tint colours, shared by the draw
// pass, the ruler and the marker panel.

#include <QColor>
#include <QFont>

#include "model/marker.h"

namespace qf::timeline {

struct TextStyle {
    QFont font;
    QColor color;
    bool shadow = false;  // black at 0.8, blur 2.5, half a point down
};

// Clip labels: 10.5 pt semibold, white at 0.95, with a shadow.
const TextStyle& labelStyle();
// The drag bubble: monospaced digits, 10.5 pt semibold, white.
const TextStyle& bubbleStyle();
// The time readout: monospaced digits, 10 pt medium, white.
const TextStyle& readoutStyle();
// Caption block text: 10.5 pt medium, white at 0.92.
TextStyle captionStyle();
// The empty-timeline hint, in the look's hint colour (made on each use so it
// follows a change of look).
TextStyle hintStyle();

// The opaque colour of a marker's tint.
QColor markerTint(Marker::Tint tint);

}  // namespace qf::timeline
