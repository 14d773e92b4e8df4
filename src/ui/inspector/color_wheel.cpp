/*
 * Maps pointer positions to tints and levels, and draws the disc and the line from the values last
 * handed in. A gesture passes its new value to the change callback without keeping it; the picture
 * moves once the owner answers with ColorWheel::setValues, which updates the line, the disc and
 * the caption. The end callback closes each gesture, and a double-click sends a neutral value with
 * an end of its own. The line reports from the press on, whereas the disc waits until the pointer
 * has really moved. The disc reads its size and point from the wheel that holds it.
 */
#include "ui/inspector/color_wheel.h"

#include <algorithm>
#include <cmath>

#include <QConicalGradient>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/look/theme.h"

namespace qf::inspector {

// ---- pure arithmetic ------------------------------------------------------------------------------

double roundedTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// The margin of 8 keeps the puck, at most 6.5 in radius, inside the disc at full strength. A size
// of 132 gives a reach of 58.
double wheelRadius(double size) { return size / 2 - 8; }

WheelPoint wheelPointAt(double px, double py, double size) {
    const double half = size / 2;
    // The floor of 1 keeps the divisions below valid for a very small wheel.
    const double r = std::max(wheelRadius(size), 1.0);
    double dx = (px - half) / r;
    double dy = (py - half) / r;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Beyond the rim only the direction counts: at size 132, (182, 66) is 2 reaches to the right
    // and becomes (1, 0). `d` keeps the unclamped distance for the centre test further down.
    if (d > 1) {
        dx /= d;
        dy /= d;
    }
    // Rounding comes after the clamp, so a diagonal at the rim becomes (0.71, 0.71), a hair longer
    // than 1. It also keeps the sign of a zero; the `+ 0.0` in the return looks idle but turns
    // −0.0 into 0.0.
    dx = roundedTo(dx, 2);
    dy = roundedTo(dy, 2);
    // The centre holds: a small movement there leaves no tint at all.
    if (d < 0.06) dx = dy = 0;
    // No negative zero reaches the project.
    return WheelPoint{dx + 0.0, dy + 0.0};
}

// The inverse of wheelPointAt on the disc: at size 132 the point (1, 0) lands on (124, 66).
// Positive y is downwards in both.
QPointF puckCentre(const WheelPoint& point, double size) {
    const double r = wheelRadius(size);
    return QPointF(size / 2 + point.x * r, size / 2 + point.y * r);
}

double levelAt(double x) {
    // x = 0, 33 and 66 give −100, 0 and 100; x = 49.5 gives 50.
    double v = (x / kLevelLineWidth * 2 - 1) * 100;
    if (v < -100)
        v = -100;
    else
        v = std::round(std::min(v, 100.0));
    // Tested after rounding, so levels from −2 to 2 snap to 0 and ±3 is the smallest that can be
    // set.
    if (std::abs(v) < 3) v = 0;
    return v + 0.0;
}

// 33 is half of kLevelLineWidth, so a level of 50 sits at 49.5. The centre tick and the bar in
// LevelLine::paintEvent use the same literal middle and must change with the width.
double levelMarker(double level) { return level / 100 * 33 + 33; }

// A drag across the centre shows "0" rather than letting the readout vanish. Fractions are cut,
// not rounded: −12.7 reads "-12", its sign coming from the number itself.
std::optional<QString> levelReadout(double level, bool dragging) {
    if (level == 0) {
        if (dragging) return QStringLiteral("0");
        return std::nullopt;
    }
    const long long whole = static_cast<long long>(std::trunc(level));
    return (level > 0 ? QStringLiteral("+") : QString()) + QString::number(whole);
}

namespace {

QString translated(const char* text) { return QCoreApplication::translate("ColorDeck", text); }

}  // namespace

// ---- the level line ---------------------------------------------------------------------------------

LevelLine::LevelLine(std::function<void(double)> onChange, std::function<void()> onEnd, QWidget* parent)
    : HoverArea(parent), onChange_(std::move(onChange)), onEnd_(std::move(onEnd)) {
    setFixedSize(int(kLevelLineWidth), int(kLevelLineHeight));
}

// Calls no callback, so the owner can hand a value back from inside onChange without a loop.
void LevelLine::setLevel(double level) {
    level_ = level;
    update();
}

// report() calls this on every move; the early return limits the signal to real changes.
void LevelLine::setDragging(bool dragging) {
    if (dragging_ == dragging) return;
    dragging_ = dragging;
    update();
    emit draggingChanged(dragging);
}

void LevelLine::report(double x) {
    // The flag goes up before the value goes out, so a caption refreshed from within onChange
    // already sees the drag.
    setDragging(true);
    if (onChange_) onChange_(levelAt(x));
}

void LevelLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const double m = levelMarker(level_);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::ink(0.14));
    p.drawRect(QRectF(0, cy - 0.5, kLevelLineWidth, 1));
    p.setBrush(Theme::ink(0.3));
    p.drawRect(QRectF(32.5, cy - 3, 1, 6));
    QColor fill = Theme::text();
    fill.setAlphaF(0.75f);
    p.setBrush(fill);
    // The bar spans from the centre to the marker on either side: level −50 puts the marker at
    // 16.5 and the bar from there to 33.
    p.drawRoundedRect(QRectF(std::min(33.0, m), cy - 1, std::abs(m - 33), 2), 1, 1);
    // A drag counts as full hover, so the marker stays at radius 4.8 even when the pointer leaves
    // the line.
    const double scale = dragging_ || hovering() ? 1.0 + 0.2 * std::max(hoverLevel(), dragging_ ? 1.0 : 0.0) : 1.0;
    const double r = 4 * scale;
    p.setBrush(Theme::text());
    p.drawEllipse(QPointF(m, cy), r, r);
}

