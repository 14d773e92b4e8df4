#pragma once

// The Magic popover's request form: a strip of three tabs (Claude, ChatGPT,
// Local) over the chosen tab's content. The agent tabs lead through getting
// and connecting the agent and then show the prompt form; the Local tab has
// its own box, ideas and history and runs the request on this computer. The
// request text is one value for all tabs, `MagicAgent::prompt`; the chosen
// tab is `MagicAgent::tab`, remembered under "magicTab".

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "magic/magic_agent.h"
#include "mcp/agent_connect.h"
#include "ui/look/controls.h"

class QLabel;
class QVBoxLayout;

namespace qf {

class CenteredCard;
class CopyableLine;
class Defaults;
class EditorModel;
class HistoryMenu;
class IdeasMenu;
class MCPServer;
class PlanNote;
class PromptBox;
class PromptForm;
class WrappedText;
struct Project;

// The arithmetic of the popover, without a display.
namespace MagicTabs {

// A timeline holding anything but sound: a video, image, solid or title clip.
bool hasEdit(const Project& project);
QString localHeading(bool hasEdit);
QString localPlaceholder(bool hasEdit);
// Why the Local tab can't read a request: the request reader's reason, or
// none while it can.
std::optional<QString> localUnavailable();
// The footer's two lines under the Local box: who reads the request and where.
QString localReader();
QString localWhere();

// What an agent's tab shows.
enum class Card { connected, getApp, finishInClaude, openClaudeCode, promptForm, connect };
struct AgentFacts {
    bool installed = false;
    bool claudeWaiting = false;  // the Claude app is installing our extension
    bool connected = false;
    bool runnable = false;
};
// The first that holds: just connected, not installed, waiting for the Claude
// app, connected without its command-line program (Claude only), connected,
// else the Connect card.
Card card(MagicAgent::Kind kind, std::optional<MagicAgent::Kind> justConnected, const AgentFacts& facts);
// The app whose connection a tab makes and reads: the Claude desktop app when
// it is found, else Claude Code; Codex for ChatGPT.
AgentApp appFor(MagicAgent::Kind kind);

struct CardText {
    QString title;
    QString text;
    // The buttons' titles, in order; the first is the prominent one where
    // the card has one.
    std::vector<QString> buttons;
};
// The name of the command-line program an agent runs here: "Claude Code" or "Codex".
QString programName(MagicAgent::Kind kind);
// The fixed texts of a card (none for the prompt form).
CardText cardText(Card card, MagicAgent::Kind kind);
// The maker's page on installing the agent's command-line program.
QUrl downloadPage(MagicAgent::Kind kind);
// The command-line program a tab looks for: "claude" or "codex".
QString program(MagicAgent::Kind kind);
// How it is installed here: its npm package, installed for the user.
QString installCommand(MagicAgent::Kind kind);
// The folders of the places looked in, first to last, each once; the home
// folder shows as "~". Folders in `pathOnly` (those only PATH names) are left out.
QStringList lookedInFolders(const QStringList& places, const QString& home, const QStringList& pathOnly = {});
// "Quillframe looks for claude in ~/.local/bin, /usr/local/bin and /usr/bin."
// from the places looked in; when some are only on PATH, the list ends with
// "the other folders on PATH" instead of naming them.
QString lookedIn(MagicAgent::Kind kind, const QStringList& places, const QString& home,
                 const QStringList& pathOnly = {});

}  // namespace MagicTabs

// One tab of the strip: an icon and the tab's name.
class AITab : public HoverArea {
    Q_OBJECT
public:
    static constexpr double kHeight = 26;
    AITab(MagicAgent::Tab tab, std::function<void()> action, QWidget* parent = nullptr);
    MagicAgent::Tab tab() const { return tab_; }
    bool on() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MagicAgent::Tab tab_;
    std::function<void()> action_;
    bool on_ = false;
};

// The three tabs, always Claude, ChatGPT, Local, sharing the strip's width.
class AITabs : public QWidget {
    Q_OBJECT
public:
    AITabs(std::function<void(MagicAgent::Tab)> select, QWidget* parent = nullptr);
    void setSelection(MagicAgent::Tab tab);
    AITab* tab(MagicAgent::Tab tab) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<AITab*> tabs_;
};

class MagicPopover : public QWidget {
    Q_OBJECT
public:
    // `close` hides the popover (the host's); the chips read and write the
    // agents' choices in `defaults`.
    MagicPopover(EditorModel& model, MagicAgent& ai, AgentConnect& connections, MCPServer& server,
                 std::function<void()> close, Defaults& defaults, QWidget* parent = nullptr);
    ~MagicPopover() override;

