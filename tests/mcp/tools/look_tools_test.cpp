// Framing and picture effects set by an agent through the dispatcher.

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Sends set_transform and set_effects through the dispatcher and reads the stored clip back. The
// Clip members keep the state they had when build made them, so comparing one with now() shows
// whether a call has left that clip alone.
class LookToolsTest : public ToolsTest {
protected:
    // A 10 s video on V1 with two linked sounds, a solid, a title, a 0.8 s
    // and a 1.5 s video, and a video on the locked V2.
    void build() {
        Project p;
        p.videoTracks.at(1).locked = true;
        const Uuid v1 = p.videoTracks[0].id;
        // The video and both sounds carry the same link, which is how an effect asked for on the
        // picture finds its sound.
        const Uuid link = Uuid::random();
        video = Clip{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 10, .linkID = link};
        soundA = Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .start = 0, .duration = 10, .linkID = link};
        soundB = Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .start = 0, .duration = 10, .linkID = link};
        solid = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 10, .duration = 5};
        title = Clip{.trackID = v1, .kind = ClipKind::text, .start = 15, .duration = 5};
        // Both this clip and the next are too short for the usual 2 s zoom, each in its own way:
        // 0.8 s allows 0.4 s and 1.5 s allows 0.5 s.
        shortClip = Clip{.trackID = v1, .kind = ClipKind::video, .start = 20, .duration = 0.8};
        midClip = Clip{.trackID = v1, .kind = ClipKind::video, .start = 21, .duration = 1.5};
        locked = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::video, .start = 0, .duration = 5};
        p.clips = std::vector<Clip>{video, soundA, soundB, solid, title, shortClip, midClip, locked};
        setProject(p);
    }
    // Copies the clip as stored now. It has to exist, because the lookup is dereferenced
    // unchecked.
    Clip now(const Clip& c) { return *model().project().clip(c.id); }
    // Counts the undo steps; tests compare it before and after a call to see that one call makes
    // one step.
    std::size_t steps() { return model().history().undoStack().size(); }
    // The transform after a call on `clip` with these arguments.
    std::optional<ClipTransform> transformed(const Clip& clip, Json arguments) {
        // The arguments came in by value, so adding the id here leaves the caller's table of cases
        // as it was.
        arguments["clip_id"] = clip.id.toString();
        const Json r = reply("set_transform", arguments);
        EXPECT_EQ(r.size(), 1u) << arguments;
        return now(clip).transform;
    }
    Clip affected(const Clip& clip, Json arguments) {
        arguments["clip_id"] = clip.id.toString();
        const Json r = reply("set_effects", arguments);
        // One entry is expected even where a call also changes linked clips: the reply describes
        // only the clip that was named.
        EXPECT_EQ(r.size(), 1u) << arguments;
        // Guards the index below, so a reply of the wrong size is reported as a failed check and
        // not as an error from reading an entry that isn't there.
        if (r.size() == 1) {
            EXPECT_EQ(r[0]["id"], clip.id.toString());
        }
        return now(clip);
    }

    Clip video, soundA, soundB, solid, title, shortClip, midClip, locked;
};

// ---- transform -------------------------------------------------------------------------

TEST_F(LookToolsTest, ScaleOffsetsAndTurnsAreClamped) {
    struct Case {
        Json arguments;
        ClipTransform want;
    };
    // quarterTurns is a whole number from 0 to 3 clockwise, so -90 is stored as 3 and 450 as 1.
    const auto turned = [](int turns) {
        ClipTransform t;
        t.quarterTurns = turns;
        return t;
    };
    // Scale is held to 0.05...10 and x to ±0.5. A focus_x names the point to bring to the middle,
    // so 0.9 at scale 1 gives 0.5 - 0.9 = -0.4. A scale sent as text is ignored, and with a full
    // turn of 360 beside it nothing is left to store.
    const Case cases[] = {
        {{{"scale", 20}}, ClipTransform{.scale = 10}},
        {{{"scale", 0}}, ClipTransform{.scale = 0.05}},
        {{{"scale", 2}, {"x", 7}}, ClipTransform{.scale = 2, .x = 0.5}},
        {{{"scale", 1}, {"x", 0.3}}, ClipTransform{.x = 0.3}},
        {{{"scale", 2}, {"focus_x", 1}}, ClipTransform{.scale = 2, .x = -0.5}},
        {{{"focus_x", 0.9}}, ClipTransform{.x = -0.4}},
        {{{"rotation", 90}}, turned(1)},
        {{{"rotation", -90}}, turned(3)},
        {{{"rotation", 450}}, turned(1)},
        {{{"scale", "3"}, {"rotation", 360}}, ClipTransform{}},
    };
    for (const Case& c : cases) {
        // Settings add to what is stored, so without a fresh clip the scale of one case would
        // carry over into the next.
        build();
        const auto got = transformed(video, c.arguments);
        // A default transform in the table stands for none stored. This has to come before the
        // assertion below, which requires a transform.
        if (c.want == ClipTransform{}) {
            EXPECT_FALSE(got) << c.arguments << ": the identity is stored as none";
            continue;
        }
        ASSERT_TRUE(got) << c.arguments;
        EXPECT_NEAR(got->scale, c.want.scale, 1e-9) << c.arguments;
        EXPECT_NEAR(got->x, c.want.x, 1e-9) << c.arguments;
        EXPECT_EQ(got->quarterTurns, c.want.quarterTurns) << c.arguments;
    }
    // Turns are set, not added.
    build();
    // Starting from 180, a turn that was added would end at 3 quarter turns; 1 shows that the
    // angle replaces the old one.
    transformed(video, {{"rotation", 180}});
    EXPECT_EQ(transformed(video, {{"rotation", 90}})->quarterTurns, 1);
}

