#include "ui/timeline/timeline_canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "platform/core/main_thread.h"
#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "magic/magic_state.h"
#include "media/media_store.h"
#include "model/audio_crossfade.h"
#include "model/project.h"
#include "model/transition_plan.h"
#include "render/composition/caption_layout.h"
#include "speech/transcripts.h"
#include "ui/timeline/clip_look.h"
#include "ui/timeline/clip_pictures.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/dirty_region.h"
#include "ui/timeline/pointer_rules.h"
#include "ui/timeline/ruler_marks.h"
#include "ui/timeline/timeline_ruler.h"
#include "ui/timeline/timeline_styles.h"

namespace qf {

using timeline::kClipReach;
using timeline::kMarkReach;
using timeline::kRulerHeight;

// Clips narrower than this are drawn without rounded corners or smoothing.
constexpr double kNarrowClip = 16;

namespace {

QPointer<TimelineCanvas>& lastCanvas() {
    static QPointer<TimelineCanvas> canvas;
    return canvas;
}

// The lane colour of a track that is locked, hidden, muted or silenced by
// another track's solo: the background 40 % of the way to the lane colour.
QColor mutedLane() { return mixColor(Theme::bg(), Theme::lane(), 0.4); }

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)); }
QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }

bool themeIsLight() { return AppThemes::isLight(Theme::current()); }

// Antialiasing for the curves and strokes drawn in its scope. The pass draws
// its rectangles without it: they lie on whole or half points, and smoothing
// every fill costs more than all the rest of a paint.
class Smooth {
public:
    explicit Smooth(QPainter& p) : p_(p), was_(p.testRenderHint(QPainter::Antialiasing)) {
        p_.setRenderHint(QPainter::Antialiasing, true);
    }
    ~Smooth() { p_.setRenderHint(QPainter::Antialiasing, was_); }
    Smooth(const Smooth&) = delete;
    Smooth& operator=(const Smooth&) = delete;

private:
    QPainter& p_;
    bool was_;
};

// Text drawn with its top-left corner at `at`, as the label styles place it.
void drawTextAt(QPainter& p, const QPointF& at, const QString& text, const timeline::TextStyle& style,
                bool strikeOut = false) {
    QFont font = style.font;
    if (strikeOut) font.setStrikeOut(true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QPointF baseline(at.x(), at.y() + fm.ascent());
    if (style.shadow) {
        p.setPen(black(0.55));
        p.drawText(baseline + QPointF(0, 0.5), text);
    }
    p.setPen(style.color);
    p.drawText(baseline, text);
}

double textWidth(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

// A translucent fill of a tall rectangle, in bands of at most 64 rows: the
// raster engine hands a fill of more rows to its worker threads, and waking
// them costs far more than the fill on a busy machine.
void fillTall(QPainter& p, const QRectF& rect, const QColor& color) {
    constexpr double kBand = 64;
    for (double y = rect.top(); y < rect.bottom(); y += kBand)
        p.fillRect(QRectF(rect.left(), y, rect.width(), std::min(kBand, rect.bottom() - y)), color);
}

// A clip's body colour by kind; with thumbnails on, the colour under the pictures.
QColor clipBodyColor(ClipKind kind, bool thumbnails) {
    if (!thumbnails) return Theme::clipType(kind);
    switch (kind) {
        case ClipKind::video: return Theme::video();
        case ClipKind::audio: return Theme::audio();
        case ClipKind::image: return Theme::image();
        case ClipKind::solid: return Theme::solid();
        case ClipKind::text: return Theme::textClip();
    }
    return Theme::clipType(kind);
}

// The outline of a rounded rectangle, stroked centred on `rect`'s edges: the
// straight sides as plain fills, the four corners as smoothed arcs. Stroking
// the whole path smoothed sends every tall outline through the rasterizer's
// worker threads, which costs more than the rest of the clip.
void strokeRounded(QPainter& p, const QRectF& rect, double radius, const QColor& color, double width) {
    const double half = width / 2;
    const double rr = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    p.fillRect(QRectF(rect.left() + rr, rect.top() - half, rect.width() - 2 * rr, width), color);
    p.fillRect(QRectF(rect.left() + rr, rect.bottom() - half, rect.width() - 2 * rr, width), color);
    p.fillRect(QRectF(rect.left() - half, rect.top() + rr, width, rect.height() - 2 * rr), color);
    p.fillRect(QRectF(rect.right() - half, rect.top() + rr, width, rect.height() - 2 * rr), color);
    if (rr <= 0) return;
    const Smooth smooth(p);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    const double d = 2 * rr;
    p.drawArc(QRectF(rect.left(), rect.top(), d, d), 90 * 16, 90 * 16);
    p.drawArc(QRectF(rect.right() - d, rect.top(), d, d), 0, 90 * 16);
    p.drawArc(QRectF(rect.left(), rect.bottom() - d, d, d), 180 * 16, 90 * 16);
    p.drawArc(QRectF(rect.right() - d, rect.bottom() - d, d, d), 270 * 16, 90 * 16);
    p.restore();
}

// Marks no wider than this (points) are drawn as plain bars.
constexpr double kNarrowMark = 6;

// The hatched, rounded mark of a transition (or of the crossfade it puts on
// linked sound).

void drawHatchedMark(QPainter& p, const QRectF& mark, double fill, double hatch, const QColor& outline,
                     double lineWidth) {
    // A mark a few points wide, as when the whole cut is in view, shows no
    // hatching or corners: a plain outlined bar draws the same at a fraction
    // of the cost of a smooth rounded outline.
    if (mark.width() <= kNarrowMark) {
        p.fillRect(mark, black(fill));
        p.fillRect(QRectF(mark.left(), mark.top(), lineWidth, mark.height()), outline);
        p.fillRect(QRectF(mark.right() - lineWidth, mark.top(), lineWidth, mark.height()), outline);
        return;
    }
    const Smooth smooth(p);
    QPainterPath path;
    path.addRoundedRect(mark, 4, 4);
    p.fillPath(path, black(fill));
    // The hatching is held to the mark's rectangle: a path clip would cost a
    // mask per mark, and the lines only graze the 4-point corners.
    p.save();
    p.setClipRect(mark, Qt::IntersectClip);
    p.setPen(QPen(white(hatch), 2));
    for (double x0 = mark.left() - mark.height(); x0 < mark.right(); x0 += 7)
        p.drawLine(QPointF(x0, mark.bottom()), QPointF(x0 + mark.height(), mark.top()));
    p.restore();
    strokeRounded(p, mark, 4, outline, lineWidth);
}

// The snap line with a dot at each end.
void drawSnapLine(QPainter& p, double x, double top, double bottom) {
    const QColor ink = Theme::ink(0.9);
    fillTall(p, QRectF(x - 0.5, top, 1, bottom - top), ink);
    const Smooth smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(x, top), 3, 3);
    p.drawEllipse(QPointF(x, bottom), 3, 3);
}

}  // namespace

