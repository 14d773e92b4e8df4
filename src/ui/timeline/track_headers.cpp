/*
 * Turns a project and the timeline's scroll state into a column of child widgets.
 * TrackColumn::layout works out plain rectangles for what is on screen, and TrackHeaders::relayout
 * matches the widgets to them, reusing those that stay, creating new ones and retiring the rest.
 * Project changes, resizes and changes of row height or vertical scroll all lead into relayout,
 * which records the row height and scroll it used so that viewChanged can skip repeats. Clicks and
 * menu actions go the other way: the widgets call the EditorModel and leave the column's own
 * widgets alone.
 */
#include "editor/document_history.h"
#include "ui/timeline/track_headers.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "editor/editor_state.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/timeline_layout.h"
#include "editor/timeline_view_state.h"
#include "model/project.h"
#include "ui/timeline/action_item.h"
#include "ui/timeline/track_header.h"

namespace qf {

namespace TrackColumn {

Layout layout(const Project& project, double rowHeight, double scrollY, double height) {
    Layout out;
    const TimelineLayout rows(project, rowHeight);
    // Content y 0 sits just under the ruler band: with a scroll of 40, a row at content y 100
    // lands at 26 + 100 - 40 = 86.
    const auto columnY = [scrollY](double contentY) { return kRuler + contentY - scrollY; };
    // An element must show at least part of itself below the column's top and start above the
    // bottom margin. In a column 300 high a top of 295 fits and 296 does not. Rows partly or
    // wholly behind the ruler band still count; the corner widget covers them.
    const auto fits = [height](double top, double h) { return top < height - kBottomMargin && top + h > 0; };
    for (const TimelineLayout::Row& row : rows.rows) {
        const double top = columnY(row.y);
        if (!fits(top, row.height)) continue;
        const bool video = row.track.kind == TrackKind::video;
        const std::size_t count = video ? project.videoTracks.size() : project.audioTracks.size();
        // The label follows the row's index, so it can change when tracks are added or removed,
        // while the track id does not. The last track of its kind gets canDelete false.
        out.headers.push_back({row.track, QStringLiteral("%1%2").arg(video ? 'V' : 'A').arg(row.index + 1), count > 1,
                               QRectF(0, top, kWidth, row.height), top + row.height / 2 < height});
    }
    // A caption frame is only produced when project.captions holds a value; relayout relies on
    // this when it dereferences it.
    if (rows.captionY && project.captions) {
        const double top = columnY(*rows.captionY);
        if (fits(top, kCaptionHeight)) out.caption = QRectF(0, top, kWidth, kCaptionHeight);
    }
    const double videoTop = columnY(rows.videoZoneY);
    if (fits(videoTop, kRuler)) out.videoStrip = QRectF(0, videoTop, kWidth, kRuler);
    const double audioTop = columnY(rows.audioZoneY);
    if (fits(audioTop, kRuler)) out.audioStrip = QRectF(0, audioTop, kWidth, kRuler);
    return out;
}

}  // namespace TrackColumn

namespace {

QString translated(const char* context, const QString& english) {
    return QCoreApplication::translate(context, english.toUtf8());
}

QFont monoFont(double points, QFont::Weight weight) {
    QFont f = pointFont(points, weight);
    f.setFamilies({QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Whole-pixel frame of an element whose edges are at fractional positions,
// so neighbours share their edges exactly.
QRect pixelFrame(const QRectF& frame) {
    // Both edges are floored and the height taken from the difference: rows at 10.4–40.4 and
    // 40.4–70.4 become 10–40 and 40–70, with no gap or overlap. floor also keeps this true above
    // the top edge, where a plain cast would round -3.5 to -3 instead of -4.
    const int top = static_cast<int>(std::floor(frame.top()));
    const int bottom = static_cast<int>(std::floor(frame.bottom()));
    return QRect(static_cast<int>(frame.left()), top, static_cast<int>(frame.width()), std::max(bottom - top, 1));
}

void paintBottomLine(QPainter& p, const QWidget& w) {
    p.fillRect(QRectF(0, w.height() - 1, w.width(), 1), Theme::ink(Theme::palette().strokeAlpha));
}

}  // namespace

// ---- CaptionHeader --------------------------------------------------------------------------

CaptionHeader::CaptionHeader(EditorModel& model, const CaptionTrack& track, QWidget* parent)
    : QWidget(parent), model_(model), track_(track) {
    setFixedSize(static_cast<int>(TrackColumn::kWidth), static_cast<int>(TrackColumn::kCaptionHeight));
    setToolTip(translated("CaptionHeader", QStringLiteral("Captions: click for their style")));
    // The callback reads track_.hidden when the key is pressed, so it follows every later setTrack
    // without being rebuilt.
    eye_ = new MiniKey(QStringLiteral("eye"), false, QStringLiteral("Hide Captions"),
                       [this] { model_.setCaptionsHidden(!track_.hidden); }, this);
    // 12 in, the 24-point name slot, 3 apart; centred in the 30-point row.
    eye_->move(12 + 24 + 3, (height() - MiniKey::kSide) / 2);
    connect(&model_.state(), &EditorState::captionsFocusedChanged, this, qOverload<>(&QWidget::update));
    connect(&model_.state(), &EditorState::captionSelectionChanged, this, qOverload<>(&QWidget::update));
    // Needs eye_ to exist already; it corrects the key's icon and tooltip when the track starts
    // out hidden.
    refresh();
}

void CaptionHeader::setTrack(const CaptionTrack& track) {
    track_ = track;
    refresh();
}

void CaptionHeader::refresh() {
    eye_->set(track_.hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"), track_.hidden,
              track_.hidden ? QStringLiteral("Show Captions") : QStringLiteral("Hide Captions"));
    update();
}

bool CaptionHeader::emphasised() const {
    return model_.state().captionsFocused() || !model_.state().captionSelection().empty();
}

void CaptionHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    p.setFont(monoFont(11.5, QFont::DemiBold));
    p.setPen(track_.hidden ? Theme::textFaint() : Theme::text());
    p.drawText(QRectF(12, 0, 24, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("C1"));
    p.setFont(pointFont(10.5, QFont::Medium));
    p.setPen(emphasised() ? Theme::text() : Theme::textDim());
    // QRect::right() is the last pixel inside the key, so + 1 gives its true edge before the gaps
    // are added.
    const double x = eye_->geometry().right() + 1 + 3 + 4;
    p.drawText(QRectF(x, 0, width() - 6 - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
               translated("CaptionHeader", QStringLiteral("Captions")));
    paintBottomLine(p, *this);
}

void CaptionHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (clickedInside(*this, *event)) model_.focusCaptions();
}

QMenu* CaptionHeader::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The actions capture the model and the hidden flag by value, not this header, so they don't
    // depend on the header while they change the project. The flag is the one the menu text was
    // built from.
    EditorModel* m = &model_;
    const bool hidden = track_.hidden;
    menu->addAction(new ActionItem(hidden ? "Show Captions" : "Hide Captions", true, false,
                                   [m, hidden] { m->setCaptionsHidden(!hidden); }, menu));
    menu->addSeparator();
    menu->addAction(new ActionItem("Delete Caption Track", true, false,
                                   [m] {
                                       // The selection is emptied before the track goes, so it
                                       // does not go on naming captions of a removed track.
                                       m->state().setCaptionSelection({});
                                       m->removeCaptionTrack();
                                   },
                                   menu));
    return menu;
}

void CaptionHeader::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // popup returns at once, so the menu has to outlive this function. Without this attribute each
    // right click would leave another closed menu among the header's children.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- AddTrackButton -------------------------------------------------------------------------

AddTrackButton::AddTrackButton(QString label, std::function<void()> action, QWidget* parent)
    : HoverArea(parent), label_(std::move(label)), action_(std::move(action)) {
    setFixedSize(static_cast<int>(TrackColumn::kWidth), static_cast<int>(TrackColumn::kRuler));
    setToolTip(translated("AddTrackButton", QStringLiteral("Add %1 Track"))
                   .arg(translated("AddTrackButton", label_)));
}

void AddTrackButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::ink(Theme::palette().hoverAlpha * hoverLevel()));
    const QColor ink = mixColor(Theme::textFaint(), Theme::text(), hoverLevel());
    const double plus = 9;
    Glyph::paint(p, QStringLiteral("plus"), QRectF(12, (height() - plus) / 2, plus, plus), ink, QFont::Bold);
    p.setFont(pointFont(10, QFont::Medium));
    p.setPen(ink);
    const double x = 12 + plus + 5;
    p.drawText(QRectF(x, 0, width() - 12 - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
               translated("AddTrackButton", label_));
}

void AddTrackButton::mouseReleaseEvent(QMouseEvent* event) {
    // An empty action is allowed and ignored; calling an empty std::function would throw.
    if (clickedInside(*this, *event) && action_) action_();
}

// ---- the ruler corner ----------------------------------------------------------------------------

class TrackHeaders::RulerCorner : public QWidget {
public:
    explicit RulerCorner(QWidget* parent) : QWidget(parent) {
        setFixedSize(static_cast<int>(TrackColumn::kWidth), static_cast<int>(TrackColumn::kRuler));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Fills its whole area, so headers scrolled up under the ruler band don't show through it.
        // As the topmost child there it also keeps clicks from reaching them.
        p.fillRect(rect(), Theme::panel());
        paintBottomLine(p, *this);
    }
};

// ---- TrackHeaders ------------------------------------------------------------------------------

TrackHeaders::TrackHeaders(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedWidth(static_cast<int>(TrackColumn::kWidth));
    // Must exist before the first relayout, which puts it on the stack and may raise it.
    corner_ = new RulerCorner(this);
    corner_->move(0, 0);
    connect(&model_.history(), &DocumentHistory::projectChanged, this, &TrackHeaders::relayout);
    connect(&model_.view(), &TimelineViewState::changed, this, &TrackHeaders::viewChanged);
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, &TrackHeaders::restyle);
    relayout();
}

QSize TrackHeaders::sizeHint() const { return {static_cast<int>(TrackColumn::kWidth), 200}; }

// Null for a track that is scrolled out of view as well as for an unknown id, since relayout drops
// headers that are not shown.
TrackHeader* TrackHeaders::headerFor(const Uuid& track) const {
    auto it = headers_.find(track);
    return it == headers_.end() ? nullptr : it->second;
}

std::vector<TrackHeader*> TrackHeaders::headers() const {
    std::vector<TrackHeader*> out;
    for (const auto& [id, header] : headers_) out.push_back(header);
    // The map is ordered by id, which says nothing about position, so the headers are sorted from
    // top to bottom.
    std::sort(out.begin(), out.end(), [](TrackHeader* a, TrackHeader* b) { return a->y() < b->y(); });
    return out;
}

// Qt keeps child widgets in stacking order, the last one on top. Only relative order counts, so
// other children may stand between. With children [corner, header] and order [header, corner] the
// indexes are 1 then 0, which gives false. A widget that is not a child has index -1 and also
// gives false.
bool TrackHeaders::stackedInOrder(const QWidget& parent, const std::vector<QWidget*>& order) {
    const QObjectList& children = parent.children();
    qsizetype at = -1;
    for (QWidget* w : order) {
        const qsizetype i = children.indexOf(w);
        if (i <= at) return false;
        at = i;
    }
    return true;
}

// Accepts null. The element stays a child until the deferred delete runs, so the caller must drop
// its own pointer straight away, as relayout does.
void TrackHeaders::retire(QWidget* element) {
    if (!element) return;
    element->hide();
    element->deleteLater();
}

void TrackHeaders::viewChanged() {
    const TimelineViewState& view = model_.view();
    // Exact comparison is enough, because the laid values are plain copies of what the view
    // returned at the last relayout. Height needs no check here, since resizeEvent lays out by
    // itself.
    if (view.rowHeight() == laidRowHeight_ && view.scrollY() == laidScrollY_) return;
    relayout();
}

void TrackHeaders::relayout() {
    const Project& project = model_.project();
    const TimelineViewState& view = model_.view();
    laidRowHeight_ = view.rowHeight();
    laidScrollY_ = view.scrollY();
    const TrackColumn::Layout layout = TrackColumn::layout(project, view.rowHeight(), view.scrollY(), height());

    // Track headers, kept by track id so a header keeps its state (a drag
    // of its level pill, say) while the project changes under it.
    std::set<Uuid> shown;
    // The parts from bottom to top, as they are stacked.
    std::vector<QWidget*> stack;
    for (const TrackColumn::HeaderSlot& slot : layout.headers) {
        shown.insert(slot.track.id);
        // The reference points into the map: a new id inserts a null entry, which the branch below
        // fills in place.
        TrackHeader*& header = headers_[slot.track.id];
        if (!header) {
            header = new TrackHeader(model_, slot.track, slot.label, slot.canDelete, this);
        } else {
            header->setTrack(slot.track, slot.label, slot.canDelete);
        }
        header->setGeometry(pixelFrame(slot.frame));
        // A header whose middle is below the bottom edge is drawn but takes no clicks. In a column
        // 300 high, a 60-high row at 275 has its middle at 305 and is passive; at 265 the middle
        // is 295 and it responds.
        header->setAttribute(Qt::WA_TransparentForMouseEvents, !slot.interactive);
        // A child created after its parent became visible stays hidden until shown explicitly.
        header->show();
        stack.push_back(header);
    }
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        retire(it->second);
        // erase hands back the next entry; advancing the erased iterator would be undefined.
        it = headers_.erase(it);
    }

