/*
 * Places the project's picture inside the viewer, centred or scrolling, and stacks the layers
 * drawn over it. Model signals lead into two passes that can be repeated at any time: placePicture
 * sizes the box, and refreshLayers decides which layers show and in what order. A resized box
 * calls layoutLayers, which stretches the layers over it. Drags on the box arrive as moveChanged
 * with the distance since the press, become live edits in the model's history, and are committed
 * by moveEnded. The start of a drag is kept in moveStart_ and two axis flags, which have to stay
 * unchanged until the drag ends.
 */
#include "editor/document_history.h"
#include "ui/viewer/preview_view.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_anchors.h"
#include "magic/magic_state.h"
#include "media/source_preview_state.h"
#include "ui/viewer/mask_handles.h"
#include "ui/viewer/pickers.h"
#include "ui/viewer/preview_surface.h"

namespace qf::viewer {

namespace {

// The scroll view's content: the picture box somewhere on it, outlined by a
// faint line half a point outside the picture.
class Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent) {}
    // Null until the view has made the picture box; nothing is outlined before that. The box is a
    // child of this canvas, so its geometry is already in the canvas's coordinates.
    QWidget* box = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!box) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::ink(0.05), 1));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so moving the path out by half a pixel fills the ring
        // just outside the box. With the box's left edge at 10, the path runs at 9.5 and covers 9
        // to 10. A line inside would be hidden under the box.
        p.drawRect(QRectF(box->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
};

}  // namespace

// ---- picture box ---------------------------------------------------------------------------------

PictureBox::PictureBox(PreviewView& view, QWidget* parent) : QWidget(parent), view_(view) {}

// The layers are plain children with no Qt layout, so they follow the box's size from here.
void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_.layoutLayers();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // Ignoring the event passes other buttons on to the parent widget and leaves pressAt_ empty,
    // so no drag can start from them.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressAt_ = event->position();
    dragging_ = false;
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF t = event->position() - *pressAt_;
    // The threshold applies only until the drag has begun. After that, short distances count too,
    // so the picture can be brought back to where it started.
    if (!dragging_ && std::hypot(t.x(), t.y()) < PreviewView::kMoveMinDistance) return;
    dragging_ = true;
    view_.moveChanged(t);
}

// A press that never passed the threshold is a plain click and commits nothing.
void PictureBox::mouseReleaseEvent(QMouseEvent*) {
    if (dragging_) view_.moveEnded();
    pressAt_.reset();
    dragging_ = false;
}

// ---- the view ----------------------------------------------------------------------------------------

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    setObjectName("viewer");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    area_ = new QWidget(this);
    area_->setObjectName("pictureArea");
    // The layout can resize the area while the view keeps its size, for instance when the
    // transport slot grows, so the area's own resizes are watched as well.
    area_->installEventFilter(this);
    area_->setMinimumSize(1, 1);
    root->addWidget(area_, 1);

    scroller_ = new QScrollArea(area_);
    scroller_->setFrameShape(QFrame::NoFrame);
    // placePicture sizes the canvas itself; a resizable scroll area would override that size.
    scroller_->setWidgetResizable(false);
    scroller_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The viewer's own background shows around the picture.
    QPalette clear = scroller_->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    scroller_->setPalette(clear);
    scroller_->setAutoFillBackground(false);
    scroller_->viewport()->setPalette(clear);
    scroller_->viewport()->setAutoFillBackground(false);
    auto* canvas = new Canvas(scroller_);
    canvas->setPalette(clear);
    canvas->setAutoFillBackground(false);
    canvas_ = canvas;
    scroller_->setWidget(canvas_);

    box_ = new PictureBox(*this, canvas_);
    box_->setObjectName("picture");
    canvas->box = box_;
    // Starts without a model; setModel hands it one. It is the box's first child and so lies at
    // the bottom of the stack.
    surface_ = new PreviewSurface(nullptr, box_);
    handles_ = new MaskHandles(box_);
    handles_->hide();
    // The agents' cursors aim at the picture.
    new MagicAnchor(QStringLiteral("viewer"), box_);

    transportHost_ = new QWidget(this);
    transportHost_->setObjectName("transportSlot");
    transportSlot_ = new QVBoxLayout(transportHost_);
    transportSlot_->setContentsMargins(0, 0, 0, 0);
    transportSlot_->setSpacing(0);
    root->addWidget(transportHost_, 0);

    installViewerParts(*this);
    // While Magic works the viewer is its stage: no invitation to drop media over it.
    connect(&MagicState::shared(), &MagicState::stageChanged, this, [this] { refreshLayers(); });
    // Comes last because placing the box reaches the scroller and canvas, and layoutLayers uses
    // surface_ and handles_ without a check. With no model yet, the box takes the shape of a 1920
    // by 1080 picture.
    placePicture();
}

