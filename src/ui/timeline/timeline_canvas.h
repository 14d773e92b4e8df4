#pragma once

// The timeline canvas: one widget that paints a tab's cut (track rows, the
// caption lane, clips with their pictures, transitions, fades, markers, the
// in/out range and the ruler) and answers what lies under a point. y grows
// downward; the top 26 points are the ruler, which never scrolls vertically.
//
// Painting: the timeline is drawn by one pass (`draw`) into a cached picture
// whenever something it shows changed; a paint event then copies the region
// asked for from that picture. After an edit of the clips or the selection
// alone, the pass draws only the rectangles the edit changed (dirty_region.h)
// and the ruler, and only those are repainted; any other change draws the
// whole timeline. The playhead and the skim line are small child widgets
// moved over the canvas, so following the playhead only copies the strips
// they leave and enter, and draws nothing anew.
//
// The pictures inside clips come from `pictures()` (clip_pictures.h); the
// ruler and the readouts from timeline_ruler.h.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "editor/timeline_layout.h"
#include "magic/magic_canvas.h"
#include "magic/magic_marks.h"
#include "model/clip.h"
#include "model/project.h"
#include "platform/core/uuid.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/clip_time_index.h"
#include "ui/timeline/timeline_hits.h"
#include "ui/timeline/timeline_ruler.h"

class QMenu;
class QMimeData;
class QTimer;
class QWheelEvent;

namespace qf {

class ClipPictures;
class EditorModel;
class MagicState;
struct CaptionBlock;
struct MediaAsset;
struct Project;

// The playhead over the canvas: an 11-point head from y 5 to 13 narrowing to
// a 1-point line to the bottom, in the accent colour.
class PlayheadView : public QWidget {
public:
    static constexpr int kWidth = 13;
    explicit PlayheadView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The skim position: a 1-point line under the ruler with a small square on
// the ruler's edge.
class SkimLineView : public QWidget {
public:
    static constexpr int kWidth = 7;
    explicit SkimLineView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

class TimelineCanvas : public QWidget, public MagicCanvas {
    Q_OBJECT
public:
    using Zone = timeline::Zone;
    using Hit = timeline::Hit;
    using Lane = timeline::Lane;

    // The gesture in progress. A press starts one kind; pointer moves and
    // autoscroll ticks update it (handleDrag); the release commits it. Each
    // field belongs to the kinds named beside it and is left at its default
    // by the others.
    struct Drag {
        enum class Kind { none, pendingMove, move, trim, fade, gain, marquee, captionMarquee, marker, rangeEdge,
                          transitionEdge, scrub };
        Kind kind = Kind::none;

        Clip grabbed;                 // pendingMove, move, trim: the clip pressed
        QPointF point;                // pendingMove: the press point
        double time = 0;              // pendingMove, move, trim: the timeline time under the press
        std::vector<Clip> originals;  // move, trim: the clips as they were when the gesture began
        bool left = false;            // trim: the left edge

        Uuid id;                      // fade, gain, marker: the clip or marker
        bool fadeIn = false;          // fade: the fade-in handle, else the fade-out
        double startY = 0;            // gain: the press y
        double startNorm = 0;         // gain: the gain line's fraction of the height at the press
        double height = 0;            // gain: the clip rectangle's height

        QPointF origin;               // marquee, captionMarquee: the press in content coordinates
        std::set<Uuid> base;          // marquee: the clip selection kept
        std::set<std::string> captionBase;  // marquee, captionMarquee: the caption selection kept

        double startX = 0;            // marker: the press x
        bool moved = false;           // marker: dragged beyond a click

        bool isIn = false;            // rangeEdge: the in point, else the out point

        Uuid into;                    // transitionEdge: the incoming clip
        double cut = 0;               // transitionEdge: the incoming clip's start
        double outward = 1;           // transitionEdge: −1 when pressed left of the cut
        bool dip = false;             // transitionEdge: a dip to black
        std::shared_ptr<const Project> baseProject;  // transitionEdge: the project at the press

        static Drag pendingMove(const Clip& grabbed, const QPointF& point, double time);
        static Drag move(const Clip& grabbed, double time, std::vector<Clip> originals);
        static Drag trim(const Clip& grabbed, bool left, double time, std::vector<Clip> originals);
        static Drag fade(const Uuid& id, bool fadeIn);
        static Drag gain(const Uuid& id, double startY, double startNorm, double height);
        static Drag marquee(const QPointF& origin, std::set<Uuid> base, std::set<std::string> captionBase);
        static Drag captionMarquee(const QPointF& origin, std::set<std::string> base);
        static Drag marker(const Uuid& id, double startX);
        static Drag rangeEdge(bool isIn);
        static Drag transitionEdge(const Uuid& into, double cut, double outward, bool dip,
                                   std::shared_ptr<const Project> base);
        static Drag scrub();
    };

