// The developer chain on a scripted tab and a manual clock: the fixed order
// of its blocks whatever the command line's order, their waits adding up,
// unusable values skipped without a wait, the view set-ups and selection
// blocks, and the loop measurement that ends the chain.

#include <QDir>
#include <gtest/gtest.h>

#include "chain_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Passes argument lists to the chain through run, moves the manual clock by hand, then compares
// what the fixture recorded and what the model holds. Blocks that start a scenario leave an entry
// in ran with the seconds since the run began, while seek, zoom, rows, selection and page blocks
// show in the model itself. finishedAt gets its value when the chain reaches its end; exits gets
// one when the loop measurement stops it early. These records outlast a single run, so a test that
// runs the chain again has to clear the ones it compares afresh.
class ChainBlocksTest : public ChainFixture {
protected:
    EditorModel& tab(int clips = 6) {
        EditorModel& m = makeModel();
        m.history().load(projectWithClips(clips), std::nullopt, false);
        // This second is over before run is called and does not count in the expected times: a
        // chain without waits still finishes at 0.0.
        clock.advance(1);
        return m;
    }
    // The scenarios receive paths resolved against the current folder, so expected entries are
    // built the same way and hold wherever the tests are started.
    static QString abs(const QString& path) { return QDir::current().absoluteFilePath(path); }
};

TEST_F(ChainBlocksTest, BlocksRunInTheChainsOrderWithTheirWaitsAddingUp) {
    EditorModel& m = tab();
    // Given backwards: the chain's own order decides.
    run(m, {"--handoff-test", "h.mov", "--captions-test", "c.mov", "pic.png", "--transcribe", "t.wav", "--scenes",
            "s.mov", "--scrub-test", "--import-test", "i.mov", "--import-offer"});
    clock.advance(60);
    // The number ending an entry is its start time. Scrub and import share 4.00, so nothing waits
    // between them; the strip comes 12 s later, and the blocks after it add no wait, which is why
    // the chain also finishes at 16.
    EXPECT_EQ(ran, (QStringList{"scrub 4.00", "import " + abs("i.mov") + " offer 4.00", "strip 16.00",
                                "scenes " + abs("s.mov") + " 16.00", "transcribe " + abs("t.wav") + " 16.00",
                                "captions " + abs("c.mov") + " " + abs("pic.png") + " 16.00",
                                "handoff " + abs("h.mov") + " 16.00"}));
    EXPECT_EQ(finishedAt, 16.0);
    EXPECT_TRUE(exits.empty());
}

