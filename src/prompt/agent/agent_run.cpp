/*
 * Carries one request at a time to an outside agent program and brings its edits back to the
 * timeline. start marks the run; the port wait and the sign-in check then lead, callback by
 * callback, to launch, which starts the program on a fresh draft. Its output collects in reading_
 * while it works, and after its exit finish takes the draft's edits and plays them, or tells why
 * there are none. runID_, inRun_ and stopped_ hold these steps together: late callbacks test them
 * before they act. Account commands and the agent program share process_, so stop reaches
 * whichever is running.
 */
#include "prompt/agent/agent_run.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/presenter.h"
#include "editor/transport.h"
#include "prompt/agent/agent_choices.h"
#include "prompt/agent/agent_launch.h"
#include "magic/core/draft_plans.h"
#include "magic/magic_show.h"
#include "magic/magic_thinking.h"
#include "magic/mcp_draft.h"
#include "mcp/agent_connect.h"
#include "mcp/json_text.h"
#include "mcp/mcp_server.h"
#include "magic/agent_color.h"
#include "platform/core/app_paths.h"
#include "platform/core/child_process.h"
#include "platform/core/counted.h"
#include "platform/core/defaults.h"

namespace qf {

namespace {

// Two-way here and in raw: a kind other than chatgpt is treated as Claude, so a new kind needs a
// change in both.
std::optional<QString> executableFor(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::chatgpt ? AgentConnect::shared().codexCLI() : AgentConnect::shared().claudeCLI();
}

QString raw(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::chatgpt ? QStringLiteral("chatgpt") : QStringLiteral("claude");
}

// The undo step the run has just committed, so the note's Undo takes back
// exactly that step and nothing the user did before it.
void rememberStep(MagicAgent::Note& note, const EditorModel& model) {
    const std::deque<Project>& undo = model.history().undoStack();
    if (undo.empty()) return;
    // Taken after the commit, so the run's own step is the top entry: with 4 steps before the run,
    // the depth is 5. The project is copied because a reference into the stack would not outlive
    // changes to it.
    note.stepDepth = undo.size();
    note.stepBefore = std::make_shared<const Project>(undo.back());
}

}  // namespace

// Fills the hooks through which the run asks about agents, models, the port and the sign-in. The
// steps below go through these members, so replacing one changes what the run sees without
// touching the steps.
AgentRun::AgentRun() {
    available = [](MagicAgent::Kind kind) {
        const auto kinds = AgentAvailability::available();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    signIn = [this](MagicAgent::Kind kind, const QString& executable, std::function<void(bool)> answer) {
        signInBeforeRun(kind, executable, std::move(answer));
    };
    // Model, effort and label are looked up at each call, so a choice changed between two runs
    // counts for the next one.
    modelFor = [](MagicAgent::Kind kind) {
        return AgentChoices::model(kind, Defaults::shared(), AgentConnect::shared().home);
    };
    effortFor = [](MagicAgent::Kind kind) {
        return AgentChoices::effort(kind, Defaults::shared(), AgentConnect::shared().home);
    };
    modelLabel = [](MagicAgent::Kind kind) {
        return AgentChoices::modelLabel(kind, Defaults::shared(), AgentConnect::shared().home);
    };
    listeningPort = [] { return MCPServer::shared().listeningPort(); };
    signInAgain = [this](MagicAgent::Kind kind) { signInAfterExpiry(kind); };
    signInExpired = [](const QString& text) { return expiredSignIn(text); };
}

AgentRun& AgentRun::shared() {
    static AgentRun* run = new AgentRun;  // lives as long as the process
    return *run;
}

void AgentRun::install() {
    MagicAgent& agent = MagicAgent::shared();
    // shared() is called inside the lambdas, so the object is built at the first start or stop,
    // not when the hooks are installed.
    agent.onStart = [](const QString& request, MagicAgent::Kind kind, EditorModel& model,
                       const MagicPointers* pointers) { shared().start(request, kind, model, pointers); };
    agent.onStop = [] { shared().stop(); };
}

QString AgentRun::workFolder() { return appDataSubdir(QStringLiteral("Magic")); }

QStringList AgentRun::environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only PATH is replaced; the rest of this process's environment goes to the child unchanged.
    env.insert(QStringLiteral("PATH"), AgentLaunch::childPath(env.value(QStringLiteral("PATH"))));
    return env.toStringList();
}

void AgentRun::log(const QString& line) {
    if (logLine) {
        logLine(line);
        return;
    }
    // The application object is tested first because arguments() needs it. Without logLine and
    // without the flag, the line is dropped.
    if (QCoreApplication::instance() == nullptr ||
        !QCoreApplication::arguments().contains(QStringLiteral("--magic-ai")))
        return;
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

void AgentRun::start(const QString& request, MagicAgent::Kind kind, EditorModel& model, const MagicPointers* pointers) {
    MagicAgent& agent = MagicAgent::shared();
    // Three tests, as none covers the others: a sign-in after expiry sets running while inRun_ is
    // false, and a show can still be playing after done has cleared both.
    if (agent.running() || inRun_ || MagicShow::current() != nullptr) return;
    AgentConnect::shared().refresh();
    if (!available(kind)) {
        log(QStringLiteral("MAGIC AI ") + raw(kind) + QStringLiteral(" isn't connected"));
        return;
    }
    // Nothing has been marked as running yet, so returning here needs no clean-up.
    const std::optional<QString> executable = executableFor(kind);
    if (!executable) return;

    model_ = &model;
    scheduler_ = &model.scheduler();
    // Copied, so the caller's pointers need to last only for this call. lastRun_ keeps them beyond
    // the end of the run, for asking again after an expired sign-in.
    const MagicPointers at = pointers != nullptr ? *pointers : MagicPointers::now(model);
    lastRun_ = LastRun{request, kind, at};
    model.transport().pause();

    // The new number makes callbacks left over from an earlier run return without effect.
    ++runID_;
    inRun_ = true;
    stopped_ = false;
    executable_ = *executable;
    agent.setRunning(true);
    agent.setAgent(kind);
    agent.setNote(std::nullopt);
    agent.setStatus(MagicAgent::name(kind) + QStringLiteral(" is starting"));
    started_ = scheduler_->mediaTime();
    // Taken once and used again by noteDetail, so a model chosen while the run works does not
    // change what its note says.
    runDetail_ = modelLabel(kind);
    log(QStringLiteral("MAGIC AI ") + raw(kind) + QStringLiteral(" request \"") + request + QStringLiteral("\""));

    MCPServer& server = MCPServer::shared();
    if (!server.running()) {
        server.start();
        // Set only when this run started the server, so done leaves alone one that was already
        // running.
        startedServer_ = true;
    }
    waitForPort(0, runID_);
}

void AgentRun::waitForPort(int check, int runID) {
    if (runID != runID_ || !lastRun_) return;
    const MagicAgent::Kind kind = lastRun_->kind;
    const std::optional<quint16> port = listeningPort();
    // The first look comes at once and `check` counts the waits: with kPortChecks at 3, the port
    // is looked for 4 times with 3 pauses between, and then the run gives up.
    if (!port && check < kPortChecks) {
        timer_ = scheduler_->after(kPortCheckSeconds, [this, check, runID] { waitForPort(check + 1, runID); });
        return;
    }
    if (!port) {
        alert(QStringLiteral("Couldn't start Magic"),
              QStringLiteral("Quillframe couldn't open its connection for ") + MagicAgent::name(kind) +
                  QStringLiteral("."));
        done();
        return;
    }
    signIn(kind, executable_, [this, runID](bool signedIn) { afterSignIn(signedIn, runID); });
}

void AgentRun::afterSignIn(bool signedIn, int runID) {
    if (runID != runID_ || !lastRun_) return;
    // Asked again because signing in can take as long as the user needs in the browser; the server
    // or the editor may be gone by now.
    const std::optional<quint16> port = listeningPort();
    // A stop during an account command ends that process but leaves runID_ as it was, so such a
    // run gets this far and is closed by the stopped_ test.
    if (!signedIn || stopped_ || !port || model_.isNull()) {
        done();
        return;
    }
    const MagicAgent::Kind kind = lastRun_->kind;
    EditorModel& model = *model_;
    // Opened only after the sign-in, so the draft starts from the project as it is now, with
    // whatever the user changed meanwhile. The playhead is still the one from the time of the
    // request.
    draft_ = MCPDraft::open(model.project(), &model);
    draft_->playhead = lastRun_->pointers.playhead;
    MagicAgent::shared().setStatus(MagicAgent::name(kind) + QStringLiteral(" is thinking"));
    // From here on the overlay is up, and each way out of the run has to end it or hand it over,
    // as the failure branches, play and unchanged do.
    MagicThinking::begin(model, MagicAgent::name(kind), MCPTools::color(MagicAgent::name(kind).toStdString()));
    const QString url = AgentLaunch::draftAddress(*port, QString::fromStdString(draft_->token()));
    const QString prompt = MagicAgent::brief(lastRun_->request, model.project(), &lastRun_->pointers);
    launch(kind, executable_, url, prompt);
}

void AgentRun::launch(MagicAgent::Kind kind, const QString& executable, const QString& url, const QString& brief) {
    const QString folder = workFolder();
    // QProcess can't start in a working directory that doesn't exist. mkpath also succeeds when
    // the folder is already there.
    QDir().mkpath(folder);

    auto* child = new QProcess(this);
    child->setProgram(executable);
    child->setWorkingDirectory(folder);
    child->setArguments(AgentLaunch::arguments(kind, QDir(folder).absolutePath(), url, modelFor(kind), effortFor(kind)));
    child->setEnvironment(environment());
    endWithThisProcess(*child);
    // What the previous run left must go: an old failure in reading_ would make this run look
    // failed, and half a line would spoil its first event.
    framer_.reset();
    errorTail_.reset();
    reading_ = {};

    const int runID = runID_;
    connect(child, &QProcess::readyReadStandardOutput, this, [this, child, kind] {
        const QByteArray bytes = child->readAllStandardOutput();
        if (!bytes.isEmpty()) read(bytes, kind);
    });
    connect(child, &QProcess::readyReadStandardError, this, [this, child] {
        errorTail_.append(child->readAllStandardError());
    });
    connect(child, &QProcess::finished, this, [this, child, runID](int exitCode, QProcess::ExitStatus status) {
        // Whatever is still in the pipes arrived before the exit.
        if (const QByteArray rest = child->readAllStandardOutput(); !rest.isEmpty() && lastRun_)
            read(rest, lastRun_->kind);
        errorTail_.append(child->readAllStandardError());
        // QProcess gives a meaningful exit code only for a normal exit, so a crash gets a fixed
        // one. finish treats any code but 0 as a failure.
        const int code = status == QProcess::CrashExit ? kCrashStatus : exitCode;
        // Deleted later, not now, because this handler runs inside a signal of the child.
        child->deleteLater();
        if (scheduler_ == nullptr) return;
        scheduler_->post(kFinishDelaySeconds, [this, code, runID] {
            // Compared when the posted call runs, not when it is posted: the run may have been
            // ended in between.
            if (runID == runID_) finish(code);
        });
    });

    connect(child, &QProcess::started, this, [child, prompt = brief.toUtf8()] {
        // The prompt is the program's whole input.
        child->write(prompt);
        // Closes standard input once the prompt is written. Without this end of input, a program
        // that reads to the end would go on waiting.
        child->closeWriteChannel();
    });
    connect(child, &QProcess::errorOccurred, this, [this, child, kind, runID](QProcess::ProcessError error) {
        // Only a failed start is handled here, since finished is not emitted after it. A crash
        // also reports an error but is followed by finished, and handling both would end the run
        // twice.
        if (error != QProcess::FailedToStart || runID != runID_) return;
        const QString why = child->errorString();
        child->deleteLater();
        endOverlay();
        alert(QStringLiteral("Couldn't start ") + MagicAgent::name(kind), why);
        done();
    });
    // Set before start, so that a failure reported during that call finds process_ to clear, and
    // nothing sets it again afterwards.
    process_ = child;
    child->start();
}

void AgentRun::read(QByteArrayView bytes, MagicAgent::Kind kind) {
    framer_.feed(bytes, [this, kind](QByteArrayView line) {
        const std::optional<nlohmann::json> event = AgentOutput::parse(line);
        // A line that is no JSON object is passed over; it neither ends the run nor counts as a
        // failure.
        if (!event) return;
        const std::optional<QString> tool = kind == MagicAgent::Kind::claude
                                                ? AgentOutput::readClaude(*event, reading_)
                                                : AgentOutput::readCodex(*event, reading_);
        if (tool) toolCalled(*tool);
    });
}

void AgentRun::toolCalled(const QString& tool) {
    const std::optional<MagicAgent::Kind> kind = MagicAgent::shared().agent();
    // Output can still be read after done has run, and must not bring the status line back.
    if (!kind || !inRun_) return;
    log(QStringLiteral("MAGIC AI tool ") + tool);
    MagicAgent::shared().setStatus(MagicAgent::name(*kind) + QStringLiteral(" is ") + AgentOutput::doing(tool));
}

void AgentRun::finish(int code) {
    const std::optional<MagicAgent::Kind> agentKind = MagicAgent::shared().agent();
    if (!inRun_ || !agentKind) return;
    const MagicAgent::Kind kind = *agentKind;
    std::vector<MagicEdit> edits;
    int calls = 0;
    if (draft_) {
        // The steps are joined in their order into one list, because the whole run is played as
        // one plan and undone as one step.
        for (const auto& step : draft_->steps()) edits.insert(edits.end(), step.begin(), step.end());
        calls = draft_->calls();
    }
    lastSeconds_ = scheduler_->mediaTime() - started_;
    // Comes after the edits, the call count and the time are taken, because it closes the draft.
    // It comes before the dialogs, so the run no longer counts as running while one is open.
    // stopped_ is not touched by it and can be tested next.
    done();
    if (stopped_) {
        log(QStringLiteral("MAGIC AI stopped"));
        return;
    }
    const QString errorText = errorTail_.text();
    log(QString::asprintf("MAGIC AI finished code %d in %.0fs, ", code, lastSeconds_) +
        countedText(calls, QStringLiteral("tool call"), QStringLiteral("tool calls")) + QStringLiteral(", ") +
        countedText(static_cast<long long>(edits.size()), QStringLiteral("edit"), QStringLiteral("edits")) +
        QStringLiteral("; said: ") + reading_.lastMessage);
    const QString name = MagicAgent::name(kind);
    const QString tail400 = AgentOutput::last(errorText, 400);
    const QString words = reading_.lastMessage.trimmed();

    // Only a run without edits can end in a dialog. One that changed nothing and did not fall over
    // goes on to reveal, which shows its words.
    if (edits.empty()) {
        endOverlay();
        if (reading_.failure || code != 0) {
            const QString failure = reading_.failure.value_or(QString());
            // Tested before the general failure, as an expired sign-in arrives as one too. Both
            // the reported failure and standard error are searched, since either may carry the
            // message.
            if (signInExpired(failure) || signInExpired(errorText)) {
                log(QStringLiteral("MAGIC AI failure: signed out ") + failure + QStringLiteral(" ") + tail400);
                signInAgain(kind);
                return;
            }
            if (reading_.failure) {
                log(QStringLiteral("MAGIC AI failure: ") + failure + QStringLiteral(" ") + tail400);
                alert(name + QStringLiteral(" couldn't make the edit"), AgentOutput::first(failure, 600));
                return;
            }
            // Nothing was reported in the events here, so the exit code and the end of standard
            // error are all there is to show.
            log(QStringLiteral("MAGIC AI failure: exit %1 ").arg(code) + tail400);
            alert(name + QStringLiteral(" couldn't make the edit"),
                  errorText.isEmpty() ? QStringLiteral("It stopped (code %1).").arg(code)
                                      : AgentOutput::last(errorText, 600));
            return;
        }
    }

    // A run that changed the draft but then failed still plays its edits; the
    // note then says it stopped, so a half-finished run never reads as success.
    // Claude reports its last words as the failure: they are not said twice.
    QString said = words;
    if (!edits.empty() && (reading_.failure || code != 0)) {
        QString stoppedText;
        if (reading_.failure && reading_.failure->trimmed() != words)
            stoppedText = *reading_.failure;
        else if (code != 0)
            stoppedText = QStringLiteral("It stopped (code %1).").arg(code);
        // Words "Done" with exit code 2 and no reported failure give "Done", a blank line, then
        // "It stopped (code 2)." A failure equal to the words with code 0 leaves stoppedText
        // empty, and the words stand alone.
        if (!stoppedText.isEmpty())
            said = said.isEmpty() ? stoppedText : said + QStringLiteral("\n\n") + stoppedText;
    }
    // Someone who went elsewhere while the agent worked hears that it is done.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
        QGuiApplication::applicationState() != Qt::ApplicationActive)
        QApplication::alert(nullptr);
    reveal(kind, edits, said);
}

void AgentRun::reveal(MagicAgent::Kind kind, const std::vector<MagicEdit>& edits, const QString& words) {
    if (stopped_) return;
    if (!model_.isNull() && !edits.empty()) {
        // Made now and carried along, because it reads members that another run could have set
        // anew by the time the edits get their turn.
        const QString detail = noteDetail();
        // Another app's edits may be playing into this timeline right now: the
        // run's edits wait for their turn, as that app's next edits would, so
        // neither lands on top of the other's half-played show.
        QPointer<AgentRun> self(this);
        MagicShow::whenFree(*model_, [self, kind, edits, words, detail](EditorModel* model) {
            // Stopped while waiting: nothing is played, as for any stopped run.
            if (!self || self->stopped_) return;
            // No editor is left to play into; the agent's words still reach the user as a note.
            if (model == nullptr) return self->unchanged(kind, words);
            self->play(*model, kind, edits, words, detail);
        });
        return;
    }
    unchanged(kind, words);
}

void AgentRun::play(EditorModel& model, MagicAgent::Kind kind, const std::vector<MagicEdit>& edits,
                    const QString& words, const QString& detail) {
    // Planned against the project as it stands at this moment, not as it was when the draft was
    // opened, so it must not be made before the wait in reveal is over.
    const MagicPlan plan = MCPDraftPlanning::resultPlan(model.project(), edits);
    log(QStringLiteral("MAGIC AI playing ") +
        countedText(static_cast<long long>(plan.tasks.size()), QStringLiteral("edit"), QStringLiteral("edits")));
    if (MagicThinking::current() != nullptr) {
        MagicShow::fit(model, plan);
        MagicThinking::current()->handOver();
    }
    // The note may be made much later, when the show ends. If the editor has closed by then, the
    // note is still set, but without an undo step.
    const QPointer<EditorModel> editor(&model);
    // Must run after the edits are committed: rememberStep takes the top of the undo stack as this
    // run's step.
    const auto note = [kind, words, detail, editor] {
        MagicAgent::Note made{.agent = kind, .text = words, .changed = true, .detail = detail};
        if (editor) rememberStep(made, *editor);
        MagicAgent::shared().setNote(std::move(made));
    };
    QPointer<AgentRun> self(this);
    // When play accepts, the callback sets the note and nothing more is done here. When it
    // refuses, the lines below apply the plan and set the note at once, so the note is made one
    // way or the other.
    if (MagicShow::play(model, plan, [self, note] {
            if (self) note();
        }))
        return;
    // No show (no timeline on screen, or the show refused): one undo step all the same.
    endOverlay();
    MagicShow::applyAtOnce(model, plan);
    note();
}

void AgentRun::unchanged(MagicAgent::Kind kind, const QString& words) {
    // Nothing to play, or the editor is gone: the overlay must not stay up.
    endOverlay();
    const QString text = words.isEmpty() ? MagicAgent::name(kind) + QStringLiteral(" didn't change anything.") : words;
    MagicAgent::shared().setNote(MagicAgent::Note{.agent = kind, .text = text, .changed = false, .detail = noteDetail()});
}

// The common end of a run, whether it finished, failed or was stopped. A second call finds no
// draft to close and no server to stop.
void AgentRun::done() {
    timer_.reset();
    if (draft_) {
        draft_->close();
        draft_.reset();
    }
    process_ = nullptr;
    inRun_ = false;
    MagicAgent::shared().setRunning(false);
    MagicAgent::shared().setStatus(std::nullopt);
    // A server that has been enabled while the run worked keeps running, even though this run
    // started it.
    if (startedServer_ && !MCPServer::shared().enabled()) MCPServer::shared().stop();
    startedServer_ = false;
}

void AgentRun::stop() {
    endOverlay();
    // Set before the child is ended, because the callbacks its exit sets off read this flag to
    // throw the result away.
    stopped_ = true;
    if (process_) {
        // done is not called on this path: the exit leads to finish for the agent program, or to
        // the answer of an account command, and these close the run.
        process_->terminate();
        // A program that takes no notice is killed, so the run still ends
        // and the next request can start.
        const QPointer<QProcess> child = process_;
        // The timer holds a guarded pointer, since the child may have exited and been deleted
        // before the grace time is over.
        if (scheduler_ != nullptr)
            killTimer_ = scheduler_->after(kStopGraceSeconds, [child] {
                if (child && child->state() != QProcess::NotRunning) child->kill();
            });
        return;
    }
    // With no child there is no exit to wait for, so the run is closed here, and the raised number
    // turns its waiting callbacks away.
    if (inRun_) {
        // The port wait and the sign-in check end at their next step.
        ++runID_;
        done();
    }
}

void AgentRun::endOverlay() {
    if (MagicThinking* overlay = MagicThinking::current()) overlay->end(nullptr);
}

void AgentRun::alert(const QString& title, const QString& text) {
    // Dialogs belong to the editor's presenter; once the editor is gone the message is dropped.
    if (model_.isNull()) return;
    AlertRequest request;
    request.message = title;
    request.text = text;
    model_->presenter().runAlert(request);
}

// The form of the answer depends on these arguments: signedInFromStatus reads JSON for Claude and
// a plain sentence for Codex, so the two must change together.
QStringList AgentRun::statusArguments(MagicAgent::Kind kind) {
    if (kind == MagicAgent::Kind::claude) return {"auth", "status", "--json"};
    return {"login", "status"};
}

QStringList AgentRun::signInArguments(MagicAgent::Kind kind) {
    if (kind == MagicAgent::Kind::claude) return {"auth", "login", "--claudeai"};
    return {"login"};
}

bool AgentRun::signedInFromStatus(MagicAgent::Kind kind, const QString& output) {
    if (kind == MagicAgent::Kind::claude) {
        const QByteArray bytes = output.toUtf8();
        const nlohmann::json status = jsonFromText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!status.is_object()) return false;
        const auto it = status.find("loggedIn");
        // Only a boolean true counts. Unreadable output, a missing key or another type reads as
        // signed out, which leads to the sign-in dialog.
        return it != status.end() && it->is_boolean() && it->get<bool>();
    }
    // The second test is needed because "Not logged in" also contains "logged in".
    return output.contains(QStringLiteral("logged in"), Qt::CaseInsensitive) &&
           !output.contains(QStringLiteral("not logged in"), Qt::CaseInsensitive);
}

