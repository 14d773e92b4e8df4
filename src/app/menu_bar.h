#pragma once

// The menu bar: the application menu, File, Edit, Clip, Mark, View, Window and Help,
// wired to the active tab's editor model. It watches only the workspace and
// the shortcut table and is built again after each change they announce, so
// titles, enabled states, check marks and key equivalents follow the tab in
// front. Every action looks up the active model when it runs.

#include <functional>

#include <QObject>
#include <QStringList>

#include "ui/look/rebuild_pace.h"

class QMenu;
class QMenuBar;

namespace qf {

class ShortcutStore;
class Workspace;

// What the menus ask of the application around them.
struct MenuHooks {
    std::function<void()> about;
    std::function<void()> checkForUpdates;
    std::function<void()> settings;
    std::function<void()> quit;
};

class MenuBar : public QObject {
    Q_OBJECT
public:
    MenuBar(QMenuBar& bar, Workspace& workspace, ShortcutStore& keys, MenuHooks hooks, QObject* parent = nullptr);

    // Builds the menus now from the current state.
    void rebuild();
    // Builds them on the next turn of the main loop; many changes, one build.
    void scheduleRebuild();

private:
    void rebuildWhenClosed();

    QMenuBar& bar_;
    Workspace& workspace_;
    ShortcutStore& keys_;
    MenuHooks hooks_;
    bool pending_ = false;
    // While the tab imports, the menus are built a few times a second, not once per file.
    RebuildPace pace_{this, [this] { rebuildWhenClosed(); }};
};

// One "MENU" line per menu and one indented line per item: title, key
// equivalent and modifier mask in brackets, the action's name ("-" for none),
// and " (off)" for a disabled item.
QStringList dumpMenu(const QMenuBar& bar);

// No separator at either end of a menu and never two in a row.
void tidyMenu(QMenu& menu);

}  // namespace qf
