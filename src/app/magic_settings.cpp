/*
 * Builds the settings page where Magic is switched on, AI apps are connected and the local MCP
 * server is controlled. Free functions in MagicPage turn agent states into row order, sentences
 * and button titles, and the widgets lay those out. Switches and buttons write to Defaults, the
 * server or the agent link. The page redraws when their change signals come back, so a change made
 * elsewhere shows up by the same path. App rows and the list of working clients are thrown away
 * and built again instead of being updated in place.
 */
#include "app/magic_settings.h"

#include <algorithm>

#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/settings_rows.h"
#include "prompt/popover/magic_popover.h"
#include "prompt/popover/popover_parts.h"
#include "mcp/mcp_server.h"
#include "magic/agent_color.h"
#include "platform/core/defaults.h"

#ifndef QF_INSTALL_BINDIR
// A fallback for builds that don't set the path. It has to stay a string literal, because
// executablePath() joins it to "/quillframe" at compile time.
#define QF_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace qf {

// ---- AgentLink ---------------------------------------------------------------------------

namespace {

// Passes each call straight to an AgentConnect, so the page can depend on the AgentLink interface
// alone. It keeps a reference and no state of its own, so the AgentConnect must outlive it.
class ConnectLink final : public AgentLink {
public:
    explicit ConnectLink(AgentConnect& connect) : connect_(connect) {
        // Signal to signal: a change in the AgentConnect is sent on as this link's own. The call
        // is qualified because the parameter named connect hides the member function.
        QObject::connect(&connect_, &AgentConnect::statesChanged, this, &AgentLink::statesChanged);
    }
    std::map<AgentApp, State> states() const override { return connect_.states(); }
    void refresh() override { connect_.refresh(); }
    void connectApp(AgentApp app) override { connect_.connectApp(app); }
    void disconnectApp(AgentApp app) override { connect_.disconnectApp(app); }
    void cancelWaiting() override { connect_.cancelWaiting(); }
    void reopenClaude() override { connect_.reopenClaude(); }
    bool claudeExtensionInstalled() const override { return connect_.claudeExtensionInstalled(); }

private:
    AgentConnect& connect_;
};

// Shared by a failed app's note and the server's problem line, so the two kinds of error look
// alike.
QColor problemColor() { return QColor(229, 115, 92); }

}  // namespace

// The caller owns the link, but not the AgentConnect behind it.
std::unique_ptr<AgentLink> AgentLink::of(AgentConnect& connect) { return std::make_unique<ConnectLink>(connect); }

// ---- the arithmetic ----------------------------------------------------------------------

