#include "magic/magic_show.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include <QPointer>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "editor/timeline_layout.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_agent.h"
#include "magic/magic_state.h"
#include "magic/magic_thinking.h"
#include "platform/core/defaults.h"

namespace qf {

namespace {
MagicShow*& currentSlot() {
    static MagicShow* show = nullptr;
    return show;
}
int& runCounter() {
    static int id = 0;
    return id;
}

// Turns waiting for the show or run in progress, first asked first served.
struct Turn {
    QPointer<EditorModel> model;
    std::function<void(EditorModel*)> run;
    std::uint64_t number = 0;
};
std::deque<Turn>& turns() {
    static std::deque<Turn> queue;
    return queue;
}
std::uint64_t& turnsAsked() {
    static std::uint64_t asked = 0;
    return asked;
}
// True while a turn runs: what it asks for meanwhile is its own.
bool& serving() {
    static bool inTurn = false;
    return inTurn;
}

bool waiting(std::uint64_t number) {
    const auto& queue = turns();
    return std::any_of(queue.begin(), queue.end(), [number](const Turn& t) { return t.number == number; });
}

// Looks every 50 ms on the turn's own clock until its turn has come.
void watch(QPointer<EditorModel> model, std::uint64_t number) {
    if (!model) return;
    model->scheduler().post(0.05, [model, number] {
        MagicShow::serveTurns();
        if (waiting(number)) watch(model, number);
    });
}

}  // namespace

namespace {
int& quitQuestions() {
    static int open = 0;
    return open;
}
}  // namespace

bool MagicShow::free() { return !current() && !MagicState::shared().busy() && !quitAsked(); }

bool MagicShow::quitAsked() { return quitQuestions() > 0; }

void MagicShow::whenFree(EditorModel& model, std::function<void(EditorModel*)> turn) {
    if (serving() && free()) {
        turn(&model);
        return;
    }
    const std::uint64_t number = ++turnsAsked();
    turns().push_back(Turn{&model, std::move(turn), number});
    serveTurns();
    if (waiting(number)) watch(&model, number);
}

void MagicShow::serveTurns() {
    if (serving()) return;
    while (!turns().empty()) {
        // A turn whose model went is answered at once, whatever plays.
        if (turns().front().model && !free()) return;
        Turn next = std::move(turns().front());
        turns().pop_front();
        struct Serving {
            Serving() { serving() = true; }
            ~Serving() { serving() = false; }
        } during;
        next.run(next.model.data());
    }
}

MagicShow::~MagicShow() {
    if (currentSlot() == this) currentSlot() = nullptr;
}

MagicShow* MagicShow::current() { return currentSlot(); }
void MagicShow::setCurrent(MagicShow* show) { currentSlot() = show; }
int MagicShow::runID() { return runCounter(); }

void MagicShow::stopAll() {
    ++runCounter();
    if (MagicShow* show = current(); show && !show->hasPerformer()) show->abort();
    MagicAgent::shared().stop();
    // An overlay already on its way out keeps its own completion.
    if (MagicThinking* overlay = MagicThinking::current(); overlay && !overlay->ending()) overlay->end({});
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
}

void MagicShow::endForQuit() {
    if (MagicShow* show = current(); show && show->hasPerformer()) show->complete();
    // Idle Magic keeps what it shows (an offer that is ready), in case the quit is cancelled.
    const MagicState& state = MagicState::shared();
    if (current() || state.busy() || state.stage() || MagicAgent::shared().running() || MagicThinking::current())
        stopAll();
}

bool MagicShow::askingToQuit(const std::function<bool()>& ask) {
    if (MagicShow* show = current(); show && show->hasPerformer()) show->complete();
    struct Asking {
        Asking() { ++quitQuestions(); }
        ~Asking() { --quitQuestions(); }
    } asking;
    if (MagicShow* show = current()) show->holdStill();
    // The held show and the waiting turns go on from their own timers, which
    // never come once the quit goes ahead.
    return ask();
}

void MagicShow::applyAtOnce(EditorModel& model, const MagicPlan& plan) {
    model.history().mutate([&plan](Project& p) {
        p = plan.base;
        for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1);
    });
}

double MagicShow::fit(EditorModel& model, const MagicPlan& plan) {
    Project result = plan.base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(result, 1);
    double placedEnd = 0;
    for (const MagicTask& task : plan.tasks)
        if (const auto* place = task.edit.as<MagicEdit::Place>())
            for (const Clip& c : place->clips) placedEnd = std::max(placedEnd, c.start + c.duration);
    const double length = std::max({result.duration(), plan.base.duration(), placedEnd, 4.0});

    TimelineViewState& view = model.view();
    // The rows keep the height the user has while every row of the result
    // fits at it; rows that would not fit are made as small as they must be,
    // by the measure the timeline fits its own rows with, so a run neither
    // shrinks rows that had room nor leaves an empty band under them.
    const double visible = view.rowsVisible();
    const double room = visible + 15;
    const double rows = double(result.videoTracks.size() + result.audioTracks.size());
    const double caption = TimelineLayout::captionSpace(result);
    const auto content = [&](double h) { return caption + 61 + (h + 1) * rows; };
    if (content(view.rowHeight()) > room) {
        const double fitted = std::min((room - 61 - caption - 6) / std::max(rows, 1.0) - 1, 62.0);
        if (fitted < view.rowHeight()) view.setView(std::nullopt, std::nullopt, std::nullopt, fitted);
    }
    view.setView((view.viewWidth() - 60) / length, 0.0, std::nullopt, std::nullopt);
    // Rows that fit are centred as the timeline centres them; more rows than
    // fit even at the least height have the boundary between video and
    // sound in the middle.
    const double laid = content(view.rowHeight());
    const double videoRows = double(result.videoTracks.size());
    const double boundary = caption + 26 + (view.rowHeight() + 1) * videoRows + 4.5;
    view.setView(std::nullopt, std::nullopt, laid <= room ? (laid - room) / 2 : boundary - visible * 0.5,
                 std::nullopt);
    return view.pps();
}

bool MagicShow::animated(const Defaults& defaults) { return defaults.boolValue("magicShowWork", true); }

}  // namespace qf