bool AgentRun::expiredSignIn(const QString& text) {
    // The text is lowered once, so the words in the list must be lower-case. "authenticat" is cut
    // short to match "authenticate", "authentication" and "authenticated" alike.
    const QString lower = text.toLower();
    for (const char* word : {"401", "oauth", "authenticat", "/login", "not logged in", "unauthorized",
                             "token has expired", "refresh token"})
        if (lower.contains(QLatin1String(word))) return true;
    return false;
}

// Runs one account command and hands `done` its whole output, or the reason it could not start.
// process_ points at the child meanwhile, so stop can end it.
void AgentRun::runAccount(const QString& executable, const QStringList& arguments, std::function<void(QString)> done) {
    auto* child = new QProcess(this);
    child->setProgram(executable);
    child->setArguments(arguments);
    child->setEnvironment(environment());
    child->setProcessChannelMode(QProcess::MergedChannels);
    // A command that tries to read input meets its end at once instead of waiting for someone to
    // type.
    child->setStandardInputFile(QProcess::nullDevice());
    endWithThisProcess(*child);
    // Shared, because the handlers that fill and read it run after this function has returned.
    auto output = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    const auto answer = [this, child, done, answered](QString text) {
        // Both handlers hold copies of this lambda but share the one flag, so `done` is called at
        // most once.
        if (*answered) return;
        *answered = true;
        // Cleared before `done`, which may start the next account command and set process_ to it;
        // clearing afterwards would lose that child for stop.
        if (process_ == child) process_ = nullptr;
        child->deleteLater();
        done(std::move(text));
    };
    connect(child, &QProcess::readyRead, this, [child, output] { output->append(child->readAll()); });
    connect(child, &QProcess::finished, this, [child, output, answer](int, QProcess::ExitStatus) {
        output->append(child->readAll());
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(*output);
        // Output that is not valid UTF-8 becomes empty: a status check then reads as signed out,
        // and notSignedInText falls back to its own sentence.
        answer(decoder.hasError() ? QString() : text);
    });
    connect(child, &QProcess::errorOccurred, this, [child, answer](QProcess::ProcessError error) {
        // Other errors are left to the finished handler, which still has output to collect.
        if (error == QProcess::FailedToStart) answer(child->errorString());
    });
    process_ = child;
    child->start();
}