PreviewView::~PreviewView() {
    // QObject's destructor would drop these connections too, but only after this class's members
    // are gone. Ending them here keeps a late signal from running a lambda on a partly destroyed
    // view.
    for (const auto& c : watch_) QObject::disconnect(c);
}

void PreviewView::setModel(EditorModel* model) {
    if (model_ == model) return;
    if (model_) model_->history().commitLive();  // a drag in flight ends with the tab
    moveStart_.reset();
    model_ = model;
    surface_->setModel(model);
    watchModel();
    placePicture();
    refreshLayers();
    update();
    emit modelChanged();
}

// Starts from an empty list each time, so that signals from the previous tab's model no longer
// move this view. Without a model nothing is watched.
void PreviewView::watchModel() {
    for (const auto& c : watch_) QObject::disconnect(c);
    watch_.clear();
    EditorModel* m = model_;
    if (!m) return;
    watch_.push_back(connect(&m->history(), &DocumentHistory::projectChanged, this, [this] {
        placePicture();
        refreshLayers();
    }));
    watch_.push_back(connect(&m->transport(), &Transport::isPlayingChanged, this, [this] { refreshLayers(); }));
    for (auto signal :
         {&EditorState::selectionChanged, &EditorState::balancingChanged, &EditorState::subjectPickingChanged})
        watch_.push_back(connect(&m->state(), signal, this, [this] { refreshLayers(); }));
    // This state only changes the background colour, so a repaint is enough.
    watch_.push_back(connect(&m->state(), &EditorState::viewerOnlyChanged, this, [this] { update(); }));
    watch_.push_back(
        connect(&m->library().sourcePreview(), &SourcePreviewState::currentChanged, this, [this] { refreshLayers(); }));
    // The handles follow the transform in force at the playhead.
    watch_.push_back(connect(&m->transport().clock(), &Clock::frameChanged, this, [this] {
        if (handles_->isVisible()) handles_->update();
    }));
}

void PreviewView::setZoom(std::optional<double> zoom) {
    // Setting the same zoom again emits nothing, so a listener that writes the value back cannot
    // loop. None is a value of its own and differs from any number.
    if (zoom_ == zoom) return;
    zoom_ = zoom;
    placePicture();
    emit zoomChanged();
}

void PreviewView::setPromptLayer(QWidget* layer) {
    // The view owns the layer it is given: a replaced one is deleted later, the same one is kept,
    // and null removes it. Giving a widget a new parent hides it in Qt, so refreshLayers has to
    // run afterwards to show it again.
    if (prompt_ && prompt_ != layer) prompt_->deleteLater();
    prompt_ = layer;
    if (layer) layer->setParent(box_);
    layoutLayers();
    refreshLayers();
}

void PreviewView::setSourceFrameLayer(QWidget* layer) {
    if (sourceFrame_ && sourceFrame_ != layer) sourceFrame_->deleteLater();
    sourceFrame_ = layer;
    if (layer) layer->setParent(box_);
    layoutLayers();
    refreshLayers();
}

double PreviewView::backingScale() const {
    if (backingScale_) return *backingScale_;
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->devicePixelRatio();
    return 2;
}

