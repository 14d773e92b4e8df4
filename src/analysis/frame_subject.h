#pragma once

// Where a picture's subject sits, for framing it when the frame's shape
// changes. People come first: the faces found, and upper bodies or whole
// figures where no face shows; failing those, one thing that stands out from
// the picture's background, but only when it is found clearly and in the
// same place in most of the pictures looked at. Anything less sure gives no
// subject, and the new frame is centred. Looked for in a few frames of a
// video, or in a photo; blocking, so it runs off the main thread.

#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "model/media_asset.h"

namespace qf {

namespace vision {
class PersonDetector;
}

namespace analysis {

// A spot in a picture: fractions of its width and height from its top-left
// corner, the picture upright.
using PictureSpot = std::pair<double, double>;

// What one picture shows to frame toward, as boxes in the same fractions.
struct Seen {
    enum class Kind { person, thing };
    Kind kind = Kind::person;
    double x = 0, y = 0, width = 0, height = 0;
    bool face = false;  // a person found by the face
};

// The people in one picture (the faces, else bodies over which something
// stands out from the background), else the one thing that stands out from
// its background (neither a speck nor most of the picture, nor a band that
// runs from one edge to the opposite one, as a sky or a shadowed side does);
// empty when nothing does, or when what stands out most is writing: a line,
// as a caption written on the picture is, or a letter of a word.
std::vector<Seen> seenIn(const QImage& image, vision::PersonDetector& people);

// The share of a picture's width the tightest new frame shows of it (a
// 16:9 picture in a 9:16 frame): people this close together are framed
// together, further apart the largest of them is.
inline constexpr double kFramedTogether = 0.3;

// Where to frame, from what each picture showed: where the people are when
// at least half the pictures show someone (all of them together when they
// fit in kFramedTogether of the width, else the largest, the one nearest the
// middle of equals); else the thing that stands out when at least two
// pictures out of three show it, all within a small distance of one another;
// else none. The middle of the spots of the pictures that count.
std::optional<PictureSpot> spotOf(const std::vector<std::vector<Seen>>& pictures);

// The subject of a video at a quarter, half and three quarters of its
// `duration`, or of a photo; none when there is no sure one, or when it
// cannot be read.
std::optional<PictureSpot> subjectOf(const QString& path, MediaKind kind, double duration);

}  // namespace analysis
}  // namespace qf
