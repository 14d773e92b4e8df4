#pragma once

// The timeline's zoom, scroll, row height and view size: editor state shared
// by the timeline views, changed only through EditorModel::setView so the
// limits always hold.

#include <QObject>

namespace qf {

class TimelineViewState : public QObject {
    Q_OBJECT
public:
    TimelineViewState() = default;

    double pps() const { return pps_; }            // points per second
    double scrollX() const { return scrollX_; }    // points from time 0 to the left edge
    double scrollY() const { return scrollY_; }    // content points; negative above the top
    double rowHeight() const { return rowHeight_; }
    double viewWidth() const { return viewWidth_; }
    double viewHeight() const { return viewHeight_; }  // ruler included

    // The canvas reports its size here (each value only when it differs).
    void setViewWidth(double w) { assign(viewWidth_, w); }
    void setViewHeight(double h) { assign(viewHeight_, h); }

    // One-shot flags: fit the rows when a height first arrives; fit the zoom
    // when a width first arrives after a load.
    bool needsInitialCentering = true;
    bool needsInitialFit = false;

signals:
    void changed();

private:
    friend class EditorModel;
    // Writes a published value only when it differs.
    void assign(double& field, double value) {
        if (field == value) return;
        field = value;
        emit changed();
    }

    double pps_ = 80;
    double scrollX_ = 0;
    double scrollY_ = 0;
    double rowHeight_ = 62;
    double viewWidth_ = 900;
    double viewHeight_ = 300;
};

// The playhead's frame number, published only when it changes, for views that
// need to redraw once per frame rather than on every model change.
class Clock : public QObject {
    Q_OBJECT
public:
    Clock() = default;
    long long frame() const { return frame_; }
    // time × fps rounded half away from zero; assigned only when different.
    void update(double time, double fps);

signals:
    void frameChanged(long long frame);

private:
    long long frame_ = 0;
};

}  // namespace qf
