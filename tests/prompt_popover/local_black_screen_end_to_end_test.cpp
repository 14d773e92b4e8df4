// A black screen asked for some seconds, through the one entry of the Local run, on an edit of
// real media made here with ffmpeg and espeak-ng (a talking movie, a beach, a city and a song
// under the beach and the city): black of those seconds goes in at the cut said, at an
// end of the edit or beside a shot, the shots after it (with their sound and the song under
// them) playing that much later. The edit is never cut to those seconds, no words go on it,
// and one undo takes it back. Said nowhere, where it goes is asked and nothing changes.

#include <gtest/gtest.h>

#include "edit_reading.h"
#include "made_media.h"
#include "magic/local/road/local_magic.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalBlackScreenEndToEnd : public WindowPopoverFixture {
protected:
    LocalBlackScreenEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }
};

TEST_F(LocalBlackScreenEndToEnd, ABlackScreenGoesInAtTheCutSaidAndTheRestPlaysLater) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid song = asset(model, "song.wav").id;
    // talk 0–5, beach 5–9, city 9–13; the song under the beach and the city.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
        at = placeShot(p, asset(model, "beach.mp4"), at, 4);
        placeShot(p, asset(model, "city.mp4"), at, 4);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 5,
                               .duration = 8});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        double at;       // where the black screen starts; below 0: none put in
        double seconds;  // how long it lasts
    };
    const std::vector<Row> rows{
        {"add a black screen for 2 seconds at the end", 13, 2},
        {"put 3 seconds of black at the start", 0, 3},
        {"add a blank screen for 1 second after the beach", 9, 1},
        {"end on a black frame for 2 seconds", 13, 2},
        {"finish with a black card for 3 seconds", 13, 3},
        {"add a black screen for 2 seconds", -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> cards, words;
        for (const Clip& c : after.clips) {
            if (c.kind == ClipKind::solid) cards.push_back(c);
            if (c.kind == ClipKind::text) words.push_back(c);
        }
        EXPECT_TRUE(words.empty()) << "no words on it: " << note;
        if (row.at < 0) {
            EXPECT_EQ(after.clips, start.clips) << "nothing on a guess: " << note;
            EXPECT_TRUE(mentions(note, {"where"})) << note;
            continue;
        }
        ASSERT_EQ(cards.size(), 1u) << note;
        EXPECT_EQ(cards.front().trackID, after.videoTracks[0].id) << note;
        EXPECT_NEAR(cards.front().start, row.at, 0.05) << note;
        EXPECT_NEAR(cards.front().duration, row.seconds, 0.05) << note;
        EXPECT_NEAR(std::max(pictureEnd(after), cards.front().end()), pictureEnd(start) + row.seconds, 0.05)
            << "never cut to a length: " << note;
        // Every shot stays whole; those from the cut on, and a song that starts there, play later
        // (a song playing across the cut plays on over it, under the shots it played under).
        for (const Clip& c : start.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            if (c.assetID != song || c.start >= row.at - 1e-6) {
                EXPECT_NEAR(now->duration, c.duration, 1e-6) << after.name(c) << ": " << note;
            }
            EXPECT_NEAR(now->sourceStart, c.sourceStart, 1e-6) << after.name(c) << ": " << note;
            const bool later = c.start >= row.at - 1e-6;
            EXPECT_NEAR(now->start, c.start + (later ? row.seconds : 0), 0.05) << after.name(c) << ": " << note;
        }
        EXPECT_TRUE(mentions(note, {"black"})) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, start.clips) << "one undo takes it back";
    }
}

}  // namespace
}  // namespace qf::test
