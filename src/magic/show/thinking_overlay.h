#pragma once

// The "thinking" overlay over the editor window while Magic works: the window
// dims except round the Magic button, the viewer is framed, scan boxes sweep
// library tiles, timeline clips and the viewer, a rippling dot field fills
// the viewer once the work is thinking, dashed ghost clips draw themselves
// where the coming edit will land, and "Press esc to cancel" pulses when an
// input is held back. It publishes its stage as the Magic status's stage
// text and holds input back with the input lock until it ends or hands over
// to the show, whose clips then land on its ghosts.
//
// One click-through child widget paints it from records that each frame
// changes; every time reads the editor's Scheduler, so a manual clock steps
// it exactly.

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "editor/scheduler.h"
#include "magic/core/magic_plan.h"
#include "magic/magic_thinking.h"
#include "magic/show/field_painter.h"
#include "magic/show/magic_lock.h"
#include "magic/show/thinking_math.h"

namespace qf {

class EditorModel;
class MagicCanvas;

namespace show {

class ThinkingOverlay final : public QObject, public MagicThinking {
    Q_OBJECT
public:
    struct Scan {
        QRectF rect;
        double start = 0, sweep = 0;
    };
    struct Ghost {
        Clip clip;
        std::shared_ptr<const Project> project;  // the plan the clip was placed in
        double born = 0;
        std::optional<double> landed;
        double progress = 0;
        QSizeF size;
        QRectF frame;
        bool placed = false;  // laid out at least once
        QPainterPath shape;
        QList<QPolygonF> outline;  // the shape flattened, to draw a part of it
        double length = 0;
    };

    ThinkingOverlay(QWidget* host, EditorModel& model, QString label, QColor color);
    ~ThinkingOverlay() override;

    // ---- MagicThinking ----
    bool ending() const override { return leaveDone_ != nullptr || fadeFrom_.has_value(); }
    void end(std::function<void()> then) override;
    void look() override;
    void focus(const Uuid& asset) override;
    void advance(Stage to) override;
    void plan(const Project& project) override;
    void analyze(const std::optional<std::set<Uuid>>& assets) override;
    double secondsUntilDrawn() const override;
    void handOver() override;

    // Removes the overlay at once, without a fade.
    void cancel();
    // A held-back input: the hint pulses.
    void nudge();
    // One frame at the scheduler's time now.
    void step();
    // Overlay seconds since it was made.
    double now() const;

    // ---- read by tests and the bench ----
    Stage stage() const { return stage_; }
    const QString& label() const { return label_; }
    const QColor& color() const { return color_; }
    const std::vector<QRectF>& targets() const { return targets_; }
    const std::vector<QRectF>& focusQueue() const { return focusQueue_; }
    const std::vector<Scan>& scans() const { return scans_; }
    const std::vector<Ghost>& ghosts() const { return ghosts_; }
    double fieldAlpha() const { return fieldAlpha_; }
    std::optional<double> fadeFrom() const { return fadeFrom_; }
    bool handedOver() const { return handedOver_; }
    bool removed() const { return removed_; }
    bool locking() const { return lock_ != nullptr; }
    double nudged() const { return nudged_; }
    // Where the "Press esc to cancel" pill was drawn last, in the window.
    QRectF hintFrame() const;
    // Where the ghosts laid out so far are.
    std::vector<QRectF> ghostFrames() const;
    QWidget* view() const { return view_; }
    // The whole overlay as the widget paints it.
    void paint(QPainter& p) const;
    // What the last frame changed, in the window's coordinates: everything
    // while the dim fades in or out, else only the viewer, the scans, the
    // ghosts and the hint.
    const QRegion& dirty() const { return dirty_; }

    // ---- rectangles, in the window's coordinates ----
    QRectF viewerRect() const;
    std::optional<QRectF> buttonRect() const;
    std::vector<QRectF> mediaRects(const std::optional<std::set<Uuid>>& assets) const;
    std::optional<QRectF> mediaRect(const Uuid& asset) const;

    // The overlay itself behind the slot, when it is one of these.
    static ThinkingOverlay* currentOverlay();
    static ThinkingOverlay* leavingOverlay();

private:
    void addScan(const QRectF& rect);
    void updateScans(double t, double f);
    void updateGhosts(double t, double f);
    std::optional<QRectF> libraryArea() const;
    QSizeF rootSize() const;
    void renderField();
    void markDirty();

    QPointer<QWidget> host_;
    QPointer<EditorModel> model_;
    Scheduler& scheduler_;
    QString label_;
    QColor color_;
    QPointer<QWidget> view_;
    std::unique_ptr<MagicLock::Filter> lock_;
    Scheduler::TimerHandle link_;
    SeededRandom random_;

    double t0_ = 0, last_ = 0, lastEvent_ = 0;
    Stage stage_ = Stage::looking;
    std::vector<Scan> scans_;
    double lastScan_ = -1;
    std::vector<QRectF> recent_, targets_, focusQueue_;
    std::vector<Ghost> ghosts_;
    std::vector<QString> ghostKeys_;
    std::map<Uuid, double> linkBorn_;
    double fieldAlpha_ = 0;
    std::function<void()> leaveDone_;
    bool handedOver_ = false;
    double nudged_ = -10;
    std::optional<double> fadeFrom_;
    bool removed_ = false;

    // What the frame drew with.
    double t_ = 0, f_ = 1;
    QSizeF root_;
    std::optional<QRectF> button_;
    QRectF viewer_;
    std::optional<QRectF> pageTabs_;
    QRegion dirty_, lastRegion_;
    double lastDim_ = -1;
    double ahead_ = 1.0 / 60;  // the last frame's interval: when the next is due
    // The dot field at the window's pixel scale, painted by a worker ahead
    // of the frame that shows it; made when the field first shows.
    std::unique_ptr<thinking::FieldPainter> field_;
};

}  // namespace show
}  // namespace qf
