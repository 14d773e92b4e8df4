#include "ui/timeline/timeline_ruler.h"

#include <QPainter>

#include "app/theme.h"
#include "model/project.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

void drawRuler(QPainter& p, const TimelineCanvas& canvas, const Project&) {
    p.fillRect(QRectF(0, 0, canvas.width(), 26), Theme::panel());
    p.fillRect(QRectF(0, 25, canvas.width(), 1), Theme::ink(0.085));
}

void drawBubble(QPainter&, const TimelineCanvas&) {}

void drawTimeReadout(QPainter&, const TimelineCanvas&, const Project&) {}

}  // namespace qf
