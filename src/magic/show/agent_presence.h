#pragma once

// Cursors an outside app leaves parked on the editor window between its
// batches of live edits: each bobs gently with its name tag where its last
// edit ended, the app's next show starts its cursor there, and 12.5 s after
// its last park it fades away. One click-through child widget over the
// editor window draws them all; its animation runs on the editor's Scheduler.

#include <map>
#include <optional>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "editor/scheduler.h"

namespace qf {

class AgentPresence {
public:
    struct Parked {
        QImage cursor;
        QColor tag;           // background of the name tag
        QString name;
        double tagWidth = 0;
        QPointF at;           // the arrow image's top-left corner, window coordinates
        double since = 0;     // when it was parked, on the scheduler's clock
        // What the last step drew.
        QPointF cursorPosition, tagPosition;
        double opacity = 1;
        int made = 0;         // which making of records this is (re-parking keeps it)
    };

    static AgentPresence& shared();

    // Parks or re-parks the agent's cursor at `at` over `window`; a re-park
    // keeps its records (colour and tag of the first park) and restarts its time.
    void park(const QString& name, const QColor& color, QPointF at, QWidget* window, Scheduler& scheduler);
    // Takes the agent's parked cursor away; where it rested, or none.
    std::optional<QPointF> take(const QString& name);

    const std::map<QString, Parked>& parked() const { return parked_; }
    bool animating() const { return timer_ != nullptr; }
    QWidget* view() const { return view_; }
    // One animation step (the timer's, and at once on each park).
    void tick();
    // Forgets everything (tests).
    void reset();

private:
    void attach(QWidget* window);

    QPointer<QWidget> host_;
    QPointer<QWidget> view_;
    std::map<QString, Parked> parked_;
    Scheduler* scheduler_ = nullptr;
    Scheduler::TimerHandle timer_;
    int makings_ = 0;
};

}  // namespace qf