void AgentRun::checkSignedIn(MagicAgent::Kind kind, const QString& executable, std::function<void(bool)> answer) {
    runAccount(executable, statusArguments(kind),
               [kind, answer](const QString& output) { answer(signedInFromStatus(kind, output)); });
}

int AgentRun::askSignIn(const QString& title, const QString& text) {
    if (model_.isNull()) return 0;
    AlertRequest request;
    request.message = title;
    request.text = text;
    // The order matters: the callers take kFirstButton to mean Sign In.
    request.buttons = {QCoreApplication::translate("Magic", "Sign In"), QCoreApplication::translate("Magic", "Cancel")};
    return model_->presenter().runAlert(request);
}

namespace {

QString notSignedInText(const QString& output) {
    return output.isEmpty() ? QStringLiteral("Signing in didn't finish.") : AgentOutput::first(output, 600);
}

QString signInText(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude
               ? QStringLiteral("Magic uses Claude through Claude Code on this computer, with your Claude plan. It "
                                "needs signing in once, in your browser.")
               : QStringLiteral("Magic uses ChatGPT through Codex, which comes with the ChatGPT app, with your ChatGPT "
                                "plan. It needs signing in once, in your browser.");
}

QString signInAgainText(MagicAgent::Kind kind) {
    return kind == MagicAgent::Kind::claude
               ? QStringLiteral("Claude Code's sign-in on this computer has expired. Sign in again in your browser, "
                                "and Magic will try your request again.")
               : QStringLiteral("Codex's sign-in on this computer has expired. Sign in again in your browser, and "
                                "Magic will try your request again.");
}

}  // namespace

