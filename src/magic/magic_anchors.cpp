/*
 * Keeps, for each key, a list of widgets in the order they were last registered, and finds where
 * the newest visible one sits. An anchor registers its widget when built and again on each show
 * event, which moves the widget to the end of its list. The lookup walks back from that end, so
 * among widgets sharing a key the one shown last wins.
 */
#include "magic/magic_anchors.h"

#include <map>
#include <vector>

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qf {

namespace {
std::map<QString, std::vector<QPointer<QWidget>>>& views() {
    static std::map<QString, std::vector<QPointer<QWidget>>> registry;
    return registry;
}
}  // namespace

namespace MagicAnchors {

void registerView(QWidget* view, const QString& key) {
    if (key.isEmpty() || !view) return;
    std::vector<QPointer<QWidget>>& list = views()[key];
    std::vector<QPointer<QWidget>> kept;
    // Rebuilding drops deleted widgets, whose QPointer has turned null, and the view's own older
    // entry, so a widget is listed at most once per key.
    for (const auto& entry : list)
        if (entry && entry != view) kept.push_back(entry);
    kept.emplace_back(view);
    list = std::move(kept);
}

std::optional<QRect> rect(const QString& key) {
    const auto found = views().find(key);
    if (found == views().end()) return std::nullopt;
    const auto& list = found->second;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        QWidget* view = *it;
        // isVisible() is false when the widget or any ancestor is hidden,
        // or when its window is not shown.
        if (!view || !view->isVisible()) continue;
        return QRect(view->mapTo(view->window(), QPoint(0, 0)), view->size());
    }
    return std::nullopt;
}

}  // namespace MagicAnchors

// The element is the parent, so the anchor is deleted with it; it must not be null.
MagicAnchor::MagicAnchor(QString key, QWidget* element) : QObject(element), key_(std::move(key)) {
    element->installEventFilter(this);
    MagicAnchors::registerView(element, key_);
}

bool MagicAnchor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) MagicAnchors::registerView(static_cast<QWidget*>(watched), key_);
    // The base returns false, so the event still reaches the element.
    return QObject::eventFilter(watched, event);
}

}  // namespace qf
