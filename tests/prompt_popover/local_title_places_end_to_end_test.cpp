// Titles, cards and zooms asked of a shot named in plain words, through the one entry of the
// Local run, on an edit of real media made here with ffmpeg and espeak-ng (a talking movie, a
// photo of vegetables, bees, a city, a photo, and a song under the vegetables and the bees):
// the words go over the shot named or at the place inside it asked, or once it is over,
// someone's name as a strap low over their shot, a card between two shots
// is put in at their cut with the shots after it moving on, a slow zoom spans its shot and a
// punch-in is there at once. Nothing else changes, and one undo takes it back.

#include <cmath>

#include <gtest/gtest.h>

#include "magic/local/music_bed.h"
#include "magic/local/road/local_magic.h"
#include "render/title_image.h"
#include "edit_reading.h"
#include "made_media.h"
#include "support/media_fixtures.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalTitlePlacesEndToEnd : public WindowPopoverFixture {
protected:
    LocalTitlePlacesEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }
};

std::vector<Clip> kindOf(const Project& p, ClipKind kind) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == kind) out.push_back(c);
    return out;
}

TEST_F(LocalTitlePlacesEndToEnd, TitlesCardsAndZoomsGoWhereTheWordsPutThem) {
    MediaFixtures& m = MediaFixtures::shared();
    QStringList files = madeMedia();
    files << m.make("vegetables.jpg", {"-f", "lavfi", "-i", "testsrc2=size=320x180", "-frames:v", "1"});
    files << m.make("bees.mp4", QStringList{"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=6", "-f",
                                            "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.1:duration=6"} +
                                    MediaFixtures::h264Video() + MediaFixtures::aacSound());
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const Uuid talk = asset(model, "talk.mp4").id, vegetables = asset(model, "vegetables.jpg").id,
               bees = asset(model, "bees.mp4").id, city = asset(model, "city.mp4").id,
               song = asset(model, "song.wav").id;
    // talk 0–5, vegetables 5–9, bees 9–13, city 13–17, photo 17–20; the song 5–13.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
        at = placeShot(p, asset(model, "vegetables.jpg"), at, 4);
        at = placeShot(p, asset(model, "bees.mp4"), at, 4);
        at = placeShot(p, asset(model, "city.mp4"), at, 4);
        placeShot(p, asset(model, "photo.png"), at, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 5,
                               .duration = 8});
    });
    const auto picture = [](const Project& p, const Uuid& item) {
        for (const Clip& c : p.clips)
            if (c.assetID == item && c.kind != ClipKind::audio) return c;
        return Clip{};
    };
    // One title of these words over [from, to], and every clip as it was.
    const auto titled = [&](const char* words, double from, double to) {
        return [=](const Project& before, const Project& after, const std::string& note) {
            const std::vector<Clip> t = kindOf(after, ClipKind::text);
            ASSERT_EQ(t.size(), 1u) << note;
            EXPECT_EQ(t.front().text.string, words) << note;
            EXPECT_NEAR(t.front().start, from, 0.05) << note;
            EXPECT_NEAR(t.front().end(), to, 0.05) << note;
            for (const Clip& c : before.clips) EXPECT_EQ(*clipById(after, c.id), c) << "only a title: " << note;
            EXPECT_EQ(after.clips.size(), before.clips.size() + 1) << "no shot put in: " << note;
        };
    };
    // The same, a name strap low on the picture.
    const auto strapped = [&](const char* words, double from, double to) {
        return [=](const Project& before, const Project& after, const std::string& note) {
            titled(words, from, to)(before, after, note);
            const std::vector<Clip> t = kindOf(after, ClipKind::text);
            ASSERT_EQ(t.size(), 1u) << note;
            EXPECT_GT(t.front().text.y, 0.7) << "low on the picture: " << note;
            EXPECT_TRUE(mentions(note, {"lower third"})) << note;
        };
    };
    // The words on a black card of their own after the photo, the edit's last shot.
    const auto endCard = [&](const char* said) {
        return [=](const Project& before, const Project& after, const std::string& note) {
            const std::vector<Clip> cards = kindOf(after, ClipKind::solid);
            ASSERT_EQ(cards.size(), 1u) << note;
            EXPECT_NEAR(cards.front().start, 20, 0.05) << "after the photo, the edit's end: " << note;
            const std::vector<Clip> words = kindOf(after, ClipKind::text);
            ASSERT_EQ(words.size(), 1u) << note;
            EXPECT_EQ(words.front().text.string, said) << note;
            EXPECT_NEAR(words.front().start, 20, 0.05) << note;
            for (const Clip& c : before.clips) EXPECT_EQ(*clipById(after, c.id), c) << note;
            EXPECT_TRUE(mentions(note, {"black card"})) << note;
        };
    };
    struct Row {
        const char* request;
        std::function<void(const Project& before, const Project& after, const std::string& note)> check;
    };
    const std::vector<Row> rows{
        {"write \"Fresh today\" over the vegetable photo", titled("Fresh today", 5, 9)},
        {"lower third on the bee: Ann Ross, beekeeper", titled("Ann Ross\nbeekeeper", 9, 13)},
        {"put \"Rush hour\" at the end of the city", titled("Rush hour", 14, 17)},
        {"put \"Rush hour\" over the city for 2 seconds", titled("Rush hour", 13, 15)},
        {"label the bee \"Ann Ross\"", titled("Ann Ross", 9, 13)},
        // The words whole, past a place inside them that names nothing; "title" as the verb.
        {"add a title on the bees saying Bees – a year in the hive", titled("Bees – a year in the hive", 9, 13)},
        {"title the city Rush Hour", titled("Rush Hour", 13, 17)},
        {"add text on the city that says Rush hour", titled("Rush hour", 13, 17)},
        // The place said after a comma is the title's; no shot of it is put in.
        {"add a title saying Go, at the bees", titled("Go", 9, 13)},
        {"title: Finish, at the last shot", titled("Finish", 17, 20)},
        {"add a title saying Go, at the sunny field",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no title on a guess: " << note;
             EXPECT_TRUE(mentions(note, {"sunny field"})) << note;
         }},
        // The words end where the place begins, however it leans; finishing with a title is the
        // end; a size said after a comma is the title's.
        {"put a title saying Later right after the bees", titled("Later", 13, 16)},
        {"finish with a title that says Thanks for visiting!", titled("Thanks for visiting!", 17, 20)},
        {"close with a title saying Goodbye", titled("Goodbye", 17, 20)},
        {"add a title saying Go, in big letters, over the bees",
         [&](const Project& before, const Project& after, const std::string& note) {
             titled("Go", 9, 13)(before, after, note);
             const std::vector<Clip> t = kindOf(after, ClipKind::text);
             ASSERT_EQ(t.size(), 1u) << note;
             EXPECT_GT(t.front().text.size, 130) << "bigger than the usual title: " << note;
             EXPECT_TRUE(mentions(note, {"big letters"})) << note;
         }},
        // A shot no name holds, said where the title goes: asked back, no title on a guess.
        {"put a title over the cheering that says Well done",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no title on a guess: " << note;
             EXPECT_TRUE(mentions(note, {"which shot is the cheering"})) << note;
         }},
        // After a shot: over the start of the next one; after the last, a card of its own at the end.
        {"add a title after the bees saying \"Downtown\"", titled("Downtown", 13, 16)},
        {"put a title \"The end\" after the photo", endCard("The end")},
        // Called an end or closing title, it still goes after the last shot, never over it.
        {"add an end title that says \"Thanks for coming!\" after the photo", endCard("Thanks for coming!")},
        {"add a closing title saying Bye after the photo", endCard("Bye")},
        // Someone named on the picture, the name after a colon or "as": a strap over their shot.
        {"name the talk on screen: Sam Lee", strapped("Sam Lee", 0, 5)},
        {"lower third on the city: \"Rush hour crowd\"", strapped("Rush hour crowd", 13, 17)},
        {"caption the bees as Ann Ross", strapped("Ann Ross", 9, 13)},
        {"put her name under her: Margaret",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "on no shot on a guess: " << note;
             EXPECT_TRUE(mentions(note, {"whose shot"})) << note;
         }},
        {"between the vegetable photo and the fish market put a black card with the words \"Three hours later\"",
         [&](const Project& before, const Project& after, const std::string& note) {
             const std::vector<Clip> cards = kindOf(after, ClipKind::solid);
             ASSERT_EQ(cards.size(), 1u) << note;
             EXPECT_EQ(cards.front().trackID, after.videoTracks[0].id) << note;
             EXPECT_NEAR(cards.front().start, 9, 0.05) << "at the cut after the vegetables: " << note;
             const double length = cards.front().duration;
             EXPECT_NEAR(length, 3, 0.05) << note;
             const std::vector<Clip> words = kindOf(after, ClipKind::text);
             ASSERT_EQ(words.size(), 1u) << note;
             EXPECT_EQ(words.front().text.string, "Three hours later") << note;
             EXPECT_NEAR(words.front().start, 9, 0.05) << note;
             EXPECT_NEAR(words.front().end(), 9 + length, 0.05) << note;
             // The shots before the card stay, and the song laid under them starts where it
             // did (how far it plays on is the song's own keeping); the rest play later.
             for (const Clip& c : before.clips) {
                 const Clip* now = clipById(after, c.id);
                 ASSERT_TRUE(now) << note;
                 if (c.assetID != song) {
                     EXPECT_NEAR(now->duration, c.duration, 1e-6) << after.name(c) << ": " << note;
                 }
                 const bool later = c.start >= 9 - 1e-6 && c.assetID != song;
                 EXPECT_NEAR(now->start, c.start + (later ? length : 0), 0.05) << after.name(c) << ": " << note;
             }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + length, 0.05) << note;
             EXPECT_TRUE(mentions(note, {"black card"})) << note;
             EXPECT_TRUE(mentions(note, {"and bees"})) << "says which shot it took: " << note;
             EXPECT_TRUE(mentions(note, {"fish market"})) << note;
         }},
        {"put a black card saying \"Later\" between the talk and the city",
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             EXPECT_TRUE(mentions(note, {"don't meet"})) << note;
         }},
        {"give the vegetables a slow zoom in",
         [&](const Project& before, const Project& after, const std::string& note) {
             const Clip z = picture(after, vegetables);
             ASSERT_TRUE(z.transform && z.transform->zoom) << note;
             EXPECT_LE(z.transform->scale, 1.25) << "a gentle push: " << note;
             EXPECT_GT(z.transform->scale, 1.05) << note;
             EXPECT_NEAR(z.transform->zoom->p2, z.duration, 1e-6) << "over the whole photo: " << note;
             EXPECT_TRUE(mentions(note, {"slowly"})) << note;
             for (const Clip& c : before.clips) {
                 if (c.assetID != vegetables) {
                     EXPECT_EQ(*clipById(after, c.id), c) << note;
                 }
             }
         }},
        {"zoom in at the end of the city",
         [&](const Project& before, const Project& after, const std::string& note) {
             const Clip z = picture(after, city);
             ASSERT_TRUE(z.transform && z.transform->zoom) << note;
             EXPECT_NEAR(z.transform->zoom->p1, z.duration - 1, 1e-6) << "in its last second: " << note;
             EXPECT_NEAR(z.transform->zoom->p2, z.duration, 1e-6) << note;
             for (const Clip& c : before.clips) {
                 if (c.assetID != city) {
                     EXPECT_EQ(*clipById(after, c.id), c) << note;
                 }
             }
             EXPECT_TRUE(mentions(note, {"at the end of city"})) << note;
         }},
        // A shot said after the title's shot with what is asked of it gets that, and no copy
        // of it is put in.
        {"add a title on the vegetables and the bees slower",
         [&](const Project& before, const Project& after, const std::string& note) {
             const std::vector<Clip> t = kindOf(after, ClipKind::text);
             ASSERT_EQ(t.size(), 1u) << note;
             EXPECT_NEAR(t.front().start, 5, 0.05) << "over the vegetables: " << note;
             EXPECT_EQ(kindOf(after, ClipKind::video).size(), kindOf(before, ClipKind::video).size())
                 << "no shot put in: " << note;
             EXPECT_LT(picture(after, bees).speed, 1) << note;
             EXPECT_FALSE(mentions(note, {"Added bees"})) << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != bees && c.assetID != song && c.start < 9) {
                     EXPECT_EQ(*clipById(after, c.id), c) << after.name(c) << ": " << note;
                 }
         }},
        // Where in the shot, said after a comma, is the zoom's: in and back out around its middle.
        {"zoom in on the city, then out again, halfway through",
         [&](const Project& before, const Project& after, const std::string& note) {
             const Clip z = picture(after, city);
             ASSERT_TRUE(z.transform && z.transform->zoom) << note;
             EXPECT_GT(z.transform->zoom->p1, 0.5) << "not from the shot's start: " << note;
             EXPECT_LT(z.transform->zoom->p4, z.duration - 0.5) << "back out before its end: " << note;
             EXPECT_TRUE(mentions(note, {"in the middle of city"})) << note;
             for (const Clip& c : before.clips)
                 if (c.assetID != city) {
                     EXPECT_EQ(*clipById(after, c.id), c) << note;
                 }
         }},
        {"punch in on the city",
         [&](const Project&, const Project& after, const std::string& note) {
             const Clip z = picture(after, city);
             ASSERT_TRUE(z.transform && z.transform->zoom) << note;
             EXPECT_LE(z.transform->zoom->p2, 0.3) << "there at once: " << note;
             EXPECT_EQ(picture(after, talk).transform, std::nullopt) << note;
             EXPECT_EQ(picture(after, bees).transform, std::nullopt) << note;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        row.check(before, after, note);
        if (after.clips == before.clips) continue;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A title's letters are sized to the frame it lands on: on an upright or a 4:3 frame a long
// title, a long name strap and a long word are drawn whole inside the picture (the picture the
// renderer draws of the title, its letters' pixels counted), and the note says the letters
// were made smaller; a short title on a wide frame keeps the usual size.
TEST_F(LocalTitlePlacesEndToEnd, ATitleIsSizedToTheFrameItLandsOn) {
    QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
        at = placeShot(p, asset(model, "city.mp4"), at, 4);
        placeShot(p, asset(model, "photo.png"), at, 3);
    });
    // The rows of the picture's letters (any pixel not clear), in frame pixels from the top and
    // the left: where the drawn words begin and end.
    struct Inked {
        int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
    };
    const auto inked = [](const TextStyle& style, int width, int height) {
        RenderContext context;
        const auto picture = TextRenderer::image(context, style, QSizeF(width, height));
        Inked out;
        if (!picture) return out;
        const image::Frame& f = picture->frame;
        EXPECT_EQ(f.format(), image::PixelFormat::bgra8);
        for (int row = 0; row < f.height(); ++row) {
            const std::uint8_t* px = f.row(row);
            for (int col = 0; col < f.width(); ++col)
                if (px[4 * col + 3] > 8) {
                    // Its top row first, the picture placed at (x, y) from the frame's bottom left.
                    const int x = picture->x + col, fromBottom = picture->y + f.height() - 1 - row;
                    out.left = std::min(out.left, x);
                    out.right = std::max(out.right, x);
                    out.top = std::min(out.top, height - 1 - fromBottom);
                    out.bottom = std::max(out.bottom, height - 1 - fromBottom);
                }
        }
        return out;
    };
    struct Row {
        int width, height;
        const char* request;
        bool smaller;  // the letters made smaller than the usual to fit
    };
    const std::vector<Row> rows{
        {1080, 1920, "add a title saying \"Congratulations to everybody at the International Kite Festival\"", true},
        {1080, 1920, "put the words \"Unbelievable!!\" on screen at the start", true},
        {1440, 1080, "add a title at the top saying Welcome to the annual neighbourhood bicycle repair open day", true},
        {1080, 1920, "lower third on the talk: Jonathan Whittingham-Montgomery, head of community operations", true},
        {1080, 1080, "add a big title saying Extraordinary", true},
        // Short words on a wide frame, and on an upright one, are left at the usual size.
        {1920, 1080, "add a title saying Day One", false},
        {1080, 1920, "add a title saying Hi", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        model.mutate([&](Project& p) {
            p.width = row.width;
            p.height = row.height;
        });
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const std::vector<Clip> t = kindOf(after, ClipKind::text);
        ASSERT_EQ(t.size(), 1u) << note;
        for (const Clip& c : before.clips) EXPECT_EQ(*clipById(after, c.id), c) << "only a title: " << note;
        TextStyle drawn = t.front().text;
        const Inked ink = inked(drawn, row.width, row.height);
        ASSERT_LE(ink.left, ink.right) << "its letters are drawn: " << note;
        EXPECT_GE(ink.left, 0) << note;
        EXPECT_LT(ink.right, row.width) << note;
        EXPECT_GE(ink.top, 0) << note;
        EXPECT_LT(ink.bottom, row.height) << note;
        EXPECT_EQ(mentions(note, {"letters are smaller"}), row.smaller) << note;
        if (!row.smaller) { EXPECT_EQ(drawn.size, 130) << note; }
        if (row.width == 1440 && row.height == 1080) {
            EXPECT_LT(ink.bottom, row.height / 2) << "still high on the picture: " << note;
        }
        if (const char* dir = std::getenv("QF_TITLE_FIT_PICTURES")) {
            RenderContext context;
            const auto picture = TextRenderer::image(context, drawn, QSizeF(row.width, row.height));
            QImage frame(row.width, row.height, QImage::Format_ARGB32);
            frame.fill(Qt::darkGray);
            for (int y = 0; picture && y < picture->frame.height(); ++y)
                for (int x = 0; x < picture->frame.width(); ++x) {
                    const std::uint8_t* px = picture->frame.row(y) + 4 * x;
                    const int fx = picture->x + x, fy = row.height - 1 - (picture->y + picture->frame.height() - 1 - y);
                    if (px[3] > 8 && fx >= 0 && fy >= 0 && fx < row.width && fy < row.height)
                        frame.setPixel(fx, fy, qRgb(px[2], px[1], px[0]));
                }
            frame.save(QString(dir) + "/" + QString::number(&row - rows.data()) + ".png");
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

}  // namespace
}  // namespace qf::test
