#pragma once

// The settings window: a strip of three tab buttons over the page on show,
// General, Shortcuts or Magic. The page lives only in the setting
// "settingsTab", so the window reopens on the page last used, and a write
// to that key from anywhere (the agents request, say) switches the page. The
// whole content is built again when the look changes.

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "app/general_settings.h"
#include "ui/look/controls.h"

namespace qf {

class AgentConnect;
class AgentLink;
class Defaults;
class EditorModel;
class MCPServer;
class Presenter;
class Scheduler;
class ShortcutStore;
class ThemeStore;

enum class SettingsTab { general, shortcuts, magic };

namespace SettingsTabs {
inline constexpr SettingsTab allCases[] = {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::magic};
// "General", "Shortcuts", "Magic": the button titles.
const char* title(SettingsTab tab);
// The stored key: the title in lower case.
QString key(SettingsTab tab);
const char* symbol(SettingsTab tab);
// The page a stored value opens: "appearance" opens General, an exact key
// its tab, anything else (nothing stored, "General") Shortcuts.
SettingsTab fromStored(const std::optional<std::string>& stored);
}  // namespace SettingsTabs

// What the window and its pages use; an empty member takes the process-wide one.
struct SettingsServices {
    Defaults* defaults = nullptr;
    ThemeStore* themes = nullptr;
    ShortcutStore* keys = nullptr;
    MCPServer* server = nullptr;
    AgentConnect* connect = nullptr;
    AgentLink* link = nullptr;  // used instead of `connect` when given
    Presenter* presenter = nullptr;
    Scheduler* scheduler = nullptr;
    std::function<void()> relaunch;
    SpeechLanguageSources speech;
    std::function<QDateTime()> now;
    // The active tab's model; only handed on to the Magic page, which doesn't use it.
    QPointer<EditorModel> model;
};

// One tab button: its symbol over its title, on a rounded highlight while
// chosen (0.1 ink) or hovered (0.05).
class SettingsTabButton : public HoverArea {
    Q_OBJECT
public:
    SettingsTabButton(SettingsTab tab, bool selected, std::function<void()> click, QWidget* parent = nullptr);
    SettingsTab tab() const { return tab_; }
    bool selected() const { return selected_; }
    // The opacity of the ink behind the button.
    double highlight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SettingsTab tab_;
    bool selected_;
    std::function<void()> click_;
};

// Where the settings window opens: centred over the main window's frame,
// moved inside the screen's available area where it would stick out; centred
// on the screen when there is no main window.
QPoint settingsPlacement(const QRect& mainFrame, const QSize& frame, const QRect& screen);

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 640;

    // Shows the window, raised and active; a window not already on screen
    // opens centred over `over` (the main window).
    void present(const QWidget* over);
    // Whether a key closes the window: Escape, or the key of the Close
    // command (Ctrl+W unless the user changed it).
    bool closesWindow(const QKeyEvent& event) const;

    explicit SettingsWindow(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsTab tab() const { return tab_; }
    // The page on show (a GeneralSettings, ShortcutSettings or MagicSettings).
    QWidget* page() const { return page_; }
    SettingsTabButton* tabButton(SettingsTab tab) const;
    // A click on a tab button: stores its key; the page follows.
    void choose(SettingsTab tab);
    void setModel(EditorModel* model) { services_.model = model; }

protected:
    void paintEvent(QPaintEvent*) override;
    // Escape and the Close command's key close the window, as they do any window of settings.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Builds the tab strip and the page anew (at start and after a change of look).
    void build();
    void showStoredTab();
    SettingsTab storedTab() const;
    QWidget* makePage(SettingsTab tab);

    SettingsServices services_;
    std::unique_ptr<AgentLink> ownLink_;
    SettingsTab tab_ = SettingsTab::shortcuts;
    QWidget* strip_ = nullptr;
    QPointer<QWidget> page_;
    std::vector<SettingsTabButton*> buttons_;
};

}  // namespace qf
