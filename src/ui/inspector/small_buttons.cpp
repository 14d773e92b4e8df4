/*
 * Paints the small buttons by hand and turns their clicks into the owner's callback. PlainButton
 * does the shared set-up and connects the click; each subclass fixes its size and texts in the
 * constructor and draws background first, mark second. A click does not flip the on state: the
 * eyedropper changes through setOn, while the ramp button keeps the state it was built with. Theme
 * colours are read during painting, so a new theme appears with the next repaint.
 */
#include "ui/inspector/small_buttons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "ui/inspector/row_icons.h"

namespace qf::inspector {

namespace {

// Looks the text up under the "Inspector" context; without a translation the source text comes
// back.
QString translated(const char* text) { return QCoreApplication::translate("Inspector", text); }

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The state wash of the small square toggles: accent while on, else ink by hover.
void paintToggleWash(QPainter& p, const QRectF& r, bool on, bool hovering) {
    p.setPen(Qt::NoPen);
    // On wins over hover, so a toggle that is on looks the same under the pointer. The brush stays
    // set on the painter, and callers must choose their own for what follows.
    p.setBrush(on ? withAlpha(Theme::accent(), 0.16) : Theme::ink(hovering ? 0.12 : 0.06));
    p.drawRoundedRect(r, 4, 4);
}

}  // namespace

QColor goToColorOrange(bool lightLook) { return lightLook ? QColor(217, 101, 15) : QColor(255, 154, 77); }

QString rampHelp(bool on, const std::optional<QString>& help) {
    // Any value that is present wins, even an empty string; the state decides just when there is
    // none.
    if (help) return *help;
    return on ? QStringLiteral("Remove the speed ramp") : QStringLiteral("Speed ramp: ease into and out of the speed");
}

PlainButton::PlainButton(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    // Makes Qt repaint when the pointer enters or leaves, which the hover colours depend on.
    setAttribute(Qt::WA_Hover);
    // A click leaves keyboard focus where it was, for instance in a field being edited.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action] {
        // An empty action is allowed and makes the click do nothing.
        if (action) action();
    });
}

GoToColorButton::GoToColorButton(std::function<void()> action, QWidget* parent) : PlainButton(std::move(action), parent) {
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(translated("Color this clip"));
}

void GoToColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange = goToColorOrange(AppThemes::isLight(ThemeStore::shared().resolved()));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(orange, hovering() ? 0.2 : 0.12));
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    const double cy = height() / 2.0;
    Glyph::paint(p, "camera.filters", QRectF(12, cy - 7, 14, 14), orange, QFont::DemiBold);
    p.setFont(pointFont(12, QFont::DemiBold));
    p.setPen(Theme::text());
    // The text starts after the 12 margin, the 14 icon and a gap of 8, and stops short of the
    // chevron. At a width of 200 it spans 34 to 171, and the chevron begins at 181.8.
    p.drawText(QRectF(12 + 14 + 8, 0, width() - 12 - 14 - 8 - 8 - 9 - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
    const double x = width() - 12 - 4;
    p.setPen(QPen(Theme::textDim(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(x - 2.2, cy - 4), QPointF(x + 1.8, cy), QPointF(x - 2.2, cy + 4)}));
}

EyedropperButton::EyedropperButton(bool on, std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent), on_(on) {
    setFixedSize(18, 18);
    setToolTip(translated("Eyedropper: click something white or grey in the picture to set the white balance by it"));
    setAccessibleName(translated("White balance eyedropper"));
}

void EyedropperButton::setOn(bool on) {
    // Setting the same state again costs no repaint, and the action is not called on a change
    // either.
    if (on_ == on) return;
    on_ = on;
    update();
}

void EyedropperButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintToggleWash(p, QRectF(rect()), on_, hovering());
    paintRowIcon(p, "eyedropper", QRectF(4, 4, 10, 10), on_ ? Theme::accent() : Theme::textDim());
}

TurnButton::TurnButton(const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent), symbol_(symbol) {
    setFixedSize(38, 24);
    // The help text arrives as source text and is translated here. The temporary UTF-8 bytes live
    // until the statement ends, long enough for the lookup.
    setToolTip(translated(help.toUtf8().constData()));
    // Reads back the translated tooltip, so it has to come after setToolTip.
    setAccessibleName(toolTip());
}

void TurnButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::ink(hovering() ? 0.14 : 0.07));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    paintRowIcon(p, symbol_, QRectF(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14), Theme::text());
}

// The state and its tooltip are set once, and the class has no setter, so showing another state
// takes a new button.
RampButton::RampButton(bool on, std::optional<QString> help, std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent), on_(on) {
    setFixedSize(18, 18);
    // Shown as given, not translated.
    setToolTip(rampHelp(on, help));
}

void RampButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintToggleWash(p, QRectF(rect()), on_, hovering());
    const QColor ink = on_ ? Theme::accent() : Theme::textDim();
    const QPointF c = QRectF(rect()).center();
    QPainterPath d;
    d.moveTo(c.x(), c.y() - 4.5);
    d.lineTo(c.x() + 4.5, c.y());
    d.lineTo(c.x(), c.y() + 4.5);
    d.lineTo(c.x() - 4.5, c.y());
    // Closing the path gives the top corner a round join like the other three.
    d.closeSubpath();
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Filled while on and hollow while off, so the state shows in the shape as well as in the
    // colour.
    p.setBrush(on_ ? QBrush(ink) : QBrush(Qt::NoBrush));
    p.drawPath(d);
}

}  // namespace qf::inspector
