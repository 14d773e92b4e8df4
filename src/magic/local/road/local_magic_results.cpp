// How a planner's answer becomes the user's result: previewed as ghosts on
// the thinking overlay, played by the Magic show (or applied as one undo step
// when no timeline is on screen) and reported in a note; and the developer
// lines that trace a Local run.

#include <cmath>
#include <cstdio>
#include <memory>

#include <QCoreApplication>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "magic/magic_agent.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "magic/local/road/local_magic.h"
#include "magic/local/road/local_magic_run.h"
#include "magic/show/show_player.h"
#include "platform/core/counted.h"

namespace qf::LocalMagic {

namespace {

QString where() { return QString::fromLatin1(kWhere); }

// A note written without the note function: no "MAGIC NOTE" line.
void quietNote(const QString& text) {
    MagicAgent::shared().setNote(MagicAgent::Note{.text = text, .changed = false, .detail = where()});
}

Project planResult(const MagicPlan& plan) {
    Project result = plan.base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(result, 1);
    return result;
}

}  // namespace

double pauseBefore(double secondsUntilDrawn) {
    const double s = secondsUntilDrawn + 0.35;
    return s < 0.8 ? 0.8 : std::min(s, 2.0);
}

QString durationPiece(double seconds) { return QString::number(std::lround(seconds)) + 's'; }

std::optional<Step> newestStep(const EditorModel& model) {
    const auto& undo = model.history().undoStack();
    if (undo.empty()) return std::nullopt;
    return Step{undo.size(), std::make_shared<const Project>(undo.back())};
}

void note(const QString& text, bool changed, const QStringList& detail, std::optional<Step> step) {
    if (detail::magicFlag())
        detail::writeLine(QStringLiteral("MAGIC NOTE ") + (changed ? "changed" : "unchanged") + ": " + text);
    QStringList pieces;
    for (const QString& piece : detail)
        if (!piece.isEmpty()) pieces << piece;
    MagicAgent::Note n{.text = text, .changed = changed, .detail = pieces.join(QStringLiteral(" \u00B7 "))};
    if (step) {
        n.stepDepth = step->depth;
        n.stepBefore = step->before;
    }
    MagicAgent::shared().setNote(std::move(n));
}

void logTitles(EditorModel& model) {
    const Project& p = model.project();
    std::optional<double> first, last;
    for (const Clip& c : p.clips) {
        if (c.kind != ClipKind::video && c.kind != ClipKind::image) continue;
        first = std::min(first.value_or(c.start), c.start);
        last = std::max(last.value_or(c.start + c.duration), c.start + c.duration);
    }
    for (const Clip& c : p.clips) {
        if (c.kind != ClipKind::text) continue;
        detail::writeLine(QStringLiteral("MAGIC LOCAL title \"") + QString::fromStdString(c.text.string) + '"' +
                          QString::asprintf(" %.2f-%.2f (edit %.2f-%.2f)", c.start, c.start + c.duration,
                                            first.value_or(0), last.value_or(0)));
    }
}

void perform(const LocalPointed::Outcome& outcome, EditorModel& model, int run, std::function<void()> done) {
    detail::performOutcome(outcome, model, run, true, std::move(done));
}

namespace detail {

void writeLine(const QString& line) {
    const QByteArray bytes = (line + '\n').toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool magicFlag() { return show::Flags::magic(); }
bool magicLocalFlag() { return show::Flags::magicLocal(); }

void logOutcome(const QString& label, const LocalPointed::Outcome& outcome) {
    if (!magicLocalFlag()) return;
    const auto n = outcome.plan ? outcome.plan->tasks.size() : 0;
    writeLine(QStringLiteral("MAGIC LOCAL ") + label + ": " + QString::fromStdString(outcome.said) + " (" +
              countedText(static_cast<long long>(n), "edit", "edits") + ")");
}

namespace {

struct Showing {
    QPointer<EditorModel> model;
    MagicPlan plan;
    QString said;
    int run = 0;
    bool titleTrace = true;
    double started = 0;
    std::function<void()> done;

    void finish() {
        if (auto d = std::exchange(done, {})) d();
    }
};

void play(const std::shared_ptr<Showing>& s) {
    EditorModel& model = *s->model;
    // A show that already plays keeps the timeline: applying this plan under
    // it would freeze its half-done live edit into the history.
    if (MagicShow::current()) {
        release();
        endOverlay();
        note(QStringLiteral("Magic is busy with another edit, so Local left your project as it was."), false,
             {where()});
        return s->finish();
    }
    if (MagicThinking* overlay = MagicThinking::current()) overlay->handOver();
    const bool playing = MagicShow::play(model, s->plan, [s] {
        if (!s->model) return s->finish();
        if (magicLocalFlag()) {
            writeLine(QStringLiteral("MAGIC LOCAL said: ") + s->said);
            if (s->titleTrace) logTitles(*s->model);
        }
        note(s->said, true, {where(), durationPiece(s->model->scheduler().mediaTime() - s->started)},
             newestStep(*s->model));
        s->finish();
    });
    // A show that plays holds Magic until it ends; a plan applied at once
    // (showing the work off) leaves it free now.
    if (playing) {
        if (!MagicShow::current()) release();
        return;
    }
    release();
    // No timeline on screen: one undo step at once, but only on the project
    // the plan was made for.
    if (MagicThinking* leaving = MagicThinking::leaving(); leaving && !leaving->ending()) leaving->end({});
    endOverlay();
    if (!(model.project() == s->plan.base)) {
        note(QStringLiteral("Your project changed while Local worked it out, so it left it as it was."), false,
             {where()});
        return s->finish();
    }
    model.mutate([&plan = s->plan](Project& p) {
        for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1);
    });
    note(s->said, true, {where()}, newestStep(model));
    s->finish();
}

}  // namespace

void performOutcome(const LocalPointed::Outcome& outcome, EditorModel& model, int run, bool titleTrace,
                    std::function<void()> done) {
    const QString said = QString::fromStdString(outcome.said);
    if (!outcome.plan || outcome.plan->tasks.empty()) {
        endOverlay();
        quietNote(said);
        if (done) done();
        return;
    }
    auto s = std::make_shared<Showing>(
        Showing{&model, *outcome.plan, said, run, titleTrace, model.scheduler().mediaTime(), std::move(done)});
    // Magic stays busy until the plan has played: the show starts from the
    // plan's base, so an outside app's edit made in the pause before it
    // would be dropped when the show commits. Such edits wait their turn.
    MagicState::shared().setBusy(true);
    MagicThinking* overlay = MagicThinking::current();
    if (!overlay) return play(s);
    MagicShow::fit(model, s->plan);
    overlay->plan(planResult(s->plan));
    model.scheduler().post(pauseBefore(overlay->secondsUntilDrawn()), [s] {
        // Stopped during the pause: whoever stopped Magic cleared the rest.
        if (MagicShow::runID() != s->run) return s->finish();
        if (!s->model) {
            // The tab went: its claim on Magic goes with it.
            release();
            endOverlay();
            return s->finish();
        }
        play(s);
    });
}

}  // namespace detail
}  // namespace qf::LocalMagic