    // The edit actions the canvas answers while it has the focus.
    enum class EditAction { selectAll, copy, cut, paste, deleteSelection };

    struct Hover {
        Uuid id;
        Zone zone = Zone::body;
    };
    struct CutHover {
        Uuid id;
        double time = 0;
    };
    struct Bubble {
        QString text;
        QPointF point;
    };

    explicit TimelineCanvas(EditorModel& model, QWidget* parent = nullptr);
    ~TimelineCanvas() override;

    // The canvas made last (none before the first or after it went).
    static TimelineCanvas* current();

    EditorModel& model() const { return model_; }
    ClipPictures& pictures() const { return *pictures_; }
    PlayheadView& playheadView() const { return *playheadView_; }
    SkimLineView& skimView() const { return *skimView_; }

    // ---- geometry (with the view state of this moment) --------------------------
    timeline::ViewGeometry geometry() const;
    double x(double time) const override;
    double time(double atX) const;
    // The layout of the last draw; hit tests and gestures use it until the next.
    const TimelineLayout& layout() const { return layout_; }
    std::optional<QRectF> rect(const Clip& clip) const;
    Lane lane(double atY) const;
    double fadeHandleX(const Clip& clip, const QRectF& rect, bool fadeIn) const;
    // Snaps edges to targets within `pixels`, when snapping is on (the
    // setting, inverted while Command is held).
    std::optional<timeline::Snap> snap(const std::vector<double>& edges, const std::vector<double>& targets,
                                       double pixels) const;

    // ---- hit testing --------------------------------------------------------------
    std::vector<timeline::TransitionMark> transitionMarks() const;
    std::optional<Hit> transitionEdgeHit(const QPointF& point) const;
    std::optional<Hit> hit(const QPointF& point) const;
    std::optional<Uuid> markerHit(const QPointF& point) const;
    std::optional<bool> rangeEdgeHit(const QPointF& point) const;

    // ---- the Magic show -------------------------------------------------------------
    // True while a Magic run holds the timeline or the export page is shown.
    bool magicLocked() const;
    const MagicMarks& magicMarks() const { return magicMarks_; }
    // A clip's rectangle in the window, laid out in `project` (which need not
    // be the model's): where the Magic show puts its cursors and cards.
    std::optional<QRectF> magicWindowRect(const Clip& clip, const Project& project) const override;
    // Redraws only when the marks differ.
    void setMagicMarks(const MagicMarks& marks) override;
    QWidget* magicHost() const override;
    QRectF magicBounds() const override;
    std::optional<Zone> magicZone(const Uuid& id) const;

    // ---- gesture state the draw pass shows -------------------------------------------
    // Written by the gestures and drops; call markNeedsDisplay() after a change.
    Drag drag;
    std::map<Uuid, Clip> overrides;  // clips shown in their live state during a gesture
    std::vector<Clip> ghosts;        // preview clips of a drop
    std::optional<QString> fileGhostLabel;
    std::optional<Hover> hover;
    std::optional<double> snapLine;
    std::optional<double> scrubReadout;
    bool duplicating = false;
    std::optional<CutHover> cutHover;
    std::optional<QRectF> marquee;
    std::optional<Bubble> bubble;
    std::map<Uuid, bool> trimBlockers;  // clip id → true for its right edge
    int moveTrackDelta = 0;             // track positions a move shifts the grabbed kind's clips
    // The asset and scrub-frame index last sent to the viewer while trimming.
    struct TrimPreview {
        Uuid asset;
        int index = 0;
        friend bool operator==(const TrimPreview&, const TrimPreview&) = default;
    };
    std::optional<TrimPreview> lastTrimPreview;

    // ---- pointer ----------------------------------------------------------------------------
    // Updates the gesture in progress for a point in canvas coordinates (each
    // drag event and each autoscroll tick).
    void handleDrag(const QPointF& p);
    // Moves the playhead to the time under x, snapping to clip edges.
    void scrub(const QPointF& p);
    // On every tick of the transport: the playhead readout, paging while playing,
    // and the overlays' places.
    void tick();
    // Scrolls (or, with Alt or Ctrl, zooms) as a wheel event asks; also used
    // for wheel events over the track headers.
    void scrollBy(QWheelEvent* event);
    // Zooms by a pinch's magnification.
    void magnify(double magnification);
    QPointF lastDragPoint;
    std::optional<double> lastScrubSnap;
    std::optional<double> lastShownTime;
    double autoscrollVelocity = 0;  // points of scroll per tick, negative to the left
    bool autoscrolling() const { return autoscrollTimer_ != nullptr; }

    // ---- edit actions ---------------------------------------------------------------------------
    void selectAll();
    void copy();
    void cut();
    void paste();
    void deleteSelection();
    // Whether the action can be performed now (menu validation).
    bool canPerform(EditAction action) const;

