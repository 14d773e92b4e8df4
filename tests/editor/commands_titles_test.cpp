// The title presets and where a title lands.

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "editor/title_preset.h"

namespace qf::test {
namespace {

// Checks the text styles behind the title presets and the choice of track for a new title. The
// playhead stands at 10 and a title lasts 5 s, so it needs the span from 10 to 15. For the
// placement table, put lays out the clips and locks, and trackOfTitle adds a title, notes its
// track and undoes it again.
class TitlesTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        setProject(model(), p);
        placePlayhead(model(), 10);
    }
    // Replaces all clips and writes both locks on each call, so a lock from one case does not
    // linger into the next.
    void put(const std::vector<Clip>& clips, bool lockV1 = false, bool lockV2 = false) {
        model().mutate([&](Project& p) {
            p.clips = clips;
            p.updateTrack(v1, [=](Track& t) { t.locked = lockV1; });
            p.updateTrack(v2, [=](Track& t) { t.locked = lockV2; });
        });
    }
    // The track the next title lands on: 1, 2, or 3 for a new track.
    int trackOfTitle() {
        auto& m = model();
        const auto tracks = m.project().videoTracks.size();
        m.addTitle(TitlePreset::title);
        // A new title is the last clip in the list. This is a reference into the project, so
        // everything needed from it is read before the undo below takes the clip away.
        const Clip& t = m.project().clips.back();
        EXPECT_EQ(t.kind, ClipKind::text);
        EXPECT_DOUBLE_EQ(t.start, 10);
        EXPECT_DOUBLE_EQ(t.duration, 5);
        int result = t.trackID == v1 ? 1 : t.trackID == v2 ? 2 : 3;
        if (result == 3) {
            // 3 stands for any track other than V1 and V2, so the count confirms that one was
            // really added.
            EXPECT_EQ(m.project().videoTracks.size(), tracks + 1);
        }
        m.history().undo();
        return result;
    }
    Uuid v1, v2;
};

TEST_F(TitlesTest, PresetsAreCompleteStyles) {
    const TextStyle title = style(TitlePreset::title);
    EXPECT_EQ(title.string, "Title");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.size, 130);
    EXPECT_EQ(title.fontName, "Helvetica");
    EXPECT_EQ(title.shadow, (TextShadow{.on = true, .color = {0, 0, 0, 1}, .opacity = 0.5, .blur = 14, .distance = 5}));
    // The title preset has a shadow and no outline; the lower third is the reverse.
    EXPECT_FALSE(title.outline);
    const TextStyle lower = style(TitlePreset::lowerThird);
    EXPECT_EQ(lower.string, "Name");
    EXPECT_EQ(lower.outline, (TextOutline{.on = true, .color = {0, 0, 0, 1}, .width = 5}));
    EXPECT_FALSE(lower.shadow);
    EXPECT_DOUBLE_EQ(lower.y, 0.84);
    const TextStyle sub = style(TitlePreset::subtitle);
    EXPECT_FALSE(sub.bold);
    EXPECT_DOUBLE_EQ(sub.y, 0.64);
    const TextStyle corner = style(TitlePreset::corner);
    EXPECT_EQ(corner.string, "Note");
    EXPECT_DOUBLE_EQ(corner.x, 0.84);
    EXPECT_DOUBLE_EQ(corner.shadow->opacity, 0.6);
    // Each preset must be found again from its raw value. The word Title is the text that preset
    // shows, not its key, so looking it up fails.
    for (TitlePreset p : kTitlePresets) EXPECT_EQ(titlePreset(rawValue(p)), p);
    EXPECT_FALSE(titlePreset("Title"));
}

TEST_F(TitlesTest, TheTrackATitleLandsOn) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::pair<double, double>>> clips;  // (track 1/2, (start, end))
        bool lockV1, lockV2;
        int expected;
    };
    // V1 is taken when unlocked and wholly empty; a clip at 40 to 50 is enough to rule it out. V2
    // needs just 10 to 15 free: clips at 5 to 10 and 15 to 20 touch that span without overlapping,
    // while 14 to 16 covers its last second.
    const Case cases[] = {
        {"an empty timeline: V1", {}, false, false, 1},
        {"any clip on V1, even far away: V2", {{1, {40, 50}}}, false, false, 2},
        {"V2 ending at the playhead does not block", {{1, {0, 5}}, {2, {5, 10}}}, false, false, 2},
        {"V2 starting five seconds later does not block", {{1, {0, 5}}, {2, {15, 20}}}, false, false, 2},
        {"V2 covering part of the span: a new track", {{1, {0, 5}}, {2, {14, 16}}}, false, false, 3},
        {"a locked V2 is skipped even when empty", {{1, {0, 5}}}, false, true, 3},
        {"a locked empty V1 is not used", {}, true, false, 2},
    };
    for (const auto& c : cases) {
        std::vector<Clip> clips;
        for (const auto& [track, span] : c.clips)
            clips.push_back(clipOn(track == 1 ? v1 : v2, ClipKind::solid, span.first, span.second - span.first));
        put(clips, c.lockV1, c.lockV2);
        EXPECT_EQ(trackOfTitle(), c.expected) << c.name;
    }
}

TEST_F(TitlesTest, OneTrackWithAClipGetsANewTrackAndTheTitleIsTheSelection) {
    auto& m = model();
    m.mutate([&](Project& p) {
        // Drops V2, so there is no second track to fall back on, and the clip at 0 to 2 rules out
        // V1 although the playhead is far past it.
        p.videoTracks = std::vector<Track>{p.videoTracks[0]};
        p.clips = std::vector<Clip>{clipOn(v1, ClipKind::solid, 0, 2)};
    });
    // Another clip is selected first, to show that the title replaces the selection instead of
    // joining it.
    m.state().setSelection({m.project().clips[0].id});
    expectOneStep(m, [&] { m.addTitle(TitlePreset::lowerThird); }, "add title");
    m.addTitle(TitlePreset::lowerThird);
    // Asserted because the check below indexes the second track. The earlier call was undone, so
    // one new track is right after two calls.
    ASSERT_EQ(m.project().videoTracks.size(), 2u);
    const Clip& title = m.project().clips.back();
    EXPECT_EQ(title.trackID, m.project().videoTracks[1].id);
    EXPECT_EQ(title.text, style(TitlePreset::lowerThird));
    EXPECT_EQ(m.state().selection(), std::set<Uuid>{title.id});
}

}  // namespace
}  // namespace qf::test
