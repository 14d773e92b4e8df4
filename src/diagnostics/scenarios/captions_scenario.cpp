// The whole caption path on one file without a user: import, place, caption,
// wait for speech, list the blocks, draw one as a picture, then edit two
// through the agents' set_captions tool and list them again.

#include <cstring>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "diagnostics/scenarios/captions_picture.h"
#include "diagnostics/scenarios/launch_chain.h"
#include "diagnostics/scenarios/scenario_context.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/scheduler.h"
#include "mcp/tool_table.h"
#include "platform/image/operations.h"
#include "render/caption_image.h"

namespace qf::scenarios {

namespace {

// Both times are in seconds on the scheduler's media clock.
constexpr double kSpeechPoll = 0.25;
constexpr double kSpeechLimit = 120;
constexpr std::size_t kListedAfterEdit = 4;

QString blockLine(const CaptionBlock& b) {
    return QString::asprintf("  %.2f-%.2f  ", b.start, b.end) + QString::fromStdString(b.text());
}

// Carries one report from the wait for captions to the final write, collecting lines in text_.
// Control goes from start through waitForBlocks to report, then through the tool call to edited
// when there are at least three blocks, and ends in finish. The pending callback holds the shared
// pointer that keeps the object alive, so it must be created through make_shared.
class CaptionsRun : public std::enable_shared_from_this<CaptionsRun> {
public:
    CaptionsRun(ContextPtr context, int clips, QString picturePath)
        : c_(std::move(context)), clips_(clips), picturePath_(std::move(picturePath)) {}

    void start() {
        // Set before the first poll, since both the time limit and the reported wait count from
        // here.
        waitStart_ = c_->model->scheduler().mediaTime();
        waitForBlocks();
    }

private:
    void waitForBlocks() {
        if (!c_->model) return;
        EditorModel& m = *c_->model;
        // Waiting ends with the first blocks that appear or once 120 seconds have passed. Running
        // out of time is not an error: the report then says blocks=0 and lists nothing.
        if (m.captionBlocks().empty() && m.scheduler().mediaTime() - waitStart_ < kSpeechLimit) {
            after(c_, kSpeechPoll, [self = shared_from_this()] { self->waitForBlocks(); });
            return;
        }
        report();
    }

    void report() {
        EditorModel& m = *c_->model;
        const std::vector<CaptionBlock> blocks = m.captionBlocks();
        // The cast drops the fraction, so a wait of 7.9 seconds is reported as 7s.
        const int waited = static_cast<int>(m.scheduler().mediaTime() - waitStart_);
        text_ << QString::asprintf("CAPTIONS clips=%d blocks=%d after %ds", clips_, static_cast<int>(blocks.size()),
                                   waited);
        for (const CaptionBlock& b : blocks) text_ << blockLine(b);

        // The second block is preferred, a lone block is the fallback, and with none no picture is
        // made.
        const CaptionBlock* sample = blocks.size() >= 2 ? &blocks[1] : blocks.empty() ? nullptr : &blocks[0];
        if (sample && m.project().captions) {
            // A picture that cannot be written is left out without a word.
            captionPicture(*sample, m.project().captions->style).save(picturePath_, "PNG");
        }
        // The edit addresses the second and third blocks, so with fewer than three the report ends
        // here without an edit line.
        if (blocks.size() < 3) return finish();

        // Each edit names its block by a moment inside it. A second block from 4.0 to 6.0 is
        // addressed at 5.0, and a third starting at 6.0 at 6.01, just past the boundary the two
        // may share.
        const nlohmann::json edit = {
            {"edit",
             nlohmann::json::array({
                 {{"at", (blocks[1].start + blocks[1].end) * 0.5}, {"text", "We made Quillframe"}},
                 {{"at", blocks[2].start + 0.01}, {"text", ""}},
             })}};
        // The callback's shared pointer keeps this run alive until the outcome arrives.
        MCPTools::table().call("set_captions", edit, &m, nullptr, nullptr,
                               [self = shared_from_this()](MCPToolOutcome outcome) { self->edited(outcome); });
    }