    // Whether any of the clips starts at 0 or touches, within half a frame, a
    // clip of its track outside the list on its left.
    static bool attachedOnLeft(const std::vector<Clip>& clips, const Project& project);

    // ---- drawing ---------------------------------------------------------------------
    // Marks the whole timeline for drawing anew at the next paint.
    void markNeedsDisplay();
    // Draws only the rectangles of these clips anew (their pictures arrived)
    // and repaints just those; the whole timeline when it is to be drawn anyway.
    void redrawClips(const std::set<Uuid>& ids);
    // The draw pass: paints the whole timeline into `p` over the canvas's
    // size, and stores the layout it drew with.
    void draw(QPainter& p);
    // The caption blocks shown: the model's, or during a clip drag those of
    // the project with the dragged clips in their live state.
    std::vector<CaptionBlock> shownCaptions() const;
    // Back from the viewer alone: once the canvas has its width again, the
    // playhead is scrolled into view (it may have moved while hidden).
    void revealPlayheadWhenSized();
    // Puts the playhead and skim overlays at their times.
    void placeOverlays();
    // How many times the draw pass ran (for tests of what repaints).
    int drawCount() const { return drawCount_; }
    // What the last pass run for a paint drew: empty when it drew everything.
    const QRegion& lastDrawnRegion() const { return lastDrawnRegion_; }
    // Whether clips under a pixel wide are painted as one run per row (the
    // default) or one by one, as tests compare the two.
    void setSliverRuns(bool on) { sliverRuns_ = on; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    struct CanvasTick;

    // ---- pointer (timeline_pointer.cpp) ---------------------------------------------------------
    void updateHover(const QPointF& p);
    void clearHover();
    // Ends skimming: the viewer returns to the playhead.
    void endSkim();
    void updateSkimLine();
    // The blade's cut on the clip under p with the Cut tool, if any.
    std::optional<CutHover> bladeAt(const QPointF& p) const;
    void press(const QPointF& p, Qt::KeyboardModifiers modifiers, int clickCount);
    void pressCaptionLane(const QPointF& p, bool shift, int clickCount);
    void pressClip(const Hit& hit, const QPointF& p, bool shift, int clickCount);
    // Makes the canvas take the keyboard focus unless a text field holds it
    // (`evenFromText`: take it from a text field too).
    void takeFocus(bool evenFromText);

    // ---- move (timeline_move.cpp) -------------------------------------------------------------
    void updateMove(const Clip& grabbed, double startTime, const std::vector<Clip>& originals, const QPointF& p);
    void updateAutoscroll(const QPointF& p);
    // Whether every clip a move or trim changes (its originals, and the clips
    // a sticky trim carries along) is still as it was when the gesture began,
    // and the tracks it lands on are there and unlocked.
    bool gestureStillApplies(const std::vector<Clip>& originals, const std::map<Uuid, Clip>& changes) const;
    // Every clip of the project as it was when the running move or trim began.
    std::vector<Clip> clipsAtStart_;
    // Commits a move (or a copy by drag) or a trim as one undo step.
    void commitMove(const Drag& d);
    // The release: ends the gesture and commits it.
    void endDrag(const QPointF& at, Qt::KeyboardModifiers modifiers);

    // ---- trims (timeline_trims.cpp) -----------------------------------------------------------
    void updateTrim(const Clip& grabbed, bool left, double startTime, const std::vector<Clip>& originals,
                    const QPointF& p);
    void updateStickyTrim(const Clip& grabbed, bool left, double startTime, const std::vector<Clip>& originals,
                          const QPointF& p);
    // Shows the source frame at the trimmed edge in the viewer.
    void showTrimFrame(const Clip& grabbed, bool left);
    // At the end of a trim: the viewer returns from the trim frame to the playhead picture.
    void endTrimFrame();

    // ---- handle drags (timeline_handle_drags.cpp) --------------------------------------------
    // Each updates the gesture of its kind in `drag` for the drag point p.
    void dragFade(const QPointF& p);
    void dragGain(const QPointF& p);
    void dragMarquee(const QPointF& p);
    void dragCaptionMarquee(const QPointF& p);
    void dragMarker(const QPointF& p);
    void dragRangeEdge(const QPointF& p);
    void dragTransitionEdge(const QPointF& p);

    void drawCaptions(QPainter& p, const QRectF& lane, bool dim);
    void drawClip(QPainter& p, const Clip& clip, double alpha, const std::set<Uuid>& lockedTracks,
                  const std::unordered_map<Uuid, const MediaAsset*>& assetsByID, const std::set<Uuid>& ghostIDs);
    void drawGradeWheel(QPainter& p, const QPointF& center, double radius);

    EditorModel& model_;
    QTimer* autoscrollTimer_ = nullptr;
    bool focusQueued_ = false;
    bool revealPlayhead_ = false;
    // The keys held at the last pointer or key event of a gesture.
    Qt::KeyboardModifiers dragModifiers_;
    std::unique_ptr<ClipPictures> pictures_;
    PlayheadView* playheadView_ = nullptr;
    SkimLineView* skimView_ = nullptr;
    TimelineLayout layout_;
    MagicMarks magicMarks_;
    QImage cache_;
    bool cacheValid_ = false;
    int drawCount_ = 0;
    bool sliverRuns_ = true;
    // The clips by time, made again when an edit gives the project a new clip list.
    std::shared_ptr<const timeline::ClipTimeIndex> timeIndex_;

    // ---- drawing only what changed -------------------------------------------------
    // What a pass draws besides the project and the clip selection; the cached
    // picture can only be brought up to date in part while this is unchanged.
    struct DrawnView {
        QSize size;
        qreal dpr = 1;
        double pps = 0, scrollX = 0, scrollY = 0, rowHeight = 0;
        bool thumbnails = false;
        std::optional<Uuid> hoverID;
        Zone hoverZone = Zone::body;
        friend bool operator==(const DrawnView&, const DrawnView&) = default;
    };
    DrawnView drawnView() const;
    // No gesture, drop or readout of one is shown.
    bool gestureIdle() const;
    // Something the model announced is about to change.
    void noteModelChange();
    // Asks for the paint a change needs: of what it changed, or of everything.
    void settleChanges();
    // The region a pass must draw to bring the cached picture up to date with
    // the model; none when the whole timeline must be drawn.
    std::optional<QRegion> pendingRegion();
    // The top strip the ruler is drawn in.
    QRect rulerBand() const;
    // Notes what the ruler shows after a pass drew `region` (none: all).
    void noteRulerDrawn(const std::optional<QRegion>& region);
    // Whether a rectangle, widened by `margin`, reaches into what the running pass draws.
    bool inDrawRegion(const QRectF& r, double margin) const;
    // New pictures or waveforms from the media store: the clips that waited
    // for them are drawn again, or everything when the media itself changed.
    void picturesArrived();
    // What the media store holds of each asset that changes how its clips look.
    struct MediaLook {
        Uuid asset;
        bool offline = false;
        bool opening = false;
        std::uint64_t identity = 0;
        const void* waveform = nullptr;
        friend bool operator==(const MediaLook&, const MediaLook&) = default;
    };
    std::vector<MediaLook> mediaLook() const;
    std::vector<MediaLook> drawnMedia_;
    // The whole timeline is to be drawn at the next paint.
    bool fullRedraw_ = true;
    // Changes announced by the model that the parts it forwards do not account
    // for (media, transcripts, the library): any draws the whole timeline.
    int unexplainedChanges_ = 0;
    bool settleQueued_ = false;
    // What the cached picture shows.
    Project drawnProject_;
    std::shared_ptr<const timeline::ClipTimeIndex> drawnIndex_;
    std::set<Uuid> drawnSelection_;
    std::optional<DrawnView> drawnView_;
    std::optional<RulerShown> drawnRuler_;  // what the cached ruler band shows
    // Clips whose pictures arrived while a draw of part of the timeline was due.
    QRegion extraDirty_;
    // While a pass runs for part of the timeline: that part.
    std::optional<QRegion> drawRegion_;
    QRegion lastDrawnRegion_;

    // ---- context menus, drops and the marker panel --------------------------------------
    // (timeline_menus.cpp, timeline_drops.cpp, marker_panel.cpp)
public:
    // The context menu for what lies at `point` (canvas coordinates), built
    // afresh; the caller owns it. Always a menu.
    QMenu* menu(const QPointF& point);
    // A drag over the canvas at `point`: shows ghosts where it would land;
    // false when the canvas refuses it.
    bool updateDrop(const QMimeData& data, const QPointF& point);
    // Removes every trace of a drag.
    void clearDrop();
    // Lands the drag: inserts library items, or imports files and inserts
    // them once imported. False when nothing could be dropped.
    bool performDrop(const QMimeData& data, const QPointF& point);
    // Where the current drag would land: the video and audio tracks (either
    // may be a new-track placeholder) and the start.
    struct DropInfo {
        Uuid video, audio;
        double start = 0;
    };
    std::optional<DropInfo> dropInfo;
    // The marker popover while it is open.
    QWidget* markerPopover() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Opens, retargets or closes the marker popover as `editingMarker` changes.
    void showMarkerPanel(const std::optional<Uuid>& id);
    void markerPopoverClosed();
    QPointer<QWidget> markerPopover_;
    // ---- end of context menus, drops and the marker panel
};

}  // namespace qf
