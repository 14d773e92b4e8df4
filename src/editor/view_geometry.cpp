// Timeline zoom, scroll and row height, and the limits that keep them valid.

#include <algorithm>
#include <cmath>

#include "editor/editor_model.h"
#include "editor/timeline_layout.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"

namespace qf {

namespace {

// Taken off the view height wherever rows are measured, because the view height includes the ruler
// but scrollY counts only the content below it.
constexpr double kRuler = 26;
constexpr double kMaxPPS = 2400;
constexpr double kMinRowHeight = 30;
constexpr double kMaxRowHeight = 110;
constexpr double kFitMargin = 80;  // points spared by zoom to fit
constexpr double kFittedRowHeight = 62;

}  // namespace

TimelineViewState::TimelineViewState(const EditorModel& model) : model_(model) {}

const Project& TimelineViewState::project() const { return model_.project(); }
double TimelineViewState::captionSpace() const { return TimelineLayout::captionSpace(project()); }
// The floor of 40 keeps the height positive in a view shorter than the ruler, so the world and the
// scroll limits stay usable.
double TimelineViewState::rowsVisible() const { return std::max(viewHeight() - kRuler, 40.0); }

// Height from the content top to the middle of the 9-point gap between video and audio rows, hence
// the 4.5. Two video tracks at 62 without captions give 26 + 126 + 4.5 = 156.5.
double TimelineViewState::rowsAboveFor(double h) const {
    return captionSpace() + 26 + (h + 1) * static_cast<double>(project().videoTracks.size()) + 4.5;
}

// The 61 is the two 26-point margins plus the 9-point gap, and each row carries a 1-point
// separator. This must add up to the segments in rowAnchor.
double TimelineViewState::rowsContentFor(double h) const {
    const auto rows = static_cast<double>(project().videoTracks.size() + project().audioTracks.size());
    return captionSpace() + 61 + (h + 1) * rows;
}

// The scrollable height, centred on the gap: twice the larger side, so both sides fit, and at
// least one screen, so minScrollY never passes maxScrollY. The last term lets it grow with the row
// height: 274 visible points at row height 62 give about 566.
double TimelineViewState::rowsWorldFor(double h) const {
    const double above = rowsAboveFor(h);
    const double content = rowsContentFor(h);
    const double visible = rowsVisible();
    return std::max({2 * (content - above), 2 * above, visible, visible * h / 30});
}

double TimelineViewState::minScrollY() const { return rowsAbove() - rowsWorld() / 2; }
double TimelineViewState::maxScrollY() const { return rowsAbove() + rowsWorld() / 2 - rowsVisible(); }
double TimelineViewState::centeredScrollY() const { return rowsAbove() - rowsVisible() / 2; }
double TimelineViewState::rowWindow(double rowHeight) const { return rowsVisible() / rowsWorldFor(rowHeight); }

// In seconds: a 60 s project gets 88 s, leaving room to work past its end.
double TimelineViewState::horizontalWorld() const { return std::max(project().duration() * 1.3 + 10, 30.0); }
// At this zoom the whole world just fills the view, so scrollX has no travel: 900 points over 88 s
// is about 10.2 points per second.
double TimelineViewState::minPPSFor(double viewWidth) const { return std::max(viewWidth / horizontalWorld(), 0.05); }
double TimelineViewState::minPPS() const { return minPPSFor(viewWidth()); }
double TimelineViewState::maxScrollXFor(double pps) const {
    return std::max(horizontalWorld() * pps - viewWidth(), 0.0);
}

void TimelineViewState::setView(std::optional<double> pps, std::optional<double> scrollX,
                                std::optional<double> scrollY, std::optional<double> rowHeight) {
    // Row height goes first because the vertical limits below are computed from it, just as the
    // zoom must be settled before scrollX is limited.
    if (rowHeight) assign(rowHeight_, std::clamp(std::round(*rowHeight), kMinRowHeight, kMaxRowHeight));

    double p = pps.value_or(pps_);
    if (p < minPPS()) p = minPPS();
    p = std::min(p, kMaxPPS);
    assign(pps_, p);

    double x = scrollX.value_or(scrollX_);
    if (x < 0) x = 0;
    x = std::min(x, maxScrollXFor(p));
    assign(scrollX_, x);

    double y = scrollY.value_or(scrollY_);
    if (y < minScrollY()) y = minScrollY();
    if (y > maxScrollY()) y = maxScrollY();
    assign(scrollY_, y);

    // Recorded on every call, even one that changes nothing, so the next comparison starts from
    // the present tracks and row height.
    lastRowsAbove_ = rowsAbove();
}

// Walks the content from top to bottom, splitting y into points that keep their size and fractions
// of rows. With row height 62 and no captions, y = 100 over two video tracks gives 27 fixed points
// and 11/62 of a row beyond the first, about 1.18 rows.
std::pair<double, double> TimelineViewState::rowAnchor(double y) const {
    const double h = rowHeight();
    struct Segment {
        double length;
        bool row;
    };
    std::vector<Segment> segments;
    segments.push_back({26, false});
    // The caption band sits above the rows as fixed points, as rowsAbove counts it.
    if (const double c = captionSpace(); c > 0) segments.push_back({c, false});
    for (std::size_t i = 0; i < project().videoTracks.size(); ++i) {
        segments.push_back({h, true});
        segments.push_back({1, false});
    }
    segments.push_back({9, false});
    for (std::size_t i = 0; i < project().audioTracks.size(); ++i) {
        segments.push_back({h, true});
        segments.push_back({1, false});
    }
    segments.push_back({26, false});

    // Distance above the content, and below it after the loop, counts as fixed, so positions
    // outside the rows also survive a height change.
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

void TimelineViewState::setZoom(double requested) {
    needsInitialFit = false;
    // Limited here as well as in setView, since the scroll below must be computed from the zoom
    // that will really apply.
    double p = std::max(requested, minPPS());
    p = std::min(p, kMaxPPS);
    const double old = pps();
    if (std::abs(p - old) <= 1e-9) return;
    // The playhead's distance from the left edge, kept across the zoom: at 5 s, 80 points per
    // second and scrollX 100 it is 300, so doubling the zoom scrolls to 500. A playhead out of
    // sight is brought to the middle.
    double position = model_.transport().playhead() * old - scrollX();
    if (position < 0 || position > viewWidth()) position = viewWidth() / 2;
    setView(p, model_.transport().playhead() * p - position, std::nullopt, std::nullopt);
}

void TimelineViewState::zoom(double by) { setZoom(pps() * by); }

void TimelineViewState::zoomToFit() {
    setView((viewWidth() - kFitMargin) / std::max(project().duration(), 1.0), 0.0, std::nullopt, std::nullopt);
}

void TimelineViewState::fitRows() {
    const double available = rowsVisible() + 15;
    const auto rows = static_cast<double>(project().videoTracks.size() + project().audioTracks.size());
    // Five rows in a 300-point view without captions give (289 - 61 - 6) / 5 - 1 = 43.4, which
    // setView rounds to 43.
    const double h = std::min((available - 61 - captionSpace() - 6) / std::max(rows, 1.0) - 1, kFittedRowHeight);
    // Applied before scrolling, because rowsContent reads the stored height, which may have been
    // raised to the minimum and no longer fit.
    setView(std::nullopt, std::nullopt, std::nullopt, h);
    if (rowsContent() <= available) {
        setView(std::nullopt, std::nullopt, (rowsContent() - available) / 2, std::nullopt);
    } else {
        setView(std::nullopt, std::nullopt, 0.0, std::nullopt);
    }
}

void TimelineViewState::centerRows() { setView(std::nullopt, std::nullopt, centeredScrollY(), std::nullopt); }

void TimelineViewState::showRow(const Clip& clip) {
    const double height = viewHeight();
    if (height <= 60) return;
    TimelineLayout layout(project(), rowHeight());
    auto band = layout.band(clip.trackID);
    if (!band) return;
    const double top = scrollY();
    const double bottom = top + height - kRuler;
    if (band->first < top || band->first + band->second > bottom) {
        setView(std::nullopt, std::nullopt, band->first + band->second / 2 - (height - kRuler) / 2, std::nullopt);
    }
}

// A band of 62 at y = 400 with 274 points visible scrolls to 400 + 31 - 137 = 294, subject to
// setView's limits.
void TimelineViewState::showBand(double y, double height) {
    const double visible = viewHeight() - kRuler;
    if (visible <= 34) return;
    const double top = scrollY();
    if (y >= top && y + height <= top + visible) return;
    setView(std::nullopt, std::nullopt, height <= visible ? y + height / 2 - visible / 2 : y, std::nullopt);
}

void TimelineViewState::showCaptionLane() {
    TimelineLayout layout(project(), rowHeight());
    if (layout.captionY) showBand(*layout.captionY, TimelineLayout::kCaptionSpace);
}

void TimelineViewState::showTracks(const std::vector<Uuid>& trackIDs) {
    TimelineLayout layout(project(), rowHeight());
    std::optional<std::pair<double, double>> span;  // top and bottom
    for (const Uuid& id : trackIDs) {
        const auto band = layout.band(id);
        if (!band) continue;
        const double bottom = band->first + band->second;
        // One joint span gives a single scroll; showing the tracks in turn could push an earlier
        // one out again. Tracks without a band are skipped.
        span = span ? std::pair{std::min(span->first, band->first), std::max(span->second, bottom)}
                    : std::pair{band->first, bottom};
    }
    if (span) showBand(span->first, span->second - span->first);
}

}  // namespace qf
