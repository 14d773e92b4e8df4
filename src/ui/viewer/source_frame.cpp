/*
 * Lays out and paints two overlays of the viewer picture: a hovered library item and the
 * empty-project prompt. Sizes, texts and paths come from free functions that keep no state, so
 * painting, measuring and hit testing agree. The hover overlay converts its frame when a new one
 * is set and works out its label afresh at each paint. The prompt feeds font measurements into the
 * column layout, and that one result drives both its drawing and its mouse mask, so a change of
 * size or texts has to rebuild the mask too.
 */
#include "ui/viewer/source_frame.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "media/frame_image.h"
#include "platform/core/defaults.h"
#include "ui/look/theme.h"
#include "ui/viewer/timecode_field.h"

namespace qf::viewer {

// ---- pure layout and texts ---------------------------------------------------------------

QRectF fittedRect(const QSizeF& image, const QRectF& frame) {
    // An image or frame without area gives a null rectangle, which also keeps the divisions below
    // away from zero.
    if (image.width() <= 0 || image.height() <= 0 || frame.width() <= 0 || frame.height() <= 0) return {};
    // The tighter side sets the scale. A 1920 x 1080 image in an 800 x 600 frame takes min(0.417,
    // 0.556), becoming 800 x 450 with 75 points free above and below.
    const double scale = std::min(frame.width() / image.width(), frame.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    return QRectF(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                  size.height());
}

SourceLabel sourceLabel(const SourcePreviewState::Current& current, TimeStyle style) {
    SourceLabel label;
    if (!current.note) label.name = QString::fromStdString(current.asset.name);
    // Rates of 1 or less count as no rate, as a still may carry, and fall back to 30.
    const double rate = current.asset.fps > 1 ? current.asset.fps : 30;
    label.time = timeText(current.time, rate, style);
    label.brightTime = current.note.has_value();
    return label;
}

QImage imageOfFrame(const av::FramePtr& frame) { return frameImage(frame); }

// These are free functions without tr(), so the translation context is spelled out. Changing the
// context or a source string loses its existing translations.
PromptTexts promptTexts(bool hasMedia) {
    if (hasMedia)
        return {QCoreApplication::translate("EmptyViewerPrompt", "Drag media from the library to the timeline"),
                QCoreApplication::translate("EmptyViewerPrompt", "or double-click it to add it at the playhead")};
    return {QCoreApplication::translate("EmptyViewerPrompt", "Drop video, audio or images anywhere"),
            QCoreApplication::translate("EmptyViewerPrompt",
                                        "or press Ctrl+I to import  \u00B7  MP4, MOV, MKV, WebM, WAV, MP3, JPG, PNG")};
}

const Palette& promptPalette(AppTheme resolved) {
    return AppThemes::isLight(resolved) ? Palette::of(AppTheme::dark) : Palette::of(resolved);
}

QRectF promptBox(const QSizeF& size) {
    // A 1000 x 500 prompt gets a 620 x 290 box at (190, 105).
    const double w = size.width() * 0.62;
    const double h = size.height() * 0.58;
    return QRectF((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

// Tries layouts from the roomiest to the barest and returns the first that fits. At 400 x 300 with
// an 18 point title and a 32 point subtitle, the column is 70 + 16 + 18 + 16 + 32 = 152 tall and
// starts at y = 74: icon at 74, title at 160, subtitle at 194, all inside the first box.
PromptColumn promptColumn(const QSizeF& size, const std::function<double(double)>& titleHeight,
                          const std::function<double(double)>& subtitleHeight) {
    constexpr double kSide = 22, kGap = 16, kEdge = 6;
    constexpr double kIconWidth = EmptyViewerPrompt::kIconWidth, kIconHeight = EmptyViewerPrompt::kIconHeight;
    enum class Parts { all, texts, title };
    const auto place = [&](const QRectF& box, Parts parts, double side) {
        const bool withIcon = parts == Parts::all, withSubtitle = parts != Parts::title;
        const double textWidth = std::max(0.0, box.width() - 2 * side);
        // Heights are asked for at the width this attempt really offers, since a narrower text
        // wraps to more lines. A dropped subtitle is not measured.
        const double title = titleHeight(textWidth), subtitle = withSubtitle ? subtitleHeight(textWidth) : 0;
        PromptColumn c;
        c.box = box;
        double y = box.center().y() -
                   ((withIcon ? kIconHeight + kGap : 0) + title + (withSubtitle ? kGap + subtitle : 0)) / 2;
        if (withIcon) {
            c.icon = QRectF(box.center().x() - kIconWidth / 2, y, kIconWidth, kIconHeight);
            y += kIconHeight + kGap;
        }
        // Parts left out keep their default null rectangles, which is how the fit test and the
        // painter know they gave way.
        c.title = QRectF(box.x() + side, y, textWidth, title);
        if (withSubtitle) c.subtitle = QRectF(box.x() + side, y + title + kGap, textWidth, subtitle);
        return c;
    };
    const QRectF whole(QPointF(0, 0), size);
    // Tests the outermost parts present, with half a point of slack so that rounding does not
    // reject a column that just fits.
    const auto fits = [](const PromptColumn& c, const QRectF& room) {
        const double top = c.icon.isEmpty() ? c.title.top() : c.icon.top();
        const double bottom = c.subtitle.isNull() ? c.title.bottom() : c.subtitle.bottom();
        return top >= room.top() - 0.5 && bottom <= room.bottom() + 0.5;
    };
    // The first attempt is centred on the dashed box but tested against the whole prompt, so the
    // column may overrun the box without forcing a new layout.
    PromptColumn c = place(promptBox(size), Parts::all, kSide);
    if (fits(c, whole)) return c;
    const QRectF room = whole.adjusted(kEdge, kEdge, -kEdge, -kEdge);
    // The box grows to the whole prompt; then, in turn, the drawing gives
    // way, the texts take the box's side space, and the subtitle gives way
    // to the title, which alone says how to bring media in.
    for (const auto& [parts, side] : {std::pair{Parts::all, kSide}, std::pair{Parts::texts, kSide},
                                      std::pair{Parts::texts, 0.0}}) {
        c = place(room, parts, side);
        if (fits(c, room)) return c;
    }
    // The last resort is returned without a fit test, so callers get a title rectangle whatever
    // the size.
    return place(room, Parts::title, 0);
}

PromptIcon promptIcon(double width) {
    // The drawing is made on a grid 74 units wide; at a width of 96 one unit is about 1.3 points.
    // Line widths are not part of the paths and do not scale with them.
    const double u = width / 74;
    PromptIcon icon;
    QPainterPath& f = icon.frame;
    f.addRoundedRect(QRectF(u, 9 * u, 58 * u, 40 * u), 5 * u, 5 * u);
    f.moveTo(u, 17 * u);
    f.lineTo(59 * u, 17 * u);
    f.moveTo(u, 41 * u);
    f.lineTo(59 * u, 41 * u);
    // Short uprights between each edge and its rail (9 to 17 and 41 to 49) form the sprocket
    // holes.
    for (double x : {9.0, 19.0, 29.0, 39.0, 49.0}) {
        f.moveTo(x * u, 9 * u);
        f.lineTo(x * u, 17 * u);
        f.moveTo(x * u, 41 * u);
        f.lineTo(x * u, 49 * u);
    }
    QPainterPath& a = icon.arrow;
    a.moveTo(66 * u, 4 * u);
    a.lineTo(66 * u, 24 * u);
    // The left barb ends at x = 59, the right edge of the film frame, so the two drawings meet
    // there.
    a.moveTo(59 * u, 17 * u);
    a.lineTo(66 * u, 24 * u);
    a.lineTo(73 * u, 17 * u);
    return icon;
}

// ---- SourceFrame ---------------------------------------------------------------------------

namespace {

constexpr double kLabelInset = 10;
constexpr double kLabelPad = 8;
constexpr double kLabelGap = 6;
constexpr double kLabelHeight = 24;
const QColor kBright(0xF2, 0xF2, 0xF0);
const QColor kDim(0x9A, 0x9A, 0x96);

// Measuring and painting of the label share these fonts; a font changed in one place alone would
// make the text miss its box.
QFont nameFont() { return pointFont(11.5, QFont::DemiBold); }
QFont labelTimeFont() { return monoFont(11.5); }

}  // namespace

SourceFrame::SourceFrame(SourcePreviewState::Current current, QWidget* parent) : QWidget(parent) {
    // A drawing only: the pointer reaches whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A repaint is enough for a new time style, because the label and its box are computed while
    // painting.
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, qOverload<>(&QWidget::update));
    setCurrent(std::move(current));
}

void SourceFrame::setCurrent(SourcePreviewState::Current current) {
    // Compared before current_ is overwritten. While the frame stays the same, a new time or note
    // skips the conversion; a null image is converted again even for an equal frame.
    const bool sameImage = current.image == current_.image && !image_.isNull();
    current_ = std::move(current);
    if (!sameImage) image_ = imageOfFrame(current_.image);
    update();
}

SourceLabel SourceFrame::label() const { return sourceLabel(current_, currentTimeStyle(Defaults::shared())); }

// Adds up the same advances that paintEvent steps through: padding, name and gap if there is a
// name, time, padding. Rounding the width up keeps the sum from falling short by a fraction.
QRectF SourceFrame::labelRect() const {
    const SourceLabel l = label();
    double w = kLabelPad * 2 + QFontMetricsF(labelTimeFont()).horizontalAdvance(l.time);
    if (l.name) w += QFontMetricsF(nameFont()).horizontalAdvance(*l.name) + kLabelGap;
    return QRectF(kLabelInset, kLabelInset, std::ceil(w), kLabelHeight);
}

void SourceFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    // Without an image nothing is filled, so the layers beneath stay visible behind the label.
    // With one, black covers them where the fitted image leaves bars.
    if (!image_.isNull()) {
        p.fillRect(rect(), Qt::black);
        p.drawImage(fittedRect(image_.size(), QRectF(rect())), image_);
    }
    const SourceLabel l = label();
    const QRectF box = labelRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 166));
    p.drawRoundedRect(box, 6, 6);
    double x = box.x() + kLabelPad;
    if (l.name) {
        p.setFont(nameFont());
        p.setPen(kBright);
        const double w = QFontMetricsF(nameFont()).horizontalAdvance(*l.name);
        // The extra point and TextDontClip keep a rounded advance from cutting the last glyph.
        p.drawText(QRectF(x, box.y(), w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                   *l.name);
        x += w + kLabelGap;
    }
    p.setFont(labelTimeFont());
    p.setPen(l.brightTime ? kBright : kDim);
    p.drawText(QRectF(x, box.y(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
               l.time);
}

// ---- EmptyViewerPrompt -----------------------------------------------------------------------

namespace {

QFont titleFont() { return pointFont(13, QFont::DemiBold); }
QFont subtitleFont() { return pointFont(11.5); }

}  // namespace

EmptyViewerPrompt::EmptyViewerPrompt(bool hasMedia, std::function<void()> onImport, QWidget* parent)
    : HoverArea(parent), hasMedia_(hasMedia), onImport_(std::move(onImport)) {
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, qOverload<>(&QWidget::update));
}

void EmptyViewerPrompt::setHasMedia(bool hasMedia) {
    if (hasMedia == hasMedia_) return;
    hasMedia_ = hasMedia;
    // The other texts may wrap to other heights and move the column, so the mask is rebuilt even
    // though the size is unchanged.
    updateMask();
    update();
}

QColor EmptyViewerPrompt::borderColor() const {
    const Palette& p = promptPalette(Theme::current());
    return mixColor(colorOf(p.outline), colorOf(p.ink, 0.3), hoverLevel());
}

// Recomputed on each call from the current size and texts, so no cached layout can go stale. The
// flags must match those in paintEvent, or the text would wrap differently from how it was
// measured.
PromptColumn EmptyViewerPrompt::laidOut() const {
    const PromptTexts t = texts();
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const auto heightOf = [flags](const QFont& font, const QString& text) {
        // A word wider than the line runs off it: that width holds no column.
        return [metrics = QFontMetricsF(font), flags, text](double width) {
            // The rectangle is practically endless downwards, so the width alone decides the
            // wrapping. A 90 point word at width 60 reports 90, above 60.5, and the huge height
            // returned makes the fit test fail.
            const QRectF used = metrics.boundingRect(QRectF(0, 0, width, 1e6), flags, text);
            return used.width() > width + 0.5 ? 1e6 : used.height();
        };
    };
    return promptColumn(size(), heightOf(titleFont(), t.title), heightOf(subtitleFont(), t.subtitle));
}

EmptyViewerPrompt::Column EmptyViewerPrompt::column() const {
    const PromptColumn c = laidOut();
    return {c.icon, c.title, c.subtitle};
}

void EmptyViewerPrompt::resizeEvent(QResizeEvent*) { updateMask(); }

void EmptyViewerPrompt::updateMask() {
    // Only the box (and a column running over it) takes the pointer; the
    // rest of the picture stays the picture's (the move drag, the pickers).
    const Column c = column();
    // A widget mask clips painting as well as the pointer, so the rectangles are rounded outwards
    // to keep partly covered edge pixels.
    QRegion region(box().toAlignedRect());
    // Uniting with a null rectangle returns the other one, so a dropped icon or subtitle does not
    // stretch the region to the origin.
    region += c.icon.united(c.title).united(c.subtitle).toAlignedRect();
    setMask(region);
}

void EmptyViewerPrompt::mouseReleaseEvent(QMouseEvent* event) {
    // The widget holds the mouse from press to release, so the release may come from anywhere.
    // Letting go outside the mask cancels the click.
    if (event->button() != Qt::LeftButton || !mask().contains(event->position().toPoint())) return;
    // Once the project has media, a click does nothing, as the texts then point to the library.
    if (!hasMedia_ && onImport_) onImport_();
}

void EmptyViewerPrompt::paintEvent(QPaintEvent*) {
    const Palette& pal = promptPalette(Theme::current());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();

    // The dashed border, inside the box's edge.
    QPen dashed(borderColor(), 1.5);
    // Qt counts dash lengths in pen widths; dividing by 1.5 gives dashes of 5 points and gaps of
    // 4.
    dashed.setDashPattern({5 / 1.5, 4 / 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // Half the pen width is taken off each side and off the radius, so the stroke's outer edge
    // follows the box with a corner radius of 16.
    p.drawRoundedRect(b.adjusted(0.75, 0.75, -0.75, -0.75), 16 - 0.75, 16 - 0.75);

    // The column: icon, title, subtitle.
    const PromptTexts t = texts();
    const Column c = column();
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    if (!c.icon.isEmpty()) {
        const PromptIcon icon = promptIcon(kIconWidth);
        p.save();
        // The icon's paths start at their own origin; the saved state is restored so the texts
        // below use widget coordinates again.
        p.translate(c.icon.topLeft());
        p.setPen(QPen(colorOf(pal.textFaint), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(icon.frame);
        p.setPen(QPen(colorOf(pal.text), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(icon.arrow);
        p.restore();
    }
    p.setFont(titleFont());
    p.setPen(colorOf(pal.text));
    p.drawText(c.title, flags, t.title);
    if (c.subtitle.isNull()) return;
    p.setFont(subtitleFont());
    p.setPen(colorOf(pal.textFaint));
    p.drawText(c.subtitle, flags, t.subtitle);
}

}  // namespace qf::viewer
