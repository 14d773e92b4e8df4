/*
 * Defines every command's default key combinations, turns key presses into combinations and these
 * into key sequences and text, and keeps the user's changes. The store reads the saved changes
 * once, when constructed, and after that answers from memory: a command's changed list if it has
 * one, else its defaults from the table. Setting one combination or resetting all saves and then
 * signals, while replacing the whole map only signals and leaves saving to the caller. The table's
 * rows must stand in the order of the action enum, because lookups use the action's number as the
 * index.
 */
#include "app/shortcuts.h"

#include <algorithm>

#include <QKeyEvent>
#include <nlohmann/json.hpp>

#include "platform/core/defaults.h"

namespace qf {

namespace {

constexpr const char* kShortcutsKey = "shortcuts";

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Builders for the defaults table: C = Command, S = Shift, O = Option, T = Control.
// No default uses Control (the Meta key here): the desktop keeps that key for itself.
KeyCombo k(const char* key, const char* mods = "") {
    KeyCombo c{key};
    // Each letter sets one flag, so their order does not matter: "SC" and "CS" both give Shift
    // with Command. Other letters are ignored.
    for (const char* m = mods; *m; ++m) {
        switch (*m) {
            case 'C': c.command = true; break;
            case 'S': c.shift = true; break;
            case 'O': c.option = true; break;
            case 'T': c.control = true; break;
            default: break;
        }
    }
    return c;
}

struct Row {
    ShortcutAction action;
    // The name under which changes are saved. Renaming it would make the store skip what users
    // saved under the old one.
    const char* raw;
    Shortcuts::Group group;
    const char* title;
    // The first one matters most: it is the one menu() and isTypedMenuKey() look at.
    std::vector<KeyCombo> defaults;
};

// Built at the first call and kept for the life of the process, so references and title pointers
// into it stay valid.
const std::vector<Row>& table() {
    using A = ShortcutAction;
    using G = Shortcuts::Group;
    static const std::vector<Row> rows = {
        {A::new_, "new", G::file, "New", {k("n", "C"), k("t", "C")}},
        {A::open, "open", G::file, "Open…", {k("o", "C")}},
        {A::save, "save", G::file, "Save", {k("s", "C")}},
        {A::saveAs, "saveAs", G::file, "Save As…", {k("s", "SC")}},
        {A::importMedia, "importMedia", G::file, "Import Media…", {k("i", "C")}},
        {A::export_, "export", G::file, "Export…", {k("e", "C")}},
        {A::closeTab, "closeTab", G::tabs, "Close", {k("w", "C")}},
        {A::previousTab, "previousTab", G::tabs, "Show Previous Tab", {k("[", "SC")}},
        {A::nextTab, "nextTab", G::tabs, "Show Next Tab", {k("]", "SC")}},
        {A::undo, "undo", G::edit, "Undo", {k("z", "C")}},
        {A::redo, "redo", G::edit, "Redo", {k("z", "SC")}},
        {A::playPause, "playPause", G::playback, "Play / Pause", {k("space")}},
        {A::stepBack, "stepBack", G::playback, "Back One Frame", {k("left")}},
        {A::stepForward, "stepForward", G::playback, "Forward One Frame", {k("right")}},
        {A::previousEdit, "previousEdit", G::playback, "Previous Edit", {k("up"), k("left", "S")}},
        {A::nextEdit, "nextEdit", G::playback, "Next Edit", {k("down"), k("right", "S")}},
        {A::goToStart, "goToStart", G::playback, "Go to Start", {k("home")}},
        {A::goToEnd, "goToEnd", G::playback, "Go to End", {k("end")}},
        {A::loop, "loop", G::playback, "Loop Playback", {k("l")}},
        {A::fullScreenViewer, "fullScreenViewer", G::playback, "Full Screen Viewer", {k("f")}},
        {A::selectTool, "selectTool", G::tools, "Select Tool", {k("v"), k("a")}},
        {A::cutTool, "cutTool", G::tools, "Cut Tool", {k("c")}},
        {A::split, "split", G::clip, "Split at Playhead", {k("k", "C")}},
        {A::addDissolve, "addDissolve", G::clip, "Add Dissolve", {k("d", "C")}},
        {A::detachAudio, "detachAudio", G::clip, "Detach Audio", {k("l", "SC")}},
        {A::duplicate, "duplicate", G::clip, "Duplicate", {k("d", "SC")}},
        {A::freezeFrame, "freezeFrame", G::clip, "Freeze Frame", {k("f", "O")}},
        {A::reverse, "reverse", G::clip, "Reverse", {k("r", "O")}},
        {A::copyProperties, "copyProperties", G::clip, "Copy Properties", {k("c", "OC")}},
        {A::pasteProperties, "pasteProperties", G::clip, "Paste Properties", {k("v", "OC")}},
        {A::copyGrade, "copyGrade", G::clip, "Copy Grade", {k("c", "SC")}},
        {A::pasteGrade, "pasteGrade", G::clip, "Paste Grade", {k("v", "SC")}},
        // The Delete key comes first, so the menus show it; Backspace works the same.
        {A::delete_, "delete", G::clip, "Delete", {k("forwardDelete"), k("delete")}},
        {A::rippleDelete, "rippleDelete", G::clip, "Ripple Delete", {k("forwardDelete", "S"), k("delete", "S")}},
        {A::rippleTrimStart, "rippleTrimStart", G::clip, "Ripple Trim Start to Playhead", {k("q")}},
        {A::rippleTrimEnd, "rippleTrimEnd", G::clip, "Ripple Trim End to Playhead", {k("w")}},
        {A::addText, "addText", G::clip, "Add Text", {k("t", "O")}},
        {A::revealInMedia, "revealInMedia", G::clip, "Reveal in Media", {k("f", "S")}},
        {A::addMarker, "addMarker", G::mark, "Add Marker", {k("m")}},
        {A::setIn, "setIn", G::mark, "Set In", {k("i")}},
        {A::setOut, "setOut", G::mark, "Set Out", {k("o")}},
        {A::clearInOut, "clearInOut", G::mark, "Clear In and Out", {k("x", "S")}},
        {A::zoomIn, "zoomIn", G::view, "Zoom In", {k("=", "C"), k("="), k("+", "S")}},
        {A::zoomOut, "zoomOut", G::view, "Zoom Out", {k("-", "C"), k("-")}},
        {A::zoomToFit, "zoomToFit", G::view, "Zoom to Fit", {k("0", "C"), k("z", "S"), k("\\")}},
        {A::snapping, "snapping", G::view, "Snapping", {k("s")}},
        {A::sticky, "sticky", G::view, "Sticky Edges", {k("r")}},
        {A::skimming, "skimming", G::view, "Skimming", {k("k")}},
        {A::audioScrubbing, "audioScrubbing", G::view, "Audio Scrubbing", {k("s", "S")}},
    };
    return rows;
}

// Indexes by the action's number. An action past the last row throws from at(), but a row in the
// wrong place would quietly answer for another command.
const Row& row(ShortcutAction action) { return table().at(static_cast<std::size_t>(action)); }

// The key-name table: our key names and the Qt keys they stand for.
const std::vector<std::pair<std::string, int>> kNamedKeys = {
    {"return", Qt::Key_Return},  {"tab", Qt::Key_Tab},        {"space", Qt::Key_Space},
    {"delete", Qt::Key_Backspace}, {"home", Qt::Key_Home},    {"pageUp", Qt::Key_PageUp},
    {"forwardDelete", Qt::Key_Delete}, {"end", Qt::Key_End},  {"pageDown", Qt::Key_PageDown},
    {"left", Qt::Key_Left},      {"right", Qt::Key_Right},    {"down", Qt::Key_Down},
    {"up", Qt::Key_Up},
};

std::optional<std::string> nameOfKey(int qtKey) {
    if (qtKey == Qt::Key_Enter) return "return";  // the keypad's Enter is Return too
    // Shift+Tab arrives as Backtab: it is the Tab key.
    if (qtKey == Qt::Key_Backtab) return "tab";
    // Mind the names: "delete" is the Backspace key and "forwardDelete" is the Delete key.
    for (const auto& [name, key] : kNamedKeys)
        if (key == qtKey) return name;
    return std::nullopt;
}

// All five members, each of its type; anything else fails the whole value.
std::optional<KeyCombo> decodeCombo(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    // The types are strict, so a 1 in place of true fails. Further members are ignored.
    for (const char* name : {"command", "shift", "option", "control"})
        if (!j.contains(name) || !j[name].is_boolean()) return std::nullopt;
    if (!j.contains("key") || !j["key"].is_string()) return std::nullopt;
    // Filled by position: key, command, shift, option, control.
    return KeyCombo{j["key"].get<std::string>(), j["command"].get<bool>(), j["shift"].get<bool>(),
                    j["option"].get<bool>(), j["control"].get<bool>()};
}

}  // namespace

// ---- KeyCombo ----------------------------------------------------------------------------

const std::vector<std::pair<std::string, int>>& namedKeys() { return kNamedKeys; }

std::optional<KeyCombo> KeyCombo::fromKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Having no combination for Escape is what lets it cancel a recording.
    if (qtKey == Qt::Key_Escape) return std::nullopt;
    KeyCombo c;
    // Just these four modifiers are read. The keypad flag is dropped, so a digit on the keypad
    // gives the same combination as the one in the top row.
    c.command = modifiers.testFlag(Qt::ControlModifier);
    c.shift = modifiers.testFlag(Qt::ShiftModifier);
    c.option = modifiers.testFlag(Qt::AltModifier);
    c.control = modifiers.testFlag(Qt::MetaModifier);
    if (qtKey == Qt::Key_Backtab) c.shift = true;  // only ever typed with Shift
    // Names are tried before printable characters because Space is code 0x20, inside the range
    // below. It would otherwise become " " and never equal the table's "space".
    if (auto name = nameOfKey(qtKey)) {
        c.key = *name;
        return c;
    }
    // Printable keys: Qt's key codes for them are their Latin-1 characters.
    if (qtKey >= 0x20 && qtKey < 0x7f) {
        // Qt's letter codes are the capitals, so Key_K (0x4B) becomes "k" as in the table; whether
        // Shift was held is kept in its own flag.
        c.key = QString(QChar(qtKey)).toLower().toStdString();
        return c;
    }
    // Beyond ASCII the typed text decides, so a key that types "é" is stored as "é". A key that
    // types nothing printable, such as a function key, has no combination.
    if (text.isEmpty() || !text.at(0).isPrint()) return std::nullopt;
    c.key = text.toLower().toStdString();
    return c;
}