void LevelLine::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    report(event->position().x());
}

void LevelLine::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    report(event->position().x());
}

// A double-click at x = 49.5 sends in all: 50, end, 50, end, 0, end. The drag is closed before the
// reset opens, so the two never share one bracket.
void LevelLine::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    setDragging(false);
    if (onEnd_) onEnd_();
    if (resetOnRelease_) {
        // The second press was reported as a short drag like the first; the
        // reset follows it as a bracket of its own.
        resetOnRelease_ = false;
        if (onChange_) onChange_(0);
        if (onEnd_) onEnd_();
    }
}

void LevelLine::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The second press was already reported as a short drag; where the
    // platform sends no press before it, this one counts as the press.
    if (!pressed_) {
        pressed_ = true;
        report(event->position().x());
    }
    // Only noted here, because a reset sent now would be overwritten by any move before the
    // release.
    resetOnRelease_ = true;
}

// ---- the wheel ---------------------------------------------------------------------------------------

ColorWheel::ColorWheel(const QString& title, std::function<void(WheelPoint)> onChange,
                       std::function<void(double)> onLevel, std::function<void()> onEnd, double size, QWidget* parent)
    : QWidget(parent), title_(title), size_(size) {
    // The untranslated title, so the name is the same in every language.
    setObjectName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The disc keeps a reference to this half-built wheel, which is fine as long as its
    // constructor reads nothing through it. `onEnd` is copied here and again for the line, so both
    // end their gestures the same way.
    disc_ = new WheelDisc(*this, std::move(onChange), onEnd);
    disc_->setFixedSize(int(size), int(size));
    disc_->setToolTip(translated("Drag to tint ") + title.toLower() + translated(". Double-click to reset."));
    column->addWidget(disc_, 0, Qt::AlignHCenter);
    column->addSpacing(3);
    line_ = new LevelLine(std::move(onLevel), onEnd, this);
    line_->setToolTip(translated("Drag to brighten or darken the ") + title.toLower() +
                      translated(". Double-click to reset."));
    column->addWidget(line_, 0, Qt::AlignHCenter);
    auto* caption = new QWidget(this);
    auto* row = new QHBoxLayout(caption);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    caption_ = new QLabel(translated(title.toUtf8().constData()), caption);
    caption_->setFont(pointFont(11.5));
    readout_ = new QLabel(caption);
    QFont mono = pointFont(10.5, QFont::Medium);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    readout_->setFont(mono);
    // A fixed width keeps the title from shifting as digits come and go during a drag.
    readout_->setFixedWidth(27);
    readout_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(caption_);
    row->addWidget(readout_);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    connect(line_, &LevelLine::draggingChanged, this, [this] { refreshCaption(); });
    // Needs the line and both labels, so it must stay after they are made.
    refreshCaption();
}

void ColorWheel::setValues(const WheelPoint& point, double level) {
    point_ = point;
    level_ = level;
    line_->setLevel(level);
    disc_->update();
    refreshCaption();
}

// isVisible() is false while any parent is hidden, so this is empty on a wheel not yet on screen,
// whatever its level.
QString ColorWheel::readoutText() const { return readout_->isVisible() ? readout_->text() : QString(); }

bool ColorWheel::titleDim() const { return point_ == WheelPoint{} && level_ == 0; }

