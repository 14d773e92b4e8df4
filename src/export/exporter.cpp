#include "export/exporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <utility>

#include <QFileInfo>

#include "export/encoded_peak.h"
#include "export/fcpxml/fcpxml_exporter.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/whole_file.h"
#include "platform/core/worker_pool.h"
#include "render/composition/composition_builder.h"
#include "render/composition/composition_inputs.h"

namespace qf {

namespace {

constexpr const char* kEmptyTimeline = "The timeline is empty.";
constexpr const char* kNoSound = "There's no audio on the timeline.";

// How long a WAV of the project lasts: to the latest end of its picture and
// sound clips. Titles and solids carry no sound, so one that outlasts them
// would only pad the file with silence.
double soundLength(const Project& p) {
    double end = -1;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video || c.kind == ClipKind::audio) end = std::max(end, c.end());
    return end >= 0 ? end : p.duration();
}

}  // namespace

// A set-up is waited for when its exporter goes away (the window closing, the
// program ending): left running, it would go on opening the file and starting
// the encoder's threads while the program's libraries are being torn down.
// One abandoned lets its job go unrun, which removes the file it opened.
struct Exporter::SetUp {
    std::mutex lock;
    std::condition_variable ended;
    bool abandoned = false;
    bool done = false;
};

Exporter::Exporter(QObject* parent) : QObject(parent) {}

Exporter::~Exporter() {
    // A job still writing is stopped. It removes its partial file itself when
    // it ends, which the end of the process may not wait for: the file goes now.
    if (job_) {
        job_->cancel();
        std::error_code ignored;
        if (!job_->partialPath().empty()) std::filesystem::remove(job_->partialPath(), ignored);
    }
    if (setUp_) {
        std::unique_lock hold(setUp_->lock);
        setUp_->abandoned = true;
        setUp_->ended.wait_for(hold, std::chrono::seconds(30), [&] { return setUp_->done; });
    }
}

void Exporter::setState(State state) {
    if (state_ == state) return;
    state_ = std::move(state);
    emit stateChanged();
}

void Exporter::setProgress(double progress, std::optional<double> handedOver, std::optional<double> rendered) {
    const double handed = std::max(handedOver.value_or(progress), progress);
    const double ready = std::max(rendered.value_or(handed), handed);
    if (progress_ == progress && handedOver_ == handed && rendered_ == ready) return;
    progress_ = progress;
    handedOver_ = handed;
    rendered_ = ready;
    emit progressChanged();
}

double Exporter::ceiling(const ExportSettings& settings) {
    const bool lossless = settings.codec == ExportSettings::Codec::proRes || settings.format == ExportSettings::Format::wav;
    return lossless ? kCeilingLossless : kCeilingCompressed;
}

Exporter::Levelling Exporter::level(double target, double ceiling, const Measure& measure) {
    Levelling out;
    ++out.measurements;
    const auto first = measure(0, std::nullopt);
    if (!first) return out;
    out.gain = std::min(target - first->lufs, kLargestGain);
    if (out.gain + first->truePeakDB <= ceiling) return out;
    // The limiter takes away some loudness; each round gives back what it took.
    out.limit = ceiling;
    for (int round = 0; round < kLimitedRounds; ++round) {
        ++out.measurements;
        const auto m = measure(out.gain, ceiling);
        if (!m) break;
        out.gain = std::min(out.gain + (target - m->lufs), kLargestGain);
        if (std::abs(target - m->lufs) < kCloseEnough) break;
    }
    return out;
}

Exporter::Levelling Exporter::levelEncoded(double target, double ceiling, const Measure& measure,
                                           const EncodedPeak& encodedPeak) {
    Levelling out = level(target, ceiling, measure);
    // The encoder's lift is not steady: a slightly lower ceiling can come out
    // higher. Only a levelling whose encoding was checked is handed back; when
    // none is under the ceiling, the one that came out lowest.
    std::optional<std::pair<Levelling, double>> lowest;
    double limit = ceiling;
    int measurements = 0, encodes = 0;
    for (int round = 0; round < kEncodedRounds; ++round) {
        measurements += out.measurements;
        ++encodes;
        const auto peak = encodedPeak(out.gain, out.limit);
        if (!peak || *peak <= ceiling) {
            lowest = {out, ceiling};
            break;
        }
        if (!lowest || *peak < lowest->second) lowest = {out, *peak};
        if (round + 1 == kEncodedRounds) break;
        limit -= *peak - ceiling + kEncodedMargin;
        out = level(target, limit, measure);
    }
    Levelling chosen = lowest->first;
    chosen.measurements = measurements;
    chosen.encodes = encodes;
    return chosen;
}

