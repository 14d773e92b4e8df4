/*
 * Measures playback by driving the model's transport and polling what the engine shows. Both runs
 * are chains of short steps on the model's scheduler: a step reads the state, then schedules the
 * next one. LoopRun plays a loop, feeds a LoopRecorder, prints its lines, restores the loop
 * setting and calls exit. ScrubRun goes through readiness, sweep, stop, colour comparison and
 * seeks in that order, then calls Done. Time limits let a run go on when an awaited frame does not
 * come.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "diagnostics/scenarios/launch_chain.h"
#include "diagnostics/scenarios/playback_measures.h"
#include "diagnostics/scenarios/scenario_context.h"
#include "editor/scheduler.h"
#include "editor/transport.h"
#include "editor/library_upkeep.h"
#include "media/media_store.h"
#include "platform/core/defaults.h"
#include "playback/playback_engine.h"

namespace qf::scenarios {

namespace {

// ---- loop measurement ----------------------------------------------------------------------

constexpr double kLoopLength = 7.2;
constexpr double kLoopSample = 0.002;
constexpr double kStartSettle = 0.5;
constexpr int kWrapPolls = 50;
constexpr double kWrapPoll = 0.001;
constexpr char kLoopKey[] = "loopPlayback";

// The measurement's state between its sleeps on the model's scheduler.
class LoopRun : public std::enable_shared_from_this<LoopRun> {
public:
    explicit LoopRun(ContextPtr context) : c_(std::move(context)) {}

    void start() {
        EditorModel& m = *c_->model;
        // A developer run must not change the user's saved choice, so it is put back at the end.
        previous_ = m.defaults().value(kLoopKey);
        const double d = m.project().duration();
        m.transport().setLoop(true);
        if (c_->args.has(QStringLiteral("inout"))) {
            // A 10 s project gets the range 3 to 4.5 s with the playhead at 4, so the first wrap
            // comes after about half a second and several fit into the run.
            m.mutate([d](Project& p) {
                p.inPoint = 0.3 * d;
                p.outPoint = 0.3 * d + 1.5;
            });
            m.transport().seek(0.3 * d + 1);
        } else {
            m.transport().seek(std::max(d - 2, 0.0));
        }
        after(c_, kStartSettle, [self = shared_from_this()] { self->play(); });
    }

private:
    Scheduler& clock() { return c_->model->scheduler(); }
    PlaybackEngine& engine() { return c_->model->transport().engine(); }

    void play() {
        EditorModel& m = *c_->model;
        m.transport().play();
        recorder_.begin(clock().mediaTime(), m.transport().playhead());
        start_ = clock().mediaTime();
        next();
    }

    void next() {
        after(c_, kLoopSample, [self = shared_from_this()] { self->sample(); });
    }

    void sample() {
        const double now = clock().mediaTime();
        if (now - start_ >= kLoopLength) return finish();
        Transport& t = c_->model->transport();
        // Either path leads to exactly one further step, so no two sampling chains run at once.
        // The recorder is not fed during the wait; a frame that arrives then is entered with the
        // time of the next sample.
        if (recorder_.take(now, engine().shownTime(), t.playhead())) {
            waitForFrameAfterWrap(t.playhead(), 0);
        } else {
            next();
        }
    }

    // The first frame after a wrap is the one no longer far ahead of where the playhead landed.
    void waitForFrameAfterWrap(double playhead, int polls) {
        // The playhead passed in is the landing position, held fixed across polls. Landing at 3.01
        // while the engine still shows 4.48 waits, since 4.48 > 3.51; a shown time of 3.00 ends
        // it. After 50 polls the line is printed with whatever is shown.
        if (polls < kWrapPolls && engine().shownTime() > playhead + 0.5) {
            after(c_, kWrapPoll, [self = shared_from_this(), playhead, polls] {
                self->waitForFrameAfterWrap(playhead, polls + 1);
            });
            return;
        }
        const auto range = c_->model->project().playRange();
        c_->line(QString::asprintf("LOOP wrap: playhead %.4f, first frame shown %.4f (loop start %.4f)", playhead,
                                   engine().shownTime(), range ? range->start : 0.0));
        next();
    }

    void finish() {
        EditorModel& m = *c_->model;
        c_->line(typicalFrameLine(recorder_.gaps()));
        m.transport().pause();
        c_->line(wrapsLine(recorder_.gaps(), recorder_.wraps()));
        // A missing or non-boolean setting counts as off for the transport, but the stored value
        // is put back below just as it was found, or removed if it was absent. That comes after
        // setLoop, so anything setLoop stores is replaced.
        const bool was = previous_ && previous_->is_boolean() && previous_->get<bool>();
        m.transport().setLoop(was);
        if (previous_) {
            m.defaults().set(kLoopKey, *previous_);
        } else {
            m.defaults().remove(kLoopKey);
        }
        if (c_->exit) c_->exit();
    }

    ContextPtr c_;
    std::optional<Defaults::Json> previous_;
    LoopRecorder recorder_;
    double start_ = 0;
};

// ---- scrub sweep and seek series -----------------------------------------------------------

constexpr double kReadyLimit = 120;
constexpr double kReadyPoll = 0.1;
constexpr int kSweepSteps = 240;
// 240 steps of 16 ms make a sweep of at least 3.84 s and cap the countable update rate at about 62
// a second.
constexpr double kSweepStep = 0.016;
constexpr double kExactLimit = 3;
constexpr double kExactPoll = 0.002;
constexpr double kColourWait = 0.3;
// Equal to the divisor in seekTarget, so the series visits each of its positions once.
constexpr int kSeeks = 24;
constexpr double kLandLimit = 2;
constexpr double kLandPoll = 0.001;
constexpr double kBetweenSeeks = 0.2;
constexpr double kFastLanding = 0.8;

class ScrubRun : public std::enable_shared_from_this<ScrubRun> {
public:
    ScrubRun(ContextPtr context, Done done)
        : c_(std::move(context)), done_(std::move(done)), exact_(c_->args.has(QStringLiteral("exact"))),
          mode_(exact_ ? QStringLiteral("exact") : QStringLiteral("fast")) {}

    void start() {
        const Project& p = c_->model->project();
        // Collected in a set, so an asset cut into many clips is polled once.
        for (const Clip& clip : p.clips)
            if (clip.kind == ClipKind::video && p.asset(clip.assetID)) videoAssets_.insert(*clip.assetID);
        readyStart_ = now();
        waitUntilReady();
    }

private:
    double now() { return c_->model->scheduler().mediaTime(); }
    Transport& transport() { return c_->model->transport(); }
    PlaybackEngine& engine() { return transport().engine(); }
    double frame() const {
        const double fps = c_->model->project().fps;
        return fps > 0 ? 1 / fps : 1.0 / 30;
    }
    void move(double to) {
        if (exact_) {
            transport().seek(to);
        } else {
            transport().scrub(to);
        }
    }
    template <class F>
    void later(double seconds, F step) {
        // The captured pointer keeps the run alive until the step has run. shared_ptr has no ->*
        // operator, hence the get().
        after(c_, seconds, [self = shared_from_this(), step] { (self.get()->*step)(); });
    }

    bool ready() {
        // Exact mode does not wait for the scrub cache. Fast mode makes one lookup per asset, and
        // a project without video clips is ready at once.
        if (exact_) return true;
        ScrubCache& cache = c_->model->library().media().scrubCache();
        for (const Uuid& id : videoAssets_)
            if (!cache.frameIndex(id, 0)) return false;
        return true;
    }

    void waitUntilReady() {
        // Past kReadyLimit the run goes on whether or not the cache is ready, and the line gives
        // the time waited.
        if (!ready() && now() - readyStart_ < kReadyLimit) return later(kReadyPoll, &ScrubRun::waitUntilReady);
        c_->line(QString::asprintf("SCRUB frames ready after %.1fs", now() - readyStart_));
        duration_ = c_->model->project().duration();
        sweepStart_ = now();
        step_ = 0;
        sweep();
    }

    void sweep() {
        move(sweepPosition(step_, duration_));
        later(kSweepStep, &ScrubRun::sweepSample);
    }

    void sweepSample() {
        const double shown = engine().shownTime();
        // Counts changes between samples, so two new frames within one step count as one. The
        // first sample normally counts too, since lastShown_ starts at −1.
        if (shown != lastShown_) {
            ++updates_;
            lastShown_ = shown;
        }
        if (++step_ < kSweepSteps) return sweep();
        sweepTime_ = now() - sweepStart_;
        stop_ = now();
        waitForExactFrame();
    }

    void waitForExactFrame() {
        // At 30 fps the shown frame must be within 1.5 / 30 = 0.05 s of the playhead. A frame's
        // time can lie up to one frame before the playhead, and the extra half leaves room for
        // rounding.
        if (std::abs(engine().shownTime() - transport().playhead()) > 1.5 * frame() && now() - stop_ < kExactLimit)
            return later(kExactPoll, &ScrubRun::waitForExactFrame);
        c_->line(QString::asprintf(
            "SCRUB %s: viewer updated %.0f times a second, exact frame %.0f ms after stopping (shown %.3f, playhead "
            "%.3f)",
            qUtf8Printable(mode_), sweepTime_ > 0 ? updates_ / sweepTime_ : 0.0, (now() - stop_) * 1000,
            engine().shownTime(), transport().playhead()));
        compareColours();
    }

    // The exact frame against the scrub cache's frame for the same moment.
    void compareColours() {
        if (exact_ || !engine().lastFrame()) return seekSeries();
        // Holds on to the exact frame, so colourLine can still read it once the engine has
        // replaced its last frame.
        before_ = engine().lastFrame();
        engine().showScrubFrame(transport().playhead(), c_->model->library().media().scrubCache());
        later(kColourWait, &ScrubRun::colourLine);
    }

    void colourLine() {
        const av::FramePtr& shown = engine().lastFrame();
        // The same pointer means no scrub frame arrived within kColourWait; the line is then left
        // out, but the clean-up and the seeks still follow.
        if (shown && shown != before_) {
            const auto exact = meanColour(*before_);
            const auto scrub = meanColour(*shown);
            // A frame without pixels has no colour to compare.
            if (exact && scrub)
                c_->line(QString::asprintf("SCRUB colour exact RGB %.1f %.1f %.1f, scrub frame %.1f %.1f %.1f",
                                           (*exact)[0], (*exact)[1], (*exact)[2], (*scrub)[0], (*scrub)[1],
                                           (*scrub)[2]));
        }
        before_.reset();
        engine().endScrubFrames();
        seekSeries();
    }

    void seekSeries() {
        seek_ = 0;
        nextSeek();
    }

    void nextSeek() {
        if (seek_ >= kSeeks) return report();
        // Read before the move, so time spent inside that call counts towards the landing.
        moveStart_ = now();
        move(seekTarget(seek_, duration_));
        waitForLanding();
    }

    void waitForLanding() {
        // Exact mode accepts 0.05 s at 30 fps; fast mode accepts 0.8 s, as a scrub frame need not
        // match the playhead closely.
        const double reach = exact_ ? 1.5 * frame() : kFastLanding;
        if (std::abs(engine().shownTime() - transport().playhead()) > reach && now() - moveStart_ < kLandLimit)
            return later(kLandPoll, &ScrubRun::waitForLanding);
        // A seek not seen landing within the limit counts as the limit: a
        // poll that came late on a busy machine adds nothing to it.
        landings_.push_back(std::min(now() - moveStart_, kLandLimit) * 1000);
        ++seek_;
        later(kBetweenSeeks, &ScrubRun::nextSeek);
    }

    void report() {
        const Landings l = summarize(landings_);
        c_->line(QString::asprintf("SEEK %s: median %.0f ms, slowest %.0f ms (shown vs asked: %.3f / %.3f)",
                                   qUtf8Printable(mode_), l.median, l.slowest, engine().shownTime(),
                                   transport().playhead()));
        if (done_) done_();
    }

    // exact_ is initialised from c_ and mode_ from exact_, so these must stay declared in this
    // order.
    ContextPtr c_;
    Done done_;
    bool exact_;
    QString mode_;
    std::set<Uuid> videoAssets_;
    double readyStart_ = 0;
    double duration_ = 0;
    double sweepStart_ = 0;
    double sweepTime_ = 0;
    double stop_ = 0;
    int step_ = 0;
    int updates_ = 0;
    double lastShown_ = -1;
    av::FramePtr before_;
    int seek_ = 0;
    double moveStart_ = 0;
    std::vector<double> landings_;
};

}  // namespace

void loopTest(const ContextPtr& context) {
    if (!context->model) return;
    // The pointer made here goes at once; from then on the step waiting in the scheduler owns the
    // run, which is destroyed once finish has scheduled no other.
    std::make_shared<LoopRun>(context)->start();
}

void scrubTest(const ContextPtr& context, Done done) {
    if (!context->model) return;
    std::make_shared<ScrubRun>(context, std::move(done))->start();
}

}  // namespace qf::scenarios
