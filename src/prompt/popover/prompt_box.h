#pragma once

// The box a Magic request is typed in, shared by the agent tabs' prompt form
// and the Local tab. It frames the mention field, shows the placeholder while
// the text is empty, grows with the text between 66 and 198 points, shows the
// @-mention choices under itself while a mention is typed and steers them
// from the keyboard, walks the project's request history with Up and Down,
// starts with "@selected " when clips are selected, and runs the developer
// flags "--magic-type" and "--magic-esc-test".
//
// The text is the shared request, `MagicAgent::prompt`: typing writes it, and
// a change made elsewhere (an idea or history pick, a submit emptying it)
// shows in the field.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "editor/scheduler.h"
#include "prompt/popover/mention_choices.h"
#include "prompt/popover/mention_field.h"

namespace qf {

class EditorModel;
class MagicAgent;
class MentionList;

namespace PromptBoxGeometry {
inline constexpr double kMinHeight = 66;
inline constexpr double kMaxHeight = 198;
inline constexpr double kSpacing = 6;  // between the box and the list
// The box's height for text measured `textHeight` points high.
double height(double textHeight);
// The measured height of the text (the placeholder while it is empty) in a
// box `width` points wide: its lines, plus one space so a final line break
// counts, and the padding above and below. The text is laid out as the field
// lays it out: the stretches in `bold` (its mentions and times) in bold, and
// a word longer than a line broken where the line ends.
double textHeight(const QString& text, const QString& placeholder, double width,
                  const std::vector<TextRange>& bold = {});
}  // namespace PromptBoxGeometry

// The pure rules of the box, tested without a display.
namespace PromptRules {
// The history step from `text` (entries newest first): the new text, or none
// when the key is left to the field.
std::optional<QString> recall(const std::vector<QString>& entries, const QString& text, bool back);
// The highlight after a move through the enabled rows (`enabled` holds
// whether each row is): wraps; unchanged when none is enabled.
int move(const std::vector<bool>& enabled, int picked, bool down);
// The first enabled row, or 0.
int firstEnabled(const std::vector<bool>& enabled);
// The text the box opens with: "@selected " with clips selected, "" for a
// blank or leftover "@selected" without, anything else unchanged.
QString opening(const QString& text, bool hasSelectedClips);
}  // namespace PromptRules

class PromptBox : public QWidget {
    Q_OBJECT
public:
    PromptBox(EditorModel& model, MagicAgent& agent, QString placeholder = {}, QWidget* parent = nullptr);
    ~PromptBox() override;

    // 12.5 pt regular: the placeholder and the measured text.
    static QFont font();

    QString text() const;
    // Replaces the text (and the shared request) from outside.
    void setText(const QString& text);
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& placeholder);

    // The mention under the caret, as the field last reported it.
    const std::optional<QString>& query() const { return query_; }
    // The highlighted row of the current choices.
    int picked() const { return picked_; }
    // The choices for the query (empty while there is none); built afresh.
    std::vector<MentionOption> choices() const;
    bool listShowing() const;

    // A key from the field; true when the box used it.
    bool key(MentionKey key);
    // Steps through earlier requests; true when it changed or held the text.
    bool recall(bool back);
    // Takes a choice as a click or accept would.
    void choose(const MentionOption& option);

    MentionField* field() const { return field_; }
    MentionList* list() const { return list_; }
    MentionController& controller() { return controller_; }
    // The box's own height (without the list) as the clamp gives it.
    double boxHeight() const;

    // The process arguments the developer flags are read from (the
    // application's by default), and where their lines go (standard error).
    void setArguments(QStringList arguments) { arguments_ = std::move(arguments); }
    void setLineSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }

signals:
    // Return with no list open.
    void submitted();
    // Every change of the text, typed or set.
    void textChanged(const QString& text);
    // The box or its list changed height: the form lays itself out again.
    void resized();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Frame;
    void shown();
    void queried(std::optional<QString> query);
    void refreshList();
    void measure();
    void runFlags();
    void typeAtSelection(const QString& text);
    void write(const QString& line);
    void agentChanged();
    void updateSources();

    EditorModel& model_;
    MagicAgent& agent_;
    QString placeholder_;
    MentionController controller_;
    Frame* frame_ = nullptr;
    MentionField* field_ = nullptr;
    MentionList* list_ = nullptr;
    std::optional<QString> query_;
    int picked_ = 0;
    QStringList shownIDs_;
    double textHeight_ = 0;
    QStringList arguments_;
    std::function<void(const QString&)> sink_;
    std::vector<Scheduler::TimerHandle> timers_;
    bool writingPrompt_ = false;
};

}  // namespace qf