std::optional<KeyCombo> KeyCombo::fromEvent(const QKeyEvent& event) {
    return fromKey(event.key(), event.modifiers(), event.text());
}

std::optional<QKeySequence> KeyCombo::keySequence() const {
    int qtKey = 0;
    for (const auto& [name, code] : kNamedKeys)
        if (name == key) qtKey = code;
    // A key that is not in the name table must be exactly one character. It is raised to a capital
    // to get Qt's code: "k" gives 0x4B, and with command set the sequence is Ctrl+K. An empty or
    // longer unknown key gives nothing.
    if (qtKey == 0) {
        const QString text = QString::fromStdString(key);
        if (text.size() != 1) return std::nullopt;
        qtKey = text.at(0).toUpper().unicode();
    }
    int mods = 0;
    if (command) mods |= Qt::ControlModifier;
    if (shift) mods |= Qt::ShiftModifier;
    if (option) mods |= Qt::AltModifier;
    if (control) mods |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(qtKey)));
}

QString KeyCombo::display() const {
    if (auto seq = keySequence()) return seq->toString(QKeySequence::NativeText);
    // Reached for keys Qt has no sequence for, such as an unknown name read from the settings. It
    // shows the bare key in capitals, without its modifiers.
    return QString::fromStdString(key).toUpper();
}

