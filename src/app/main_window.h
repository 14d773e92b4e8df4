#pragma once

// The two windows: the main window (identifier "main") with its root view,
// and the settings window. The panels of the editor arrive in their own
// time; the root lays out the areas they will fill.

#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include "app/drop_router.h"

namespace qf {

class AppDelegate;
class IconButton;
class PageBar;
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

    // Where the timeline is shown: its window is the editor window for the key dispatch.
    QWidget* timelineCanvas() const { return timeline_; }
    // The editor area under the toolbar, in window coordinates.
    QRectF editorFrame() const;
    PageBar& pageBar() { return *pageBar_; }
    // Routes files dropped anywhere on the window.
    DropRouter& drops() { return *drops_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void layoutAreas();

    Workspace& workspace_;
    QWidget* toolbar_ = nullptr;
    IconButton* selectTool_ = nullptr;
    IconButton* cutTool_ = nullptr;
    QWidget* library_ = nullptr;
    QWidget* viewer_ = nullptr;
    QWidget* inspector_ = nullptr;
    QWidget* timeline_ = nullptr;
    QWidget* colorDeck_ = nullptr;
    PageBar* pageBar_ = nullptr;
    QWidget* columnSplitter_ = nullptr;
    QWidget* rowSplitter_ = nullptr;
    std::unique_ptr<DropRouter> drops_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Workspace& workspace, QWidget* parent = nullptr);
    WindowRoot& root() { return *root_; }
    // Asked before the window closes; false keeps it open.
    std::function<bool()> onClose;
    // The viewer alone on the whole screen, and back to the window as it was.
    // Entering again while in it keeps the state saved first.
    void enterViewerScreen();
    void exitViewerScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Workspace& workspace_;
    WindowRoot* root_;
    std::optional<Qt::WindowStates> savedState_;
    QRect savedGeometry_;
};

// The settings window; its General page holds the language switch.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(std::function<void()> relaunch, QWidget* parent = nullptr);
};

}  // namespace qf
