#pragma once

// The timeline canvas: one widget that paints a tab's cut (track rows, the
// caption lane, clips with their pictures, transitions, fades, markers, the
// in/out range and the ruler) and answers what lies under a point. y grows
// downward; the top 26 points are the ruler, which never scrolls vertically.
//
// Painting: the whole timeline is drawn by one pass (`draw`) into a cached
// picture whenever something it shows changed; a paint event then copies the
// region asked for from that picture. The playhead and the skim line are
// small child widgets moved over the canvas, so following the playhead only
// copies the strips they leave and enter, and draws nothing anew.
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
#include <QPointer>
#include <QWidget>

#include "editor/timeline_layout.h"
#include "model/clip.h"
#include "platform/core/uuid.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_hits.h"

class QMenu;
class QMimeData;

namespace qf {

class ClipPictures;
class EditorModel;
class MagicState;
struct CaptionBlock;
struct MediaAsset;
struct Project;

// What a Magic show highlights on the timeline.
struct MagicMarks {
    struct Line {
        double time = 0;
        Uuid clip;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::set<Uuid> selected, left, right, gain, fadeIn, fadeOut;
    std::vector<Line> snaps, cuts;
    friend bool operator==(const MagicMarks&, const MagicMarks&) = default;
};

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

class TimelineCanvas : public QWidget {
    Q_OBJECT
public:
    using Zone = timeline::Zone;
    using Hit = timeline::Hit;
    using Lane = timeline::Lane;

    // The gesture in progress, as far as drawing needs to know it.
    struct Drag {
        enum class Kind { none, pendingMove, move, trim, fade, gain, marquee, captionMarquee, marker, rangeEdge,
                          transitionEdge, scrub };
        Kind kind = Kind::none;
        bool left = false;            // trim: the left edge
        std::vector<Clip> originals;  // move, trim: the clips as they were
        Uuid into;                    // transitionEdge: the incoming clip
    };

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
    double x(double time) const;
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
    std::optional<QRectF> magicWindowRect(const Clip& clip, const Project& project) const;
    // Redraws only when the marks differ.
    void setMagicMarks(const MagicMarks& marks);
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
    // Puts the playhead and skim overlays at their times.
    void placeOverlays();
    // How many times the draw pass ran (for tests of what repaints).
    int drawCount() const { return drawCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct CanvasTick;
    void drawCaptions(QPainter& p, const QRectF& lane, bool dim);
    void drawClip(QPainter& p, const Clip& clip, double alpha, const std::set<Uuid>& lockedTracks,
                  const std::unordered_map<Uuid, const MediaAsset*>& assetsByID, const std::set<Uuid>& ghostIDs);
    void drawGradeWheel(QPainter& p, const QPointF& center, double radius);

    EditorModel& model_;
    std::unique_ptr<ClipPictures> pictures_;
    PlayheadView* playheadView_ = nullptr;
    SkimLineView* skimView_ = nullptr;
    TimelineLayout layout_;
    MagicMarks magicMarks_;
    QImage cache_;
    bool cacheValid_ = false;
    int drawCount_ = 0;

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
