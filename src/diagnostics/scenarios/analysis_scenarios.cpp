/*
 * Runs three analyses against the open model and writes what they gave as text lines. The line
 * builders take plain results and touch no model, while the scenarios gather those results and
 * pass them on. Strip readiness is measured directly in the call; scene tagging and transcription
 * work in the background and write their lines from a follow-up step. The scenarios differ in when
 * they report being done: after the output for strips and transcription, before the tagging itself
 * for scenes.
 */
#include "diagnostics/scenarios/analysis_lines.h"

#include <optional>

#include "analysis/scene_tag_store.h"
#include "diagnostics/scenarios/launch_chain.h"
#include "diagnostics/scenarios/scenario_context.h"
#include "editor/library_upkeep.h"
#include "editor/scheduler.h"
#include "media/media_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/worker_pool.h"
#include "speech/transcripts.h"

namespace qf::scenarios {

namespace {
// 101 calls cover 0.00 to 1.00 in steps of 0.01 with both ends included, so this count and the
// divisor 100.0 in the loop belong together.
constexpr int kStripCalls = 101;
// The length analysed when a file's own cannot be read.
constexpr double kUnknownDuration = 5.0;
}  // namespace

QString stripLine(const QString& name, int ready, double seconds) {
    // The arg calls bind to the middle literal alone, so a "%1" inside an asset's name is not
    // replaced. The time is an average over all calls, ready or not: 2.02 seconds in all gives
    // 20.00 ms each.
    return QStringLiteral("SCRUB ") + name + QStringLiteral(" %1/%2 frames ready, ").arg(ready).arg(kStripCalls) +
           QString::asprintf("%.2f ms each", seconds * 1000 / kStripCalls);
}

QString scenesLines(const std::optional<SceneTags>& kept, const std::string& all) {
    QString text = QStringLiteral("SCENES kept: ");
    // "-" stands for no result at all; a result with an empty tag list leaves nothing after the
    // colon.
    if (!kept) {
        text += QLatin1Char('-');
    } else {
        QStringList tags;
        for (const auto& tag : kept->tags) tags << QString::fromStdString(tag.name) + ' ' + shortest(tag.confidence);
        text += tags.join(QStringLiteral(", "));
    }
    return text + QStringLiteral("\nSCENES all: ") + QString::fromStdString(all);
}

QString transcribeLine(const Transcripts::Heard& heard, double seconds) {
    // These defaults stay for each kind of outcome other than a transcript. A word "hi" from 0.5
    // to 0.84 is written as "0.50-0.84 hi".
    QString text = QStringLiteral("nil");
    QString language = QStringLiteral("-");
    if (heard.kind == Transcripts::Heard::Kind::transcript) {
        QStringList words;
        for (const auto& w : heard.transcript.words)
            words << QString::asprintf("%.2f-%.2f ", w.start, w.end) + QString::fromStdString(w.text);
        text = words.join(QStringLiteral(" | "));
        language = QString::fromStdString(heard.transcript.language);
    }
    return QString::asprintf("TRANSCRIBE %.1fs [", seconds) + language + QStringLiteral("] ") + text;
}

void scrubStripReadiness(const ContextPtr& context, Done done) {
    if (!context->model) return;
    EditorModel& m = *context->model;
    // One snapshot: assets imported while this runs wait for the next run.
    const Project project = m.project();
    MediaStore& media = m.library().media();
    for (const MediaAsset& asset : project.assets) {
        if (asset.kind != MediaKind::video) continue;
        // The clock is read right around the loop, so building and writing the line is not part of
        // the measured time.
        const double t0 = m.scheduler().mediaTime();
        int ready = 0;
        for (int j = 0; j < kStripCalls; ++j)
            if (media.instantFrame(asset, j / 100.0)) ++ready;
        const double t1 = m.scheduler().mediaTime();
        context->line(stripLine(QString::fromStdString(asset.name), ready, t1 - t0));
    }
    if (done) done();
}

void scenes(const ContextPtr& context, const QString& path, Done done) {
    if (!context->model) return;
    const std::string file = path.toStdString();
    // The length has to be known before the frames can be analysed, so the work is two background
    // jobs, the second started from the first one's follow-up.
    runThenOnMain(
        backgroundWork(), context->model.data(),
        [file] {
            const auto probed = MediaStore::probe(file);
            return probed ? probed->info.duration : kUnknownDuration;
        },
        [context, path, done](double duration) {
            // The chain goes on once the length is known; the analyses report when they end.
            if (done) done();
            runThenOnMain(
                backgroundWork(), context->model.data(),
                [path, duration] {
                    // The kept tags come first and the full label text second, the order in which
                    // scenesLines takes them.
                    return std::make_pair(SceneTagStore::seeVideo(path, duration),
                                          SceneTagStore::allLabels(path, duration));
                },
                [context](std::pair<std::optional<SceneTags>, std::string> seen) {
                    context->line(scenesLines(seen.first, seen.second));
                });
        });
}

void transcribe(const ContextPtr& context, const QString& path, Done done) {
    if (!context->model) return;
    Scheduler* clock = &context->model->scheduler();
    // Taken before the job is handed over, so the seconds written include any wait for a worker
    // and the way back, not just the transcription. They are not the length of the recording.
    const double start = clock->mediaTime();
    runThenOnMain(
        backgroundWork(), context->model.data(), [file = path.toStdString()] { return Transcripts::transcribe(file); },
        [context, clock, start, done](Transcripts::Heard heard) {
            context->line(transcribeLine(heard, clock->mediaTime() - start));
            if (done) done();
        });
}

}  // namespace qf::scenarios
