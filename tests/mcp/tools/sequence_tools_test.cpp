// The transport, the undo history, the sequence settings, markers and the
// in/out range driven through the dispatcher, in the editor and in a draft.

#include "editor/document_history.h"
#include "editor/transport.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Calls the playback, history, set_sequence, set_marker, delete_markers and set_in_out tools by
// name and checks their replies, the stored project and the number of undo steps. A test first
// installs a known project in the editor model, then sends arguments as an agent would. A call
// given a draft works on that draft, so the draft tests also check that the editor model stays as
// it was. Installing the project is itself an undo step, so step counts are compared with a
// baseline taken after setup. An opened draft is closed at the end of its test.
Clip solidAt(double start, double duration, const Uuid& track) {
    Clip c;
    c.trackID = track;
    c.kind = ClipKind::solid;
    c.start = start;
    c.duration = duration;
    return c;
}

class SequenceToolsTest : public ToolsTest {
protected:
    // A 25 fps sequence with one 10 s clip and the markers given.
    void useProject(std::vector<Marker> markers = {}) {
        // At 25 fps a frame lasts 0.04 s, which the expected times below rest on: 2.01 s is frame
        // 50.25, so it lands on frame 50, at 2.0 s.
        Project p;
        p.fps = 25;
        p.clips.push_back(solidAt(0, 10, p.videoTracks[0].id));
        // The marker list is optional. With no markers it stays absent rather than empty, the same
        // state that delete_markers is expected to leave behind.
        if (!markers.empty()) p.markers = CowVector<Marker>(markers);
        setProject(p);
    }
    // The text of a call's single text item.
    std::string says(const std::string& name, const Json& arguments = Json::object(), MCPDraft* draft = nullptr) {
        // A refusal is reported as a test failure and an empty string comes back, so the test goes
        // on to its next check instead of reading content that isn't there.
        const MCPToolOutcome o = call(name, arguments, draft);
        if (o.failure) {
            ADD_FAILURE() << name << " failed: " << *o.failure;
            return {};
        }
        // With any number of items other than one, the whole content is returned as JSON, so a
        // failed comparison shows what the tool really sent.
        return o.content.size() == 1 ? o.content[0].value("text", "") : o.content.dump();
    }
    // The cast lets this const helper reach model(); it reads the size of the stack and changes
    // nothing.
    std::size_t undoSteps() const { return const_cast<SequenceToolsTest*>(this)->model().history().undoStack().size(); }
};

TEST_F(SequenceToolsTest, PlaybackMovesTheEditorsPlayheadOnTheFrameGrid) {
    useProject();
    // A time before the start is clamped to 0 rather than refused.
    EXPECT_EQ(says("playback", {{"action", "seek"}, {"time", -3}}), "Playhead at 0.000s, paused.");
    EXPECT_EQ(says("playback", {{"action", "seek"}, {"time", 2.01}}), "Playhead at 2.000s, paused.");
    EXPECT_EQ(model().transport().playhead(), 2.0);
    EXPECT_EQ(says("playback", {{"action", "pause"}}), "Playhead at 2.000s, paused.");

    const struct {
        Json arguments;
        const char* message;
    } refusals[] = {
        {Json::object(), "action is play, pause or seek."},
        {{{"action", "Play"}}, "action is play, pause or seek."},
        {{{"action", 1}}, "action is play, pause or seek."},
        {{{"action", "seek"}}, "time is needed, in seconds."},
        {{{"action", "seek"}, {"time", "4"}}, "time is needed, in seconds."},
    };
    // Actions are case-sensitive, and values of the wrong JSON type count as missing: the string
    // "4" is not read as a number.
    for (const auto& r : refusals) EXPECT_EQ(failure("playback", r.arguments), r.message) << r.arguments.dump();
    EXPECT_EQ(model().transport().playhead(), 2.0) << "a refused seek moves nothing";
}

TEST_F(SequenceToolsTest, PlaybackInADraftOnlyMovesTheDraftsPlayhead) {
    useProject();
    auto draft = MCPDraft::open(model().project(), &model());
    const std::string off = "s. Playback is off while making a Magic edit; use get_frame to see the cut.";
    // In a draft "play" is accepted but starts nothing. The reply gives the draft's own playhead
    // and points to get_frame.
    EXPECT_EQ(says("playback", {{"action", "play"}}, draft.get()), "Playhead at 0.000" + off);
    EXPECT_FALSE(model().transport().isPlaying());
    EXPECT_EQ(says("playback", {{"action", "seek"}, {"time", 2.01}}, draft.get()), "Playhead at 2.010" + off);
    EXPECT_EQ(draft->playhead, 2.01) << "not snapped to frames";
    // Without an action a draft just reports its position, where the editor refuses the same empty
    // call. A seek without a time is still refused in both.
    EXPECT_EQ(says("playback", Json::object(), draft.get()), "Playhead at 2.010" + off);
    EXPECT_EQ(failure("playback", {{"action", "seek"}}, draft.get()), "time is needed, in seconds.");
    EXPECT_EQ(model().transport().playhead(), 0.0);
    draft->close();
}

