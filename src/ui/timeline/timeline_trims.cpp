// Trims of clip edges: ordinary trims held by the neighbouring clips, and
// sticky trims in which the clips after the trimmed edge follow it. Both
// only fill `overrides`; the release commits them. While an edge moves, the
// viewer shows the source frame at it.

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "model/project.h"
#include "model/time_text.h"
#include "platform/core/defaults.h"
#include "playback/playback_engine.h"
#include "render/composition/composition_builder.h"
#include "ui/look/theme.h"
#include "ui/timeline/ruler_marks.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/trim_rules.h"

namespace qf {

namespace {

// The readout above the pointer: the grabbed clip's new length.
constexpr double kBubbleRise = 22;

}  // namespace

void TimelineCanvas::updateTrim(const Clip& grabbed, bool left, double startTime, const std::vector<Clip>& originals,
                                const QPointF& p) {
    const Project& project = model_.project();
    // A left edge with nothing on its left is trimmed the ordinary way even
    // with sticky edges on.
    if (model_.state().sticky() && (!left || attachedOnLeft(originals, project))) {
        updateStickyTrim(grabbed, left, startTime, originals, p);
        return;
    }
    const timeline::TrimRequest request{grabbed, left, startTime, originals, time(p.x()), model_.transport().playhead(), false};
    const timeline::TrimOutcome out = timeline::trimUpdate(
        project, request, [this](const std::vector<double>& edges, const std::vector<double>& targets) {
            return snap(edges, targets, timeline::kTrimSnapPixels);
        });
    snapLine = out.snapLine;
    overrides = out.changes;
    if (auto it = overrides.find(grabbed.id); it != overrides.end())
        bubble = Bubble{
            timeline::Ruler::readoutText(it->second.duration, currentTimeStyle(Defaults::shared()), project.fps),
            QPointF(p.x(), p.y() - kBubbleRise)};
    showTrimFrame(grabbed, left);
    markNeedsDisplay();
}

void TimelineCanvas::updateStickyTrim(const Clip& grabbed, bool left, double startTime,
                                      const std::vector<Clip>& originals, const QPointF& p) {
    const Project& project = model_.project();
    const timeline::TrimRequest request{grabbed, left, startTime, originals, time(p.x()), model_.transport().playhead(), true};
    const timeline::TrimOutcome out = timeline::trimUpdate(
        project, request, [this](const std::vector<double>& edges, const std::vector<double>& targets) {
            return snap(edges, targets, timeline::kTrimSnapPixels);
        });
    snapLine = out.snapLine;
    // The edges in the way stay marked until the trim fits again.
    trimBlockers = out.blockers;
    overrides = out.changes;
    if (auto it = overrides.find(grabbed.id); it != overrides.end())
        bubble = Bubble{
            timeline::Ruler::readoutText(it->second.duration, currentTimeStyle(Defaults::shared()), project.fps),
            QPointF(p.x(), p.y() - kBubbleRise)};
    showTrimFrame(grabbed, left);
    markNeedsDisplay();
}

void TimelineCanvas::showTrimFrame(const Clip& grabbed, bool left) {
    const Project& project = model_.project();
    const auto frame = timeline::trimFrame(project, overrides, grabbed, left);
    if (!frame) return;
    const auto asset = project.asset(frame->assetID);
    if (!asset) return;
    MediaStore& media = model_.library().media();
    SourcePreviewState& preview = model_.library().sourcePreview();
    const SourcePreviewState::Current shown{.asset = *asset, .time = frame->time, .image = {}, .note = frame->note};

    const std::optional<int> index = media.scrubCache().frameIndex(frame->assetID, frame->time);
    const auto runtime = media.runtimes().find(frame->assetID);
    if (index && runtime != media.runtimes().end()) {
        // The small cached frame, straight away; the same frame is not sent twice.
        const TrimPreview now{frame->assetID, *index};
        if (lastTrimPreview != now) {
            lastTrimPreview = now;
            if (av::FramePtr image = media.scrubCache().image(frame->assetID, frame->time))
                model_.transport().engine().showStill(image, turned(runtime->second.orientation, frame->clip), frame->time);
        }
        preview.dropWanted();
        preview.setCurrent(shown);
        return;
    }
    // Not cached or not opened: a sharp frame is fetched for the newest time.
    lastTrimPreview.reset();
    if (preview.current() && preview.current()->asset.id == frame->assetID) {
        SourcePreviewState::Current moved = *preview.current();
        moved.time = frame->time;
        moved.note = frame->note;
        preview.setCurrent(std::move(moved));
    } else {
        preview.setCurrent(shown);
    }
    preview.want(*asset, frame->time, media);
}

void TimelineCanvas::endTrimFrame() {
    lastTrimPreview.reset();
    model_.library().sourcePreview().clear();
    PlaybackEngine& engine = model_.transport().engine();
    if (engine.stillShowing) {
        engine.stillShowing = false;
        engine.endScrubFrames();
        engine.restorePlayerFrame = true;
    }
}

bool TimelineCanvas::attachedOnLeft(const std::vector<Clip>& clips, const Project& project) {
    return timeline::attachedOnLeft(clips, project);
}

}  // namespace qf
