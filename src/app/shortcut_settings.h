#pragma once

// The Shortcuts page of the settings window and its recorder. The page reads
// and changes the shared shortcut store, which saves every change at once;
// the recorder takes the next key press as a command's new combination.

#include <optional>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "app/shortcuts.h"
#include "editor/scheduler.h"
#include "ui/look/controls.h"

namespace qf {

class Defaults;
class SegmentedChoice;

// Takes the next key press in any of the application's windows as the new
// combination of one command. While it records, every key press is consumed
// (and so is each shortcut check, so no menu key fires); a modifier pressed
// alone keeps it waiting, Escape and keys without a combination end it
// unchanged.
class ShortcutRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr double kNoteSeconds = 6;

    ShortcutRecorder(ShortcutStore& keys, Scheduler& scheduler, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    void start(ShortcutAction action);
    void stop();
    // Shows `text` as the note for six seconds; a later note replaces it.
    void show(const QString& text);
    const std::optional<QString>& note() const { return note_; }
    bool recording() const { return listening_; }

    // "Ctrl+K was Split at Playhead's shortcut, so Split at Playhead no longer has it."
    static QString takenNote(const KeyCombo& combo, ShortcutAction loser);

signals:
    void noteChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShortcutStore& keys_;
    Scheduler& scheduler_;
    std::optional<QString> note_;
    Scheduler::TimerHandle noteTimer_;
    bool listening_ = false;
};

// The search and grouping of the page, without a display.
namespace ShortcutSearch {
// The words that show the skimming row in a search.
inline constexpr const char* kSkimWords[] = {"skim", "playhead", "space"};
// The search text trimmed of spaces and tabs, lower-cased.
QString query(const QString& search);
bool matches(ShortcutAction action, const QString& search, const ShortcutStore& keys);
bool showsSkim(const QString& search, const ShortcutStore& keys);
// One group's box: its commands, the skimming row as none.
struct Section {
    Shortcuts::Group group;
    std::vector<std::optional<ShortcutAction>> rows;
};
std::vector<Section> sections(const QString& search, const ShortcutStore& keys);
// "Restore Default (V, A)".
QString restoreDefaultTitle(ShortcutAction action);
}  // namespace ShortcutSearch

class ShortcutRow : public HoverArea {
    Q_OBJECT
public:
    ShortcutRow(ShortcutAction action, ShortcutStore& keys, ShortcutRecorder& recorder, QWidget* parent = nullptr);
    ShortcutAction action() const { return action_; }
    bool recording() const { return keys_.recording() == action_; }
    // What the key area shows: the combinations' texts, "Press keys…" or "None".
    QStringList keyTexts() const;
    bool showsChangedMark() const { return keys_.isChanged(action_); }
    // The context menu's three items, as it would open.
    QMenu* makeMenu(QWidget* parent);
    void click();
    QSize sizeHint() const override { return {400, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    ShortcutAction action_;
    ShortcutStore& keys_;
    ShortcutRecorder& recorder_;
};

struct ShortcutPageServices {
    ShortcutStore* keys = nullptr;
    Defaults* defaults = nullptr;
    Scheduler* scheduler = nullptr;
};

class ShortcutSettings : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutSettings(ShortcutPageServices services, QWidget* parent = nullptr);
    ~ShortcutSettings() override;

    ShortcutRecorder& recorder() { return *recorder_; }
    QLineEdit* searchField() const { return search_; }
    // The bottom bar's message.
    QString message() const { return message_->text(); }
    PillButton* restoreAll() const { return restoreAll_; }
    // The rows on show, in order.
    std::vector<ShortcutRow*> rows() const;
    ShortcutRow* row(ShortcutAction action) const;
    // The section headings on show, in order.
    QStringList headings() const;
    SegmentedChoice* skimChoice() const { return skim_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void showMessage();

    ShortcutPageServices services_;
    ShortcutRecorder* recorder_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* message_ = nullptr;
    PillButton* restoreAll_ = nullptr;
    QPointer<SegmentedChoice> skim_;
    QStringList headings_;
    std::vector<QPointer<ShortcutRow>> rows_;
};

}  // namespace qf
