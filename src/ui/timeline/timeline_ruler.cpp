/*
 * Gathers what the ruler, the drag bubble and the time readout need from the canvas, its model and
 * the project, and hands it to the painting functions in qf::timeline. rulerShown packs the same
 * inputs into a value that can be compared, so anything new that the drawing reads has to be added
 * there too, or two different pictures would count as alike.
 */
#include "ui/timeline/timeline_ruler.h"

#include <QPainter>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "model/project.h"
#include "platform/core/defaults.h"
#include "ui/look/theme.h"
#include "ui/timeline/ruler_marks.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

namespace {

timeline::RulerView rulerView(const TimelineCanvas& canvas) {
    const TimelineViewState& v = canvas.model().view();
    return {v.pps(), v.scrollX(), static_cast<double>(canvas.width()), static_cast<double>(canvas.height()),
            currentTimeStyle(Defaults::shared())};
}

}  // namespace

RulerShown rulerShown(const TimelineCanvas& canvas, const Project& project) {
    const EditorModel& model = canvas.model();
    RulerShown s;
    s.view = rulerView(canvas);
    s.theme = Theme::current();
    s.fps = project.fps;
    s.markers = project.markerList();
    s.inPoint = project.inPoint;
    s.outPoint = project.outPoint;
    s.range = project.playRange();
    // Must stay the same call as in drawTimeReadout, so that the value compared is the value
    // painted.
    s.readout = timeline::Ruler::readoutTime(canvas.scrubReadout, model.state().showPlayheadTime(),
                                             model.transport().playhead());
    return s;
}

void drawRuler(QPainter& p, const TimelineCanvas& canvas, const Project& project) {
    timeline::drawRuler(p, project, rulerView(canvas));
}

void drawBubble(QPainter& p, const TimelineCanvas& canvas) {
    // The bubble is optional; with none set, nothing is drawn.
    if (canvas.bubble) timeline::drawBubble(p, canvas.bubble->text, canvas.bubble->point, rulerView(canvas));
}

void drawTimeReadout(QPainter& p, const TimelineCanvas& canvas, const Project& project) {
    const EditorModel& model = canvas.model();
    timeline::drawTimeReadout(
        p, timeline::Ruler::readoutTime(canvas.scrubReadout, model.state().showPlayheadTime(), model.transport().playhead()),
        project.fps, rulerView(canvas));
}

}  // namespace qf
