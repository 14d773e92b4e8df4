/*
 * Draws a toolbar capsule from a snapshot of export progress and opens a popup list when it is
 * clicked. The source's change signal leads to refresh(), which copies the progress into shown_,
 * hides or resizes the widget and asks for a repaint. Measuring and painting read that same copy
 * through the same text helpers and fonts, so the two have to change together. setOpen() is the
 * single place that moves the open flag, the source's hold and the popup, whether the cause is a
 * click, a new source or an emptied queue.
 */
#include "app/export_pill.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/look/theme.h"
#include "model/time_text.h"

namespace qf {

namespace ExportPillLook {

// The order is the priority: a running export hides earlier outcomes, and one failure outweighs
// any number of successes. Exports that only wait give nothing here; they show through the waiting
// count.
Shows shows(const ExportProgress& progress) {
    if (progress.running) return Shows::running;
    if (progress.anyFailed) return Shows::failed;
    if (progress.anyDone) return Shows::done;
    return Shows::nothing;
}

QString statusText(double progress, const std::optional<double>& timeLeft) {
    // Out-of-range progress is clamped first, so 0.426 gives 42, 0.999 gives 99 and 1.2 gives 100.
    // Truncating keeps 100% from appearing before the export gets there.
    const int percent = static_cast<int>(std::clamp(progress, 0.0, 1.0) * 100);  // truncated, never rounded up
    QString text = QString::number(percent) + "%";
    if (timeLeft)
        text += QString::fromUtf8("  \u00b7  ") + QString::fromStdString(Timecode::shortForm(*timeLeft)) +
                QCoreApplication::translate("ExportProgressPill", " left");
    return text;
}

// Half way fills 36 of 72 points; at 0.05 the computed 3.6 is raised to 4. That minimum equals the
// bar's height, so the rounded ends still form a full circle.
double barFill(double progress) { return std::max(kBarWidth * std::clamp(progress, 0.0, 1.0), 4.0); }

// Every state but failed reads as success here, so callers rule out nothing and running first.
QString outcomeText(Shows s) {
    return QCoreApplication::translate("ExportProgressPill", s == Shows::failed ? "Export failed" : "Exported");
}

QString waitingText(int waiting) { return waiting >= 1 ? "+" + QString::number(waiting) : QString(); }

QColor failureColor() { return QColor(255, 122, 107); }
QColor successColor() { return QColor(61, 220, 151); }

}  // namespace ExportPillLook

using namespace ExportPillLook;

namespace {

// The style hint lets Qt choose another fixed-pitch font when the family isn't found.
QFont monoFont() {
    QFont f = pointFont(10, QFont::Medium);
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    return f;
}
QFont outcomeFont() { return pointFont(11.5, QFont::Medium); }
constexpr double kIcon = 12.5;

QString t(const char* text) { return QCoreApplication::translate("ExportProgressPill", text); }

}  // namespace

ExportProgressPill::ExportProgressPill(QWidget* parent) : HoverArea(parent) {
    setToolTip(t("Exports"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

// The open list is closed while source_ still points to the old source, so that it's the old one
// whose hold is released. The old connection goes first, so its signals can't refresh the pill
// during the switch.
void ExportProgressPill::setSource(ExportProgressSource* source) {
    if (source == source_) return;
    QObject::disconnect(watch_);
    if (open_) setOpen(false);
    source_ = source;
    if (source) watch_ = connect(source, &ExportProgressSource::progressChanged, this, &ExportProgressPill::refresh);
    refresh();
}

// Adds up the widths in the order paintEvent() draws them; a part added to one must be added to
// the other or the text gets cut off.
double ExportProgressPill::contentWidth() const {
    double w = 0;
    const Shows s = shows(shown_);
    if (s == Shows::running) {
        w = kBarWidth + kGap + QFontMetricsF(monoFont()).horizontalAdvance(statusText(*shown_.running, shown_.timeLeft));
    } else if (s != Shows::nothing) {
        w = kIcon + kGap + QFontMetricsF(outcomeFont()).horizontalAdvance(outcomeText(s));
    }
    // The gap belongs between two parts, so a count standing alone gets none.
    if (const QString more = waitingText(shown_.waiting); !more.isEmpty())
        w += (w > 0 ? kGap : 0) + QFontMetricsF(monoFont()).horizontalAdvance(more);
    return w;
}

void ExportProgressPill::refresh() {
    shown_ = source_ ? source_->exportProgress() : ExportProgress{};
    if (shown_.empty) {
        // Nothing queued: no pill and no room kept for it; an open list goes too.
        if (open_) setOpen(false);
        hide();
        return;
    }
    // Padding on both sides plus the trailing room: content 100.3 wide gives 22 + 100.3 + 6 =
    // 128.3, rounded up to 129 so that nothing is cut.
    setFixedSize(static_cast<int>(std::ceil(2 * kPadding + contentWidth() + kTrailing)), static_cast<int>(kHeight));
    show();
    update();
}

// The flag changes before anything else happens, so a nested call with the same value returns at
// once.
void ExportProgressPill::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    if (source_) source_->setHoldOpen(open);
    if (!open) {
        // Hiding doesn't trigger delete-on-close, so the popup is deleted explicitly.
        // deleteLater() keeps it alive until the event loop runs again, which matters when the
        // request comes from a handler inside the list.
        if (QWidget* list = list_) {
            list_ = nullptr;
            list->hide();
            list->deleteLater();
        }
        return;
    }
    if (!makeList || !source_) return;
    QWidget* content = makeList(*source_);
    if (!content) return;
    auto* pop = new QWidget(this, Qt::Popup);
    pop->setObjectName("exportList");
    auto* box = new QVBoxLayout(pop);
    box->setContentsMargins(0, 0, 0, 0);
    content->setParent(pop);
    box->addWidget(content);
    pop->adjustSize();
    // Centred under the visible capsule, not the whole widget, whose last 6 points are empty: a
    // width of 129 gives x = 61.
    const QPoint below = mapToGlobal(QPoint(static_cast<int>((width() - kTrailing) / 2), height()));
    pop->move(below.x() - pop->width() / 2, below.y() + 6);
    list_ = pop;
    // Closed by a click outside: the pill's flag follows.
    connect(pop, &QObject::destroyed, this, [this] { setOpen(false); });
    // A click outside closes a Qt::Popup; with this attribute closing also destroys it, and that
    // emits the signal connected above.
    pop->setAttribute(Qt::WA_DeleteOnClose);
    pop->show();
}

void ExportProgressPill::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, 0, width() - kTrailing, height()), height() / 2.0, height() / 2.0);
    // The test uses the capsule's shape, so the trailing room and the cut corners don't react.
    if (capsule.contains(event->position())) setOpen(!open_);
}

void ExportProgressPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(0, 0, width() - kTrailing, height());
    QPainterPath capsule;
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.fillPath(capsule, mixColor(Theme::field(), Theme::ink(Theme::palette().hoverAlpha), hoverLevel()));

    double x = kPadding;
    const double mid = pill.height() / 2;
    const Shows s = shows(shown_);
    if (s == Shows::running) {
        QPainterPath track;
        track.addRoundedRect(QRectF(x, mid - kBarHeight / 2, kBarWidth, kBarHeight), kBarHeight / 2, kBarHeight / 2);
        p.fillPath(track, Theme::ink(0.12));
        QPainterPath done;
        // Reading the optional is valid here because shows() returns running only when it is set.
        done.addRoundedRect(QRectF(x, mid - kBarHeight / 2, barFill(*shown_.running), kBarHeight), kBarHeight / 2,
                            kBarHeight / 2);
        p.fillPath(done, Theme::accent());
        x += kBarWidth + kGap;
        const QString text = statusText(*shown_.running, shown_.timeLeft);
        p.setFont(monoFont());
        p.setPen(Theme::text());
        const double w = QFontMetricsF(monoFont()).horizontalAdvance(text);
        // The extra point of width keeps a fractional advance from being clipped.
        p.drawText(QRectF(x, 0, w + 1, pill.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += w + kGap;
    } else if (s != Shows::nothing) {
        const bool failed = s == Shows::failed;
        Glyph::paint(p, failed ? "exclamationmark.triangle.fill" : "checkmark.circle.fill",
                     QRectF(x, mid - kIcon / 2, kIcon, kIcon), failed ? failureColor() : successColor());
        x += kIcon + kGap;
        const QString text = outcomeText(s);
        p.setFont(outcomeFont());
        p.setPen(Theme::text());
        const double w = QFontMetricsF(outcomeFont()).horizontalAdvance(text);
        p.drawText(QRectF(x, 0, w + 1, pill.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += w + kGap;
    }
    if (const QString more = waitingText(shown_.waiting); !more.isEmpty()) {
        p.setFont(monoFont());
        p.setPen(Theme::textDim());
        p.drawText(QRectF(x, 0, QFontMetricsF(monoFont()).horizontalAdvance(more) + 1, pill.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, more);
    }
}

}  // namespace qf
