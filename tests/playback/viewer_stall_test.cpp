// The viewer's stall judgement on plain numbers: what a paused, a starved,
// a seeking and a starting viewer count as, and the wait it reports.

#include <gtest/gtest.h>

#include "playback/viewer_stall.h"

namespace qf::playback {
namespace {

TEST(ViewerStall, OnlyAViewerAskingForADuePictureInVainStalls) {
    // Paused at 30 fps: the seek to 10 s asked at 100, landed at 100.2; the
    // picture on screen is still the one at 40 s, taken at 50.
    ViewerWait paused;
    paused.now = 100.6;
    paused.lastTaken = 50;
    paused.askingSince = 90;
    paused.seekStarted = 100;
    paused.seekLanded = 100.2;
    paused.shown = 40;
    paused.wanted = 10;
    // Playing at the clock's 12 s with the picture at 40 s, since 99.
    ViewerWait playing = paused;
    playing.playing = true;
    playing.lastTaken = 99;
    playing.wanted = 12;

    struct Case {
        const char* name;
        ViewerWait wait;
        std::optional<double> stalled;
    };
    const auto with = [](ViewerWait w, auto change) {
        change(w);
        return w;
    };
    const std::vector<Case> cases = {
        // Waited from the landing, not from the picture taken 50 s before.
        {"paused, the landed seek never reached the screen", paused, 0.4},
        {"paused, landed a moment ago", with(paused, [](ViewerWait& w) { w.now = 100.4; }), std::nullopt},
        // The viewer stopped asking (a Magic run held it) and asks again since 100.5.
        {"paused viewer asking again", with(paused, [](ViewerWait& w) { w.askingSince = 100.5; }), std::nullopt},
        {"paused viewer asking again a while", with(paused, [](ViewerWait& w) { w.askingSince = 100.3; }), 0.3},
        // The watchdog gave up on a seek asked at 100.3: the earlier landing says nothing of it.
        {"seek not landed", with(paused, [](ViewerWait& w) { w.seekStarted = 100.3; }), std::nullopt},
        {"paused, the picture is the target's",
         with(paused, [](ViewerWait& w) { w.shown = 10.04; }), std::nullopt},  // within 1.5 frames
        {"paused, 1.6 frames off", with(paused, [](ViewerWait& w) { w.shown = 10 + 1.6 / 30; }), 0.4},
        {"paused, a frame taken since the landing", with(paused, [](ViewerWait& w) { w.lastTaken = 100.3; }),
         std::nullopt},
        {"playing, the picture lags the clock", playing, 1.6},
        {"playing, asking again since 100.2", with(playing, [](ViewerWait& w) { w.askingSince = 100.2; }), 0.4},
        {"playing, the picture keeps up", with(playing, [](ViewerWait& w) { w.shown = 11.8; }), std::nullopt},
        {"playing, a frame a moment ago", with(playing, [](ViewerWait& w) { w.lastTaken = 100.4; }), std::nullopt},
        {"playing, the start is still to come", with(playing, [](ViewerWait& w) { w.startsAt = 101.0; }),
         std::nullopt},
        {"playing, started at 100.1", with(playing, [](ViewerWait& w) { w.startsAt = 100.1; }), 0.5},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = viewerStall(c.wait);
        ASSERT_EQ(got.has_value(), c.stalled.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.stalled, 1e-9) << c.name;
        }
    }
}

}  // namespace
}  // namespace qf::playback