    AITabs* tabs() const { return tabs_; }
    // The card of the agent tab shown; none on the Local tab.
    std::optional<MagicTabs::Card> card() const { return card_; }
    // The centred card shown, if any.
    CenteredCard* centeredCard() const { return centered_; }
    // The connection failure under the Connect card, while there is one.
    QString failureText() const;
    PromptForm* promptForm() const { return form_; }
    // The request box of the tab shown (Local or an agent's form).
    PromptBox* promptBox() const;
    // Every pill button of the content, by title.
    PillButton* button(const QString& title) const;
    QLabel* localHeading() const { return localHeading_; }
    IdeasMenu* ideas() const;
    HistoryMenu* history() const;
    // The Local tab's reason in place of its box, while there is one.
    WrappedText* localReason() const { return localReason_; }
    // The Local footer's reader and where it reads; none while unavailable.
    QLabel* localReader() const { return localReader_; }
    PlanNote* localWhere() const { return localWhere_; }

    std::optional<MagicAgent::Kind> justConnected() const { return justConnected_; }
    std::optional<MagicAgent::Kind> connecting() const { return connecting_; }

    // The submits and the Connect action, as the buttons run them.
    void goLocal();
    void go(MagicAgent::Kind kind);
    void connectAgent(MagicAgent::Kind kind);

    // What the Local submit calls: the Local run by default.
    static std::function<void(const QString& text, EditorModel& model)>& localRunner();
    // How a web page is opened: the desktop's browser by default. False when
    // nothing opened it.
    static std::function<bool(const QUrl&)>& urlOpener();
    // Opens the maker's page of the agent's program; when no browser opens
    // it, the card shows the address to copy.
    void openPage(MagicAgent::Kind kind);
    // On the cards that get the program: the command that installs it, the
    // places it is looked for, and the page's address once no browser opened it.
    CopyableLine* installLine() const;
    QString lookedInText() const;
    CopyableLine* addressLine() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    enum class Shown { none, local, agent };
    void evaluate();
    void rebuild();
    QWidget* buildLocal();
    QWidget* buildAgent(MagicAgent::Kind kind, MagicTabs::Card card);
    void updateFailure();
    bool hasEdit() const;

    EditorModel& model_;
    MagicAgent& ai_;
    AgentConnect& connections_;
    MCPServer& server_;
    std::function<void()> close_;
    Defaults& defaults_;

    std::optional<MagicAgent::Kind> justConnected_;
    std::optional<MagicAgent::Kind> connecting_;
    std::vector<MagicAgent::Kind> available_;
    QString seenPrompt_;

    AITabs* tabs_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
    // What the content shows, so it is rebuilt only when that changes and a
    // request being typed keeps its box.
    Shown shown_ = Shown::none;
    std::optional<MagicAgent::Kind> shownKind_;
    std::optional<MagicTabs::Card> card_;
    bool shownHasEdit_ = false;
    CenteredCard* centered_ = nullptr;
    WrappedText* failure_ = nullptr;
    PromptForm* form_ = nullptr;
    PromptBox* localBox_ = nullptr;
    QLabel* localHeading_ = nullptr;
    IdeasMenu* localIdeas_ = nullptr;
    HistoryMenu* localHistory_ = nullptr;
    WrappedText* localReason_ = nullptr;
    QLabel* localReader_ = nullptr;
    PlanNote* localWhere_ = nullptr;
};

// The host's factory: the request form for the shared agent connector and
// server, with the stored choices of the shared defaults.
QWidget* makeRequestForm(EditorModel& model, MagicAgent& ai, AgentConnect& connections, std::function<void()> close);

}  // namespace qf
