/*
 * Edits caption and title words in place. In a caption field, taking the focus stores the block
 * being edited and may move the playhead; each keystroke then goes to the model as a live edit,
 * and losing the focus commits or discards the whole run. Return and Escape only clear the focus,
 * so every ending passes through commit. The flag settingText_ marks text set by the code, so that
 * it is not sent back as typing. The title box is simpler and passes its full text to a callback
 * at each change.
 */
#include "editor/document_history.h"
#include "ui/inspector/caption_field.h"

#include <algorithm>

#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/transport.h"

namespace qf::inspector {

std::optional<double> captionSeek(double playhead, double start, double end) {
    // The end is exclusive. For a block from 2 to 4, a playhead at 2 stays put, while one at 4
    // moves to 3.
    if (playhead < start || playhead >= end) return (start + end) / 2;
    return std::nullopt;
}

CaptionTextField::CaptionTextField(EditorModel& model, CaptionBlock block, QWidget* parent)
    : QPlainTextEdit(parent), model_(&model), block_(std::move(block)) {
    setObjectName("captionText");
    setFont(pointFont(12, QFont::Medium));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setViewportMargins(8, 7, 8, 7);
    // The field box, outlined while typed in.
    setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid transparent; "
                          "border-radius: 8px; } QPlainTextEdit:focus { border: 1px solid %3; }")
                      .arg(Theme::field().name(), Theme::text().name(),
                           mixColor(Theme::field(), Theme::text(), 0.85).name()));
    // The text is set before textChanged is connected, so fitHeight has to be called by hand
    // further down.
    settingText_ = true;
    setPlainText(QString::fromStdString(block_.text()));
    settingText_ = false;
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        typed();
        fitHeight();
    });
    connect(&model.state(), &EditorState::captionEditRequestChanged, this, [this] { takeRequest(); });
    fitHeight();
    // A request may have been made before this field existed, in which case no signal will
    // announce it.
    takeRequest();
}

QSize CaptionTextField::sizeHint() const { return {200, height()}; }

void CaptionTextField::fitHeight() {
    // One to four lines; beyond that it scrolls.
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    // Wrapped lines count as well as paragraphs; a paragraph without a layout yet counts as one.
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, 4);
    // The 14 is the top and bottom viewport margin, 7 each. With a line height of 15 and a
    // document margin of 4, one line gives 15 + 14 + 8 = 37 and four or more give 82.
    setFixedHeight(lines * lineHeight + 14 + 2 * int(document()->documentMargin()));
}

void CaptionTextField::setBlock(const CaptionBlock& block) {
    block_ = block;
    // While the field has the focus only the stored block changes: replacing the text would reset
    // the cursor and overwrite what is being typed.
    if (hasFocus()) return;
    settingText_ = true;
    setPlainText(QString::fromStdString(block.text()));
    settingText_ = false;
}

void CaptionTextField::takeRequest() {
    if (!model_ || model_->state().captionEditRequest() != block_.id()) return;
    // Cleared before the focus is taken, so that one request is served once.
    model_->state().setCaptionEditRequest(std::nullopt);
    QPointer<CaptionTextField> self(this);
    // The focus is taken on the next turn of the event loop, after the event that made the request
    // has been handled.
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

void CaptionTextField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // Typing stays tied to the block as it was on entry, because setBlock may replace block_
    // during the edit.
    editing_ = block_;
    if (model_)
        if (auto at = captionSeek(model_->transport().playhead(), block_.start, block_.end)) model_->transport().seek(*at);
    update();
}

void CaptionTextField::typed() {
    if (settingText_ || !hasFocus() || !editing_ || !model_) return;
    model_->typeCaptionText(*editing_, toPlainText().toStdString());
}

void CaptionTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Losing the focus runs focusOutEvent and with it commit. The key is not passed on, so no
        // line break is inserted.
        clearFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Must be set before clearFocus, since commit runs inside that call and would otherwise
        // apply the edit.
        cancelled_ = true;
        if (model_) model_->history().discardLive();
        settingText_ = true;
        setPlainText(QString::fromStdString(block_.text()));
        settingText_ = false;
        clearFocus();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CaptionTextField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    commit();
    update();
}

void CaptionTextField::commit() {
    if (!cancelled_ && editing_ && model_) {
        // Text of spaces alone counts as empty. The live typing is then dropped first, and the
        // removal is made as an edit of its own.
        if (!toPlainText().trimmed().isEmpty()) {
            model_->history().commitLive();
        } else {
            model_->history().discardLive();
            model_->setCaptionText(*editing_, "");
        }
    }
    // The state is reset before the signal, so a listener that asks editing() gets false.
    editing_.reset();
    cancelled_ = false;
    emit finished();
}

TitleTextBox::TitleTextBox(const QString& text, std::function<void(const QString&)> onText, QWidget* parent)
    : QPlainTextEdit(text, parent), onText_(std::move(onText)) {
    setObjectName("titleWords");
    setFont(pointFont(11.5));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setFixedHeight(68);
    setViewportMargins(6, 6, 6, 6);
    setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid transparent; "
                          "border-radius: 8px; } QPlainTextEdit:focus { border: 1px solid %3; }")
                      .arg(Theme::field().name(), Theme::text().name(),
                           mixColor(Theme::field(), Theme::text(), 0.85).name()));
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (onText_) onText_(words());
    });
}

QString TitleTextBox::words() const {
    // The text box's own characters, its paragraph breaks back as line feeds:
    // the plain-text form would turn no-break spaces into spaces and line
    // separators into line feeds, changing what the title holds.
    QString text = document()->toRawText();
    // Two paragraphs A and B come out as A, line feed, B; a line separator inside a paragraph
    // stays as it is.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void TitleTextBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit finished();
}

}  // namespace qf::inspector
