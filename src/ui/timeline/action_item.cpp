#include "ui/timeline/action_item.h"

#include <QCoreApplication>

namespace qf {

QString ActionItem::localized(const QString& english) {
    const QByteArray key = english.toUtf8();
    return QCoreApplication::translate("Menus", key.constData());
}

ActionItem::ActionItem(const QString& title, bool enabled, bool checked, std::function<void()> handler,
                       QObject* parent)
    : QAction(localized(title), parent), handler_(std::move(handler)) {
    setEnabled(enabled);
    // Only a marked item shows a check; the others leave the column empty.
    setCheckable(checked);
    setChecked(checked);
    connect(this, &QAction::triggered, this, [this] {
        if (handler_) handler_();
    });
}

}  // namespace qf