namespace MagicPage {

using Kind = AgentConnect::State::Kind;

// An app without an entry counts as ready, so its row offers Connect instead of staying blank.
AgentConnect::State stateOf(const std::map<AgentApp, AgentConnect::State>& states, AgentApp app) {
    auto it = states.find(app);
    return it == states.end() ? AgentConnect::State{Kind::ready, {}} : it->second;
}

// Picks the rows and their order. ChatGPT is in every result. Claude gives way only when it is
// missing and Claude Code is not, so some Claude row remains. With both missing the result is
// ChatGPT, Claude; with just Claude missing it is ChatGPT, Claude Code; an empty map gives all
// three.
std::vector<AgentApp> apps(const std::map<AgentApp, AgentConnect::State>& states) {
    const auto missing = [&states](AgentApp app) {
        auto it = states.find(app);
        // No entry is not the same as missing, which agrees with stateOf() treating it as ready.
        return it != states.end() && it->second.kind == Kind::missing;
    };
    std::vector<AgentApp> out{AgentApp::chatgpt};
    if (!missing(AgentApp::claude) || missing(AgentApp::claudeCode)) out.push_back(AgentApp::claude);
    if (!missing(AgentApp::claudeCode)) out.push_back(AgentApp::claudeCode);
    return out;
}

// Gives a command only for a missing app, and none for Claude Code, whose note is then a plain
// sentence. AppRow shows the copyable line exactly when this returns a value.
std::optional<QString> installCommand(AgentApp app, const AgentConnect::State& state) {
    if (state.kind != Kind::missing || app == AgentApp::claudeCode) return std::nullopt;
    return MagicTabs::installCommand(app == AgentApp::claude ? MagicAgent::Kind::claude : MagicAgent::Kind::chatgpt);
}

// The name comes back already passed through settingsText(), unlike the results of note() and
// buttons(), which are plain English text.
QString appName(AgentApp app) {
    switch (app) {
    case AgentApp::claude: return settingsText("Claude");
    case AgentApp::chatgpt: return settingsText("ChatGPT");
    case AgentApp::claudeCode: return settingsText("Claude Code");
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new app is added and not handled here.
    return {};
}

// The sentence under the app's name. The two flags matter only for Claude in the ready state, and
// both must be true to choose the "Disconnected" text: a user who disconnected here may still have
// the extension in Claude itself.
QString note(AgentApp app, const AgentConnect::State& state, bool claudeDisconnected, bool extensionInstalled) {
    switch (state.kind) {
    case Kind::missing:
        // Here an agent is its command-line program: the same advice as the Magic popover's.
        if (app == AgentApp::claudeCode) return "Not on this computer.";
        return MagicTabs::cardText(MagicTabs::Card::getApp,
                                   app == AgentApp::claude ? MagicAgent::Kind::claude : MagicAgent::Kind::chatgpt)
            .text;
    case Kind::ready:
        if (app == AgentApp::claude)
            return claudeDisconnected && extensionInstalled
                       ? "Disconnected. To remove Quillframe from Claude too, use Claude's Settings > Extensions."
                       : "Adds Quillframe to the Claude app as an extension.";
        if (app == AgentApp::chatgpt) return "Adds Quillframe to Codex.";
        return "Adds Quillframe to Claude Code for all your projects.";
    case Kind::waiting:
        // The other apps get an empty note while waiting, since the sentence speaks of a step
        // inside the Claude app.
        return app == AgentApp::claude ? "Click Install in the Claude app to finish." : QString();
    case Kind::connected:
        if (app == AgentApp::claude) return "Connected. Claude can edit here, and Magic can use it.";
        if (app == AgentApp::chatgpt) return "Connected. ChatGPT can edit here, and Magic can use it.";
        return "Connected. New Claude Code sessions can edit here.";
    case Kind::working:
        return "One moment…";
    case Kind::failed:
        // The one note that isn't fixed text: the message stored in the state is shown as it is.
        return QString::fromStdString(state.message);
    }
    return {};
}

// These titles double as keys. AppRow compares them letter for letter to pick each button's
// action, so a title changed here and not there leaves a button with an empty action.
QStringList buttons(AgentApp, const AgentConnect::State& state) {
    switch (state.kind) {
    case Kind::missing: return {};  // the install command to copy stands in their place
    case Kind::ready: return {"Connect"};
    case Kind::waiting: return {"Cancel", "Open Claude Again"};
    case Kind::connected: return {"Disconnect"};
    case Kind::working: return {};
    case Kind::failed: return {"Try Again"};
    }
    return {};
}

// The arg() call binds to the address literal alone, and the executable is joined with +. A path
// that happens to contain "%1" therefore stays intact instead of being filled with the port.
QString ownAgentPrompt(const QString& executable, quint16 port) {
    return QStringLiteral(
               "Connect to Quillframe, the video editor on my computer, and edit only through its MCP tools (never "
               "screenshots or clicks). Its MCP server runs as the command \"") +
           executable +
           QStringLiteral("\" with the argument --mcp (stdio; it opens Quillframe when needed), or at ") +
           QStringLiteral("http://127.0.0.1:%1/mcp").arg(port) +
           QStringLiteral(" (Streamable HTTP) while Quillframe is open. Add it to your MCP settings as \"quillframe\" "
                          "(or use the entry if it's already there). Until its tools appear in a new session, call the "
                          "address directly. Then call get_project and list_media, and follow the instructions "
                          "Quillframe sends when you connect.");
}

// applicationFilePath() needs an application object, so without one, or when Qt returns an empty
// path, the install location is used.
QString executablePath() {
    const QString running = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return running.isEmpty() ? QStringLiteral(QF_INSTALL_BINDIR "/quillframe") : running;
}

// Keeps clients seen less than a minute ago, newest first. One last seen 59,999 ms ago stays and
// one at 60,000 ms drops out. A time slightly in the future gives a negative distance and still
// counts, while an invalid time is skipped.
std::vector<MCPClient> workingNow(const std::map<std::string, MCPClient>& clients, const QDateTime& now) {
    std::vector<MCPClient> out;
    for (const auto& [id, client] : clients)
        if (client.lastSeen.isValid() && client.lastSeen.msecsTo(now) < 60'000) out.push_back(client);
    // The stable sort leaves clients with equal times in the map's id order, so they don't swap
    // places between redraws.
    std::stable_sort(out.begin(), out.end(),
                     [](const MCPClient& a, const MCPClient& b) { return a.lastSeen > b.lastSeen; });
    return out;
}

}  // namespace MagicPage

// ---- ToggleRow ---------------------------------------------------------------------------

ToggleRow::ToggleRow(const QString& title, const QString& note, bool on, bool boxed, QWidget* parent)
    : QWidget(parent), boxed_(boxed) {
    // The text column takes all the stretch, which pushes the switch to the right edge and lets
    // long notes wrap.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 14, 14, 14);
    line->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(settingsLabel(settingsText(title), 13, QFont::DemiBold, Theme::text(), true, this));
    note_ = settingsLabel(settingsText(note), 11.5, QFont::Normal, Theme::textDim(), true, this);
    texts->addWidget(note_);
    line->addLayout(texts, 1);
    line->addSpacing(12);
    switch_ = new ToggleSwitch(on, this);
    // Aligned to the top so the switch stays beside the title when the note runs over several
    // lines.
    line->addWidget(switch_, 0, Qt::AlignTop);
}

void ToggleRow::setNote(const QString& english) { note_->setText(settingsText(english)); }

void ToggleRow::paintEvent(QPaintEvent*) {
    // A row inside a card leaves the background to the card. A boxed one stands alone and paints
    // its own, with the same corner radius of 9.
    if (!boxed_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(path, Theme::field());
}

// ---- AppRow ------------------------------------------------------------------------------

AppRow::AppRow(AgentApp app, AgentConnect::State state, AgentLink& link, MCPServer& server, Defaults& defaults,
               QWidget* parent)
    : QWidget(parent), app_(app) {
    using Kind = AgentConnect::State::Kind;
    // A row is built for one state and has no way to change it; a new state means a new row from
    // MagicSettings::rebuildApps().
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    // The desktop apps have no icons to borrow here: the placeholder square stands in.
    auto* icon = new RoundedBox(7, Theme::raised(), false, this);
    icon->setFixedSize(32, 32);
    if (state.kind == Kind::missing) {
        auto* fade = new QGraphicsOpacityEffect(icon);
        fade->setOpacity(0.5);
        icon->setGraphicsEffect(fade);
    }
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsLabel(MagicPage::appName(app), 13, QFont::DemiBold, Theme::text(), false, this));
    const bool disconnected = defaults.boolValue("claudeAppDisconnected", false);
    // The link is asked last, after the cheap tests, so the extension lookup runs only for a ready
    // Claude that was disconnected here. For any other row the flag is false, and note() doesn't
    // need it.
    const bool installed = app == AgentApp::claude && state.kind == Kind::ready && disconnected &&
                           link.claudeExtensionInstalled();
    const QString sentence = MagicPage::note(app, state, disconnected, installed);
    note_ = settingsLabel(settingsText(sentence), 11.5, QFont::Normal,
                          state.kind == Kind::failed ? problemColor() : Theme::textDim(), true, this);
    texts->addWidget(note_);
    if (const auto command = MagicPage::installCommand(app, state)) {
        texts->addSpacing(4);
        install_ = new CopyableLine(*command, this);
        install_->setObjectName("installCommand");
        texts->addWidget(install_, 0, Qt::AlignLeft);
    }
    line->addLayout(texts, 1);
    line->addSpacing(12);
    if (state.kind == Kind::working) {
        auto* spin = new QProgressBar(this);
        // An equal minimum and maximum puts a QProgressBar in its busy mode, with no percentage.
        spin->setRange(0, 0);
        spin->setTextVisible(false);
        spin->setFixedSize(60, 8);
        spinner_ = spin;
        line->addWidget(spin);
        // Leaving early loses nothing, as buttons() is empty for the working state.
        return;
    }
    // The link is held weakly, so a click after it is gone does nothing. The server is a plain
    // pointer and must outlive the row.
    QPointer<AgentLink> to(&link);
    MCPServer* srv = &server;
    for (const QString& title : MagicPage::buttons(app, state)) {
        std::function<void()> action;
        if (title == "Connect") {
            action = [to, srv, app] {
                // The server is switched on before the app is connected, so that connecting an app
                // also lets it in when editing from other apps was off.
                if (!srv->enabled()) srv->setEnabled(true);
                if (to) to->connectApp(app);
            };
        } else if (title == "Try Again") {
            action = [to, app] {
                if (to) to->connectApp(app);
            };
        } else if (title == "Disconnect") {
            action = [to, app] {
                if (to) to->disconnectApp(app);
            };
        } else if (title == "Cancel") {
            action = [to] {
                if (to) to->cancelWaiting();
            };
        } else if (title == "Open Claude Again") {
            action = [to] {
                if (to) to->reopenClaude();
            };
        }
        // Marks the buttons that move a connection forward; Cancel, Disconnect and Open Claude
        // Again keep the quieter look.
        const bool prominent = title == "Connect" || title == "Try Again";
        auto* b = new PillButton(title, prominent, false, std::nullopt, action, this);
        line->addWidget(b);
    }
}

// Read from the widget tree instead of a stored list, so it is empty for a working or missing app.
QList<PillButton*> AppRow::buttons() const { return findChildren<PillButton*>(); }

// Matches the English title given to the button, and returns null when the row has no such button.
PillButton* AppRow::button(const QString& title) const {
    for (PillButton* b : buttons())
        if (b->title() == title) return b;
    return nullptr;
}

// ---- MagicSettings -----------------------------------------------------------------------

namespace {

// The layout has no margins or spacing, so hairlines can run edge to edge and each row brings its
// own padding. Callers add to it through layout().
QWidget* card(QWidget* parent) {
    auto* box = new RoundedBox(9, Theme::field(), false, parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return box;
}

QWidget* group(const QString& label, QWidget* parent) {
    auto* g = new QWidget(parent);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(makeSectionLabel(label, g));
    return g;
}

// Disables the widget with all its children and fades it to match. A widget holds one graphics
// effect at a time, so the existing opacity effect is reused; any other kind would be replaced.
void dim(QWidget* w, bool enabled) {
    w->setEnabled(enabled);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(fade);
    }
    fade->setOpacity(enabled ? 1.0 : 0.4);
}

}  // namespace

// Services left null fall back to the shared ones, which lets a caller supply its own clock,
// scheduler or defaults. The link has no fallback and may stay null, so each use of it is guarded.
// The page owns none of these objects, and they must outlive it.
MagicSettings::MagicSettings(MagicPageServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    if (!services_.defaults) services_.defaults = &Defaults::shared();
    if (!services_.server) services_.server = &MCPServer::shared();
    if (!services_.scheduler) services_.scheduler = &Scheduler::main();
    if (!services_.now) services_.now = [] { return QDateTime::currentDateTime(); };
    Defaults& defaults = *services_.defaults;
    MCPServer& server = *services_.server;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(0);
    column->addWidget(makePageTitle("Magic", page));
    auto* groups = new QWidget(page);
    auto* gl = new QVBoxLayout(groups);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(22);
    column->addWidget(groups);
    column->addStretch();
    outer->addWidget(makeSettingsScroll(page, this));

    // Magic
    QWidget* magic = group("Magic", groups);
    QWidget* magicCard = card(magic);
    enable_ = new ToggleRow("Enable Magic",
                            "Magic makes an edit for you: a quick cut on this computer, or one Claude or ChatGPT works "
                            "out from what you ask. Off hides the Magic button.",
                            defaults.boolValue("magicEnabled", true), false, magicCard);
    showWork_ = new ToggleRow("Show Magic at work",
                              "Watch the cursors make the edit. Off, the edit appears at once, as one step you can undo.",
                              defaults.boolValue("magicShowWork", true), false, magicCard);
    magicCard->layout()->addWidget(enable_);
    magicCard->layout()->addWidget(new Hairline(false, false, magicCard));
    magicCard->layout()->addWidget(showWork_);
    magic->layout()->addWidget(magicCard);
    gl->addWidget(magic);
    // The lambda captures what the reference refers to, not the local name, so it stays valid
    // after the constructor returns. The write comes back through follow(), which also dims the
    // row below.
    connect(enable_->toggle(), &QAbstractButton::toggled, this, [&defaults](bool on) { defaults.set("magicEnabled", on); });
    connect(showWork_->toggle(), &QAbstractButton::toggled, this, [&defaults](bool on) { defaults.set("magicShowWork", on); });
    dim(showWork_, defaults.boolValue("magicEnabled", true));

    // AI apps
    QWidget* apps = group("AI apps", groups);
    appsCard_ = card(apps);
    apps->layout()->addWidget(appsCard_);
    apps->layout()->addWidget(settingsLabel(
        settingsText("Connected apps use your own Claude or ChatGPT plan; no API key needed. Disconnecting stops "
                     "Quillframe answering that app, for Magic and for edits you ask for in the app."),
        11, QFont::Normal, Theme::textFaint(), true, apps));
    gl->addWidget(apps);

    // Editing from other apps
    QWidget* editing = group("Editing from other apps", groups);
    // The note starts empty because showAgents() fills it at the end of the constructor and
    // whenever the server changes.
    agents_ = new ToggleRow("Let AI apps edit in Quillframe", QString(), server.enabled(), true, editing);
    editing->layout()->addWidget(agents_);
    connect(agents_->toggle(), &QAbstractButton::toggled, this, [&server](bool on) {
        // showAgents() also moves this switch to follow the server. The comparison stops that from
        // being sent back to the server as a new request.
        if (server.enabled() != on) server.setEnabled(on);
    });
    auto* own = new ToggleRow("Connect another AI app",
                              "Using a different AI app? Copy this prompt and paste it in, and it connects itself and "
                              "can start editing.",
                              false, true, editing);
    // The copy-prompt row has a button where the switch would be.
    own->toggle()->hide();
    own_ = own;
    copy_ = new QPushButton(settingsText("Copy Prompt"), own_);
    copy_->setFont(pointFont(11.5, QFont::Medium));
    const QColor face = Theme::ink(0.1);
    const QColor pressed = Theme::ink(0.18);
    const QColor ink = Theme::text();
    // Each arg() fills the lowest numbered marker still left, so the order of the calls must match
    // the numbers in the text. The colours are read once, when the page is built.
    copy_->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,%4); color: %5; border: none;"
                                        " border-radius: 6px; padding: 4px 10px; }"
                                        "QPushButton:pressed { background: rgba(%6,%7,%8,%9); }")
                             .arg(face.red())
                             .arg(face.green())
                             .arg(face.blue())
                             .arg(face.alpha())
                             .arg(ink.name())
                             .arg(pressed.red())
                             .arg(pressed.green())
                             .arg(pressed.blue())
                             .arg(pressed.alpha()));
    // The width of "Copy Prompt" in both states.
    copy_->setFixedWidth(copy_->sizeHint().width());
    own_->layout()->addWidget(copy_);
    editing->layout()->addWidget(own_);
    connect(copy_, &QPushButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // The address this copy answers on: the developer setting or another
        // copy on 47920 may have moved it.
        const MCPServer& served = *services_.server;
        // When the server isn't listening there is no actual port to report, so the prompt falls
        // back to the configured one.
        clipboard->setText(
            MagicPage::ownAgentPrompt(MagicPage::executablePath(), served.listeningPort().value_or(appPort())));
        copy_->setText(settingsText("Copied"));
        // The delayed task isn't tied to the page, which may be closed before it runs; the weak
        // pointer then turns it into nothing.
        QPointer<QPushButton> button = copy_;
        services_.scheduler->post(kCopiedSeconds, [button] {
            if (button) button->setText(settingsText("Copy Prompt"));
        });
    });
    problem_ = settingsLabel(QString(), 11.5, QFont::Normal, problemColor(), true, editing);
    editing->layout()->addWidget(problem_);
    working_ = new QWidget(editing);
    new QHBoxLayout(working_);
    working_->layout()->setContentsMargins(0, 0, 0, 0);
    working_->layout()->setSpacing(10);
    editing->layout()->addWidget(working_);
    gl->addWidget(editing);

    connect(&server, &MCPServer::enabledChanged, this, [this] { showAgents(); });
    connect(&server, &MCPServer::problemChanged, this, [this] { showAgents(); });
    connect(&server, &MCPServer::clientsChanged, this, [this] { showWorking(); });
    connect(&defaults.notice(), &DefaultsNotice::changed, this, [this](const QString& key) { follow(key); });
    if (services_.link) connect(services_.link, &AgentLink::statesChanged, this, [this] { rebuildApps(); });
    // Back from another application: apps may have been installed or connected meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A hidden page skips this, because showEvent() refreshes it anyway when it is next shown.
        if (state == Qt::ApplicationActive && isVisible() && services_.link) services_.link->refresh();
    });
    // A client leaves the "Working now" list simply by growing old, which no signal announces, so
    // the list is also checked on a timer.
    tick_ = services_.scheduler->every(kTickSeconds, [this] { showWorking(); });
    // The first fill uses the same methods as later changes. It comes last because they touch
    // widgets created above.
    showAgents();
    rebuildApps();
    showWorking();
}

void MagicSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing is redrawn here: if the refresh finds a change, statesChanged leads to
    // rebuildApps().
    if (services_.link) services_.link->refresh();
}

void MagicSettings::follow(const QString& key) {
    Defaults& d = *services_.defaults;
    if (key == "magicEnabled") {
        const bool on = d.boolValue("magicEnabled", true);
        // Qt emits toggled only when the checked state really changes. When the user's own click
        // caused this call, the value already matches and the loop ends here.
        enable_->toggle()->setChecked(on);
        dim(showWork_, on);
    } else if (key == "magicShowWork") {
        showWork_->toggle()->setChecked(d.boolValue("magicShowWork", true));
    } else if (key == "claudeAppDisconnected") {
        // This key has no switch of its own, but it decides which sentence a ready Claude row
        // shows.
        rebuildApps();
    }
}

void MagicSettings::showAgents() {
    const MCPServer& server = *services_.server;
    const bool on = server.enabled();
    agents_->toggle()->setChecked(on);
    agents_->setNote(on ? "On: connected apps can edit here, with their own cursor, and every change can be undone. "
                          "Only apps on this computer can reach Quillframe."
                        : "Off: no app can reach Quillframe, and Magic only makes quick cuts on this computer.");
    // The Copy Prompt button is a child of this row, so it is disabled along with it while the
    // server is off.
    dim(own_, on);
    // A problem is shown only while the server is on, and the optional is read only when this is
    // true.
    const bool problem = on && server.problem().has_value();
    problem_->setText(problem ? settingsText(*server.problem()) : QString());
    // Hidden when empty, so the layout leaves no gap for it.
    problem_->setVisible(problem);
}