// ---- the table -------------------------------------------------------------------------

namespace Shortcuts {

// Made by casting 0 up to the count, so the enum must run from 0 without gaps. This order also
// decides which command action() finds first and how the settings page lists its rows.
const std::array<ShortcutAction, kShortcutActionCount>& allActions() {
    static const auto all = [] {
        std::array<ShortcutAction, kShortcutActionCount> a{};
        for (int i = 0; i < kShortcutActionCount; ++i) a[static_cast<std::size_t>(i)] = static_cast<ShortcutAction>(i);
        return a;
    }();
    return all;
}

std::string_view rawValue(ShortcutAction action) { return row(action).raw; }

// Gives nothing for an unknown name, which is how the store passes over saved commands it does not
// know.
std::optional<ShortcutAction> fromRawValue(std::string_view raw) {
    for (const auto& r : table())
        if (raw == r.raw) return r.action;
    return std::nullopt;
}

const char* title(ShortcutAction action) { return row(action).title; }
const std::vector<KeyCombo>& defaults(ShortcutAction action) { return row(action).defaults; }
Group group(ShortcutAction action) { return row(action).group; }

const char* groupName(Group group) {
    // Indexed by the group's number, without a bounds check. A new group needs its name here at
    // the same position as in the enum.
    static constexpr const char* names[] = {"File", "Tabs", "Edit", "Playback", "Tools", "Clip", "Mark", "View"};
    return names[static_cast<int>(group)];
}

}  // namespace Shortcuts

