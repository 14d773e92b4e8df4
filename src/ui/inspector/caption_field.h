#pragma once

// The text field of one caption block: typing corrects the block's words as
// a live edit, so the viewer shows them at once, and the whole typing becomes
// one undo step when the field is left. Escape throws it away; an emptied
// field removes the block's words. The timeline's caption menu can ask the
// field for a block to take the keyboard focus.

#include <functional>
#include <optional>

#include <QPlainTextEdit>
#include <QPointer>

#include "render/composition/caption_layout.h"

namespace qf {
class EditorModel;
}

namespace qf::inspector {

// Where the playhead goes when a block's field takes the focus: the block's
// middle when it lies outside the block, else nowhere.
std::optional<double> captionSeek(double playhead, double start, double end);

class CaptionTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    CaptionTextField(EditorModel& model, CaptionBlock block, QWidget* parent = nullptr);
    // A new computation of the block; the shown text follows it unless typed in.
    void setBlock(const CaptionBlock& block);
    const CaptionBlock& block() const { return block_; }
    bool editing() const { return editing_.has_value(); }
    // Takes the focus when the model asks for this block.
    void takeRequest();
    QSize sizeHint() const override;

signals:
    // Typing ended (applied or thrown away).
    void finished();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit();
    void typed();
    void fitHeight();
    QPointer<EditorModel> model_;
    CaptionBlock block_;
    std::optional<CaptionBlock> editing_;
    bool cancelled_ = false;
    bool settingText_ = false;
};

// The multi-line editor of a title's words: every edit goes straight to
// `onText`; `finished` says the editor was left.
class TitleTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    TitleTextBox(const QString& text, std::function<void(const QString&)> onText, QWidget* parent = nullptr);
    // The words as typed, every character kept; line breaks as line feeds.
    QString words() const;

signals:
    void finished();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void(const QString&)> onText_;
};

}  // namespace qf::inspector
