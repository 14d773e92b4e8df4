/*
 * Turns a window's geometry into a JSON record in the settings and back. rememberWindowFrame()
 * stores what frameRecord() builds; restoreWindowFrame() reads it through frameFromRecord(), fits
 * it with placeOnScreens() and applies it. When there is nothing usable to store or restore, the
 * kept record or the window is left as it was.
 */
#include "app/window_frame.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/core/defaults.h"

namespace qf {

nlohmann::json frameRecord(const WindowFrame& frame) {
    return {{"x", frame.rect.x()},
            {"y", frame.rect.y()},
            {"width", frame.rect.width()},
            {"height", frame.rect.height()},
            {"maximized", frame.maximized}};
}

std::optional<WindowFrame> frameFromRecord(const nlohmann::json& record) {
    if (!record.is_object()) return std::nullopt;
    for (const char* key : {"x", "y", "width", "height"})
        if (!record.contains(key) || !record[key].is_number_integer()) return std::nullopt;
    const QRect rect(record["x"].get<int>(), record["y"].get<int>(), record["width"].get<int>(),
                     record["height"].get<int>());
    if (rect.width() < 1 || rect.height() < 1) return std::nullopt;
    // A missing or non-boolean flag reads as not maximised, whereas a bad coordinate refuses the
    // whole record.
    const bool maximized = record.contains("maximized") && record["maximized"].is_boolean() &&
                           record["maximized"].get<bool>();
    return WindowFrame{rect, maximized};
}

QRect placeOnScreens(const QRect& stored, const std::vector<QRect>& screens, const QSize& minimum) {
    if (screens.empty()) return stored;
    // The screen it was on, or the primary one when that screen is gone.
    QRect screen = screens.front();
    // Only a larger overlap replaces the choice, so a tie keeps the earlier screen and no overlap
    // keeps the primary one.
    long long best = 0;
    for (const QRect& s : screens) {
        const QRect common = s.intersected(stored);
        const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (area > best) {
            best = area;
            screen = s;
        }
    }
    // The minimum is applied last, so it wins over the screen's size.
    const QSize size = stored.size().boundedTo(screen.size()).expandedTo(minimum);
    // On a screen spanning 0 to 1919, a window 800 wide at x 1800 would end at 2599; it is moved
    // to end at 1919 and so starts at 1120.
    QRect placed(stored.topLeft(), size);
    // Inside the screen, its top left corner first (the title bar stays reachable).
    placed.moveRight(std::min(placed.right(), screen.right()));
    placed.moveBottom(std::min(placed.bottom(), screen.bottom()));
    placed.moveLeft(std::max(placed.left(), screen.left()));
    placed.moveTop(std::max(placed.top(), screen.top()));
    return placed;
}

void rememberWindowFrame(const QWidget& window, Defaults& defaults) {
    // A maximised or full-screen window keeps the frame it comes back to.
    const bool normal = !window.isMaximized() && !window.isFullScreen();
    const QRect rect = normal ? window.geometry() : window.normalGeometry();
    // Storing an empty rectangle would replace a usable record with one that frameFromRecord()
    // refuses.
    if (rect.isEmpty()) return;
    defaults.set(kWindowFrameKey, frameRecord({rect, window.isMaximized()}));
}

bool restoreWindowFrame(QWidget& window, const Defaults& defaults) {
    const auto stored = defaults.value(kWindowFrameKey);
    const auto frame = stored ? frameFromRecord(*stored) : std::nullopt;
    if (!frame) return false;
    std::vector<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) screens.push_back(s->availableGeometry());
    if (screens.empty()) return false;
    window.setGeometry(placeOnScreens(frame->rect, screens, window.minimumSize()));
    // The geometry is set before this, so that the window has its kept frame to return to from the
    // maximised state.
    if (frame->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

}  // namespace qf
