// The times editing and navigation align to: snap targets, edit points, the
// frame grid, markers in time order and the marked play range.

#include <algorithm>

#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

// The result is unsorted and can repeat a time, for instance where one clip ends as the next
// begins, so a caller must not assume order.
std::vector<double> Project::snapTargets(const std::set<Uuid>& excluding) const {
    std::vector<double> targets;
    targets.reserve(3 + (markers ? markers->size() : 0) + 2 * clips.size());
    targets.push_back(0);
    if (markers)
        for (const Marker& m : *markers) targets.push_back(m.time);
    if (inPoint) targets.push_back(*inPoint);
    if (outPoint) targets.push_back(*outPoint);
    for (const Clip& c : clips) {
        // An excluded clip gives neither of its edges, while markers and the in and out points
        // stay targets whatever is excluded.
        if (excluding.contains(c.id)) continue;
        targets.push_back(c.start);
        targets.push_back(edit_support::endOf(c));
    }
    return targets;
}

// Unlike snapTargets, this leaves out the in and out points and returns times in rising order.
std::vector<double> Project::editPoints() const {
    std::vector<double> points;
    points.reserve(1 + 2 * clips.size() + (markers ? markers->size() : 0));
    points.push_back(0);
    for (const Clip& c : clips) {
        points.push_back(c.start);
        points.push_back(edit_support::endOf(c));
    }
    if (markers)
        for (const Marker& m : *markers) points.push_back(m.time);
    std::sort(points.begin(), points.end());
    // unique drops only adjacent equals, so the sort must come first. The match is exact: times
    // that differ by a rounding error both stay.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

double Project::snapFrame(double t) const { return roundToFrame(t, fps); }

std::vector<Marker> Project::markerList() const {
    if (!markers) return {};
    std::vector<Marker> list = markers->toVector();
    // Stable, so markers at the same time keep their stored order.
    std::stable_sort(list.begin(), list.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    return list;
}

// With one mark missing, the range runs from 0 or to the project's duration.
std::optional<Project::TimeSpan> Project::playRange() const {
    if (!inPoint && !outPoint) return std::nullopt;
    double a = 0;
    double b = 0;
    if (!inPoint) {
        a = 0;
        b = *outPoint;
    } else {
        a = *inPoint;
        b = outPoint ? *outPoint : duration();
    }
    // The marks may be set in reverse: in at 8 and out at 3 give 3 to 8.
    const TimeSpan range{std::min(a, b), std::max(a, b)};
    // The negated comparison also turns away a NaN length, along with ranges shorter than one
    // frame.
    if (!(range.end - range.start >= oneFrame(fps))) return std::nullopt;
    return range;
}

}  // namespace qf