// ---- overlays ------------------------------------------------------------------------------

PlayheadView::PlayheadView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PlayheadView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double m = width() / 2.0;
    const double h = height();
    QPainterPath path;
    path.moveTo(m - 5.5, 8);
    path.arcTo(QRectF(m - 5.5, 5, 6, 6), 180, -90);
    path.lineTo(m + 2.5, 5);
    path.arcTo(QRectF(m - 0.5, 5, 6, 6), 90, -90);
    path.lineTo(m + 5.5, 13);
    path.lineTo(m + 0.5, 19);
    path.lineTo(m + 0.5, h);
    path.lineTo(m - 0.5, h);
    path.lineTo(m - 0.5, 19);
    path.lineTo(m - 5.5, 13);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, Theme::accent());
}

SkimLineView::SkimLineView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SkimLineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double m = width() / 2.0;
    const QColor ink = Theme::ink(0.55);
    p.fillRect(QRectF(m - 0.5, kRulerHeight, 1, height() - kRulerHeight), ink);
    p.fillRect(QRectF(m - 3, 20, 6, 6), ink);
}

// ---- the canvas ----------------------------------------------------------------------------

// The canvas's handler in the model's per-frame tick: places the overlays.
struct TimelineCanvas::CanvasTick {
    QPointer<TimelineCanvas> canvas;
    void operator()() const {
        if (canvas) canvas->tick();
    }
};

