/*
 * Turns the start arguments into a list of steps and runs them one at a time, each step being
 * handed a continuation that starts the next, either at once or from a timer. The steps share a
 * context whose model may disappear: it is tested before a step and again when a timer fires, and
 * if it is gone the continuation is dropped and the chain simply stops. Longer jobs can be
 * replaced through the services passed in, which live as long as the list of steps. A static
 * initializer hooks the chain into the editor's environment, so no code has to call it by name.
 */
#include "diagnostics/scenarios/launch_chain.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QDir>

#include "editor/editor_environment.h"
#include "editor/editor_state.h"
#include "editor/scheduler.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "magic/magic_agent.h"
#include "magic/local/road/local_magic.h"
#include "ui/look/theme.h"

namespace qf::scenarios {

namespace {

// How long a block lets the interface settle before it acts.
constexpr double kSetUpWait = 1.5;
// Each wait counts from the moment the block before it called done, not from the start of the
// program.
constexpr double kMarkerWait = 0.8;
constexpr double kLoopWait = 3;
constexpr double kScrubWait = 4;
constexpr double kStripWait = 12;

using Block = std::function<void(Done)>;

// Runs the blocks one after the other; each calls its `done` when the next may start.
void runFrom(std::shared_ptr<std::vector<Block>> blocks, std::size_t at, Done finished) {
    // The continuation holds the list, so the list lives while a block waits on a timer. A block
    // must call its done at most once, since a second call would run all the later blocks again.
    // Blocks that call it directly nest one call inside another, no deeper than the list is long.
    if (at >= blocks->size()) {
        if (finished) finished();
        return;
    }
    (*blocks)[at]([blocks, at, finished] { runFrom(blocks, at + 1, finished); });
}

// ---- the view set-ups and playback ---------------------------------------------------------

void seekBlock(const ContextPtr& c, const ChainServices&, Done done) {
    const auto to = c->args.number("--seek");
    if (!to) return done();
    // The context is captured by value because the timer fires after this function has returned.
    // The model needs no test inside, as after() does not run the callback once it is gone.
    after(c, kSetUpWait, [c, to, done] {
        c->model->transport().seek(*to);
        done();
    });
}

void ppsBlock(const ContextPtr& c, const ChainServices&, Done done) {
    const auto pps = c->args.number("--pps");
    if (!pps) return done();
    // With both "--seek" and "--pps" the seek happens at 1.5 s and this at 3 s, as the second wait
    // starts only when the first block is done.
    after(c, kSetUpWait, [c, pps, done] {
        c->model->view().setView(*pps, 0.0, std::nullopt, std::nullopt);
        done();
    });
}

void rowsBlock(const ContextPtr& c, const ChainServices&, Done done) {
    const auto rows = c->args.number("--rows");
    if (!rows) return done();
    after(c, kSetUpWait, [c, rows, done] {
        c->model->view().setView(std::nullopt, std::nullopt, std::nullopt, *rows);
        // Centring comes after the new value is set, so that it works from that value.
        c->model->view().centerRows();
        done();
    });
}

// Selects the first clip with its linked ones; an empty project keeps the selection it has. The
// next block reverses whatever is selected, so this one has to run before it.
void selectFirstBlock(const ContextPtr& c, const ChainServices&, Done done) {
    const Project& project = c->model->project();
    if (c->args.has("--select-first") && !project.clips.empty())
        c->model->state().setSelection(project.linked({project.clips.front().id}));
    done();
}

void reverseFirstBlock(const ContextPtr& c, const ChainServices&, Done done) {
    if (c->args.has("--reverse-first")) c->model->reverseSelection();
    done();
}

void editMarkerBlock(const ContextPtr& c, const ChainServices&, Done done) {
    if (!c->args.has("--edit-marker")) return done();
    const auto markers = c->model->project().markerList();
    if (markers.size() < 2) return done();
    // Takes the second marker, and by its id, not its position, so a change to the list during the
    // wait cannot point it at another marker.
    after(c, kMarkerWait, [c, id = markers[1].id, done] {
        c->model->state().setEditingMarker(id);
        done();
    });
}

// Since done is not kept, the list and its services may be freed as soon as this returns. The
// function to run is therefore copied into the timer and not reached through s.
void loopBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    if (!c->args.has("--loop-test")) return done();
    // The measurement ends the process: the chain goes no further.
    after(c, kLoopWait, [c, run = s.loop ? s.loop : loopTest] { run(c); });
}

void scrubBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    if (!c->args.has("--scrub-test")) return done();
    after(c, kScrubWait, [c, run = s.scrub ? s.scrub : scrubTest, done] { run(c, done); });
}

