// A title already in the edit asked to change, through the one entry of the Local run, on an
// edit of real media made here with ffmpeg and espeak-ng: the title there takes the colour,
// size, place, length or words asked, or moves whole to the start, the end or over a shot, and
// no title is added; asked off with none there, the note says there is none; with no title there, or two and
// no telling which, nothing changes and the note says why; a look said right after a new title
// ("add a title saying Hi and make it red") is laid with it. One undo takes a change back.

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "support/media_fixtures.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalTitleChangesEndToEnd : public WindowPopoverFixture {
protected:
    LocalTitleChangesEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }
};

std::vector<Clip> textsOf(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::text) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

TEST_F(LocalTitleChangesEndToEnd, TheTitleThereIsChangedAndNoneIsAdded) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    // talk 0–5, city 5–9, photo 9–12; with `titles` white titles on V2, each 3 s.
    const auto lay = [&](std::vector<std::pair<std::string, double>> titles) {
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
            at = placeShot(p, asset(model, "city.mp4"), at, 4);
            placeShot(p, asset(model, "photo.png"), at, 3);
            for (const auto& [words, start] : titles) {
                Clip t{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = start, .duration = 3};
                t.text.string = words;
                t.text.size = 130;
                p.clips.push_back(t);
            }
        });
    };
    struct Row {
        std::vector<std::pair<std::string, double>> titles;
        const char* request;
        // The titles after, against before; none: nothing may change.
        std::function<void(const std::vector<Clip>& before, const std::vector<Clip>& after)> check;
        std::vector<const char*> said;
    };
    // The one title there, moved whole to start at `start`, its words, looks and length kept.
    const auto movedTo = [](double start) {
        return [start](const std::vector<Clip>& b, const std::vector<Clip>& a) {
            ASSERT_EQ(a.size(), 1u);
            EXPECT_NEAR(a[0].start, start, 0.05);
            EXPECT_EQ(a[0].duration, b[0].duration);
            EXPECT_EQ(a[0].text, b[0].text);
        };
    };
    const std::vector<Row> rows{
        // Moved to a place in the edit, however the moving is said.
        {{{"Harbour Days", 0}}, "move the title to the end", movedTo(9), {"to the end"}},
        {{{"Harbour Days", 0}}, "Take the title and put it at the end", movedTo(9), {"to the end"}},
        {{{"Harbour Days", 0}}, "make the title come at the end", movedTo(9), {"to the end"}},
        {{{"Harbour Days", 0}}, "move the title so it's at the end of the video", movedTo(9), {"to the end"}},
        {{{"Harbour Days", 9}}, "put the title at the start", movedTo(0), {"to the start"}},
        {{{"Harbour Days", 9}}, "shift the title to the beginning", movedTo(0), {"to the start"}},
        {{{"Harbour Days", 0}}, "put the title over the city", movedTo(5), {"over city"}},
        {{{"Harbour Days", 9}}, "move the title to the end", nullptr, {"already at the end"}},
        {{{"Harbour Days", 0}, {"See you soon", 9}}, "move the title to the start", nullptr, {"which title"}},
        // Taken off with none there: said plainly, nothing changes.
        {{}, "remove the title", nullptr, {"no title in the edit to remove"}},
        {{}, "get rid of the titles", nullptr, {"no title in the edit to remove"}},
        {{}, "take the title out", nullptr, {"no title in the edit to remove"}},
        {{}, "delete the title please", nullptr, {"no title in the edit to remove"}},
        {{{"Harbour Days", 0}},
         "make the title more orange",
         [](const std::vector<Clip>& b, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_GT(a[0].text.color.r, 0.9);
             EXPECT_LT(a[0].text.color.b, 0.2);
             EXPECT_EQ(a[0].text.string, b[0].text.string);
             EXPECT_EQ(a[0].duration, b[0].duration);
         },
         {"orange"}},
        {{{"Harbour Days", 0}},
         "make the title bigger and move it to the bottom",
         [](const std::vector<Clip>& b, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_GT(a[0].text.size, b[0].text.size * 1.2);
             EXPECT_GT(a[0].text.y, 0.75);
         },
         {"bigger", "bottom"}},
        {{{"Harbour Days", 0}},
         "change the title to Harbour Nights",
         [](const std::vector<Clip>&, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_EQ(a[0].text.string, "Harbour Nights");
         },
         {"harbour nights"}},
        {{{"Harbour Days", 0}},
         "the title disappears too quickly",
         [](const std::vector<Clip>& b, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_GT(a[0].duration, b[0].duration + 1);
             EXPECT_EQ(a[0].start, b[0].start);
         },
         {"on screen"}},
        // Of two, the one the words tell; the other stays as it was.
        {{{"Harbour Days", 0}, {"See you soon", 9}},
         "make the last title yellow",
         [](const std::vector<Clip>& b, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 2u);
             EXPECT_EQ(a[0], b[0]);
             EXPECT_LT(a[1].text.color.b, 0.3);
         },
         {"see you soon"}},
        // A look said right after a new title is the new one's; the title there stays as it was.
        {{{"Harbour Days", 9}},
         "add a title saying Hi and make it red",
         [](const std::vector<Clip>& b, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 2u);
             EXPECT_EQ(a[1], b[0]);
             EXPECT_EQ(a[0].text.string, "Hi");
             EXPECT_GT(a[0].text.color.r, 0.8);
             EXPECT_LT(a[0].text.color.g, 0.2);
         },
         {"in red"}},
        {{},
         "put 'The End' at the end and make it bigger",
         [](const std::vector<Clip>&, const std::vector<Clip>& a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_EQ(a[0].text.string, "The End");
             EXPECT_GT(a[0].text.size, 160);
             EXPECT_NEAR(a[0].end(), 12, 0.05);
         },
         {"bigger letters"}},
        // No title there, or two and no telling which: nothing changes, and the note says why.
        {{}, "make the title more orange", nullptr, {"no title"}},
        {{{"Harbour Days", 0}, {"See you soon", 9}}, "make the title red", nullptr, {"which title"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        lay(row.titles);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        for (const char* s : row.said) EXPECT_TRUE(mentions(note, {s})) << note;
        if (!row.check) {
            EXPECT_EQ(after.clips, before.clips) << note;
            continue;
        }
        row.check(textsOf(before), textsOf(after));
        for (const Clip& c : before.clips) {
            if (c.kind != ClipKind::text) {
                EXPECT_EQ(*clipById(after, c.id), c) << "only the title changes: " << note;
            }
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

}  // namespace
}  // namespace qf::test
