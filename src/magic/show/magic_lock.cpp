/*
 * Sorts presses, keys, wheel turns and gestures into pass, stop or blocked while Magic holds a
 * window, and swallows those that do not pass. The filter asks judge for the verdict; judge first
 * finds the top-level window the receiver belongs to, then looks at the key or the position. The
 * Magic button's place is looked up anew for each judgement, so no verdict depends on an earlier
 * event. The self-check hands made-up events to the same judge, so its line shows the rules the
 * filter applies.
 */
#include "magic/show/magic_lock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "magic/magic_anchors.h"

namespace qf::MagicLock {

namespace {

// An application filter can meet one press twice, first on the QWindow and then on the widget
// under the pointer, so both kinds of receiver have to lead to the same top-level widget. Other
// objects give null, and their events pass.
QWidget* windowOf(QObject* receiver) {
    if (auto* w = qobject_cast<QWidget*>(receiver)) return w->window();
    if (auto* handle = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle) return top;
    }
    return nullptr;
}

// A window that holds `window` back while it is up: an alert over it, or one
// over the whole application.
bool modalOver(const QWidget* shown, const QWidget* window) {
    if (!shown || shown == window) return false;
    switch (shown->windowModality()) {
    case Qt::ApplicationModal: return true;
    // Just the direct parent's window is compared: an alert opened from a second dialog belongs to
    // that dialog and does not count as held over the editor window.
    case Qt::WindowModal: return shown->parentWidget() && shown->parentWidget()->window() == window;
    case Qt::NonModal: return false;
    }
    return false;
}

bool escape(const QEvent* event) {
    // The type is tested before the cast, because only these events are QKeyEvent objects.
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

QPointF inWindow(QObject* receiver, const QMouseEvent& e, QWidget* window) {
    // A child widget reports positions from its own corner, so they are mapped up. A QWindow
    // receiver already reports them from the window's corner.
    if (auto* w = qobject_cast<QWidget*>(receiver); w && w != window) return w->mapTo(window, e.position());
    return e.position();
}

}  // namespace

QString name(Verdict verdict) {
    switch (verdict) {
    case Verdict::pass: return QStringLiteral("pass");
    case Verdict::stop: return QStringLiteral("stop");
    case Verdict::blocked: return QStringLiteral("blocked");
    }
    return {};
}

bool judged(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
        return true;
    // Moves and releases end up here, so they reach the widgets even after a press that was
    // swallowed.
    default:
        return false;
    }
}

namespace {
bool modifierAlone(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}
}  // namespace

Verdict judge(QObject* receiver, QEvent* event, QWidget* window, bool allowSpace) {
    // A null window lets everything through. This is how disarm takes effect, and also what
    // happens once the window is destroyed, since the filter holds it in a QPointer.
    if (!window || !judged(event)) return Verdict::pass;
    if (QWidget* shown = windowOf(receiver); shown != window) {
        // Escape still stops Magic from an alert held over the window.
        return escape(event) && modalOver(shown, window) ? Verdict::stop : Verdict::pass;
    }
    const std::optional<QRect> button = MagicAnchors::rect(QStringLiteral("magicButton"));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& e = static_cast<const QMouseEvent&>(*event);
        if (e.button() != Qt::LeftButton) return Verdict::blocked;
        const QPointF p = inWindow(receiver, e, window);
        // The button is tested before the top strip, so a button reaching into those 50 points
        // still stops Magic.
        if (button && QRectF(*button).contains(p)) return Verdict::stop;
        if (p.y() < 50) {
            // With the button's left edge at 900, a press at (300, 15) passes and one at (1000,
            // 15) is blocked. Without an anchor, a window 1200 wide puts the limit at 1000.
            const double limit = button ? button->left() : window->width() - 200;
            return p.x() < limit ? Verdict::pass : Verdict::blocked;
        }
        return Verdict::blocked;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto& e = static_cast<const QKeyEvent&>(*event);
        if (e.key() == Qt::Key_Escape) return Verdict::stop;
        // The mask drops flags such as the keypad's, which would upset the equality tests below.
        // Extra modifiers still count: Ctrl+Shift+Q is not plain Ctrl and is blocked.
        const Qt::KeyboardModifiers mods =
            e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods == Qt::ControlModifier && (e.key() == Qt::Key_Q || e.key() == Qt::Key_H || e.key() == Qt::Key_M))
            return Verdict::pass;
        if (allowSpace && e.key() == Qt::Key_Space && mods == Qt::NoModifier) return Verdict::pass;
        return Verdict::blocked;
    }
    default:
        return Verdict::blocked;
    }
}

