#pragma once

// A canvas on the commands fixture's model, driven by synthetic mouse events
// as a user's hand would: press, drag through points, release. The project
// starts with V1, V2, A1, A2 and no caption lane; at row height 62 and no
// vertical scroll the rows lie (view y) V2 52…114, V1 115…177, A1 187…249,
// A2 250…312, under the 26-point ruler.

#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "shown_canvas_fixture.h"

namespace qf::test {

class GestureFixture : public ShownCanvasFixture {
protected:
    static constexpr double kV2 = 83, kV1 = 146, kA1 = 218, kA2 = 281;  // row middles
    static constexpr double kRuler = 12;

    // Shows the canvas at `pps` with the model's project drawn once, so hit
    // tests use its layout.
    TimelineCanvas& show(double pps = 80) {
        showCanvas(model(), 1200, 420, pps);
        redraw();
        return *canvas;
    }
    // Draws the canvas now (its layout follows the project).
    QImage redraw() {
        settle();
        return canvas->grab().toImage();
    }

    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, p, canvas->mapToGlobal(p), button, held, mods);
        QApplication::sendEvent(canvas.get(), &e);
    }
    void press(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void moveTo(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void release(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        settle();
    }
    // Press, drag through the points in steps, release at the last one.
    void dragAlong(QPointF from, const std::vector<QPointF>& via, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(from, mods);
        for (const QPointF& p : via) moveTo(p, mods);
        release(via.empty() ? from : via.back(), mods);
    }

    // The view x of a time at the present zoom and scroll.
    double xOf(double t) { return t * model().view().pps() - model().view().scrollX(); }

    Uuid v1() { return model().project().videoTracks[0].id; }
    Uuid v2() { return model().project().videoTracks[1].id; }
    Uuid a1() { return model().project().audioTracks[0].id; }
    Uuid a2() { return model().project().audioTracks[1].id; }
};

}  // namespace qf::test
