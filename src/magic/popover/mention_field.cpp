/*
 * A plain text editor for requests, along with the helpers that scan text for mentions. Key and
 * input method events go on to QPlainTextEdit, setRequest replaces the whole text, and the scan
 * helpers report no mention and no bold range for any input.
 */
#include "magic/popover/mention_field.h"

#include <QSyntaxHighlighter>

#include "editor/scheduler.h"
#include "magic/popover/mention_choices.h"

namespace qf {

class MentionField::Highlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Setting no format here leaves each block in the document's own look.
    void highlightBlock(const QString&) override {}
};

namespace MentionScan {
std::optional<MentionQuery> find(const QString&, qsizetype) { return std::nullopt; }
std::vector<TextRange> boldRanges(const QString&, const CowVector<MediaAsset>&, const MentionLabels&) { return {}; }
// Puts "@" before the name and nothing after it, so "Beach" becomes "@Beach" whatever the other
// two arguments are.
QString insertion(const QString& name, bool, QChar) { return "@" + name; }
}  // namespace MentionScan

void MentionController::insert(const QString&, bool) {}

MentionField::MentionField(MentionController& controller, Scheduler& scheduler, QWidget* parent)
    : QPlainTextEdit(parent), controller_(controller), scheduler_(scheduler) {}
MentionField::~MentionField() = default;
QFont MentionField::font() { return {}; }
QFont MentionField::mentionFont() { return {}; }
void MentionField::setSources(const CowVector<MediaAsset>&, std::shared_ptr<const MentionLabels>) {}
// setPlainText also clears the undo history, so the user can't step back to the text this
// replaces.
void MentionField::setRequest(const QString& text) { setPlainText(text); }
void MentionField::report() {}
bool MentionField::composing() const { return false; }
void MentionField::keyPressEvent(QKeyEvent* event) { QPlainTextEdit::keyPressEvent(event); }
void MentionField::inputMethodEvent(QInputMethodEvent* event) { QPlainTextEdit::inputMethodEvent(event); }
void MentionField::textEdited() {}
void MentionField::selectionMoved() {}
void MentionField::recolor() {}
void MentionField::post(std::function<void()>) {}

}  // namespace qf
