#include "prompt/popover/mention_field.h"

#include <algorithm>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include "editor/scheduler.h"
#include "magic/core/magic_times.h"
#include "prompt/popover/mention_choices.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf {

namespace {

// The recogniser's rule: letters, marks, numbers and "_" glue an "@" to the word before it.
bool gluesToWord(QChar c) { return !c.isSurrogate() && (c == u'_' || c.isLetterOrNumber() || c.isMark()); }

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Only the plain keys are offered: a modified arrow selects or jumps as usual.
bool plain(const QKeyEvent& e) { return (e.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }

}  // namespace

namespace MentionScan {

std::optional<MentionQuery> find(const QString& text, qsizetype caret) {
    if (caret < 0 || caret > text.size()) return std::nullopt;
    for (qsizetype i = caret - 1; i >= 0; --i) {
        if (caret - i > kReach) return std::nullopt;
        const QChar c = text[i];
        if (isLineBreak(c)) return std::nullopt;
        if (c != u'@') continue;
        if (i > 0 && gluesToWord(text[i - 1])) return std::nullopt;
        return MentionQuery{i, text.mid(i + 1, caret - i - 1)};
    }
    return std::nullopt;
}

std::vector<TextRange> boldRanges(const QString& text, const CowVector<MediaAsset>& media, const MentionLabels& labels) {
    return boldRanges(text, MagicMention::Finder(media, labels.clips, labels.markers, labels.folders));
}

std::vector<TextRange> boldRanges(const QString& text, const MagicMention::Finder& finder) {
    std::vector<TextRange> out;
    const auto inside = [&](const TextRange& r) { return r.location >= 0 && r.length > 0 && r.end() <= text.size(); };
    for (const MagicMention::Found& f : finder.find(text))
        if (inside(f.range)) out.push_back(f.range);
    for (const TextRange& r : MagicTimes::recognised(text))
        if (inside(r)) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    return out;
}

QString insertion(const QString& name, bool space, QChar atCaret) {
    return QStringLiteral("@") + name + (space && atCaret != u' ' ? QStringLiteral(" ") : QString());
}

}  // namespace MentionScan

// Weight only, in the text's own colour: the formats live in the layout, so
// they never reach the document's undo stack.
class MentionField::Highlighter : public QSyntaxHighlighter {
public:
    Highlighter(QTextDocument* document, const std::vector<TextRange>& ranges)
        : QSyntaxHighlighter(document), ranges_(ranges) {}

protected:
    void highlightBlock(const QString& text) override {
        const qsizetype start = currentBlock().position();
        const qsizetype end = start + text.size();
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        for (const TextRange& r : ranges_) {
            const qsizetype from = std::max(r.location, start);
            const qsizetype to = std::min(r.end(), end);
            if (from < to) setFormat(static_cast<int>(from - start), static_cast<int>(to - from), bold);
        }
    }

private:
    const std::vector<TextRange>& ranges_;
};

void MentionController::insert(const QString& name, bool space) {
    MentionField* field = textView.data();
    if (!field || !at) return;
    QTextCursor cursor = field->textCursor();
    const qsizetype caret = cursor.position();
    if (caret < *at) return;
    const QString text = field->toPlainText();
    const QChar atCaret = caret < text.size() ? text[caret] : QChar();
    const QString inserted = MentionScan::insertion(name, space, atCaret);
    const qsizetype from = *at;
    // The finished mention opens no list again.
    if (space) field->setDismissed(from);
    cursor.setPosition(static_cast<int>(from));
    cursor.setPosition(static_cast<int>(caret), QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    field->setTextCursor(cursor);
    if (space) {
        at.reset();
        if (!inserted.endsWith(u' ')) {
            cursor.setPosition(static_cast<int>(from + name.size() + 2));
            field->setTextCursor(cursor);
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

MentionField::MentionField(MentionController& controller, Scheduler& scheduler, QWidget* parent)
    : QPlainTextEdit(parent), controller_(controller), scheduler_(scheduler) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    QPlainTextEdit::setFont(font());
    document()->setDefaultFont(font());
    document()->setDocumentMargin(0);
    setViewportMargins(5, 0, 5, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    applyLook();
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, &MentionField::applyLook);

    highlighter_ = new Highlighter(document(), bold_);
    controller_.textView = this;
    connect(this, &QPlainTextEdit::textChanged, this, &MentionField::textEdited);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MentionField::selectionMoved);
    connect(this, &QPlainTextEdit::selectionChanged, this, &MentionField::selectionMoved);

    // Focus and the caret at the end once the field is in its window.
    std::weak_ptr<bool> alive = alive_;
    post([this, alive] {
        if (alive.expired()) return;
        setFocus(Qt::OtherFocusReason);
        moveCursor(QTextCursor::End);
    });
}

MentionField::~MentionField() {
    // The editor's own teardown still signals; none of it may reach this half-gone field.
    disconnect(this, nullptr, this, nullptr);
}

void MentionField::applyLook() {
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Text, Theme::text());
    setPalette(p);
}

QFont MentionField::font() { return pointFont(12.5); }
QFont MentionField::mentionFont() { return pointFont(12.5, QFont::Bold); }

void MentionField::setSources(const CowVector<MediaAsset>& media, std::shared_ptr<const MentionLabels> labels) {
    // The labels are shared while the project's names stay the same: the
    // names made ready for them still hold.
    const bool same = finder_ && media.sharesStorageWith(media_) && labels == labels_;
    media_ = media;
    labels_ = std::move(labels);
    if (!same) {
        static const MentionLabels kNone;
        const MentionLabels& l = labels_ ? *labels_ : kNone;
        finder_ = std::make_unique<const MagicMention::Finder>(media_, l.clips, l.markers, l.folders);
    }
    recolor();
}

void MentionField::setRequest(const QString& text) {
    controller_.textView = this;
    if (composing()) return;
    if (text == toPlainText()) {
        recolor();
        return;
    }
    settingText_ = true;
    setPlainText(text);
    lastText_ = text;
    settingText_ = false;
    moveCursor(QTextCursor::End);
    setFocus(Qt::OtherFocusReason);
    recolor();
    report();
}

bool MentionField::composing() const { return composing_; }

void MentionField::textEdited() {
    if (composing()) return;
    const QString text = toPlainText();
    // Layout-only changes (the bold display) come through here too.
    if (text == lastText_) return;
    lastText_ = text;
    if (settingText_) return;
    const qsizetype caret = textCursor().position();
    if (caret > 0 && caret <= text.size() && text[caret - 1] == u'@') dismissed_.reset();
    // Bold first: the host measures the text as it shows.
    recolor();
    if (onText) onText(text);
    report();
}

void MentionField::selectionMoved() {
    if (composing() || settingText_) return;
    report();
}

void MentionField::report() {
    std::optional<MentionQuery> found;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) found = MentionScan::find(toPlainText(), cursor.position());
    std::optional<QString> reported;
    if (!found) {
        dismissed_.reset();
        controller_.at.reset();
    } else if (dismissed_ && found->at == *dismissed_) {
        controller_.at.reset();
    } else {
        dismissed_.reset();
        controller_.at = found->at;
        reported = found->text;
    }
    postQuery(std::move(reported));
}

void MentionField::postQuery(std::optional<QString> query) {
    // Several reports in one turn (an edit moves the caret too) reach the host once, with the last word.
    pendingQuery_ = std::move(query);
    if (queryPosted_) return;
    queryPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    post([this, alive] {
        if (alive.expired()) return;
        queryPosted_ = false;
        if (onQuery) onQuery(pendingQuery_);
    });
}

void MentionField::recolor() {
    if (composing()) return;
    const QString text = toPlainText();
    if (!finder_) finder_ = std::make_unique<const MagicMention::Finder>(media_, std::vector<MagicMention::ClipLabel>{},
                                                                         std::vector<MagicMention::MarkerLabel>{},
                                                                         std::vector<MagicMention::FolderLabel>{});
    bold_ = MentionScan::boldRanges(text, *finder_);
    highlighter_->rehighlight();
}

void MentionField::post(std::function<void()> job) { scheduler_.post(0, std::move(job)); }

bool MentionField::event(QEvent* event) {
    // The field answers these keys before any window shortcut can take them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Up:
        case Qt::Key_Down:
            event->accept();
            return true;
        default: break;
        }
    }
    return QPlainTextEdit::event(event);
}

