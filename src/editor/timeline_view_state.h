#pragma once

// The timeline's zoom, scroll, row height and view size: editor state shared
// by the timeline views, changed only through setView so the limits always
// hold. The limits follow the tab's project (its length, tracks and caption
// band) and zooming keeps the playhead in place, so the view reads both from
// the model.

#include <optional>
#include <utility>
#include <vector>

#include <QObject>

#include "platform/core/uuid.h"

namespace qf {

class EditorModel;
struct Clip;
struct Project;

class TimelineViewState : public QObject {
    Q_OBJECT
public:
    explicit TimelineViewState(const EditorModel& model);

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

    // ---- geometry and its limits ---------------------------------------------------
    void setView(std::optional<double> pps, std::optional<double> scrollX, std::optional<double> scrollY,
                 std::optional<double> rowHeight);
    void clampView() { setView(std::nullopt, std::nullopt, std::nullopt, std::nullopt); }
    double captionSpace() const;
    double rowsVisible() const;
    double rowsAbove() const { return rowsAboveFor(rowHeight()); }
    double rowsContent() const { return rowsContentFor(rowHeight()); }
    double rowsWorld() const { return rowsWorldFor(rowHeight()); }
    double minScrollY() const;
    double maxScrollY() const;
    double centeredScrollY() const;
    double rowWindow() const { return rowWindow(rowHeight()); }
    double rowWindow(double rowHeight) const;
    double minPPS() const;
    double maxScrollX() const { return maxScrollXFor(pps()); }
    // A content position as (fixed points, rows), found again after the row
    // height changes as fixed + rows × rowHeight.
    std::pair<double, double> rowAnchor(double y) const;
    void setZoom(double pps);
    void zoom(double by);
    void zoomToFit();
    void fitRows();
    void centerRows();
    // Scrolls the clip's row into sight when it is out of it.
    void showRow(const Clip& clip);
    // Scrolls a band of content (y, height) into sight when any of it is out
    // of it: centred when it fits, else its top at the top.
    void showBand(double y, double height);
    // The caption lane, into sight once (nothing without one).
    void showCaptionLane();
    // The rows of these tracks together, into sight once.
    void showTracks(const std::vector<Uuid>& trackIDs);
    // The rows-above height when the view was last set: a change of the
    // tracks above the scroll origin moves the scroll by the difference.
    double lastRowsAbove() const { return lastRowsAbove_; }

signals:
    void changed();

private:
    const Project& project() const;
    double rowsAboveFor(double rowHeight) const;
    double rowsContentFor(double rowHeight) const;
    double rowsWorldFor(double rowHeight) const;
    double horizontalWorld() const;
    double minPPSFor(double viewWidth) const;
    double maxScrollXFor(double pps) const;

    // Writes a published value only when it differs.
    void assign(double& field, double value) {
        if (field == value) return;
        field = value;
        emit changed();
    }

    const EditorModel& model_;
    double pps_ = 80;
    double scrollX_ = 0;
    double scrollY_ = 0;
    double rowHeight_ = 62;
    double viewWidth_ = 900;
    double viewHeight_ = 300;
    double lastRowsAbove_ = 0;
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