// Shares its flag with scrubBlock but stands five places later, so the blocks between them run
// first. The strip is measured at least 16 s into the chain: 4 s before the scrub and 12 s here.
void stripBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    if (!c->args.has("--scrub-test")) return done();
    after(c, kStripWait, [c, run = s.strip ? s.strip : scrubStripReadiness, done] { run(c, done); });
}

// ---- the pages -----------------------------------------------------------------------------

void showExportBlock(const ContextPtr& c, const ChainServices&, Done done) {
    if (c->args.has("--show-export")) c->model->state().setShowExport(true);
    done();
}

void showAgentsBlock(const ContextPtr& c, const ChainServices&, Done done) {
    if (c->args.has("--show-agents")) c->model->state().setShowAgents(true);
    done();
}

// ---- files: import, analysis, captions, hand-off --------------------------------------------

void importBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    // The standard importTest calls done once the import is requested, so later blocks cannot
    // count on the file being in the library.
    const auto path = c->args.path("--import-test");
    if (!path) return done();
    (s.import ? s.import : importTest)(c, *path, c->args.has("--import-offer"), done);
}

void scenesBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    const auto path = c->args.path("--scenes");
    if (!path) return done();
    (s.scenes ? s.scenes : scenes)(c, *path, done);
}

void transcribeBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    const auto path = c->args.path("--transcribe");
    if (!path) return done();
    (s.transcribe ? s.transcribe : transcribe)(c, *path, done);
}

void playBlock(const ContextPtr& c, const ChainServices&, Done done) {
    if (c->args.has("--play")) c->model->transport().play();
    done();
}

void captionsBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    const auto path = c->args.path("--captions-test");
    if (!path) return done();
    // The picture's path is the element after the media file, when there is one.
    const QStringList& list = c->args.list();
    // The flag's index plus 2 skips the flag and the media file. With the flag at 2 in a list of
    // five, the picture is element 4; in a list of four there is none and the path stays empty.
    const qsizetype at = list.indexOf(QStringLiteral("--captions-test")) + 2;
    // A relative path is resolved against the current directory, while an absolute one stays as it
    // is.
    const QString picture = at < list.size() ? QDir::current().absoluteFilePath(list[at]) : QString();
    (s.captions ? s.captions : captionsTest)(c, *path, picture, done);
}

void handoffBlock(const ContextPtr& c, const ChainServices& s, Done done) {
    const auto path = c->args.path("--handoff-test");
    if (!path) return done();
    (s.handoff ? s.handoff : handoffTest)(c, *path, done);
}

// Writes one line with a single write, so lines of other threads never mix in it.
void writeLine(const QString& text) {
    // The newline joins the text before the conversion, so both leave in the same write.
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    // A write may take only part of the bytes: if 60 of 100 go out, the next pass sends the other
    // 40. An error or a zero result drops the rest, so an unusable standard error cannot hold the
    // program here.
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n <= 0) return;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The program's chain, taken once per start by the first tab's launch task.
void runProgramChain(EditorModel& model, const QStringList& arguments) {
    runChain(processContext(model, arguments));
}

// The editor's launch task reaches the chain through its environment, set
// before the first model is made.
[[maybe_unused]] const bool installed = [] {
    // Runs during static initialization. The variable exists only to make that happen, and nothing
    // reads its value.
    EditorEnvironment::standard().scenarioChain = runProgramChain;
    return true;
}();

}  // namespace

// The pointers are not owned, so a store or agent passed in must outlive the chain.
ThemeStore& ChainServices::themeStore() const { return themes ? *themes : ThemeStore::shared(); }
MagicAgent& ChainServices::magicAgent() const { return agent ? *agent : MagicAgent::shared(); }
void ChainServices::runLocalMagic(const QString& request, EditorModel& model) const {
    if (localMagic) {
        localMagic(request, model);
    } else {
        LocalMagic::run(request, model);
    }
}

