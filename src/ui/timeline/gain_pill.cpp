/*
 * Turns pointer drags and typed text into levels in dB and reports them through two callbacks.
 * GainPillMath does the rounding, reading and wording, and the widget handles pointer, focus and
 * painting. A press is remembered first; travel of kDragStart points makes it a drag, while a
 * release before that opens the text field. Neither path writes the pill's own level: it changes
 * through setDB, so the face follows what the owner hands back. Typing has several ways out
 * (Return, Escape, focus loss, a press elsewhere), and they all meet in endEditing, whose cleared
 * flag makes any later one do nothing.
 */
#include "ui/timeline/gain_pill.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "ui/look/theme.h"
#include "model/time_text.h"

namespace qf {

namespace GainPillMath {

double settle(double value) {
    // std::clamp would pass NaN straight through, since its comparisons with NaN are false.
    if (std::isnan(value)) return 0;
    // For example 0.25 becomes 2.5, rounds to 3 and gives 0.3; 20 is held to 12.
    return std::clamp(std::round(value * 10) / 10, kMin, kMax);
}

// Counting from the drag's start keeps rounding from piling up: 10 points right of -6 gives -4.5,
// and going back to dx 0 gives -6 again, even after running past a limit.
double dragged(double startDB, double dx) { return settle(startDB + dx * kPerPoint); }

QString face(double db) { return QString::fromStdString(formatDB(db)).remove(QStringLiteral(" dB")); }

QString fieldText(double db) {
    if (db <= -59.5) return QStringLiteral("-60");
    return QString::number(db, 'f', 1);
}

std::optional<double> typed(const QString& text) {
    // A sign, a number with at most one decimal mark and at least one digit,
    // and the unit: nothing else, so "6 or 7" is refused rather than read as 67.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([+\-\x{2212}]?)((?:\d+(?:[.,]\d*)?)|(?:[.,]\d+))\s*(?:dB)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // Group 2 is the number without its sign or unit. For "−3,25 db" it is "3,25", which becomes
    // 3.25, then -3.25, and settles at -3.3.
    QString number = match.captured(2);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double value = number.toDouble(&ok);  // QString::toDouble reads the C locale
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const QString sign = match.captured(1);
    // The typographic minus is compared too, because the form lets it through as a sign.
    if (sign == QStringLiteral("-") || sign == QString(QChar(0x2212))) value = -value;
    return settle(value);
}

}  // namespace GainPillMath

namespace {

// Shared by the painted face and the text field, so the figures keep their look when typing
// starts.
QFont pillFont() {
    QFont f = pointFont(10, QFont::Medium);
    f.setFamilies({QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

}  // namespace

GainPill::GainPill(double db, std::function<void(double)> onChange, std::function<void()> onEnd, QWidget* parent)
    : HoverArea(parent), db_(db), onChange_(std::move(onChange)), onEnd_(std::move(onEnd)) {
    setFixedSize(kWidth, kHeight);
    setToolTip(tr("Track level — drag, or click to type"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("gainField"));
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(pillFont());
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    field_->setGeometry(rect().adjusted(3, 2, -3, -2));
    field_->hide();
    // Lets eventFilter see Escape and the loss of focus, for which the line edit is not
    // subclassed.
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::returnPressed, this, &GainPill::commit);
}

// Does not call onChange_, so an owner may answer a reported level with setDB without starting a
// loop. An open field keeps its typed text.
void GainPill::setDB(double db) {
    if (db_ == db) return;
    db_ = db;
    update();
}

QColor GainPill::contentColor() const {
    // 0.05 is half a grid step: a level of 0 is dimmed, while 0.1 or -0.1 already shows in full.
    return editing_ || std::abs(db_) > 0.05 ? Theme::text() : Theme::textDim();
}

QColor GainPill::fillColor() const {
    const double level = editing_ || dragging() ? 1.0 : hoverLevel();
    return mixColor(Theme::field(), Theme::ink(Theme::palette().hoverAlpha), level);
}

void GainPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    // The hover fill is translucent ink: drawn over the field colour it would
    // darken twice, so the pill's place is filled with the panel first.
    p.fillPath(shape, Theme::panel());
    p.fillPath(shape, fillColor());
    if (editing_) {
        QPainterPath edge;
        // Half a point inwards, the one-point line falls wholly inside the widget instead of being
        // cut at its edge.
        edge.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        QColor line = Theme::text();
        line.setAlphaF(0.85f);
        p.strokePath(edge, QPen(line, 1));
        // The child field draws the text while editing; painting the face as well would put two
        // texts on top of each other.
        return;
    }
    p.setFont(pillFont());
    p.setPen(contentColor());
    p.drawText(box, Qt::AlignCenter, faceText());
}

void GainPill::beginEditing() {
    if (editing_) return;
    editing_ = true;
    // The colour is read at each opening, so the field takes the theme's current text colour.
    QPalette pal = field_->palette();
    pal.setColor(QPalette::Text, Theme::text());
    field_->setPalette(pal);
    field_->setText(GainPillMath::fieldText(db_));
    field_->selectAll();
    field_->show();
    field_->setFocus(Qt::MouseFocusReason);
    watchOutsidePresses(true);
    update();
}

void GainPill::watchOutsidePresses(bool on) {
    if (on) {
        // A filter on the application sees presses meant for other widgets, at the price of
        // running for their events too, so it stays installed just while the field is open.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

void GainPill::endEditing() {
    // Cleared before hide(), which can send the field a FocusOut at once: with the flag still set,
    // eventFilter would commit the very text that Escape is dropping.
    editing_ = false;
    watchOutsidePresses(false);
    field_->hide();
    update();
}

void GainPill::commit() {
    if (!editing_) return;
    const std::optional<double> value = GainPillMath::typed(field_->text());
    // Closed before reporting, so the focus leaving the hidden field finds
    // nothing left to commit and a value is never reported twice.
    endEditing();
    // Refused text leaves the level as it was and calls neither callback.
    if (!value) return;
    // onChange_ may lead the owner to delete this pill, so onEnd_ is touched only if it still
    // exists.
    QPointer<GainPill> alive(this);
    if (onChange_) onChange_(*value);
    if (alive && onEnd_) onEnd_();
}

void GainPill::cancel() {
    if (editing_) endEditing();
}

bool GainPill::eventFilter(QObject* watched, QEvent* event) {
    // A click on something that takes no focus (the timeline, a panel)
    // still ends the typing.
    if (editing_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press may belong to any widget, so its position goes through global coordinates
        // before it is compared with the pill.
        const QPoint at = mapFromGlobal(press->globalPosition().toPoint());
        if (!rect().contains(at)) commit();
        // The press is not swallowed: whatever was clicked still receives it after the text is
        // accepted.
        return false;
    }
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        // A popup such as the field's own context menu takes the focus for a moment, and that must
        // not end the typing.
        if (event->type() == QEvent::FocusOut && editing_ &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            commit();
        }
    }
    return HoverArea::eventFilter(watched, event);
}

void GainPill::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    moved_ = false;
}

void GainPill::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF delta = event->position() - *pressAt_;
    // Distance counts in both directions, so a vertical pull also stops being a click, although
    // just the sideways part changes the level.
    if (!moved_ && std::hypot(delta.x(), delta.y()) < GainPillMath::kDragStart) return;
    moved_ = true;
    if (editing_) return;  // the field owns the pointer while open
    // Set once per drag, and dragging() reads it; setDB calls made by the owner meanwhile do not
    // shift the base.
    if (!startDB_) startDB_ = db_;
    const double value = GainPillMath::dragged(*startDB_, delta.x());
    update();
    if (onChange_) onChange_(value);
}

void GainPill::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return;
    pressAt_.reset();
    if (startDB_) {
        // Reset before onEnd_, so dragging() is already false when the owner hears of the end.
        startDB_.reset();
        update();
        if (onEnd_) onEnd_();
        return;
    }
    // A drag over an open field sets moved_ without a start level, so it ends here with nothing
    // reported.
    if (!moved_ && rect().contains(event->position().toPoint())) beginEditing();
}

}  // namespace qf
