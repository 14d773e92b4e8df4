// Requests that name one shot while saying something of the others, through the one entry of
// the Local run, on an edit of real media made here (talk 0–4, beach 4–8 played at 1.25×, the
// sunset still 8–11, city 11–15, the photo 15–18): the others said to stay as they are keep
// everything they had, the shot named is changed and never taken out; a stretch said by a
// shot's edge takes out the shots on that side of it, or between two, never the shots named; a
// shot repeated somewhere is a copy there, and the speed said with it is the copy's.

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalOthersAndSpansEndToEnd : public WindowPopoverFixture {
protected:
    LocalOthersAndSpansEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    EditorModel& edit() {
        Workspace& ws = makeWorkspace();
        showWindow(ws);
        EditorModel& model = ws.active();
        const QStringList made = madeMedia();
        importAndOpen(model, {made[0], made[1], made[2], made[3], made[4]});
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = placeShot(p, asset(model, "talk.mp4"), 0, 4);
            at = placeShot(p, asset(model, "beach.mp4"), at, 4);
            at = placeShot(p, asset(model, "sunset.png"), at, 3);
            at = placeShot(p, asset(model, "city.mp4"), at, 4);
            placeShot(p, asset(model, "photo.png"), at, 3);
            const Uuid beach = asset(model, "beach.mp4").id;
            p.clips.mutateWhere([&](const Clip& c) { return c.assetID == beach; }, [](Clip& c) { c.speed = 1.25; });
        });
        return model;
    }

    // The picture clips of the project in timeline order, as their files.
    std::vector<Uuid> order(const Project& p) {
        std::vector<Clip> shots = pictures(p);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<Uuid> out;
        for (const Clip& c : shots) out.push_back(c.assetID.value_or(Uuid{}));
        return out;
    }
};

