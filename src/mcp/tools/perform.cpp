#include "mcp/tools/perform.h"

#include <algorithm>
#include <memory>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "editor/timeline_view_state.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/mcp_draft.h"
#include "magic/show/agent_presence.h"
#include "magic/agent_color.h"

namespace qf::MCPTools {

namespace {

// The times an edit list touches, in seconds, in order.
std::vector<double> editedTimes(const std::vector<MagicEdit>& edits, const Project& before) {
    std::vector<double> times;
    for (const MagicEdit& edit : edits) {
        const auto& value = edit.value();
        if (const auto* place = std::get_if<MagicEdit::Place>(&value)) {
            for (const Clip& clip : place->clips) times.insert(times.end(), {clip.start, clip.start + clip.duration});
        } else if (const auto* head = std::get_if<MagicEdit::TrimHead>(&value)) {
            times.insert(times.end(), {head->from, head->to});
        } else if (const auto* tail = std::get_if<MagicEdit::TrimTail>(&value)) {
            times.insert(times.end(), {tail->from, tail->to});
        } else if (const auto* move = std::get_if<MagicEdit::Move>(&value)) {
            times.insert(times.end(), {move->from, move->to});
        } else if (const auto* blade = std::get_if<MagicEdit::Blade>(&value)) {
            times.push_back(blade->at);
        } else {
            for (const Uuid& id : edit.clipIDs())
                if (const auto clip = before.clip(id)) times.insert(times.end(), {clip->start, clip->end()});
        }
    }
    return times;
}

}  // namespace

std::optional<RevealView> revealView(const std::vector<MagicEdit>& edits, const Project& before, double pps,
                                     double scrollX, double viewWidth) {
    const std::vector<double> times = editedTimes(edits, before);
    if (times.empty() || pps <= 0) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    const double visibleStart = scrollX / pps, visibleEnd = (scrollX + viewWidth) / pps;
    if (*lo >= visibleStart && *hi <= visibleEnd) return std::nullopt;
    if (visibleEnd - visibleStart < *hi - *lo) {
        // The whole span with 40 points to spare on either side.
        const double zoomed = (viewWidth - 80) / std::max(*hi - *lo, 1.0);
        return RevealView{zoomed, zoomed * *lo - 40};
    }
    // The start a fifth of the way in from the left edge.
    return RevealView{std::nullopt, pps * *lo - 0.2 * viewWidth};
}

void reveal(const std::vector<MagicEdit>& edits, EditorModel& model) {
    TimelineViewState& view = model.view();
    if (const auto to = revealView(edits, model.project(), view.pps(), view.scrollX(), view.viewWidth()))
        view.setView(to->pps, to->scrollX, std::nullopt, std::nullopt);
}

std::string stillWorkingMessage() {
    if (MagicShow::quitAsked())
        return "Quillframe is asking whether it may quit, so nothing was changed. It is safe to try this call again "
               "in a moment.";
    if (MagicState::shared().busy())
        return "A Local Magic run is still working in Quillframe, so nothing was changed. It is safe to try this "
               "call again in a moment.";
    return "A Magic edit is still playing in Quillframe, so nothing was changed. It is safe to try this call again "
           "in a moment.";
}

namespace {
std::optional<int>& testingBound() {
    static std::optional<int> ms;
    return ms;
}
}  // namespace

int longestTurnWaitMs() { return testingBound().value_or(kLongestTurnWaitMs); }
void setLongestTurnWaitForTesting(std::optional<int> ms) { testingBound() = ms; }

void boundedTurn(const CallPtr& call, EditorModel& model, std::function<void(EditorModel*)> turn) {
    const int longestMs = longestTurnWaitMs();
    struct Wait {
        bool over = false;
        QPointer<QTimer> ticker;
        QElapsedTimer clock;
    };
    auto wait = std::make_shared<Wait>();
    MagicShow::whenFree(model, [wait, turn = std::move(turn)](EditorModel* m) {
        // Answered already: nothing was changed, and the turns behind it go on.
        if (wait->over) return;
        wait->over = true;
        if (wait->ticker) wait->ticker->deleteLater();
        turn(m);
    });
    if (wait->over) return;  // its turn came at once
    wait->clock.start();
    auto* ticker = new QTimer(call->context);
    wait->ticker = ticker;
    auto tell = [call, wait] {
        if (!call->progress) return;
        const double waited = static_cast<double>(wait->clock.elapsed()) / 1000.0;
        call->progress(waited, MagicState::shared().busy()
                                   ? "Waiting for a Local Magic run to finish; nothing has changed yet."
                                   : "Waiting for a Magic edit to finish playing; nothing has changed yet.");
    };
    QObject::connect(ticker, &QTimer::timeout, ticker, [call, wait, tell, longestMs] {
        if (wait->over) return;
        if (wait->clock.elapsed() < longestMs) return tell();
        wait->over = true;
        if (wait->ticker) wait->ticker->deleteLater();
        call->fail(stillWorkingMessage());
    });
    ticker->start(std::min(kTurnProgressMs, longestMs));
    tell();
}

void inTurn(const CallPtr& call, std::function<Json()> body) {
    EditorModel* model = call->model.data();
    if (call->draft || !model) {
        call->run(body);
        return;
    }
    boundedTurn(call, *model, [call, body = std::move(body)](EditorModel* m) {
        if (!m) return call->fail("The project was closed before the change could be made.");
        call->run(body);
    });
}

void perform(std::vector<MagicEdit> edits, const CallPtr& call, std::function<void()> then) {
    if (call->draft) {
        call->draft->apply(edits);
        then();
        return;
    }
    EditorModel* model = call->model.data();
    if (!model) {
        then();
        return;
    }
    // The timeline moves to the edits and the cursor leaves its parking
    // place when their turn comes, not while another agent's show plays.
    boundedTurn(call, *model, [call, builtOn = model->project(), edits = std::move(edits),
                               then = std::move(then)](EditorModel* m) mutable {
        if (!m) return then();
        // Another call's change (or the person's) landed between this call's
        // reading of the project and its turn, so its checks and its edits'
        // times hold for a project that is gone: the tool checks and builds
        // again on the project as it is now, still in this turn, and answers
        // from that. (Two agents moving and trimming one clip at once would
        // otherwise give it an end before its start.)
        if (call->build && !call->rebuilt && !(m->project() == builtOn)) {
            call->rebuilt = true;
            call->build();
            return;
        }
        reveal(edits, *m);
        const QString who = QString::fromStdString(call->who());
        MagicShow::Performer performer;
        performer.name = who;
        performer.color = color(call->who());
        performer.start = AgentPresence::shared().take(who);
        // The call stays alive with the answer it is waiting to give.
        performer.done = [call, then = std::move(then)](std::optional<QPointF>) { then(); };
        MagicShow::perform(*m, std::move(edits), std::move(performer));
    });
}

}  // namespace qf::MCPTools
