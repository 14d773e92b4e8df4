/*
 * Lays out the timeline: a toolbar on top, then track headers on the left and the canvas on the
 * right, with a row scale bar beside the canvas and a zoom scroll bar below it. The parts that
 * show or edit the project share one EditorModel, held by reference, so it must outlive the panel.
 * A filter on the whole application picks out wheel and pinch events over the headers and sends
 * copies to the canvas, so both sides scroll and zoom as one. A theme change repaints every widget
 * inside.
 */
#include "ui/timeline/timeline_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/track_headers.h"
#include "ui/timeline/zoom_bars.h"

namespace qf {

namespace {

// A plain square of the panel colour.
class Fill : public QWidget {
public:
    explicit Fill(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::panel());
    }
};

QVBoxLayout* column(QWidget* owner) {
    auto* box = new QVBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

QHBoxLayout* row(QWidget* owner) {
    auto* box = new QHBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

}  // namespace

namespace panel {

// Points over the headers fall left of the canvas, so x is pinned to its left edge and only the
// height is kept: (-40, 75) becomes (0, 75).
QPointF forwardedPosition(const QPointF& at) { return {0, at.y()}; }

}  // namespace panel

TimelinePanel::TimelinePanel(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    const int bar = static_cast<int>(panel::kBarSize);
    QVBoxLayout* stack = column(this);
    toolbar_ = new TimelineToolbar(model_, this);
    stack->addWidget(toolbar_);
    stack->addWidget(new Hairline(false, false, this));

    auto* band = new QWidget(this);
    QHBoxLayout* bandRow = row(band);
    headers_ = new TrackHeaders(model_, band);
    headers_->setFixedWidth(static_cast<int>(panel::kHeaderWidth));
    bandRow->addWidget(headers_);
    bandRow->addWidget(new Hairline(true, false, band));

    auto* right = new QWidget(band);
    QVBoxLayout* rightColumn = column(right);
    auto* canvasRow = new QWidget(right);
    QHBoxLayout* canvasBox = row(canvasRow);
    canvas_ = new TimelineCanvas(model_, canvasRow);
    canvasBox->addWidget(canvas_, 1);
    rowBar_ = new RowScaleBar(model_, model_.view(), canvasRow);
    canvasBox->addWidget(rowBar_);
    rightColumn->addWidget(canvasRow, 1);

    auto* barRow = new QWidget(right);
    barRow->setFixedHeight(bar);
    QHBoxLayout* barBox = row(barRow);
    zoomBar_ = new ZoomScrollBar(model_, model_.view(), barRow);
    barBox->addWidget(zoomBar_, 1);
    // Fills the corner under the row scale bar, so the zoom bar stops short of it.
    corner_ = new Fill(barRow);
    corner_->setFixedSize(bar, bar);
    barBox->addWidget(corner_);
    rightColumn->addWidget(barRow);

    bandRow->addWidget(right, 1);
    stack->addWidget(band, 1);

    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, [this] {
        // findChildren() searches all depths, so nested widgets are repainted too.
        for (QWidget* w : findChildren<QWidget*>()) w->update();
        update();
    });
    // Set on the application because the events go to whichever child of the headers lies under
    // the pointer.
    qApp->installEventFilter(this);
}

TimelinePanel::~TimelinePanel() {
    if (qApp) qApp->removeEventFilter(this);
}

void TimelinePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
}

bool TimelinePanel::inHeaders(QObject* object) const {
    auto* w = qobject_cast<QWidget*>(object);
    // isAncestorOf() is false for the widget itself, hence the separate comparison.
    return w && headers_ && (w == headers_ || headers_->isAncestorOf(w));
}

bool TimelinePanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every event of the application passes here, so the cheap type test comes first.
    if (type != QEvent::Wheel && type != QEvent::NativeGesture) return false;
    if (!inHeaders(watched)) return false;
    return forwardToCanvas(event, static_cast<QWidget*>(watched));
}

bool TimelinePanel::forwardToCanvas(QEvent* event, QWidget* receiver) {
    if (!canvas_) return false;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF at = panel::forwardedPosition(canvas_->mapFromGlobal(receiver->mapToGlobal(wheel->position())));
        QWheelEvent copy(at, canvas_->mapToGlobal(at), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        // sendEvent() delivers at once and takes no ownership, so a copy on the stack will do. The
        // copy passes the filter again but is let through, as the canvas is not inside the
        // headers.
        QCoreApplication::sendEvent(canvas_, &copy);
        // True stops the original, so the headers do not handle it as well.
        return true;
    }
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    // Other gestures go on to the headers untouched.
    if (gesture->gestureType() != Qt::ZoomNativeGesture) return false;
    const QPointF at = panel::forwardedPosition(canvas_->mapFromGlobal(receiver->mapToGlobal(gesture->position())));
    QNativeGestureEvent copy(gesture->gestureType(), gesture->pointingDevice(), gesture->fingerCount(), at,
                             canvas_->mapTo(canvas_->window(), at), canvas_->mapToGlobal(at), gesture->value(),
                             gesture->delta());
    QCoreApplication::sendEvent(canvas_, &copy);
    return true;
}

}  // namespace qf
