#pragma once

// The pictures inside clip bodies on the timeline: the film strip of a video
// clip, the waveform of a sound clip, and every thumbnail or still shown with
// the clip's grade, adjustments and quarter turns applied. The canvas owns
// one and its draw pass calls these for each visible clip; `rect` is the
// clip's body and `visible` the part of it inside the canvas. Pictures and
// waveforms come from the tab's media store, which makes them in the
// background: one that is not ready yet is left out of this draw.

#include <QImage>
#include <QRectF>

#include "platform/av/video_frame.h"

class QPainter;

namespace qf {

class EditorModel;
struct Clip;
struct MediaAsset;

class ClipPictures {
public:
    explicit ClipPictures(EditorModel& model);
    ~ClipPictures();
    ClipPictures(const ClipPictures&) = delete;
    ClipPictures& operator=(const ClipPictures&) = delete;

    // Thumbnail tiles of a video clip, only where they meet `visible`.
    void drawFilmstrip(QPainter& p, const Clip& clip, const MediaAsset& asset, const QRectF& rect,
                       const QRectF& visible);
    // The clip's waveform across `visible`.
    void drawWaveform(QPainter& p, const Clip& clip, const QRectF& rect, const QRectF& visible);
    // The picture as the clip shows it; the picture itself when nothing
    // applies or when rendering fails.
    QImage graded(const av::FramePtr& picture, const Clip& clip);

    // A frame's pixels as an image (sharing them where the format allows).
    static QImage imageOf(const av::FramePtr& picture);

private:
    EditorModel& model_;
};

}  // namespace qf