void PreviewView::placePicture() {
    const QSize canvasWas = canvas_->size();
    const QRect boxWas = box_->geometry();
    const QRect inner = area_->rect().adjusted(kInset, kInset, -kInset, 0);
    // An area narrower than its two insets would give a negative width, so both sides stop at
    // zero.
    const QSizeF room(std::max(inner.width(), 0), std::max(inner.height(), 0));
    scroller_->setGeometry(QRect(inner.topLeft(), room.toSize()));
    int pw = 1920, ph = 1080;
    if (model_) {
        pw = model_->project().width;
        ph = model_->project().height;
    }
    const QSizeF picture = pictureSize(room, pw, ph, zoom_, backingScale());
    const QSize box(static_cast<int>(std::lround(picture.width())), static_cast<int>(std::lround(picture.height())));
    if (!pictureScrolls(picture, room)) {
        scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas_->resize(room.toSize());
        // Centres on both axes, rounded to whole pixels. A room of 1000 by 700 with a box of 1000
        // by 563 puts the box at 0, 69, from 68.5.
        box_->setGeometry(QRect(QPoint(static_cast<int>(std::lround((room.width() - box.width()) / 2)),
                                       static_cast<int>(std::lround((room.height() - box.height()) / 2))),
                                box));
    } else {
        // Larger than the area: scrollable both ways, centred on an axis
        // where it is smaller.
        scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Both bars are forced on, so their thickness comes off both sides whichever axis
        // overflows.
        const QSize viewport(std::max(0, room.toSize().width() - scroller_->verticalScrollBar()->sizeHint().width()),
                             std::max(0, room.toSize().height() - scroller_->horizontalScrollBar()->sizeHint().height()));
        // The canvas is never smaller than the viewport, which leaves room to centre the short
        // axis. With a viewport of 785 by 585 and a box of 1600 by 400, the canvas is 1600 by 585
        // and the box sits at 0, 92.
        const QSize content(std::max(viewport.width(), box.width()), std::max(viewport.height(), box.height()));
        canvas_->resize(content);
        box_->setGeometry(QRect(QPoint((content.width() - box.width()) / 2, (content.height() - box.height()) / 2), box));
    }
    // The canvas draws the picture's outline only: it is drawn again when
    // the picture moves or the canvas changes size, not on every change of
    // the project (each file of an import is one), which would repaint the
    // whole picture area and everything over it.
    if (canvas_->size() != canvasWas || box_->geometry() != boxWas) canvas_->update();
}

void PreviewView::layoutLayers() {
    const QRect all = box_->rect();
    surface_->setGeometry(all);
    handles_->setGeometry(all);
    if (prompt_) prompt_->setGeometry(all);
    if (sourceFrame_) sourceFrame_->setGeometry(all);
    if (balancePicker_) balancePicker_->setGeometry(all);
    if (subjectPicker_) subjectPicker_->setGeometry(all);
}

void PreviewView::refreshLayers() {
    EditorModel* m = model_;
    const bool previewing = m && m->library().sourcePreview().current().has_value();
    const bool magicWorking = MagicState::shared().stage().has_value();
    if (prompt_) prompt_->setVisible(m && m->project().clips.empty() && !previewing && !magicWorking);
    if (sourceFrame_) sourceFrame_->setVisible(previewing);

    std::optional<Clip> handled;
    // Handles appear only while paused, with no source preview, and for a mask that is on and has
    // no subject. The clip is held as a copy for the calls below.
    if (m && !m->transport().isPlaying() && !previewing) {
        if (auto t = target(m->project(), m->state().selection());
            t && t->isTransformable() && t->mask && t->mask->on && !t->mask->subject)
            handled = std::move(t);
    }
    if (handled) {
        // Runs on each refresh, even when the handles already show, so that they get the mask as
        // last edited.
        handles_->setTarget(m, *handled, *handled->mask);
        handles_->show();
    } else {
        handles_->hide();
    }

    const bool balance = m && m->state().balancing().has_value();
    const bool subject = m && m->state().subjectPicking().has_value();
    // A picker lives as long as its mode. It is made only when absent, so repeated refreshes keep
    // the same widget and any press in progress on it.
    if (balance && !balancePicker_) {
        balancePicker_ = new BalancePicker(*m, box_);
        balancePicker_->show();
    } else if (!balance && balancePicker_) {
        // The mode can end from within the picker's own mouse handling, where deleting it at once
        // would destroy an object still in use. Hiding it removes it from view immediately, and
        // clearing the pointer keeps layoutLayers away from it.
        balancePicker_->deleteLater();
        balancePicker_->hide();
        balancePicker_ = nullptr;
    }
    if (subject && !subjectPicker_) {
        subjectPicker_ = new SubjectPicker(*m, box_);
        subjectPicker_->show();
    } else if (!subject && subjectPicker_) {
        subjectPicker_->deleteLater();
        subjectPicker_->hide();
        subjectPicker_ = nullptr;
    }
    // Bottom to top: surface, prompt, hover frame, handles, pickers. A raise
    // repaints the layer and what lies under it, so the layers are stacked
    // again only when they are out of that order (a picker just made, say).
    std::vector<QWidget*> above;
    for (QWidget* w : {static_cast<QWidget*>(prompt_.data()), static_cast<QWidget*>(sourceFrame_.data()),
                       static_cast<QWidget*>(handles_), static_cast<QWidget*>(balancePicker_),
                       static_cast<QWidget*>(subjectPicker_)})
        if (w) above.push_back(w);
    if (!layersInOrder(above)) {
        // Raising the layers in list order leaves the last one on top. Any other child of the box
        // ends up between the surface and these.
        surface_->lower();
        for (QWidget* w : above) w->raise();
    }
    // A picker made above has no size yet, and the box may not be resized for a long time.
    layoutLayers();
}

