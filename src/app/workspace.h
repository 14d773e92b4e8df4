#pragma once

// The project tabs of the main window: one editor model per tab, one of them
// active. It re-sends every change notice of the active model as its own
// `changed`, so menus and views that watch only the workspace follow the tab
// in front. Each tab has a slot name that keys its own settings (last project,
// recovery file); the slots and the shown one are remembered between launches
// in "tabSlots" and "activeTab", except in the developer modes.

#include <functional>
#include <memory>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "editor/editor_environment.h"

namespace qf {

class Defaults;
class Scheduler;
class EditorModel;

class Workspace : public QObject {
    Q_OBJECT
public:
    // Makes the remembered tabs (or one tab on the empty slot) at once.
    // `environment` is handed to every model.
    explicit Workspace(EditorEnvironment environment, QObject* parent = nullptr);
    ~Workspace() override;

    // The process-wide workspace on the standard environment, made on first use.
    static Workspace& shared();
    static bool exists();
    // The process arguments the models were handed.
    const QStringList& arguments() const { return environment_.arguments; }

    std::vector<EditorModel*> tabs() const;
    EditorModel& active() const { return *active_; }
    int activeIndex() const;

    // A new tab right after the active one, selected.
    EditorModel& newTab();
    void select(EditorModel& model);
    // Closes a tab after its close confirmation; the last tab is emptied
    // instead of removed. False when the user kept it.
    bool close(EditorModel& model);
    // Closes every tab but `keep`, each asked on its own.
    void closeOthers(EditorModel& keep);
    // Closes a frontmost window other than the main one when it can be closed,
    // else the active tab.
    void closeActive();
    // Selects the tab `offset` away from the active one, wrapping.
    void step(int offset);
    // Shows a project file: its tab, else the active blank tab, else a new tab.
    void open(const QString& path);
    // Files handed over from outside, opened on the next turn of the main loop:
    // project files in tabs, other files imported into the active project.
    void openFromOutside(const QStringList& paths, bool atLaunch);
    // Asks the tabs, the active one first, whether the app may quit.
    bool confirmQuit();
    void autosaveAll();

    bool persists() const { return persists_; }
    // Whether a Magic run or show is under way: tab changes wait for it.
    std::function<bool()> magicWorking;

    // Called with the active model each time it is assigned (the app hands it
    // to the delegate, which gives it to the agents' server).
    std::function<void(EditorModel*)> onActiveAssigned;

signals:
    void tabsChanged();
    void activeChanged();
    // Any change: tabs, the active tab, or a change notice of the active model.
    void changed();

private:
    bool isMagicWorking() const { return magicWorking && magicWorking(); }
    int indexOf(const EditorModel* model) const;
    QString freshSlot() const;
    // The file a tab stands for: its remembered project while it has not
    // reopened it yet, else its open file; canonical, so links match.
    QString pathOf(const EditorModel& model) const;
    void remember();
    void waitThenRoute(const QStringList& paths, bool atLaunch, int checks);
    void routeOutsideFiles(const QStringList& paths, bool atLaunch);
    Scheduler& scheduler() const;
    void watchActive();
    void assignActive(EditorModel* model);

    EditorEnvironment environment_;
    Defaults& defaults_;
    bool persists_ = true;
    std::vector<std::unique_ptr<EditorModel>> tabs_;
    EditorModel* active_ = nullptr;
    QMetaObject::Connection activeWatch_;
};

}  // namespace qf
