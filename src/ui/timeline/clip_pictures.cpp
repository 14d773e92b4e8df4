#include "ui/timeline/clip_pictures.h"

#include <QPainter>

#include "editor/editor_model.h"

namespace qf {

ClipPictures::ClipPictures(EditorModel& model) : model_(model) {}

ClipPictures::~ClipPictures() = default;

void ClipPictures::drawFilmstrip(QPainter&, const Clip&, const MediaAsset&, const QRectF&, const QRectF&) {}

void ClipPictures::drawWaveform(QPainter&, const Clip&, const QRectF&, const QRectF&) {}

QImage ClipPictures::graded(const av::FramePtr& picture, const Clip&) { return imageOf(picture); }

QImage ClipPictures::imageOf(const av::FramePtr& picture) {
    if (!picture) return {};
    av::FramePtr bgra = av::toBGRA8(picture);
    if (!bgra || bgra->empty()) return {};
    // The image keeps the frame alive for as long as it refers to its pixels.
    auto* keep = new av::FramePtr(bgra);
    return QImage(bgra->row(0), bgra->width(), bgra->height(), static_cast<qsizetype>(bgra->stride()),
                  QImage::Format_ARGB32_Premultiplied, [](void* k) { delete static_cast<av::FramePtr*>(k); }, keep);
}

}  // namespace qf
