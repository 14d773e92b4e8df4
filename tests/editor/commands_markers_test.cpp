// Markers, the in/out range and the request history.

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "model/magic_history_adding.h"

namespace qf::test {
namespace {

using MarkersTest = CommandsFixture;

TEST_F(MarkersTest, AddingNamesCountsAndOpensAMarkerAlreadyThere) {
    auto& m = model();
    placePlayhead(m, 1.01);  // between frames at 30 fps
    m.addMarker();
    ASSERT_EQ(m.project().markerList().size(), 1u);
    const Marker first = m.project().markerList()[0];
    EXPECT_EQ(first.name, "Marker 1");
    EXPECT_EQ(first.tint, Marker::Tint::yellow);
    // At 30 fps 1.01 s is frame 30.3, so the marker is written at frame 30, which is 1.0 s.
    EXPECT_DOUBLE_EQ(first.time, 1.0);
    EXPECT_FALSE(m.state().editingMarker());

    placePlayhead(m, 1.0 + 0.4 / 30);  // within half a frame of it
    // Counted before the second add, to show that opening an existing marker puts nothing on the
    // undo stack.
    const auto steps = m.history().undoStack().size();
    m.addMarker();
    EXPECT_EQ(m.project().markers->size(), 1u);
    EXPECT_EQ(m.state().editingMarker(), first.id);
    EXPECT_EQ(m.history().undoStack().size(), steps);

    placePlayhead(m, 3);
    m.addMarker();
    // This is the marker opened above, so the editing state must not keep an id that no longer has
    // a marker.
    m.deleteMarker(first.id);
    EXPECT_FALSE(m.state().editingMarker());
    placePlayhead(m, 5);
    // One marker is left after the delete, so the new one is numbered 1 + 1 = 2.
    m.addMarker();
    const auto markers = m.project().markerList();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].name, "Marker 2");
    EXPECT_EQ(markers[1].name, "Marker 2");  // the number counts, it does not look at names

    m.state().setPage(EditorPage::exportPage);
    // 8 s is far from the markers at 3 s and 5 s, so a list that stays at two is due to the export
    // page and not to a marker close by.
    placePlayhead(m, 8);
    m.addMarker();
    EXPECT_EQ(m.project().markers->size(), 2u);
}

TEST_F(MarkersTest, TheEarlierOfTwoCloseMarkersOpens) {
    auto& m = model();
    const Marker late{.time = 2.01, .name = "late"};
    const Marker early{.time = 1.995, .name = "early"};
    // The later marker is stored first, so list order can't give the expected result. Half a frame
    // is about 0.0167 s and the two lie 0.01 s and 0.005 s from the playhead, so both are
    // candidates.
    m.mutate([&](Project& p) { p.markers = CowVector<Marker>{late, early}; });
    placePlayhead(m, 2);
    m.addMarker();
    EXPECT_EQ(m.state().editingMarker(), early.id);
}

TEST_F(MarkersTest, ClearingAndDeletingLeaveNoEmptyList) {
    auto& m = model();
    const auto steps = m.history().undoStack().size();
    m.clearMarkers();
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.addMarker();
    const Uuid id = m.project().markers->front().id;
    m.addMarker();  // opens it
    EXPECT_EQ(m.state().editingMarker(), id);
    expectOneStep(m, [&] { m.clearMarkers(); }, "clear markers");
    // Cleared again so that the checks below hold whatever state expectOneStep leaves the project
    // in.
    m.clearMarkers();
    EXPECT_FALSE(m.project().markers);
    EXPECT_FALSE(m.state().editingMarker());
    m.history().undo();
    // Undo has brought the marker back under its old id. Deleting the last marker must drop the
    // list itself, as clearing does, and not leave an empty one.
    m.deleteMarker(id);
    EXPECT_FALSE(m.project().markers);
}

TEST_F(MarkersTest, MarkerEditsAreLiveAndLandAsOneStep) {
    auto& m = model();
    m.addMarker();
    const Uuid id = m.project().markers->front().id;
    const auto steps = m.history().undoStack().size();
    // Both updates join one pending live edit, which reaches the undo stack as a single step when
    // commitLive is called.
    m.updateMarker(id, [](Marker& k) { k.time = 1; });
    m.updateMarker(id, [](Marker& k) { k.time = 2; });
    EXPECT_TRUE(m.history().livePending());
    m.history().commitLive();
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    m.renameMarker(id, "I");
    // The test's clock stands still between the renames, so they share one pending edit and the
    // last name is kept.
    m.renameMarker(id, "In");
    clock.advance(1);  // committed on its own
    EXPECT_FALSE(m.history().livePending());
    EXPECT_EQ(m.history().undoStack().size(), steps + 2);
    EXPECT_EQ(m.project().markers->front().name, "In");
}

