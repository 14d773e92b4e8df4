/*
 * Turns decoded frames and photo files into QImages and hands their pixels to the vision code.
 */
#include "analysis/pictures.h"

#include <algorithm>
#include <cmath>

#include <QImageReader>

#include "media/frame_image.h"

namespace qf::analysis {

QImage pictureOf(const av::FramePtr& frame) {
    // In memory of its own, its alpha byte left as it is and read as RGB32.
    QImage image = frameImage(frame, FrameAlpha::straight).copy();
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// The reader is told the reduced size before it decodes: 4000×3000 with `maxSide` 640 gives scale
// 0.16 and 640×480. Turning the picture upright cannot change its longest side. The floor of 1
// keeps a very thin picture from rounding to a zero side.
QImage thumbnail(const QString& path, int maxSide) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    const double scale = std::min(1.0, double(maxSide) / std::max(size.width(), size.height()));
    reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                               std::max(1, int(std::lround(size.height() * scale)))));
    return reader.read();
}

QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
               ? image
               : image.convertToFormat(QImage::Format_RGB32);
}

// The pointer is borrowed, so `rgb32` must outlive the view and stay unmodified.
vision::ImageView viewOf(const QImage& rgb32) {
    return {rgb32.constBits(), rgb32.width(), rgb32.height(), static_cast<std::size_t>(rgb32.bytesPerLine())};
}

}  // namespace qf::analysis
