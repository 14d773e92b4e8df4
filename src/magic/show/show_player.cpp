#include "magic/show/show_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QWindow>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_bookkeeping.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "magic/core/magic_log.h"
#include "magic/magic_canvas.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "magic/show/agent_presence.h"
#include "magic/show/magic_lock.h"
#include "magic/show/show_math.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "platform/core/hashing.h"
#include "platform/core/worker_pool.h"
#include "render/grade_baking.h"

namespace qf {
namespace show {

// ---- developer switches and palette ------------------------------------------------

namespace Flags {
namespace {
std::optional<QStringList>& override() {
    static std::optional<QStringList> arguments;
    return arguments;
}
QStringList arguments() {
    if (override()) return *override();
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}
bool has(const char* flag) { return arguments().contains(QLatin1String(flag)); }
}  // namespace
bool magic() { return has("--magic"); }
bool magicUndo() { return has("--magic-undo"); }
bool magicLocal() { return has("--magic-local"); }
bool magicLockTest() { return has("--magic-lock-test"); }
std::optional<double> magicStop() {
    const QStringList args = arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--magic-stop"));
    if (at < 0 || at + 1 >= args.size()) return std::nullopt;
    bool ok = false;
    const double seconds = args[at + 1].toDouble(&ok);
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}
void setArgumentsForTesting(std::optional<QStringList> arguments) { override() = std::move(arguments); }
}  // namespace Flags

namespace {
std::function<Palette()>& paletteSource() {
    static std::function<Palette()> source;
    return source;
}
}  // namespace

Palette Palette::current() { return paletteSource() ? paletteSource()() : Palette{}; }
void Palette::setSource(std::function<Palette()> source) { paletteSource() = std::move(source); }

namespace {

// The shows playing or on their way out: a show is held until its last
// frame, then let go on the next turn of the main loop.
std::unique_ptr<ShowPlayer>& heldShow() {
    static std::unique_ptr<ShowPlayer> show;
    return show;
}

void letGo(ShowPlayer* show) {
    if (heldShow().get() == show) heldShow().release()->deleteLater();
}

std::string shortDescription(const MagicEdit& edit) {
    auto counted = [](const char* name, std::size_t n) { return std::string(name) + "\u00D7" + std::to_string(n); };
    switch (edit.kind()) {
    case MagicEdit::Kind::place: return counted("place", edit.as<MagicEdit::Place>()->clips.size());
    case MagicEdit::Kind::trimHead: return counted("trimHead", edit.as<MagicEdit::TrimHead>()->ids.size());
    case MagicEdit::Kind::trimTail: return counted("trimTail", edit.as<MagicEdit::TrimTail>()->ids.size());
    case MagicEdit::Kind::move: return counted("move", edit.as<MagicEdit::Move>()->ids.size());
    case MagicEdit::Kind::blade: return counted("blade", edit.as<MagicEdit::Blade>()->ids.size());
    case MagicEdit::Kind::remove: {
        const auto* r = edit.as<MagicEdit::Remove>();
        return counted("remove", r->ids.size()) + (r->ripple ? " ripple" : "");
    }
    default: return edit.label(1);
    }
}

std::string joinedSteps(const MagicPlan& given, const MagicPlan& shown) {
    std::string line = "MAGIC STEPS ";
    for (std::size_t i = 0; i < given.tasks.size(); ++i)
        line += (i ? ", " : "") + shortDescription(given.tasks[i].edit);
    line += " -> ";
    for (std::size_t i = 0; i < shown.tasks.size(); ++i) {
        line += (i ? ", " : "") + shortDescription(shown.tasks[i].edit) + "<[";
        for (std::size_t j = 0; j < shown.tasks[i].after.size(); ++j)
            line += (j ? ", " : "") + std::to_string(shown.tasks[i].after[j]);
        line += "]";
    }
    return line;
}

// What waits behind a show goes on the next turn of the main loop, once the
// show has let go of everything.
void nextTurns(Scheduler& scheduler) {
    scheduler.post(0, [] { MagicShow::serveTurns(); });
}

bool hostShown(QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized()) return false;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed();
}

}  // namespace

// ---- making and beginning --------------------------------------------------------------

ShowPlayer::ShowPlayer(EditorModel& model, const MagicPlan& plan, MagicCanvas& canvas,
                       std::optional<QPointF> click, std::optional<Performer> performer)
    : model_(model),
      modelGuard_(&model),
      plan_(performer ? plan : plan.inSteps()),
      window_(canvas.magicHost()),
      canvas_(canvas),
      click_(click),
      performer_(std::move(performer)) {
    t0_ = model_.scheduler().mediaTime();
    if (Flags::magic()) std::fprintf(stderr, "%s\n", joinedSteps(plan, plan_).c_str());
}

ShowPlayer::~ShowPlayer() {
    if (!done_) tearDown();
}

void ShowPlayer::begin() {
    if (!performer_) MagicState::shared().setStage(QStringLiteral("Editing"));
    model_.transport().pause();
    model_.state().setSelection({});
    model_.transport().setRebuildSuspended(true);
    // The library as it stands now, not as it stood when the plan was made:
    // an import that landed while the plan was worked out stays.
    model_.history().live(false, [&base = plan_.base](Project& p) {
        Project from = base;
        keepLibraryOf(p, from);
        p = std::move(from);
    });
    if (!performer_) {
        startPPS_ = MagicShow::fit(model_, plan_);
        spawn_ = spawnPoint();
    } else {
        spawn_ = performer_->start ? *performer_->start : spawnPoint();
    }
    schedule();
    // Frames rendered during the show find every grade's cube already baked:
    // baked on a worker, as a look's ".cube" file is read from the disk.
    // Each grade once, in the order the clips first use it: a look applied
    // clip by clip gives every clip a grade of its own.
    std::vector<ColorGrade> grades;
    std::unordered_set<ColorGrade, RecordHash> seen;
    for (const Clip& c : finalProject_.clips)
        if (c.grade && seen.insert(*c.grade).second) grades.push_back(*c.grade);
    if (!grades.empty())
        backgroundWork().async([context = model_.library().media().sharedRenderContext(), grades = std::move(grades)] {
            for (const ColorGrade& g : grades) GradeBaker::cube(*context, g);
        });
    buildOverlay();
    startShow();
}

void ShowPlayer::startShow() {
    qApp->installEventFilter(this);
    started_ = true;
    t0_ = model_.scheduler().mediaTime();
    std::weak_ptr<int> alive = alive_;
    link_ = model_.scheduler().every(1.0 / 60, [this, alive] {
        if (alive.lock() && !done_ && hostShown(window_)) step();
    });
    unseen_ = model_.scheduler().every(0.2, [this, alive] {
        if (alive.lock() && !done_ && !hostShown(window_)) step();
    });
    step();
}

double ShowPlayer::now() const {
    double e = (model_.scheduler().mediaTime() - t0_) * (performer_ ? 4 : 1);
    if (e > quickEnd_) e = quickEnd_ + (e - quickEnd_) / pace_;
    return e + skip_;
}

// ---- one frame ----------------------------------------------------------------------------

namespace {
// Where a task stands at a frame, as far as the project is concerned.
constexpr signed char kUntouched = 0;   // not started, or colour not landed yet
constexpr signed char kLanded = 1;      // finished, or colour landed: it stays so
constexpr signed char kUnderway = -1;   // part-way: changes from frame to frame
// Every so many tasks the project built so far is kept, so that a task
// that lands out of turn (a card's colour) rebuilds from close by.
constexpr std::size_t kKeptEvery = 16;
}  // namespace

Project ShowPlayer::frameProject(double t) const {
    // Every edit in the plan's task order, the order the finished project is
    // defined by, whatever order the timetable started them in. A task's
    // part of the frame is fixed once it has landed (time only moves on), so
    // the project after a run of tasks that stood the same last frame is
    // kept and built on instead of being built again from the base.
    const std::size_t n = plan_.tasks.size();
    std::vector<signed char> state(n, kUntouched);
    std::vector<double> progress(n, 0);
    for (std::size_t task = 0; task < n; ++task) {
        const int s = taskSlot_[task];
        if (s < 0) continue;
        const Slot& slot = slots_[std::size_t(s)];
        const MagicEdit::Kind kind = slot.edit.kind();
        if (kind == MagicEdit::Kind::look || kind == MagicEdit::Kind::grade) {
            // Colour lands whole, 0.1 s before its card goes (at once for a
            // card that never got all its edits).
            const auto ids = slot.edit.clipIDs();
            const auto card = ids.empty() ? cards_.end() : cards_.find(ids.front());
            if (card == cards_.end() || t >= card->second.vanish - 0.1) {
                state[task] = kLanded;
                progress[task] = 1;
            }
        } else if (t >= slot.start) {
            const double span = slot.end - slot.start;
            progress[task] = span > 0 ? (t - slot.start) / span : 1;
            state[task] = progress[task] >= 1 ? kLanded : kUnderway;
        }
    }

    // The tasks that stand as they stood when the kept projects were made.
    std::size_t same = 0;
    if (built_.state.size() == n)
        while (same < n && state[same] != kUnderway && state[same] == built_.state[same]) ++same;
    std::erase_if(built_.kept, [same](const auto& kept) { return kept.first > same; });
    std::size_t from = 0;
    Project p = plan_.base;
    if (!built_.kept.empty()) {
        from = built_.kept.back().first;
        p = built_.kept.back().second;
    }
    std::size_t settled = 0;  // tasks up to here neither change nor wait on one that does
    while (settled < n && state[settled] != kUnderway) ++settled;
    for (std::size_t task = from; task < n; ++task) {
        if (task > from && task <= settled && (task % kKeptEvery == 0 || task == settled))
            built_.kept.emplace_back(task, p);
        if (state[task] == kUntouched) continue;
        slots_[std::size_t(taskSlot_[task])].edit.apply(p, progress[task]);
    }
    if (n > from && settled == n) built_.kept.emplace_back(n, p);
    built_.state = std::move(state);
    return p;
}

void ShowPlayer::step() {
    if (done_) return;
    if (MagicShow::quitAsked()) {
        holdStill();
        return;
    }
    if (heldSince_) {
        // The show goes on from where it stood when it was held.
        t0_ += model_.scheduler().mediaTime() - *heldSince_;
        heldSince_.reset();
    }
    if (!modelGuard_ || !MagicCanvas::exists(&canvas_) || !window_) {
        // The tab or its window went under the show: nothing left to draw on.
        abort();
        return;
    }
    if (!cut_ && now() < workEnd_ &&
        model_.scheduler().mediaTime() - t0_ >= (performer_ ? kLongestPerformance : kLongestShow)) {
        cut_ = true;
        jumpToWorkEnd();
    }
    const double t = now();
    if (QRectF(window_->rect()) != overlayFrame_) {
        overlayFrame_ = window_->rect();
        if (overlay_) overlay_->setGeometry(window_->rect());
    }
    Project frame = frameProject(t);
    // The library as it stands now: an import that ended meanwhile stays in.
    keepLibraryOf(model_.project(), frame);
    model_.history().live(false, [&frame](Project& p) { p = std::move(frame); });
    canvas_.setMagicMarks(marks(t));
    if (!performer_) {
        if (t > workEnd_ && finalProject_.duration() > 0) {
            const double u = (t - workEnd_) / std::max(showEnd_ - workEnd_ - 0.05, 0.1);
            const double e = inOutCubic(u);
            TimelineViewState& view = model_.view();
            view.setView(startPPS_ + e * ((view.viewWidth() - 80) / finalProject_.duration() - startPPS_), 0.0,
                         std::nullopt, std::nullopt);
        }
        flashViewer(t);
    }
    const double m = model_.scheduler().mediaTime();
    if (frames_ > 0) longestFrame_ = std::max(longestFrame_, m - lastFrame_);
    lastFrame_ = m;
    ++frames_;
    drawAgents(t);
    drawCards(t);
    if (overlay_) overlay_->update();
    if (t >= showEnd_) finish();
}

// ---- ending ---------------------------------------------------------------------------------

void ShowPlayer::tearDown() {
    // The timers may be the ones calling: they go on the next turn.
    auto timers = std::make_shared<std::pair<Scheduler::TimerHandle, Scheduler::TimerHandle>>(std::move(link_),
                                                                                             std::move(unseen_));
    if (modelGuard_) model_.scheduler().post(0, [timers] {});
    if (qApp) qApp->removeEventFilter(this);
}

void ShowPlayer::closeOverlay() {
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
    if (!modelGuard_) return;
    model_.transport().setRebuildSuspended(false);
    model_.transport().setNeedsRebuild();
}

void ShowPlayer::finish() {
    if (done_) return;
    done_ = true;
    tearDown();
    // The whole plan in task order: what the timetable could not place is
    // committed too, never dropped while the show reports success.
    for (int task : unplaced_)
        qCWarning(lcMagic) << "the show could not time task" << task << "; it is applied at the end";
    Project result = plan_.base;
    for (const MagicTask& task : plan_.tasks) task.edit.apply(result, 1);
    keepLibraryOf(model_.project(), result);
    model_.history().live(false, [&result](Project& p) { p = std::move(result); });
    model_.history().commitLive();
    model_.library().sourcePreview().clear();
    canvas_.setMagicMarks({});

    if (performer_) {
        closeOverlay();
        MagicShow::setCurrent(nullptr);
        std::optional<QPointF> end;
        if (!agents_.empty() && !agents_.front().jobs.empty()) {
            end = points(agents_.front().jobs.back(), true).second;
            if (window_)
                AgentPresence::shared().park(performer_->name, performer_->color, *end, window_,
                                             model_.scheduler());
        }
        if (performer_->done) std::exchange(performer_->done, {})(end);
        nextTurns(model_.scheduler());
        letGo(this);
        return;
    }
    model_.view().zoomToFit();
    if (Flags::magic())
        std::fprintf(stderr, "MAGIC agents %d edits %d work %.2fs frames %d longest %.0fms\n", int(agents_.size()),
                     int(slots_.size()), workEnd_, frames_, longestFrame_ * 1000);
    closeOverlay();
    model_.transport().seek(0);
    MagicShow::setCurrent(nullptr);
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    if (!MagicThinking::current()) state.setStage(std::nullopt);
    if (auto then = std::exchange(onFinish_, {})) model_.scheduler().post(0.35, std::move(then));
    if (Flags::magicUndo()) {
        const int built = int(model_.project().clips.size());
        model_.history().undo();
        std::fprintf(stderr, "MAGIC UNDO built %d clips, after undo %d\n", built, int(model_.project().clips.size()));
    }
    nextTurns(model_.scheduler());
    letGo(this);
}

void ShowPlayer::abort() {
    if (done_) return;
    done_ = true;
    tearDown();
    onFinish_ = {};
    if (modelGuard_) {
        model_.history().discardLive();
        model_.library().sourcePreview().clear();
        if (MagicCanvas::exists(&canvas_)) canvas_.setMagicMarks({});
    }
    closeOverlay();
    if (MagicShow::current() == this) MagicShow::setCurrent(nullptr);
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
    if (!MagicThinking::current()) state.setStage(std::nullopt);
    // An outside app's show stopped under it (its tab went) still answers its caller once.
    if (performer_ && performer_->done) std::exchange(performer_->done, {})(std::nullopt);
    if (Flags::magic() && modelGuard_)
        std::fprintf(stderr, "MAGIC STOPPED clips back to %d, can undo %s\n", int(model_.project().clips.size()),
                     model_.history().canUndo() ? "true" : "false");
    if (modelGuard_) nextTurns(model_.scheduler());
    letGo(this);
}

void ShowPlayer::holdStill() {
    if (done_ || heldSince_ || !modelGuard_) return;
    heldSince_ = model_.scheduler().mediaTime();
    // Nothing of the show is left live for the questions to commit or write;
    // its next frame opens its live edit again.
    model_.history().discardLive();
}

void ShowPlayer::complete() {
    // Nothing is left to commit into when the tab went.
    if (!modelGuard_) return abort();
    finish();
}

// ---- input while the show plays ------------------------------------------------------------------

void ShowPlayer::jumpToWorkEnd() {
    const double t = now();
    if (t >= workEnd_) return;
    skip_ += workEnd_ - t;
    for (Agent& a : agents_) {
        if (a.home > workEnd_) {
            a.home = workEnd_ + 0.02;
            a.gone = a.home + 0.42;
        }
    }
    showEnd_ = workEnd_ + 0.52;
}

bool ShowPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (done_ || !MagicLock::judged(event)) return false;
    if (performer_) {
        // An outside app's show: any press or key ends its work at once, and
        // goes no further. Mouse presses other than left and right pass.
        const QEvent::Type type = event->type();
        if (type == QEvent::Wheel || type == QEvent::NativeGesture) return false;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return false;
        }
        if (type == QEvent::ShortcutOverride) {
            event->accept();  // the key comes next, as a key press
            return true;
        }
        jumpToWorkEnd();
        return true;
    }
    switch (MagicLock::judge(watched, event, window_, false)) {
    case MagicLock::Verdict::pass:
        return false;
    case MagicLock::Verdict::stop:
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // stopped on the key press that follows
            return true;
        }
        MagicShow::stopAll();
        return true;
    case MagicLock::Verdict::blocked:
        if (event->type() == QEvent::ShortcutOverride) event->accept();
        return true;
    }
    return true;
}

}  // namespace show