TEST_F(LookToolsTest, ZoomsAndPans) {
    struct Case {
        const char* what;
        // A pointer and not a copy, because build() refills the members after this table is made
        // and the call needs the clip of the current project.
        Clip* clip;
        Json arguments;
        double scale;
        // The four times p1 to p4 in seconds from the clip's start: the zoom moves in from p1 to
        // p2, holds, and moves out from p3 to p4. Equal times mean no move, so "in" ends with p3 =
        // p4 = 10 and "out" begins with p1 = p2 = 0.
        std::array<double, 4> times;
    };
    // Without a scale the zoom goes to 2, but a given scale is kept, even 1. An "out" from 9.5 for
    // 1 s would end at 10.5, so p4 is held at 10. An "in_out" of 8 s is cut to half of the 10 s
    // clip, and the two moves meet at 5.
    const Case cases[] = {
        {"in on an unscaled clip", &video, {{"zoom", "in"}}, 2, {0, 2, 10, 10}},
        {"in on a 0.8 s clip", &shortClip, {{"zoom", "in"}}, 2, {0, 0.4, 0.8, 0.8}},
        {"in on a 1.5 s clip", &midClip, {{"zoom", "in"}}, 2, {0, 0.5, 1.5, 1.5}},
        {"in keeps a given scale", &video, {{"zoom", "in"}, {"scale", 1}}, 1, {0, 2, 10, 10}},
        {"out for a second", &video, {{"zoom", "out"}, {"zoom_seconds", 1}}, 2, {0, 0, 9, 10}},
        {"out late is held to the end", &video, {{"zoom", "out"}, {"zoom_seconds", 1}, {"zoom_start", 9.5}}, 2,
         {0, 0, 9.5, 10}},
        {"in_out at most half the clip", &video, {{"zoom", "in_out"}, {"zoom_seconds", 8}}, 2, {0, 5, 5, 10}},
    };
    for (const Case& c : cases) {
        build();
        const auto t = transformed(*c.clip, c.arguments);
        ASSERT_TRUE(t && t->zoom) << c.what;
        EXPECT_NEAR(t->scale, c.scale, 1e-9) << c.what;
        const std::array<double, 4> got{t->zoom->p1, t->zoom->p2, t->zoom->p3, t->zoom->p4};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.times[i], 1e-9) << c.what << " p" << i + 1;
        EXPECT_TRUE(t->zoom->smooth) << c.what;
        // No starting scale is stored unless one is given.
        EXPECT_FALSE(t->zoom->from) << c.what;
    }

    build();
    // Changing how a zoom eases doesn't create one, so the clip stays without a transform.
    EXPECT_FALSE(transformed(video, {{"zoom_smooth", false}})) << "no zoom to change";
    transformed(video, {{"zoom", "in"}});
    auto t = transformed(video, {{"zoom_smooth", false}, {"zoom_from", 0.01}});
    EXPECT_FALSE(t->zoom->smooth);
    // The starting scale has the same lower bound as scale itself, so 0.01 becomes 0.05.
    EXPECT_EQ(t->zoom->from, 0.05);
    // A starting scale this close to 1 counts as 1, which is the default and is stored as none.
    EXPECT_FALSE(transformed(video, {{"zoom_from", 1.00005}})->zoom->from);
    // Smoothing was switched off above, so still finding it off shows that the zoom was neither
    // removed nor made anew.
    EXPECT_FALSE(transformed(video, {{"zoom", true}})->zoom->smooth) << "a zoom that is no text is left out";
    // The transform itself remains because its scale is still 2; only the zoom goes.
    EXPECT_FALSE(transformed(video, {{"zoom", "off"}})->zoom);

    // A start offset alone pans over the whole clip, eased.
    build();
    t = transformed(video, {{"x_from", 0.2}});
    ASSERT_TRUE(t && t->xMove);
    EXPECT_DOUBLE_EQ(t->xMove->from, 0.2);
    // With no length given the pan runs to the end of the 10 s clip, unlike a move asked for by
    // name, which takes 2 s.
    EXPECT_DOUBLE_EQ(t->xMove->p2, 10);
    EXPECT_TRUE(t->xMove->smooth);
    // A length alone keeps the pan's start.
    t = transformed(video, {{"x_seconds", 3}});
    EXPECT_DOUBLE_EQ(t->xMove->p1, 0);
    EXPECT_DOUBLE_EQ(t->xMove->p2, 3);
    EXPECT_DOUBLE_EQ(t->xMove->from, 0.2);
    t = transformed(video, {{"y_move", "in"}});
    ASSERT_TRUE(t->yMove);
    // A move without a start offset begins at 0, the middle of the frame.
    EXPECT_DOUBLE_EQ(t->yMove->from, 0);
    EXPECT_DOUBLE_EQ(t->yMove->p2, 2);
    // The vertical pan is still there, so a transform remains to be read after the horizontal one
    // is taken off.
    EXPECT_FALSE(transformed(video, {{"x_move", "off"}})->xMove);
    build();
    EXPECT_FALSE(transformed(video, {{"x_seconds", 3}})) << "no pan to change";
}

