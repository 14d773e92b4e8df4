#pragma once

// The main window's size and place, kept between launches under
// "mainWindowFrame" in the settings: written when the program quits, put
// back when the window is next made, moved onto a screen that is there.

#include <optional>
#include <vector>

#include <QRect>
#include <nlohmann/json.hpp>

class QWidget;

namespace qf {

class Defaults;

inline constexpr const char* kWindowFrameKey = "mainWindowFrame";

struct WindowFrame {
    QRect rect;  // the window's normal (not maximised, not full-screen) geometry
    bool maximized = false;

    bool operator==(const WindowFrame&) const = default;
};

nlohmann::json frameRecord(const WindowFrame& frame);
// None for a record that is missing, malformed or smaller than one pixel.
std::optional<WindowFrame> frameFromRecord(const nlohmann::json& record);

// Where a window kept at `stored` goes on screens with the given available
// areas (the first is the primary one): on the screen it overlaps most,
// else on the primary one; no larger than that screen (nor smaller than
// `minimum`), and moved inside it. Unchanged when it already fits.
QRect placeOnScreens(const QRect& stored, const std::vector<QRect>& screens, const QSize& minimum);

// Writes the window's frame to `defaults`.
void rememberWindowFrame(const QWidget& window, Defaults& defaults);
// Gives the window its kept frame; false when none is kept (or no screen
// is there to put it on).
bool restoreWindowFrame(QWidget& window, const Defaults& defaults);

}  // namespace qf