TEST_F(SequenceToolsTest, HistoryStepsTheWindowsUndoStackIncludingTheUsersOwnChanges) {
    useProject();
    // This edit goes straight to the model and not through a tool, so undo has to work on the
    // shared stack and not on a list of the agent's own calls.
    model().mutate([](Project& p) { p.clips.push_back(solidAt(10, 2, p.videoTracks[0].id)); });  // by hand
    EXPECT_EQ(says("history", {{"action", "undo"}}), "Done. 1 clip on the timeline.");
    EXPECT_EQ(says("history", {{"action", "redo"}}), "Done. 2 clips on the timeline.");
    EXPECT_EQ(failure("history", {{"action", "redo"}}), "Nothing to redo.");
    EXPECT_EQ(failure("history", {{"action", "again"}}), "action is undo or redo.");
    EXPECT_EQ(failure("history"), "action is undo or redo.");
    while (model().history().canUndo()) model().history().undo();
    // The loop above has emptied the stack, including the step that installed the project, so
    // nothing is left for the tool to take back.
    EXPECT_EQ(failure("history", {{"action", "undo"}}), "Nothing to undo.");
}

TEST_F(SequenceToolsTest, HistoryInADraftStepsThroughTheRunsOwnCalls) {
    useProject();
    auto draft = MCPDraft::open(model().project(), &model());
    reply("set_marker", {{"time", 1}}, draft.get());
    reply("set_marker", {{"time", 2}}, draft.get());
    // An absent list counts as no markers, so the same helper works before the first marker is
    // made and after the last is undone.
    const auto markerCount = [&] { return draft->project().markers ? draft->project().markers->size() : 0u; };
    // The reply counts clips, and undoing a marker leaves that at 1. The marker count is what
    // shows that the step was taken back.
    EXPECT_EQ(says("history", {{"action", "undo"}}, draft.get()), "Done. 1 clip on the timeline.");
    EXPECT_EQ(markerCount(), 1u);
    says("history", {{"action", "undo"}}, draft.get());
    EXPECT_EQ(markerCount(), 0u);
    EXPECT_EQ(failure("history", {{"action", "undo"}}, draft.get()), "Nothing to undo.");
    says("history", {{"action", "redo"}}, draft.get());
    EXPECT_EQ(markerCount(), 1u);
    EXPECT_FALSE(model().project().markers) << "the editor is untouched";
    draft->close();
}

TEST_F(SequenceToolsTest, SetSequenceClampsTheRateAndChecksTheSize) {
    // 24.5 lies halfway between 24 and 25 and goes to the lower. 29.9 is 0.07 from 29.97 but 0.1
    // from 30. Rates of 1 and below give 30, not the nearest low rate, and 1000 gives 120. For
    // 1e20 a bare search for the smallest distance sees a tie throughout, so the result has to
    // come from the upper limit.
    const struct {
        double fps, want;
    } rates[] = {{24.5, 24}, {29.9, 29.97}, {0.5, 30}, {1, 30}, {1000, 120}, {25.0001, 25}, {23.98, 23.976},
                   // so large that every rate is the same distance away in floating point
                   {1e20, 120}, {1e308, 120}};
    for (const auto& r : rates) {
        // Each rate starts again from 25 fps, so no case depends on what the one before it stored.
        useProject();
        EXPECT_EQ(reply("set_sequence", {{"fps", r.fps}})["fps"], r.want) << r.fps;
        EXPECT_EQ(model().project().fps, r.want) << r.fps;
    }

    useProject();
    // 8192 and 16 are the two ends of the allowed range and are both accepted. The refusals below
    // step one past each end while the other side stays valid.
    const Json sized = reply("set_sequence", {{"width", 8192}, {"height", 16}});
    EXPECT_EQ(sized, Json({{"width", 8192}, {"height", 16}, {"fps", 25.0}, {"hdr", false}}));
    for (const Json& bad : {Json{{"width", 8193}, {"height", 100}}, Json{{"width", 100}, {"height", 15}}})
        EXPECT_EQ(failure("set_sequence", bad), "Width and height are 16\u20268192.") << bad.dump();
    // A lone width is ignored, not refused: the call succeeds and the reply still shows the 8192
    // set above.
    const Json onlyWidth = reply("set_sequence", {{"width", 640}});
    EXPECT_EQ(onlyWidth["width"], 8192) << "a size needs both sides";
    EXPECT_EQ(reply("set_sequence", {{"width", 640.5}, {"height", 360}})["width"], 8192) << "only integers count";
}