Filter::Filter(QWidget* window, bool allowSpace, std::function<void()> stop, std::function<void()> blocked)
    : window_(window), allowSpace_(allowSpace), stop_(std::move(stop)), blocked_(std::move(blocked)) {
    if (qApp) qApp->installEventFilter(this);
}

Filter::~Filter() {
    if (qApp) qApp->removeEventFilter(this);
}

bool Filter::eventFilter(QObject* watched, QEvent* event) {
    if (!judged(event)) return false;
    const Verdict verdict = judge(watched, event, window_, allowSpace_);
    if (verdict == Verdict::pass) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, no shortcut fires; the key press comes next and is judged on its own.
        event->accept();
        return true;
    }
    // A modifier going down is held back like any key, but only changes the
    // modifiers: it is no input to point out. The callbacks may end the work
    // this filter belongs to: take them first.
    if (verdict == Verdict::blocked && modifierAlone(event)) return true;
    const auto act = verdict == Verdict::stop ? stop_ : blocked_;
    // An empty callback is allowed; the event is swallowed all the same.
    if (act) act();
    return true;
}

QString selfCheck(QWidget* window) {
    if (!window) return QStringLiteral("MAGIC LOCK no window");
    // Without an anchor this is an empty rectangle at the origin, so the Magic button click lands
    // at (0, 0) in the top strip and reads "pass" in a window wider than 200.
    const QRectF button = QRectF(MagicAnchors::rect(QStringLiteral("magicButton")).value_or(QRect()));
    const double w = window->width(), h = window->height();
    struct Click {
        const char* label;
        QPointF at;
    };
    struct Key {
        const char* label;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    // The points are those of a window measured from its bottom edge, turned
    // into Qt's top-left coordinates.
    const Click clicks[] = {
        {"click timeline", {w * 0.5, h - 120}},
        {"click viewer", {w * 0.5, h * 0.5}},
        {"click Magic button", button.center()},
        {"click Export", {button.right() + 40, button.center().y()}},
        {"click title strip", {300, 15}},
    };
    const Key keys[] = {
        {"space", Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier},
        {"delete", Qt::Key_Backspace, QString(QChar(0x7f)), Qt::NoModifier},
        {"cmd-z", Qt::Key_Z, QStringLiteral("z"), Qt::ControlModifier},
        {"cmd-q", Qt::Key_Q, QStringLiteral("q"), Qt::ControlModifier},
        {"esc", Qt::Key_Escape, QString(QChar(0x1b)), Qt::NoModifier},
    };
    QStringList items;
    for (const Click& c : clicks) {
        QMouseEvent e(QEvent::MouseButtonPress, c.at, window->mapToGlobal(c.at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        items << QString::fromLatin1(c.label) + ": " + name(judge(window, &e, window, true));
    }
    for (const Key& k : keys) {
        QKeyEvent e(QEvent::KeyPress, k.key, k.modifiers, k.text);
        items << QString::fromLatin1(k.label) + ": " + name(judge(window, &e, window, true));
    }
    return QStringLiteral("MAGIC LOCK ") + items.join(QStringLiteral(", "));
}

}  // namespace qf::MagicLock