    if (layout.caption) {
        if (!caption_) {
            caption_ = new CaptionHeader(model_, *project.captions, this);
        } else {
            caption_->setTrack(*project.captions);
        }
        // Moving is enough, as the constructor fixed the size; the same holds for the strips.
        caption_->move(pixelFrame(*layout.caption).topLeft());
        caption_->show();
        stack.push_back(caption_);
    } else {
        retire(caption_);
        caption_ = nullptr;
    }

    // The strips start afresh (not hovered) each time they come back on screen.
    const auto place = [this, &stack](AddTrackButton*& strip, const std::optional<QRectF>& frame,
                                      const QString& label, TrackKind kind) {
        // The strip is a reference to the member pointer, so clearing or creating it here updates
        // videoStrip_ or audioStrip_ itself.
        if (!frame) {
            retire(strip);
            strip = nullptr;
            return;
        }
        if (!strip) {
            EditorModel* m = &model_;
            strip = new AddTrackButton(label, [m, kind] { m->addTrack(kind); }, this);
        }
        strip->move(pixelFrame(*frame).topLeft());
        strip->show();
        stack.push_back(strip);
    };
    place(videoStrip_, layout.videoStrip, QStringLiteral("Video"), TrackKind::video);
    place(audioStrip_, layout.audioStrip, QStringLiteral("Audio"), TrackKind::audio);

    // Goes last so that it ends on top: each raise in the loop below puts its widget above those
    // raised before it.
    stack.push_back(corner_);
    // Raising a part repaints it and what lies under it: only when the order
    // is not already this one. Moves, hides and shows repaint what they
    // uncover by themselves, and the column's own paint follows nothing of
    // the project, so a change that leaves the layout as it was repaints
    // nothing.
    if (!stackedInOrder(*this, stack))
        for (QWidget* w : stack) w->raise();
}

void TrackHeaders::restyle() {
    // The keys and texts read the look when they paint.
    for (QWidget* w : findChildren<QWidget*>()) w->update();
    update();
}

void TrackHeaders::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The column's height decides which rows fit and which are interactive.
    relayout();
}

void TrackHeaders::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
}

}  // namespace qf