TEST_F(LookToolsTest, ResetStartsAgainFromTheFittedFrame) {
    build();
    transformed(video, {{"scale", 3}, {"rotation", 90}, {"zoom", "in"}});
    // The reset is applied before the other settings of the same call, so the scale of 1.5
    // survives while the earlier turn and zoom are gone.
    const auto t = transformed(video, {{"reset", true}, {"scale", 1.5}});
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, ClipTransform{.scale = 1.5});
    EXPECT_FALSE(transformed(video, {{"reset", true}}));
}

TEST_F(LookToolsTest, TransformRefusalsChangeNothing) {
    build();
    struct Case {
        const Clip* clip;
        Json arguments;
        std::string message;
    };
    // Any rotation on a solid is refused, even 0. For a video only multiples of 90 pass: 4000
    // isn't one, though 450 is. The move words must be in lower case, and the valid scale of 2
    // sent beside "IN" must not be applied either.
    const Case cases[] = {
        {&title, {{"scale", 2}}, "Titles are placed with set_title_style."},
        {&soundA, {{"scale", 2}}, "Sound has no picture to move."},
        {&solid, {{"rotation", 0}}, "A solid color has nothing to rotate."},
        {&video, {{"rotation", 45}}, "rotation is 0, 90, 180 or 270 (clockwise)."},
        {&video, {{"rotation", 4000}}, "rotation is 0, 90, 180 or 270 (clockwise)."},
        {&video, {{"scale", 2}, {"zoom", "IN"}}, "zoom is in, in_out, out or off."},
        {&video, {{"x_move", "left"}}, "x_move is in, in_out, out or off."},
        {&video, {{"y_move", "In"}}, "y_move is in, in_out, out or off."},
        {&locked, {{"scale", 2}}, "That clip is on a locked track."},
    };
    const Project start = model().project();
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["clip_id"] = c.clip->id.toString();
        EXPECT_EQ(failure("set_transform", arguments), c.message) << arguments;
    }
    // Comparing whole projects also catches a refused call that altered some other clip.
    EXPECT_EQ(model().project(), start);

    // Three settings in one call have to make a single step, so that one undo brings the clip back
    // exactly.
    const std::size_t before = steps();
    transformed(video, {{"scale", 2}, {"zoom", "in"}, {"x_from", 0.1}});
    EXPECT_EQ(steps(), before + 1);
    model().history().undo();
    EXPECT_EQ(now(video), video);
}

// ---- effects ----------------------------------------------------------------------------