std::optional<QPointF> Exporter::reframePoint(const ExportSettings& settings, const Project& project) {
    const QSize size = settings.renderSize(project);
    const double outputShape = static_cast<double>(size.width()) / size.height();
    const double projectShape = static_cast<double>(project.width) / std::max(project.height, 1);
    if (std::abs(outputShape - projectShape) > 0.01) return settings.reframe;
    return std::nullopt;
}

void Exporter::reset() {
    if (state_.kind != State::Kind::running) setState(State::idle());
}

void Exporter::start(const Project& project, const CompositionInputs& inputs, const ExportSettings& settings,
                     const std::string& url) {
    if (state_.kind == State::Kind::running) return;
    run(settings.output(project), inputs, settings, url, false);
}

void Exporter::run(Project p, const CompositionInputs& inputs, const ExportSettings& settings, const std::string& url,
                   bool soundPrepared) {
    MediaStore& media = inputs.media;
    setProgress(0);
    reached_.reset();
    tailSeconds_ = 0;

    if (settings.format == ExportSettings::Format::fcpxml) {
        writeDocument(p, url);
        return;
    }

    // Reversed and voice-isolated sound must exist before the mix can be
    // read. One preparation per export: when it could not make everything,
    // the export goes on with what there is rather than trying forever.
    if (!soundPrepared && (media.needsReversedAudio(p) || media.needsEnhancedAudio(p))) {
        setState(State::running());
        measuringCancelled_ = false;
        QPointer<Exporter> weak(this);
        QPointer<MediaStore> store(&media);
        media.prepareReversedAudioFor(p, [weak, store, inputs, p, settings, url] {
            if (!weak || !store) return;
            store->prepareEnhancedAudioFor(p, [weak, store, inputs, p, settings, url] {
                if (!weak || !store) return;
                const bool cancelled = weak->measuringCancelled_;
                weak->setState(State::idle());
                if (!cancelled) weak->run(p, inputs, settings, url, true);
            });
        });
        return;
    }

    if (settings.loudness && settings.carriesSound()) {
        auto sound = CompositionBuilder::build(p, inputs, QSizeF(kMeasuringSide, kMeasuringSide), false, true,
                                               std::nullopt, false, false);
        if (sound && sound->hasAudio) {
            setState(State::running());
            measuringCancelled_ = false;
            const double target = *settings.loudness;
            const double c = ceiling(settings);
            // PCM is written as measured; AAC is encoded after the limiter.
            const bool lossy = settings.format != ExportSettings::Format::wav && settings.codec != ExportSettings::Codec::proRes;
            const int bitRate = settings.audioBitrate();
            auto composition = sound->composition;
            auto mix = sound->audioMix;
            QPointer<MediaStore> store(&media);
            runThenOnMain(
                backgroundWork(), this,
                [target, c, lossy, bitRate, composition, mix] {
                    const auto began = std::chrono::steady_clock::now();
                    auto measure = [&](double gain, std::optional<double> limit) {
                        return LoudnessMeter::measure(composition, mix, gain, limit);
                    };
                    auto encoded = [&](double gain, std::optional<double> limit) {
                        return encodedTruePeak(composition, mix, gain, limit, bitRate);
                    };
                    Levelling levelling = lossy ? levelEncoded(target, c, measure, encoded) : level(target, c, measure);
                    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                    return std::pair{levelling, took / std::max(levelling.measurements + levelling.encodes, 1)};
                },
                [this, store, inputs, p, settings, url](std::pair<Levelling, double> measured) {
                    if (measuringCancelled_ || !store) {
                        setState(State::idle());
                        return;
                    }
                    const auto& [levelling, eachMeasure] = measured;
                    tailSeconds_ = eachMeasure;
                    begin(p, inputs, settings, url, levelling.gain, levelling.limit, true);
                });
            return;
        }
    }
    begin(p, inputs, settings, url, 0, std::nullopt, false);
}

