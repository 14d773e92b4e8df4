// Typed Local requests run through the router on a small project of real
// media made here with ffmpeg: a talking movie, a beach with surf-like
// noise, a city with a steady tone, a photo and a short song with a beat.
// Each request leaves the clips, speeds, looks and levels the words ask for
// and nothing else, says what it changed, and one undo takes it all back.

#include <cmath>
#include <set>

#include <QElapsedTimer>
#include <QProcess>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/library_upkeep.h"
#include "magic/magic_show.h"
#include "magic/magic_state.h"
#include "magic/planning/frame_fill.h"
#include "magic/local/road/local_magic.h"
#include "media/media_store.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

// Drives typed requests through a real editor window and compares the whole project before and
// after each one. A test imports the made media, lays a short edit, sends a request with ask, and
// reads two things back: a copy of the project and the note the request returned. Undo then
// restores the edit, so the next request in the same test starts from the same shots. That is why
// expected times can be written as fixed numbers, and why a request whose undo fails would also
// upset the ones after it.
class LocalRequestsEndToEnd : public WindowPopoverFixture {
protected:
    LocalRequestsEndToEnd() {
        // The test framework builds a new fixture object for each test, so these settings are made
        // again before every one. They go through static or shared objects, where a value left by
        // an earlier test could otherwise remain.
        LocalMagic::setRoutesForTesting(std::nullopt);
        Defaults::shared().set("speechLanguage", "en_US");
        // Called after the language is stored, so that whatever reads the setting in response
        // finds the new value.
        transcripts.languageChanged();
    }





    // The edit: talk, beach, city, then the photo.
    void makeEdit(EditorModel& model) {
        model.mutate([&](Project& p) {
            // The timeline is emptied first, so the result is the same whatever was on it. The
            // library is left alone, and the shots are looked up there by file name, so the media
            // must be imported before this runs.
            p.clips = std::vector<Clip>{};
            double at = 0;
            at = placeShot(p, asset(model, "talk.mp4"), at, 5);
            at = placeShot(p, asset(model, "beach.mp4"), at, 4);
            at = placeShot(p, asset(model, "city.mp4"), at, 4);
            placeShot(p, asset(model, "photo.png"), at, 3);
        });
    }

};

// Whatever changed in the clips is named in the note: looks, speeds,
// exposure, fades.
void noteNamesTheChanges(const Project& before, const Project& after, const std::string& note) {
    std::map<Uuid, Clip> was;
    for (const Clip& c : before.clips) was.emplace(c.id, c);
    bool look = false, speed = false, exposure = false, fade = false;
    for (const Clip& c : after.clips) {
        const auto old = was.find(c.id);
        // Null means the clip is new. The tests below on b decide what a new clip is compared
        // with, or skip it.
        const Clip* b = old == was.end() ? nullptr : &old->second;
        // Taking a look away does not count here, as the clip must have a look now. A new clip
        // that arrives with a look does count.
        if (c.grade && c.grade->look && (!b || lookOf(*b) != lookOf(c))) look = true;
        // A new clip is compared with normal speed, so one added at 8 counts as a speed change and
        // one added at 1 does not.
        if (std::abs(c.speed - (b ? b->speed : 1)) > 0.001) speed = true;
        // A clip without a grade is read as exposure 0, so gaining a grade that leaves exposure at
        // 0 is not a change.
        const double ev = c.grade ? c.grade->exposure : 0, bev = b && b->grade ? b->grade->exposure : 0;
        if (b && std::abs(ev - bev) > 0.01) exposure = true;
        if (b && c.kind == ClipKind::audio && !c.linkID) continue;  // the song's own fade-out
        // A fade counts when it is there now and differs from before by more than 0.01 s, so a
        // removed fade needs no mention. A fade-out must also sit on a clip whose end has not
        // moved; one that comes with a trimmed or shifted end is not held against the note.
        if (b && ((c.fadeIn > 0.01 && std::abs(c.fadeIn - b->fadeIn) > 0.01) ||
                  (c.fadeOut > 0.01 && std::abs(c.fadeOut - b->fadeOut) > 0.01 && c.end() == b->end())))
            fade = true;
    }
    if (look) { EXPECT_TRUE(mentions(note, {"look"})) << note; }
    if (speed) { EXPECT_TRUE(mentions(note, {"speed", "%"})) << note; }
    if (exposure) { EXPECT_TRUE(mentions(note, {"exposure", "brighter", "darker"})) << note; }
    if (fade) { EXPECT_TRUE(mentions(note, {"fade"})) << note; }
}

// One request with its check. The check is called after the request and before the undo, so the
// model it receives still holds the changed project, the same state as after.
struct Row {
    const char* request;
    // Checks the project after the request against the one before, and the note.
    std::function<void(EditorModel&, const Project& before, const Project& after, const std::string& note)> check;
    // When true, the edit is replaced by two sound clips with no picture before the request is
    // sent, and the four shots are laid again afterwards. Rows that leave it out get the normal
    // edit.
    bool soundOnly = false;
};