// Relies on Qt keeping a widget's children in stacking order, bottom first. The surface must be
// first and the given layers must be the last ones; others may lie between. For prompt and
// handles, surface, other, prompt, handles is in order, while surface, prompt, other, handles is
// not.
bool PreviewView::layersInOrder(const std::vector<QWidget*>& above) const {
    std::vector<QWidget*> stacked;
    for (QObject* child : box_->children())
        if (child->isWidgetType()) stacked.push_back(static_cast<QWidget*>(child));
    // The size test also keeps the iterator below from stepping back past the start of the list.
    if (stacked.empty() || stacked.front() != surface_ || stacked.size() < above.size() + 1) return false;
    return std::equal(above.begin(), above.end(), stacked.end() - static_cast<std::ptrdiff_t>(above.size()));
}

// The translation is the whole distance since the press, and each call works from the stored
// start, so lost or repeated mouse events add no error. The clip is looked up afresh each time;
// with no target the call does nothing.
void PreviewView::moveChanged(QPointF translation) {
    EditorModel* m = model_;
    if (!m) return;
    const auto clip = target(m->project(), m->state().selection());
    if (!clip) return;
    const double w = box_->width(), h = box_->height();
    const double dx = translation.x(), dy = translation.y();
    const Uuid id = clip->id;

    if (clip->kind == ClipKind::text) {
        // Taken once, before the first live edit; from then on the clip already holds the moved
        // position, and adding the translation to that would count it twice.
        if (!moveStart_) moveStart_ = QPointF(clip->text.x, clip->text.y);
        const QPointF at = movedTitle(*moveStart_, dx, dy, w, h);
        // The edit carries the id and finds the clip in the project it is given, leaving that
        // project unchanged if the clip is not there.
        m->history().live(false, [id, at](Project& p) {
            const auto& list = p.clips.get();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].id != id) continue;
                Clip& c = p.clips.at(i);
                c.text.x = at.x();
                c.text.y = at.y();
                return;
            }
        });
        return;
    }
    if (!clip->isTransformable()) return;
    const ClipTransform t = clip->transform.value_or(ClipTransform{});
    if (!moveStart_) {
        // Whether an axis edits the start of its move depends on the playhead, so it is decided
        // once and kept for the whole drag.
        const MoveStart start = viewer::moveStart(*clip, m->transport().playhead());
        moveEditsX_ = start.editsXStart;
        moveEditsY_ = start.editsYStart;
        // Skipped as soon as one axis edits its start. Otherwise one state is shown: a zoom comes
        // before a horizontal move, and that before a vertical one.
        if (!moveEditsX_ && !moveEditsY_) {
            // Show the state being edited: where the zoom or pan is complete.
            if (t.zoom) {
                m->showZoomed(id);
            } else if (t.xMove) {
                m->showAxisTarget(id, EditorModel::TransformAxis::x);
            } else if (t.yMove) {
                m->showAxisTarget(id, EditorModel::TransformAxis::y);
            }
        }
        moveStart_ = start.point;
    }
    const QPointF next =
        movedOffset(*moveStart_, dx, dy, t.scale, w, h, m->project().width, m->project().height);
    const bool editsX = moveEditsX_, editsY = moveEditsY_;
    // Each axis is written on its own. With next at 30, 12, editsX set and editsY clear, a clip
    // with a horizontal move gets 30 as that move's start, and 12 as its plain y offset.
    m->history().live(false, setTransform(id, [next, editsX, editsY](ClipTransform& tr) {
        if (editsX && tr.xMove) {
            tr.xMove->from = next.x();
        } else {
            tr.x = next.x();
        }
        if (editsY && tr.yMove) {
            tr.yMove->from = next.y();
        } else {
            tr.y = next.y();
        }
    }));
}

// Forgetting the start makes the next drag read its own from the clip; a start left behind would
// make the picture jump.
void PreviewView::moveEnded() {
    moveStart_.reset();
    moveEditsX_ = false;
    moveEditsY_ = false;
    if (model_) model_->history().commitLive();
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Shows all around the picture, since the scroll area and the canvas are transparent.
    p.fillRect(rect(), model_ && model_->state().viewerOnly() ? QColor(Qt::black) : Theme::bg());
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePicture();
}

bool PreviewView::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends the resize event once the new geometry is set, so placePicture already reads the
    // new size. The event still goes on to the area.
    if (watched == area_ && event->type() == QEvent::Resize) placePicture();
    return QWidget::eventFilter(watched, event);
}

}  // namespace qf::viewer
