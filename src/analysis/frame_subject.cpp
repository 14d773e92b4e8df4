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
    for (const auto& p : people.detect(view)) {
        const bool face = p.kind == vision::PersonDetector::Kind::face;
        if (face && p.width * p.height < kLeastFace) continue;
        out.push_back(Seen{Seen::Kind::person, p.x, p.y, p.width, p.height, face});
    }
    if (!out.empty()) return out;

    const auto mask = vision::foregroundInstances(view);
    if (!mask || mask->count == 0) return out;
    struct Region {
        long area = 0;
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };
    std::vector<Region> regions(std::size_t(mask->count) + 1);
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            if (const int label = mask->at(x, y)) {
                Region& r = regions[std::size_t(label)];
                ++r.area;
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    // What runs from one edge of the picture to the opposite one is its
    // backdrop (a sky, a floor, a wall in shadow, light falling off to one
    // side), never the thing it frames.
    const auto backdrop = [&](const Region& r) {
        const int w = mask->width - 1 - kEdge, h = mask->height - 1 - kEdge;
        return (r.left <= kEdge && r.right >= w) || (r.top <= kEdge && r.bottom >= h);
    };
    const Region* largest = nullptr;
    for (auto r = regions.begin() + 1; r != regions.end(); ++r)
        if (r->area > 0 && !backdrop(*r) && (!largest || r->area > largest->area)) largest = &*r;
    if (!largest) return out;
    const double pixels = double(mask->width) * mask->height;
    const double share = double(largest->area) / pixels;
    const double box = double(largest->right - largest->left + 1) * double(largest->bottom - largest->top + 1);
    if (share < kLeastThing || share > kMostThing || double(largest->area) < kSolidThing * box) return out;
    // A line of writing burnt in, a rail or a strip: nothing to frame toward.
    if (largest->right - largest->left + 1 > kLine * (largest->bottom - largest->top + 1)) return out;
    out.push_back(Seen{Seen::Kind::thing, double(largest->left) / mask->width, double(largest->top) / mask->height,
                       double(largest->right - largest->left + 1) / mask->width,
                       double(largest->bottom - largest->top + 1) / mask->height, false});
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
