#pragma once

// What the user's own input does while Magic works on the editor window: it
// goes through, stops Magic, or is held back. Pure: it reads only the event,
// the window and the Magic button's anchor.

#include <QObject>

class QEvent;
class QWidget;

namespace qf::MagicLock {

enum class Verdict { pass, stop, blocked };

// The verdict on `event` sent to `receiver` (a widget or a window) while
// Magic works on `window`. Input to any other window passes. In the window:
// a left press on the Magic button stops; one in the top 50 points left of
// the button passes (window buttons, tabs); Escape stops; Ctrl+Q, Ctrl+H and
// Ctrl+M pass, Space too when `allowSpace`; every other press, key, wheel or
// gesture is held back. Key shortcuts are judged at their override, the
// moment menu shortcuts would fire, like the key itself.
Verdict judge(QObject* receiver, QEvent* event, QWidget* window, bool allowSpace);

// Whether the event is one the lock judges at all.
bool judged(const QEvent* event);

}  // namespace qf::MagicLock
