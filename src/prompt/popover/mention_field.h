#pragma once

// The text field a Magic request is typed in. Mentions and times it
// recognises show in bold (from a highlighter, so the weight never enters the
// undo stack); the "@"-query under the caret is reported to the host; the
// arrows, Tab, Return and Escape are offered to the host before the field
// acts on them. Positions are QString (UTF-16) indices throughout.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include "magic/core/magic_mention.h"
#include "model/project.h"

class QSyntaxHighlighter;

namespace qf {

class Scheduler;
struct MentionLabels;

// The keys the field offers its host.
enum class MentionKey { up, down, accept, escape, submit };

// The "@"-query under a caret.
struct MentionQuery {
    qsizetype at = 0;  // where the "@" is
    QString text;      // from after the "@" up to the caret
    friend bool operator==(const MentionQuery&, const MentionQuery&) = default;
};

namespace MentionScan {
// The longest distance, in UTF-16 units, from the "@" back from the caret.
inline constexpr qsizetype kReach = 60;
// The query that ends at `caret`: none when the walk back meets a line break,
// passes kReach units, or finds its "@" right after a letter, mark, number or
// underscore.
std::optional<MentionQuery> find(const QString& text, qsizetype caret);
// The bold stretches of a text: every mention found with these labels and
// every time recognised, clipped to the text.
std::vector<TextRange> boldRanges(const QString& text, const CowVector<MediaAsset>& media, const MentionLabels& labels);
// The same with the names made ready once (what the field keeps between keys).
std::vector<TextRange> boldRanges(const QString& text, const MagicMention::Finder& finder);
// What an insertion puts in place of the query: "@", the name, and a space
// unless one follows already or none is wanted.
QString insertion(const QString& name, bool space, QChar atCaret);
}  // namespace MentionScan

class MentionField;

// Kept by the host and shared with the field: the field registers itself and
// the "@" of the live query; the host inserts a chosen mention through it.
class MentionController {
public:
    QPointer<MentionField> textView;
    std::optional<qsizetype> at;
    // Puts "@" and `name` in place of the typed query, with a following space
    // when `space` is set (never a second one). Nothing when the field or the
    // query is gone.
    void insert(const QString& name, bool space);
};

class MentionField : public QPlainTextEdit {
    Q_OBJECT
public:
    // `scheduler` carries the deferred query reports.
    MentionField(MentionController& controller, Scheduler& scheduler, QWidget* parent = nullptr);
    ~MentionField() override;

    // 12.5 pt, regular and bold.
    static QFont font();
    static QFont mentionFont();

    // What the bold display recognises: the project's files and labels.
    void setSources(const CowVector<MediaAsset>& media, std::shared_ptr<const MentionLabels> labels);
    // Replaces the text from outside: caret at the end, focus, bold, query reported.
    void setRequest(const QString& text);
    QString request() const { return toPlainText(); }
    // Host callbacks: the query (none: no list), and the offered keys (true: handled).
    std::function<void(std::optional<QString>)> onQuery;
    std::function<bool(MentionKey)> onKey;
    // The host's copy of the text, written on every committed edit.
    std::function<void(const QString&)> onText;

    // Finds the query at the caret and reports it (posted to the next turn).
    void report();
    // The "@" whose list was closed or whose mention was just inserted.
    const std::optional<qsizetype>& dismissed() const { return dismissed_; }
    void setDismissed(std::optional<qsizetype> at) { dismissed_ = at; }
    // Whether an input method is composing text now.
    bool composing() const;
    // The bold stretches as last applied.
    const std::vector<TextRange>& boldRanges() const { return bold_; }
    // Whether the key being offered as `accept` is Return (not Tab).
    bool offeringReturn() const { return offeringReturn_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    class Highlighter;
    void textEdited();
    void selectionMoved();
    void recolor();
    void post(std::function<void()> job);
    void postQuery(std::optional<QString> query);
    void applyLook();

    MentionController& controller_;
    Scheduler& scheduler_;
    Highlighter* highlighter_ = nullptr;
    CowVector<MediaAsset> media_;
    std::shared_ptr<const MentionLabels> labels_;
    // The names of media_ and labels_ made ready for the bold display; made
    // again only when the sources change.
    std::unique_ptr<const MagicMention::Finder> finder_;
    bool offeringReturn_ = false;
    std::optional<qsizetype> dismissed_;
    std::vector<TextRange> bold_;
    QString lastText_;
    bool settingText_ = false;
    bool composing_ = false;
    bool queryPosted_ = false;
    std::optional<QString> pendingQuery_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qf
