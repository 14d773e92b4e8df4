#pragma once

// Carries out one export at a time: writes an FCPXML document, or builds the
// project's composition, levels its loudness to a target when asked, and
// runs an export job that writes the movie or sound file. Lives on the main
// thread and publishes its state and progress; the slow parts (sound
// preparation, loudness measuring, building the composition and setting up
// the job, the job itself) run on workers.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "export/export_job.h"
#include "export/export_settings.h"
#include "media/loudness/loudness_meter.h"
#include "model/project.h"

namespace qf {

struct CompositionInputs;

class Exporter : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { idle, running, done, failed };
        Kind kind = Kind::idle;
        std::string url;      // done: the file written
        std::string message;  // failed: why, for the user
        friend bool operator==(const State&, const State&) = default;
        static State idle() { return {}; }
        static State running() { return {Kind::running, {}, {}}; }
        static State done(std::string url) { return {Kind::done, std::move(url), {}}; }
        static State failed(std::string message) { return {Kind::failed, {}, std::move(message)}; }
    };

    // Loudness levelling.
    static constexpr double kCeilingLossless = -1.1;  // WAV files and ProRes movies
    static constexpr double kCeilingCompressed = -1.5;  // other movies
    static constexpr double kLargestGain = 40;
    static constexpr int kLimitedRounds = 4;
    static constexpr double kCloseEnough = 0.1;
    static constexpr int kMeasuringSide = 16;
    // A lossy file is checked after a trial encode at most this often.
    static constexpr int kEncodedRounds = 4;
    // What the limiter's ceiling is lowered by beyond what the encoder added.
    static constexpr double kEncodedMargin = 0.05;

    explicit Exporter(QObject* parent = nullptr);
    ~Exporter() override;

    const State& state() const { return state_; }
    double progress() const { return progress_; }
    // How much of the running export its encoders have been handed, 0 to 1:
    // ahead of progress() by the pictures the encoder holds.
    double handedOver() const { return handedOver_; }
    // How much of it has been rendered for the encoders (decoded, composed
    // and converted), 0 to 1: ahead of handedOver() by the pictures waiting.
    double rendered() const { return rendered_; }
    // Seconds the running export is expected to take after its last picture
    // is written: a levelled export measures the file it wrote, which takes
    // about as long as one measure of the mix took before writing; 0 for
    // others.
    double tailSeconds() const { return tailSeconds_; }
    // The loudness measured on the written file of the last levelled export.
    const std::optional<LoudnessMeter::Result>& reached() const { return reached_; }
    ExportJob* job() const { return job_.get(); }
    bool measuringCancelled() const { return measuringCancelled_; }
    // Asks a run that is preparing sound or measuring to stop when that ends.
    void setMeasuringCancelled(bool cancelled) { measuringCancelled_ = cancelled; }

    // Starts an export of `settings.output(project)` to `url`; the outcome
    // arrives through `state`. Nothing happens while one runs.
    void start(const Project& project, const CompositionInputs& inputs, const ExportSettings& settings,
               const std::string& url);
    // Back to idle unless running.
    void reset();

    // The reframing point handed to the composition builder: the settings'
    // one when the output's shape differs from the project's by more than
    // 0.01, else none.
    static std::optional<QPointF> reframePoint(const ExportSettings& settings, const Project& project);
    // The true-peak ceiling of an export's sound.
    static double ceiling(const ExportSettings& settings);
    // The levelling: the gain (and the limiter's ceiling, when one is
    // needed) that brings the measured sound to `target` under `ceiling`.
    // `measure` measures the sound with a gain and an optional limiter.
    struct Levelling {
        double gain = 0;
        std::optional<double> limit;
        int measurements = 0;  // how often `measure` was called
        int encodes = 0;       // how often `encodedPeak` was called
    };
    using Measure = std::function<std::optional<LoudnessMeter::Result>(double gainDB, std::optional<double> limitDB)>;
    static Levelling level(double target, double ceiling, const Measure& measure);
    // The levelling of a file whose sound goes through a lossy encoder, which
    // lifts some of the peaks the limiter held: `encodedPeak` gives the true
    // peak of the sound encoded with a gain and limiter. While that lies over
    // `ceiling`, the levelling runs again with the limiter's ceiling lowered
    // by the excess, so the written file stays under `ceiling`; after
    // kEncodedRounds checks over it, the levelling that came out lowest.
    using EncodedPeak = std::function<std::optional<double>(double gainDB, std::optional<double> limitDB)>;
    static Levelling levelEncoded(double target, double ceiling, const Measure& measure,
                                  const EncodedPeak& encodedPeak);

signals:
    void stateChanged();
    void progressChanged();

private:
    void run(Project project, const CompositionInputs& inputs, const ExportSettings& settings, const std::string& url,
             bool soundPrepared);
    void writeDocument(const Project& project, const std::string& url);
    void begin(const Project& project, const CompositionInputs& inputs, const ExportSettings& settings,
               const std::string& url, double gain, std::optional<double> limit, bool measure);
    void finished(std::optional<ExportError> error, const std::string& url, bool measure);
    void setState(State state);
    void setProgress(double progress, std::optional<double> handedOver = std::nullopt,
                     std::optional<double> rendered = std::nullopt);

    State state_;
    double progress_ = 0;
    double handedOver_ = 0;
    double rendered_ = 0;
    std::optional<LoudnessMeter::Result> reached_;
    std::unique_ptr<ExportJob> job_;
    // The set-up running on a worker, which an exporter going away waits for.
    struct SetUp;
    std::shared_ptr<SetUp> setUp_;
    bool measuringCancelled_ = false;
    double tailSeconds_ = 0;
};

}  // namespace qf
