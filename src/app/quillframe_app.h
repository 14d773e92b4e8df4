#pragma once

// The application: tries the launch modes in their order, then builds the
// main and settings windows, the menu bar and the delegate, and runs the
// event loop.

#include <memory>

#include <QStringList>

namespace qf {

class AppDelegate;
class InstanceChannel;
class MainWindow;
class MenuBar;
class QtPresenter;
class SettingsWindow;
class Workspace;
struct LaunchModes;

class QuillframeApp {
public:
    QuillframeApp();
    ~QuillframeApp();

    // The process entry's work: returns the exit status.
    int run(int& argc, char** argv);
    // The same with the launch modes given (tests pass fakes).
    int run(int& argc, char** argv, const LaunchModes& modes);

    // Builds the windows and the menu bar in the running application (the
    // tests' entry as well). Files among `arguments` are opened.
    void buildScenes(const QStringList& arguments);
    void showSettings();

    MainWindow* mainWindow() const { return main_.get(); }
    MenuBar* menuBar() const { return menus_.get(); }
    AppDelegate* delegate() const { return delegate_.get(); }

private:
    std::unique_ptr<QtPresenter> presenter_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<InstanceChannel> channel_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<MenuBar> menus_;
    bool developerModeRunning_ = false;
};

// The files among the command-line arguments: every argument after the program
// that does not begin with "--" and names an existing file; none under "--open",
// whose chain reads its own files.
QStringList fileArguments(const QStringList& arguments);

}  // namespace qf