// If the model is already gone, or goes during the wait, the callback is dropped without a call.
// Callers rely on this twice: they use the model in the callback without a test, and a chain
// waiting on it stops there. The timer's own pointer turns null when the model is destroyed and
// does not keep it alive.
void after(const ContextPtr& context, double seconds, Done then) {
    if (!context->model) return;
    QPointer<EditorModel> model = context->model;
    model->scheduler().post(seconds, [model, then = std::move(then)] {
        if (model) then();
    });
}

QString shortest(double value) {
    char text[64];
    // Without a precision argument to_chars gives the shortest text that reads back exactly, and
    // 64 characters hold any double.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    QString out = QString::fromLatin1(text, static_cast<qsizetype>(end - text));
    // Only text made of digits and minus signs gets the ending: -3 becomes "-3.0". 1e20 comes out
    // as "1e+20" and stays so, as do "inf" and "nan", because their letters clear the flag.
    bool whole = true;
    for (QChar ch : out)
        if (!ch.isDigit() && ch != QLatin1Char('-')) whole = false;
    if (whole) out += QStringLiteral(".0");
    return out;
}

ContextPtr processContext(EditorModel& model, const QStringList& arguments) {
    auto context = std::make_shared<Context>();
    context->model = &model;
    context->args = Arguments(arguments);
    context->line = writeLine;
    context->exit = [] {
        // _Exit does not flush the stdio buffers and runs no destructors or exit handlers, so
        // buffered output has to be flushed first.
        std::fflush(nullptr);
        // The quit path (autosave, questions) is not for a developer run.
        std::_Exit(0);
    };
    return context;
}

void runChain(const ContextPtr& context, ChainServices services, Done finished) {
    if (!context->model) return;
    const ContextPtr c = context;
    // The services are shared by all the wrapped blocks, because the caller's argument is gone
    // before the timers fire.
    const auto s = std::make_shared<const ChainServices>(std::move(services));
    // Every block sees what the earlier ones left; a model that went away
    // stops the chain between blocks.
    const auto guarded = [c](void (*block)(const ContextPtr&, Done)) -> Block {
        return [c, block](Done done) {
            if (c->model) block(c, std::move(done));
        };
    };
    // Two wrappers are needed because some blocks take the services and others do not; both give
    // the one shape runFrom() calls. When the model is gone, done is not called, so neither the
    // later blocks nor the final callback run.
    const auto withServices = [c, s](void (*block)(const ContextPtr&, const ChainServices&, Done)) -> Block {
        return [c, s, block](Done done) {
            if (c->model) block(c, *s, std::move(done));
        };
    };
    // The position in this list is the order of running, so moving an entry changes what the later
    // ones find: the selection must precede the reversal.
    auto blocks = std::make_shared<std::vector<Block>>(std::vector<Block>{
        withServices(seekBlock),          // 1
        withServices(ppsBlock),           // 2
        withServices(rowsBlock),          // 3
        withServices(selectFirstBlock),   // 4
        withServices(reverseFirstBlock),  // 5
        withServices(editMarkerBlock),    // 6
        withServices(loopBlock),          // 7
        withServices(scrubBlock),         // 8
        withServices(showExportBlock),    // 9
        withServices(showAgentsBlock),    // 10
        withServices(importBlock),        // 11
        withServices(switchTheme),        // 12
        withServices(stripBlock),         // 13
        guarded(mediaMenu),               // 14
        withServices(toggleTime),         // 15
        withServices(scenesBlock),        // 16
        withServices(transcribeBlock),    // 17
        withServices(playBlock),          // 18
        withServices(captionsBlock),      // 19
        withServices(handoffBlock),       // 20
        withServices(magicRun),           // 21
        withServices(magicAsk),           // 22
        withServices(magicNote),          // 23
        withServices(magicLocal),         // 24
        withServices(magicAi),            // 25
        guarded(curveMenu),               // 26
        guarded(queueExports),            // 27
        guarded(viewerFullScreen),        // 28
    });
    // The first block runs inside this call. When no block has to wait, the whole chain, including
    // the final callback, is over before runChain() returns.
    runFrom(std::move(blocks), 0, std::move(finished));
}

}  // namespace qf::scenarios
