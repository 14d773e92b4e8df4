#pragma once

// A canvas on a real model, shown offscreen at 1200 × 420 and 100 points per
// second, driven by synthetic mouse, wheel and key events as a user would.
// Rows are found through the layout the canvas drew with.

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "shown_canvas_fixture.h"

namespace qf::test {

class CanvasDriver : public ShownCanvasFixture {
protected:
    void SetUp() override { m = &makePlainModel(); }

    TimelineCanvas& show(int width = 1200, int height = 420) {
        showCanvas(*m, width, height, 100);
        redraw();
        return *canvas;
    }
    // Draws the canvas so its layout follows the project.
    QImage redraw() {
        settle();
        return canvas ? canvas->grab().toImage() : QImage();
    }

    // ---- places -------------------------------------------------------------------------
    double xAt(double t) const { return canvas->x(t); }
    // The middle of a track's row in view coordinates.
    double rowY(const Uuid& track) const { return rowMiddle(track); }
    QPointF at(double t, const Uuid& track) const { return {xAt(t), rowY(track)}; }
    Uuid v(int i) const { return m->project().videoTracks[static_cast<std::size_t>(i)].id; }
    Uuid a(int i) const { return m->project().audioTracks[static_cast<std::size_t>(i)].id; }

    // ---- events -------------------------------------------------------------------------
    void mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
        QMouseEvent e(type, p, canvas->mapToGlobal(p), button, buttons, mods);
        QApplication::sendEvent(canvas.get(), &e);
    }
    void press(const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, p, b, b, mods);
    }
    void doubleClick(const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(p, mods);
        release(p, mods);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, mods);
        release(p, mods);
    }
    void dragTo(const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void hoverTo(const QPointF& p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier); }
    void release(const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
    }
    // A whole drag: press, a few steps on the way, release.
    void dragClip(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(from);
        for (int i = 1; i <= 4; ++i) dragTo(from + (to - from) * (i / 4.0), mods);
        release(to, mods);
    }
    void wheel(QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF p(600, 200);
        QWheelEvent e(p, canvas->mapToGlobal(p), pixels, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.get(), &e);
    }

    // ---- project ------------------------------------------------------------------------
    void putClips(const std::vector<Clip>& clips) {
        Project p = m->project();
        p.clips = clips;
        setProject(*m, p);
        redraw();
    }
    const Clip& clip(const Uuid& id) const { return clipByID(*m, id); }
    std::size_t steps() const { return m->history().undoStack().size(); }

    EditorModel* m = nullptr;
};

}  // namespace qf::test
