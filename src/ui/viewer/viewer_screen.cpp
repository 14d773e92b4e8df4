#include "ui/viewer/viewer_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace qf::viewer {

ViewerScreen& ViewerScreen::shared() {
    static ViewerScreen screen;
    return screen;
}

void ViewerScreen::enter(QWidget& window, const ToolbarSwitch& toolbar) {
    // Already on the window system's full screen (and not by us): only the
    // toolbar goes; nothing is saved.
    if (window.isFullScreen() && !before_) {
        if (toolbar) toolbar(false);
        return;
    }
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Entering again keeps what the first entry saved: the stretched window
    // is not the state to return to.
    if (!before_) before_ = Before{window.geometry(), window.windowState()};
    if (toolbar) toolbar(false);
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    window.show();
}

void ViewerScreen::exit(QWidget& window, const ToolbarSwitch& toolbar) {
    if (!before_) {
        if (toolbar) toolbar(true);
        return;
    }
    const Before saved = *before_;
    before_.reset();
    window.setWindowState(saved.state);
    if (!(saved.state & (Qt::WindowMaximized | Qt::WindowFullScreen))) window.setGeometry(saved.frame);
    window.show();
    if (toolbar) toolbar(true);
}

}  // namespace qf::viewer
