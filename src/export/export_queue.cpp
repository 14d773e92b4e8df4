#include "export/export_queue.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <QTimer>

#include "export/export_cost.h"
#include "export/prores_sample.h"
#include "media/media_store.h"
#include "platform/core/free_name.h"
#include "platform/core/main_thread.h"
#include "platform/core/stage_threads.h"
#include "platform/core/worker_pool.h"
#include "source/gate/playback_gate.h"

namespace qf {

namespace {

// The app's timers: a single-shot Qt timer on the main loop.
std::function<void()> qtLater(QObject* owner, double seconds, std::function<void()> work) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(static_cast<int>(seconds * 1000));
    QPointer<QTimer> weak(timer);
    return [weak] {
        if (weak) {
            weak->stop();
            weak->deleteLater();
        }
    };
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The processor seconds this process has used, on all of its threads.
std::optional<double> processSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return std::nullopt;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Every hyphen-minus as a true minus sign.
std::string withMinusSigns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\u2212";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> ExportQueue::Item::loudnessNote() const {
    if (!settings.loudness || !reached) return std::nullopt;
    // Formatted without the C locale, so the decimal mark is always a point.
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, reached->lufs, std::chars_format::fixed, 1);
    std::string note = withMinusSigns(error == std::errc() ? std::string(text, end) : std::string("0.0")) + " LUFS";
    if (std::abs(reached->lufs - *settings.loudness) > 1) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(*settings.loudness)));
        note += " (target " + withMinusSigns(text) + ")";
    }
    return note;
}