TEST_F(MarkersTest, InAndOutPoints) {
    struct Case {
        const char* name;
        std::optional<double> in, out;
        bool setIn;
        double playhead;
        std::optional<double> inAfter, outAfter;
    };
    // Setting a point removes the other one unless the in point stays strictly before the out
    // point. With the out at 5, an in at 2 keeps it, while 5 and 6 remove it.
    const Case cases[] = {
        {"in before the out keeps it", std::nullopt, 5.0, true, 2, 2.0, 5.0},
        {"in at the out removes it", std::nullopt, 5.0, true, 5, 5.0, std::nullopt},
        {"in after the out removes it", std::nullopt, 5.0, true, 6, 6.0, std::nullopt},
        {"out after the in keeps it", 2.0, std::nullopt, false, 4, 2.0, 4.0},
        {"out at the in removes it", 2.0, std::nullopt, false, 2, std::nullopt, 2.0},
        {"a point lands on the frame grid", std::nullopt, std::nullopt, true, 1.01, 1.0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto& m = model();
        // The cases share one model, so both points are written each time, absent ones included.
        // The step count is taken after this setup.
        m.mutate([&](Project& p) {
            p.inPoint = c.in;
            p.outPoint = c.out;
        });
        placePlayhead(m, c.playhead);
        const auto steps = m.history().undoStack().size();
        if (c.setIn)
            m.setInPoint();
        else
            m.setOutPoint();
        EXPECT_EQ(m.project().inPoint, c.inAfter) << c.name;
        EXPECT_EQ(m.project().outPoint, c.outAfter) << c.name;
        EXPECT_EQ(m.history().undoStack().size(), steps + 1) << c.name;
    }
    auto& m = model();
    m.mutate([](Project& p) {
        p.inPoint = 1.0;
        p.outPoint.reset();
    });
    expectOneStep(m, [&] { m.clearRange(); }, "clear range");
    m.clearRange();
    const auto steps = m.history().undoStack().size();
    m.clearRange();
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(MarkersTest, RequestHistoryIsTrimmedDeduplicatedCappedAndNeverUndone) {
    auto& m = model();
    m.history().undo();
    m.history().undo();
    const auto steps = m.history().undoStack().size();
    m.addMagicPrompt("  cut the pauses \n", EditorModel::AgentTab::claude);
    ASSERT_EQ(m.history().magicHistory().size(), 1u);
    EXPECT_EQ(m.history().magicHistory()[0].text, "cut the pauses");
    EXPECT_EQ(m.history().magicHistory()[0].tab, "claude");
    EXPECT_EQ(m.history().magicHistory()[0].date, clock.now());
    // A request makes the document dirty although it adds no undo step.
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_EQ(m.history().undoStack().size(), steps);

    m.addMagicPrompt("add music", EditorModel::AgentTab::local);
    // The text alone decides what is a duplicate. The repeated request moves to the front with its
    // new tab, and the list stays at two.
    m.addMagicPrompt("cut the pauses", EditorModel::AgentTab::chatgpt);
    ASSERT_EQ(m.history().magicHistory().size(), 2u);
    EXPECT_EQ(m.history().magicHistory()[0].tab, "chatgpt");
    EXPECT_EQ(m.history().magicHistory()[1].text, "add music");
    m.addMagicPrompt("Add music", EditorModel::AgentTab::local);  // case counts
    EXPECT_EQ(m.history().magicHistory().size(), 3u);

    const auto before = m.project();
    m.addMagicPrompt(" \n\t\u3000", EditorModel::AgentTab::local);  // Unicode space too
    EXPECT_EQ(m.project(), before);

    for (int i = 0; i < 25; ++i) m.addMagicPrompt("request " + std::to_string(i), EditorModel::AgentTab::local);
    // The newest comes first. Requests 24 down to 5 make 20 entries, so requests 4 to 0 and the
    // three older texts have dropped off the end.
    ASSERT_EQ(m.history().magicHistory().size(), 20u);
    EXPECT_EQ(m.history().magicHistory().front().text, "request 24");
    EXPECT_EQ(m.history().magicHistory().back().text, "request 5");

    // An edit and its undo leave the history alone.
    m.addMarker();
    m.history().undo();
    EXPECT_EQ(m.history().magicHistory().size(), 20u);
}

TEST_F(MarkersTest, CanonicallyEquivalentRequestsAreOne) {
    const std::vector<MagicHistory::Entry> list{{.text = "caf\u00E9", .tab = "local", .date = {}}};
    // One text has a single precomposed letter, the other an e followed by a combining accent. The
    // code points differ but the text counts as the same, so the old entry is replaced.
    auto next = addingToHistory("cafe\u0301", "claude", list, json::Date{5});
    ASSERT_TRUE(next);
    ASSERT_EQ(next->size(), 1u);
    EXPECT_EQ(next->front().tab, "claude");
    EXPECT_FALSE(addingToHistory("   ", "claude", list, json::Date{5}));
}

}  // namespace
}  // namespace qf::test
