/*
 * Turns sizes, drags and clip transforms into picture sizes, mask outlines and new stored values,
 * without drawing or handling events. Positions are stored as fractions of the picture, while
 * drags arrive in view units, so the functions divide by the view's width and height. Drag
 * functions take the value at the start of the drag and the whole distance since, which keeps
 * rounding and snapping from adding up. `setTransform` wraps a change as an edit to be run on a
 * project later.
 */
#include "ui/viewer/viewer_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf::viewer {

// Without a zoom the picture fits the area: 1920 x 1080 in 1000 x 500 gives about 889 x 500. With
// one the area is ignored: 0.5 at a backing scale of 2 gives 480 x 270.
QSizeF pictureSize(QSizeF area, int projectWidth, int projectHeight, std::optional<double> zoom, double backingScale) {
    const double aspect = static_cast<double>(projectWidth) / std::max(static_cast<double>(projectHeight), 1.0);
    double width = std::min(aspect * area.height(), area.width());
    if (zoom) width = *zoom * projectWidth / (backingScale > 0 ? backingScale : 2);
    const double height = aspect > 0 ? width / aspect : 0;
    return {std::max(width, 0.0), std::max(height, 0.0)};
}

// Half a unit of slack keeps a rounding error in a fitted picture from making it scroll.
bool pictureScrolls(QSizeF picture, QSizeF area) {
    return !(picture.width() <= area.width() + 0.5 && picture.height() <= area.height() + 0.5);
}

// Compares shapes, not sizes, within 2%: 1920 x 1080 fits 1000 x 570 (off by 1.3%) but not 1000 x
// 600 (6.7%). Empty sizes count as fitting.
bool frameFits(int frameWidth, int frameHeight, QSizeF bounds) {
    if (frameWidth <= 0 || frameHeight <= 0 || !(bounds.width() > 0) || !(bounds.height() > 0)) return true;
    const double frame = static_cast<double>(frameWidth) / frameHeight;
    const double view = bounds.width() / bounds.height();
    return std::fabs(frame / view - 1) < 0.02;
}

QPointF pickerPosition(QPointF at, double w, double h) {
    return {at.x() / std::max(w, 1.0), at.y() / std::max(h, 1.0)};
}

// ---- mask handles ---------------------------------------------------------------------------------

MaskPlacement MaskPlacement::of(const Clip& clip, const ClipMask& mask, double playhead, double w, double h) {
    // The transform is read at clip time, the playhead less the clip's start, so the handles
    // follow an animated picture.
    MaskPlacement p;
    p.mask = mask;
    p.w = w;
    p.h = h;
    if (clip.transform) {
        if (auto t = clip.transform->at(playhead - clip.start)) {
            p.scale = t->scale;
            p.offset = QPointF(t->x * w, t->y * h);
        }
    }
    return p;
}

QPointF MaskPlacement::view(double x, double y) const {
    const QPointF c(w / 2, h / 2);
    return c + offset + (QPointF(x * w, y * h) - c) * scale;
}

// `a` and `b` run along the mask's own axes, from its centre, in units before scaling.
QPointF MaskPlacement::local(double a, double b) const {
    const QPointF m = view(mask.x, mask.y);
    const double theta = mask.rotation * std::numbers::pi / 180;
    return m + QPointF(a * std::cos(theta) - b * std::sin(theta), a * std::sin(theta) + b * std::cos(theta)) * scale;
}

// Compares lengths in the view, not fractions: 0.25 of 800 and 0.5 of 400 are both 200.
bool MaskPlacement::square() const { return std::fabs(mask.width * w - mask.height * h) < kSquareWithin; }

std::array<QPointF, 4> MaskPlacement::outline() const {
    const double hw = halfWidth(), hh = halfHeight();
    return {local(-hw, -hh), local(hw, -hh), local(hw, hh), local(-hw, hh)};
}

std::array<MaskPlacement::Handle, 5> MaskPlacement::handles() const {
    const double hw = halfWidth(), hh = halfHeight();
    return {Handle{local(hw, 0), 1, 0, false}, Handle{local(-hw, 0), -1, 0, false}, Handle{local(0, hh), 0, 1, false},
            Handle{local(0, -hh), 0, -1, false}, Handle{local(0, 0), 0, 0, true}};
}

ClipMask resizedMask(const ClipMask& start, double tx, double ty, int dx, int dy, double scale, double w, double h) {
    ClipMask out = start;
    const double s = scale != 0 ? scale : 1;
    const double theta = start.rotation * std::numbers::pi / 180;
    const double lx = (tx * std::cos(theta) + ty * std::sin(theta)) / s;
    const double ly = (ty * std::cos(theta) - tx * std::sin(theta)) / s;
    if (dx != 0 && w > 0) {
        const double width = std::clamp(start.width + dx * 2 * lx / w, kMaskSideMin, kMaskSideMax);
        // The width that would look as long as the height. The snap distance is measured at the
        // drawn scale, so it feels the same at different zooms.
        const double square = h > 0 ? start.height * h / w : width;
        out.width = s * w * std::fabs(width - square) < kSquareSnap ? square : width;
    }
    if (dy != 0 && h > 0) {
        const double height = std::clamp(start.height + dy * 2 * ly / h, kMaskSideMin, kMaskSideMax);
        const double square = w > 0 ? start.width * w / h : height;
        out.height = s * h * std::fabs(height - square) < kSquareSnap ? square : height;
    }
    return out;
}

