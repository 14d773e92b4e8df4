#pragma once

// The note a Magic run leaves: who did the work, what it says, and, while the
// run's own step is still the newest, Undo. Space plays the result; Return and
// Escape close the note.

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "magic/magic_agent.h"

class QTextBrowser;
class QColor;
class QTextDocument;

namespace qf {

class EditorModel;
class PillButton;

// Inline Markdown of an outside agent's text: emphasis, strong, code spans
// and links. Block syntax (headings, lists, quotes) is left as written, and
// so are line breaks and runs of spaces.
namespace InlineMarkdown {
struct Run {
    QString text{};
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    QString link{};  // the target, only for links that may open
    friend bool operator==(const Run&, const Run&) = default;
};
// The text as runs of like formatting, neighbours of equal formatting merged;
// none when the text can't be read, or is too long to read on the main loop
// (then it is shown plain).
std::optional<std::vector<Run>> parse(const QString& text);
// Only web and mail links open; any other shows as its plain text.
bool opensLink(const QString& target);
// The runs laid into `document` with the note's font, colour and link tint.
void fill(QTextDocument& document, const std::vector<Run>& runs);
}  // namespace InlineMarkdown

namespace NoteLook {
inline constexpr double kWidth = 340;
inline constexpr double kInset = 14;
inline constexpr double kSpacing = 10;
// Room between a scrolling message's text and its scroll bar.
inline constexpr double kScrollGap = 8;
// "Claude", "ChatGPT" or "Local".
QString title(const MagicAgent::Note& note);
// The note's text, or "Done." when it has none.
QString message(const MagicAgent::Note& note);
// The logo's symbol for a note without agent: a computer.
inline constexpr const char* kLocalSymbol = "desktopcomputer";
// The link tint.
QColor linkColor();
// Whether the run's own step is still the newest undo step.
bool stepIsNewest(const MagicAgent::Note& note, const EditorModel& model);
// Undo is offered when the run changed the project and its step is the newest.
bool offersUndo(const MagicAgent::Note& note, const EditorModel& model);
// The least height the message keeps, about three lines, however little room.
inline constexpr int kLeastMessageHeight = 54;
// The room kept free below the note, inside the window.
inline constexpr int kRoomBelow = 12;
// The message's height: the whole text when it fits in `room` (the height
// the message may take), else `room`, and it scrolls; never below the least.
int messageHeight(double textHeight, int room);
}  // namespace NoteLook

class MagicNoteView : public QWidget {
    Q_OBJECT
public:
    MagicNoteView(MagicAgent::Note note, EditorModel& model, std::function<void()> close, QWidget* parent = nullptr);

    const MagicAgent::Note& note() const { return note_; }
    // Undo, when offered.
    PillButton* undoButton() const { return undo_; }
    PillButton* doneButton() const { return done_; }
    QTextBrowser* message() const { return message_; }

    // Space toggles playback; Return and Escape close; the copy keys copy
    // the selected part of the message.
    void keyPressEvent(QKeyEvent* event) override;

    // Fits the message to the window the note shows in: the note ends above
    // the window's bottom edge, the message scrolls, Done stays in view.
    void fitToWindow();

protected:
    // The note's keys win over the window's shortcuts while it shows.
    bool event(QEvent* event) override;
    // The window's resizes and moves fit the note again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

private:
    static bool ownKey(const QKeyEvent& event);
    // The editor's window the note belongs to: the one under its popup.
    QWidget* hostWindow() const;
    void undo();
    void togglePlayback();

    MagicAgent::Note note_;
    QPointer<EditorModel> model_;
    // The project as the run left it, while Undo is offered.
    std::shared_ptr<const Project> after_;
    std::function<void()> close_;
    QTextBrowser* message_ = nullptr;
    PillButton* undo_ = nullptr;
    PillButton* done_ = nullptr;
    double textHeight_ = 0;
    QPointer<QWidget> watched_;
};

// The factory the Magic button's host asks for.
QWidget* makeNoteView(const MagicAgent::Note& note, EditorModel& model, std::function<void()> close);

}  // namespace qf
