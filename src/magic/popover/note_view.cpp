/*
 * Builds the widget that carries one agent note, plus the helpers that supply its text and look.
 * makeNoteView passes the note, the model and the close callback to a new MagicNoteView, which
 * keeps them for its lifetime.
 */
#include "magic/popover/note_view.h"

#include <QKeyEvent>
#include <QTextBrowser>

#include "editor/editor_model.h"
#include "ui/look/controls.h"

namespace qf {

namespace InlineMarkdown {
// The whole text becomes one run with its marks left in, so "a *b*" gives a single run, and the
// optional is never empty.
std::optional<std::vector<Run>> parse(const QString& text) { return std::vector<Run>{Run{.text = text}}; }
bool opensLink(const QString&) { return false; }
void fill(QTextDocument&, const std::vector<Run>&) {}
}  // namespace InlineMarkdown

namespace NoteLook {
QString title(const MagicAgent::Note&) { return {}; }
QString message(const MagicAgent::Note& note) { return note.text; }
QColor linkColor() { return QColor(138, 180, 255); }
bool stepIsNewest(const MagicAgent::Note&, const EditorModel&) { return false; }
bool offersUndo(const MagicAgent::Note&, const EditorModel&) { return false; }
}  // namespace NoteLook

// Only the model's address is taken, so the view doesn't own the model.
MagicNoteView::MagicNoteView(MagicAgent::Note note, EditorModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), note_(std::move(note)), model_(&model), close_(std::move(close)) {}

void MagicNoteView::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void MagicNoteView::paintEvent(QPaintEvent*) {}
void MagicNoteView::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void MagicNoteView::undo() {}
void MagicNoteView::togglePlayback() {}

// No parent is passed on, so the caller has to put the view in a parent or delete it.
QWidget* makeNoteView(const MagicAgent::Note& note, EditorModel& model, std::function<void()> close) {
    return new MagicNoteView(note, model, std::move(close));
}

}  // namespace qf