// Runs three lists of rows in a fixed order: without a song in the library, with one in the
// library, and with one on the timeline. The same words can have different right answers in each,
// so a row belongs to the list whose state it needs.
TEST_F(LocalRequestsEndToEnd, EachRequestChangesWhatItNamesAndOneUndoTakesItBack) {
    const QStringList files = madeMedia();
    // The lists below split the files by position: the first five are imported now and the sixth,
    // the song, later. A different count or order would put the song in the library too early or
    // leave it out.
    ASSERT_EQ(files.size(), 6);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    // Everything but the song first: beat cutting then has no music to cut to.
    importAndOpen(model, files.mid(0, 5));
    makeEdit(model);
    // The ids are read once from the library and captured by the checks. They name files, not
    // clips, so they stay valid when a request splits a shot or the edit is laid again.
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    // What the talking movie says is known, as it is once the editor has listened.
    const std::optional<Transcript> said = heard(model, asset(model, "talk.mp4"));
    // Stops the test if there is no transcript, before its words are read, or if five words or
    // fewer were recognised.
    ASSERT_TRUE(said && said->words.size() > 5) << "the talking movie is heard";
    // The picture's end before any request, 16 s with the edit above. It holds for the later rows
    // because each of them is undone.
    const double edit = pictureEnd(model.project());

    const auto noMusic = [](EditorModel&, const Project&, const Project&, const std::string& note) {
        EXPECT_TRUE(mentions(note, {"no music to cut"})) << note;
    };
    // The words are copied into a vector because the returned check outlives the braced list it
    // was made from. The pointers themselves refer to string literals, which last as long as the
    // program. One of the phrases in the note is enough, and the clips must be equal in full, not
    // just in number.
    const auto unchangedWithNote = [](std::initializer_list<const char*> words) {
        std::vector<const char*> said(words);
        return [said](EditorModel&, const Project& before, const Project& after, const std::string& note) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const char* w) { return mentions(note, {w}); }))
                << note;
        };
    };
    // Expects exactly one text clip with this text. It must end no later than the picture, since a
    // longer title would run on over an empty frame. The picture count shows that the title was
    // added beside the shots and did not take the place of one.
    const auto titled = [](const char* text) {
        return [text](EditorModel&, const Project& before, const Project& after, const std::string& note) {
            std::vector<Clip> titles;
            for (const Clip& c : after.clips)
                if (c.kind == ClipKind::text) titles.push_back(c);
            ASSERT_EQ(titles.size(), 1u) << note;
            EXPECT_EQ(titles[0].text.string, text) << note;
            EXPECT_LE(titles[0].end(), pictureEnd(after) + 1e-6) << "the title ends with the picture";
            EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "a title, no picture added";
        };
    };
    // Checks the new frame size and that every picture is scaled up at least enough to cover it.
    // The needed scale is worked out per shot from its own file's size, because the shots need not
    // share one shape. A larger scale passes, so a shot that was already zoomed in is accepted.
    const auto filled = [](int w, int h) {
        return [w, h](EditorModel&, const Project&, const Project& after, const std::string& note) {
            EXPECT_EQ(after.width, w);
            EXPECT_EQ(after.height, h);
            for (const Clip& c : pictures(after)) {
                const auto a = after.asset(c.assetID);
                ASSERT_TRUE(a);
                const double fill = fillScale(a->width, a->height, w, h);
                // A clip without a transform is at scale 1, so it passes only where its file fills
                // the new frame unscaled. The 0.001 allows for rounding.
                EXPECT_GE(c.transform ? c.transform->scale : 1.0, fill - 0.001)
                    << a->name << " sits in a band of the new frame: " << note;
            }
        };
    };

    // A calm pace only eases shots longer than six seconds; none is, so nothing changes and
    // the note says so, with how to play them slower. No shot is slowed for it.
    const auto calmAlready = [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
        EXPECT_EQ(after.clips, before.clips) << note;
        EXPECT_TRUE(mentions(note, {"already as long as a calm pace wants"})) << note;
        EXPECT_FALSE(mentions(note, {"slowed"})) << note;
    };

    // The checks capture local variables by reference, so they can be run only inside this test.
    // Apart from the state the lists share, a row does not depend on the one before it, and new
    // rows can go anywhere in the list.
    std::vector<Row> rows{
        {"make @city black and white",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 if (c.assetID == city) { EXPECT_TRUE(lookOf(c)) << note; }
                 else EXPECT_EQ(lookOf(c), std::nullopt) << "only the city is greyed: " << note;
             }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6);
         }},
        {"slow motion on @beach",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             // This covers the beach's sound as well as its picture, as both carry the beach's
             // asset id. A sound left at speed 1 would drift from its slowed picture.
             for (const Clip& c : after.clips) EXPECT_NEAR(c.speed, c.assetID == beach ? 0.5 : 1.0, 1e-9) << note;
             // Four seconds at half speed last eight, so the edit grows by 4, from 16 to 20 s.
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) + 4, 0.05) << note;
         }},
        {"zoom in slowly on @city",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             std::map<Uuid, Clip> was;
             for (const Clip& c : before.clips) was.emplace(c.id, c);
             bool cityZoomed = false;
             for (const Clip& c : pictures(after)) {
                 const auto b = was.find(c.id);
                 // A clip with an unknown id counts as changed. The city may therefore be replaced
                 // by new pieces to make the zoom, while any other shot that is replaced fails the
                 // check below.
                 const bool changed = b == was.end() || !(b->second.transform == c.transform);
                 if (c.assetID == city) {
                     cityZoomed = cityZoomed || changed;
                 } else {
                     EXPECT_FALSE(changed) << "only the city zooms: " << note;
                 }
             }
             EXPECT_TRUE(cityZoomed) << note;
         }},
        {"add lens flares", unchangedWithNote({"lens flare"})},
        {"give it a vhs look", unchangedWithNote({"local can't give it a vhs look"})},
        {"make it sepia", unchangedWithNote({"local can't make it sepia"})},
        // Asks Local has no edit for are named back in the request's words.
        {"mute it", unchangedWithNote({"local can't mute it"})},
        {"make it longer", unchangedWithNote({"local can't make it longer without knowing how long"})},
        // A stretch of one shot kept cuts that shot to it; every other shot stays.
        {"keep only the first 3 seconds of the beach",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             // The count is checked before the lengths, because the request could also be read as
             // keeping this stretch and dropping the other shots.
             ASSERT_EQ(pictures(after).size(), pictures(before).size()) << "no shot taken out: " << note;
             for (const Clip& c : pictures(after)) {
                 if (c.assetID != beach) continue;
                 EXPECT_NEAR(c.duration, 3, 0.05) << note;
                 EXPECT_NEAR(c.sourceStart, 0, 1e-6) << "its first seconds: " << note;
             }
         }},
        {"make it warmer and sepia",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             // 6500 is what an ungraded shot reads, so anything above it is warmer. The amount is
             // left open.
             for (const Clip& c : pictures(after)) EXPECT_GT(kelvinOf(c), 6500) << note;
             EXPECT_TRUE(mentions(note, {"sepia"})) << "the look left out is said: " << note;
         }},
        {"make it warmer and add a lens flare",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 EXPECT_EQ(lookOf(c), std::nullopt) << "warmer colours, no look: " << note;
                 EXPECT_GT(kelvinOf(c), 6500) << note;
             }
             // The leading full stop and space require this sentence to follow another one, so the
             // note must say what was done before it says what was left out.
             EXPECT_TRUE(mentions(note, {". local can't add a lens flare."})) << "what was left out: " << note;
         }},
        {"Give every shot the Film print look.",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "the same shots: " << note;
             for (const Clip& c : pictures(after)) EXPECT_EQ(lookOf(c), "Film print") << note;
             EXPECT_NEAR(pictureEnd(after), edit, 1e-6);
         }},
        {"Speed every shot up 8x, over the music.",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             // Only video is held to the speed. The photo is a picture too, but a still has no
             // motion to speed up.
             for (const Clip& c : pictures(after))
                 if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, 8, 1e-9) << note; }
         }},
        {"Cut it to the beat of the music.", noMusic},
        {"Make a fast 30 second highlight cut to the beat.", noMusic},
        {"add a whoosh sound effect between the shots", unchangedWithNote({"sound effect"})},
        {"add a title that says Hello", titled("Hello")},
        {"put text saying Happy Birthday on it", titled("Happy Birthday")},
        {"add a title at the end",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             // A title at the end must finish together with the picture: one placed after the last
             // shot would end later, and one at the start would end sooner.
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::text) { EXPECT_NEAR(c.end(), pictureEnd(after), 1e-6) << note; }
         }},
        {"make it vertical", filled(1080, 1920)},
        {"make it square", filled(1080, 1080)},
        {"improve it", [](EditorModel&, const Project&, const Project&, const std::string&) {}},
        {"slow it down", calmAlready},
        {"make it calmer", calmAlready},
        // Beside a shot taken out the rest keep their speed and lengths, and the note says why.
        {"take out the city and make the rest slower",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, city).empty()) << note;
             // Both halves of the request are checked: the city is gone, and the shots left, none
             // longer than 5 s, are not slowed to make up for it.
             EXPECT_EQ(pictures(after).size(), pictures(before).size() - 1) << note;
             for (const Clip& c : pictures(after)) EXPECT_NEAR(c.speed, 1, 1e-9) << note;
             EXPECT_TRUE(mentions(note, {"took out"})) << note;
             EXPECT_TRUE(mentions(note, {"already as long as a calm pace wants"})) << note;
         }},
        {"make it black and white except @city",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) {
                 if (c.assetID == city) { EXPECT_EQ(lookOf(c), std::nullopt) << "the city keeps its colour: " << note; }
                 else EXPECT_TRUE(lookOf(c)) << note;
             }
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6);
         }},
        {"put the music lower", unchangedWithNote({"no music on the timeline"})},
        // A shot found wanting, with what to do about it, stays in the edit and gets that.
        {"I don't like the photo, make it brighter",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             const Uuid photo = asset(model, "photo.png").id;
             EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "nothing taken out: " << note;
             for (const Clip& c : pictures(after)) {
                 // No grade means no exposure change, so the untouched shots are expected to read
                 // exactly 0.
                 const double ev = c.grade ? c.grade->exposure : 0;
                 if (c.assetID == photo) { EXPECT_GT(ev, 0) << note; }
                 else EXPECT_EQ(ev, 0) << note;
             }
         }},
        {"fade to black between every shot",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             // Sorted by start because the order of clips in the project need not be their order
             // in time, and the loop below tells the first shot by its index.
             std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
             ASSERT_EQ(shots.size(), pictures(before).size()) << note;
             for (std::size_t i = 0; i < shots.size(); ++i) {
                 // The transition belongs to the shot that comes in, so four shots have three: the
                 // first has nothing before it to dip from.
                 EXPECT_EQ(shots[i].transitionIn.has_value(), i > 0) << note;
                 if (shots[i].transitionIn) { EXPECT_EQ(shots[i].transitionIn->kind, TransitionKind::dipToBlack) << note; }
                 EXPECT_EQ(shots[i].fadeOut, 0) << "the cuts dip, the end doesn't fade: " << note;
             }
             EXPECT_TRUE(mentions(note, {"dip to black"})) << note;
         }},
        {"add a title at the start saying Summer", titled("Summer")},
        {"remove @beach",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, beach).empty()) << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size() - 1) << note;
             // The beach lasts 4 s, so the picture ends at 12 instead of 16. An end still at 16
             // would mean a hole was left where the beach was.
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 4, 1e-6) << "the gap closed: " << note;
         }},
        {"make it 10 seconds",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             // Half a second of room lets the cuts fall where they suit the footage instead of at
             // exactly 10 s.
             EXPECT_NEAR(pictureEnd(after), 10, 0.5) << note;
         }},
        {"make it faster",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             // With 16 s before, the result must end before 15.5 and no earlier than 8: clearly
             // faster, but never more than twice as fast.
             EXPECT_LT(pictureEnd(after), pictureEnd(before) - 0.5) << note;
             EXPECT_GE(pictureEnd(after), pictureEnd(before) / 2) << note;
         }},
        {"put @city first",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             ASSERT_EQ(shots.size(), pictures(before).size()) << note;
             const auto first = std::min_element(shots.begin(), shots.end(),
                                                 [](const Clip& a, const Clip& b) { return a.start < b.start; });
             EXPECT_EQ(first->assetID, city) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
         }},
        // The shot moved told by its place: the photo, last, goes first; nothing is added.
        {"put the last shot first",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             auto shots = pictures(after);
             ASSERT_EQ(shots.size(), pictures(before).size()) << note;
             std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
             EXPECT_EQ(shots.front().assetID, asset(model, "photo.png").id) << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
             for (const Clip& c : after.clips)
                 if (c.linkID)
                     for (const Clip& k : after.clips)
                         if (k.linkID == c.linkID) { EXPECT_NEAR(k.start, c.start, 1e-9) << "sound with its picture"; }
         }},
        {"make @talk louder",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             const Uuid talk = asset(model, "talk.mp4").id;
             for (const Clip& c : after.clips) {
                 const auto b = std::find_if(before.clips.begin(), before.clips.end(),
                                             [&](const Clip& x) { return x.id == c.id; });
                 // Every clip must have been there before, so a request for more volume may not
                 // add or replace any. It also guards the iterator, which is read just below.
                 ASSERT_NE(b, before.clips.end()) << note;
                 // Only the talk's sound may change. Its picture clip carries the same asset id,
                 // so the kind is tested as well.
                 const bool raised = c.kind == ClipKind::audio && c.assetID == talk;
                 if (!raised) {
                     EXPECT_NEAR(c.gainDB, b->gainDB, 1e-9) << note;
                     continue;
                 }
                 // Up as asked, or as far as its peaks take it and said so.
                 EXPECT_GT(c.gainDB, b->gainDB + 0.4) << note;
                 // The full step is 6 dB. From 0 dB a result of 6 passes without comment, 4 passes
                 // if the note explains that the peaks set the limit, and 0.3 fails as no real
                 // change.
                 EXPECT_LE(c.gainDB, b->gainDB + 6 + 1e-9) << note;
                 if (c.gainDB < b->gainDB + 6 - 1e-9) { EXPECT_TRUE(mentions(note, {"without distorting"})) << note; }
             }
         }},
        {"Make all audio clips the same output level.",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(pictures(after).size(), 0u) << "no picture added: " << note;
             ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
             int gained = 0;
             // Counts the clips whose level is more than 0.05 dB from zero. The two start at 0 dB
             // and hold different sounds, so at least one has to move for them to match.
             for (const Clip& c : after.clips) gained += std::abs(c.gainDB) > 0.05;
             EXPECT_GE(gained, 1) << note;
             EXPECT_TRUE(mentions(note, {"same level"})) << note;
         },
         true},
    };

    // Sends each request, runs its check and the check of the note, then undoes it and compares
    // the clips with the copy taken before. Each list passes through here while the model is in
    // the state that list needs.
    const auto runRows = [&](std::vector<Row>& list) {
        for (const Row& row : list) {
            SCOPED_TRACE(row.request);
            if (row.soundOnly) {
                // Two sounds from the beach and the city, both from 0 to 5 s, on separate tracks
                // because they overlap. They have no link id, as no picture goes with them.
                model.mutate([&](Project& p) {
                    p.clips = std::vector<Clip>{};
                    p.clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = beach,
                                           .start = 0, .duration = 5});
                    p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = city,
                                           .start = 0, .duration = 5});
                });
            }
            // Copied after the sound-only setup, so the undo is compared with the state the
            // request actually met. The step count is read here too, so a step recorded by the
            // setup is not taken for one made by the request.
            const Project before = model.project();
            const std::size_t steps = model.history().undoStack().size();
            const std::string note = ask(model, row.request);
            // A copy as well, as the undo below changes the model's project.
            const Project after = model.project();
            // A fatal assertion inside a check returns from that check alone. The undo below still
            // runs, so one failing row does not change the edit for the next.
            row.check(model, before, after, note);
            noteNamesTheChanges(before, after, note);
            // Undoes only when the request added exactly one step. A request that changes nothing
            // adds none, and undoing then would take back the import or the edit itself. One that
            // records two steps is not undone, so its changes remain and the comparison below
            // fails.
            if (model.history().undoStack().size() == steps + 1) {
                model.history().undo();
                processEvents();
            }
            EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
            EXPECT_EQ(model.project().width, before.width);
            // Lays the four shots again for the rows that follow, since undoing the request only
            // brings back the two sounds.
            if (row.soundOnly) makeEdit(model);
        }
    };
    runRows(rows);

    // With the ten-second song in the library.
    importAndOpen(model, files.mid(5));
    const Uuid song = asset(model, "song.wav").id;
    // Holds the song's id by value and returns each clip that plays it. A ten-second song under a
    // longer edit is laid as several pieces, so the checks below work on a list.
    const auto songClips = [song](const Project& p) { return of(p, song); };
    std::vector<Row> withSong{
        // Beside a song laid for the edit's length the shots keep their speed, and the note says
        // the pace found nothing to change.
        {"make it slower and add music",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             // The shots must not be slowed to give the song more room.
             for (const Clip& c : pictures(after)) EXPECT_NEAR(c.speed, 1, 1e-9) << note;
             EXPECT_TRUE(mentions(note, {"already as long as a calm pace wants"})) << note;
         }},
        {"add music",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             const auto pieces = songClips(after);
             // Ten seconds of song cannot cover 16 s of picture, so a second piece has to play the
             // remaining 6.
             ASSERT_GE(pieces.size(), 2u) << "the short song plays again: " << note;
             double end = 0;
             std::set<Uuid> tracks;
             for (const Clip& c : pieces) {
                 end = std::max(end, c.end());
                 tracks.insert(c.trackID);
             }
             // The song's end may be off by one frame at 30 frames a second, which allows for ends
             // rounded to whole frames.
             EXPECT_NEAR(end, pictureEnd(after), 1.0 / 30 + 1e-6) << "the song ends with the picture";
             ASSERT_EQ(tracks.size(), 1u);
             // The pieces follow one another, so one track is enough for them; spreading them over
             // two would use up a track for nothing.
             EXPECT_EQ(*tracks.begin(), after.audioTracks[1].id) << "the first free track";
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << "the picture is not trimmed: " << note;
             EXPECT_EQ(pictures(after).size(), pictures(before).size());
         }},
        {"Speed every shot up 8x, over the music.",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             // The timeline has only sound when this request is sent, so every picture found here
             // was brought in from the library. Without this check an empty result would pass the
             // loop below.
             ASSERT_FALSE(pictures(after).empty()) << "a new cut from the library: " << note;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::video) { EXPECT_NEAR(c.speed, 8, 1e-9) << note; }
             EXPECT_TRUE(mentions(note, {"speed"})) << note;
         },
         true},
        {"Make a fast 30 second highlight cut to the beat.",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             const auto pieces = songClips(after);
             ASSERT_FALSE(pieces.empty()) << "the song is under the cut: " << note;
             double end = 0;
             for (const Clip& c : pieces) end = std::max(end, c.end());
             EXPECT_NEAR(end, pictureEnd(after), 1.0 / 30 + 1e-6) << "the song ends with the picture: " << note;
             // A cut on the beat can end only where a beat falls and as the footage allows, so the
             // length is held to between 27.5 and 32.5 s.
             EXPECT_NEAR(pictureEnd(after), 30, 2.5) << note;
             EXPECT_TRUE(mentions(note, {"cut to the beat"})) << note;
             // Every cut between shots falls on a beat of the song: a kick
             // every half second from where its piece starts in the file.
             for (const Clip& shot : pictures(after)) {
                 // The first shot starts with the edit and is not a cut, so it needs no beat.
                 if (shot.start < 1e-6) continue;
                 for (const Clip& piece : pieces) {
                     // Finds the piece of song playing at the cut. A piece includes its start but
                     // not its end, so a cut where two pieces meet is measured in the later one.
                     if (shot.start < piece.start - 1e-6 || shot.start >= piece.end()) continue;
                     // Turns a time on the timeline into a time in the song's file. For a piece
                     // that starts at 10 s and plays from 0, a cut at 12.5 is 2.5 s into the song.
                     const double inSong = shot.start - piece.start + piece.sourceStart;
                     // The remainder is taken to the nearest beat, so it can be negative: 2.46 s
                     // gives -0.04 and 2.54 gives 0.04, and both pass. An ordinary modulo would
                     // give 0.46 for the first and fail a cut that is only just early.
                     const double off = std::remainder(inSong, 0.5);
                     EXPECT_LT(std::abs(off), 0.06) << "a cut at " << shot.start << " is " << off
                                                     << " s off the beat: " << note;
                 }
             }
         }},
        {"put the music lower",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             // The song is in the library but not on the timeline. Asking for lower music must not
             // be taken as a request to add it.
             EXPECT_EQ(after.clips.size(), before.clips.size()) << "no song added: " << note;
         }},
        {"Make a new 20 second cut to the beat.",
         [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
             const auto pieces = songClips(after);
             ASSERT_FALSE(pieces.empty()) << note;
             double end = 0;
             for (const Clip& c : pieces) end = std::max(end, c.end());
             EXPECT_NEAR(end, pictureEnd(after), 1.0 / 30 + 1e-6) << "the song ends with the picture: " << note;
             for (const Clip& c : pieces) EXPECT_EQ(c.trackID, after.audioTracks[1].id) << "A2, the first free track";
             EXPECT_FALSE(mentions(note, {"no music"})) << note;
         }},
        {"Add the sunset photo at the end, put a title that says Summer Days, give it a warm look, add music and "
         "make it 45 seconds",
         [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
             const Uuid sunset = asset(model, "sunset.png").id;
             const auto shots = pictures(after);
             // Four shots become five. The sunset was imported with the other files but is not
             // part of the edit, so the fifth shot has to be that photo.
             ASSERT_EQ(shots.size(), pictures(before).size() + 1) << note;
             const auto last = std::max_element(shots.begin(), shots.end(),
                                                [](const Clip& a, const Clip& b) { return a.start < b.start; });
             EXPECT_EQ(last->assetID, sunset) << "the photo goes at the end: " << note;
             bool title = false;
             for (const Clip& c : after.clips)
                 if (c.kind == ClipKind::text) title = c.text.string == "Summer Days";
             EXPECT_TRUE(title) << note;
             for (const Clip& c : shots) EXPECT_GT(kelvinOf(c), 6500) << "every shot is warmer: " << note;
             EXPECT_FALSE(songClips(after).empty()) << "music: " << note;
             // The show made the length (as near as the footage goes), the
             // handlers added the photo and the title on its result.
             EXPECT_GT(pictureEnd(after), 40) << note;
         }},
    };
    runRows(withSong);

    // "no music" after music: the clips' own sound comes back to its level.
    ask(model, "add music");
    ASSERT_FALSE(songClips(model.project()).empty());
    Row off{"no music", [&](EditorModel&, const Project&, const Project& after, const std::string& note) {
                EXPECT_TRUE(songClips(after).empty()) << note;
                // Linked sound is the sound of the shots themselves. It must read 0 dB, so any
                // lowering made to leave room for the song has to go when the song does.
                for (const Clip& c : after.clips)
                    if (c.linkID && c.kind == ClipKind::audio) { EXPECT_NEAR(c.gainDB, 0, 1e-9) << note; }
            }};
    Row lower{"put the music lower", [&](EditorModel&, const Project& before, const Project& after, const std::string& note) {
                  const auto was = songClips(before), now = songClips(after);
                  ASSERT_EQ(now.size(), was.size()) << note;
                  // The pieces are compared in pairs by index, so their order must stay the same.
                  // Each goes down by exactly 6 dB, for example from -8 to -14, which keeps the
                  // balance between them.
                  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i].gainDB, was[i].gainDB - 6, 1e-9) << note;
                  for (const Clip& c : after.clips)
                      if (c.assetID != song) {
                          const auto b = std::find_if(before.clips.begin(), before.clips.end(),
                                                      [&](const Clip& x) { return x.id == c.id; });
                          ASSERT_NE(b, before.clips.end());
                          // Compares the whole clip, so a change of length, fade or level in
                          // anything but the song fails here.
                          EXPECT_EQ(c, *b) << "only the music changes: " << note;
                      }
              }};
    // The same check under other words: both requests must lower the song by the same step. Since
    // each row is undone, the second starts from the full level again and not from 6 dB down.
    const Row less{"less music", lower.check};
    std::vector<Row> last{lower, less, off};
    runRows(last);
}