    void edited(const MCPToolOutcome& outcome) {
        text_ << QStringLiteral("CAPTIONS edit via set_captions: ") +
                     (outcome.failure ? QStringLiteral("failed") : QStringLiteral("ok"));
        // The model is checked again because it may have gone before the outcome came; the verdict
        // and the lines gathered earlier are still written.
        if (c_->model) {
            // The blocks are fetched anew, as the copy made in report predates the edit.
            const std::vector<CaptionBlock> blocks = c_->model->captionBlocks();
            for (std::size_t i = 0; i < blocks.size() && i < kListedAfterEdit; ++i) text_ << blockLine(blocks[i]);
        }
        finish();
    }

    // The whole report leaves as one write, so nothing else lands inside it.
    void finish() { c_->line(text_.join(QLatin1Char('\n'))); }

    ContextPtr c_;
    int clips_;
    QString picturePath_;
    double waitStart_ = 0;
    QStringList text_;
};

}  // namespace

double captionSampleTime(const CaptionBlock& block) {
    // With a second word from 1.2 to 1.6 the sample is at 1.4. Word times are used as they stand,
    // on the same scale as the block's start and end.
    if (block.words.size() >= 2) return (block.words[1].start + block.words[1].end) / 2;
    return (block.start + block.end) / 2;
}

QImage captionPicture(const CaptionBlock& block, const CaptionStyle& style) {
    // Made on the first call and reused by later ones.
    static RenderContext context;
    const image::IntRect frame{0, 0, kCaptionPictureWidth, kCaptionPictureHeight};
    image::Picture result = image::solid(frame, {0.45f, 0.5f, 0.55f, 1.0f}, image::PixelFormat::bgra8);
    const double t = captionSampleTime(block);
    for (const CaptionLayer& layer : CaptionRenderer::layers(std::vector<CaptionBlock>{block}, style)) {
        // The end is exclusive, so where one layer ends as the next begins, the moment belongs to
        // the later one.
        if (!(layer.start <= t && t < layer.end)) continue;
        const auto drawn = CaptionRenderer::image(context, layer.words, layer.lit, layer.style,
                                                  QSizeF(kCaptionPictureWidth, kCaptionPictureHeight));
        // Converted to the background's pixel format before the two are combined.
        if (drawn) image::drawOver(result, image::converted(*drawn, image::PixelFormat::bgra8));
        // The first layer showing at the moment settles the picture, even when it drew nothing.
        break;
    }
    // On a little-endian machine this format lies in memory as blue, green, red, alpha, which
    // matches bgra8 and lets rows be copied as bytes.
    QImage out(kCaptionPictureWidth, kCaptionPictureHeight, QImage::Format_ARGB32_Premultiplied);
    // Copied row by row, so the two images need not have the same row stride; each row carries
    // 1920 * 4 = 7680 bytes.
    for (int y = 0; y < kCaptionPictureHeight; ++y)
        std::memcpy(out.scanLine(y), result.frame.row(y), static_cast<std::size_t>(kCaptionPictureWidth) * 4);
    return out;
}

void captionsTest(const ContextPtr& context, const QString& path, const QString& picturePath, Done done) {
    // The picture's path is part of the flag: without it there is no scenario at all.
    if (!context->model || picturePath.isEmpty()) return done();
    const ContextPtr c = context;
    // The work continues in the import's callback, while done is called below without waiting for
    // the captions or their report.
    context->model->library().importFiles({path}, false, [c, picturePath](std::vector<MediaAsset> added) {
        if (added.empty() || !c->model) return;
        EditorModel& m = *c->model;
        const Project& p = m.project();
        // The clips go in at time 0 on the first video and audio tracks. This must come before
        // addCaptions, which then has the new clips on the timeline to work with.
        if (!p.videoTracks.empty() && !p.audioTracks.empty())
            m.insert(m.makeClips(DragPayload::asset(added.front().id), 0, p.videoTracks.front().id,
                                 p.audioTracks.front().id));
        const int clips = m.addCaptions(std::set<Uuid>{});
        std::make_shared<CaptionsRun>(c, clips, picturePath)->start();
    });
    done();
}

}  // namespace qf::scenarios