// ---- the store -------------------------------------------------------------------------

ShortcutStore::ShortcutStore(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    auto stored = defaults_.value(kShortcutsKey);
    // With nothing stored, or a value that isn't a string, there are no changes and every command
    // has its defaults.
    if (!stored || !stored->is_string()) return;
    const std::string text = stored->get<std::string>();
    // With exceptions turned off, broken JSON comes back as a discarded value, tested on the next
    // line.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return;
    // Decoded whole first: one bad combination anywhere loads nothing.
    std::map<std::string, std::vector<KeyCombo>> decoded;
    for (const auto& [name, list] : parsed.items()) {
        // Returning here leaves changed_ empty, as nothing is copied into it until the whole value
        // has been read.
        if (!list.is_array()) return;
        std::vector<KeyCombo> combos;
        for (const auto& item : list) {
            auto c = decodeCombo(item);
            if (!c) return;
            combos.push_back(*c);
        }
        decoded[name] = std::move(combos);
    }
    // Unknown command names are dropped, and the next save writes the value without them. An empty
    // array is kept as an empty list: {"split": []} leaves Split at Playhead with no shortcut.
    for (auto& [name, combos] : decoded)
        if (auto action = Shortcuts::fromRawValue(name)) changed_[*action] = std::move(combos);
}

ShortcutStore& ShortcutStore::shared() {
    static ShortcutStore* store = new ShortcutStore(Defaults::shared());  // lives as long as the process
    return *store;
}

// Does not write to the settings; callers that want the change to last call save() afterwards.
void ShortcutStore::setChanged(std::map<ShortcutAction, std::vector<KeyCombo>> changed) {
    changed_ = std::move(changed);
    emit changedChanged();
}

void ShortcutStore::setRecording(std::optional<ShortcutAction> action) {
    // Held in memory only, so a recording never survives a restart.
    recording_ = action;
    emit recordingChanged();
}

// A changed list replaces the defaults entirely, and an empty one means no shortcut. The result is
// a copy, so callers may edit it without touching the store.
std::vector<KeyCombo> ShortcutStore::combos(ShortcutAction action) const {
    auto it = changed_.find(action);
    return it != changed_.end() ? it->second : Shortcuts::defaults(action);
}

