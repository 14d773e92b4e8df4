/*
 * Lets the user rename, recolour, delete and step between timeline markers in a popover hung on a
 * marker's flag. The panel stores only the marker's id and looks the marker up in the project each
 * time, so edits go to the model and come back through the history's projectChanged signal, which
 * refreshes the panel and rebuilds its rows. The marker being edited is held in the editor state:
 * Return clears it, a row click sets it, and closing the popover clears it. The canvas functions
 * at the end open, move or close the popover, and take the focus back afterwards.
 */
#include "editor/document_history.h"
#include "ui/timeline/marker_panel.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editor/editor_state.h"
#include "platform/core/defaults.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/transport.h"
#include "model/project.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_styles.h"

namespace qf {

namespace timeline {

// The order here is the order of the swatches in the panel.
const std::vector<Marker::Tint>& markerTints() {
    static const std::vector<Marker::Tint> tints{Marker::Tint::white, Marker::Tint::yellow, Marker::Tint::green,
                                                 Marker::Tint::blue,  Marker::Tint::purple, Marker::Tint::red};
    return tints;
}

QString tintHelp(Marker::Tint tint) {
    // The raw name as it stands, not translated.
    QString name = QString::fromUtf8(std::string(json::enumName(tint)));
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

QString markerTimeText(double time, double fps, TimeStyle style) {
    return QString::fromStdString(style == TimeStyle::simple ? Timecode::simple(time) : Timecode::full(time, fps));
}

std::vector<Marker> markersByTime(const std::vector<Marker>& markers) {
    std::vector<Marker> out = markers;
    // The sort is stable, so markers at the same time keep their stored order and rows do not swap
    // places between rebuilds.
    std::stable_sort(out.begin(), out.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    return out;
}

// Grows by one row pitch per marker until kMarkerRowsShown rows, then stays there while the list
// scrolls.
double markerListHeight(std::size_t count) {
    return std::min(static_cast<double>(count) * kMarkerRowPitch, kMarkerRowsShown * kMarkerRowPitch);
}

bool markerListScrolls(std::size_t count) { return count > static_cast<std::size_t>(kMarkerRowsShown); }

// Keeps the anchor at the canvas's edge when the marker is scrolled out of sight: in a canvas 800
// wide, a marker at −50 anchors at 4 and one at 900 at 796. The rectangle starts at that x; it is
// not centred on it.
QRectF markerPopoverAnchor(double markerX, double canvasWidth) {
    return QRectF(std::min(std::max(markerX, 4.0), canvasWidth - 4), 0, 8, 26);
}

}  // namespace timeline

namespace {

// Names the translation context outright, so the helper classes here find their strings under the
// same context as the panel.
QString panelText(const char* english) { return QCoreApplication::translate("MarkerPanel", english); }

QColor strokeTone() { return Theme::ink(Theme::palette().strokeAlpha); }
QColor hoverTone() { return Theme::ink(Theme::palette().hoverAlpha); }

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// HexArgb writes the alpha too (#AARRGGBB), which style sheets accept; the plain name() would make
// translucent tones opaque.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// A round swatch of one tint, ringed when it is the marker's tint.
class TintSwatch : public QWidget {
public:
    static constexpr int kDot = 15;
    // Room for the ring around the dot: the widget is 15 + 2 × 3 = 21 points square.
    static constexpr int kPad = 3;

    TintSwatch(Marker::Tint tint, std::function<bool()> ringed, std::function<void()> action, QWidget* parent)
        : QWidget(parent), tint_(tint), ringed_(std::move(ringed)), action_(std::move(action)) {
        setFixedSize(kDot + 2 * kPad, kDot + 2 * kPad);
        setToolTip(timeline::tintHelp(tint));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(timeline::markerTint(tint_));
        p.drawEllipse(QRectF(kPad, kPad, kDot, kDot));
        // Asked at each paint and not stored, so an update() is enough to move the ring after the
        // marker's tint changes.
        if (ringed_ && ringed_()) {
            // The ring lies inside the padded circle.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withAlpha(Theme::text(), 0.9), 1.5));
            // Inset by half the 1.5-point pen, so the whole stroke stays inside the widget and 1.5
            // points remain between ring and dot.
            p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (clickedInside(*this, *event) && action_) action_();
    }

private:
    Marker::Tint tint_;
    std::function<bool()> ringed_;
    std::function<void()> action_;
};

// The trash button: its whole 22-point frame takes the click.
class TrashButton : public QWidget {
public:
    TrashButton(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action)) {
        setFixedSize(22, 22);
        setToolTip(panelText("Delete Marker"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Glyph::paint(p, QStringLiteral("trash"), QRectF(5, 5, 12, 12), Theme::textDim(), QFont::Medium);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (clickedInside(*this, *event) && action_) action_();
    }

private:
    std::function<void()> action_;
};

QFont monoFont(double points, QFont::Weight weight) {
    QFont f = pointFont(points, weight);
    // The hint guides the font matching to a fixed-width face where no family goes by the name set
    // next.
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    return f;
}

}  // namespace

// ---- a row ---------------------------------------------------------------------------------

MarkerRow::MarkerRow(const Marker& marker, double fps, bool current, std::function<void()> action, QWidget* parent)
    : QWidget(parent), marker_(marker), fps_(fps), current_(current), action_(std::move(action)) {
    setFixedHeight(static_cast<int>(timeline::kMarkerRowHeight));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

// The time is measured first and keeps its full width at the right; the name gets what is left and
// is elided. In a row 200 wide with a time 60 wide, the name starts at 6 + 7 + 9 = 22 and has 200
// − 6 − 60 − 9 − 22 = 103 points.
void MarkerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Hovered and current rows share this fill; the brighter name below is what tells the current
    // one apart.
    if (hovering_ || current_) {
        QPainterPath shape;
        shape.addRoundedRect(r, 5, 5);
        p.fillPath(shape, hoverTone());
    }
    constexpr double pad = 6, spacing = 9, dot = 7;
    p.setPen(Qt::NoPen);
    p.setBrush(timeline::markerTint(marker_.tint));
    p.drawEllipse(QRectF(pad, (r.height() - dot) / 2, dot, dot));

    const QString time = timeline::markerTimeText(marker_.time, fps_, currentTimeStyle(Defaults::shared()));
    const QFont timeFont = monoFont(10.5, QFont::Normal);
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    p.setFont(timeFont);
    p.setPen(Theme::textFaint());
    p.drawText(QRectF(r.width() - pad - timeWidth, 0, timeWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight, time);

    const QFont nameFont = pointFont(12);
    const double nameLeft = pad + dot + spacing;
    const double nameWidth = std::max(0.0, r.width() - pad - timeWidth - spacing - nameLeft);
    const QString name = QFontMetricsF(nameFont).elidedText(QString::fromStdString(marker_.name), Qt::ElideRight, nameWidth);
    p.setFont(nameFont);
    p.setPen(current_ ? Theme::text() : Theme::textDim());
    p.drawText(QRectF(nameLeft, 0, nameWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
}

void MarkerRow::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void MarkerRow::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void MarkerRow::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- the panel -----------------------------------------------------------------------------

MarkerPanel::MarkerPanel(EditorModel& model, const Uuid& id, QWidget* parent)
    : QWidget(parent), model_(&model), id_(id) {
    setFixedWidth(static_cast<int>(timeline::kMarkerPanelWidth));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(12);
    // The panel takes its layout's size hint, so it grows and shrinks as the marker list appears,
    // changes length or goes.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // Header: the title and the marker's time.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(panelText("MARKER"), this);
    QFont titleFont = pointFont(10, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(titleFont);
    time_ = new QLabel(this);
    time_->setFont(monoFont(10.5, QFont::Medium));
    for (QLabel* label : {title, time_}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Theme::textFaint());
        label->setPalette(pal);
    }
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(time_);
    box->addLayout(header);

    // The name field.
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(panelText("Name"));
    name_->setFont(pointFont(12.5, QFont::Medium));
    name_->setFixedHeight(30);
    // The 28 is the two side margins of 14, so the field spans the panel from margin to margin.
    name_->setFixedWidth(static_cast<int>(timeline::kMarkerPanelWidth) - 28);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
                                        " padding: 0 10px; }"
                                        "QLineEdit:focus { border-color: %4; }")
                             .arg(css(Theme::bg()), css(Theme::text()), css(strokeTone()),
                                  css(withAlpha(Theme::text(), 0.85))));
    // textEdited comes only from the user's typing, not from setText(), so filling the field in
    // code never renames a marker. Each keystroke that changes the name goes to the model at once.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!model_) return;
        const std::string name = text.toStdString();
        const auto m = marker();
        if (!m || m->name != name) model_->renameMarker(id_, name);
    });
    // Return only clears the marker being edited in the state; the name has already been stored
    // while typing.
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (model_) model_->state().setEditingMarker(std::nullopt);
    });
    box->addWidget(name_);

    // Tints and the delete button.
    auto* tints = new QHBoxLayout;
    tints->setContentsMargins(0, 0, 0, 0);
    tints->setSpacing(9);
    for (const Marker::Tint tint : timeline::markerTints()) {
        auto* swatch = new TintSwatch(
            tint,
            [this, tint] {
                // Looked up afresh, so the ring follows setId() and outside changes such as undo.
                // With the marker gone no swatch is ringed.
                const auto m = marker();
                return m && m->tint == tint;
            },
            [this, tint] {
                if (!model_) return;
                // A rename still settling becomes its own step first.
                model_->history().commitLive();
                model_->updateMarker(id_, [tint](Marker& m) { m.tint = tint; });
                // Settles the tint straight away, so that a name typed next is not gathered into
                // the same step.
                model_->history().commitLive();
            },
            this);
        swatches_.push_back(swatch);
        tints->addWidget(swatch);
    }
    tints->addStretch(1);
    delete_ = new TrashButton([this] {
        if (model_) model_->deleteMarker(id_);
    }, this);
    tints->addWidget(delete_);
    box->addLayout(tints);

    // The list of every marker, from two on.
    rule_ = new QWidget(this);
    rule_->setFixedHeight(1);
    rule_->setAutoFillBackground(true);
    box->addWidget(rule_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    auto* rowsHolder = new QWidget(scroll_);
    rowsBox_ = new QVBoxLayout(rowsHolder);
    rowsBox_->setContentsMargins(0, 0, 0, 0);
    rowsBox_->setSpacing(2);
    // This stretch must stay the last item: rebuildList() removes items until only it is left and
    // inserts the rows before it. It also keeps the rows packed at the top.
    rowsBox_->addStretch(1);
    // Set only once the holder has its layout, as QScrollArea requires for the contents to be
    // sized and shown properly.
    scroll_->setWidget(rowsHolder);
    // A slim scroller in the look's ink, as the panel's other lines.
    scroll_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 7px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(css(Theme::ink(0.3))));
    // The list lies on the panel's own colour.
    for (QWidget* w : {static_cast<QWidget*>(scroll_), scroll_->viewport(), rowsHolder}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Theme::panel());
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    box->addWidget(scroll_);

    // Any project change refreshes the panel, its own edits included. With the panel as context
    // object, the connection ends when the panel is destroyed.
    connect(&model.history(), &DocumentHistory::projectChanged, this, [this] { refresh(); });
    name_->setText(marker() ? QString::fromStdString(marker()->name) : QString());
    refresh();
}

// Returns a copy, so the result stays valid through later edits. It is empty when the model is
// gone, the project has no markers or this one was deleted, and callers have to allow for that.
std::optional<Marker> MarkerPanel::marker() const {
    if (!model_ || !model_->project().markers) return std::nullopt;
    for (const Marker& m : *model_->project().markers)
        if (m.id == id_) return m;
    return std::nullopt;
}

// Turns an open panel to another marker. The id is set first because marker() and the row
// highlight in refresh() go by it.
void MarkerPanel::setId(const Uuid& id) {
    id_ = id;
    const auto m = marker();
    name_->setText(m ? QString::fromStdString(m->name) : QString());
    refresh();
}

QString MarkerPanel::timeText() const { return time_->text(); }

// isVisibleTo() tells whether the list would show with the panel, so the answer also holds before
// the panel itself is on screen; isVisible() would be false until then.
QScrollArea* MarkerPanel::list() const { return scroll_->isVisibleTo(this) ? scroll_ : nullptr; }

std::vector<MarkerRow*> MarkerPanel::rows() const {
    std::vector<MarkerRow*> out;
    // The closing stretch has no widget and fails the cast. Rows awaiting deletion have already
    // left the layout, so they are not returned.
    for (int i = 0; i < rowsBox_->count(); ++i)
        if (auto* row = qobject_cast<MarkerRow*>(rowsBox_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

// Leaves the name field alone: it runs after each keystroke's rename, and setting the text there
// would throw the cursor to the end. Only the constructor and setId() fill that field.
void MarkerPanel::refresh() {
    if (!model_) return;
    const auto m = marker();
    time_->setText(m ? timeline::markerTimeText(m->time, model_->project().fps, currentTimeStyle(Defaults::shared()))
                     : QString());
    for (QWidget* swatch : swatches_) swatch->update();
    QPalette pal = rule_->palette();
    pal.setColor(QPalette::Window, strokeTone());
    rule_->setPalette(pal);
    rebuildList();
}

void MarkerPanel::rebuildList() {
    // Rows go later: one of them may be handling the click that got here.
    while (rowsBox_->count() > 1) {
        QLayoutItem* item = rowsBox_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Out of the layout the row is still a child of the holder and would go on being drawn
            // until its deferred deletion.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting it frees the layout item only, not
        // the row widget it refers to.
        delete item;
    }
    const std::vector<Marker> markers = model_->project().markerList();
    const bool shown = markers.size() >= timeline::kMarkerListMinimum;
    rule_->setVisible(shown);
    scroll_->setVisible(shown);
    // The old rows are already gone by now, so a hidden list holds none.
    if (!shown) return;
    const double fps = model_->project().fps;
    int at = 0;
    for (const Marker& m : timeline::markersByTime(markers)) {
        // The row's action holds a guarded pointer to the model and its own copy of the marker,
        // and nothing of the panel. The copied time stays current because each project change
        // builds new rows.
        QPointer<EditorModel> model = model_;
        auto* row = new MarkerRow(m, fps, m.id == id_, [model, m] {
            if (!model) return;
            model->transport().seek(m.time);
            model->state().setEditingMarker(m.id);
        }, rowsBox_->parentWidget());
        rowsBox_->insertWidget(at++, row);
    }
    scroll_->setFixedHeight(static_cast<int>(timeline::markerListHeight(markers.size())));
    // The bar goes by the number of markers, not by measured overflow, so the height cut to whole
    // points above cannot bring up a scroll bar for a list that fits.
    scroll_->setVerticalScrollBarPolicy(timeline::markerListScrolls(markers.size()) ? Qt::ScrollBarAlwaysOn
                                                                                     : Qt::ScrollBarAlwaysOff);
}

void MarkerPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
}

// Typing goes to the name as soon as the panel appears. Turning an open panel to another marker
// sends no show event, so the focus then stays where it is.
void MarkerPanel::showEvent(QShowEvent*) { name_->setFocus(Qt::PopupFocusReason); }

// ---- the popover ---------------------------------------------------------------------------

MarkerPopover::MarkerPopover(EditorModel& model, const Uuid& id, std::function<void()> closed, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), closed_(std::move(closed)) {
    // close() also destroys the popover, so whoever keeps a pointer to it needs a guarded one or
    // has to drop it in the closed callback.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSizeConstraint(QLayout::SetFixedSize);
    panel_ = new MarkerPanel(model, id, this);
    box->addWidget(panel_);
}

// Centres the popover above the anchor and then fits it to the screen. With an anchor at left 396,
// width 8 and top 500, and a popover of 260 × 120, the centre is 399 and the popover goes to (269,
// 380).
void MarkerPopover::place(const QRect& anchor) {
    // The layout has to settle first: the popover may not have been shown yet, or its list may
    // just have changed length.
    adjustSize();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    QPoint at(anchor.center().x() - size.width() / 2, anchor.top() - size.height());
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Below the flag when there is no room above it.
        if (at.y() < area.top()) at.setY(anchor.bottom() + 1);
        // QRect::right() is the last column inside, hence the + 1: on an area from 0 to 1919, a
        // width of 260 may start at 1660 at most. The max() keeps the bounds in order for clamp()
        // when the popover is wider than the screen, and its left edge then wins.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    }
    move(at);
}

// Each way of closing passes through here: Escape, a click outside the popup, or close() from the
// canvas. told_ limits the callback to one call, however often the widget is hidden.
void MarkerPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (told_) return;
    told_ = true;
    if (closed_) closed_();
}

void MarkerPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---- the canvas's side ---------------------------------------------------------------------

QWidget* TimelineCanvas::markerPopover() const { return markerPopover_.data(); }

// Without an id, closes the popover; with one, turns a visible popover to that marker or makes a
// new one. An unknown id or a hidden canvas changes nothing, and a popover already open stays as
// it is.
void TimelineCanvas::showMarkerPanel(const std::optional<Uuid>& id) {
    auto* popover = qobject_cast<MarkerPopover*>(markerPopover_.data());
    if (!id) {
        if (popover) popover->close();
        return;
    }
    const std::vector<Marker> markers = model_.project().markerList();
    const auto m = std::find_if(markers.begin(), markers.end(), [&id](const Marker& k) { return k.id == *id; });
    if (m == markers.end() || !isVisible()) return;
    const QRectF anchor = timeline::markerPopoverAnchor(x(m->time), width());
    const QRect global(mapToGlobal(anchor.topLeft().toPoint()), anchor.size().toSize());
    if (popover && popover->isVisible()) {
        popover->panel().setId(*id);
        popover->place(global);
        return;
    }
    // The popover is a child of the canvas and may be hidden while the canvas is being torn down,
    // so the callback checks that the canvas still exists.
    QPointer<TimelineCanvas> self(this);
    popover = new MarkerPopover(model_, *id, [self] {
        if (self) self->markerPopoverClosed();
    }, this);
    markerPopover_ = popover;
    popover->place(global);
    popover->show();
}

void TimelineCanvas::markerPopoverClosed() {
    // Cleared before the state changes below, so that a call to showMarkerPanel() set off by that
    // change finds no popover left to close.
    markerPopover_ = nullptr;
    // Already empty when the popover closed because editing ended; the check avoids setting it a
    // second time.
    if (model_.state().editingMarker()) model_.state().setEditingMarker(std::nullopt);
    // Takes the focus back only while the application is active; otherwise closing the popover by
    // switching to another program would pull this window in front of it.
    if (!window() || QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

}  // namespace qf
