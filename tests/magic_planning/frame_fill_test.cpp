// Filling a new frame shape: each picture covers the frame, moved toward its
// subject only as far as it still covers it.

#include <gtest/gtest.h>

#include <cmath>

#include "magic/planning/frame_fill.h"
#include "planning_fixtures.h"

namespace qf {
namespace {

using namespace planning_test;

// Each row checks two things: the expected offset, and that the offset leaves no gap at the
// frame's edges, so a wrong expectation in the table can't hide an uncovered frame.
TEST(FrameFill, TheSubjectComesAsNearTheMiddleAsCoveringAllows) {
    struct Case {
        const char* name;
        int w, h, fw, fh;
        std::pair<double, double> spot;
        // Offsets are in frame widths and heights, positive moving the picture right or down. A
        // subject at 0.25 needs (0.5 - 0.25) × 3.16 = 0.79; one at 1 would need -1.58 but is held
        // at the -1.08 of room there is.
        std::pair<double, double> offset;
    } cases[] = {
        // 16:9 in 9:16 at the cover scale 3.16: the picture is 3.16 frames
        // wide, 1.08 frames of room either side.
        {"a centred subject stays put", 1920, 1080, 1080, 1920, {0.5, 0.5}, {0, 0}},
        {"a subject a quarter in from the left", 1920, 1080, 1080, 1920, {0.25, 0.5}, {0.79, 0}},
        {"a subject at the right edge stops at the picture's edge", 1920, 1080, 1080, 1920, {1, 0.3}, {-1.08, 0}},
        {"square from 16:9 moves only across", 1920, 1080, 1080, 1080, {0.3, 0.9}, {0.356, 0}},
        {"16:9 from a vertical picture moves only down", 1080, 1920, 1920, 1080, {0.5, 0.2}, {0, 0.948}},
        {"an unknown size is centred", 0, 1080, 1080, 1920, {0.1, 0.1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double scale = fillScale(c.w, c.h, c.fw, c.fh);
        const auto [x, y] = fillOffset(c.w, c.h, c.fw, c.fh, scale, c.spot);
        EXPECT_NEAR(x, c.offset.first, 0.01);
        EXPECT_NEAR(y, c.offset.second, 0.01);
        // The picture still covers the frame: its edges lie outside it.
        if (c.w > 0) {
            const double media = double(c.w) / c.h, frame = double(c.fw) / c.fh;
            // At scale 1 the whole picture just fits inside the frame, so the min() gives the
            // share of the frame each side takes then. For 16:9 in 9:16 that makes 3.16 frames
            // across and exactly 1 down.
            const double across = scale * std::min(1.0, media / frame), down = scale * std::min(1.0, frame / media);
            EXPECT_LE(std::abs(x), (across - 1) / 2 + 1e-9);
            EXPECT_LE(std::abs(y), (down - 1) / 2 + 1e-9);
        }
    }
}

TEST(FrameFill, EachClipCoversTheFrameTowardItsItemsSubject) {
    Project p;
    p.width = 1080;
    p.height = 1080;
    MediaAsset left = asset("left", MediaKind::video, 10), plain = asset("plain", MediaKind::video, 10);
    for (MediaAsset* a : {&left, &plain}) a->width = 1920, a->height = 1080;
    p.assets.push_back(left);
    p.assets.push_back(plain);
    Track locked = p.videoTracks[0];
    // The copy needs an id of its own, or clips on it couldn't be told from those on the first
    // track.
    locked.id = Uuid::random();
    locked.locked = true;
    p.videoTracks.push_back(locked);
    const auto clip = [&](const MediaAsset& a, const Uuid& track, std::optional<ClipTransform> t = std::nullopt) {
        Clip c{.trackID = track, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 2};
        c.transform = t;
        p.clips.push_back(c);
        return c.id;
    };
    const Uuid toward = clip(left, p.videoTracks[0].id);
    const Uuid centred = clip(plain, p.videoTracks[0].id);
    ClipTransform turned;
    turned.quarterTurns = 1;
    const Uuid sideways = clip(left, p.videoTracks[0].id, turned);
    ClipTransform zoomed;
    // Well above the cover scale of about 1.78 for 16:9 in a square.
    zoomed.scale = 4;
    zoomed.x = 0.2;
    const Uuid own = clip(left, p.videoTracks[0].id, zoomed);
    const Uuid onLocked = clip(left, locked.id);

    // Only `left` has a spot. The three changed are toward, centred and sideways; the zoomed clip
    // and the one on the locked track don't count.
    const int changed = fillFrame(p, {}, {{left.id, {0.4, 0.2}}});
    EXPECT_EQ(changed, 3);
    const double cover = fillScale(1920, 1080, 1080, 1080);
    const auto of = [&](const Uuid& id) {
        // Returns a copy and doesn't check for a miss, so the id must still be in the project.
        return *std::find_if(p.clips.begin(), p.clips.end(), [&](const Clip& c) { return c.id == id; });
    };
    ASSERT_TRUE(of(toward).transform);
    EXPECT_NEAR(of(toward).transform->scale, cover, 1e-9);
    // 0.1 × 1.78 = 0.178, inside the 0.389 of room on each side, so nothing is clamped.
    EXPECT_NEAR(of(toward).transform->x, 0.1 * cover, 1e-9) << "moved right, bringing the subject left of centre in";
    EXPECT_EQ(of(toward).transform->y, 0) << "no room up or down";
    ASSERT_TRUE(of(centred).transform);
    EXPECT_EQ(of(centred).transform->x, 0) << "no subject found: centred";
    ASSERT_TRUE(of(sideways).transform);
    EXPECT_NEAR(of(sideways).transform->scale, cover, 1e-9);
    // Turned, the picture's long side runs up and down, so there is room to move on y; zero shows
    // the spot wasn't used.
    EXPECT_EQ(of(sideways).transform->y, 0) << "a clip on its side is centred";
    EXPECT_EQ(of(sideways).transform->quarterTurns, 1);
    EXPECT_EQ(of(own).transform, zoomed) << "a clip zoomed in that far keeps its own framing";
    EXPECT_FALSE(of(onLocked).transform) << "a locked track is left alone";
}

}  // namespace
}  // namespace qf