void MagicSettings::rebuildApps() {
    auto* layout = appsCard_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // A row's button click can lead here through the link's signal, so the row is deleted
            // later, once its handler has returned. It is hidden at once so that it doesn't show
            // beside its replacement meanwhile.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that doesn't delete the widget it
        // holds, which is why both are dealt with.
        delete item;
    }
    rows_.clear();
    const auto states = services_.link ? services_.link->states() : std::map<AgentApp, AgentConnect::State>{};
    bool first = true;
    for (AgentApp app : MagicPage::apps(states)) {
        if (!first) {
            auto* rule = new QWidget(appsCard_);
            auto* rl = new QHBoxLayout(rule);
            // Starts the line under the text instead of the icon: the row's left margin 14, plus
            // the icon's 32, plus the spacing 12, makes 58.
            rl->setContentsMargins(58, 0, 0, 0);
            rl->addWidget(new Hairline(false, false, rule));
            layout->addWidget(rule);
        }
        first = false;
        if (!services_.link) continue;
        auto* row = new AppRow(app, MagicPage::stateOf(states, app), *services_.link, *services_.server,
                               *services_.defaults, appsCard_);
        rows_.push_back(row);
        layout->addWidget(row);
    }
}

std::vector<AppRow*> MagicSettings::appRows() const {
    std::vector<AppRow*> out;
    // Entries whose row has been destroyed are skipped, so callers get no null pointers.
    for (const auto& r : rows_)
        if (r) out.push_back(r);
    return out;
}