TimelineCanvas::TimelineCanvas(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), pictures_(std::make_unique<ClipPictures>(model)), layout_(Project(), 62) {
    lastCanvas() = this;
    MagicCanvas::setCurrent(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    setMouseTracking(true);  // hover, cursors and skimming follow the pointer
    setFocusPolicy(Qt::StrongFocus);
    skimView_ = new SkimLineView(this);
    skimView_->hide();
    playheadView_ = new PlayheadView(this);
    playheadView_->show();

    // Whatever the model announces may change what the pass draws; the
    // values change after the notice, and the paint comes later still. The
    // project, the editor state and the transport are told apart from the
    // rest: what they change is found by comparing with what was drawn (only
    // the clips, the selection and the ruler's readout may differ for a draw
    // of part of the timeline); any other notice draws everything.
    connect(&model_, &EditorModel::aboutToChange, this, [this] {
        ++unexplainedChanges_;
        noteModelChange();
        onMainThread(this, [this] { placeOverlays(); });
    });
    connect(&model_.history(), &DocumentHistory::aboutToChange, this, [this] { --unexplainedChanges_; });
    connect(&model_.state(), &EditorState::aboutToChange, this, [this] { --unexplainedChanges_; });
    connect(&model_.transport(), &Transport::aboutToChange, this, [this] { --unexplainedChanges_; });
    // The library's own state (imports under way, files being received, the
    // drop hover, the import message) is not drawn here; the media the clips
    // show are compared on their own (`mediaLook`).
    connect(&model_.library(), &LibraryUpkeep::aboutToChange, this, [this] { --unexplainedChanges_; });
    // The view's zoom, scroll and row height are compared with the drawn ones
    // (a change draws everything); its other values draw nothing.
    connect(&model_.view(), &TimelineViewState::changed, this, [this] {
        noteModelChange();
        placeOverlays();
    });
    connect(&model_.transport().clock(), &Clock::frameChanged, this, [this] { placeOverlays(); });
    // While the Magic show or the export page holds the timeline, nothing
    // under the pointer is highlighted and nothing skims.
    connect(&MagicState::shared(), &MagicState::stageChanged, this, [this] {
        if (MagicState::shared().stage()) clearHover();
        if (model_.project().clips.empty()) markNeedsDisplay();
    });
    connect(&model_.state(), &EditorState::pageChanged, this, [this] {
        if (magicLocked()) clearHover();
    });
    // New thumbnails or waveforms from the media store.
    QPointer<TimelineCanvas> self(this);
    model_.library().media().setOnVisualUpdate([self] {
        if (self) self->picturesArrived();
    });
    // A change of look or time style draws the newest canvas anew.
    ThemeStore::setRedrawHook([] {
        if (TimelineCanvas* canvas = TimelineCanvas::current()) canvas->markNeedsDisplay();
    });
    // Graded pictures arrive one clip at a time: only those clips are drawn anew.
    pictures_->onGraded = [self](const std::set<Uuid>& ids) {
        if (self) self->redrawClips(ids);
    };
    // On every tick of the transport: the playhead follows playback.
    // The handlers of canvases gone since (a tab shown again gets a new
    // canvas) are dropped first, so they do not pile up.
    Transport& transport = model_.transport();
    transport.dropTickHandlers([](const Transport::TickHandler& h) {
        const auto* tick = h.target<CanvasTick>();
        return tick && !tick->canvas;
    });
    transport.addTickHandler(CanvasTick{self});

    // Library items and files dropped here land as clips; the marker panel
    // follows the marker being edited.
    setAcceptDrops(true);
    connect(&model_.state(), &EditorState::editingMarkerChanged, this,
            [this] { showMarkerPanel(model_.state().editingMarker()); });
    connect(&model_.state(), &EditorState::viewerOnlyChanged, this, [this] {
        if (model_.state().viewerOnly()) return;
        revealPlayhead_ = true;
        onMainThread(this, [this] { revealPlayheadWhenSized(); });
    });
}

void TimelineCanvas::revealPlayheadWhenSized() {
    // Hidden, the canvas has no width: it waits for the layout to give it one.
    if (!revealPlayhead_ || width() < 80) return;
    revealPlayhead_ = false;
    const double playhead = model_.transport().playhead();
    // The same place paging during playback puts it: near the left edge.
    if (const auto at = timeline::pagedScrollX(playhead, model_.view().pps(), x(playhead), width(), true))
        model_.view().setView(std::nullopt, *at, std::nullopt, std::nullopt);
}

TimelineCanvas::~TimelineCanvas() {
    if (lastCanvas() == this) lastCanvas() = nullptr;
}

TimelineCanvas* TimelineCanvas::current() { return lastCanvas().data(); }

timeline::ViewGeometry TimelineCanvas::geometry() const {
    const TimelineViewState& v = model_.view();
    return {v.pps(), v.scrollX(), v.scrollY()};
}

double TimelineCanvas::x(double t) const { return geometry().x(t); }

double TimelineCanvas::time(double atX) const { return geometry().time(atX); }

std::optional<QRectF> TimelineCanvas::rect(const Clip& clip) const {
    return timeline::clipRect(clip, layout_, geometry());
}

TimelineCanvas::Lane TimelineCanvas::lane(double atY) const { return timeline::laneAt(atY, layout_, geometry()); }

double TimelineCanvas::fadeHandleX(const Clip& clip, const QRectF& r, bool fadeIn) const {
    return timeline::fadeHandleX(clip, r, fadeIn, model_.view().pps());
}

std::optional<timeline::Snap> TimelineCanvas::snap(const std::vector<double>& edges, const std::vector<double>& targets,
                                                   double pixels) const {
    const bool command = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (!timeline::snapActive(model_.state().snapping(), command)) return std::nullopt;
    return timeline::snap(edges, targets, pixels, model_.view().pps());
}

std::vector<timeline::TransitionMark> TimelineCanvas::transitionMarks() const {
    return timeline::transitionMarks(model_.project(), layout_, geometry());
}

std::optional<TimelineCanvas::Hit> TimelineCanvas::transitionEdgeHit(const QPointF& point) const {
    return timeline::transitionEdgeHit(point, model_.project(), layout_, geometry());
}

std::optional<TimelineCanvas::Hit> TimelineCanvas::hit(const QPointF& point) const {
    return timeline::hitAt(point, model_.project(), layout_, geometry());
}

std::optional<Uuid> TimelineCanvas::markerHit(const QPointF& point) const {
    const QFont font = timeline::Ruler::markerFont();
    return timeline::markerHit(point, model_.project(), geometry(), [&font](const std::string& name) {
        return textWidth(QString::fromStdString(name), font);
    });
}

std::optional<bool> TimelineCanvas::rangeEdgeHit(const QPointF& point) const {
    return timeline::rangeEdgeHit(point, model_.project(), geometry());
}

bool TimelineCanvas::magicLocked() const {
    return MagicState::shared().stage().has_value() || model_.state().page() == EditorPage::exportPage;
}

void TimelineCanvas::setMagicMarks(const MagicMarks& marks) {
    if (marks == magicMarks_) return;
    magicMarks_ = marks;
    markNeedsDisplay();
}

std::optional<QRectF> TimelineCanvas::magicWindowRect(const Clip& clip, const Project& project) const {
    const TimelineLayout layout(project, model_.view().rowHeight());
    const auto r = timeline::clipRect(clip, layout, geometry());
    if (!r) return std::nullopt;
    const QWidget* w = window();
    return QRectF(mapTo(w, r->topLeft()), r->size());
}

QWidget* TimelineCanvas::magicHost() const { return window(); }

QRectF TimelineCanvas::magicBounds() const { return QRectF(mapTo(window(), QPointF(0, 0)), QSizeF(size())); }

std::optional<TimelineCanvas::Zone> TimelineCanvas::magicZone(const Uuid& id) const {
    if (magicMarks_.left.contains(id)) return Zone::left;
    if (magicMarks_.right.contains(id)) return Zone::right;
    if (magicMarks_.gain.contains(id)) return Zone::gain;
    if (magicMarks_.fadeIn.contains(id)) return Zone::fadeIn;
    if (magicMarks_.fadeOut.contains(id)) return Zone::fadeOut;
    return std::nullopt;
}

void TimelineCanvas::markNeedsDisplay() {
    fullRedraw_ = true;
    cacheValid_ = false;
    update();
}

void TimelineCanvas::noteModelChange() {
    cacheValid_ = false;
    if (settleQueued_) return;
    settleQueued_ = true;
    onMainThread(this, [this] {
        settleQueued_ = false;
        settleChanges();
    });
}

void TimelineCanvas::settleChanges() {
    if (cacheValid_) return;
    if (const auto region = pendingRegion()) {
        if (!region->isEmpty()) update(*region);
    } else {
        fullRedraw_ = true;
        update();
    }
}

TimelineCanvas::DrawnView TimelineCanvas::drawnView() const {
    const TimelineViewState& v = model_.view();
    DrawnView d{size(), devicePixelRatioF(), v.pps(), v.scrollX(), v.scrollY(), v.rowHeight(),
                model_.state().thumbnails(), std::nullopt, Zone::body};
    if (hover) {
        d.hoverID = hover->id;
        d.hoverZone = hover->zone;
    }
    return d;
}

std::vector<TimelineCanvas::MediaLook> TimelineCanvas::mediaLook() const {
    const MediaStore& media = model_.library().media();
    const auto& runtimes = media.runtimes();
    // Only the media the clips show are drawn: an item added to the library,
    // or opened there, that no clip uses changes nothing on the canvas.
    std::unordered_set<Uuid> used;
    const auto use = [&used](const Clip& c) {
        if (c.assetID) used.insert(*c.assetID);
    };
    for (const Clip& c : model_.project().clips) use(c);
    for (const auto& [id, c] : overrides) use(c);
    for (const Clip& c : ghosts) use(c);
    std::vector<MediaLook> out;
    out.reserve(used.size());
    for (const MediaAsset& a : model_.project().assets) {
        if (!used.contains(a.id)) continue;
        MediaLook look{a.id, media.isOffline(a), media.isOpening(a.id), 0, nullptr};
        if (const auto it = runtimes.find(a.id); it != runtimes.end()) look.identity = it->second.identity;
        // A waveform made again lands in the same place with new peaks.
        if (const Waveform* w = media.waveformOf(a.id)) look.waveform = w->peaks.data();
        out.push_back(look);
    }
    return out;
}

void TimelineCanvas::picturesArrived() {
    if (fullRedraw_ || !drawnView_ || mediaLook() != drawnMedia_) {
        markNeedsDisplay();
        return;
    }
    // Copied: drawing the clips again notes those still waiting.
    const std::set<Uuid> waiting = pictures_->waiting();
    redrawClips(waiting);
}

bool TimelineCanvas::gestureIdle() const {
    return drag.kind == Drag::Kind::none && overrides.empty() && ghosts.empty() && !fileGhostLabel && !snapLine &&
           !scrubReadout && !cutHover && !marquee && !bubble && trimBlockers.empty() && !dropInfo;
}

std::optional<QRegion> TimelineCanvas::pendingRegion() {
    if (fullRedraw_ || unexplainedChanges_ != 0 || !drawnView_ || !drawnIndex_ || !(*drawnView_ == drawnView()) ||
        !gestureIdle() || mediaLook() != drawnMedia_)
        return std::nullopt;
    const Project& project = model_.project();
    if (!timeIndex_ || !timeIndex_->isFor(project)) timeIndex_ = std::make_shared<const timeline::ClipTimeIndex>(project);
    const auto rects = timeline::changedRegion({drawnProject_, *drawnIndex_, drawnSelection_},
                                               {project, *timeIndex_, model_.state().selection()}, layout_, geometry(),
                                               size());
    if (!rects) return std::nullopt;
    QRegion region = extraDirty_;
    for (const QRect& r : *rects) region += r;
    // The ruler's band is drawn again only when what it shows changed (its
    // readout follows the transport and the editor state).
    if (!drawnRuler_ || !(*drawnRuler_ == rulerShown(*this, project))) region += rulerBand();
    return region;
}

QRect TimelineCanvas::rulerBand() const { return QRect(0, 0, width(), static_cast<int>(std::ceil(kRulerHeight))); }

void TimelineCanvas::noteRulerDrawn(const std::optional<QRegion>& region) {
    if (!region || region->contains(rulerBand())) {
        drawnRuler_ = rulerShown(*this, model_.project());
        return;
    }
    // A pass over part of the band leaves it a patchwork unless it showed
    // the same before.
    if (region->intersects(rulerBand()) && drawnRuler_ && !(*drawnRuler_ == rulerShown(*this, model_.project())))
        drawnRuler_.reset();
}

bool TimelineCanvas::inDrawRegion(const QRectF& r, double margin) const {
    if (!drawRegion_) return true;
    return drawRegion_->intersects(r.adjusted(-margin, -margin, margin, margin).toAlignedRect());
}

void TimelineCanvas::redrawClips(const std::set<Uuid>& ids) {
    if (!cacheValid_ && fullRedraw_) return;  // the next paint draws everything
    QRegion region;
    auto add = [&](const Clip& c) {
        if (!ids.contains(c.id)) return;
        if (auto r = rect(c)) region += r->toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    for (const Clip& c : model_.project().clips) add(c);
    for (const auto& [id, c] : overrides) add(c);
    for (const Clip& c : ghosts) add(c);
    region &= QRegion(QWidget::rect());
    if (region.isEmpty()) return;
    if (!cacheValid_) {
        // A draw of what an edit changed is due: these clips join it.
        extraDirty_ += region;
        update(region);
        return;
    }
    {
        // The pass runs as a whole, but only the clips' pixels change.
        QPainter cp(&cache_);
        cp.setClipRegion(region);
        drawRegion_ = region;
        draw(cp);
        drawRegion_.reset();
    }
    noteRulerDrawn(region);
    update(region);
}

void TimelineCanvas::placeOverlays() {
    const double px = x(model_.transport().playhead());
    const int column = static_cast<int>(std::floor(px));
    const int h = height();
    const QRect place(column - PlayheadView::kWidth / 2, 0, PlayheadView::kWidth, h);
    if (playheadView_->geometry() != place) playheadView_->setGeometry(place);
    // Shown a little beyond either side, so its head never pops at the edge.
    const bool shown = px >= -16 && px <= width() + 16;
    if (playheadView_->isVisible() != shown) playheadView_->setVisible(shown);
    updateSkimLine();
}

void TimelineCanvas::updateSkimLine() {
    const auto skim = model_.transport().skimTime();
    const double sx = skim ? x(*skim) : 0;
    if (!skim || sx < -8 || sx > width() + 8) {
        if (!skimView_->isHidden()) skimView_->hide();
        return;
    }
    const int sc = static_cast<int>(std::floor(sx));
    const QRect place(sc - SkimLineView::kWidth / 2, 0, SkimLineView::kWidth, height());
    if (skimView_->geometry() != place) skimView_->setGeometry(place);
    if (skimView_->isHidden()) skimView_->show();
}

void TimelineCanvas::paintEvent(QPaintEvent* event) {
    const qreal dpr = devicePixelRatioF();
    const QSize want(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    if (want.isEmpty()) return;
    if (cache_.size() != want) {
        cache_ = QImage(want, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        fullRedraw_ = true;
        cacheValid_ = false;
    }
    if (!cacheValid_) {
        const std::optional<QRegion> region = pendingRegion();
        if (!region) pictures_->forgetWaiting();
        {
            QPainter cp(&cache_);
            if (region) cp.setClipRegion(*region);
            drawRegion_ = region;
            draw(cp);
            drawRegion_.reset();
        }
        noteRulerDrawn(region);
        lastDrawnRegion_ = region.value_or(QRegion());
        extraDirty_ = QRegion();
        cacheValid_ = true;
        fullRedraw_ = false;
        unexplainedChanges_ = 0;
        drawnProject_ = model_.project();
        drawnIndex_ = timeIndex_;
        drawnSelection_ = model_.state().selection();
        drawnView_ = drawnView();
        drawnMedia_ = mediaLook();
        // A paint asked for less than what changed (an overlay's strip): the
        // rest is repainted next.
        const QRegion rest = (region ? *region : QRegion(QWidget::rect())) - event->region();
        if (!rest.isEmpty()) update(rest);
    }
    // Only the region asked for is copied: moving an overlay exposes a strip.
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(QRectF(r), cache_, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

void TimelineCanvas::resizeEvent(QResizeEvent*) {
    TimelineViewState& view = model_.view();
    view.setViewWidth(width());
    view.setViewHeight(height());
    // The first size of a new or loaded cut: rows fitted to the height, the
    // cut fitted to the width.
    if (view.needsInitialCentering && height() > 0) {
        view.needsInitialCentering = false;
        model_.view().fitRows();
    }
    if (view.needsInitialFit && width() > 80) {
        view.needsInitialFit = false;
        if (model_.project().duration() > 0) model_.view().zoomToFit();
    }
    model_.view().clampView();
    revealPlayheadWhenSized();
    markNeedsDisplay();
    placeOverlays();
}

// ---- the draw pass ---------------------------------------------------------------------------

void TimelineCanvas::draw(QPainter& p) {
    ++drawCount_;
    const Project project = model_.project();
    const TimelineViewState& view = model_.view();
    const double pps = view.pps();
    const double W = width();
    const double H = height();
    layout_ = TimelineLayout(project, view.rowHeight());
    const timeline::ViewGeometry g = geometry();
    const auto vy = [&g](double contentY) { return g.viewY(contentY); };

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRectF(0, 0, W, H), Theme::bg());

    // Track rows.
    const auto& audioTracks = project.audioTracks.get();
    const bool anySolo = std::any_of(audioTracks.begin(), audioTracks.end(), [](const Track& t) { return t.solo; });
    for (const auto& row : layout_.rows) {
        const QRectF r(0, vy(row.y), W, row.height);
        if (!(r.bottom() > kRulerHeight && r.top() < H)) continue;
        const Track& t = row.track;
        const bool video = t.kind == TrackKind::video;
        const bool muted = t.locked || (video && t.hidden) || (!video && t.muted) || (!video && anySolo && !t.solo);
        p.fillRect(r, muted ? mutedLane() : Theme::lane());
    }

    // The caption lane.
    if (layout_.captionY) {
        const QRectF lane(0, vy(*layout_.captionY), W, 30);
        if (lane.bottom() > kRulerHeight && lane.top() < H) {
            const bool dim = project.captions && project.captions->hidden;
            p.fillRect(lane, dim ? mutedLane() : Theme::lane());
            drawCaptions(p, lane, dim);
        }
    }

    // The hint on an empty timeline, centred in V1's row; not while Magic
    // works, when the timeline is its stage and its ghost clips draw there.
    if (project.clips.empty() && ghosts.empty() && !MagicState::shared().stage() && !project.videoTracks.empty()) {
        if (auto band = layout_.band(project.videoTracks[0].id)) {
            const timeline::TextStyle style = timeline::hintStyle();
            const QString hint = QCoreApplication::translate("Timeline", "Drag media here, or double-click it in the library");
            const QFontMetricsF fm(style.font);
            const double tw = fm.horizontalAdvance(hint);
            drawTextAt(p, QPointF((W - tw) / 2, vy(band->first) + (band->second - fm.height()) / 2), hint, style);
        }
    }

    // The tracks a drag aims at.
    std::set<Uuid> targets;
    for (const Clip& c : ghosts) targets.insert(c.trackID);
    for (const auto& [id, c] : overrides) targets.insert(c.trackID);
    if (!targets.empty()) {
        if (targets.contains(TrackToken::newVideo))
            p.fillRect(QRectF(0, vy(layout_.videoZoneY), W, 26), withAlpha(Theme::accent(), 0.1));
        if (targets.contains(TrackToken::newAudio))
            p.fillRect(QRectF(0, vy(layout_.audioZoneY), W, 26), withAlpha(Theme::accent(), 0.1));
        for (const auto& row : layout_.rows)
            if (targets.contains(row.track.id)) p.fillRect(QRectF(0, vy(row.y), W, row.height), Theme::ink(0.035));
    }

    // Clips.
    std::set<Uuid> lockedTracks;
    for (const Track& t : project.videoTracks)
        if (t.locked) lockedTracks.insert(t.id);
    for (const Track& t : audioTracks)
        if (t.locked) lockedTracks.insert(t.id);
    // The library items the clips show, by id (none found: no entry's item).
    // Only those: a library of thousands, most of them on no clip, is not
    // indexed again for every paint.
    std::unordered_map<Uuid, const MediaAsset*> assetsByID;
    const auto wants = [&assetsByID](const Clip& c) {
        if (c.assetID) assetsByID.emplace(*c.assetID, nullptr);
    };
    for (const Clip& c : project.clips) wants(c);
    for (const auto& [id, c] : overrides) wants(c);
    for (const Clip& c : ghosts) wants(c);
    if (!assetsByID.empty())
        for (const MediaAsset& a : project.assets)
            if (auto it = assetsByID.find(a.id); it != assetsByID.end() && !it->second) it->second = &a;
    std::set<Uuid> ghostIDs;
    for (const Clip& c : ghosts) ghostIDs.insert(c.id);
    std::set<Uuid> hidden;
    if (!duplicating)
        for (const auto& [id, c] : overrides) hidden.insert(id);
    // Only the clips in the visible time are visited, in list order.
    if (!timeIndex_ || !timeIndex_->isFor(project)) timeIndex_ = std::make_shared<const timeline::ClipTimeIndex>(project);
    const timeline::ClipTimeIndex& index = *timeIndex_;
    const double slack = 8 / std::max(pps, 1e-9);
    const double shownFrom = g.time(0) - slack;
    const double shownTo = g.time(W) + slack;
    const auto& clips = project.clips.get();
    // With the whole of a long cut in view many clips are under a point wide:
    // one that ends inside the pixel column its row already filled adds
    // nothing to see (unless it is selected or hovered), so it is not drawn.
    const auto& selected = model_.state().selection();
    std::unordered_map<Uuid, double> filledTo;  // by track: the right edge of the last pixel filled
    auto covered = [&](const Clip& c, double x0, double x1) {
        if (x1 - x0 >= 1 || selected.contains(c.id) || (hover && hover->id == c.id)) return false;
        auto [to, made] = filledTo.try_emplace(c.trackID, -1e300);
        if (!made && x1 <= to->second) return true;
        to->second = std::floor(x0) + 1;
        return false;
    };
    // Under a pixel wide, clips side by side on a row are painted as one run
    // (body and outline) instead of one by one; a run ends where the row has
    // a gap, the look changes or a clip is drawn whole on the row, so what is
    // drawn later in list order still lies on top.
    struct Run {
        QRectF body;
        QColor fill, stroke;
        double alpha = 1;
    };
    std::unordered_map<Uuid, Run> runs;  // by track
    auto flush = [&](const Uuid& track) {
        auto it = runs.find(track);
        if (it == runs.end()) return;
        const Run& run = it->second;
        p.save();
        p.setOpacity(run.alpha);
        p.fillRect(run.body, run.fill);
        strokeRounded(p, run.body.adjusted(0.5, 0.5, -0.5, -0.5), 0, run.stroke, 1);
        p.restore();
        runs.erase(it);
    };
    const bool thumbnails = model_.state().thumbnails();
    auto sliver = [&](const Clip& c, double x0, double x1) {
        if (!sliverRuns_ || x1 - x0 >= 1 || selected.contains(c.id) || magicMarks_.selected.contains(c.id) ||
            (hover && hover->id == c.id) || trimBlockers.contains(c.id) || magicZone(c.id) || c.fadeIn > 0 ||
            c.fadeOut > 0)
            return false;
        const auto placed = rect(c);
        if (!placed) return true;  // nowhere on screen: nothing to draw either way
        const QRectF body = timeline::clipBody(*placed);
        const MediaAsset* asset = nullptr;
        if (c.assetID)
            if (auto it = assetsByID.find(*c.assetID); it != assetsByID.end()) asset = it->second;
        const QColor look = clipBodyColor(c.kind, thumbnails);
        MediaStore& media = model_.library().media();
        const bool offline = (c.kind == ClipKind::video || c.kind == ClipKind::audio || c.kind == ClipKind::image) &&
                             (!asset || (media.isOffline(*asset) && !media.isOpening(asset->id)));
        // One by one, a clip this narrow shows little but its outline, so a
        // run is filled with the outline's colour (an offline one keeps its own).
        const QColor stroke = thumbnails ? Theme::clipStroke() : mixColor(look, Qt::white, 0.18);
        const QColor fill = offline && !ghostIDs.contains(c.id) ? Theme::offline() : stroke;
        const double alpha = lockedTracks.contains(c.trackID) ? 0.45 : 1;
        auto it = runs.find(c.trackID);
        if (it != runs.end()) {
            Run& run = it->second;
            if (run.fill == fill && run.stroke == stroke && run.alpha == alpha && run.body.top() == body.top() &&
                run.body.height() == body.height() && body.left() <= run.body.right() + 1) {
                run.body.setRight(std::max(run.body.right(), body.right()));
                return true;
            }
            flush(c.trackID);
        }
        runs.emplace(c.trackID, Run{body, fill, stroke, alpha});
        return true;
    };
    for (const std::size_t i : index.within(shownFrom, shownTo)) {
        const Clip& c = clips[i];
        if (hidden.contains(c.id)) continue;
        const double x0 = x(c.start), x1 = x(c.end());
        if (sliver(c, x0, x1)) continue;
        flush(c.trackID);
        if (covered(c, x0, x1)) continue;
        if (drawRegion_)
            if (const auto r = rect(c); r && !inDrawRegion(*r, kClipReach)) continue;
        drawClip(p, c, lockedTracks.contains(c.trackID) ? 0.45 : 1, lockedTracks, assetsByID, ghostIDs);
    }
    while (!runs.empty()) flush(runs.begin()->first);
    for (const auto& [id, c] : overrides) drawClip(p, c, 0.82, lockedTracks, assetsByID, ghostIDs);
    for (const Clip& c : ghosts) drawClip(p, c, 0.55, lockedTracks, assetsByID, ghostIDs);

    // Transition marks and the crossfades they put on linked sound: a mark
    // lies over the cut, so the clips that may carry a visible one start no
    // further than the longest transition outside the visible time.
    if (index.anyTransition()) {
        const double reach = index.longestTransition() + slack;
        const auto near = index.within(shownFrom - reach, shownTo + reach);
        // Marks drawn at their least width of 4 points: one starting inside
        // the last drawn on its row would only draw over it.
        std::unordered_map<Uuid, double> markedTo;
        auto overdrawn = [&](const Uuid& row, const QRectF& mark, bool strong) {
            if (strong) return false;
            auto [to, made] = markedTo.try_emplace(row, -1e300);
            if (!made && mark.left() < to->second - 3) return true;
            to->second = mark.right();
            return false;
        };
        for (const std::size_t i : near) {
            const Clip& c = clips[i];
            if (!c.transitionIn || hidden.contains(c.id)) continue;
            const Clip* prev = index.previousTouching(c);
            if (!prev || hidden.contains(prev->id)) continue;
            const auto span = project.transitionSpan(*prev, c);
            if (!span) continue;
            const auto r = rect(c);
            if (!r) continue;
            const double x0 = x(span->start);
            const QRectF mark(x0, r->top() + 3, std::max(x(span->end) - x0, 4.0), r->height() - 6);
            if (!(mark.right() > 0 && mark.left() < W)) continue;
            bool hot;
            if (drag.kind == Drag::Kind::transitionEdge) hot = drag.into == c.id;
            else hot = hover && hover->id == c.id && hover->zone == Zone::transitionEdge;
            const bool strong = hot || model_.state().selection().contains(c.id);
            if (overdrawn(c.trackID, mark, strong) || !inDrawRegion(mark, kMarkReach)) continue;
            drawHatchedMark(p, mark, 0.35, 0.35, white(strong ? 1 : 0.75), hot ? 2 : 1.5);
        }
        for (const std::size_t i : near) {
            const Clip& a = clips[i];
            if (a.kind != ClipKind::audio || hidden.contains(a.id) || !a.linkID) continue;
            const auto sound = timeline::soundMark(index, a, model_.state().selection());
            if (!sound) continue;
            const auto band = layout_.band(a.trackID);
            if (!band) continue;
            const double x0 = x(sound->start);
            const QRectF mark(x0, vy(band->first) + 3, std::max(x(sound->end) - x0, 4.0), band->second - 6);
            if (!(mark.right() > 0 && mark.left() < W)) continue;
            if (overdrawn(a.trackID, mark, sound->strong) || !inDrawRegion(mark, kMarkReach)) continue;
            drawHatchedMark(p, mark, 0.2, 0.18, white(sound->strong ? 0.6 : 0.35), 1);
        }
    }

    // The blade's line on the clip it would cut and on the clips linked to it.
    if (cutHover) {
        const std::set<Uuid> ids = project.linked({cutHover->id});
        for (const Clip& c : clips) {
            if (!ids.contains(c.id) || !(c.start < cutHover->time && cutHover->time < c.start + c.duration)) continue;
            const auto band = layout_.band(c.trackID);
            if (!band) continue;
            p.fillRect(QRectF(cutHover->time * pps - view.scrollX() - 0.75, vy(band->first), 1.5, band->second),
                       Qt::white);
        }
    }

    // The snap line, over the clips being moved or dropped.
    if (snapLine) {
        std::vector<QRectF> rects;
        for (const auto& [id, c] : overrides)
            if (auto r = rect(c)) rects.push_back(*r);
        for (const Clip& c : ghosts)
            if (auto r = rect(c)) rects.push_back(*r);
        double top = kRulerHeight;
        double bottom = H;
        if (!rects.empty()) {
            double minY = rects.front().top();
            double maxY = rects.front().bottom();
            for (const QRectF& r : rects) {
                minY = std::min(minY, r.top());
                maxY = std::max(maxY, r.bottom());
            }
            top = std::max(minY - 4, kRulerHeight);
            bottom = maxY;
        }
        bottom = std::min(bottom + 4, H);
        drawSnapLine(p, x(*snapLine), top, bottom);
    }

    // The Magic show's snap and cut marks.
    for (const auto& line : magicMarks_.snaps) {
        const auto c = project.clip(line.clip);
        if (!c) continue;
        if (auto r = rect(*c)) drawSnapLine(p, x(line.time), std::max(r->top() - 4, kRulerHeight), std::min(r->bottom() + 4, H));
    }
    for (const auto& line : magicMarks_.cuts) {
        const auto c = project.clip(line.clip);
        if (!c) continue;
        if (auto r = rect(*c)) p.fillRect(QRectF(x(line.time) - 0.75, r->top() + 2, 1.5, r->height() - 4), Qt::white);
    }

    // The marquee.
    if (marquee) {
        p.fillRect(*marquee, withAlpha(Theme::accent(), 0.12));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(Theme::accent(), 0.8), 1));
        p.drawRect(marquee->adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // The shade outside the in/out range.
    if (const auto range = project.playRange()) {
        const double xs = x(range->start);
        const double xe = x(range->end);
        if (xs > 0) fillTall(p, QRectF(0, kRulerHeight, xs, H - kRulerHeight), black(0.32));
        if (xe < W) fillTall(p, QRectF(xe, kRulerHeight, W - xe, H - kRulerHeight), black(0.32));
    }

    // Marker lines.
    for (const Marker& m : project.markerList()) {
        const double mx = std::round(m.time * pps - view.scrollX());
        if (mx > -1 && mx < W + 1)
            fillTall(p, QRectF(mx, kRulerHeight, 1, H - kRulerHeight), withAlpha(timeline::markerTint(m.tint), 0.45));
    }

    drawRuler(p, *this, project);
    drawBubble(p, *this);
    drawTimeReadout(p, *this, project);
}

// ---- captions ------------------------------------------------------------------------------

std::vector<CaptionBlock> TimelineCanvas::shownCaptions() const {
    if (overrides.empty()) return model_.captionBlocks();
    Project copy = model_.project();
    std::vector<Clip> clips = copy.clips.toVector();
    for (const auto& [id, c] : overrides) {
        if (duplicating) {
            Clip added = c;
            added.id = Uuid::random();
            clips.push_back(added);
        } else {
            const auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& x) { return x.id == id; });
            if (it != clips.end()) {
                *it = c;
                it->id = id;
            }
        }
    }
    copy.clips = std::move(clips);
    MediaStore& media = model_.library().media();
    Transcripts& transcripts = model_.transcripts();
    return CaptionLayout::blocks(copy, [&media, &transcripts](const MediaAsset& asset) -> std::optional<Transcript> {
        const auto sound = media.soundURL(asset.id);
        if (!sound) return std::nullopt;
        return transcripts.transcript(*sound);
    });
}

void TimelineCanvas::drawCaptions(QPainter& p, const QRectF& lane, bool dim) {
    const std::vector<CaptionBlock> blocks = shownCaptions();
    const double W = width();
    if (blocks.empty()) {
        QString message;
        if (model_.captionsWaiting()) {
            message = QCoreApplication::translate("Timeline", "Listening for what's said…");
        } else if (const auto language = model_.transcripts().unsupportedLanguage()) {
            message = QString::fromStdString(*language) +
                      QCoreApplication::translate("Timeline", " speech can't be transcribed on this computer yet");
        } else {
            message = QCoreApplication::translate("Timeline", "No speech heard in the captioned clips");
        }
        const timeline::TextStyle style = timeline::hintStyle();
        const QFontMetricsF fm(style.font);
        drawTextAt(p, QPointF(12, lane.center().y() - fm.height() / 2), message, style);
        return;
    }
    if (!layout_.captionY) return;
    const timeline::ViewGeometry g = geometry();
    const timeline::TextStyle style = timeline::captionStyle();
    const QFontMetricsF fm(style.font);
    const auto& selected = model_.state().captionSelection();
    for (const CaptionBlock& block : blocks) {
        const QRectF r(block.start * g.pps - g.scrollX, lane.top(), std::max((block.end - block.start) * g.pps, 2.0), 30);
        if (!(r.right() > -4 && r.left() < W + 4)) continue;
        const double inset = std::min(r.width() * 0.25, 0.5);
        const QRectF body = r.adjusted(inset, 3, -inset, -3);
        const double radius = std::min(body.width() * 0.5, 5.0);
        QPainterPath path;
        path.addRoundedRect(body, radius, radius);
        const Smooth smooth(p);
        p.save();
        p.setOpacity(dim ? 0.45 : 1);
        p.fillPath(path, Theme::solid());
        if (body.width() > 18) {
            p.setClipPath(path, Qt::IntersectClip);
            drawTextAt(p, QPointF(std::max(body.left(), 0.0) + 6, body.center().y() - fm.height() / 2),
                       QString::fromStdString(block.text()), style);
        }
        p.restore();
        if (selected.contains(block.id())) {
            p.save();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(themeIsLight() ? colorOf(0x1c1c1b) : QColor(Qt::white), 1.5));
            p.drawPath(path);
            p.restore();
        }
    }
}

// ---- one clip --------------------------------------------------------------------------------

void TimelineCanvas::drawClip(QPainter& p, const Clip& clip, double alpha, const std::set<Uuid>& lockedTracks,
                              const std::unordered_map<Uuid, const MediaAsset*>& assetsByID,
                              const std::set<Uuid>& ghostIDs) {
    const auto placed = rect(clip);
    if (!placed) return;
    const QRectF r0 = *placed;
    const double W = width();
    const double H = height();
    if (!(r0.right() > -4 && r0.left() < W + 4 && r0.bottom() > kRulerHeight && r0.top() < H)) return;
    pictures_->drawing(clip.id);

    const QRectF r = timeline::clipBody(r0);
    const double cr = timeline::clipCornerRadius(r);
    QPainterPath body;
    body.addRoundedRect(r, cr, cr);
    const bool thumbnails = model_.state().thumbnails();
    const QColor bodyColor = clipBodyColor(clip.kind, thumbnails);
    const auto& selection = model_.state().selection();
    const bool selected = selection.contains(clip.id) || magicMarks_.selected.contains(clip.id);

    // Which zone lights up: the hovered one, the Magic show's, the same edge
    // on every selected clip a trim would move, and the trimmed edges.
    bool hovered = false;
    std::optional<Zone> zone;
    if (hover && hover->id == clip.id) {
        hovered = true;
        zone = hover->zone;
    } else {
        zone = magicZone(clip.id);
        if (hover && (hover->zone == Zone::left || hover->zone == Zone::right) && selection.contains(hover->id) &&
            selection.contains(clip.id) && !lockedTracks.contains(clip.trackID))
            zone = hover->zone;
    }
    if (drag.kind == Drag::Kind::trim &&
        std::any_of(drag.originals.begin(), drag.originals.end(), [&](const Clip& o) { return o.id == clip.id; }))
        zone = drag.left ? Zone::left : Zone::right;

    const MediaAsset* asset = nullptr;
    if (clip.assetID)
        if (auto it = assetsByID.find(*clip.assetID); it != assetsByID.end()) asset = it->second;
    MediaStore& media = model_.library().media();
    bool offline = false;
    if (clip.kind == ClipKind::video || clip.kind == ClipKind::audio || clip.kind == ClipKind::image)
        offline = !asset || (media.isOffline(*asset) && !media.isOpening(asset->id));
    const bool ghost = ghostIDs.contains(clip.id);

    // A clip a few points wide, as when the whole cut is in view, has corners
    // too small to see: its body is clipped and outlined as a plain rectangle,
    // which keeps a thousand of them cheap to draw.
    const bool narrow = r.width() < kNarrowClip;
    p.save();
    p.setOpacity(alpha);
    if (narrow) p.setClipRect(r, Qt::IntersectClip);
    else p.setClipPath(body, Qt::IntersectClip);
    p.fillRect(r, offline && !ghost ? Theme::offline() : bodyColor);

    // Content by kind.
    const QRectF visible = r.intersected(QRectF(-2, 0, W + 4, H));
    switch (clip.kind) {
        case ClipKind::audio: pictures_->drawWaveform(p, clip, r, visible); break;
        case ClipKind::video:
            if (thumbnails && asset) pictures_->drawFilmstrip(p, clip, *asset, r, visible);
            break;
        case ClipKind::image:
            if (!thumbnails) break;
            if (av::FramePtr still = media.still(clip.assetID)) {
                const QImage img = pictures_->graded(still, clip);
                const double iw = img.width();
                const double ih = img.height();
                const double tw = std::max(r.height() * iw / std::max(ih, 1.0), 20.0);
                p.setOpacity(alpha * 0.85);
                for (double tx = r.left() + tw * std::floor(std::max(visible.left() - r.left(), 0.0) / tw);
                     tx < visible.right(); tx += tw) {
                    if (iw > 0 && ih > 0) timeline::drawAspectFilled(p, img, QRectF(tx, r.top(), tw, r.height()));
                }
                p.setOpacity(alpha);
            } else {
                pictures_->noteWaiting(clip.id);
            }
            break;
        case ClipKind::solid: {
            const QColor fill = QColor::fromRgbF(static_cast<float>(clip.color.r), static_cast<float>(clip.color.g),
                                                 static_cast<float>(clip.color.b), static_cast<float>(clip.color.a));
            p.fillRect(QRectF(r.left(), r.bottom() - 5, r.width(), 5), fill);
            break;
        }
        case ClipKind::text: break;
    }

    // The label with its notes, and the grade badge beside it.
    const timeline::TextStyle& label = timeline::labelStyle();
    if (r.width() > 26 && r.height() > 20) {
        if (thumbnails && (clip.kind == ClipKind::video || clip.kind == ClipKind::image))
            p.fillRect(QRectF(r.left(), r.top(), r.width(), 17), black(0.45));
        const QString text = QString::fromStdString(timeline::clipLabel(
            clip, asset, ghost, fileGhostLabel ? std::optional<std::string>(fileGhostLabel->toStdString()) : std::nullopt));
        double lx = std::max(r.left(), 0.0) + 8;
        if (r.width() > 36 && clip.fadeIn > 0) lx = std::max(lx, fadeHandleX(clip, r, true) + 10);
        const double ly = r.top() + 2.5;
        p.save();
        p.setClipRect(QRectF(r.left(), r.top(), std::max(r.width() - 16, 0.0), 18), Qt::IntersectClip);
        drawTextAt(p, QPointF(lx, ly), text, label);
        if (const auto badge = timeline::gradeBadge(clip)) {
            const double b = lx + textWidth(text, label.font) + 9;
            if (badge->off) p.setOpacity(0.45);
            drawGradeWheel(p, QPointF(b + 4.5, r.top() + 9.5), 4.5);
            drawTextAt(p, QPointF(b + 13, r.top() + 2.5), QString::fromStdString(badge->text), label, badge->off);
        }
        p.restore();
    }

    // Fades: the shade above each curve, and the curve.
    for (bool fadeIn : {true, false}) {
        const auto points = timeline::fadePoints(clip, r, fadeIn, model_.view().pps());
        if (points.empty()) continue;
        std::optional<Smooth> smooth;
        if (!narrow) smooth.emplace(p);
        QPolygonF shade(QList<QPointF>(points.begin(), points.end()));
        shade << QPointF(fadeIn ? r.left() : r.right(), r.top());
        p.setPen(Qt::NoPen);
        p.setBrush(black(0.55));
        p.drawPolygon(shade);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.85), 1));
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
    }

    // The gain line of a sound clip.
    if (clip.kind == ClipKind::audio && r.width() > 8) {
        const double gy = timeline::drawnGainY(clip.gainDB, r);
        const bool active = zone == Zone::gain;
        p.setPen(QPen(white(active ? 1 : 0.5), active ? 2 : 1));
        p.drawLine(QPointF(r.left(), gy), QPointF(r.right(), gy));
    }

    // A clip that stops a sticky trim, or the edge a trim moves.
    const auto blocker = trimBlockers.find(clip.id);
    const bool blocked = blocker != trimBlockers.end();
    if (blocked) {
        p.fillRect(r, withAlpha(Theme::alert(), 0.16));
        p.fillRect(QRectF(blocker->second ? r.right() - 3.5 : r.left(), r.top(), 3.5, r.height()), Theme::alert());
    } else if (zone == Zone::left) {
        p.fillRect(QRectF(r.left(), r.top(), 3.5, r.height()), Qt::white);
    } else if (zone == Zone::right) {
        p.fillRect(QRectF(r.right() - 3.5, r.top(), 3.5, r.height()), Qt::white);
    }
    p.restore();

    // The outline.
    p.save();
    p.setOpacity(alpha);
    QPen outline;
    if (blocked) {
        outline = QPen(Theme::alert(), 1.5);
    } else if (selected) {
        outline = QPen(themeIsLight() ? colorOf(0x1c1c1b) : QColor(Qt::white), 1.5);
    } else if (hovered) {
        outline = QPen(white(0.6), 1);
    } else {
        outline = QPen(thumbnails ? Theme::clipStroke() : mixColor(bodyColor, Qt::white, 0.18), 1);
    }
    strokeRounded(p, r.adjusted(0.5, 0.5, -0.5, -0.5), narrow ? 0 : cr, outline.color(), outline.widthF());

    // Fade handles: the longer fade's handle on top (the fade-out's on a tie).
    if (r.width() > 36 && alpha == 1 && (clip.fadeIn > 0 || clip.fadeOut > 0)) {
        const Smooth smooth(p);
        const bool inLast = clip.fadeOut < clip.fadeIn;
        for (bool fadeIn : {!inLast, inLast}) {
            if ((fadeIn ? clip.fadeIn : clip.fadeOut) <= 0) continue;
            const QPointF c(fadeHandleX(clip, r, fadeIn), r.top() + 8);
            const bool active = zone == (fadeIn ? Zone::fadeIn : Zone::fadeOut);
            const double radius = active ? 5.5 : 4;
            p.setBrush(active ? Theme::accent() : QColor(Qt::white));
            p.setPen(QPen(black(0.55), 1));
            p.drawEllipse(c, radius, radius);
        }
    }
    p.restore();
}

void TimelineCanvas::drawGradeWheel(QPainter& p, const QPointF& c, double radius) {
    static const QColor colors[6] = {QColor::fromRgbF(1, 0.35f, 0.29f),  QColor::fromRgbF(1, 0.82f, 0.29f),
                                     QColor::fromRgbF(0.35f, 0.86f, 0.42f), QColor::fromRgbF(0.29f, 0.72f, 1),
                                     QColor::fromRgbF(0.6f, 0.42f, 1),      QColor::fromRgbF(1, 0.35f, 0.6f)};
    const Smooth smooth(p);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(black(0.5));
    p.drawEllipse(c, radius + 0.75, radius + 0.75);
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    for (int k = 0; k < 6; ++k) {
        // y grows downward, so clockwise on screen is a negative Qt angle;
        // the first slice starts at the top.
        const double startDeg = 90.0 - k * 60.0;
        const double spanDeg = -(60.0 + 0.02 * 180.0 / M_PI);
        QPainterPath slice;
        slice.moveTo(c);
        slice.arcTo(box, startDeg, spanDeg);
        slice.closeSubpath();
        p.setBrush(colors[k]);
        p.drawPath(slice);
    }
    p.restore();
}

}  // namespace qf
