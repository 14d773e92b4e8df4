#pragma once

// What the Magic show needs of the timeline view of the front editor window:
// the window it draws over, where the timeline sits in it, where a time and a
// clip fall, and a place to put its marks. The timeline view fills it and
// registers itself when it is made, so the show never reaches up into the
// interface's own classes.

#include <optional>

#include <QRectF>

#include "magic/magic_marks.h"

class QWidget;

namespace qf {

struct Clip;
struct Project;

class MagicCanvas {
public:
    MagicCanvas();
    virtual ~MagicCanvas();
    MagicCanvas(const MagicCanvas&) = delete;
    MagicCanvas& operator=(const MagicCanvas&) = delete;

    // The canvas registered last; none once it went.
    static MagicCanvas* current();
    static void setCurrent(MagicCanvas* canvas);
    // Whether the canvas still exists (a show outlives neither its canvas
    // nor its window, but another canvas may be made while it plays).
    static bool exists(const MagicCanvas* canvas);

    // The editor window the canvas sits in (none while it has no window).
    virtual QWidget* magicHost() const = 0;
    // The canvas's bounds in that window's coordinates (y downwards).
    virtual QRectF magicBounds() const = 0;
    // The canvas x of a time: time × pixels per second − horizontal scroll.
    virtual double x(double time) const = 0;
    // A clip's rectangle in the window, laid out in `project` (which need not
    // be the editor's); none when its track has no row there.
    virtual std::optional<QRectF> magicWindowRect(const Clip& clip, const Project& project) const = 0;
    // Redraws only when the marks differ.
    virtual void setMagicMarks(const MagicMarks& marks) = 0;
};

}  // namespace qf