void Exporter::writeDocument(const Project& p, const std::string& url) {
    setState(State::running());
    const QString path = QString::fromStdString(url);
    const std::string text = FCPXMLExporter::generate(p, QFileInfo(path).completeBaseName().toStdString());
    // Written whole or not at all: an earlier file survives a failed write.
    QString why;
    if (!replaceFileWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), &why)) {
        if (auto problem = folderProblem(url)) {
            setState(State::failed(*problem));
            return;
        }
        setState(State::failed("The file couldn't be written (" + why.toStdString() + ")."));
        return;
    }
    setProgress(1);
    setState(State::done(url));
}

// The composition is built and the job set up (the file opened, the
// encoder started, its frame pipeline made) on a worker: on a long edit or a
// crowded machine that takes long enough to hold the window still, and the
// Export button returns at once. The exporter is running meanwhile, with no
// job and no progress; a cancel in that time is taken once the job is ready,
// which is then let go unrun, its file removed.
void Exporter::begin(const Project& p, const CompositionInputs& inputs, const ExportSettings& settings,
                     const std::string& url, double gain, std::optional<double> limit, bool measure) {
    setProgress(0);
    measuringCancelled_ = false;
    setState(State::running());
    struct Prepared {
        std::unique_ptr<ExportJob> job;
        std::string failure;
    };
    auto setUp = std::make_shared<SetUp>();
    setUp_ = setUp;
    runThenOnMain(
        backgroundWork(), this,
        [p, inputs = inputs.detached(p), settings, url, gain, limit, setUp] {
            const auto prepare = [&] {
                Prepared out;
                {
                    std::lock_guard hold(setUp->lock);
                    if (setUp->abandoned) return out;
                }
                const QSize size = settings.renderSize(p);
                const std::optional<QPointF> reframe = reframePoint(settings, p);
                const bool wav = settings.format == ExportSettings::Format::wav;
                auto built =
                    CompositionBuilder::build(p, inputs, QSizeF(size), !wav, wav || settings.includeAudio, reframe, false, true);
                if (!built) {
                    out.failure = kEmptyTimeline;
                    return out;
                }
                if (wav && !built->hasAudio) {
                    out.failure = kNoSound;
                    return out;
                }
                if (wav) built->duration = std::min(built->duration, soundLength(p));
                try {
                    out.job = std::make_unique<ExportJob>(std::move(*built), settings, size, p.fps, url, gain, limit);
                } catch (const ExportError& error) {
                    out.failure = error.message;
                }
                return out;
            };
            Prepared out = prepare();
            std::lock_guard hold(setUp->lock);
            if (setUp->abandoned) out.job.reset();
            setUp->done = true;
            setUp->ended.notify_all();
            return out;
        },
        [this, url, measure](Prepared prepared) {
            if (!prepared.job) {
                setState(State::failed(prepared.failure));
                return;
            }
            if (measuringCancelled_) {
                setState(State::idle());
                return;
            }
            job_ = std::move(prepared.job);
            QPointer<Exporter> weak(this);
            job_->run(
                [weak](double p, double handed, double rendered) {
                    onMainThread(weak, [weak, p, handed, rendered] {
                        if (weak->state_.kind == State::Kind::running)
                            weak->setProgress(std::max(p, weak->progress_), std::max(handed, weak->handedOver_),
                                              std::max(rendered, weak->rendered_));
                    });
                },
                [weak, url, measure](std::optional<ExportError> error) {
                    onMainThread(weak, [weak, error, url, measure] { weak->finished(error, url, measure); });
                });
        });
}

void Exporter::finished(std::optional<ExportError> error, const std::string& url, bool measure) {
    job_.reset();
    if (error) {
        setState(error->isCancelled() ? State::idle() : State::failed(error->message));
        return;
    }
    if (!measure) {
        setProgress(1);
        setState(State::done(url));
        return;
    }
    runThenOnMain(backgroundWork(), this, [url] { return LoudnessMeter::measure(url); },
                  [this, url](std::optional<LoudnessMeter::Result> result) {
                      reached_ = result;
                      setProgress(1);
                      setState(State::done(url));
                  });
}

}  // namespace qf
