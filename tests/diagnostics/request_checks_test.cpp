// The helpers the request checks share: the depth of a plan's waits, the
// order text of the clips an add request leaves, and the answers the
// helpers give when a planner makes no plan.

#include <gtest/gtest.h>

#include "diagnostics/measures.h"
#include "diagnostics/planner_probe.h"
#include "diagnostics/request_checks.h"

namespace qf::diagnostics {
namespace {

MagicPlan planWaiting(const std::vector<std::vector<int>>& after) {
    MagicPlan plan;
    for (const auto& a : after) plan.tasks.push_back({MagicEdit::remove({}, false), a, 0});
    return plan;
}

TEST(PlannerProbe, DepthIsTheLongestChainOfWaits) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> after;
        int depth;
    };
    const Case cases[] = {
        {"no tasks", {}, 0},
        {"independent tasks", {{}, {}, {}}, 1},
        {"a chain of three", {{}, {0}, {1}}, 3},
        {"two branches joined", {{}, {0}, {0}, {1, 2}}, 3},
        {"the longest branch counts, not the last task", {{}, {0}, {1}, {}}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(depth(planWaiting(c.after)), c.depth) << c.what;
}

TEST(PlannerProbe, TagsAreSeenOnceWithHighConfidence) {
    EXPECT_TRUE(tags({}).tags.empty());
    const SceneTags t = tags({"car", "people"});
    ASSERT_EQ(t.tags.size(), 2u);
    EXPECT_EQ(t.tags[0], (SceneTags::Tag{"car", 0.9, {1.0}}));
    EXPECT_EQ(t.tags[1].name, "people");
}

// A project with the library A, B and D and the given clips on V1 and A1.
struct OrderCase {
    const char* what;
    // kind ('v' or 'a'), asset letter ('?' for none), start, duration, link (0 for none)
    std::vector<std::tuple<char, char, double, double, int>> clips;
    const char* text;
};

Project orderProject(const OrderCase& c) {
    Project p;
    p.assets = CowVector<MediaAsset>{fixtureAsset("A"), fixtureAsset("B"), fixtureAsset("D")};
    const Uuid links[] = {Uuid::random(), Uuid::random(), Uuid::random()};
    for (const auto& [kind, letter, start, duration, link] : c.clips) {
        Clip clip;
        clip.kind = kind == 'v' ? ClipKind::video : ClipKind::audio;
        clip.trackID = kind == 'v' ? p.videoTracks[0].id : p.audioTracks[0].id;
        for (const MediaAsset& a : p.assets)
            if (a.name[0] == letter) clip.assetID = a.id;
        if (letter == 'X') clip.assetID = Uuid::random();  // an asset the library does not hold
        clip.start = start;
        clip.duration = duration;
        if (link > 0) clip.linkID = links[link - 1];
        p.clips.push_back(clip);
    }
    return p;
}

TEST(PlannerProbe, OrderTextNamesPicturesByStartAndFlagsLostSound) {
    const OrderCase cases[] = {
        {"linked pairs in step",
         {{'v', 'A', 0, 3, 1}, {'a', 'A', 0, 3, 1}, {'v', 'D', 3, 3, 2}, {'a', 'D', 3, 3, 2}},
         "A0 D3"},
        {"by start, whatever the list order; fractions kept, whole starts bare",
         {{'v', 'D', 6, 3, 1}, {'a', 'D', 6, 3, 1}, {'v', 'B', 1.5, 3, 2}, {'a', 'B', 1.5, 3, 2}},
         "B1.5 D6"},
        {"equal starts keep their list order",
         {{'v', 'D', 0, 3, 1}, {'a', 'D', 0, 3, 1}, {'v', 'A', 0, 3, 2}, {'a', 'A', 0, 3, 2}},
         "D0 A0"},
        {"sound starting 0.01 s late", {{'v', 'A', 0, 3, 1}, {'a', 'A', 0.01, 2.99, 1}}, "A0 unsynced"},
        {"sound ending 0.01 s early", {{'v', 'A', 0, 3, 1}, {'a', 'A', 0, 2.99, 1}}, "A0 unsynced"},
        {"a picture without any sound", {{'v', 'A', 0, 3, 1}}, "A0 unsynced"},
        {"sound of the same span under another link", {{'v', 'A', 0, 3, 1}, {'a', 'A', 0, 3, 2}}, "A0 unsynced"},
        {"an unlinked picture matched by unlinked sound", {{'v', 'A', 0, 3, 0}, {'a', 'A', 0, 3, 0}}, "A0"},
        {"no asset, or one the library lacks",
         {{'v', '?', 0, 3, 0}, {'a', '?', 0, 3, 0}, {'v', 'X', 3, 3, 1}, {'a', 'X', 3, 3, 1}},
         "?0 ?3"},
        {"no pictures at all", {{'a', 'A', 0, 3, 1}}, ""},
    };
    for (const OrderCase& c : cases) EXPECT_EQ(orderText(orderProject(c)), c.text) << c.what;
}

TEST(PlannerProbe, RequestsAPlannerLeavesAloneGiveNoResult) {
    PlannerProbe probe;
    Project& p = probe.project;
    p.clips = CowVector<Clip>{Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .duration = 4}};
    p.markers = CowVector<Marker>{Marker{.time = 2, .name = "Jump"}};
    probe.markers = MagicMention::markerLabels(p);

    EXPECT_TRUE(probe.isMarker("title at @Jump"));
    EXPECT_FALSE(probe.isMarker("title at Jump"));
    EXPECT_FALSE(probe.isMarker("email me@Jump"));
    // Not a title request: no title, even though the project could take one.
    EXPECT_FALSE(probe.titled("add captions"));
    // Nothing to take off: the caption planner answers without a plan.
    EXPECT_FALSE(PlannerProbe::applied("remove the captions", p));
    // An empty library: nothing to add, so no plan.
    EXPECT_EQ(probe.order("add one more clip to end of video", {}), "-");
    // Nothing selected and no clip under the playhead: no zoom plan, and the
    // project comes back as it was.
    EXPECT_EQ(PlannerProbe::run("zoom in 2x", MagicPointers{10, {}, std::nullopt}, p), p);
    EXPECT_NE(PlannerProbe::run("zoom in 2x", MagicPointers{1, {}, std::nullopt}, p), p);
}

TEST(PlannerProbe, TitleEndIsJudgedAgainstTheClipOrMinusOne) {
    const Clip title{.kind = ClipKind::text, .start = 1, .duration = 2, .text = TextStyle{.string = "Title"}};
    Clip ending{.start = 0, .duration = 3.04};
    EXPECT_TRUE(isTitleEndingWith(title, ending));
    ending.duration = 3.1;
    EXPECT_FALSE(isTitleEndingWith(title, ending));
    EXPECT_FALSE(isTitleEndingWith(title, std::nullopt));
    const Clip early{.kind = ClipKind::text, .start = -2, .duration = 1, .text = TextStyle{.string = "Title"}};
    EXPECT_TRUE(isTitleEndingWith(early, std::nullopt));
    Clip worded = title;
    worded.text.string = "title";
    EXPECT_FALSE(isTitleEndingWith(worded, Clip{.start = 0, .duration = 3}));
}

// The folder check before an agent's pointing text exists: everything the
// mention reader and the local planner answer holds, and the keys that read
// the agent's text are false.
TEST(RequestChecks, FolderMentionsHoldWithoutTheAgentsText) {
    const CheckLine result = mentionFolder({});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line,
              "MENTION FOLDER FAIL names=true [\"Day 2\", \"er-other\", \"er-other / Drone\", \"er-shoot\", "
              "\"er-shoot / Drone\"] find=true plain=true told=false laidOut=false only=true local=true just=false "
              "suffix=false");
    // Its entry has its place in the run order, ready for the standard table.
    CheckTable table;
    EXPECT_TRUE(table.add(mentionFolderEntry({})));
}

}  // namespace
}  // namespace qf::diagnostics
