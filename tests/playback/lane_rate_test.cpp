/*
 * Checks laneRate against a table of clip lists, each with its own store and project. A case lays
 * its clips end to end on one track, adds a long clip on another track, and compares the rate
 * chosen for the first track.
 */
#include <gtest/gtest.h>

#include "media/media_store.h"
#include "model/project.h"
#include "playback/lane_rate.h"

namespace qf {
namespace {

TEST(LaneRate, TheRateWithTheLongestClipsWinsWithinItsRange) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> clips;  // media rate (0: not opened), clip length
        double rate;
    };
    // Lengths add up per rate: in the first case 44100 has 1.5 + 1 = 2.5 s against 2 s for 48000,
    // though the single longest clip is at 48000.
    const std::vector<Case> cases = {
        {"44.1 kHz clips longer in total", {{48000, 2}, {44100, 1.5}, {44100, 1}}, 44100},
        {"48 kHz clips longer in total", {{44100, 2}, {48000, 3}}, 48000},
        {"a tie goes to the rate met first", {{44100, 2}, {96000, 2}}, 44100},
        {"below 8000 Hz", {{7000, 2}}, 48000},
        {"above 192000 Hz", {{384000, 2}}, 48000},
        {"at the edges", {{8000, 2}}, 8000},
        {"no opened media", {{0, 2}}, 48000},
        {"no clips", {}, 48000},
    };
    for (const auto& c : cases) {
        MediaStore store;
        Project project;
        const Uuid track = project.audioTracks.get()[0].id, other = project.audioTracks.get()[1].id;
        double at = 0;
        for (auto [rate, length] : c.clips) {
            MediaRuntime runtime;
            runtime.audioRate = rate;
            const Uuid asset = Uuid::random();
            // With rate 0 the clip still names an asset, but the store gets no runtime for it.
            if (rate > 0) store.setRuntime(asset, runtime);
            project.clips.push_back(Clip{.trackID = track, .kind = ClipKind::audio, .assetID = asset, .start = at, .duration = length});
            at += length;
        }
        // Clips of another track never count.
        MediaRuntime loud;
        // A rate within the range, on a clip of 60 s that outlasts every case's own clips: were it
        // counted, 22050 would win throughout, even where the track is empty.
        loud.audioRate = 22050;
        const Uuid asset = Uuid::random();
        store.setRuntime(asset, loud);
        project.clips.push_back(Clip{.trackID = other, .kind = ClipKind::audio, .assetID = asset, .start = 0, .duration = 60});
        EXPECT_EQ(laneRate(project, store, track), c.rate) << c.what;
    }
}

}  // namespace
}  // namespace qf
