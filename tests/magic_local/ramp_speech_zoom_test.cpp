// Speed ramps, cutting pauses, zooms and captions, on small hand-built edits.

#include <tuple>

#include <gtest/gtest.h>

#include "local_fixtures.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_ramp.h"
#include "magic/local/local_speech.h"
#include "magic/local/local_zoom.h"

namespace qf {
namespace {

using namespace local_test;

// The ramp's four points as fractions of the clip's source span before.
std::array<double, 4> points(const Clip& c, double length) {
    // The ramp must be set, since it is read without a check; the tests assert it first. Its
    // points are positions in the source file, so the clip's source start is taken off before
    // dividing. With a source start of 5 and a length of 10, a point at 6 becomes 0.1.
    const auto& r = *c.ramp;
    return {(r.inFrom - c.sourceStart) / length, (r.inTo - c.sourceStart) / length, (r.outFrom - c.sourceStart) / length,
            (r.outTo - c.sourceStart) / length};
}

// Uses EXPECT rather than ASSERT, so one run reports every point that is off, each labelled with
// the shot or playhead it came from.
void expectPoints(const std::array<double, 4>& got, const std::array<double, 4>& want, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " point " << i;
}

TEST(LocalRampTest, RampsIntoEveryCutBetweenTouchingShots) {
    Edit e;
    const auto m = e.media("a.mov", MediaKind::video, 60);
    std::vector<Clip> shots;
    // The shots touch on the timeline at 2, 4 and 6 but start 10 seconds apart in the file, so a
    // ramp that mixed up timeline and source times would miss the expected fractions. The clips
    // are kept for their ids, by which they are found again after the plan is applied.
    for (int i = 0; i < 4; ++i) shots.push_back(e.shot(m, 2.0 * i, 2, std::nullopt, 10.0 * i));
    // Checks the reading of the request on its own first, so that a failure here is told apart
    // from one in the planning.
    ASSERT_EQ(askOf("ramp up into the cuts", Ask::What::ramp, e.p).value, "cuts");
    const auto o = handled("ramp up into the cuts", e.p);
    EXPECT_EQ(o.said, "Ramped up to 400% into 3 cuts and back down out of them.");
    const Project p = applied(o);
    // Each ramp takes a quarter of a 2-second shot, half a second, beside a cut. The second shot
    // plays source 10–12, so it eases down over 10–10.5 and up over 11.5–12. The first shot has no
    // cut before it and the last none after it, so there the two points fall together, at 0 and at
    // 1.
    const std::array<std::array<double, 4>, 4> want{{{0, 0, 0.75, 1}, {0, 0.25, 0.75, 1}, {0, 0.25, 0.75, 1}, {0, 0.25, 1, 1}}};
    for (int i = 0; i < 4; ++i) {
        const Clip c = *p.clip(shots[std::size_t(i)].id);
        ASSERT_TRUE(c.ramp) << i;
        expectPoints(points(c, 2), want[std::size_t(i)], "shot " + std::to_string(i));
    }
    // The 400% of the note is the speed at the shot's end, where the cut is. The first shot's
    // start stays at normal speed because no cut leads into it.
    EXPECT_NEAR(p.clip(shots[0].id)->ramp->endSpeed, 4, 1e-9);
    EXPECT_NEAR(p.clip(shots[0].id)->ramp->startSpeed, 1, 1e-9);

    // A lone shot touches no other, so there is no cut and the request is refused in words.
    Edit alone;
    alone.shot(alone.media("b.mov", MediaKind::video, 9), 0, 3);
    EXPECT_EQ(handled("ramp the cuts", alone.p).said, "There are no cuts between shots to ramp into.");
    // Two shots share one cut, which also checks the singular wording. The speed named in the
    // request takes the place of the 400% used when none is given.
    Edit two;
    const auto t = two.media("t.mov", MediaKind::video, 9);
    two.shot(t, 0, 3);
    two.shot(t, 3, 3);
    EXPECT_EQ(handled("ramp the cuts at 2x speed", two.p).said,
              "Ramped up to 200% into 1 cut and back down out of it.");
}

TEST(LocalRampTest, MomentCentresOnThePlayhead) {
    struct Case {
        double playhead;
        // On a 10-second shot the moment spans 4 seconds: 1 easing in, 2 held, 1 easing out. A
        // playhead at 3 gives 1, 2, 4 and 5 seconds. Near an end the whole span slides inwards and
        // keeps its length: at 0.5 it would begin at -1.5, so it begins at 0, and at 9.5 it ends
        // at 10. A playhead not strictly inside the shot gives the shot's middle instead.
        std::array<double, 4> points;
    } cases[] = {
        {3, {0.1, 0.2, 0.4, 0.5}},
        {0.5, {0, 0.1, 0.3, 0.4}},
        {9.5, {0.6, 0.7, 0.9, 1}},
        {0, {0.3, 0.4, 0.6, 0.7}},  // at the start edge: not strictly inside
    };
    for (const auto& c : cases) {
        Edit e;
        // The shot starts 5 seconds into its file, so a plan that took the playhead's timeline
        // position for a source time would put the moment in the wrong place.
        const auto s = e.shot(e.media("a.mov", MediaKind::video, 60), 0, 10, std::nullopt, 5);
        MagicPointers ptr;
        ptr.playhead = c.playhead;
        const auto o = handled("ramp a moment here", e.p, ptr);
        EXPECT_EQ(o.said, "Slowed a moment in the shot to 30%, easing in and out of it.");
        const Clip after = *applied(o).clip(s.id);
        ASSERT_TRUE(after.ramp);
        expectPoints(points(after, 10), c.points, "playhead " + std::to_string(c.playhead));
        // The slowed speed sits in the clip's own speed, the 30% that the note reports.
        EXPECT_NEAR(after.speed, 0.3, 1e-9);
    }
    // The wording picks the speed when no number is given: "slow-motion" gives 50% and "speed up"
    // 300%, against the 30% of a plain "ramp a moment" above.
    Edit named;
    named.shot(named.media("a.mov", MediaKind::video, 60), 0, 10);
    EXPECT_EQ(handled("a slow-motion moment", named.p).said,
              "Slowed a moment in the shot to 50%, easing in and out of it.");
    EXPECT_EQ(handled("ramp a moment to speed up", named.p).said,
              "Sped up a moment in the shot to 300%, easing in and out of it.");
    // A locked main track stops the ramp, and the note gives the lock as the reason.
    Edit locked;
    locked.shot(locked.media("a.mov", MediaKind::video, 60), 0, 10);
    locked.lock(locked.v1);
    EXPECT_EQ(handled("slow-mo moment", locked.p).said,
              "The main video track is locked, so nothing was changed.");
}

// A ramp makes its shot longer or shorter; every later shot keeps its own
// sound in step with its picture, also past a photo that has no sound, so
// that the sound track has a gap where the picture track has none.
TEST(LocalRampTest, LaterShotsKeepTheirSoundInStep) {
    // One request makes the first shot longer and the other makes it shorter, so the later shots
    // are pushed both ways.
    for (const char* request : {"slow-mo moment on the first clip", "ramp a moment to speed up on the first clip"}) {
        SCOPED_TRACE(request);
        Edit e;
        const auto a = e.media("a.mov", MediaKind::video, 60, true);
        const auto still = e.media("still.png", MediaKind::image, 0);
        const auto b = e.media("b.mov", MediaKind::video, 60, true);
        e.shot(a, 0, 4, std::nullopt, 0, e.a1);
        // The photo is placed without a sound track, so A1 is empty from 4 to 7 while V1 is full.
        // Closing up each track by itself would pull the last sound away from its picture.
        e.shot(still, 4, 3);
        const Clip later = e.shot(b, 7, 5, std::nullopt, 0, e.a1);
        const Project p = applied(handled(request, e.p));
        const std::optional<Clip> picture = p.clip(later.id);
        ASSERT_TRUE(picture);
        // The sounds are counted because the loop checks nothing when it finds no match: a plan
        // that dropped the last shot's sound, or broke its link, would otherwise pass.
        int sounds = 0;
        for (const Clip& c : p.clips)
            if (c.linkID == later.linkID && c.kind == ClipKind::audio) {
                ++sounds;
                EXPECT_NEAR(c.start, picture->start, 1e-9) << "the last shot's sound starts with its picture";
            }
        EXPECT_EQ(sounds, 1);
        // Guards the test itself. Had the ramp left the last shot at 7, sound and picture would
        // agree without anything having been kept in step.
        EXPECT_GT(std::abs(picture->start - 7), 0.1) << "the ramp moved the later shots";
    }
}

// Builds a transcript from start and end times in the source file's seconds. The text is the same
// for each word and has no full stop, so only the silences between the words can tell passages
// apart.
Transcript words(std::initializer_list<std::pair<double, double>> spans) {
    Transcript t;
    for (const auto& [a, b] : spans) {
        Transcript::Word w;
        w.start = a;
        w.end = b;
        w.text = "word";
        t.words.push_back(w);
    }
    return t;
}

TEST(LocalSpeechTest, CutsThePausesAroundSpokenPassages) {
    Edit e;
    const auto m = e.media("talk.mov", MediaKind::video, 60, true);
    e.shot(m, 20, 8, std::nullopt, 10);
    // The shot plays source 10–18. Speech keeps 0.12 seconds before it and 0.2 after, so
    // 10.88–12.2 and 12.88–14.2 stay. The silences cut are 0.88, 0.68 and 3.8 seconds, 5.36 in
    // all, which the note rounds to 5.4. The second piece then starts at 20 + 1.32.
    const auto heard = words({{11, 12}, {13, 14}});
    const auto o = LocalSpeech::plan(e.p, std::nullopt, [&](const Uuid&) { return std::optional(heard); });
    EXPECT_EQ(o.said, "Cut 3 pauses (5.4 seconds) from 1 shot with talking.");
    const auto v1 = onTrack(applied(o), e.v1);
    ASSERT_EQ(v1.size(), 2u);
    EXPECT_NEAR(v1[0].start, 20, 1e-6);
    EXPECT_NEAR(v1[0].sourceStart, 10.88, 1e-6);
    EXPECT_NEAR(v1[0].duration, 1.32, 1e-6);
    EXPECT_NEAR(v1[1].start, 21.32, 1e-6);
    EXPECT_NEAR(v1[1].sourceStart, 12.88, 1e-6);
}

TEST(LocalSpeechTest, ShortestSilenceThatIsCutAndTheRefusals) {
    Edit e;
    const auto m = e.media("talk.mov", MediaKind::video, 60, true);
    e.shot(m, 0, 2.5);
    struct Case {
        double secondWord;
        const char* said;
    } cases[] = {
        {1.62, "Cut 1 pause (0.3 seconds) from 1 shot with talking."},
        {1.6, "The talking is already tight: no pauses long enough to cut."},
    };
    // Only what is left of a gap after those margins counts. A second word at 1.62 leaves 1.2–1.5,
    // or 0.3 seconds, which is cut; one at 1.6 leaves 0.28, which is too short. The words reach
    // both ends of the shot, so no other silence comes into it.
    for (const auto& c : cases) {
        const auto heard = words({{0, 1}, {c.secondWord, 2.5}});
        EXPECT_EQ(LocalSpeech::plan(e.p, std::nullopt, [&](const Uuid&) { return std::optional(heard); }).said, c.said);
    }
    // No transcript and a transcript without words mean different things: the first is speech not
    // yet listened to, the second a clip in which nobody talks. Each has its own note.
    auto none = [](const Uuid&) { return std::optional<Transcript>(); };
    auto empty = [](const Uuid&) { return std::optional(Transcript{}); };
    EXPECT_EQ(LocalSpeech::plan(e.p, std::nullopt, none).said,
              "Quillframe is still listening to your clips. Try again in a moment.");
    EXPECT_EQ(LocalSpeech::plan(e.p, std::nullopt, empty).said, "Nobody talks in the edit, so there were no pauses to cut.");
    // A set of clips, even an empty one, limits the request to those clips, while no set means the
    // whole edit. The note changes from "the edit" to "those clips" to match.
    EXPECT_EQ(LocalSpeech::plan(e.p, std::set<Uuid>{}, empty).said,
              "Nobody talks in those clips, so there were no pauses to cut.");
}

// Words with their times, a sentence's last word marked with a full stop.
Transcript sentences(std::initializer_list<std::tuple<double, double, const char*>> said) {
    Transcript t;
    for (const auto& [a, b, text] : said) t.words.push_back({a, b, text});
    return t;
}

// The sentences that hold the words asked go, from the middle of the pause before them to the
// middle of the pause after (an end of the shot mirroring the pause on its other side), the
// shot's sound with them and the clips after closing up; words said nowhere change nothing.
TEST(LocalSpeechTest, CutsTheSentenceThatHoldsTheWordsAtThePausesAroundIt) {
    Edit e;
    const auto talk = e.media("talk.mov", MediaKind::video, 12, true);
    const auto beach = e.media("beach.mov", MediaKind::video, 12, true);
    e.shot(talk, 0, 10, std::nullopt, 0, e.a1);
    e.shot(beach, 10, 4, std::nullopt, 0, e.a1);
    // Three sentences: 1–3, 4–6 and 7–8.5 seconds into the file.
    const Transcript heard = sentences({{1, 1.5, "we"}, {1.6, 3, "sailed."}, {4, 5, "the net"}, {5.1, 6, "broke"},
                                        {7, 7.8, "pass the"}, {7.9, 8.5, "bucket"}});
    // The beach gets a transcript without words rather than none, so it counts as heard and
    // silent.
    const auto of = [&](const Uuid& id) { return std::optional(id == talk.id ? heard : Transcript{}); };
    struct Case {
        const char* words;
        std::vector<std::pair<double, double>> kept;  // the talk's pieces left, in the file's seconds
    };
    // "nets broke" finds the sentence at 4–6 although the word heard is "net"; the pauses around
    // it have their middles at 3.5 and 6.5. "sailed" is in the first sentence, with half a second
    // to the middle of the pause after it, so the cut starts the same half second before it, at
    // 0.5. "pass bucket" mirrors the other way, ending at 8.5 + 0.5 = 9.
    for (const Case& c : std::vector<Case>{
             {"nets broke", {{0, 3.5}, {6.5, 10}}},
             {"sailed", {{0, 0.5}, {3.5, 10}}},
             {"pass bucket", {{0, 6.5}, {9, 10}}},
             // Words of two sentences: both, one run.
             {"net bucket", {{0, 3.5}, {9, 10}}},
         }) {
        SCOPED_TRACE(c.words);
        // The ask is built by hand, so the test covers the cutting alone and not how a request is
        // read.
        Ask a;
        a.what = Ask::What::saying;
        a.target.kind = AskTarget::Kind::files;
        a.target.files = {talk.id};
        a.value = c.words;
        const auto o = LocalSpeech::cutSaying(a, e.p, of);
        ASSERT_TRUE(o.plan) << o.said;
        const Project after = applied(o);
        std::vector<std::pair<double, double>> kept;
        // Runs along the talk's pieces as the place where the next one must start, and ends as
        // their total length. For "sailed" that is 0.5 + 6.5 = 7, which the sound's length and the
        // beach's start are then held against.
        double end = 0;
        for (const Clip& k : onTrack(after, e.v1))
            if (k.assetID == talk.id) {
                kept.emplace_back(k.sourceStart, k.sourceStart + k.duration);
                EXPECT_NEAR(k.start, end, 1e-6) << "the pieces left play one after the other";
                end = k.end();
            }
        // Must stop the test on a mismatch, because the loop below indexes the expected pieces by
        // the count found.
        ASSERT_EQ(kept.size(), c.kept.size()) << o.said;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_NEAR(kept[i].first, c.kept[i].first, 1e-6);
            EXPECT_NEAR(kept[i].second, c.kept[i].second, 1e-6);
        }
        double sound = 0;
        for (const Clip& k : onTrack(after, e.a1))
            if (k.assetID == talk.id) sound += k.duration;
        EXPECT_NEAR(sound, end, 1e-6) << "its sound goes with it";
        for (const Clip& k : onTrack(after, e.v1)) {
            if (k.assetID == beach.id) {
                EXPECT_NEAR(k.start, end, 1e-6) << "the clip after closes up";
            }
        }
    }
    // Two sentences holding the words: the one that says them closest together.
    {
        // Both sentences hold "see" and "tomorrow", but the first has two words between them and
        // the second only one. The second, at 4–6, goes: from 3.5, the middle of the pause before
        // it, to 6.5, the same half second mirrored after it.
        const Transcript loose = sentences({{1, 1.4, "see"}, {1.5, 1.9, "the"}, {2, 2.4, "dry"}, {2.5, 3, "tomorrow."},
                                            {4, 4.4, "see"}, {4.5, 4.9, "you"}, {5, 6, "tomorrow."}});
        Ask a;
        a.what = Ask::What::saying;
        a.target.kind = AskTarget::Kind::files;
        a.target.files = {talk.id};
        a.value = "see tomorrow";
        const auto o = LocalSpeech::cutSaying(a, e.p, [&](const Uuid&) { return std::optional(loose); });
        ASSERT_TRUE(o.plan) << o.said;
        std::vector<std::pair<double, double>> kept;
        for (const Clip& k : onTrack(applied(o), e.v1))
            if (k.assetID == talk.id) kept.emplace_back(k.sourceStart, k.sourceStart + k.duration);
        ASSERT_EQ(kept.size(), 2u) << o.said;
        EXPECT_NEAR(kept[0].second, 3.5, 1e-6) << o.said;
        EXPECT_NEAR(kept[1].first, 6.5, 1e-6) << o.said;
    }
    // The value holds the words to look for, while the note repeats the fuller phrase of the ask,
    // so the user sees their own wording.
    Ask a;
    a.what = Ask::What::saying;
    a.target.kind = AskTarget::Kind::files;
    a.target.files = {talk.id};
    a.value = "mountains";
    a.words = "the bit about the mountains";
    const auto o = LocalSpeech::cutSaying(a, e.p, of);
    EXPECT_FALSE(o.plan);
    EXPECT_NE(o.said.find("didn't hear the bit about the mountains"), std::string::npos) << o.said;
}

TEST(LocalZoomTest, TheFactorIsReadFromTheRequest) {
    struct Case {
        const char* text;
        std::optional<double> factor;
    } cases[] = {
        {"zoom 2x", 2},        {"zoom 1.5 x", 1.5}, {"zoom 3×", 3},           {"zoom 150%", 1.5},
        {"zoom 1000%", 10},    {"zoom 12x", {}},    {"zoom 12x or 150%", 1.5}, {"zoom 1x", {}},
        {"zoom to 50%", {}},
    };
    // A factor that is out of range is passed over, not clamped: 12x gives none, and in "12x or
    // 150%" the reading goes on to 150%. 1000% is still taken, as 10, while 1x and 50% are not,
    // since they would not enlarge the picture.
    for (const auto& c : cases) {
        const Ask zoom = askOf(c.text, Ask::What::zoom, Edit().p);
        EXPECT_EQ(zoom.amount.given() ? std::optional(zoom.amount.value) : std::nullopt, c.factor) << c.text;
    }
}

TEST(LocalZoomTest, ZoomsTheClipAndKeepsItsOffsetInsideTheFrame) {
    Edit e;
    const auto c = e.shot(e.media("a.mov", MediaKind::video, 60), 0, 6);
    MagicPointers ptr;
    ptr.playhead = 1;
    const auto o = handled("zoom in 2x", e.p, ptr);
    EXPECT_EQ(o.said, "Zooms in on the shot to 200%, moving in over its first 1.5 seconds and then holding there. "
                      "Change it with the zoom button on Scale.");
    // How long it moves, in words, on a shorter shot: one second, and both ends of in and out.
    {
        // The move takes a quarter of the shot here as well: 1 second of 4, as it is 1.5 of 6
        // above.
        Edit short4;
        short4.shot(short4.media("b.mov", MediaKind::video, 60), 0, 4);
        for (const auto& [request, said] : std::vector<std::pair<const char*, const char*>>{
                 {"zoom out", "moving out over its last 1 second."},
                 {"zoom in and back out", "moving in over its first 1 second and back out over its last 1 second."},
             }) {
            const std::string note = handled(request, short4.p).said;
            EXPECT_NE(note.find(said), std::string::npos) << request << ": " << note;
        }
    }
    const Clip z = *applied(o).clip(c.id);
    ASSERT_TRUE(z.transform && z.transform->zoom);
    EXPECT_EQ(z.transform->scale, 2);
    const ZoomMove& move = *z.transform->zoom;
    EXPECT_EQ(move.mode, ZoomMove::Mode::zoomIn);
    // The four points are seconds into the shot: the move runs from 0 to 1.5, and the last two
    // both sit at the shot's end because a zoom in has no move back out.
    EXPECT_EQ((std::array<double, 4>{move.p1, move.p2, move.p3, move.p4}), (std::array<double, 4>{0, 1.5, 6, 6}));
    EXPECT_TRUE(move.smooth);

    // Gives the clip an offset that is too large for the zoom. At scale 2 the offset comes back as
    // 0.5, which fits (2 - 1) / 2, the furthest a picture twice the frame's size can shift before
    // an edge shows.
    e.p.clips.mutateWhere([&](const Clip& k) { return k.id == c.id; },
                          [](Clip& k) { k.transform = ClipTransform{.scale = 2, .x = 0.8}; });
    const Clip shifted = *applied(handled("zoom in", e.p, ptr)).clip(c.id);
    EXPECT_NEAR(shifted.transform->x, 0.5, 1e-9);

    // "A bit", however it is typed, is a small push; with no amount the full one. The note
    // says how far it goes and that it moves, then holds.
    for (const auto& [request, scale] : std::vector<std::pair<const char*, double>>{
             {"zoom in on it a bit", 1.15},
             {"zoom in slightly", 1.15},
             {"zoom in abit", 1.15},
             {"zoom in a lil", 1.15},
             {"zoom in slighty on it", 1.15},
             {"zoom in a little 3x", 3},
             {"zoom in", 2}}) {
        // A fresh edit for each request, since the clip above now carries a scale and an offset. A
        // number in the request wins over "a little", so that case gives 3 and not 1.15.
        Edit plain;
        const auto shot = plain.shot(plain.media("a.mov", MediaKind::video, 60), 0, 6);
        const auto z = handled(request, plain.p, ptr);
        EXPECT_NEAR(applied(z).clip(shot.id)->transform->scale, scale, 1e-9) << request;
        // Rounding matters here: 1.15 * 100 comes out just under 115 in floating point, and
        // cutting off the fraction would look for 114%.
        EXPECT_NE(z.said.find("to " + std::to_string(std::lround(scale * 100)) + "%"), std::string::npos) << z.said;
        EXPECT_NE(z.said.find("then holding there"), std::string::npos) << z.said;
    }
    // A slow one moves the whole shot long, and says so; a zoom out says it holds first.
    {
        // "Slowly" changes the amount as well as the length: with "a bit" it goes to 110%, not the
        // 115% of a quick small push.
        Edit plain;
        plain.shot(plain.media("a.mov", MediaKind::video, 60), 0, 6);
        EXPECT_EQ(handled("zoom in slowly a bit", plain.p, ptr).said,
                  "Zooms in on the shot to 110%, slowly, over the shot's whole 6 seconds. "
                  "Change it with the zoom button on Scale.");
        EXPECT_EQ(handled("zoom out", plain.p, ptr).said,
                  "Zooms out of the shot to 200%, holding there and then moving out over its last 1.5 seconds. "
                  "Change it with the zoom button on Scale.");
    }

    // Replaces the whole transform, so the zoom is all it holds. Taking the zoom off must then
    // leave the clip with no transform at all, not one filled with defaults.
    e.p.clips.mutateWhere([&](const Clip& k) { return k.id == c.id; },
                          [](Clip& k) { k.transform = ClipTransform{.zoom = ZoomMove::starter(ZoomMove::Mode::zoomIn, 6)}; });
    const auto off = handled("remove the zoom", e.p, ptr);
    EXPECT_EQ(off.said, "Took the zoom off the shot.");
    EXPECT_FALSE(applied(off).clip(c.id)->transform);
    // The only shot ends at 6, so this playhead is on no clip and nothing is selected.
    ptr.playhead = 30;
    EXPECT_EQ(handled("zoom in", e.p, ptr).said, "Select a clip, or put the playhead on one, to zoom.");
}

struct Talking : Edit {
    Clip picture, sound;
    MediaAsset m;
    Talking() {
        m = media("talk.mov", MediaKind::video, 10, true);
        picture = shot(m, 0, 4, std::nullopt, 0, a1);
        // The shot call hands back the picture, so its sound is fetched from A1, where it is the
        // only clip.
        sound = onTrack(p, a1)[0];
    }
};

TEST(LocalCaptionsTest, AddsAndRemovesCaptions) {
    Talking t;
    // Stands for a clip with no transcript. Adding captions then still turns the track on and
    // marks the clip, and the note says that no speech was heard.
    auto nothing = [](const MediaAsset&) { return std::optional<Transcript>(); };
    EXPECT_EQ(handled("remove the captions", t.p, {}, nothing).said, "There are no captions to remove.");
    EXPECT_EQ(handled("add captions", Edit().p).said,
              "There's no one talking to caption. Pick a clip with sound and ask again.");
    // Quoted words with "caption" are a title's words, not captions.
    const Asks quoted = asksOf("add a caption \"Hello\"", t.p);
    // Both halves are needed: the request must give a title with the quoted words and must not
    // give captions as well.
    EXPECT_FALSE(quoted.first(Ask::What::captions));
    ASSERT_TRUE(quoted.first(Ask::What::title));
    EXPECT_EQ(quoted.first(Ask::What::title)->value, "Hello");

    const auto silent = handled("add captions", t.p, {}, nothing);
    EXPECT_EQ(silent.said, "Added a caption track, but no speech was heard in that clip.");
    Project captioned = applied(silent);
    EXPECT_TRUE(captioned.captions);
    // The mark goes on the sound clip, not on its picture.
    EXPECT_EQ(captioned.clip(t.sound.id)->captioned, true);

    auto short_ = [](const MediaAsset&) {
        Transcript tr;
        // The words are 0.1 seconds apart and make a single caption.
        tr.words = {{0.5, 0.8, "hello"}, {0.9, 1.2, "there"}};
        return std::optional(tr);
    };
    EXPECT_EQ(handled("add captions", t.p, {}, short_).said,
              "Captioned what's said: 1 caption on the caption track.");

    // A correction is stored under the sound clip's id. Removing the captions must clear it along
    // with the track, or it would outlive the caption it belongs to.
    captioned.captionFixes = json::UuidMap<std::vector<CaptionFix>>{{t.sound.id, {CaptionFix{0.5, "fixed"}}}};
    const Project removed = applied(handled("remove the captions", captioned, {}, nothing));
    EXPECT_FALSE(removed.captions);
    EXPECT_FALSE(removed.captionFixes);
    // The mark is an optional, so this asks for it to be unset; one that held false would fail.
    EXPECT_FALSE(removed.clip(t.sound.id)->captioned);

    // The selected picture is free, but its sound is on the locked A1, so no clip is left that can
    // be captioned and the answer is the same as for an empty edit.
    t.lock(t.a1);
    MagicPointers ptr;
    ptr.selected = {t.picture.id};
    EXPECT_EQ(handled("add captions", t.p, ptr, nothing).said,
              "There's no one talking to caption. Pick a clip with sound and ask again.");
}

// Captions asked for what people say go only on the clips where words are heard; the clips
// heard to hold none (wind, a crowd) are named in the note, and named alone, nothing changes.
TEST(LocalCaptionsTest, OnlyClipsWithWordsHeardAreCaptioned) {
    Edit e;
    const auto talk = e.media("chef-explains.mov", MediaKind::video, 10, true);
    const auto wind = e.media("windy-cliff.mov", MediaKind::video, 10, true);
    const auto crowd = e.media("crowd-noise.mov", MediaKind::video, 10, true);
    e.shot(talk, 0, 4, std::nullopt, 0, e.a1);
    e.shot(wind, 4, 4, std::nullopt, 0, e.a1);
    e.shot(crowd, 8, 4, std::nullopt, 0, e.a1);
    const auto heard = [&](const MediaAsset& a) {
        Transcript tr;
        if (a.id == talk.id) tr.words = {{0.5, 0.8, "hello"}, {0.9, 1.2, "there"}};
        // The crowd's only words fall past the part of it in the edit.
        if (a.id == crowd.id) tr.words = {{7.0, 7.4, "hey"}};
        // The wind clip gets a transcript without words, which counts as heard and silent. Word
        // times are in the file's seconds and each shot plays 0–4 of its file, so the crowd's word
        // at 7 is never played.
        return std::optional(tr);
    };
    const auto captionedFiles = [&](const Project& p) {
        std::set<std::string> out;
        for (const Clip& c : p.clips)
            if (c.captioned.value_or(false)) out.insert(p.asset(c.assetID)->name);
        return out;
    };
    struct Case {
        std::string request, said;
        std::set<std::string> captioned;
    };
    // Whole-edit requests name the silent clips, while naming the chef alone leaves the others out
    // of the note. The names are shown without their file endings.
    const std::vector<Case> cases{
        {"subtitles for everything people say",
         "Captioned what's said: 1 caption on the caption track. No one talks in windy-cliff and crowd-noise, so they "
         "have no captions.",
         {"chef-explains.mov"}},
        {"add captions",
         "Captioned what's said: 1 caption on the caption track. No one talks in windy-cliff and crowd-noise, so they "
         "have no captions.",
         {"chef-explains.mov"}},
        {"caption the windy cliff shot",
         "No one is heard talking in windy-cliff, so Local added no captions. Pick a clip where someone talks and ask "
         "again.",
         {}},
        {"caption the chef", "Captioned what's said: 1 caption on the caption track.", {"chef-explains.mov"}},
    };
    for (const Case& c : cases) {
        const auto o = handled(c.request, e.p, {}, heard);
        EXPECT_EQ(o.said, c.said) << c.request;
        // A refusal comes without a plan, so there is nothing to apply and the set of captioned
        // files is taken as empty.
        EXPECT_EQ(o.plan ? captionedFiles(applied(o)) : std::set<std::string>{}, c.captioned) << c.request;
    }
}

}  // namespace
}  // namespace qf
