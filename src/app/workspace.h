#pragma once

// The project tabs of the main window: one editor model per tab, one of them
// active. It re-sends every change notice of the active model as its own
// `changed`, so menus and views that watch only the workspace follow the tab
// in front. This is the least the shell needs today (tabs, the active one,
// stepping, closing, the quit confirmation); remembered tab slots and the tab
// strip build on it.

#include <functional>
#include <memory>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "editor/editor_environment.h"

namespace qf {

class EditorModel;

class Workspace : public QObject {
    Q_OBJECT
public:
    // Makes the first tab at once. `environment` is handed to every model.
    explicit Workspace(EditorEnvironment environment, QObject* parent = nullptr);
    ~Workspace() override;

    // The process-wide workspace on the standard environment, made on first use.
    static Workspace& shared();
    static bool exists();

    std::vector<EditorModel*> tabs() const;
    EditorModel& active() const { return *active_; }
    int activeIndex() const;

    // A new tab right after the active one, selected.
    EditorModel& newTab();
    void select(EditorModel& model);
    // Closes a tab after its close confirmation; the last tab is emptied
    // instead of removed. False when the user kept it.
    bool close(EditorModel& model);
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

    // Called with the active model each time it is assigned (the app hands it
    // to the delegate, which gives it to the agents' server).
    std::function<void(EditorModel*)> onActiveAssigned;

signals:
    void tabsChanged();
    void activeChanged();
    // Any change: tabs, the active tab, or a change notice of the active model.
    void changed();

private:
    void watchActive();
    void assignActive(EditorModel* model);

    EditorEnvironment environment_;
    std::vector<std::unique_ptr<EditorModel>> tabs_;
    EditorModel* active_ = nullptr;
    QMetaObject::Connection activeWatch_;
};

}  // namespace qf