TEST_F(LookToolsTest, MasksKeysHueAndLevelsAreWorkedOutFromThePresentValues) {
    build();
    // An empty request succeeds and answers with the clip, but must not leave default effects
    // behind.
    EXPECT_EQ(affected(video, Json::object()), video) << "nothing given changes nothing";

    // One setting is enough to make a mask: it is switched on, and the rest takes defaults such as
    // a width of 0.6 and the centre at 0.5.
    Clip c = affected(video, {{"mask", Json::object({{"corners", 100}})}});
    ASSERT_TRUE(c.mask);
    EXPECT_TRUE(c.mask->on);
    EXPECT_DOUBLE_EQ(c.mask->width, 0.6);
    EXPECT_DOUBLE_EQ(c.mask->x, 0.5);
    EXPECT_DOUBLE_EQ(c.mask->corners, 100);
    // Out-of-range values are held to their bounds: width 0 to 0.02, x 5 to 2, feather 500 to 200.
    // The shadow is optional, so a given 0 has to stay distinct from none.
    c = affected(video, {{"mask", {{"width", 0}, {"x", 5}, {"feather", 500}, {"shadow", 0}}}});
    EXPECT_DOUBLE_EQ(c.mask->width, 0.02);
    EXPECT_DOUBLE_EQ(c.mask->x, 2);
    EXPECT_DOUBLE_EQ(c.mask->feather, 200);
    EXPECT_EQ(c.mask->shadow, 0.0) << "a given 0 is kept";
    EXPECT_DOUBLE_EQ(c.mask->corners, 100) << "the rest stays";
    EXPECT_TRUE(affected(video, {{"mask", true}}).mask) << "true leaves it";
    EXPECT_FALSE(affected(video, {{"mask", false}}).mask);
    // There is no mask at this point, so remove: false has to create one, just as an empty object
    // would.
    EXPECT_TRUE(affected(video, {{"mask", Json::object({{"remove", false}})}}).mask) << "an ordinary object";
    EXPECT_FALSE(affected(video, {{"mask", Json::object({{"remove", true}})}}).mask);

    c = affected(video, {{"green_screen", Json::object()}});
    EXPECT_EQ(c.greenScreen, (ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10}));
    // The screen's name is matched exactly; "Blue" isn't recognised and the key stays green.
    EXPECT_FALSE(affected(video, {{"green_screen", Json::object({{"screen", "Blue"}})}}).greenScreen->blue);
    // Threshold 120 is held to 100, and the feather keeps its stored 10 because it isn't given.
    c = affected(video, {{"green_screen", {{"screen", "blue"}, {"threshold", 120}, {"on", false}}}});
    EXPECT_EQ(c.greenScreen, (ChromaKey{.on = false, .blue = true, .threshold = 100, .feather = 10}));

    // Range names are read in any case, unlike the screen colour above.
    c = affected(video, {{"hue_saturation", {{"range", "REDS"}, {"hue", 30}}}});
    ASSERT_TRUE(c.hueSaturation);
    EXPECT_DOUBLE_EQ(c.hueSaturation->shift(HueSaturation::Range::reds).hue, 30);
    // An unknown range name falls back to the master range instead of being refused; -300 is held
    // to -100.
    c = affected(video, {{"hue_saturation", {{"range", "purples"}, {"saturation", -300}}}});
    EXPECT_DOUBLE_EQ(c.hueSaturation->shift(HueSaturation::Range::master).saturation, -100);
    // A range whose three values are all 0 changes nothing, so its entry is dropped from the map.
    c = affected(video, {{"hue_saturation", {{"range", "reds"}, {"hue", 0}, {"saturation", 0}, {"lightness", 0}}}});
    EXPECT_FALSE(c.hueSaturation->shifts.contains(HueSaturation::Range::reds));
    EXPECT_TRUE(c.hueSaturation->shifts.contains(HueSaturation::Range::master)) << "each range keeps its own";

    c = affected(video, {{"levels", Json::object({{"black", 40}})}});
    EXPECT_EQ(c.levels, (LevelsAdjust{.black = 40, .white = 255}));
    // White has to stay above black. With black at 254, a white of 10 is raised to 254 + 1 = 255.
    c = affected(video, {{"levels", {{"black", 254}, {"white", 10}}}});
    EXPECT_EQ(c.levels, (LevelsAdjust{.black = 254, .white = 255}));
    // 127.5 is halfway between black 0 and white 255, so the midtones are unchanged and stored as
    // none.
    c = affected(video, {{"levels", {{"black", 0}, {"white", 255}, {"midtones", 127.5}}}});
    EXPECT_FALSE(c.levels->midtones);
    // Black 0 and white 255 are still stored from the call before. The handle's position is turned
    // into a factor, and a value above 1 brightens.
    c = affected(video, {{"levels", Json::object({{"midtones", 60}})}});
    ASSERT_TRUE(c.levels->midtones) << "a handle nearer black brightens the midtones";
    EXPECT_GT(*c.levels->midtones, 1);
}

