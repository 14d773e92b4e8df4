#include "magic/show/magic_lock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "magic/magic_anchors.h"

namespace qf::MagicLock {

namespace {

QWidget* windowOf(QObject* receiver) {
    if (auto* w = qobject_cast<QWidget*>(receiver)) return w->window();
    if (auto* handle = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle) return top;
    }
    return nullptr;
}

QPointF inWindow(QObject* receiver, const QMouseEvent& e, QWidget* window) {
    if (auto* w = qobject_cast<QWidget*>(receiver); w && w != window) return w->mapTo(window, e.position());
    return e.position();
}

}  // namespace

bool judged(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

Verdict judge(QObject* receiver, QEvent* event, QWidget* window, bool allowSpace) {
    if (!window || !judged(event) || windowOf(receiver) != window) return Verdict::pass;
    const std::optional<QRect> button = MagicAnchors::rect(QStringLiteral("magicButton"));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& e = static_cast<const QMouseEvent&>(*event);
        if (e.button() != Qt::LeftButton) return Verdict::blocked;
        const QPointF p = inWindow(receiver, e, window);
        if (button && QRectF(*button).contains(p)) return Verdict::stop;
        if (p.y() < 50) {
            const double limit = button ? button->left() : window->width() - 200;
            return p.x() < limit ? Verdict::pass : Verdict::blocked;
        }
        return Verdict::blocked;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto& e = static_cast<const QKeyEvent&>(*event);
        if (e.key() == Qt::Key_Escape) return Verdict::stop;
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

}  // namespace qf::MagicLock