void MentionField::keyPressEvent(QKeyEvent* event) {
    const auto offer = [&](MentionKey key) { return onKey && onKey(key); };
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (plain(*event) && offer(event->key() == Qt::Key_Up ? MentionKey::up : MentionKey::down)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
        if (plain(*event) && offer(MentionKey::accept)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Only Shift makes Return a line break; with Control, Option or
        // Command alone it still takes the choice or sends the request.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        offeringReturn_ = mods == Qt::NoModifier;
        const bool accepted = offer(MentionKey::accept);
        offeringReturn_ = false;
        if (accepted) {
            event->accept();
            return;
        }
        if (mods & Qt::ShiftModifier) {
            // A plain line break, not the editor's own line separator.
            textCursor().insertText(QStringLiteral("\n"));
            ensureCursorVisible();
            event->accept();
            return;
        }
        if (offer(MentionKey::submit)) {
            event->accept();
            return;
        }
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        if (offer(MentionKey::escape)) {
            dismissed_ = controller_.at;
            controller_.at.reset();
            postQuery(std::nullopt);
            event->accept();
            return;
        }
        // Declined: the views around the field hear it (a popup closes).
        event->ignore();
        return;
    default: break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MentionField::paintEvent(QPaintEvent* event) {
    // The look may have changed without the store saying so (a window's own look).
    if (palette().color(QPalette::Text) != Theme::text()) applyLook();
    QPlainTextEdit::paintEvent(event);
}

void MentionField::inputMethodEvent(QInputMethodEvent* event) {
    // While an input method composes, neither the text nor the query nor the
    // bold display moves; the committed text then counts as one edit.
    composing_ = true;
    QPlainTextEdit::inputMethodEvent(event);
    composing_ = !event->preeditString().isEmpty();
    if (!composing_) {
        textEdited();
        selectionMoved();
    }
}

}  // namespace qf
