/*
 * Turns a photo or a video into one JPEG. For a video, make() picks the times, has the frames
 * decoded, lays them out in a grid with their times written on them, and encodes the result; a
 * photo skips the grid and is only reduced and encoded. The layout functions are plain arithmetic
 * without state, and draw() relies on them agreeing: the sheet's size and each cell's place come
 * from the same column count and gap. A failure at any stage of make() ends in an empty optional,
 * never a partial result.
 */
#include "analysis/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include "analysis/pictures.h"
#include "source/gate/video_frame_sampler.h"

namespace qf {

namespace {

// Fonts exist only under a GUI application.
bool canDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont labelFont() {
    // DejaVu Sans draws every digit at the same advance, so labels of the
    // same length line up.
    QFont font("DejaVu Sans");
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

// Times asked for win over the frame count: the first twelve are kept in the caller's order,
// duplicates included. An empty list counts as none given.
std::vector<double> ContactSheet::times(double duration, int frames, const std::optional<std::vector<double>>& around) {
    std::vector<double> out;
    if (around && !around->empty()) {
        // Keeps requests a little before the end of the video. The floor of 0 matters for clips
        // shorter than the margin, since std::clamp needs its upper bound not to be below its
        // lower one.
        const double last = std::max(duration - kEndMargin, 0.0);
        for (std::size_t i = 0; i < around->size() && i < std::size_t(kMaxFrames); ++i)
            out.push_back(std::clamp((*around)[i], 0.0, last));
        return out;
    }
    const int n = std::clamp(frames, 1, kMaxFrames);
    // Takes the middle of n equal slices, so neither the very start nor the very end is sampled:
    // 10 seconds and 4 frames give 1.25, 3.75, 6.25 and 8.75.
    for (int i = 0; i < n; ++i) out.push_back(duration * (i + 0.5) / n);
    return out;
}

int ContactSheet::columns(int n) { return n <= 4 ? n : n <= 6 ? 3 : 4; }

QSize ContactSheet::sheetSize(int n, QSize cell) {
    const int cols = columns(n);
    // Rounds up so a part-filled last row still gets its height. Five frames of 360×200 make 3
    // columns and 2 rows, a sheet of 1088×404.
    const int rows = (n + cols - 1) / cols;
    return {cols * cell.width() + (cols - 1) * kGap, rows * cell.height() + (rows - 1) * kGap};
}

QRect ContactSheet::cell(int j, int n, QSize cell, QSize) {
    const int cols = columns(n);
    const int column = j % cols, row = j / cols;
    return {(cell.width() + kGap) * column, (cell.height() + kGap) * row, cell.width(), cell.height()};
}

QString ContactSheet::label(double time) { return QString::asprintf("%.1fs", time); }

QImage ContactSheet::draw(const std::vector<std::pair<double, QImage>>& frames) {
    // The first picture sets the size of every cell, so without it there is no layout.
    if (frames.empty() || frames.front().second.isNull()) return {};
    const int n = static_cast<int>(frames.size());
    const QSize cellSize = frames.front().second.size();
    const QSize size = sheetSize(n, cellSize);
    QImage sheet(size, QImage::Format_RGB32);
    if (sheet.isNull()) return {};
    sheet.fill(QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool text = canDrawText();
    const QFont font = text ? labelFont() : QFont();
    for (int j = 0; j < n; ++j) {
        const QRect box = cell(j, n, cellSize, size);
        const QImage& picture = frames[j].second;
        if (!picture.isNull()) {
            // The smaller ratio fits the whole picture in its cell without distortion. A 100×200
            // picture in a 360×200 cell keeps scale 1 and is centred 130 pixels in.
            const double s = std::min(double(cellSize.width()) / picture.width(), double(cellSize.height()) / picture.height());
            const QSizeF drawn(picture.width() * s, picture.height() * s);
            const QRectF target(box.x() + (box.width() - drawn.width()) / 2, box.y() + (box.height() - drawn.height()) / 2,
                                drawn.width(), drawn.height());
            painter.drawImage(target, picture);
        }
        if (!text) continue;
        const QString words = label(frames[j].first);
        painter.save();
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double tw = metrics.horizontalAdvance(words), th = metrics.height();
        // The label sits 4 pixels inside the cell's top-left corner; its text
        // box starts 4 pixels in from the left and ends 2 above the bottom.
        const QRectF back(box.x() + 4, box.y() + 4, tw + 8, th + 4);
        painter.fillRect(back, QColor(0, 0, 0, 153));
        painter.setPen(Qt::white);
        // Drawing text at a point places its baseline there, hence the added ascent.
        painter.drawText(QPointF(back.x() + 4, back.y() + 2 + metrics.ascent()), words);
        painter.restore();
    }
    painter.end();
    return sheet;
}

std::optional<QByteArray> ContactSheet::jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", kJpegQuality) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<ContactSheet::Result> ContactSheet::make(const MediaAsset& asset, int frames,
                                                       const std::optional<std::vector<double>>& around) {
    const QString path = QString::fromStdString(asset.url());
    if (asset.kind == MediaKind::image) {
        const QImage photo = analysis::thumbnail(path, kPhotoSize);
        if (photo.isNull()) return std::nullopt;
        auto bytes = jpeg(photo);
        if (!bytes) return std::nullopt;
        return Result{*bytes, {}};
    }
    // Written as a negated comparison so that a NaN duration is refused too.
    if (asset.kind != MediaKind::video || !(asset.duration > 0)) return std::nullopt;
    const auto wanted = times(asset.duration, frames, around);
    const auto samples = VideoFrameSampler::read(path, wanted, kFrameSize, kFrameSize, kStallTimeout);
    if (samples.empty()) return std::nullopt;
    std::vector<std::pair<double, QImage>> pictures;
    for (const auto& s : samples) pictures.emplace_back(s.time, analysis::pictureOf(s.image));
    const QImage sheet = draw(pictures);
    if (sheet.isNull()) return std::nullopt;
    auto bytes = jpeg(sheet);
    if (!bytes) return std::nullopt;
    Result result{*bytes, {}};
    // Taken from the pictures drawn, not from the times wanted, so the list matches the labels.
    for (const auto& p : pictures) result.times.push_back(p.first);
    return result;
}

}  // namespace qf
