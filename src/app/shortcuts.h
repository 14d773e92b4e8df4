#pragma once

// The keyboard shortcut table: every bindable command of the editor, its title
// and default key combinations, and the user's changes to them. The store
// keeps only the changes, as JSON text in the user default "shortcuts"; the
// menus, the key dispatcher and the settings page ask it what a key does.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QKeySequence>
#include <QObject>
#include <QString>

class QKeyEvent;

namespace qf {

class Defaults;

// One key with its modifiers. Keys are single characters (letters lower case)
// or a name from the key-name table ("space", "left", "delete", …). Command is
// Ctrl here, Option is Alt and Control is Meta.
struct KeyCombo {
    std::string key;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;

    // The combination of a key press, or none (Escape can never be bound).
    static std::optional<KeyCombo> fromEvent(const QKeyEvent& event);
    static std::optional<KeyCombo> fromKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text = {});
    // The menu key equivalent, or none for an empty key or an unknown name.
    std::optional<QKeySequence> keySequence() const;
    // The text shown to the user, in this platform's key names ("Ctrl+Shift+S").
    QString display() const;
};

// The named keys, in the order of the key-name table.
const std::vector<std::pair<std::string, int>>& namedKeys();

enum class ShortcutAction {
    new_, open, save, saveAs, importMedia, export_, closeTab, previousTab, nextTab, undo, redo, playPause,
    stepBack, stepForward, previousEdit, nextEdit, goToStart, goToEnd, loop, fullScreenViewer, selectTool,
    cutTool, split, addDissolve, detachAudio, duplicate, freezeFrame, reverse, copyProperties, pasteProperties,
    copyGrade, pasteGrade, delete_, rippleDelete, rippleTrimStart, rippleTrimEnd, addText, revealInMedia,
    addMarker, setIn, setOut, clearInOut, zoomIn, zoomOut, zoomToFit, snapping, sticky, skimming, audioScrubbing
};
inline constexpr int kShortcutActionCount = 49;

namespace Shortcuts {

enum class Group { file, tabs, edit, playback, tools, clip, mark, view };

// Every action in declaration order: the order of every search.
const std::array<ShortcutAction, kShortcutActionCount>& allActions();
// The case name, as stored ("new", "saveAs", "delete").
std::string_view rawValue(ShortcutAction action);
std::optional<ShortcutAction> fromRawValue(std::string_view raw);
// The English title, also the translation key.
const char* title(ShortcutAction action);
const std::vector<KeyCombo>& defaults(ShortcutAction action);
Group group(ShortcutAction action);
// "File", "Tabs", … (the settings page's section names).
const char* groupName(Group group);

}  // namespace Shortcuts

class ShortcutStore : public QObject {
    Q_OBJECT
public:
    // Reads the user's changes from "shortcuts" of `defaults`.
    explicit ShortcutStore(Defaults& defaults, QObject* parent = nullptr);
    // The process-wide store, on the shared settings.
    static ShortcutStore& shared();

    const std::map<ShortcutAction, std::vector<KeyCombo>>& changed() const { return changed_; }
    // Writers outside the store change the map and then call save().
    void setChanged(std::map<ShortcutAction, std::vector<KeyCombo>> changed);
    const std::optional<ShortcutAction>& recording() const { return recording_; }
    void setRecording(std::optional<ShortcutAction> action);

    std::vector<KeyCombo> combos(ShortcutAction action) const;
    bool isChanged(ShortcutAction action) const { return changed_.count(action) > 0; }
    // The menu key equivalent: the first combination, unless it is a plain or
    // Shift-only named key (the two delete actions excepted).
    std::optional<QKeySequence> menu(ShortcutAction action) const;
    std::optional<ShortcutAction> action(const KeyCombo& combo) const;
    // Binds `combo` to `action` alone; returns the action that lost it.
    std::optional<ShortcutAction> set(ShortcutAction action, const KeyCombo& combo);
    void resetAll();
    // Whether a press without Command or Control is some command's menu key
    // (the playback and tool keys excepted): text fields then pass it on.
    bool isTypedMenuKey(const KeyCombo& combo) const;
    void save();

signals:
    void changedChanged();
    void recordingChanged();

private:
    Defaults& defaults_;
    std::map<ShortcutAction, std::vector<KeyCombo>> changed_;
    std::optional<ShortcutAction> recording_;
};

}  // namespace qf
