// The chain's Magic blocks: an on-device run with no request or a typed one,
// the prompt popover on a chosen tab (closed and reopened on request), a
// sample result note, and an outside agent's run. Each only starts or shows
// something; the runs print their own lines.

#include "diagnostics/scenarios/launch_chain.h"
#include "magic/magic_agent.h"

namespace qf::scenarios {

namespace {

constexpr double kRunWait = 2;
constexpr double kAskWait = 1.5;
constexpr double kReopenWait = 2.5;
constexpr double kClosedWait = 1;
constexpr double kNoteWait = 1.5;

MagicAgent::Note sampleNote() {
    MagicAgent::Note note;
    note.agent = MagicAgent::Kind::chatgpt;
    note.text = QStringLiteral("I cut it from 12 seconds to 8, took out the repeated shots, and timed the cuts to the "
                               "music. Your library has no sound effects, so I couldn't add any.");
    note.changed = true;
    note.detail = QString::fromUtf8("GPT-6.2-Sol \u00B7 Low \u00B7 56s");
    return note;
}

}  // namespace

void magicRun(const ContextPtr& c, const ChainServices& services, Done done) {
    // With a typed request, that request is the run (magicLocal starts it);
    // an empty run first would hold Magic and the typed one would be turned away.
    if (!c->args.has("--magic") || c->args.value("--magic-local")) return done();
    after(c, kRunWait, [c, services, done] {
        services.runLocalMagic(QString(), *c->model);
        done();
    });
}

void magicAsk(const ContextPtr& c, const ChainServices& services, Done done) {
    if (!c->args.has("--magic-ask")) return done();
    MagicAgent* agent = &services.magicAgent();
    after(c, kAskWait, [c, agent, done] {
        if (const auto raw = c->args.value("--magic-tab"))
            if (const auto tab = MagicAgent::tabFrom(*raw)) agent->setTab(*tab);
        agent->setAsking(true);
        if (!c->args.has("--magic-reopen")) return done();
        after(c, kReopenWait, [c, agent, done] {
            agent->setAsking(false);
            after(c, kClosedWait, [c, agent, done] {
                // Whether the text typed before the popover closed survived it.
                c->line(QStringLiteral("MAGIC REOPEN kept \"") + agent->prompt() + QLatin1Char('"'));
                agent->setAsking(true);
                done();
            });
        });
    });
}

void magicNote(const ContextPtr& c, const ChainServices& services, Done done) {
    if (!c->args.has("--magic-note")) return done();
    MagicAgent* agent = &services.magicAgent();
    after(c, kNoteWait, [agent, done] {
        agent->setNote(sampleNote());
        done();
    });
}

void magicLocal(const ContextPtr& c, const ChainServices& services, Done done) {
    const auto request = c->args.value("--magic-local");
    if (!request) return done();
    after(c, kRunWait, [c, services, request, done] {
        services.runLocalMagic(*request, *c->model);
        done();
    });
}

void magicAi(const ContextPtr& c, const ChainServices& services, Done done) {
    const auto word = c->args.value("--magic-ai");
    std::optional<MagicAgent::Kind> kind;
    if (word == QLatin1String("claude")) kind = MagicAgent::Kind::claude;
    if (word == QLatin1String("chatgpt")) kind = MagicAgent::Kind::chatgpt;
    if (!kind) return done();
    // The request is the element after the agent word, unless that is a flag.
    const QStringList& list = c->args.list();
    const qsizetype at = list.indexOf(QStringLiteral("--magic-ai")) + 2;
    const QString request = at < list.size() && !list[at].startsWith(QLatin1String("--")) ? list[at] : QString();
    MagicAgent* agent = &services.magicAgent();
    after(c, kRunWait, [c, agent, kind, request, done] {
        agent->start(request, *kind, *c->model);
        done();
    });
}

}  // namespace qf::scenarios