TEST_F(SequenceToolsTest, SetSequenceMakesOneStepPerChangedSettingAndLeavesSDRUnstored) {
    useProject();
    // HDR is switched on first so that asking for false below is a real change and has a step to
    // record.
    model().mutate([](Project& p) { p.hdr = true; });
    const std::size_t before = undoSteps();
    const Json got = reply("set_sequence", {{"width", 1280}, {"height", 720}, {"fps", 50}, {"hdr", false}});
    EXPECT_EQ(got, Json({{"width", 1280}, {"height", 720}, {"fps", 50.0}, {"hdr", false}}));
    EXPECT_FALSE(model().project().hdr.has_value()) << "false is stored as absent";
    EXPECT_TRUE(model().project().settingsLocked);
    // Size, rate and HDR make one step each; width and height count together as one setting.
    EXPECT_EQ(undoSteps(), before + 3);
    reply("set_sequence", {{"hdr", false}});
    EXPECT_EQ(undoSteps(), before + 3) << "the range already asked changes nothing";
}

TEST_F(SequenceToolsTest, SetSequenceInADraftIsOneStepThatAlwaysLocksTheSettings) {
    useProject();
    auto draft = MCPDraft::open(model().project(), &model());
    // Even a call without arguments locks the draft's settings and records a step. That is why two
    // steps are expected below, though the second call changes both the size and HDR.
    reply("set_sequence", Json::object(), draft.get());
    EXPECT_TRUE(draft->project().settingsLocked);
    const Json got = reply("set_sequence", {{"width", 1080}, {"height", 1920}, {"hdr", true}}, draft.get());
    EXPECT_EQ(got, Json({{"width", 1080}, {"height", 1920}, {"fps", 25.0}, {"hdr", true}}));
    EXPECT_EQ(draft->steps().size(), 2u);
    EXPECT_FALSE(model().project().settingsLocked) << "the editor is untouched";
    draft->close();
}

TEST_F(SequenceToolsTest, SetMarkerSnapsNamesAndColoursNewMarkers) {
    Marker a, b;
    a.time = 1;
    b.time = 2;
    useProject({a, b});
    const std::size_t before = undoSteps();
    // 1.23 s is frame 30.75 at 25 fps, so the marker lands on frame 31, at 1.24 s. Two markers
    // exist already, which makes the default name "Marker 3".
    const Json made = reply("set_marker", {{"time", 1.23}});
    EXPECT_EQ(made["time"], 1.24);
    EXPECT_EQ(made["name"], "Marker 3");
    EXPECT_EQ(made["color"], "yellow");
    EXPECT_EQ(undoSteps(), before + 1);
    const auto id = Uuid::parse(made["id"].get<std::string>());
    ASSERT_TRUE(id);
    EXPECT_EQ(made["id"], id->toString()) << "the canonical upper-case form";

    const Json early = reply("set_marker", {{"time", -3}, {"name", "Start"}, {"color", "red"}});
    EXPECT_EQ(early["time"], 0);
    EXPECT_EQ(early["name"], "Start");
    EXPECT_EQ(early["color"], "red");
    // At 30 fps a third of a second is exactly frame 10. The reply gives its time rounded to three
    // decimals.
    model().mutate([](Project& p) { p.fps = 30; });
    EXPECT_EQ(reply("set_marker", {{"time", 1.0 / 3}, {"name", "Third"}})["time"], 0.333);
}

