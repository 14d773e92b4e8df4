#pragma once

// A menu item that carries its own handler. Every context menu of the
// program builds its items this way: the title is translated (the English
// text is the key and the fallback), the enabled and marked states are
// set once, and choosing the item runs the handler.

#include <functional>

#include <QAction>
#include <QString>

namespace qf {

class ActionItem : public QAction {
    Q_OBJECT
public:
    ActionItem(const QString& title, bool enabled, bool checked, std::function<void()> handler,
               QObject* parent = nullptr);

    // The title as shown: the translation of `english`, itself when none.
    static QString localized(const QString& english);

private:
    std::function<void()> handler_;
};

}  // namespace qf