// Asks for the status, then the user, then runs the sign-in, then asks for the status again. While
// this object lives, each branch calls `answer` once; the run waits for it and would stay marked
// as running without it.
void AgentRun::signInBeforeRun(MagicAgent::Kind kind, const QString& executable, std::function<void(bool)> answer) {
    QPointer<AgentRun> self(this);
    checkSignedIn(kind, executable, [self, kind, executable, answer](bool signedIn) {
        if (!self) return;
        if (signedIn) return answer(true);
        // Stopped while the status was asked: no dialog for a run that is over.
        if (self->stopped_) return answer(false);
        const QString name = MagicAgent::name(kind);
        if (self->askSignIn(QStringLiteral("Sign in to ") + name, signInText(kind)) != kFirstButton)
            return answer(false);
        MagicAgent::shared().setStatus(QStringLiteral("Signing in to ") + name);
        self->runAccount(executable, signInArguments(kind), [self, kind, executable, answer, name](QString output) {
            if (!self) return;
            // A stop during the sign-in ends the command, which lands here: the run is closed
            // without a dialog about it.
            if (self->stopped_) return answer(false);
            // The status decides, not what the sign-in command printed; its output is used only to
            // explain a failure.
            self->checkSignedIn(kind, executable, [self, answer, output, name](bool nowSignedIn) {
                if (!self) return;
                if (nowSignedIn) return answer(true);
                self->alert(name + QStringLiteral(" isn't signed in"), notSignedInText(output));
                answer(false);
            });
        });
    });
}