TEST_F(ChainBlocksTest, WithoutItsValueABlockIsSkippedWithoutAWait) {
    for (const QStringList& args : {QStringList{"--seek", "abc", "--pps", "x", "--rows", "1e", "--scenes"},
                                    QStringList{"--switch-theme", "purple", "--media-menu"},
                                    QStringList{"--captions-test"}, QStringList{"--magic-ai", "foo"},
                                    QStringList{"--edit-marker", "--select-first", "--magic-tab", "local"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EditorModel& m = tab();
        // Read before the run because the check is that the zoom is unchanged, whatever value a
        // new tab starts with.
        const double pps = m.view().pps();
        finishedAt.reset();
        ran.clear();
        run(m, args);
        // Runs what is due without moving time on, so a block that waited in spite of its bad
        // value would leave finishedAt empty.
        clock.runDue();
        EXPECT_EQ(finishedAt, 0.0);
        EXPECT_TRUE(ran.isEmpty());
        EXPECT_EQ(m.view().pps(), pps);
        EXPECT_EQ(m.transport().playhead(), 0);
    }
    // The captions block without its picture still runs: the scenario decides what to do.
    EditorModel& m = tab();
    ran.clear();
    run(m, {"--captions-test", "c.mov"});
    clock.runDue();
    // The two spaces before the time enclose an empty picture path.
    EXPECT_EQ(ran, QStringList{"captions " + abs("c.mov") + "  0.00"});
}

TEST_F(ChainBlocksTest, SeekAndZoomWaitInTurn) {
    const struct {
        QStringList args;
        double seekAt;  // when the playhead moves (-1: never)
        double seekTo;
        double zoomAt;  // when the zoom changes (-1: never)
    } cases[] = {
        {{"--seek", "10", "--pps", "200"}, 1.5, 10, 3.0},
        {{"--pps", "200", "--seek", "10"}, 1.5, 10, 3.0},
        {{"--seek", "abc", "--pps", "200"}, -1, 0, 1.5},
        {{"--seek", "3", "--seek", "5"}, 1.5, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EditorModel& m = tab();
        // A known zoom and a scroll other than 0, so that both the change to 200 and the return to
        // the start can be seen.
        m.view().setView(100, 50, std::nullopt, std::nullopt);
        run(m, c.args);
        std::optional<double> seekAt, zoomAt;
        // 400 steps of 0.01 s cover 4 s, past the latest expected change at 3.0 s.
        for (int step = 0; step < 400; ++step) {
            clock.advance(0.01);
            if (!seekAt && m.transport().playhead() != 0) seekAt = elapsed();
            if (!zoomAt && m.view().pps() != 100) zoomAt = elapsed();
        }
        if (c.seekAt < 0) {
            EXPECT_FALSE(seekAt);
        } else {
            ASSERT_TRUE(seekAt);
            EXPECT_NEAR(*seekAt, c.seekAt, 0.0101);  // seen at the first step on or after it
            EXPECT_DOUBLE_EQ(m.transport().playhead(), c.seekTo);
        }
        if (c.zoomAt < 0) {
            EXPECT_FALSE(zoomAt);
            EXPECT_EQ(m.view().scrollX(), 50);
        } else {
            ASSERT_TRUE(zoomAt);
            EXPECT_NEAR(*zoomAt, c.zoomAt, 0.0101);
            EXPECT_EQ(m.view().pps(), 200);
            EXPECT_EQ(m.view().scrollX(), 0);  // the zoom scrolls back to the start
        }
    }
}

TEST_F(ChainBlocksTest, RowsKeepTheZoomAndTheScroll) {
    EditorModel& m = tab(40);
    m.view().setView(100, 50, std::nullopt, std::nullopt);
    run(m, {"--rows", "60"});
    // Stops one step short of the 1.5 s wait, so the next 0.01 s pins down the moment of the
    // change.
    clock.advance(1.49);
    EXPECT_NE(m.view().rowHeight(), 60);
    clock.advance(0.01);
    EXPECT_EQ(m.view().rowHeight(), 60);
    EXPECT_EQ(m.view().pps(), 100);
    EXPECT_EQ(m.view().scrollX(), 50);
    EXPECT_EQ(finishedAt, 1.5);
}

TEST_F(ChainBlocksTest, SelectFirstTakesTheFirstClipWithItsPartnersAndReverseFirstReversesThem) {
    EditorModel& m = makeModel();
    Project p = projectWithClips(2);
    const MediaAsset media = asset("/media/clip.mov");
    p.assets.push_back(media);
    const Uuid link = Uuid::random();
    p.clips.at(0).linkID = link;
    // Lands at index 2, after the two clips made above, and shares the link of clip 0; clip 1
    // stays outside the pair.
    p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 0, .duration = 2,
                           .linkID = link});
    for (std::size_t i = 0; i < p.clips.size(); ++i) p.clips.at(i).assetID = media.id;
    EditorModelTestAccess::assign(m, p);
    const Uuid first = p.clips[0].id, partner = p.clips[2].id;

    run(m, {"--select-first"});
    clock.runDue();
    EXPECT_EQ(m.state().selection(), (std::set<Uuid>{first, partner}));
    EXPECT_EQ(finishedAt, 0.0);

    run(m, {"--reverse-first", "--select-first"});
    clock.runDue();
    EXPECT_TRUE(m.project().clip(first)->reversed.value_or(false));
    EXPECT_FALSE(m.project().clip(p.clips[1].id)->reversed.value_or(false));

    // No clips: the selection stays as it was.
    EditorModel& empty = makeModel("e");
    run(empty, {"--select-first"});
    clock.runDue();
    EXPECT_TRUE(empty.state().selection().empty());
}

TEST_F(ChainBlocksTest, EditMarkerOpensTheSecondMarkerInTimeAfterItsWait) {
    EditorModel& m = tab();
    Project p = m.project();
    const Marker late{.time = 5}, early{.time = 2}, latest{.time = 9};
    // Stored out of order on purpose: by time they are 2, 5, 9, so the second is the one at 5,
    // while the second stored is the one at 9.
    p.markers = CowVector<Marker>{late, latest, early};
    EditorModelTestAccess::assign(m, p);
    run(m, {"--edit-marker"});
    clock.advance(0.79);
    EXPECT_FALSE(m.state().editingMarker());
    clock.advance(0.01);
    EXPECT_EQ(m.state().editingMarker(), late.id);
    // 0.79 and 0.01 are added in floating point, so the sum is compared with a tolerance.
    EXPECT_NEAR(finishedAt.value_or(-1), 0.8, 1e-9);

    // One marker: nothing, and no wait.
    p.markers = CowVector<Marker>{early};
    EditorModelTestAccess::assign(m, p);
    // Clears what the first run opened; otherwise the check below would see that marker.
    m.state().setEditingMarker(std::nullopt);
    run(m, {"--edit-marker", "--seek", "1"});
    // Just enough for the seek's own wait. Had the marker block waited its 0.8 s first, the
    // playhead would move only at 2.3 s.
    clock.advance(1.5);
    EXPECT_FALSE(m.state().editingMarker());
    EXPECT_EQ(m.transport().playhead(), 1);
}

TEST_F(ChainBlocksTest, TheLoopMeasurementEndsTheChainBeforeTheScrubbing) {
    EditorModel& m = tab();
    run(m, {"--scrub-test", "--loop-test", "--seek", "1", "--show-export"});
    // Far beyond the 4.5 s needed, so a block still pending after the loop measurement would have
    // had time to run.
    clock.advance(120);
    EXPECT_EQ(ran, QStringList{"loop 4.50"});  // after the seek's 1.5 s and its own 3 s
    EXPECT_EQ(exits, std::vector<double>{4.5});
    EXPECT_FALSE(finishedAt);
    EXPECT_FALSE(m.state().showExport());  // a later block never ran
}

TEST_F(ChainBlocksTest, PagesAndPlaybackAreAskedForWithoutAWait) {
    EditorModel& m = tab();
    run(m, {"--play", "--show-agents", "--show-export"});
    clock.runDue();
    EXPECT_EQ(finishedAt, 0.0);
    // Without a window nobody answers the requests: they stay raised.
    EXPECT_TRUE(m.state().showExport());
    EXPECT_TRUE(m.state().showAgents());
    EXPECT_TRUE(m.transport().isPlaying());
}

TEST_F(ChainBlocksTest, AModelThatGoesAwayStopsTheChain) {
    EditorModel& m = tab();
    run(m, {"--seek", "1", "--pps", "200", "--toggle-time"});
    // The seek ran at 1.5 s and the zoom is due at 3.0 s, so the model goes away in the middle of
    // a wait.
    clock.advance(1.6);
    // Destroys the tab, so m must not be used from here on; the checks read only the fixture's
    // records.
    models.clear();
    clock.advance(30);
    EXPECT_FALSE(finishedAt);
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
}  // namespace qf::test