// ---- the entry points ---------------------------------------------------------------------

bool MagicShow::play(EditorModel& model, const MagicPlan& plan, std::function<void()> done) {
    if (!animated(model.defaults())) {
        if (!plan.tasks.empty() && !current()) {
            applyAtOnce(model, plan);
            model.view().zoomToFit();
            if (done) done();
            return true;
        }
    }
    if (current() || plan.tasks.empty()) return false;
    MagicCanvas* canvas = MagicCanvas::current();
    if (!canvas || !canvas->magicHost() || !canvas->magicHost()->isVisible()) return false;
    return show::startShow(model, plan, *canvas, std::nullopt, std::move(done)) != nullptr;
}

namespace show {
ShowPlayer* startShow(EditorModel& model, const MagicPlan& plan, MagicCanvas& canvas, std::optional<QPointF> click,
                      std::function<void()> onFinish) {
    // One show at a time: the one playing holds the timeline's live edit.
    if (MagicShow::current()) return nullptr;
    std::unique_ptr<ShowPlayer> player;
    try {
        player = std::make_unique<ShowPlayer>(model, plan, canvas, click, std::nullopt);
    } catch (const MagicPlanError& error) {
        qCWarning(lcMagic) << "refused a plan:" << QString::fromStdString(error.message());
        return nullptr;
    }
    player->setOnFinish(std::move(onFinish));
    ShowPlayer* raw = player.get();
    heldShow() = std::move(player);
    MagicShow::setCurrent(raw);
    raw->begin();
    return raw;
}
}  // namespace show

