/*
 * Shows the popover where a Magic request is typed, under a strip with a tab each for Claude,
 * ChatGPT and Local. The free functions in MagicTabs turn plain facts into a card choice and its
 * wording, and MagicPopover gathers those facts and builds the widgets. Signals from the agent,
 * the connections, the server and the project's history lead to evaluate(), which notices a
 * connection that has just completed and calls rebuild(). That keeps the present content while tab
 * and card stay the same, and otherwise replaces it whole. A submitted request closes the popover
 * first, then goes to the local runner or to the agent.
 */
#include "prompt/popover/magic_popover.h"

#include <algorithm>
#include <cmath>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "prompt/agent/agent_choices.h"
#include "prompt/popover/history_menu.h"
#include "prompt/popover/ideas_menu.h"
#include "magic/local/local_brain.h"
#include "magic/local/road/local_magic.h"
#include "prompt/popover/popover_parts.h"
#include "prompt/popover/prompt_box.h"
#include "prompt/popover/prompt_form.h"
#include "mcp/mcp_server.h"
#include "model/project.h"
#include "platform/core/defaults.h"
#include "ui/look/theme.h"

namespace qf {

using PopoverLook::lookUp;

namespace MagicTabs {

// A project that holds nothing but sound counts as having no edit, so the texts then ask what to
// make rather than what to change. Video, images and every other kind that is not audio count.
bool hasEdit(const Project& project) {
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const Clip& c) { return c.kind != ClipKind::audio; });
}

QString localHeading(bool hasEdit) { return lookUp(hasEdit ? "What should change?" : "What should it make?"); }

QString localPlaceholder(bool hasEdit) {
    return lookUp(hasEdit ? "Describe what to change (length, pace, look, music, vertical), or leave this empty to improve "
                        "the edit."
                      : "Describe the video you want (length, pace, look, music, vertical), or leave this empty for "
                        "the best cut.");
}

// Empty means Local can be used; otherwise the sentence to show in place of the box. The model
// asked is the one set in the routes, else the on-device one, the same choice a recipe request
// makes, so the tab and the run agree on which reader they mean.
std::optional<QString> localUnavailable() {
    const RecipeModel* reader = LocalMagic::routes().recipeModel;
    const auto reason = LocalBrain::unavailableReason(reader ? *reader : RecipeModel::onDevice());
    if (!reason) return std::nullopt;
    return lookUp(QString::fromStdString(*reason));
}

QString localReader() { return lookUp("Local"); }

QString localWhere() { return lookUp(LocalMagic::kWhere); }

// The order of the tests is the rule, since several facts can hold at once. Claude installed and
// connected, with no question waiting and no runnable program, passes the first three tests and
// stops at openClaudeCode; with a runnable program it goes on to promptForm.
Card card(MagicAgent::Kind kind, std::optional<MagicAgent::Kind> justConnected, const AgentFacts& facts) {
    const bool claude = kind == MagicAgent::Kind::claude;
    // Comes before every fact, so the confirmation stays up until Continue clears justConnected,
    // even though the facts would already allow the form. An empty justConnected equals no kind.
    if (justConnected == kind) return Card::connected;
    if (!facts.installed) return Card::getApp;
    // Tested before connected, so an open question in the Claude app keeps its own card whatever
    // the connection facts say.
    if (claude && facts.claudeWaiting) return Card::finishInClaude;
    // Connected without its command-line program: Claude asks for Claude Code
    // to be opened once. Codex is found exactly when ChatGPT counts as
    // installed, so the ChatGPT tab never gets here; were it to, its run
    // would only be logged as unavailable, so it shows its form.
    if (facts.connected && !facts.runnable && claude) return Card::openClaudeCode;
    if (facts.connected) return Card::promptForm;
    return Card::connect;
}

// The result keys the connection states, and for Claude it depends on whether the desktop app is
// installed at the time of the call. connectAgent() and updateFailure() both go through here, so a
// failure is looked up under the app that was asked to connect.
AgentApp appFor(MagicAgent::Kind kind) {
    if (kind == MagicAgent::Kind::chatgpt) return AgentApp::chatgpt;
    return AgentAvailability::appInstalled(QStringLiteral("com.anthropic.claudefordesktop")) ? AgentApp::claude
                                                                                            : AgentApp::claudeCode;
}

