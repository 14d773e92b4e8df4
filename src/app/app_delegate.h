#pragma once

// The application's delegate: files handed over from outside wait here until
// a tab's editor model exists and then go to the workspace in one batch; the
// flag `launching` tells models that start-up is not over; the first launch
// gives the main window the whole screen; quitting asks the tabs first and
// then saves every one.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "editor/editor_model.h"

class QMenuBar;
class QWidget;

namespace qf {

class Defaults;
class EditorModel;
class Workspace;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(Defaults& defaults, QObject* parent = nullptr);
    ~AppDelegate() override;
    // The one delegate while it lives (not owned through here).
    static AppDelegate* shared();

    bool launching() const { return launching_; }
    bool openedAtLaunch() const { return openedAtLaunch_; }
    EditorModel* model() const { return model_; }
    // The active tab's model; every assignment passes queued files on.
    void setModel(EditorModel* model);

    // Files the system or a later start asks us to open.
    void openFiles(const QStringList& files);

    // After the windows exist: clears `launching` on a later turn, fills the
    // screen once per installation, and with `--dump-menu` prints `bar` 4 s later.
    void finishLaunching(const QStringList& arguments, QMenuBar* bar);
    // Gives a main window the screen's free area, once per installation.
    void fillScreen(QWidget* window);

    // Asks the workspace whether the app may quit; when it may, every tab is
    // saved, a requested reopen is started, and the event loop ends.
    bool requestQuit();
    // Quits without asking (a stop signal: shutdown, logout, a closed
    // terminal): every tab's unsaved work is written as at any quit, its
    // project file or its recovery copy, and the event loop ends. Once a
    // quit is under way, does nothing.
    void quitNow();
    // Quits as requestQuit does and then starts the app again. Nothing starts
    // when the quit is refused.
    void relaunch();

    // Where batches go: the workspace's open (tests record them instead).
    std::function<void(const QStringList&, bool atLaunch)> openInWorkspace;
    // Asked whether quitting may go ahead, and then to save everything.
    std::function<bool()> confirmQuit;
    std::function<void()> autosaveAll;
    // Told of every assigned model (the agents' server takes it).
    std::function<void(EditorModel*)> onModel;
    // Starts the new instance of a reopen (default: this program, detached).
    std::function<void()> startAgain;
    // Runs before the loop ends (the app closes its instance socket).
    std::function<void()> beforeQuit;

private:
    void flush();

    Defaults& defaults_;
    QStringList pending_;
    bool openedAtLaunch_ = false;
    bool launching_ = true;
    QPointer<EditorModel> model_;
    bool flushedOnce_ = false;
    bool relaunchRequested_ = false;
    bool quitting_ = false;
};

}  // namespace qf
