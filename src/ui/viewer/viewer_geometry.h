#pragma once

// The viewer's arithmetic, apart from its widgets so it is tested without a
// display: the picture's size for the area and the zoom, the surface's fit
// test, the mask handles' placement and drags, the pickers' click position
// and the picture drag that moves a clip or a title. Positions on the picture
// are in points with (0, 0) at its top-left corner and y growing downward.

#include <array>
#include <optional>
#include <set>

#include <QPointF>
#include <QSizeF>

#include "editor/editor_model.h"
#include "model/project.h"

namespace qf::viewer {

// ---- picture size ---------------------------------------------------------------------------

// The picture's size in an area of `area` points: fitted to the area at the
// project's aspect, or `zoom` × the project width over the screen's backing
// scale (so 1 shows one project pixel per device pixel).
QSizeF pictureSize(QSizeF area, int projectWidth, int projectHeight, std::optional<double> zoom, double backingScale);
// Whether a picture of that size needs a scroll view in the area (it exceeds
// the area by more than half a point on either axis).
bool pictureScrolls(QSizeF picture, QSizeF area);

// Whether a frame of these pixel dimensions may be shown on a surface of
// `bounds` points: a zero dimension on either side counts as fitting;
// otherwise the aspects must agree within 2 %.
bool frameFits(int frameWidth, int frameHeight, QSizeF bounds);

// ---- pickers ----------------------------------------------------------------------------------

// A click at `at` in a picker of w × h points, as fractions of the picture;
// a zero side divides by 1.
QPointF pickerPosition(QPointF at, double w, double h);

// ---- mask handles --------------------------------------------------------------------------------

// Square on screen within this many points, and the resize snap distance.
inline constexpr double kSquareWithin = 0.5;
inline constexpr double kSquareSnap = 6;
inline constexpr double kMaskSideMin = 0.02;
inline constexpr double kMaskSideMax = 2;

// Where a clip's mask sits on the viewer picture: the picture's size and the
// clip's transform in force (scale and offset in points; quarter turns play
// no part).
struct MaskPlacement {
    ClipMask mask;
    double w = 0, h = 0;
    double scale = 1;
    QPointF offset;

    // The transform of `clip` at the clip-local time playhead − start.
    static MaskPlacement of(const Clip& clip, const ClipMask& mask, double playhead, double w, double h);

    // A point of the clip's picture, as fractions, on the viewer picture.
    QPointF view(double x, double y) const;
    // An offset (a, b) in points in the mask's own unrotated frame, from its
    // centre, on the viewer picture.
    QPointF local(double a, double b) const;
    double halfWidth() const { return mask.width * w / 2; }
    double halfHeight() const { return mask.height * h / 2; }
    // The mask is square on screen (before the clip's scale).
    bool square() const;
    // The outline's corners, clockwise from the top left.
    std::array<QPointF, 4> outline() const;
    // The edge handles: right, left, bottom, top; and the move ring.
    struct Handle {
        QPointF at;
        int dx = 0, dy = 0;
        bool ring = false;
    };
    std::array<Handle, 5> handles() const;
};

// A handle's hit area is this many points square, centred on the handle.
inline constexpr double kHandleHit = 22;

// The mask after an edge drag of (tx, ty) points from `start`: only the
// width (dx ≠ 0) or only the height (dy ≠ 0) changes, about the centre,
// held to 0.02 … 2 and snapped to square on screen within 6 points.
ClipMask resizedMask(const ClipMask& start, double tx, double ty, int dx, int dy, double scale, double w, double h);
// The mask after a drag of the ring by (tx, ty) points from `start`.
ClipMask movedMask(const ClipMask& start, double tx, double ty, double scale, double w, double h);

// ---- picture drag -------------------------------------------------------------------------------

// The one visual clip the picture drag and the mask handles act on: the
// selection without its sound clips, when exactly one clip is left.
std::optional<Clip> target(const Project& project, const std::set<Uuid>& selection);

// The edit that changes a clip's transform (the identity when it has none);
// a result equal to the identity is stored as no transform.
EditorModel::Edit setTransform(const Uuid& clip, std::function<void(ClipTransform&)> change);

// A drag of a transformable clip: how it began and where it goes.
struct MoveStart {
    QPointF point;            // the start offset (pan start or clip offset) per axis
    bool editsXStart = false;  // the drag edits the x pan's start
    bool editsYStart = false;
};
// Centre snap within 5 points.
inline constexpr double kCentreSnap = 5;

// How a drag of `clip` starts with the playhead at `playhead`: per axis,
// whether the pan's start is shown (and so edited), and the start point.
MoveStart moveStart(const Clip& clip, double playhead);
// The offsets after a drag of (dx, dy) points on a w × h picture: centre
// snap, held inside the covered area above scale 1.001, and quantised to
// whole pixels of a project of pw × ph.
QPointF movedOffset(QPointF start, double dx, double dy, double scale, double w, double h, int pw, int ph);
// A title's position after a drag, each held to 0 … 1.
QPointF movedTitle(QPointF start, double dx, double dy, double w, double h);

}  // namespace qf::viewer
