/*
 * Supplies the fonts and colours the canvas paints with. The label, bubble and readout styles are
 * built on the first call and shared by reference from then on, while the caption and hint styles
 * are built anew on each call.
 */
#include "ui/timeline/timeline_styles.h"

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf::timeline {

const TextStyle& labelStyle() {
    static const TextStyle style{pointFont(10.5, QFont::DemiBold), QColor::fromRgbF(1, 1, 1, 0.95f), true};
    return style;
}

const TextStyle& bubbleStyle() {
    static const TextStyle style{pointFont(10.5, QFont::DemiBold), Qt::white, false};
    return style;
}

const TextStyle& readoutStyle() {
    static const TextStyle style{pointFont(10, QFont::Medium), Qt::white, false};
    return style;
}

TextStyle captionStyle() { return {pointFont(10.5, QFont::Medium), QColor::fromRgbF(1, 1, 1, 0.92f), false}; }

TextStyle hintStyle() { return {pointFont(11.5, QFont::Normal), Theme::hint(), false}; }

QColor markerTint(Marker::Tint tint) {
    switch (tint) {
        case Marker::Tint::white: return colorOf(0xededea);
        case Marker::Tint::yellow: return colorOf(0xf2b33d);
        case Marker::Tint::green: return colorOf(0x6cc08b);
        case Marker::Tint::blue: return colorOf(0x5b9bf0);
        case Marker::Tint::purple: return colorOf(0xb07cf0);
        case Marker::Tint::red: return colorOf(0xf0503c);
    }
    // Reached by a value that matches no case above; it gets the same colour as white.
    return colorOf(0xededea);
}

}  // namespace qf::timeline
