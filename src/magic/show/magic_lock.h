#pragma once

// What the user's own input does while Magic works on the editor window: it
// goes through, stops Magic, or is held back. `judge` is pure: it reads only
// the event, the window and the Magic button's anchor. `Filter` applies the
// verdicts to the application's events while Magic works.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;

namespace qf::MagicLock {

enum class Verdict { pass, stop, blocked };

// "pass", "stop", "blocked".
QString name(Verdict verdict);

// The verdict on `event` sent to `receiver` (a widget or a window) while
// Magic works on `window`. Input to any other window passes, except Escape
// sent to a window held modal over it (an alert), which stops. In the window:
// a left press on the Magic button stops; one in the top 50 points left of
// the button passes (window buttons, tabs); Escape stops; Ctrl+Q, Ctrl+H and
// Ctrl+M pass, Space too when `allowSpace`; every other press, key, wheel or
// gesture is held back. Key shortcuts are judged at their override, the
// moment menu shortcuts would fire, like the key itself.
Verdict judge(QObject* receiver, QEvent* event, QWidget* window, bool allowSpace);

// Whether the event is one the lock judges at all: presses, keys, their
// shortcut overrides, wheels and gestures.
bool judged(const QEvent* event);

// Holds input back for as long as it lives: an application event filter, so
// it sees every press and key before any widget, menu shortcut or key
// dispatch of the window does (the newest application filter runs first). A
// stop runs `stop` and swallows the event; a held-back event runs `blocked`
// and is swallowed (a modifier key going down without a nudge). A shortcut override that is not passed is accepted and
// swallowed, so no menu shortcut fires and the key press that follows is
// judged in turn (only that one runs `stop` or `blocked`).
class Filter final : public QObject {
public:
    Filter(QWidget* window, bool allowSpace, std::function<void()> stop, std::function<void()> blocked);
    ~Filter() override;
    // Lets everything through from now on (the filter may be the one calling).
    void disarm() { window_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool allowSpace_;
    std::function<void()> stop_, blocked_;
};

// The developer check: ten typical events built in `window` (clicks on the
// timeline, the viewer, the Magic button, right of it and in the title
// strip; Space, Backspace, Ctrl+Z, Ctrl+Q and Escape), each only judged, as
// one line "MAGIC LOCK click timeline: blocked, …" without a line feed.
QString selfCheck(QWidget* window);

}  // namespace qf::MagicLock
