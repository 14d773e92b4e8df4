#include "analysis/frame_subject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/pictures.h"
#include "platform/vision/foreground_instances.h"
#include "platform/vision/person_detector.h"
#include "source/gate/blocking_work.h"
#include "source/gate/video_frame_sampler.h"

namespace qf::analysis {

namespace {

// The pictures are looked at this small.
constexpr int kSide = 320;
constexpr double kStallTimeout = 10;
// Faces smaller than this share of the picture are passers-by.
constexpr double kLeastFace = 0.004;
// What stands out frames a subject between these shares of the picture…
constexpr double kLeastThing = 0.005;
constexpr double kMostThing = 0.5;
// …when it fills at least this share of its own box (a subject, not a
// scatter of bits that happen to join up)…
constexpr double kSolidThing = 0.35;
// …and is found within this distance (fractions of the picture) in the
// pictures that show it.
constexpr double kSameThing = 0.15;
// What stands out this many times wider than it is tall is a line (of
// writing, a rail), not a subject.
constexpr int kLine = 4;
// Pixels from a picture's edge that still count as touching it.
constexpr int kEdge = 1;

double middle(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A region of what stands out, by its pixels and its box.
struct Region {
    long area = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The regions of a mask, by label (0, the background, left empty).
std::vector<Region> regionsOf(const vision::InstanceMask& mask) {
    std::vector<Region> regions(std::size_t(mask.count) + 1);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (const int label = mask.at(x, y)) {
                Region& r = regions[std::size_t(label)];
                ++r.area;
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    return regions;
}

// Letters of one word stand on one line at one height, closer to one
// another than this share of their height.
constexpr double kLetterGap = 0.6;
constexpr double kSameLine = 0.25;

// Whether r is a letter of a word: another region of about its height
// stands on the same line right beside it.
bool glyphOfWord(const std::vector<Region>& regions, const Region& r) {
    const double h = r.height();
    for (const Region& o : regions) {
        if (&o == &r || o.area == 0) continue;
        if (std::abs(o.top - r.top) > kSameLine * h || std::abs(o.bottom - r.bottom) > kSameLine * h) continue;
        const int gap = std::max(o.left - r.right, r.left - o.right) - 1;
        if (gap >= 0 && gap <= kLetterGap * h) return true;
    }
    return false;
}

// Where a person is framed from: the face's middle; a body's middle across,
// and the height of the head and shoulders down.
PictureSpot spotOfPerson(const Seen& s) {
    return {s.x + s.width / 2, s.face ? s.y + s.height / 2 : s.y + s.height * 0.25};
}

// The people of one picture to frame toward.
PictureSpot framedPeople(const std::vector<Seen>& people) {
    double left = 1, right = 0;
    for (const Seen& p : people) {
        left = std::min(left, p.x);
        right = std::max(right, p.x + p.width);
    }
    if (right - left <= kFramedTogether) {
        double top = 1, bottom = 0;
        for (const Seen& p : people) {
            const PictureSpot s = spotOfPerson(p);
            top = std::min(top, s.second);
            bottom = std::max(bottom, s.second);
        }
        return {(left + right) / 2, (top + bottom) / 2};
    }
    // Too far apart for one frame: the largest, the one nearest the middle of equals.
    const Seen* best = nullptr;
    for (const Seen& p : people) {
        const double area = p.width * p.height;
        if (!best) {
            best = &p;
            continue;
        }
        const double bestArea = best->width * best->height;
        const double off = std::abs(spotOfPerson(p).first - 0.5), bestOff = std::abs(spotOfPerson(*best).first - 0.5);
        if (area > bestArea * 1.25 || (area * 1.25 >= bestArea && off < bestOff)) best = &p;
    }
    return spotOfPerson(*best);
}

}  // namespace

std::vector<Seen> seenIn(const QImage& image, vision::PersonDetector& people) {
    std::vector<Seen> out;
    if (image.isNull()) return out;
    const QImage rgb = asRgb32(image);
    const vision::ImageView view = viewOf(rgb);
    const auto found = people.detect(view);
    for (const auto& p : found) {
        if (p.kind != vision::PersonDetector::Kind::face || p.width * p.height < kLeastFace) continue;
        out.push_back(Seen{Seen::Kind::person, p.x, p.y, p.width, p.height, true});
    }
    if (!out.empty()) return out;

    const auto mask = vision::foregroundInstances(view);
    std::vector<Region> regions;
    if (mask && mask->count > 0) regions = regionsOf(*mask);
    const int w = mask ? mask->width : 0, h = mask ? mask->height : 0;
    // What runs from one edge of the picture to the opposite one is its
    // backdrop (a sky, a floor, a wall in shadow, light falling off to one
    // side), never the thing it frames.
    const auto backdrop = [&](const Region& r) {
        return (r.left <= kEdge && r.right >= w - 1 - kEdge) || (r.top <= kEdge && r.bottom >= h - 1 - kEdge);
    };
    // A line of writing burnt in, a rail or a strip, or a word of a few
    // letters in a row: nothing to frame toward.
    const auto writing = [&](const Region& r) {
        return r.width() > kLine * r.height() || glyphOfWord(regions, r);
    };
    const auto counts = [&](const Region& r) { return r.area > 0 && !backdrop(r) && !writing(r); };

    // A body with no face is found less surely (the edge of a shadow and a
    // word beside it can look like one): it counts only when something
    // stands out from the background over a good share of its box.
    for (const auto& p : found) {
        if (p.kind == vision::PersonDetector::Kind::face || !mask) continue;
        const int left = std::clamp(int(p.x * w), 0, w), right = std::clamp(int((p.x + p.width) * w), 0, w);
        const int top = std::clamp(int(p.y * h), 0, h), bottom = std::clamp(int((p.y + p.height) * h), 0, h);
        long standing = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (const int label = mask->at(x, y); label && counts(regions[std::size_t(label)])) ++standing;
        const long box = long(right - left) * (bottom - top);
        if (box > 0 && double(standing) >= kSolidThing * double(box))
            out.push_back(Seen{Seen::Kind::person, p.x, p.y, p.width, p.height, false});
    }
    if (!out.empty() || regions.empty()) return out;

    const Region* largest = nullptr;
    for (auto r = regions.begin() + 1; r != regions.end(); ++r)
        if (r->area > 0 && !backdrop(*r) && (!largest || r->area > largest->area)) largest = &*r;
    // What stands out most being writing, the picture has no subject of its own.
    if (!largest || writing(*largest)) return out;
    const double pixels = double(w) * h;
    const double share = double(largest->area) / pixels;
    const double box = double(largest->width()) * double(largest->height());
    if (share < kLeastThing || share > kMostThing || double(largest->area) < kSolidThing * box) return out;
    out.push_back(Seen{Seen::Kind::thing, double(largest->left) / w, double(largest->top) / h,
                       double(largest->width()) / w, double(largest->height()) / h, false});
    return out;
}

std::optional<PictureSpot> spotOf(const std::vector<std::vector<Seen>>& pictures) {
    if (pictures.empty()) return std::nullopt;
    std::vector<PictureSpot> people, things;
    for (const auto& seen : pictures) {
        std::vector<Seen> persons;
        for (const Seen& s : seen)
            if (s.kind == Seen::Kind::person) persons.push_back(s);
        if (!persons.empty()) people.push_back(framedPeople(persons));
        else if (!seen.empty()) things.push_back({seen.front().x + seen.front().width / 2, seen.front().y + seen.front().height / 2});
    }
    const auto middleOf = [](const std::vector<PictureSpot>& spots) {
        std::vector<double> xs, ys;
        for (const auto& [x, y] : spots) {
            xs.push_back(x);
            ys.push_back(y);
        }
        return PictureSpot{middle(xs), middle(ys)};
    };
    if (!people.empty() && people.size() * 2 >= pictures.size()) return middleOf(people);
    if (things.empty() || things.size() * 3 < pictures.size() * 2) return std::nullopt;
    for (const auto& a : things)
        for (const auto& b : things)
            if (std::hypot(a.first - b.first, a.second - b.second) > kSameThing) return std::nullopt;
    return middleOf(things);
}

std::optional<PictureSpot> subjectOf(const QString& path, MediaKind kind, double duration) {
    std::vector<QImage> pictures;
    if (kind == MediaKind::image) {
        pictures.push_back(thumbnail(path, kSide));
    } else if (kind == MediaKind::video && duration > 0) {
        for (const auto& s : VideoFrameSampler::read(path, {duration / 4, duration / 2, duration * 3 / 4}, kSide,
                                                     kSide, kStallTimeout, 1))
            pictures.push_back(pictureOf(s.image));
    }
    if (pictures.empty()) return std::nullopt;
    auto seen = BlockingWork::run<std::vector<std::vector<Seen>>>([pictures = std::move(pictures)] {
        vision::PersonDetector people;
        std::vector<std::vector<Seen>> out;
        for (const QImage& p : pictures) out.push_back(seenIn(p, people));
        return out;
    }).get();
    return spotOf(seen);
}

}  // namespace qf::analysis