std::optional<QKeySequence> ShortcutStore::menu(ShortcutAction action) const {
    const auto list = combos(action);
    if (list.empty()) return std::nullopt;
    const KeyCombo& first = list.front();
    // Shift alone is not counted, so Shift+Left gets no menu key.
    const bool modified = first.command || first.control || first.option;
    const bool single = QString::fromStdString(first.key).size() < 2;
    const bool deletes = action == ShortcutAction::delete_ || action == ShortcutAction::rippleDelete;
    // Plain keys with longer names stay off the menus: Play / Pause with "space" gives nothing,
    // while Select Tool gives V. The two delete commands are the exception, so "forwardDelete" is
    // passed on for them.
    if (modified || single || deletes) return first.keySequence();
    return std::nullopt;
}

// When two commands hold the same combination, the one earlier in the table wins.
std::optional<ShortcutAction> ShortcutStore::action(const KeyCombo& combo) const {
    for (ShortcutAction a : Shortcuts::allActions())
        for (const auto& c : combos(a))
            if (c == combo) return a;
    return std::nullopt;
}

// Gives the combination to one command and takes it from all others. Setting plain A for Split at
// Playhead leaves Select Tool with V, gives Split A in place of Ctrl+K, and returns Select Tool.
std::optional<ShortcutAction> ShortcutStore::set(ShortcutAction action, const KeyCombo& combo) {
    std::optional<ShortcutAction> lost;
    for (ShortcutAction other : Shortcuts::allActions()) {
        // The command itself is passed over, so choosing a combination it already has reports no
        // loser.
        if (other == action) continue;
        auto list = combos(other);
        if (std::find(list.begin(), list.end(), combo) == list.end()) continue;
        std::erase(list, combo);
        // What remains is stored as a change of the other command, even when the list came from
        // its defaults. If nothing remains, that command has no shortcut.
        changed_[other] = std::move(list);
        // If several commands held it, each loses it but only the last in table order is reported.
        lost = other;
    }
    // The new combination replaces the command's whole list, including any alternatives it had.
    changed_[action] = {combo};
    save();
    emit changedChanged();
    return lost;
}

void ShortcutStore::resetAll() {
    changed_.clear();
    // With no changes left, save() removes the setting instead of writing an empty object.
    save();
    emit changedChanged();
}

bool ShortcutStore::isTypedMenuKey(const KeyCombo& combo) const {
    // Option is let through, so Option+F counts as typed and finds Freeze Frame.
    if (combo.command || combo.control) return false;
    const int first = static_cast<int>(ShortcutAction::playPause);
    const int last = static_cast<int>(ShortcutAction::cutTool);
    for (ShortcutAction a : Shortcuts::allActions()) {
        const int i = static_cast<int>(a);
        // Skips the playback and tool commands by their range in the enum, so Play / Pause and Cut
        // Tool must remain its two ends. A command moved in between would be skipped too.
        if (i >= first && i <= last) continue;
        const auto list = combos(a);
        // Compares only the first combination, the one a menu would carry. M is found through Add
        // Marker, but "-" is not, as Zoom Out lists Ctrl+- first.
        if (!list.empty() && list.front() == combo) return true;
    }
    return false;
}

void ShortcutStore::save() {
    if (changed_.empty()) {
        defaults_.remove(kShortcutsKey);
        return;
    }
    // Member order follows the table; readers accept any order.
    OrderedJson out = OrderedJson::object();
    // Writes changed commands only, so the others keep following the defaults table. An empty list
    // is written as an empty array, which keeps a removed shortcut removed.
    for (const auto& [action, list] : changed_) {
        OrderedJson combos = OrderedJson::array();
        for (const auto& c : list) {
            OrderedJson o;
            o["key"] = c.key;
            o["command"] = c.command;
            o["shift"] = c.shift;
            o["option"] = c.option;
            o["control"] = c.control;
            combos.push_back(std::move(o));
        }
        out[std::string(Shortcuts::rawValue(action))] = std::move(combos);
    }
    std::string text;
    try {
        // dump() throws when a string is not valid UTF-8.
        text = out.dump();
    } catch (const std::exception&) {
        return;  // the stored value stays as it was
    }
    // Stored as a string holding the JSON text, the one form the constructor accepts.
    defaults_.set(kShortcutsKey, text);
}

}  // namespace qf
