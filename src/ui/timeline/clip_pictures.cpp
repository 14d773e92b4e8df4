/*
 * Connects the strip painters to the tab's media store and to the grading worker. Each draw call
 * builds a fresh PictureSource and wraps its lookup, so that a miss puts the clip's id in the
 * waiting set. The set only grows while drawing, so drawing() has to be called for a clip before
 * its pictures are drawn.
 */
#include "ui/timeline/clip_pictures.h"

#include <QPainter>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/graded_stills.h"

namespace qf {

ClipPictures::ClipPictures(EditorModel& model)
    : model_(model), graded_(std::make_unique<timeline::GradedStills>()) {
    // onGraded is read when pictures arrive, so it may be set after construction.
    graded_->onReady = [this](const std::set<Uuid>& clips) {
        if (onGraded) onGraded(clips);
    };
}

// Defined here because the header only forward declares GradedStills, and unique_ptr needs the
// complete type to delete it.
ClipPictures::~ClipPictures() = default;

void ClipPictures::drawFilmstrip(QPainter& p, const Clip& clip, const MediaAsset& asset, const QRectF& rect,
                                 const QRectF& visible) {
    timeline::PictureSource source = timeline::PictureSource::of(model_.library().media());
    // Only the asking lookup is wrapped: a ramped tile filled by a neighbouring thumbnail still
    // leaves the clip waiting for the exact one.
    source.thumbnail = [this, id = clip.id, look = std::move(source.thumbnail)](const Uuid& a, double time) {
        av::FramePtr picture = look(a, time);
        if (!picture) waiting_.insert(id);
        return picture;
    };
    timeline::drawFilmstrip(p, clip, asset, rect, visible, model_.view().pps(), source, *graded_);
}

void ClipPictures::drawWaveform(QPainter& p, const Clip& clip, const QRectF& rect, const QRectF& visible) {
    timeline::PictureSource source = timeline::PictureSource::of(model_.library().media());
    source.waveform = [this, look = std::move(source.waveform)](const Clip& c) {
        const Waveform* waveform = look(c);
        if (!waveform) waiting_.insert(c.id);
        return waveform;
    };
    timeline::drawWaveform(p, clip, rect, visible, model_.view().pps(), model_.state().thumbnails(), source);
}

QImage ClipPictures::graded(const av::FramePtr& picture, const Clip& clip) { return graded_->graded(picture, clip); }

QImage ClipPictures::imageOf(const av::FramePtr& picture) { return timeline::imageOfFrame(picture); }

}  // namespace qf