void MagicSettings::showWorking() {
    auto* layout = working_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // The stretch at the end of the line is an item without a widget, hence the test.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The two lists are filled together, so an index in one names the same client in the other.
    workingNames_.clear();
    workingColors_.clear();
    const auto clients = MagicPage::workingNow(services_.server->clients(), services_.now());
    // Without clients the whole line is hidden, label included, and nothing is built.
    working_->setVisible(!clients.empty());
    if (clients.empty()) return;
    layout->addWidget(settingsLabel(settingsText("Working now:"), 11.5, QFont::Normal, Theme::textDim(), false, working_));
    for (const MCPClient& c : clients) {
        const QColor colour = MCPTools::color(c.name);
        workingNames_ << QString::fromStdString(c.name);
        workingColors_.push_back(colour);
        auto* pair = new QWidget(working_);
        auto* pl = new QHBoxLayout(pair);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(5);
        // A radius of 3.5 on a 7 by 7 box makes a full circle.
        auto* dot = new RoundedBox(3.5, colour, false, pair);
        dot->setFixedSize(7, 7);
        pl->addWidget(dot);
        pl->addWidget(settingsLabel(QString::fromStdString(c.name), 11.5, QFont::Medium, Theme::text(), false, pair));
        layout->addWidget(pair);
    }
    // layout() returns the base type, which has no addStretch(). The cast holds because the
    // constructor gave this widget a QHBoxLayout. The stretch keeps the names packed to the left.
    static_cast<QHBoxLayout*>(layout)->addStretch();
}

QStringList MagicSettings::workingNames() const { return workingNames_; }
std::vector<QColor> MagicSettings::workingColors() const { return workingColors_; }

}  // namespace qf
