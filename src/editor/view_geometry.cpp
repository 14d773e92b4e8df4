// Timeline zoom, scroll and row height, and the limits that keep them valid.

#include <algorithm>
#include <cmath>

#include "editor/editor_model.h"
#include "editor/timeline_layout.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"

namespace qf {

namespace {

constexpr double kRuler = 26;
constexpr double kMaxPPS = 2400;
constexpr double kMinRowHeight = 30;
constexpr double kMaxRowHeight = 110;
constexpr double kFitMargin = 80;  // points spared by zoom to fit
constexpr double kFittedRowHeight = 62;

}  // namespace

double EditorModel::ppsNow() const { return view_->pps(); }
double EditorModel::rowHeightNow() const { return view_->rowHeight(); }
double EditorModel::captionSpace() const { return TimelineLayout::captionSpace(project_); }
double EditorModel::rowsVisible() const { return std::max(view_->viewHeight() - kRuler, 40.0); }

double EditorModel::rowsAboveFor(double h) const {
    return captionSpace() + 26 + (h + 1) * static_cast<double>(project_.videoTracks.size()) + 4.5;
}

double EditorModel::rowsContentFor(double h) const {
    const auto rows = static_cast<double>(project_.videoTracks.size() + project_.audioTracks.size());
    return captionSpace() + 61 + (h + 1) * rows;
}

double EditorModel::rowsWorldFor(double h) const {
    const double above = rowsAboveFor(h);
    const double content = rowsContentFor(h);
    const double visible = rowsVisible();
    return std::max({2 * (content - above), 2 * above, visible, visible * h / 30});
}

double EditorModel::minScrollY() const { return rowsAbove() - rowsWorld() / 2; }
double EditorModel::maxScrollY() const { return rowsAbove() + rowsWorld() / 2 - rowsVisible(); }
double EditorModel::centeredScrollY() const { return rowsAbove() - rowsVisible() / 2; }
double EditorModel::rowWindow(double rowHeight) const { return rowsVisible() / rowsWorldFor(rowHeight); }

double EditorModel::horizontalWorld() const { return std::max(project_.duration() * 1.3 + 10, 30.0); }
double EditorModel::minPPSFor(double viewWidth) const { return std::max(viewWidth / horizontalWorld(), 0.05); }
double EditorModel::minPPS() const { return minPPSFor(view_->viewWidth()); }
double EditorModel::maxScrollXFor(double pps) const {
    return std::max(horizontalWorld() * pps - view_->viewWidth(), 0.0);
}

void EditorModel::setView(std::optional<double> pps, std::optional<double> scrollX, std::optional<double> scrollY,
                          std::optional<double> rowHeight) {
    TimelineViewState& v = *view_;
    if (rowHeight) v.assign(v.rowHeight_, std::clamp(std::round(*rowHeight), kMinRowHeight, kMaxRowHeight));

    double p = pps.value_or(v.pps_);
    if (p < minPPS()) p = minPPS();
    p = std::min(p, kMaxPPS);
    v.assign(v.pps_, p);

    double x = scrollX.value_or(v.scrollX_);
    if (x < 0) x = 0;
    x = std::min(x, maxScrollXFor(p));
    v.assign(v.scrollX_, x);

    double y = scrollY.value_or(v.scrollY_);
    if (y < minScrollY()) y = minScrollY();
    if (y > maxScrollY()) y = maxScrollY();
    v.assign(v.scrollY_, y);

    lastRowsAbove_ = rowsAbove();
}

std::pair<double, double> EditorModel::rowAnchor(double y) const {
    const double h = rowHeightNow();
    struct Segment {
        double length;
        bool row;
    };
    std::vector<Segment> segments;
    segments.push_back({26, false});
    // The caption band sits above the rows as fixed points, as rowsAbove counts it.
    if (const double c = captionSpace(); c > 0) segments.push_back({c, false});
    for (std::size_t i = 0; i < project_.videoTracks.size(); ++i) {
        segments.push_back({h, true});
        segments.push_back({1, false});
    }
    segments.push_back({9, false});
    for (std::size_t i = 0; i < project_.audioTracks.size(); ++i) {
        segments.push_back({h, true});
        segments.push_back({1, false});
    }
    segments.push_back({26, false});

    double fixed = std::min(y, 0.0);
    double rows = 0;
    double covered = 0;
    for (const auto& s : segments) {
        const double m = std::min(s.length, std::max(y - covered, 0.0));
        if (s.row) {
            rows += m / h;
        } else {
            fixed += m;
        }
        covered += s.length;
    }
    fixed += std::max(y - covered, 0.0);
    return {fixed, rows};
}

void EditorModel::setZoom(double requested) {
    view_->needsInitialFit = false;
    double p = std::max(requested, minPPS());
    p = std::min(p, kMaxPPS);
    const double old = view_->pps();
    if (std::abs(p - old) <= 1e-9) return;
    double position = transport_->playhead() * old - view_->scrollX();
    if (position < 0 || position > view_->viewWidth()) position = view_->viewWidth() / 2;
    setView(p, transport_->playhead() * p - position, std::nullopt, std::nullopt);
}

void EditorModel::zoom(double by) { setZoom(view_->pps() * by); }

void EditorModel::zoomToFit() {
    setView((view_->viewWidth() - kFitMargin) / std::max(project_.duration(), 1.0), 0.0, std::nullopt, std::nullopt);
}

void EditorModel::fitRows() {
    const double available = rowsVisible() + 15;
    const auto rows = static_cast<double>(project_.videoTracks.size() + project_.audioTracks.size());
    const double h = std::min((available - 61 - captionSpace() - 6) / std::max(rows, 1.0) - 1, kFittedRowHeight);
    setView(std::nullopt, std::nullopt, std::nullopt, h);
    if (rowsContent() <= available) {
        setView(std::nullopt, std::nullopt, (rowsContent() - available) / 2, std::nullopt);
    } else {
        setView(std::nullopt, std::nullopt, 0.0, std::nullopt);
    }
}

void EditorModel::centerRows() { setView(std::nullopt, std::nullopt, centeredScrollY(), std::nullopt); }

void EditorModel::showRow(const Clip& clip) {
    const double height = view_->viewHeight();
    if (height <= 60) return;
    TimelineLayout layout(project_, rowHeightNow());
    auto band = layout.band(clip.trackID);
    if (!band) return;
    const double top = view_->scrollY();
    const double bottom = top + height - kRuler;
    if (band->first < top || band->first + band->second > bottom) {
        setView(std::nullopt, std::nullopt, band->first + band->second / 2 - (height - kRuler) / 2, std::nullopt);
    }
}

}  // namespace qf
