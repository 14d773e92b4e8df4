#pragma once

// The request form of the Claude and ChatGPT tabs, once the agent can run: a
// heading, the ideas and history buttons, the prompt box, the model and
// effort chips over a note that the run uses the user's own plan, and "Make
// it". Both "Make it" and Return in the box run `go`; an empty request may be
// sent, and the placeholder says what the agent then makes.

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

#include "magic/magic_agent.h"
#include "prompt/popover/ideas_menu.h"

class QLabel;

namespace qf {

class Defaults;
class EditorModel;
class HistoryMenu;
class ModelChipsRow;
class PillButton;
class PlanNote;
class PromptBox;

namespace AgentIdeas {
// The agent tabs' sections: "Improve" only once the project has an edit,
// then "Create" and "Sound".
std::vector<IdeaSection> sections(bool hasEdit);
}  // namespace AgentIdeas

namespace PromptFormText {
// "What should change?" with an edit, "What should it make?" without.
QString heading(bool hasEdit);
QString placeholder(MagicAgent::Kind kind, bool hasEdit);
// "Uses your Claude plan".
QString planNote(MagicAgent::Kind kind);
}  // namespace PromptFormText

class PromptForm : public QWidget {
    Q_OBJECT
public:
    PromptForm(EditorModel& model, MagicAgent& ai, MagicAgent::Kind kind, bool hasEdit, std::function<void()> go,
               Defaults& defaults, const QString& home, QWidget* parent = nullptr);

    // The heading, the placeholder and the ideas follow the project.
    void setHasEdit(bool hasEdit);

    MagicAgent::Kind kind() const { return kind_; }
    QLabel* heading() const { return heading_; }
    PromptBox* promptBox() const { return box_; }
    IdeasMenu* ideas() const { return ideas_; }
    HistoryMenu* history() const { return history_; }
    ModelChipsRow* chips() const { return chips_; }
    PlanNote* planNote() const { return plan_; }
    PillButton* makeIt() const { return makeIt_; }

private:
    MagicAgent& ai_;
    MagicAgent::Kind kind_;
    bool hasEdit_;
    QLabel* heading_ = nullptr;
    PromptBox* box_ = nullptr;
    IdeasMenu* ideas_ = nullptr;
    HistoryMenu* history_ = nullptr;
    ModelChipsRow* chips_ = nullptr;
    PlanNote* plan_ = nullptr;
    PillButton* makeIt_ = nullptr;
};

}  // namespace qf
