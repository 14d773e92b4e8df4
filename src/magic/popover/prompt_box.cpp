/*
 * The box that takes a request, built from a mention field and a mention list. It keeps no copy of
 * the request: text() and setText() go to the agent's prompt, so a change made through the agent
 * shows here too. Its height comes from textHeight_, held within fixed bounds.
 */
#include "magic/popover/prompt_box.h"

#include <algorithm>

#include <QCoreApplication>

#include "editor/editor_model.h"
#include "magic/magic_agent.h"
#include "magic/popover/mention_list.h"

namespace qf {

namespace PromptBoxGeometry {
// The cap is applied last. With the minimum below the maximum, an empty text gives kMinHeight and
// a very long one kMaxHeight.
double height(double textHeight) { return std::min(std::max(textHeight, kMinHeight), kMaxHeight); }
}  // namespace PromptBoxGeometry

namespace PromptRules {
std::optional<QString> recall(const std::vector<QString>&, const QString&, bool) { return std::nullopt; }
// Hands back the index it was given, so the pick stays put whichever options are enabled.
int move(const std::vector<bool>&, int picked, bool) { return picked; }
// Gives 0 for an empty list as well, so the caller must check that there is an option before
// indexing with it.
int firstEnabled(const std::vector<bool>&) { return 0; }
QString opening(const QString& text, bool) { return text; }
}  // namespace PromptRules

class PromptBox::Frame : public QWidget {};

PromptBox::PromptBox(EditorModel& model, MagicAgent& agent, QString placeholder, QWidget* parent)
    : QWidget(parent), model_(model), agent_(agent), placeholder_(std::move(placeholder)),
      arguments_(QCoreApplication::arguments()) {
    // The field and the list are children of the box, so Qt deletes them with it.
    field_ = new MentionField(controller_, model_.scheduler(), this);
    list_ = new MentionList(this);
}
PromptBox::~PromptBox() = default;
QFont PromptBox::font() { return MentionField::font(); }
QString PromptBox::text() const { return agent_.prompt(); }
void PromptBox::setText(const QString& text) { agent_.setPrompt(text); }
void PromptBox::setPlaceholder(const QString& placeholder) { placeholder_ = placeholder; }
std::vector<MentionOption> PromptBox::choices() const { return {}; }
bool PromptBox::listShowing() const { return false; }
// False tells the caller that the key was not used here.
bool PromptBox::key(MentionKey) { return false; }
bool PromptBox::recall(bool) { return false; }
void PromptBox::choose(const MentionOption&) {}
double PromptBox::boxHeight() const { return PromptBoxGeometry::height(textHeight_); }
void PromptBox::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void PromptBox::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }
void PromptBox::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
// The base filter returns false, which lets the event go on to the watched object.
bool PromptBox::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }
void PromptBox::shown() {}
void PromptBox::queried(std::optional<QString>) {}
void PromptBox::refreshList() {}
void PromptBox::measure() {}
void PromptBox::runFlags() {}
void PromptBox::typeAtSelection(const QString&) {}
void PromptBox::write(const QString&) {}
void PromptBox::agentChanged() {}

}  // namespace qf