// The order of the button titles matters: buildAgent() picks them by position and ties an action
// to each. finishInClaude must keep Cancel at 0 and the reopening at 1, and the other cards need
// at least one title.
CardText cardText(Card card, MagicAgent::Kind kind) {
    const bool claude = kind == MagicAgent::Kind::claude;
    const QString name = MagicAgent::name(kind);
    switch (card) {
    // On this system an agent is its command-line program: Claude Code for
    // Claude, Codex for ChatGPT. The cards name that program, not a desktop app.
    case Card::connected:
        return {lookUp("%1 is connected").arg(name),
                lookUp(claude ? "Tell it what to make. You can disconnect any time in AI Agents."
                          : "Tell it what to make. To edit from Codex as well, start a new Codex session."),
                {lookUp("Continue")}};
    case Card::getApp:
        // The button names the program whose page it opens.
        return {lookUp(claude ? "Get Claude Code" : "Get Codex"),
                lookUp(claude ? "Claude edits for you through Claude Code, its command-line program claude. Install it "
                            "with npm, then come back to connect."
                          : "ChatGPT edits for you through Codex, its command-line program codex. Install it with npm, "
                            "then come back to connect."),
                {lookUp("Download %1").arg(programName(kind))}};
    case Card::finishInClaude:
        return {lookUp("Finish in the Claude app"),
                lookUp("Claude is asking whether to add Quillframe. Click Install there and this updates by itself."),
                {lookUp("Cancel"), lookUp("Open Claude again")}};
    case Card::openClaudeCode:
        return {lookUp("Claude Code isn't found"),
                lookUp("Claude is connected, but Magic runs Claude Code's program claude, and it can't be found. "
                       "Install it with npm, then come back."),
                {lookUp("Download %1").arg(programName(kind))}};
    case Card::connect:
        return {lookUp("Connect %1").arg(name),
                lookUp(claude ? "Let Claude edit for you, with your Claude plan. Nothing is shared until you ask it to make "
                            "an edit."
                          : "Let ChatGPT edit for you, with your ChatGPT plan. It works through Codex, its command-line "
                            "program codex."),
                {lookUp("Connect %1").arg(name)}};
    // The form brings its own texts, so it gets an empty CardText with no buttons; indexing its
    // buttons would be out of range.
    case Card::promptForm:
        break;
    }
    return {};
}