void ColorWheel::refreshCaption() {
    // The panel sets its wheels on every change of the project: only a new
    // colour is set.
    restyle(caption_, QString("color: %1;").arg((titleDim() ? Theme::textDim() : Theme::text()).name()));
    restyle(readout_, QString("color: %1;").arg(Theme::textDim().name()));
    const auto text = levelReadout(level_, line_->dragging());
    readout_->setText(text.value_or(QString()));
    // With no readout nothing is drawn and no room kept.
    readout_->setVisible(text.has_value());
}

WheelDisc::WheelDisc(ColorWheel& wheel, std::function<void(WheelPoint)> onChange, std::function<void()> onEnd)
    : HoverArea(&wheel), wheel_(wheel), onChange_(std::move(onChange)), onEnd_(std::move(onEnd)) {
    // Moves now arrive with no button held as well, which is why mouseMoveEvent checks `press_`
    // first.
    setMouseTracking(true);
}

// Accepts the whole drawn disc, including the outer 8 points past the puck's reach, but not the
// corners of the square. size() here is the wheel's own number, not QWidget's.
bool WheelDisc::onDisc(const QPointF& at) const {
    const double half = wheel_.size() / 2;
    return std::hypot(at.x() - half, at.y() - half) <= half;
}

void WheelDisc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double size = wheel_.size();
    const QPointF c(size / 2, size / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::field());
    p.drawEllipse(c, size / 2, size / 2);
    // The hue ring runs clockwise on screen from red at the right: Qt's
    // conical gradient runs counter-clockwise, so its stops go backwards.
    QConicalGradient ring(c, 0);
    const QColor hues[] = {QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(1, 1, 0), QColor::fromRgbF(0, 1, 0),
                           QColor::fromRgbF(0, 1, 1), QColor::fromRgbF(0, 0, 1), QColor::fromRgbF(1, 0, 1),
                           QColor::fromRgbF(1, 0, 0)};
    // Yellow, at i = 1, goes to 1 − 1/6: 300° counter-clockwise, which is 60° clockwise from red.
    for (int i = 0; i <= 6; ++i) ring.setColorAt(1.0 - i / 6.0, hues[i]);
    ring.setColorAt(0, hues[0]);
    const double lift = std::max(hoverLevel(), dragging_ ? 1.0 : 0.0);
    p.setOpacity(0.6 + 0.35 * lift);
    QPainterPath band;
    band.addEllipse(c, size / 2, size / 2);
    band.addEllipse(c, size / 2 - 3, size / 2 - 3);
    // Odd-even filling leaves out the inner ellipse, so only a ring 3 wide is painted.
    band.setFillRule(Qt::OddEvenFill);
    p.setBrush(ring);
    p.drawPath(band);
    // Opacity applies to all later drawing; without this the cross hairs and puck would fade with
    // the ring.
    p.setOpacity(1);
    p.setBrush(Theme::ink(0.1));
    p.drawRect(QRectF(c.x() - 0.5, c.y() - (size - 14) / 2, 1, size - 14));
    p.drawRect(QRectF(c.x() - (size - 14) / 2, c.y() - 0.5, size - 14, 1));
    const WheelPoint& point = wheel_.point();
    const double d = dragging_ ? 13 : 11;
    const QPointF puck = puckCentre(point, size);
    p.setBrush(point == WheelPoint{} ? QColor(Qt::white) : Theme::accent());
    p.drawEllipse(puck, d / 2, d / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.5), 1));
    p.drawEllipse(puck, d / 2 - 0.5, d / 2 - 0.5);
}

// Only remembers the place, so a plain click changes nothing. Later moves aren't tested against
// the disc, and a drag may run past the rim.
void WheelDisc::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !onDisc(event->position())) return;
    press_ = event->position();
}

void WheelDisc::mouseMoveEvent(QMouseEvent* event) {
    if (!press_) return;
    const QPointF at = event->position();
    // A drag starts once the pointer has left the press by 2 points.
    if (!dragging_ && std::hypot(at.x() - press_->x(), at.y() - press_->y()) < 2) return;
    dragging_ = true;
    // The tint follows the pointer's absolute place, not its distance from the press, so the puck
    // jumps to the pointer when the drag starts.
    if (onChange_) onChange_(wheelPointAt(at.x(), at.y(), wheel_.size()));
    update();
}

void WheelDisc::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    press_.reset();
    // A click that never became a drag sent no change, so it sends no end either.
    if (!dragging_) return;
    dragging_ = false;
    update();
    if (onEnd_) onEnd_();
}

void WheelDisc::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !onDisc(event->position())) return;
    // The second press may still start a drag; the reset comes first.
    if (onChange_) onChange_(WheelPoint{});
    if (onEnd_) onEnd_();
}

}  // namespace qf::inspector