void AgentRun::signInAfterExpiry(MagicAgent::Kind kind) {
    const QString name = MagicAgent::name(kind);
    if (askSignIn(QStringLiteral("Sign in to ") + name + QStringLiteral(" again"), signInAgainText(kind)) != kFirstButton)
        return;
    const std::optional<QString> executable = executableFor(kind);
    if (!executable) return;
    // A copy, since start assigns lastRun_ anew while it still uses the request and pointers it
    // was given.
    const std::optional<LastRun> again = lastRun_;
    // No run is open here and inRun_ is false, so this flag alone keeps start from taking another
    // request while the user is in the browser.
    MagicAgent::shared().setRunning(true);
    stopped_ = false;
    MagicAgent::shared().setStatus(QStringLiteral("Signing in to ") + name);
    QPointer<AgentRun> self(this);
    const QString exe = *executable;
    runAccount(exe, signInArguments(kind), [self, kind, exe, again, name](QString output) {
        if (!self) return;
        // Must be cleared before the request is asked again, because start returns at once while
        // the agent counts as running.
        MagicAgent::shared().setRunning(false);
        MagicAgent::shared().setStatus(std::nullopt);
        if (self->stopped_) return;
        self->checkSignedIn(kind, exe, [self, kind, again, output, name](bool signedIn) {
            if (!self) return;
            if (!signedIn) {
                self->alert(name + QStringLiteral(" isn't signed in"), notSignedInText(output));
                return;
            }
            self->log(QStringLiteral("MAGIC AI signed in again; asking again"));
            // Goes through start from the beginning, with the request and pointers of the first
            // attempt, and so gets a new run number and a new draft.
            if (again && again->kind == kind && !self->model_.isNull())
                self->start(again->request, kind, *self->model_, &again->pointers);
        });
    });
}

QString AgentRun::noteDetail() const { return AgentLaunch::noteDetail(runDetail_, lastSeconds_); }

}  // namespace qf
