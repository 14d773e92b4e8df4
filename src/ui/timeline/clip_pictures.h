#pragma once

// The pictures inside clip bodies on the timeline: the film strip of a video
// clip, the waveform of a sound clip, and every thumbnail or still shown with
// the clip's grade, adjustments and quarter turns applied. The canvas owns
// one and its draw pass calls these for each visible clip; `rect` is the
// clip's body and `visible` the part of it inside the canvas. Pictures and
// waveforms come from the tab's media store, which makes them in the
// background: one that is not ready yet is left out of this draw. Graded
// pictures are made on a worker too; `onGraded` names the clips whose
// pictures have arrived, so the canvas repaints just those. The clips drawn
// without some of their pictures or their waveform are kept in `waiting()`,
// so when the media store has made more, only those are drawn again.

#include <functional>
#include <memory>
#include <set>

#include <QImage>
#include <QRectF>

#include "platform/av/video_frame.h"
#include "platform/core/uuid.h"

class QPainter;

namespace qf {

class EditorModel;
struct Clip;
struct MediaAsset;

namespace timeline {
class GradedStills;
}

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
    // applies or when rendering fails. While it is being graded: the
    // source's last graded picture, or a null image.
    QImage graded(const av::FramePtr& picture, const Clip& clip);

    // Called on the main thread with the clips whose graded pictures arrived.
    std::function<void(const std::set<Uuid>& clips)> onGraded;

    timeline::GradedStills& gradedStills() const { return *graded_; }

    // The clips last drawn without all of their material.
    const std::set<Uuid>& waiting() const { return waiting_; }
    // A clip is being drawn (again): it waits only if it still misses something.
    void drawing(const Uuid& clip) { waiting_.erase(clip); }
    void noteWaiting(const Uuid& clip) { waiting_.insert(clip); }
    // Everything is being drawn anew.
    void forgetWaiting() { waiting_.clear(); }

    // A frame's pixels as an image (sharing them where the format allows).
    static QImage imageOf(const av::FramePtr& picture);

private:
    EditorModel& model_;
    std::unique_ptr<timeline::GradedStills> graded_;
    std::set<Uuid> waiting_;
};

}  // namespace qf
