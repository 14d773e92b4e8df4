#pragma once

// The two windows: the main window (identifier "main") with its root view,
// and the settings window. The panels of the editor arrive in their own
// time; the root lays out the areas they will fill.

#include <functional>

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace qf {

class AppDelegate;
class IconButton;
class Workspace;

inline constexpr int kMainMinWidth = 1080;
inline constexpr int kMainMinHeight = 680;
inline constexpr int kMainDefaultWidth = 1480;
inline constexpr int kMainDefaultHeight = 940;

// The root of the main window: a toolbar row over the library, viewer and
// timeline areas, divided by splitters.
class WindowRoot : public QWidget {
    Q_OBJECT
public:
    explicit WindowRoot(Workspace& workspace, QWidget* parent = nullptr);

    int libraryWidth() const { return libraryWidth_; }
    int timelineHeight() const { return timelineHeight_; }
    // The library column and timeline height from a splitter's window position,
    // kept within the window's room for the other panes.
    static int clampedLibraryWidth(double x, int windowWidth);
    static int clampedTimelineHeight(double y, int windowHeight);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void layoutAreas();

    Workspace& workspace_;
    QWidget* toolbar_ = nullptr;
    IconButton* selectTool_ = nullptr;
    IconButton* cutTool_ = nullptr;
    QWidget* library_ = nullptr;
    QWidget* viewer_ = nullptr;
    QWidget* timeline_ = nullptr;
    QWidget* columnSplitter_ = nullptr;
    QWidget* rowSplitter_ = nullptr;
    int libraryWidth_ = 320;
    int timelineHeight_ = 320;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Workspace& workspace, QWidget* parent = nullptr);
    WindowRoot& root() { return *root_; }
    // Asked before the window closes; false keeps it open.
    std::function<bool()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Workspace& workspace_;
    WindowRoot* root_;
};

// The settings window; its General page holds the language switch.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(std::function<void()> relaunch, QWidget* parent = nullptr);
};

}  // namespace qf
