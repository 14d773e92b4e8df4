#pragma once

// The one place that decides, for every key press in the application, whether
// it is an editor command, a key for a text field, a key for the menu bar, or
// none of these. Many editor shortcuts are single keys without modifiers
// (Space, arrows, letters) that no menu entry or focused control handles, and
// that must not fire while the user types; Command shortcuts that a menu entry
// carries are left to that entry, so nothing runs twice.
//
// It works as an application-wide event filter. Qt offers a key to the menus'
// shortcuts (through a shortcut-override event) before the widget with focus
// sees it; the filter decides at that first sight, so a key it takes never
// also reaches a menu entry, and it then swallows the key press itself.

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>

#include "app/shortcuts.h"
#include "ui/look/theme.h"

class QKeyEvent;
class QWidget;

namespace qf {

class EditorModel;
class Workspace;

// The colour main windows take at start-up, before the look is applied in
// full: the look's panel colour.
QColor startupWindowColor(AppTheme theme);
// Gives every main window that background colour.
void tintMainWindows(const QColor& color);

// Whether `w` is a field the user types into (keys there are text).
bool isTextEntry(const QWidget* w);

class KeyCommands : public QObject {
    Q_OBJECT
public:
    KeyCommands(Workspace& workspace, ShortcutStore& keys, QObject* parent = nullptr);

    // Installs the process-wide dispatch on the shared workspace and shortcut
    // table; only the first call acts.
    static void install();
    static KeyCommands* installed();

    // The widget that shows the timeline (its window is the editor window).
    // The window root registers it; none means the editor is not on screen.
    void setTimelineCanvas(QWidget* canvas) { canvas_ = canvas; }
    // Whether a Magic show plays, and whether a Magic run is under way.
    std::function<bool()> magicShowPlaying;
    std::function<bool()> magicRunning;

    // What becomes of a key press: it continues on its way, it was taken as
    // a command, or it goes to the focused window as typing (never to a menu).
    enum class Route { pass, consume, type };
    Route handle(const QKeyEvent& event, EditorModel& model);
    // Runs one action on the model.
    void perform(ShortcutAction action, EditorModel& model);

signals:
    // Space on the export page: its preview plays or pauses.
    void exportPreviewToggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Route typedOrPass(const std::optional<KeyCombo>& combo) const;
    Route shortcut(const std::optional<KeyCombo>& combo, EditorModel& model);

    Workspace& workspace_;
    ShortcutStore& keys_;
    QPointer<QWidget> canvas_;
    // The window that hosted the timeline at the last press that could see it.
    QPointer<QWidget> editor_;
    // The answer given at a key's shortcut-override, applied to its press.
    struct Pending {
        int key;
        int modifiers;
        Route route;
    };
    std::optional<Pending> pending_;
};

}  // namespace qf