TEST_F(LookToolsTest, VoiceIsolationReachesTheLinkedSound) {
    build();
    const std::size_t before = steps();
    const Clip c = affected(video, {{"voice_isolation", Json::object()}});
    EXPECT_EQ(steps(), before + 1) << "picture and sound in one step";
    for (const Clip* s : {&soundA, &soundB}) EXPECT_EQ(now(*s).voiceIsolation, (VoiceIsolation{.on = true, .amount = 100}));
    // The effect is stored on the sounds alone; the video that was named carries nothing.
    EXPECT_FALSE(c.voiceIsolation);

    affected(soundA, {{"voice_isolation", Json::object({{"amount", 60}})}});
    affected(soundA, {{"voice_isolation", Json::object({{"on", false}})}});
    // Switching off keeps the amount of 60 for when it is switched on again; only false takes the
    // effect away.
    EXPECT_EQ(now(soundA).voiceIsolation, (VoiceIsolation{.on = false, .amount = 60}));
    affected(soundA, {{"voice_isolation", Json::object({{"amount", 250}})}});
    EXPECT_DOUBLE_EQ(now(soundA).voiceIsolation->amount, 100);
    // Levels alone on a sound are refused, but beside a voice_isolation that applies they are left
    // out without an error. The amount -5 is held to 0.
    affected(soundA, {{"voice_isolation", Json::object({{"amount", -5}})}, {"levels", Json::object({{"black", 30}})}});
    EXPECT_DOUBLE_EQ(now(soundA).voiceIsolation->amount, 0);
    EXPECT_FALSE(now(soundA).levels) << "picture effects are ignored on sound";
    affected(soundA, {{"voice_isolation", false}});
    EXPECT_FALSE(now(soundA).voiceIsolation);
}

TEST_F(LookToolsTest, EffectRefusalsChangeNothing) {
    build();
    struct Case {
        const Clip* clip;
        Json arguments;
        std::string message;
    };
    // A solid may have a mask, so the call with a mask and a hue fails on the hue alone, and the
    // mask must not be stored either.
    const Case cases[] = {
        {&soundA, {{"levels", Json::object({{"black", 3}})}},
         "Sound takes voice_isolation; the other effects are for pictures."},
        {&title, {{"voice_isolation", Json::object()}}, "Text has no sound to enhance."},
        {&solid, {{"voice_isolation", Json::object()}}, "Solid has no sound to enhance."},
        {&title, {{"mask", Json::object()}}, "Titles have their own outline and shadow: set_title_style."},
        {&solid, {{"green_screen", Json::object()}}, "A solid has no screen to take out."},
        {&solid, {{"mask", Json::object({{"x", 0.2}})}, {"hue_saturation", Json::object({{"hue", 3}})}},
         "Hue/Saturation is for video and photos."},
        {&solid, {{"levels", Json::object({{"black", 3}})}}, "Levels is for video and photos."},
        {&locked, {{"mask", Json::object()}}, "That clip is on a locked track."},
    };
    const Project start = model().project();
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["clip_id"] = c.clip->id.toString();
        EXPECT_EQ(failure("set_effects", arguments), c.message) << arguments;
    }
    EXPECT_EQ(model().project(), start);
    // A removal is never refused for the kind.
    EXPECT_EQ(affected(solid, {{"green_screen", false}, {"levels", Json::object({{"remove", true}})}}), solid);
}

TEST_F(LookToolsTest, DuringAMagicRunTheDraftChanges) {
    build();
    // With the draft passed in, both tools read and change its project and leave the open document
    // as it is.
    auto draft = MCPDraft::open(model().project(), &model());
    reply("set_transform", {{"clip_id", video.id.toString()}, {"scale", 2}}, draft.get());
    reply("set_effects", {{"clip_id", video.id.toString()}, {"voice_isolation", Json::object()}}, draft.get());
    // Each call adds one step to the draft, even the second, which changes two sounds.
    EXPECT_EQ(draft->steps().size(), 2u);
    EXPECT_TRUE(draft->project().clip(video.id)->transform);
    // Links are followed inside the draft as well, so the second linked sound has the effect
    // although only the video was named.
    EXPECT_TRUE(draft->project().clip(soundB.id)->voiceIsolation);
    EXPECT_EQ(now(video), video);
    EXPECT_EQ(now(soundB), soundB);
    draft->close();
}

}  // namespace
}  // namespace qf::test