TEST_F(SequenceToolsTest, SetMarkerChangesAMarkerNamedInEitherCase) {
    Marker a;
    a.time = 4;
    a.name = "Beat";
    useProject({a});
    // The id is sent in lower case, so the lookup can't be a plain comparison with the stored
    // text. The reply still has the canonical form.
    std::string lower = a.id.toString();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // With a marker_id no time is needed, and fields left out keep their values: the time and the
    // name stay while the colour changes.
    const Json got = reply("set_marker", {{"marker_id", lower}, {"color", "blue"}});
    EXPECT_EQ(got, Json({{"id", a.id.toString()}, {"time", 4.0}, {"name", "Beat"}, {"color", "blue"}}));
    ASSERT_TRUE(model().project().markers);
    EXPECT_EQ(model().project().markers->size(), 1u) << "changed, not added";

    const std::string unknown = Uuid::random().toString();
    // An unknown id is refused instead of making a new marker, and colour names are
    // case-sensitive. The last case has neither an id nor a time, so there is no place to put a
    // marker.
    const struct {
        Json arguments;
        std::string message;
    } refusals[] = {
        {{{"time", 1}, {"color", "Red"}}, "color is white, yellow, green, blue, purple, red."},
        {{{"marker_id", unknown}}, "No marker " + unknown + "; get_project lists them."},
        {{{"name", "Drop"}}, "time is needed for a new marker."},
    };
    const std::size_t before = undoSteps();
    for (const auto& r : refusals) EXPECT_EQ(failure("set_marker", r.arguments), r.message) << r.arguments.dump();
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(SequenceToolsTest, DeleteMarkersRemovesTheNamedOnesAndLeavesNoEmptyList) {
    Marker a, b;
    a.time = 1;
    b.time = 2;
    useProject({a, b});
    // Entries that aren't ids are dropped. When nothing usable is left the call is refused as if
    // no list had been given.
    EXPECT_EQ(failure("delete_markers", {{"marker_ids", {"beat", "7"}}}), "Give marker_ids, or all: true.");
    EXPECT_EQ(failure("delete_markers", {{"marker_ids", "not a list"}}), "Give marker_ids, or all: true.");
    EXPECT_EQ(says("delete_markers", {{"marker_ids", {a.id.toString()}}}), "1 marker left.");
    // A well-formed id that matches no marker is no error; the reply just gives the count that
    // remains.
    EXPECT_EQ(says("delete_markers", {{"marker_ids", {a.id.toString()}}}), "1 marker left.") << "already gone";
    EXPECT_EQ(says("delete_markers", {{"all", true}}), "0 markers left.");
    EXPECT_FALSE(model().project().markers.has_value());
    EXPECT_EQ(failure("delete_markers", {{"all", true}}), "Give marker_ids, or all: true.");
    // The refused call above left no step, so this undo takes back the "all" call and returns the
    // one marker it removed.
    model().history().undo();
    EXPECT_EQ(model().project().markers->size(), 1u) << "each call was one step";
}

TEST_F(SequenceToolsTest, SetInOutSnapsAndLetsASinglePointReplaceTheOther) {
    useProject();
    const std::size_t first = undoSteps();
    EXPECT_EQ(reply("set_in_out", {{"in", 2.01}, {"out", 5}}), Json({{"in", 2.0}, {"out", 5.0}}));
    EXPECT_EQ(undoSteps(), first + 1) << "both points are one step";
    // An in point of 6 lies past the stored out of 5, so the out point is dropped and the reply
    // shows the end of the 10 s sequence in its place.
    EXPECT_EQ(reply("set_in_out", {{"in", 6}}), Json({{"in", 6.0}, {"out", 10.0}})) << "out dropped, duration shown";
    EXPECT_FALSE(model().project().outPoint.has_value());
    EXPECT_EQ(reply("set_in_out", {{"out", 4}}), Json({{"in", 0.0}, {"out", 4.0}})) << "in dropped";
    // clear wins over a point given in the same call, so the in of 1 is not set.
    EXPECT_EQ(says("set_in_out", {{"clear", true}, {"in", 1}}), "No in/out range.");
    EXPECT_FALSE(model().project().inPoint || model().project().outPoint);
    // The clip ends at 10 s, so a range from there holds nothing and the reply gives null for both
    // ends.
    EXPECT_EQ(reply("set_in_out", {{"in", 10}}), Json({{"in", nullptr}, {"out", nullptr}})) << "shorter than a frame";

    const std::size_t before = undoSteps();
    // 3.01 s is frame 75.25 and lands on frame 75, the same as 3 s. The order is checked after
    // snapping, so the two points count as equal.
    EXPECT_EQ(failure("set_in_out", {{"in", 3}, {"out", 3.01}}), "out has to be after in.");
    EXPECT_EQ(failure("set_in_out", {{"clear", false}}), "Give in and/or out, or clear: true.");
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(SequenceToolsTest, MarkerAndRangeToolsEditTheDraftDuringAMagicRun) {
    useProject();
    auto draft = MCPDraft::open(model().project(), &model());
    reply("set_marker", {{"time", 3}}, draft.get());
    EXPECT_EQ(reply("set_in_out", {{"in", 1}, {"out", 2}}, draft.get()), Json({{"in", 1.0}, {"out", 2.0}}));
    EXPECT_EQ(says("delete_markers", {{"all", true}}, draft.get()), "0 markers left.");
    // One step each for the marker, the range and the deletion. The range check below shows that
    // the editor kept none of it.
    EXPECT_EQ(draft->steps().size(), 3u);
    EXPECT_FALSE(model().project().inPoint.has_value());
    draft->close();
}

}  // namespace
}  // namespace qf::test