struct ExportQueue::CostMeasures {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

ExportQueue::ExportQueue(Later later, std::function<double()> clock, ProcessorClock processorClock)
    : costMeasures_(std::make_shared<CostMeasures>()),
      later_(std::move(later)),
      clock_(clock ? clock : steadySeconds),
      processorClock_(processorClock ? std::move(processorClock)
                      : clock    ? ProcessorClock([] { return std::optional<double>(); })
                                 : ProcessorClock(processSeconds)) {
    if (!later_) later_ = [this](double seconds, std::function<void()> work) { return qtLater(this, seconds, std::move(work)); };
    timeLeft_.start();
    connect(&exporter_, &Exporter::progressChanged, this, [this] {
        progress_ = exporter_.progress();
        if (current()) {
            timeLeft_.setTail(exporter_.tailSeconds());
            timeLeft_.sample(clock_(), progress_, processorClock_(), exporter_.handedOver(), exporter_.rendered());
        }
        publish();
    });
    // The exporter's state is read a turn later, so a change undone within
    // one turn (the short idle between preparing sound and exporting) is
    // never taken for a cancel.
    connect(&exporter_, &Exporter::stateChanged, this, [this] {
        onMainThread(this, [this] { exporterChanged(); });
    });
}

ExportQueue::~ExportQueue() {
    if (costCancel_) *costCancel_ = true;
    if (cancelClear_) cancelClear_();
    holdBackgroundWork(false);
    // A cancelled measure stops within a picture; left running, it would go
    // on encoding while the program's libraries are being torn down.
    std::unique_lock hold(costMeasures_->lock);
    costMeasures_->ended.wait_for(hold, std::chrono::seconds(30), [&] { return costMeasures_->running == 0; });
}

// While an item runs, the background media work of every tab (film strips,
// scrub frames, analysis warm-up, transcripts nobody waits for) waits at the
// playback gate, as it does while a viewer plays: the export is what the
// user waits for, and a cache build of a newly imported file starting or
// ending halfway through would change its speed, and so throw its time left.
void ExportQueue::holdBackgroundWork(bool hold) {
    if (holdsBackgroundWork_ == hold) return;
    holdsBackgroundWork_ = hold;
    if (hold)
        PlaybackGate::beginPlayback();
    else
        PlaybackGate::endPlayback();
}

void ExportQueue::publish() {
    emit changed();
    emit progressChanged();
}

std::string ExportQueue::freeName(const std::string& url) const {
    auto queued = [this](const std::string& path) {
        for (const Item& item : items_)
            if (!item.status.isFinished() && item.url == path) return true;
        return false;
    };
    // A file already at the name asked for is the user's to replace; only
    // another export still to write it moves this one to a name of its own.
    if (!queued(url)) return url;
    return freeNumberedName(url, queued);
}

void ExportQueue::add(const Project& project, const CompositionInputs& inputs, const ExportSettings& settings,
                      const std::string& url) {
    media_ = &inputs.media;
    inputs_.emplace(inputs);
    if (cancelClear_) std::exchange(cancelClear_, nullptr)();
    items_.push_back(Item{Uuid::random(), freeName(url), project, settings, Status{}, std::nullopt});
    publish();
    startNext();
}

void ExportQueue::startNext() {
    const bool running = current() != nullptr;
    if (!running && media_) {
        for (Item& item : items_) {
            if (item.status.kind != Status::Kind::waiting) continue;
            item.status.kind = Status::Kind::running;
            progress_ = 0;
            timeLeft_.start();
            // (An HDR export is coded with HEVC; its reading is an H.264 export's all the same.)
            timeLeft_.setCodec(ExportJob::pictureCodec(item.settings));
            timeLeft_.setProcessors(allowedCores());
            exporter_.reset();
            holdBackgroundWork(true);
            measureCosts(item);
            publish();
            exporter_.start(item.project, *inputs_, item.settings, item.url);
            return;
        }
    }
    holdBackgroundWork(running);
    if (!isBusy() && !items_.empty()) scheduleClear();
}

// The cost of each stretch of the item's pictures, measured on a worker
// beside the export (a few pictures from a few places in each stretch, coded
// as the export codes them), so the time left counts what the rest of the
// timeline costs rather than only its length.
// The timeline is built there too, from a snapshot of the media taken now:
// a long edit takes a while to build, and the tab goes on meanwhile.
void ExportQueue::measureCosts(const Item& item) {
    if (costCancel_) *costCancel_ = true;
    costCancel_.reset();
    lastCost_.reset();
    if (item.settings.format != ExportSettings::Format::mp4) return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    costCancel_ = cancel;
    timeLeft_.expectCosts();
    {
        std::lock_guard hold(costMeasures_->lock);
        ++costMeasures_->running;
    }
    runThenOnMain(
        backgroundWork(), this,
        [project = item.project, settings = item.settings, inputs = inputs_->detached(item.project), cancel,
         measures = costMeasures_]() -> std::optional<ExportCost> {
            struct Ended {
                CostMeasures& measures;
                ~Ended() {
                    std::lock_guard hold(measures.lock);
                    --measures.running;
                    measures.ended.notify_all();
                }
            } ended{*measures};
            if (*cancel) return std::nullopt;
            auto built = ProResSample::build(project, settings, inputs);
            if (!built || !built->videoComposition || *cancel) return std::nullopt;
            const QSize size = settings.renderSize(settings.output(project));
            const av::VideoEncoding encoding =
                ExportJob::pictureEncoding(settings, size, project.fps, *built->videoComposition);
            return ExportCost::measure(*built, encoding, cancel.get());
        },
        [this, cancel](std::optional<ExportCost> cost) {
            if (*cancel) return;
            costCancel_.reset();
            lastCost_ = cost;
            if (!cost) {
                timeLeft_.setCosts(nullptr);
                return;
            }
            auto shared = std::make_shared<const ExportCost>(std::move(*cost));
            timeLeft_.setCosts([shared](double progress) { return shared->likelyShareUpTo(progress * shared->duration); },
                               shared->total(), shared->processorSeconds);
            timeLeft_.setShots(shared->shots, shared->duration);
            publish();
        });
}

void ExportQueue::exporterChanged() {
    Item* item = nullptr;
    for (Item& i : items_)
        if (i.status.kind == Status::Kind::running) {
            item = &i;
            break;
        }
    if (!item) return;
    const Exporter::State& state = exporter_.state();
    if (state.kind != Exporter::State::Kind::running && costCancel_) {
        *costCancel_ = true;
        costCancel_.reset();
    }
    switch (state.kind) {
        case Exporter::State::Kind::running: return;
        case Exporter::State::Kind::idle: item->status = Status{Status::Kind::cancelled, {}}; break;
        case Exporter::State::Kind::failed: item->status = Status{Status::Kind::failed, state.message}; break;
        case Exporter::State::Kind::done:
            item->reached = exporter_.reached();
            item->status = Status{Status::Kind::done, {}};
            break;
    }
    publish();
    startNext();
}

void ExportQueue::cancel(const Uuid& id) {
    for (Item& item : items_) {
        if (item.id != id) continue;
        if (item.status.kind == Status::Kind::running) {
            // The item stays running until the exporter says it stopped.
            if (ExportJob* job = exporter_.job()) job->cancel();
            exporter_.setMeasuringCancelled(true);
        } else if (item.status.kind == Status::Kind::waiting) {
            item.status = Status{Status::Kind::cancelled, {}};
            publish();
            // A queue whose last waiting item is cancelled has run dry.
            if (!isBusy()) scheduleClear();
        }
        return;
    }
}

void ExportQueue::clearFinished() {
    std::erase_if(items_, [](const Item& item) { return item.status.isFinished(); });
    publish();
}

void ExportQueue::scheduleClear() {
    if (cancelClear_) std::exchange(cancelClear_, nullptr)();
    QPointer<ExportQueue> weak(this);
    cancelClear_ = later_(kClearDelay, [weak] {
        if (!weak) return;
        weak->cancelClear_ = nullptr;
        if (!weak->isBusy() && !weak->holdOpen_) weak->clearFinished();
    });
}

void ExportQueue::setHoldOpen(bool hold) {
    holdOpen_ = hold;
    if (!hold && !isBusy()) scheduleClear();
}

const ExportQueue::Item* ExportQueue::current() const {
    for (const Item& item : items_)
        if (item.status.kind == Status::Kind::running) return &item;
    return nullptr;
}

int ExportQueue::waiting() const {
    int n = 0;
    for (const Item& item : items_)
        if (item.status.kind == Status::Kind::waiting) ++n;
    return n;
}

bool ExportQueue::isBusy() const {
    for (const Item& item : items_)
        if (!item.status.isFinished()) return true;
    return false;
}

std::optional<double> ExportQueue::timeLeft() const {
    if (!current()) return std::nullopt;
    return timeLeft_.reading(clock_());
}

ExportProgress ExportQueue::exportProgress() const {
    ExportProgress p;
    p.empty = items_.empty();
    if (current()) p.running = progress_;
    p.timeLeft = timeLeft();
    p.waiting = waiting();
    for (const Item& item : items_) {
        p.anyFailed = p.anyFailed || item.status.kind == Status::Kind::failed;
        p.anyDone = p.anyDone || item.status.kind == Status::Kind::done;
    }
    return p;
}

}  // namespace qf