// Rotation plays no part, as the mask's position is stored along the picture's axes.
ClipMask movedMask(const ClipMask& start, double tx, double ty, double scale, double w, double h) {
    ClipMask out = start;
    const double s = scale != 0 ? scale : 1;
    if (w > 0) out.x = start.x + tx / s / w;
    if (h > 0) out.y = start.y + ty / s / h;
    return out;
}

// ---- picture drag --------------------------------------------------------------------------------

std::optional<Clip> target(const Project& project, const std::set<Uuid>& selection) {
    // Audio clips and ids not found in the project are passed over, so a picture clip selected
    // with its sound still counts as one.
    std::optional<Clip> found;
    int count = 0;
    for (const Uuid& id : selection) {
        auto clip = project.clip(id);
        if (!clip || clip->kind == ClipKind::audio) continue;
        ++count;
        found = std::move(clip);
    }
    if (count != 1) return std::nullopt;
    return found;
}

// The clip is looked up by id when the edit runs; if it is gone by then, nothing changes.
EditorModel::Edit setTransform(const Uuid& clip, std::function<void(ClipTransform&)> change) {
    return [clip, change = std::move(change)](Project& p) {
        const auto& list = p.clips.get();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != clip) continue;
            Clip& c = p.clips.at(i);
            ClipTransform t = c.transform.value_or(ClipTransform{});
            change(t);
            // A transform back at its defaults is removed, so an untouched clip and a reset one
            // compare alike.
            if (t == ClipTransform{}) {
                c.transform.reset();
            } else {
                c.transform = t;
            }
            return;
        }
    };
}

namespace {

// A pan shows its start when the playhead lies in the clip and the pan has
// not begun to move there.
bool showsPanStart(const std::optional<AxisMove>& pan, double local, double length) {
    if (!pan) return false;
    if (local < -0.001 || local > length + 0.001) return false;
    // Borrows `ZoomMove` for its timing curve: just the pan's mode, points and smoothing are
    // copied.
    ZoomMove progress;
    progress.mode = pan->mode;
    progress.p1 = pan->p1;
    progress.p2 = pan->p2;
    progress.p3 = pan->p3;
    progress.p4 = pan->p4;
    progress.smooth = pan->smooth;
    return progress.amount(local) <= 0.001;
}

// At scale 1.5 the picture reaches 0.25 past the frame on either side, so a larger offset would
// uncover an edge.
double coverClamp(double v, double scale) {
    if (scale <= 1.001) return v;
    const double room = (scale - 1) / 2;
    return std::clamp(v, -room, room);
}

}  // namespace

// The axes are decided separately: one can edit its pan's start while the other edits the plain
// offset.
MoveStart moveStart(const Clip& clip, double playhead) {
    const ClipTransform t = clip.transform.value_or(ClipTransform{});
    const double local = playhead - clip.start;
    MoveStart out;
    out.editsXStart = showsPanStart(t.xMove, local, clip.duration);
    out.editsYStart = showsPanStart(t.yMove, local, clip.duration);
    out.point = QPointF(out.editsXStart ? t.xMove->from : coverClamp(t.x, t.scale),
                        out.editsYStart ? t.yMove->from : coverClamp(t.y, t.scale));
    return out;
}

// Snaps to the centre, clamps, then rounds to whole project pixels: 0.10375 at 1920 wide is 199.2,
// stored as 199 / 1920.
QPointF movedOffset(QPointF start, double dx, double dy, double scale, double w, double h, int pw, int ph) {
    double nx = start.x() + (w > 0 ? dx / w : 0);
    double ny = start.y() + (h > 0 ? dy / h : 0);
    if (std::fabs(nx) * w < kCentreSnap) nx = 0;
    if (std::fabs(ny) * h < kCentreSnap) ny = 0;
    nx = coverClamp(nx, scale);
    ny = coverClamp(ny, scale);
    if (pw > 0) nx = std::round(nx * pw) / pw;
    if (ph > 0) ny = std::round(ny * ph) / ph;
    // Rounding can leave a negative zero; the stored offset is plain 0.
    return {nx == 0 ? 0.0 : nx, ny == 0 ? 0.0 : ny};
}

QPointF movedTitle(QPointF start, double dx, double dy, double w, double h) {
    return {std::clamp(start.x() + (w > 0 ? dx / w : 0), 0.0, 1.0), std::clamp(start.y() + (h > 0 ? dy / h : 0), 0.0, 1.0)};
}

}  // namespace qf::viewer
