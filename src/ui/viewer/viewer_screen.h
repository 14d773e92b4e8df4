#pragma once

// The full-screen viewer: the editor window on the window system's own full
// screen, its toolbar hidden, showing the viewer alone (the window layout
// does that while the model's viewerOnly is on). Entering saves the window's
// state and frame; leaving restores them and shows the toolbar again.
// A window that was already full screen only hides and shows its toolbar.

#include <functional>
#include <optional>

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace qf::viewer {

class ViewerScreen {
public:
    // How the window's toolbar is shown and hidden (the window supplies it).
    using ToolbarSwitch = std::function<void(bool shown)>;

    // The one set of saved state for the whole application: only one window
    // is in this mode at a time.
    static ViewerScreen& shared();
    ViewerScreen() = default;

    void enter(QWidget& window, const ToolbarSwitch& toolbar);
    void exit(QWidget& window, const ToolbarSwitch& toolbar);

    // What `enter` saved; none when nothing is to be restored.
    struct Before {
        QRect frame;
        Qt::WindowStates state;
    };
    const std::optional<Before>& before() const { return before_; }

private:
    std::optional<Before> before_;
};

}  // namespace qf::viewer
