/*
 * Paints the theme tiles and passes on their clicks. A tile's paint event clips to the picture's
 * rounded corners and calls paintTheme, which chooses one palette or two and has paint draw the
 * miniature. The miniature is coloured from the palette it is given, while the outline, ring and
 * name use the running application's Theme, so a dark picture can sit in a light window. A click
 * only calls the pick callback; the tile's selected state changes through setSelected.
 */
#include "app/theme_preview.h"

#include <QMouseEvent>
#include <QPainterPath>

#include "app/settings_rows.h"

namespace qf {

namespace ThemePreview {

// QRectF's centre is exact, with no rounding: a rectangle at x 3 and 90 wide gives a half from x
// 48, 45 wide.
QRectF rightHalf(const QRectF& r) { return QRectF(r.center().x(), r.top(), r.width() / 2, r.height()); }

// Later fills cover earlier ones, so the order of the calls is the stacking order. The painter's
// state is saved and restored around the drawing, which lets paintTheme call this twice on one
// painter.
void paint(QPainter& p, const QRectF& r, const Palette& c) {
    const double w = r.width();
    const double h = r.height();
    // Offsets count from r's top left corner, so the picture may start anywhere in the painter's
    // coordinates.
    auto at = [&](double x, double y, double width, double height) {
        return QRectF(r.left() + x, r.top() + y, width, height);
    };
    auto rect = [&](const QRectF& box, const QColor& colour) { p.fillRect(box, colour); };
    auto capsule = [&](const QRectF& box, const QColor& colour) {
        QPainterPath path;
        // Half the shorter side rounds the ends fully: a box 16 by 2 gets a radius of 1.
        const double radius = std::min(box.width(), box.height()) / 2;
        path.addRoundedRect(box, radius, radius);
        p.fillPath(path, colour);
    };
    auto rounded = [&](const QRectF& box, double radius, const QColor& colour) {
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        p.fillPath(path, colour);
    };
    auto clip = [&](const QRectF& box, std::uint32_t fill) {
        rounded(box, 2, colorOf(fill));
        // The outline lies inside the clip's edge.
        QPainterPath inner;
        // A pen 1 wide spreads half a unit to each side of its path, so the path moves in by 0.5
        // and the radius drops from 2 to 1.5 to stay parallel to the edge.
        inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
        p.save();
        p.setPen(QPen(colorOf(c.clipStroke), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(inner);
        p.restore();
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    rect(at(0, 0, w, h), colorOf(c.bg));
    rect(at(0, 0, w, 0.11 * h), colorOf(c.panel));
    capsule(at(0.84 * w, 0.0275 * h, 0.12 * w, 0.055 * h), colorOf(c.text));
    rect(at(0, 0.11 * h, 0.22 * w, 0.45 * h), colorOf(c.panel));
    // The rows start at 0.17, 0.28 and 0.39 of the height; the last ends at 0.46, inside the panel
    // that ends at 0.56.
    for (int i = 0; i < 3; ++i) {
        rounded(at(0.025 * w, (0.17 + 0.11 * i) * h, 0.08 * w, 0.07 * h), 1.5, colorOf(c.video));
        capsule(at(0.12 * w, (0.195 + 0.11 * i) * h, 0.08 * w, 2), colorOf(c.textDim, 0.7));
    }
    rect(at(0.29 * w, 0.16 * h, 0.42 * w, 0.33 * h), Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(colorOf(c.text));
    // Both diameters come from the height, which keeps the circle round whatever the tile's
    // proportions.
    p.drawEllipse(at(0.5 * w - 0.025 * h, 0.495 * h, 0.05 * h, 0.05 * h));
    rect(at(0.78 * w, 0.11 * h, 0.22 * w, 0.45 * h), colorOf(c.panel));
    for (int i = 0; i < 3; ++i) capsule(at(0.81 * w, (0.19 + 0.09 * i) * h, 0.16 * w, 2), colorOf(c.ink, 0.12));
    rect(at(0, 0.56 * h, w, 0.07 * h), colorOf(c.panel));
    // Lanes start at 0.65, 0.77 and 0.89 of the height. The clips below repeat these tops and the
    // 0.1 height, so a change here must be made there too.
    for (int i = 0; i < 3; ++i) rect(at(0, (0.65 + 0.12 * i) * h, w, 0.1 * h), colorOf(c.lane));
    // Each pair is a start and a length as fractions of the width: the first clip runs from 0.04
    // to 0.24 and the next starts at 0.25. The last ends at 0.70, as does the long audio clip
    // under them.
    for (auto [x, f] : {std::pair{0.04, 0.2}, {0.25, 0.28}, {0.54, 0.16}}) {
        clip(at(x * w, 0.65 * h, f * w, 0.1 * h), c.video);
        clip(at(x * w, 0.77 * h, f * w, 0.1 * h), c.audio);
    }
    clip(at(0.04 * w, 0.89 * h, 0.66 * w, 0.1 * h), c.audio);
    rect(at(0.36 * w, 0.56 * h, 1.5, 0.44 * h), colorOf(c.accent));
    p.restore();
}

void paintTheme(QPainter& p, const QRectF& rect, AppTheme theme) {
    if (theme != AppTheme::auto_) {
        paint(p, rect, Palette::of(theme));
        return;
    }
    // Both pictures are drawn at full size and only the clip halves the dark one, so their shapes
    // meet at the middle. Intersecting keeps the tile's rounded corners; replacing the clip would
    // square the right ones.
    paint(p, rect, Palette::of(AppTheme::light));
    p.save();
    p.setClipRect(rightHalf(rect), Qt::IntersectClip);
    paint(p, rect, Palette::of(AppTheme::dark));
    p.restore();
}

}  // namespace ThemePreview

ThemeChoice::ThemeChoice(AppTheme theme, bool selected, std::function<void()> pick, QWidget* parent)
    : HoverArea(parent), theme_(theme), selected_(selected), pick_(std::move(pick)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(settingsText(AppThemes::name(theme)));
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

void ThemeChoice::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize ThemeChoice::sizeHint() const {
    // The demi-bold font is measured even for an unselected tile, so the height does not depend on
    // the selection.
    const QFontMetricsF name(pointFont(11.5, QFont::DemiBold));
    return {96, static_cast<int>(std::ceil(kPictureHeight + 2 * kMargin + 7 + name.height()))};
}

QRectF ThemeChoice::pictureRect() const { return QRectF(kMargin, kMargin, width() - 2 * kMargin, kPictureHeight); }

void ThemeChoice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();
    QPainterPath corners;
    corners.addRoundedRect(picture, 8, 8);
    p.save();
    p.setClipPath(corners);
    ThemePreview::paintTheme(p, picture, theme_);
    p.restore();
    QPainterPath outline;
    outline.addRoundedRect(picture.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.setPen(QPen(Theme::ink(0.12), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    // Selection wins over hovering; a transparent ring has alpha 0 and is skipped.
    const QColor ring = selected_ ? Theme::accent() : hovering() ? Theme::ink(0.25) : QColor(Qt::transparent);
    if (ring.alpha() > 0) {
        // The frame is the picture grown by the 3 pt margin. A pen 2 wide, centred 1 pt inside it,
        // leaves a 1 pt gap before the picture. The brush is still unset from the outline, so the
        // ring is not filled.
        const QRectF frame = picture.adjusted(-kMargin, -kMargin, kMargin, kMargin);
        QPainterPath path;
        path.addRoundedRect(frame.adjusted(1, 1, -1, -1), 9, 9);
        p.setPen(QPen(ring, 2));
        p.drawPath(path);
    }
    p.setFont(pointFont(11.5, selected_ ? QFont::DemiBold : QFont::Normal));
    p.setPen(selected_ ? Theme::text() : Theme::textDim());
    const QRectF nameBox(0, picture.bottom() + kMargin + 7, width(), height() - (picture.bottom() + kMargin + 7));
    p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop, settingsText(AppThemes::name(theme_)));
}

void ThemeChoice::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && pick_) pick_();
}

}  // namespace qf