namespace {

void performNow(EditorModel& model, std::vector<MagicEdit> edits, MagicShow::Performer performer) {
    if (edits.empty()) {
        if (performer.done) performer.done(performer.start);
        return;
    }
    MagicCanvas* canvas = MagicCanvas::current();
    if (canvas && canvas->magicHost() && canvas->magicHost()->isVisible()) {
        MagicPlan plan{model.project(), {}};
        for (std::size_t i = 0; i < edits.size(); ++i)
            plan.tasks.push_back(MagicTask{edits[i], i ? std::vector<int>{int(i) - 1} : std::vector<int>{}, 0});
        auto player = std::make_unique<show::ShowPlayer>(model, plan, *canvas, std::nullopt, std::move(performer));
        show::ShowPlayer* raw = player.get();
        show::heldShow() = std::move(player);
        MagicShow::setCurrent(raw);
        raw->begin();
        return;
    }
    model.history().mutate([&edits](Project& p) {
        for (const MagicEdit& e : edits) e.apply(p, 1);
    });
    if (performer.done) performer.done(performer.start);
}

}  // namespace

void MagicShow::perform(EditorModel& model, std::vector<MagicEdit> edits, Performer performer) {
    whenFree(model, [edits = std::move(edits), performer = std::move(performer)](EditorModel* m) mutable {
        if (!m) {
            // The tab went while the edits waited: the caller still hears back once.
            if (performer.done) std::exchange(performer.done, {})(std::nullopt);
            return;
        }
        performNow(*m, std::move(edits), std::move(performer));
    });
}

}  // namespace qf