// A shot put in, or put in again, for a length said plays that long where it was asked, and
// every shot already there keeps its place and length but for moving up to make room; one
// shown again with nowhere said is asked back and nothing changes.
TEST_F(LocalRequestsEndToEnd, AShotPutInForALengthPlaysThatLongAndTheOthersKeepTheirs) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files.mid(0, 5));
    makeEdit(model);
    const Uuid photo = asset(model, "photo.png").id, beach = asset(model, "beach.mp4").id;
    struct AddRow {
        const char* request;
        std::optional<Uuid> added;  // none: nothing changes
        // The start is the place on the timeline after the request. Both values are unused in a
        // row where nothing is added.
        double start = 0, length = 0;
    };
    // Read once, before the loop. It stays right for each row because the edit is back to 16 s
    // when the next one begins.
    const double end = pictureEnd(model.project());
    const std::vector<AddRow> rows{
        {"use the photo again at the very end for 3 seconds", photo, end, 3},
        {"show the beach again at the start for 2 seconds", beach, 0, 2},
        {"put the beach in once more after the city for a second", beach, 13, 1},
        // The length said on its own after it, or as what the shot is, is the new shot's alone.
        {"put the beach in again after the city, 2 seconds long", beach, 13, 2},
        {"show the photo again at the start, make it 2 seconds", photo, 0, 2},
        {"add a 3 second shot of the beach again at the end", beach, end, 3},
        // No length said: the edit's usual shot length.
        {"add the photo again at the end", photo, end, 4},
        {"show the city again for a second", std::nullopt},
    };
    for (const AddRow& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        // The city is asked for again without a place, so the answer has to be a question. No undo
        // follows, since there is no change to take back.
        if (!row.added) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_TRUE(mentions(note, {"where should city show again"})) << note;
            continue;
        }
        std::vector<Clip> fresh;
        // Looks through the pictures alone, so the sound that comes with an added video is not
        // counted as a second new shot.
        for (const Clip& c : pictures(after))
            if (std::none_of(before.clips.begin(), before.clips.end(), [&](const Clip& b) { return b.id == c.id; }))
                fresh.push_back(c);
        ASSERT_EQ(fresh.size(), 1u) << note;
        EXPECT_EQ(fresh[0].assetID, *row.added) << note;
        EXPECT_NEAR(fresh[0].start, row.start, 1e-6) << note;
        EXPECT_NEAR(fresh[0].duration, row.length, 1e-6) << note;
        // The edit grows by exactly the new shot's length, 16 to 19 for three seconds. A smaller
        // growth would mean that the shot covered part of another.
        EXPECT_NEAR(pictureEnd(after), end + row.length, 1e-6) << note;
        char said[32];
        // The note writes lengths with one decimal, so 3 is looked for as "3.0 seconds" and 1 as
        // "1.0 seconds".
        std::snprintf(said, sizeof said, "%.1f seconds", row.length);
        EXPECT_TRUE(mentions(note, {said})) << note;
        // The shots there keep their lengths and order, those after the new one moved by its length.
        for (const Clip& b : before.clips) {
            const Clip* now = clipById(after, b.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->duration, b.duration, 1e-6) << note;
            EXPECT_NEAR(now->sourceStart, b.sourceStart, 1e-6) << note;
            // A clip that starts at or after the insertion point moves up by the new length, and
            // an earlier one stays. With one second put in at 13, the photo goes from 13 to 14 and
            // the city stays at 9; with the new shot at 16 nothing moves. The loop runs over all
            // the clips, so sound has to move with its picture.
            EXPECT_NEAR(now->start, b.start + (b.start >= row.start - 1e-6 ? row.length : 0), 1e-6) << note;
        }
        // Undone without counting steps, as the assertions above have already shown that this
        // request added a shot.
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A name said split in two where the file writes it as one word ("sun set" for sunset) names
// that shot alone; the other shots keep their colours.
TEST_F(LocalRequestsEndToEnd, ANameSaidSplitInTwoChangesThatShotAlone) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files.mid(0, 5));
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "beach.mp4"), 0, 4);
        at = placeShot(p, asset(model, "sunset.png"), at, 3);
        placeShot(p, asset(model, "city.mp4"), at, 4);
    });
    const Uuid sunset = asset(model, "sunset.png").id;
    // Two ways to write the split name, with a space and with a hyphen, and two ways to ask, as an
    // order and as a statement of what the shot needs.
    for (const char* request : {"make the sun set photo warmer", "the sun-set shot needs warmer colours"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        for (const Clip& c : pictures(model.project())) {
            // The other shots must read exactly 6500, the value of a shot with no change of
            // colour, so even a slight warming of the wrong shot fails.
            if (c.assetID == sunset) { EXPECT_GT(kelvinOf(c), 6500) << note; }
            else EXPECT_EQ(kelvinOf(c), 6500) << "only the sunset is warmer: " << note;
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips);
    }
}