// "Keep the rest as is", "keep the others at normal speed", "nothing else should change": the
// one shot named gets the change and stays in the edit; every other shot keeps its length,
// speed (the beach its 1.25×) and grade, and one undo takes the change back.
TEST_F(LocalOthersAndSpansEndToEnd, TheOthersSaidToStayKeepWhatTheyHadAndTheShotNamedStays) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, sunset = asset(model, "sunset.png").id,
               city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        Uuid named;
        std::function<bool(const Clip& before, const Clip& after)> changed;
    };
    const auto cooler = [](const Clip& b, const Clip& a) { return kelvinOf(a) != kelvinOf(b); };
    const auto slower = [](const Clip& b, const Clip& a) { return a.speed < b.speed && a.duration > b.duration; };
    const auto brighter = [](const Clip& b, const Clip& a) {
        return a.grade && a.grade->exposure > (b.grade ? b.grade->exposure : 0);
    };
    const auto shorter = [](const Clip& b, const Clip& a) { return std::abs(a.duration - (b.duration - 1)) < 0.05; };
    for (const Row& row : std::vector<Row>{
             {"give the city a cooler, bluish tint but keep the rest as is", city, cooler},
             {"slow down the city but keep the others at normal speed", city, slower},
             {"brighten the sunset please, nothing else should change", sunset, brighter},
             {"shorten the talk by 1 second but leave the other shots as they are", talk, shorter},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_EQ(order(after), order(before)) << "no shot goes or moves: " << note;
        for (const Clip& b : pictures(before)) {
            const auto a = std::find_if(after.clips.begin(), after.clips.end(), [&](const Clip& c) { return c.id == b.id; });
            ASSERT_NE(a, after.clips.end()) << note;
            if (b.assetID == row.named) {
                EXPECT_TRUE(row.changed(b, *a)) << note;
                continue;
            }
            EXPECT_NEAR(a->duration, b.duration, 1e-6) << model.project().name(b) << ": " << note;
            EXPECT_DOUBLE_EQ(a->speed, b.speed) << model.project().name(b) << ": " << note;
            EXPECT_EQ(a->grade, b.grade) << model.project().name(b) << ": " << note;
        }
        EXPECT_FALSE(mentions(note, {"took out", "removed"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// "Delete everything after the sunset", "cut from the talk straight to the city", "the shot
// after the beach", "everything before the beach": the shots on that side, or between, go and
// the shots named stay, the rest moving up; the note names what went. With nothing after the
// last shot nothing changes and the note asks.
TEST_F(LocalOthersAndSpansEndToEnd, AStretchSaidByAShotsEdgeTakesOutTheShotsThereAndKeepsTheShotNamed) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id,
               photo = asset(model, "photo.png").id;
    struct Row {
        const char* request;
        std::vector<Uuid> left;
        std::vector<const char*> named;  // words the note names what went by
    };
    for (const Row& row : std::vector<Row>{
             {"delete everything after the sunset", {talk, beach, sunset}, {"city", "photo"}},
             {"cut from the talk straight to the city", {talk, city, photo}, {"beach", "sunset"}},
             {"delete the shot after the beach", {talk, beach, city, photo}, {"sunset"}},
             {"remove everything before the beach please", {beach, sunset, city, photo}, {"talk"}},
             {"remove the city and everything after it", {talk, beach, sunset}, {"city", "photo"}},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_EQ(order(after), row.left) << note;
        EXPECT_NEAR(pictures(after).empty() ? 0 : pictures(after).front().start, 0, 1e-6) << note;
        double end = 0;
        for (const Uuid& file : row.left) {
            ASSERT_EQ(of(after, file, ClipKind::video).size() + of(after, file, ClipKind::image).size(), 1u) << note;
            const Clip& b = of(before, file, of(before, file, ClipKind::video).empty() ? ClipKind::image : ClipKind::video)[0];
            const Clip& a = of(after, file, of(after, file, ClipKind::video).empty() ? ClipKind::image : ClipKind::video)[0];
            EXPECT_NEAR(a.duration, b.duration, 1e-6) << "kept whole: " << note;
            end += a.duration;
        }
        EXPECT_NEAR(pictureEnd(after), end, 1e-3) << "no gap left: " << note;
        for (const char* word : row.named) EXPECT_TRUE(mentions(note, {word})) << word << ": " << note;
        expectOneUndoRestores(model, steps, before, note);
    }
    // Nothing after the last shot: nothing changes, and the note asks which shots are meant.
    const Project before = model.project();
    const std::size_t steps = model.history().undoStack().size();
    const std::string note = ask(model, "delete everything after the photo");
    EXPECT_EQ(model.project().clips, before.clips) << note;
    EXPECT_EQ(model.history().undoStack().size(), steps) << note;
    EXPECT_TRUE(mentions(note, {"nothing comes after photo"})) << note;
}

// "Repeat the city at the end in slow motion": a second city plays at the end at the speed
// said, the city already there playing as it did, where it did.
TEST_F(LocalOthersAndSpansEndToEnd, AShotRepeatedAtTheEndInSlowMotionIsASlowCopyThere) {
    EditorModel& model = edit();
    const Uuid city = asset(model, "city.mp4").id;
    const Project before = model.project();
    const std::size_t steps = model.history().undoStack().size();
    const std::string note = ask(model, "repeat the city at the end in slow motion");
    const Project after = model.project();
    const std::vector<Clip> cities = of(after, city, ClipKind::video);
    ASSERT_EQ(cities.size(), 2u) << note;
    const Clip& was = of(before, city, ClipKind::video)[0];
    const Clip& first = cities[0].start < cities[1].start ? cities[0] : cities[1];
    const Clip& copy = cities[0].start < cities[1].start ? cities[1] : cities[0];
    EXPECT_NEAR(first.start, was.start, 1e-6) << note;
    EXPECT_DOUBLE_EQ(first.speed, was.speed) << "the city there keeps its speed: " << note;
    EXPECT_NEAR(copy.speed, 0.5, 1e-6) << note;
    EXPECT_NEAR(copy.end(), pictureEnd(after), 1e-6) << "the copy ends the edit: " << note;
    expectOneUndoRestores(model, steps, before, note);
}

}  // namespace
}  // namespace qf::test
