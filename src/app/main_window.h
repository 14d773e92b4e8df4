#pragma once

// The two windows: the main window (identifier "main") with its root view,
// and the settings window. The panels of the editor arrive in their own
// time; the root lays out the areas they will fill.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include "app/drop_router.h"
#include "app/timeline_drop_target.h"
#include "editor/editor_page.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_panel.h"

namespace qf {

class AgentConnect;
class AppDelegate;
class Defaults;
class EditorModel;
class MagicAgent;
class MagicButton;
class MagicState;
class MainToolbar;
class PageBar;
class QuillframeAlert;
class ShortcutStore;
class ThemeStore;
class Workspace;

inline constexpr int kMainMinWidth = 1080;
inline constexpr int kMainMinHeight = 680;
inline constexpr int kMainDefaultWidth = 1480;
inline constexpr int kMainDefaultHeight = 940;

// The shared services the window shows and reports to; a member left empty
// takes the process-wide one.
struct WindowServices {
    ShortcutStore* keys = nullptr;
    ThemeStore* themes = nullptr;
    MagicState* magic = nullptr;
    MagicAgent* agent = nullptr;
    AgentConnect* connections = nullptr;
    Defaults* defaults = nullptr;
    // Opens the settings window (on the tab "settingsTab" names).
    std::function<void()> openSettings;
    // The export page's dialog for a tab, made afresh each time the page opens.
    std::function<QWidget*(EditorModel&)> makeExportSheet;
};

// The root of the main window: the toolbar row over the editor area of the
// shown tab, which holds the library, viewer, inspector and timeline areas,
// the colour panel and the page bar, divided by splitters. It answers the
// tab's requests (the export page, the agents settings) and shows its import
// errors.
class WindowRoot : public QWidget {
    Q_OBJECT
public:
    explicit WindowRoot(Workspace& workspace, QWidget* parent = nullptr);
    WindowRoot(Workspace& workspace, WindowServices services, QWidget* parent = nullptr);
    ~WindowRoot() override;

    // The settings tab the agents request opens: the one after
    // "--settings-tab", else "magic".
    static QString agentsSettingsTab(const QStringList& arguments);

    // Where the timeline is shown: its window is the editor window for the key dispatch.
    QWidget* timelineCanvas() const { return timeline_; }
    // The timeline panel of the shown tab, and the canvas inside it.
    TimelinePanel* timelinePanel() const { return timelinePanel_.data(); }
    // The canvas that draws the shown tab's timeline.
    // (Defined out of line: the canvas is only declared here.)
    TimelineCanvas* canvas() const;
    // The editor area under the toolbar, in window coordinates.
    QRectF editorFrame() const;
    PageBar& pageBar() { return *pageBar_; }
    MainToolbar& toolbar() { return *bar_; }
    // The panel areas, for the panels that take them and for tests.
    QWidget* libraryArea() const { return library_; }
    QWidget* viewerArea() const { return viewer_; }
    QWidget* inspectorArea() const { return inspector_; }
    QWidget* colorDeckArea() const { return colorDeck_; }
    // The export page's dialog while the page is open.
    QWidget* exportSheet() const { return exportSheet_; }
    // The "Import" alert while it is up.
    QuillframeAlert* importAlert() const;
    // Whether the panels ignore the pointer (a Magic run is at work).
    bool panelsLocked() const { return locked_; }
    // Routes files dropped anywhere on the window.
    DropRouter& drops() { return *drops_; }
    // The toolbar row; the full-screen viewer hides it.
    bool toolbarShown() const { return toolbarShown_; }
    void setToolbarShown(bool shown);
    int toolbarHeight() const;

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
    void placeBar();
    // A new editor area is on screen: at start, after a tab switch or a
    // change of look.
    void areaShown();
    void watchModel();
    void showTimelineFor(EditorModel& m);
    void answerExport();
    void answerAgents();
    void showImportError();
    void magicStageChanged();
    // The media library and the small luma scope in the library column, the
    // large scope on the colour page, or the titles library on the text page.
    void showLibraryFor(EditorPage page);
    // The luma scopes of the tab on screen, made anew for another tab.
    void placeScopes(EditorModel& m);
    // Puts the export dialog up on the export page, and takes it down elsewhere.
    void placeExportSheet(bool exportPage, const QRectF& stack);
    // Whether both grips already lie over every other part but the export dialog.
    bool gripsOnTop() const;

    Workspace& workspace_;
    WindowServices services_;
    QWidget* toolbar_ = nullptr;
    MainToolbar* bar_ = nullptr;
    QWidget* library_ = nullptr;
    QWidget* scopeRule_ = nullptr;
    QWidget* scopeSpace_ = nullptr;
    QPointer<QWidget> smallScope_;
    QPointer<QWidget> largeScope_;
    QPointer<EditorModel> scopesFor_;
    QWidget* viewer_ = nullptr;
    QWidget* inspector_ = nullptr;
    QWidget* timeline_ = nullptr;
    QPointer<TimelinePanel> timelinePanel_;
    QPointer<TimelineCanvas> canvas_;
    QWidget* colorDeck_ = nullptr;
    PageBar* pageBar_ = nullptr;
    QWidget* columnSplitter_ = nullptr;
    QWidget* rowSplitter_ = nullptr;
    // The canvas as the router's timeline; outlives the router.
    std::unique_ptr<CanvasDropTarget> canvasDrops_ = std::make_unique<CanvasDropTarget>();
    std::unique_ptr<DropRouter> drops_;
    QPointer<EditorModel> shown_;
    std::vector<QMetaObject::Connection> modelWatch_;
    QPointer<QuillframeAlert> importAlert_;
    QPointer<QWidget> exportSheet_;
    QPointer<EditorModel> exportSheetFor_;
    bool hadStage_ = false;
    bool locked_ = false;
    bool toolbarShown_ = true;
    bool painted_ = false;  // the window has drawn its first picture
    // A refresh is on its way for the changes of this turn.
    bool refreshQueued_ = false;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Workspace& workspace, QWidget* parent = nullptr);
    MainWindow(Workspace& workspace, WindowServices services, QWidget* parent = nullptr);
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
    void changeEvent(QEvent* event) override;

private:
    Workspace& workspace_;
    WindowRoot* root_;
};

}  // namespace qf