QString programName(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

// One address serves both uses: openPage() hands it to the browser, and the card shows it for
// copying when nothing opened it.
QUrl downloadPage(MagicAgent::Kind kind) {
    return QUrl(kind == MagicAgent::Kind::claude ? QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/setup")
                                                 : QStringLiteral("https://github.com/openai/codex"));
}

QString program(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude ? QStringLiteral("claude") : QStringLiteral("codex");
}

QString installCommand(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude ? QStringLiteral("npm install -g @anthropic-ai/claude-code")
                                            : QStringLiteral("npm install -g @openai/codex");
}

// Turns the paths of candidate programs into the folders to name, in the order first met. With
// home "/home/u", "/home/u/.local/bin/claude" gives the folder "/home/u/.local/bin" and then
// "~/.local/bin". Folders in pathOnly are left out here, and lookedIn() sums them up in one
// phrase.
QStringList lookedInFolders(const QStringList& places, const QString& home, const QStringList& pathOnly) {
    QStringList folders;
    // The closing slash makes the prefix test stop at a folder's edge: "/home/u/" does not match
    // "/home/user2/bin", which "/home/u" would.
    const QString inHome = QDir(home).absolutePath() + QLatin1Char('/');
    for (const QString& place : places) {
        QString folder = QFileInfo(place).path();
        // The folder is cleaned before the comparison, so the entries of pathOnly have to be clean
        // paths as well to match.
        if (pathOnly.contains(QDir::cleanPath(folder))) continue;
        // The slash added for the test lets the home folder itself match too. For "/home/u" the
        // rest after the prefix is empty, which leaves "~/", and the next step cuts that to "~".
        if ((folder + QLatin1Char('/')).startsWith(inHome)) folder = QStringLiteral("~/") + folder.mid(inHome.size());
        if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
        // Two programs in one folder name it once. The test runs on the shortened form, the one
        // that is shown.
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

// Joins the folders into one sentence, or gives an empty string when there is nothing to name.
// Folders "~/a" and "/b" plus one found through PATH read as "~/a, /b and the other folders on
// PATH".
QString lookedIn(MagicAgent::Kind kind, const QStringList& places, const QString& home, const QStringList& pathOnly) {
    QStringList folders = lookedInFolders(places, home, pathOnly);
    bool onPath = false;
    // Asks again what lookedInFolders() dropped without saying so: whether at least one place lies
    // in a folder known through PATH alone. The cleaning has to match the one there, or a folder
    // could be both listed and summed up, or neither.
    for (const QString& place : places) onPath = onPath || pathOnly.contains(QDir::cleanPath(QFileInfo(place).path()));
    if (onPath) folders << lookUp("the other folders on PATH");
    if (folders.isEmpty()) return {};
    // The last folder is kept apart so that it follows "and" while the rest are joined by commas.
    // A single folder stands alone, without either.
    QString list = folders.last();
    if (folders.size() > 1) list = QStringList(folders.mid(0, folders.size() - 1)).join(QStringLiteral(", ")) +
                                   lookUp(" and ") + list;
    return lookUp("Quillframe looks for %1 in %2.").arg(program(kind), list);
}

}  // namespace MagicTabs

using namespace MagicTabs;

// ---- the tab strip -----------------------------------------------------------------------------

namespace {
QFont tabFont() { return pointFont(11.5, QFont::DemiBold); }
constexpr double kTabIcon = 15;
constexpr double kTabGap = 6;
constexpr double kStripPadding = 3;
constexpr double kStripSpacing = 2;
}  // namespace

// The object name is built from the tab's raw name, so a tab can be found by it. The action runs
// on a click, but the tab does not mark itself as on; that comes back through
// AITabs::setSelection().
AITab::AITab(MagicAgent::Tab tab, std::function<void()> action, QWidget* parent)
    : HoverArea(parent, HoverArea::kButtonEase), tab_(tab), action_(std::move(action)) {
    setFixedHeight(static_cast<int>(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("tab.") + MagicAgent::raw(tab));
}

// rebuild() sets the selection on every call, also when nothing moved, so an unchanged state
// returns before it asks for a repaint.
void AITab::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

// Icon, gap and name, rounded up so the text is not cut, plus 8 points of air. A name 40.3 wide
// gives 15 + 6 + 40.3 = 61.3, then 62, then 70.
QSize AITab::sizeHint() const {
    const double w = kTabIcon + kTabGap + QFontMetricsF(tabFont()).horizontalAdvance(MagicAgent::name(tab_));
    return {static_cast<int>(std::ceil(w)) + 8, static_cast<int>(kHeight)};
}

// Icon and name are centred as one group. In a tab 120 wide with a name 40 wide, the group takes
// 61 and starts at 29.5.
void AITab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (on_) {
        QPainterPath shape;
        shape.addRoundedRect(r, 6, 6);
        p.fillPath(shape, Theme::raised());
        QPainterPath edge;
        // Half a point in from each side, so the 1-point line lies wholly inside the tab. The
        // corner radius shrinks by the same half, from 6 to 5.5, to stay parallel to the filled
        // shape.
        const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
        edge.addRoundedRect(inner, 5.5, 5.5);
        p.strokePath(edge, QPen(Theme::ink(0.1), 1));
    }
    // The chosen tab has the full text colour. The others move from the dim colour towards it as
    // the hover level rises, so a hovered tab nears the chosen one's ink but gets no raised shape.
    const QColor ink = on_ ? Theme::text() : mixColor(Theme::textDim(), Theme::text(), hoverLevel());
    const QString name = lookUp(MagicAgent::name(tab_));
    const double textWidth = QFontMetricsF(tabFont()).horizontalAdvance(name);
    const double x = (r.width() - (kTabIcon + kTabGap + textWidth)) / 2;
    const QRectF icon(x, (r.height() - kTabIcon) / 2, kTabIcon, kTabIcon);
    // Only a tab that stands for an agent has a kind and a logo. The local tab has none and gets
    // the drawn computer in the label's ink.
    if (const auto kind = MagicAgent::kind(tab_)) {
        const double opacity = on_ ? 1.0 : 0.8;
        // The saved state ends the lowered opacity with the logo; without the restore the name
        // drawn afterwards would be faded as well.
        p.save();
        p.setOpacity(opacity);
        QPainterPath square;
        square.addRoundedRect(icon, AppLogo::cornerRadius(kTabIcon), AppLogo::cornerRadius(kTabIcon));
        p.fillPath(square, AppLogo::fill(*kind));
        const double side = kTabIcon / 2;
        Glyph::paint(p, AppLogo::symbol(*kind),
                     QRectF(icon.center().x() - side / 2, icon.center().y() - side / 2, side, side),
                     AppLogo::symbolColor(*kind), QFont::Bold);
        p.restore();
    } else {
        // A neutral computer, 12.5 points in its 15-point frame, a little raised.
        const double side = 12.5;
        Glyph::paint(p, QStringLiteral("desktopcomputer"),
                     QRectF(icon.center().x() - side / 2, icon.center().y() - side / 2 - 1.5, side, side), ink,
                     QFont::DemiBold);
    }
    p.setFont(tabFont());
    p.setPen(ink);
    p.drawText(QRectF(icon.right() + kTabGap, 0, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip,
               name);
}

// Acts on release, and only when clickedInside() accepts the event. A tab made without an action
// ignores the click.
void AITab::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && action_) action_();
}

// Each tab holds its own copy of the callback and its own tab value. The equal stretch shares the
// strip's width evenly, whatever the length of the names.
AITabs::AITabs(std::function<void(MagicAgent::Tab)> select, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    const int pad = static_cast<int>(kStripPadding);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(static_cast<int>(kStripSpacing));
    for (MagicAgent::Tab t : {MagicAgent::Tab::claude, MagicAgent::Tab::chatgpt, MagicAgent::Tab::local}) {
        auto* tab = new AITab(t, [select, t] { select(t); }, this);
        tabs_.push_back(tab);
        row->addWidget(tab, 1);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Goes through every tab, so the old one is switched off in the same pass that switches the new
// one on.
void AITabs::setSelection(MagicAgent::Tab tab) {
    for (AITab* t : tabs_) t->setOn(t->tab() == tab);
}

AITab* AITabs::tab(MagicAgent::Tab tab) const {
    for (AITab* t : tabs_)
        if (t->tab() == tab) return t;
    return nullptr;
}

void AITabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(shape, Theme::bg());
}

// ---- the popover ----------------------------------------------------------------------------------

std::function<void(const QString&, EditorModel&)>& MagicPopover::localRunner() {
    // Made once and handed out by reference: assigning to the result replaces the runner for every
    // popover from then on, which lets a caller watch goLocal() without starting a run.
    static std::function<void(const QString&, EditorModel&)> runner = [](const QString& text, EditorModel& model) {
        LocalMagic::run(text, model);
    };
    return runner;
}

std::function<bool(const QUrl&)>& MagicPopover::urlOpener() {
    // Replaceable in the same way as the local runner. It must return whether something opened the
    // page, because openPage() shows the address for copying on false.
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// The model, agent, connections, server and defaults are kept as references and must outlive the
// popover. The strip is built once and stays; the content below it is what rebuild() swaps.
// rebuild() comes last because it needs the column, the strip and the first list of available
// agents.
MagicPopover::MagicPopover(EditorModel& model, MagicAgent& ai, AgentConnect& connections, MCPServer& server,
                           std::function<void()> close, Defaults& defaults, QWidget* parent)
    : QWidget(parent), model_(model), ai_(ai), connections_(connections), server_(server), close_(std::move(close)),
      defaults_(defaults) {
    setObjectName("magicRequestForm");
    setFixedWidth(static_cast<int>(PopoverLook::kWidth));
    setAutoFillBackground(false);
    column_ = new QVBoxLayout(this);
    const int pad = static_cast<int>(PopoverLook::kPadding);
    column_->setContentsMargins(pad, pad, pad, pad);
    column_->setSpacing(0);
    tabs_ = new AITabs([this](MagicAgent::Tab tab) { ai_.setTab(tab); }, this);
    column_->addWidget(tabs_);
    column_->addSpacing(static_cast<int>(PopoverLook::kContentGap));

    // The list the watch compares against starts as it is now: the watch
    // does not fire for the popover's first look.
    available_ = AgentAvailability::available();
    seenPrompt_ = ai_.prompt();
    connect(&ai_, &MagicAgent::changed, this, [this] {
        // Typing changes nothing the frame shows; the box follows the text itself.
        if (ai_.prompt() != seenPrompt_) {
            // Remembering the new text before returning is what lets the next change that isn't
            // typing through to evaluate(). Without it every later signal would look like typing.
            seenPrompt_ = ai_.prompt();
            return;
        }
        evaluate();
    });
    connect(&connections_, &AgentConnect::statesChanged, this, &MagicPopover::evaluate);
    connect(&server_, &MCPServer::enabledChanged, this, &MagicPopover::evaluate);
    // Adding the first clip or removing the last one changes the headings and placeholders, so
    // project changes are followed too. Most other edits end in rebuild()'s short path.
    connect(&model_.history(), &DocumentHistory::projectChanged, this, &MagicPopover::evaluate);
    rebuild();
}

MagicPopover::~MagicPopover() = default;

// Connections can change while the popover is hidden, so they are read again at each showing. The
// focus is set here because rebuild() leaves it alone while the popover is not visible, as in the
// constructor.
void MagicPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connections_.refresh();
    if (PromptBox* box = promptBox()) box->field()->setFocus();
}

void MagicPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

bool MagicPopover::hasEdit() const { return MagicTabs::hasEdit(model_.project()); }

// Called for every signal that may change what is shown. It spots the moment a requested
// connection completes, then always rebuilds, since the tab, the card or the edit may have changed
// without the list.
void MagicPopover::evaluate() {
    const auto now = AgentAvailability::available();
    if (now != available_) {
        available_ = now;
        // The connected card needs both a change in the list and the agent asked for in it. If
        // another agent turns up first, connecting_ stays set and the wait goes on.
        if (connecting_ && std::find(now.begin(), now.end(), *connecting_) != now.end()) {
            justConnected_ = connecting_;
            connecting_.reset();
        }
    }
    rebuild();
}

// Collects the facts for the chosen tab and compares tab kind, agent and card with what is on
// screen. When they match, the widgets stay and a half-typed prompt keeps its box, cursor and
// focus; only texts that depend on the edit or the failure are renewed.
void MagicPopover::rebuild() {
    const MagicAgent::Tab tab = ai_.tab();
    tabs_->setSelection(tab);
    const bool edit = hasEdit();
    const auto kind = MagicAgent::kind(tab);
    std::optional<Card> card;
    if (kind) {
        AgentFacts facts;
        facts.installed = AgentAvailability::installed(*kind);
        const auto& states = connections_.states();
        const auto waiting = states.find(AgentApp::claude);
        facts.claudeWaiting = waiting != states.end() && waiting->second.kind == AgentConnect::State::Kind::waiting;
        facts.connected = AgentAvailability::connected(*kind);
        facts.runnable = AgentAvailability::runnable(*kind);
        card = MagicTabs::card(*kind, justConnected_, facts);
    }
    const Shown shown = kind ? Shown::agent : Shown::local;
    if (content_ && shown == shown_ && kind == shownKind_ && card == card_) {
        // The same content: only what follows the project and the connection changes.
        if (edit != shownHasEdit_) {
            shownHasEdit_ = edit;
            if (form_) form_->setHasEdit(edit);
            if (localHeading_) localHeading_->setText(MagicTabs::localHeading(edit));
            if (localBox_) localBox_->setPlaceholder(MagicTabs::localPlaceholder(edit));
            if (localIdeas_) localIdeas_->setSections(LocalIdeas::sections(edit));
        }
        updateFailure();
        return;
    }
    shown_ = shown;
    shownKind_ = kind;
    card_ = card;
    shownHasEdit_ = edit;
    // These point into the old content, which is about to go. They are cleared before the new
    // content is built, because each builder sets only its own and promptBox(), ideas() and
    // updateFailure() take a non-null pointer as on screen.
    centered_ = nullptr;
    failure_ = nullptr;
    form_ = nullptr;
    localBox_ = nullptr;
    localHeading_ = nullptr;
    localIdeas_ = nullptr;
    localHistory_ = nullptr;
    localReason_ = nullptr;
    localReader_ = nullptr;
    localWhere_ = nullptr;
    if (content_) {
        // The click that led here may still be on its way out of the old content.
        content_->hide();
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    // The card is set exactly when there is a kind, so reading it here is sound. Both builders
    // read shownHasEdit_, which therefore has to be stored before this call.
    QWidget* content = kind ? buildAgent(*kind, *card) : buildLocal();
    content_ = content;
    column_->addWidget(content);
    updateFailure();
    // A child added to a parent that is already visible stays hidden until it is shown. Before the
    // popover's first showing this is not needed, as the parent then shows its children.
    if (isVisible()) content->show();
    // A fresh box takes the keys at once, so typing goes on after a tab switch.
    if (PromptBox* box = promptBox(); box && isVisible()) box->field()->setFocus();
    adjustSize();
}

// Builds heading, box and foot for the current edit state. When no reader is available, the menus,
// the box and the notes are not made and their pointers stay null, so callers must check them.
QWidget* MagicPopover::buildLocal() {
    auto* content = new QWidget(this);
    content->setObjectName("localTab");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool edit = shownHasEdit_;
    // A picked idea or past request goes into the agent's shared prompt rather than into the box,
    // which follows that text. It does not start a run.
    const auto use = [this](const QString& text) { ai_.setPrompt(text); };

    const auto unavailable = MagicTabs::localUnavailable();

    auto* head = new QHBoxLayout;
    localHeading_ = PopoverLook::heading(MagicTabs::localHeading(edit), content);
    head->addWidget(localHeading_);
    head->addStretch(1);
    if (!unavailable) {
        auto* menus = new QHBoxLayout;
        menus->setSpacing(5);
        localIdeas_ = new IdeasMenu(LocalIdeas::sections(edit), use, content);
        localHistory_ = new HistoryMenu(model_, use, content);
        menus->addWidget(localIdeas_);
        menus->addWidget(localHistory_);
        head->addLayout(menus);
    }
    column->addLayout(head);
    column->addSpacing(8);

    if (unavailable) {
        // Without a reader the reason stands in for the box; "Make it" still
        // runs whatever request is held.
        localReason_ = new WrappedText(*unavailable, pointFont(11), &Theme::textFaint, Qt::AlignLeft, 0, content);
        localReason_->setObjectName("unavailable");
        localReason_->setWrapWidth(PopoverLook::kWidth - 2 * PopoverLook::kPadding);
        column->addWidget(localReason_);
    } else {
        localBox_ = new PromptBox(model_, ai_, MagicTabs::localPlaceholder(edit), content);
        // Submitting from the box and pressing "Make it" both end in goLocal(), so they cannot
        // drift apart.
        connect(localBox_, &PromptBox::submitted, this, &MagicPopover::goLocal);
        column->addWidget(localBox_);
    }
    column->addSpacing(11);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(5);
    if (!unavailable) {
        // Who reads the request, and where.
        auto* notes = new QVBoxLayout;
        notes->setSpacing(5);
        auto* mark = new QHBoxLayout;
        mark->setContentsMargins(2, 0, 0, 0);
        mark->setSpacing(4);
        auto* icon = new Glyph(QStringLiteral("desktopcomputer"), 10, content);
        QPalette dim = icon->palette();
        dim.setColor(QPalette::WindowText, Theme::textDim());
        icon->setPalette(dim);
        mark->addWidget(icon, 0, Qt::AlignVCenter);
        localReader_ = new QLabel(MagicTabs::localReader(), content);
        localReader_->setObjectName("localReader");
        localReader_->setFont(pointFont(11, QFont::Medium));
        localReader_->setPalette(dim);
        mark->addWidget(localReader_, 0, Qt::AlignVCenter);
        mark->addStretch(1);
        notes->addLayout(mark);
        localWhere_ = new PlanNote(MagicTabs::localWhere(), content);
        notes->addWidget(localWhere_, 0, Qt::AlignLeft);
        foot->addLayout(notes);
    }
    foot->addStretch(1);
    auto* makeIt = new PillButton(QStringLiteral("Make it"), true, false, std::nullopt, [this] { goLocal(); }, content);
    makeIt->setObjectName("makeIt");
    foot->addWidget(makeIt);
    column->addLayout(foot);
    return content;
}

// For promptForm the form itself is the content and no card is made. Every other card gets its
// texts from cardText(), its buttons from the switch and its frame from CenteredCard.
QWidget* MagicPopover::buildAgent(MagicAgent::Kind kind, Card card) {
    if (card == Card::promptForm) {
        form_ = new PromptForm(model_, ai_, kind, shownHasEdit_, [this, kind] { go(kind); }, defaults_,
                               connections_.home, this);
        return form_;
    }
    const CardText text = cardText(card, kind);
    auto* buttons = new QWidget;
    auto* content = new QWidget(this);
    content->setObjectName("agentCard");
    // Each button carries its title as object name too, so it can be found by the words on it.
    const auto pill = [buttons](const QString& title, bool prominent, std::function<void()> action) {
        auto* b = new PillButton(title, prominent, false, std::nullopt, std::move(action), buttons);
        b->setObjectName(title);
        return b;
    };
    switch (card) {
    case Card::connected: {
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(pill(text.buttons[0], true, [this] {
            // With the mark gone, card() falls through to the facts, and the rebuild shows
            // whatever they call for, normally the form. The clicked button belongs to the content
            // being replaced, which lives on until the event loop deletes it.
            justConnected_.reset();
            rebuild();
        }));
        break;
    }
    case Card::getApp:
    case Card::openClaudeCode: {
        // The command that installs the program, where it is looked for, and
        // the maker's page; the page's address shows when no browser opens it.
        auto* col = new QVBoxLayout(buttons);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        // Lines longer than the card scroll in their field; all of it is still copied.
        const double wrap = PopoverLook::kWidth - 2 * PopoverLook::kPadding - 20;
        auto* command = new CopyableLine(installCommand(kind), buttons);
        command->setObjectName("installCommand");
        command->setMaximumWidth(static_cast<int>(wrap));
        col->addWidget(command, 0, Qt::AlignHCenter);
        const QStringList places =
            kind == MagicAgent::Kind::claude ? connections_.claudePlaces() : connections_.codexPlaces();
        const QStringList pathOnly = connections_.pathOnlyFolders();
        auto* where = new WrappedText(lookedIn(kind, places, connections_.home, pathOnly), pointFont(10.5),
                                      &Theme::textFaint, Qt::AlignHCenter, 1, buttons);
        where->setObjectName("lookedIn");
        // A folder is read as one word: a line never ends inside it.
        where->setKeptWhole(lookedInFolders(places, connections_.home, pathOnly));
        where->setWrapWidth(wrap);
        col->addWidget(where);
        col->addSpacing(6);
        col->addWidget(pill(text.buttons[0], true, [this, kind] { openPage(kind); }), 0, Qt::AlignHCenter);
        auto* unopened = new WrappedText(lookUp("No web browser opened the page. Its address:"), pointFont(10.5),
                                         &Theme::textDim, Qt::AlignHCenter, 1, buttons);
        unopened->setObjectName("unopened");
        unopened->setWrapWidth(wrap);
        // Made hidden together with the address below it. openPage() finds both by object name and
        // shows them, so the names here and there must stay the same.
        unopened->hide();
        col->addWidget(unopened);
        auto* address = new CopyableLine(downloadPage(kind).toString(), buttons);
        address->setObjectName("pageAddress");
        address->setMaximumWidth(static_cast<int>(wrap));
        address->hide();
        col->addWidget(address, 0, Qt::AlignHCenter);
        break;
    }
    case Card::finishInClaude: {
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(pill(text.buttons[0], false, [this] {
            // Dropped before the wait is cancelled, so a later change in the list of agents can't
            // bring up the connected card for an attempt the user gave up.
            connecting_.reset();
            connections_.cancelWaiting();
        }));
        row->addWidget(pill(text.buttons[1], false, [this] { connections_.reopenClaude(); }));
        break;
    }
    case Card::connect: {
        auto* col = new QVBoxLayout(buttons);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(7);
        col->addWidget(pill(text.buttons[0], true, [this, kind] { connectAgent(kind); }), 0, Qt::AlignHCenter);
        auto* caption = new QLabel(lookUp("No API key needed"), buttons);
        caption->setFont(pointFont(10.5));
        QPalette pal = caption->palette();
        pal.setColor(QPalette::WindowText, Theme::textFaint());
        caption->setPalette(pal);
        col->addWidget(caption, 0, Qt::AlignHCenter);
        break;
    }
    // Already returned at the top; the case is here so the switch names every card.
    case Card::promptForm:
        break;
    }
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    centered_ = new CenteredCard(kind, text.title, text.text, buttons, content);
    column->addWidget(centered_);
    // Only the connect card has room for an error. On the others failure_ stays null and
    // updateFailure() does nothing.
    if (card == Card::connect) {
        column->addSpacing(6);
        failure_ = new WrappedText({}, pointFont(11), &Theme::text, Qt::AlignHCenter, 0, content);
        failure_->setObjectName("failure");
        failure_->setFixedColor(PopoverLook::problemColor());
        failure_->setWrapWidth(PopoverLook::kWidth - 2 * PopoverLook::kPadding);
        column->addWidget(failure_);
    }
    return content;
}

// Shows the message while the app's state is failed, and clears and hides the line otherwise, so
// an old error goes away once a new attempt changes the state. An app without a recorded state
// counts as not failed.
void MagicPopover::updateFailure() {
    if (!failure_ || !shownKind_) return;
    const auto& states = connections_.states();
    const auto it = states.find(appFor(*shownKind_));
    const bool failed = it != states.end() && it->second.kind == AgentConnect::State::Kind::failed;
    failure_->setText(failed ? lookUp(QString::fromStdString(it->second.message)) : QString());
    failure_->setVisible(failed);
}

void MagicPopover::openPage(MagicAgent::Kind kind) {
    // The opener is called first, so the page is tried even if there is no content. A true result
    // ends here and leaves the address hidden.
    if (urlOpener()(downloadPage(kind)) || !content_) return;
    // Nothing opened it: the address is there to copy instead.
    for (const char* name : {"unopened", "pageAddress"})
        if (QWidget* w = content_->findChild<QWidget*>(QLatin1String(name))) w->show();
    adjustSize();
}

// Looked up by name in the present content, so the result is null on any card without an install
// command and is not to be kept across a rebuild.
CopyableLine* MagicPopover::installLine() const {
    return content_ ? content_->findChild<CopyableLine*>(QStringLiteral("installCommand")) : nullptr;
}

CopyableLine* MagicPopover::addressLine() const {
    CopyableLine* line = content_ ? content_->findChild<CopyableLine*>(QStringLiteral("pageAddress")) : nullptr;
    // Asks whether the line would show if the popover did, so the answer does not depend on the
    // popover being open. Until openPage() has failed the line exists but is hidden, and the
    // result is null.
    return line && line->isVisibleTo(this) ? line : nullptr;
}

QString MagicPopover::lookedInText() const {
    const auto* where = content_ ? content_->findChild<WrappedText*>(QStringLiteral("lookedIn")) : nullptr;
    return where ? where->text() : QString();
}

QString MagicPopover::failureText() const { return failure_ && failure_->isVisibleTo(this) ? failure_->text() : QString(); }

// The agent form's box comes first, then the local one. Null on the connection cards and on a
// local tab without a reader, which is why callers test it before setting the focus.
PromptBox* MagicPopover::promptBox() const {
    if (form_) return form_->promptBox();
    return localBox_;
}

IdeasMenu* MagicPopover::ideas() const { return form_ ? form_->ideas() : localIdeas_; }
HistoryMenu* MagicPopover::history() const { return form_ ? form_->history() : localHistory_; }

PillButton* MagicPopover::button(const QString& title) const {
    if (!content_) return nullptr;
    for (PillButton* b : content_->findChildren<PillButton*>())
        if (b->title() == title) return b;
    return nullptr;
}

// The close callback runs first, yet members are read after it, so it must not destroy the popover
// on the spot. The request is copied before the prompt is emptied. An empty request is not kept in
// the history but still runs, as a request for the best cut or a general improvement.
void MagicPopover::goLocal() {
    close_();
    const QString request = ai_.prompt().trimmed();
    ai_.setPrompt(QString());
    if (!request.isEmpty()) model_.addMagicPrompt(request.toStdString(), EditorModel::AgentTab::local);
    localRunner()(request, model_);
}

// Unlike goLocal(), passes the text on as typed, without trimming, and records it whatever it
// holds. The prompt is emptied after the start. As there, the popover has to survive its own close
// callback.
void MagicPopover::go(MagicAgent::Kind kind) {
    close_();
    const QString request = ai_.prompt();
    model_.addMagicPrompt(request.toStdString(),
                          kind == MagicAgent::Kind::claude ? EditorModel::AgentTab::claude : EditorModel::AgentTab::chatgpt);
    ai_.start(request, kind, model_, nullptr);
    ai_.setPrompt(QString());
}

// connecting_ is set before anything else because switching the server on or connecting can send
// signals that reach evaluate(), which must already know which agent is awaited.
void MagicPopover::connectAgent(MagicAgent::Kind kind) {
    connecting_ = kind;
    // The server has to be on before an agent is connected to it. It is left on even if the
    // connection then fails.
    if (!server_.enabled()) server_.setEnabled(true);
    const AgentApp app = appFor(kind);
    const auto& states = connections_.states();
    const auto it = states.find(app);
    // An app that is already connected may bring no change in the list of agents, and evaluate()
    // would then never confirm it. So the confirmation is set by hand here and the card rebuilt at
    // once.
    if (it != states.end() && it->second.kind == AgentConnect::State::Kind::connected) {
        connections_.refresh();
        justConnected_ = kind;
        connecting_.reset();
        rebuild();
        return;
    }
    // The outcome arrives later through the connection signals: evaluate() turns success into the
    // connected card, and updateFailure() shows a failed state's message.
    connections_.connectApp(app);
}

// Returned without a parent, so the caller has to place it in a widget tree or delete it. It uses
// the shared server and defaults, where the constructor accepts others.
QWidget* makeRequestForm(EditorModel& model, MagicAgent& ai, AgentConnect& connections, std::function<void()> close) {
    return new MagicPopover(model, ai, connections, MCPServer::shared(), std::move(close), Defaults::shared());
}

}  // namespace qf