// A shot said to go first or last, or wished next to another, is moved there: the other shots
// keep their order, every shot its length, and the edit its length.
TEST_F(LocalRequestsEndToEnd, AShotSaidToGoSomewhereIsMovedAndTheRestKeepTheirOrder) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files.mid(0, 5));
    makeEdit(model);
    struct MoveRow {
        const char* request;
        std::vector<std::string> order;  // the files of the shots, first to last
    };
    const std::vector<MoveRow> rows{
        {"the photo goes first", {"photo.png", "talk.mp4", "beach.mp4", "city.mp4"}},
        {"I want the city right after the talk", {"talk.mp4", "city.mp4", "beach.mp4", "photo.png"}},
        {"the talk should come last", {"beach.mp4", "city.mp4", "photo.png", "talk.mp4"}},
        {"I'd like the photo before the beach", {"talk.mp4", "photo.png", "beach.mp4", "city.mp4"}},
    };
    // Sorts the pictures by start and gives their file names. It reads the asset of each picture
    // without testing it, so every shot in the project passed in must have its file in the
    // library.
    const auto shotOrder = [&](const Project& p) {
        std::vector<Clip> shots = pictures(p);
        std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<std::string> out;
        for (const Clip& c : shots) out.push_back(QFileInfo(QString::fromStdString(p.asset(c.assetID)->path)).fileName().toStdString());
        return out;
    };
    for (const MoveRow& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_EQ(shotOrder(after), row.order) << note;
        // The end of the picture stays at 16 s. A move that left a hole at the old place, or
        // overlapped shots at the new one, could still give the right order but would change this.
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
        // Goes through the clips that were there before, so one that was removed and replaced by a
        // copy with a new id fails, even if it looks the same.
        for (const Clip& b : before.clips) {
            const Clip* now = clipById(after, b.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->duration, b.duration, 1e-6) << "every shot keeps its length: " << note;
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A named shot trimmed with no amount is shorter by the step, said in the note; every other
// shot keeps its length.
TEST_F(LocalRequestsEndToEnd, AShotTrimmedWithNoAmountIsShorterByTheStepAndTheRestKeepTheirs) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files.mid(0, 5));
    makeEdit(model);
    struct TrimRow {
        const char* request;
        const char* file;
        double length;  // the shot's length after; each shot lasts 4 s before but the talk (5) and photo (3)
    };
    // The size of the cut follows the wording: a plain trim takes the 4 s city down to 3, and "a
    // bit" takes the 4 s beach to 3.6. Both shots named here last 4 s, which the checks below
    // count on.
    const std::vector<TrimRow> rows{
        {"trim the city, it drags", "city.mp4", 3},
        {"shorten the beach a bit", "beach.mp4", 3.6},
        {"tighten up the city", "city.mp4", 3},
    };
    for (const TrimRow& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const Uuid trimmed = asset(model, row.file).id;
        for (const Clip& c : pictures(after)) {
            const Clip* was = clipById(before, c.id);
            ASSERT_TRUE(was) << note;
            // The trimmed shot may be one frame off at 30 frames a second, since its new end can
            // be rounded to a whole frame. The others are not cut and have to match closely.
            if (c.assetID == trimmed) { EXPECT_NEAR(c.duration, row.length, 1.0 / 30 + 1e-6) << note; }
            else EXPECT_NEAR(c.duration, was->duration, 1e-6) << "only the shot named is shorter: " << note;
        }
        // The time taken off the shot also comes off the edit, so the later shots have closed up:
        // 16 s becomes 15 for the city and 15.6 for the beach. The 4 is the old length of the
        // named shot; a row for the talk or the photo would need its own.
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - (4 - row.length), 1.0 / 30 + 1e-6) << note;
        EXPECT_TRUE(mentions(note, {"it was 4.0"})) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot said to start later loses its head by the seconds said and stays where it is: it
// plays from further into its file, the shots after it close up, no shot is moved.
TEST_F(LocalRequestsEndToEnd, AShotToStartLaterLosesItsHeadWhereItIs) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files.mid(0, 5));
    makeEdit(model);
    for (const char* request : {"start the city one second later, she takes a breath at the beginning",
                                "have the city begin 1 second in"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        const Project after = model.project();
        const Uuid city = asset(model, "city.mp4").id;
        for (const Clip& c : pictures(after)) {
            const Clip* was = clipById(before, c.id);
            ASSERT_TRUE(was) << note;
            if (c.assetID == city) {
                EXPECT_NEAR(c.start, was->start, 1e-6) << "stays where it is: " << note;
                // The city plays from one second further into its file and lasts 3 s instead of 4.
                // Both are checked, because a cut at the tail would give the same length but leave
                // the source start where it was.
                EXPECT_NEAR(c.sourceStart, was->sourceStart + 1, 1.0 / 30 + 1e-6) << note;
                EXPECT_NEAR(c.duration, was->duration - 1, 1.0 / 30 + 1e-6) << note;
            } else {
                EXPECT_NEAR(c.duration, was->duration, 1e-6) << note;
                // Of the other shots only the photo starts after 9, the city's start, so it moves
                // from 13 to 12 while the talk and the beach stay. The 9 comes from the edit laid
                // above.
                EXPECT_NEAR(c.start, was->start - (was->start > 9 ? 1 : 0), 1.0 / 30 + 1e-6) << note;
            }
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

}  // namespace
}  // namespace qf::test
