// add_title, set_title_style, add_solid and set_solid_color through the
// dispatcher on a real editor model: track choice, typed words, clamps and
// defaults of the look, fonts installed here, refusals, undo and the draft.

#include <QFontDatabase>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "mcp/tools/title_tools.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Tests that need existing clips call withClips first and load the project it returns. The three
// members then keep copies of those clips, so their ids can find the live clips after a tool has
// changed them.
class TitleTest : public ToolsTest {
protected:
    // The id must be a string that parses and names a clip in p, because both results are
    // dereferenced unchecked. Pass an id only once the reply holding it has been tested.
    Clip clipOf(const Project& p, const Json& id) { return *p.clip(*Uuid::parse(id.get<std::string>())); }
    // Reads the live model, so a clip added through a draft is not found here; look that one up in
    // the draft's own project.
    Clip clipNow(const Json& id) { return clipOf(model().project(), id); }

    // A title on V2 and a solid and a video on V1; returns the project.
    Project withClips() {
        Project p;
        title = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0, .duration = 3};
        solid = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 3};
        video = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .start = 3, .duration = 3};
        // The solid ends at 3 s, exactly where the video starts, so the two share V1 without
        // overlapping.
        p.clips.assign({title, solid, video});
        return p;
    }

    Clip title, solid, video;
};

TEST_F(TitleTest, AddTitleTypesTheTrimmedWordsOnAFreeTrackAboveV1) {
    setProject(Project());
    // Read back from the model after loading, so the later comparison is with what the model holds
    // and not with the value passed in.
    const Project before = model().project();
    const Json r = reply("add_title", {{"text", "  Hello\n"}});
    ASSERT_TRUE(r["added"].is_object());
    EXPECT_EQ(r["added"]["track"], "V2");
    EXPECT_EQ(r["added"]["start"], 0);
    EXPECT_EQ(r["added"]["end"], 3);
    const Clip made = clipNow(r["added"]["id"]);
    EXPECT_EQ(made.kind, ClipKind::text);
    EXPECT_EQ(made.text.string, "Hello");
    EXPECT_EQ(made.text.fontName, "Helvetica");
    EXPECT_EQ(made.color, (RGBA{0.16, 0.16, 0.2, 1}));
    // A title made by the tool stands alone: it points at no media and is linked to no other clip.
    EXPECT_FALSE(made.linkID || made.assetID);
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    struct Case {
        const char* what;
        Json arguments;
        double start, end;
    };
    // The rounding case at 30 frames a second: 1.234 s is 37.02 frames, which goes to frame 37, or
    // 1.2333 s. The reply gives three decimals, so 1.233 and, two seconds on, 3.233 can be
    // compared exactly.
    const Case cases[] = {
        {"a short title is 0.2 s", {{"text", "Hi"}, {"duration", 0.05}}, 0, 0.2},
        {"a negative start is 0", {{"text", "Hi"}, {"start", -4}, {"duration", 1}}, 0, 1},
        {"times round to frames", {{"text", "Hi"}, {"start", 1.234}, {"duration", 2}}, 1.233, 3.233},
        {"numbers as text count as none", {{"text", "Hi"}, {"start", "9"}, {"duration", "9"}}, 0, 3},
    };
    for (const Case& c : cases) {
        setProject(Project());
        const Json added = reply("add_title", c.arguments)["added"];
        EXPECT_EQ(added["start"], c.start) << c.what;
        EXPECT_EQ(added["end"], c.end) << c.what;
    }
}

TEST_F(TitleTest, WithEveryTrackAboveV1TakenATrackIsAdded) {
    Project p;
    // The solid covers 2 to 6 s on V2. A title at 1 s with the default 3 s runs to 4 s and
    // collides with it; V1 is empty, but a title isn't put there by default.
    p.clips.push_back(Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 2, .duration = 4});
    setProject(p);
    const Project before = model().project();

    // Outside a run the track comes at once, as its own undo step.
    Json r = reply("add_title", {{"text", "Over"}, {"start", 1}});
    EXPECT_EQ(r["added"]["track"], "V3");
    // The first undo takes back only the title, leaving three tracks and the original solid. The
    // second removes the added track.
    model().history().undo();
    EXPECT_EQ(model().project().videoTracks.size(), 3u);
    EXPECT_EQ(model().project().clips.size(), 1u);
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    // In a run the new track is the first edit of the call's one step.
    auto draft = MCPDraft::open(before, &model());
    r = reply("add_title", {{"text", "Over"}, {"start", 1}}, draft.get());
    EXPECT_EQ(r["added"]["track"], "V3");
    // One step for the whole call, in contrast to the two undo steps above. Its first edit must be
    // the track, since the title's clip needs that track's id.
    ASSERT_EQ(draft->steps().size(), 1u);
    EXPECT_EQ(draft->steps()[0].front().label(1), "Add video track");
    EXPECT_EQ(model().project(), before);
    draft->close();

    // A span that misses the clip on V2 goes there.
    setProject(p);
    // The title covers 0 to 2 s and ends just as the solid starts, and touching ends don't count
    // as a collision.
    EXPECT_EQ(reply("add_title", {{"text", "Early"}, {"start", 0}, {"duration", 2}})["added"]["track"], "V2");
}

TEST_F(TitleTest, LockedTracksAndTheTwoDefaultChoices) {
    Project p;
    p.videoTracks.at(1).locked = true;
    setProject(p);
    // A title does not skip a free locked track; a solid does, and may take V1.
    EXPECT_EQ(reply("add_title", {{"text", "Hi"}})["added"]["track"], "V2");
    // Loading p again drops the title just added, so both tracks are empty once more and only the
    // lock on V2 steers the choice.
    setProject(p);
    const Json solidView = reply("add_solid");
    // add_solid answers with an array of clips, where add_title answers with an object. The size
    // is asserted first because indexing past the end of a const array is undefined; a failed
    // reply is null and has size 0, so it stops here too.
    ASSERT_EQ(solidView.size(), 1u);
    EXPECT_EQ(solidView[0]["track"], "V1");
    setProject(p);
    // A locked track named outright is refused by both tools, whatever they do when left to choose
    // for themselves.
    EXPECT_EQ(failure("add_title", {{"text", "Hi"}, {"track", "V2"}}), "V2 is locked.");
    EXPECT_EQ(failure("add_solid", {{"track", "V2"}}), "V2 is locked.");
    EXPECT_EQ(failure("add_solid", {{"track", "A1"}}), "A1 isn't a video track (V1, V2\u2026).");
}

TEST_F(TitleTest, AddTitleRefusesWordlessTitles) {
    setProject(Project());
    const Project before = model().project();
    // The number 12 is not turned into the word "12"; it counts as no text at all. Nothing is
    // undone between cases, so the single comparison after the loop would catch a change made by
    // any of them.
    for (const Json& arguments : {Json::object(), Json{{"text", "   "}}, Json{{"text", " \n\t"}}, Json{{"text", 12}}})
        EXPECT_EQ(failure("add_title", arguments), "The title needs some text.") << arguments;
    EXPECT_EQ(model().project(), before);
}

TEST_F(TitleTest, AddSolidDefaultsAndTrackChoice) {
    Project p;
    // The video fills V1 from 0 to 2 s, so the default solid of 0 to 3 s overlaps it and has to go
    // up to V2.
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .start = 0, .duration = 2});
    setProject(p);
    const Project before = model().project();
    Json r = reply("add_solid");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["track"], "V2") << "V1 is taken over 0…3 s";
    EXPECT_EQ(r[0]["start"], 0);
    EXPECT_EQ(r[0]["end"], 3);
    Clip made = clipNow(r[0]["id"]);
    EXPECT_EQ(made.color, (RGBA{0, 0, 0, 1}));
    // A solid still carries a text record, left at its default word.
    EXPECT_EQ(made.text.string, "Text");
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    // Three things at once: the colour is accepted with spaces around it, without the # and in
    // lower case; V1 is chosen again because its video ends at 2 s; and a duration of 0 becomes
    // one frame, not the 0.2 s that is the least for a title.
    r = reply("add_solid", {{"color", " ff4a1c "}, {"start", 5}, {"duration", 0}});
    made = clipNow(r[0]["id"]);
    EXPECT_EQ(r[0]["track"], "V1");
    EXPECT_NEAR(made.duration, 1.0 / 30, 1e-9) << "one frame";
    EXPECT_EQ(MCPTools::hex(made.color), "#FF4A1C");

    // Every video track taken or locked: a new one, in the same undo step.
    Project full;
    // V1 is empty but locked, and V2 is taken up to 9 s, so the default span fits on neither.
    full.videoTracks.at(0).locked = true;
    full.clips.push_back(Clip{.trackID = full.videoTracks[1].id, .kind = ClipKind::video, .start = 0, .duration = 9});
    setProject(full);
    const Project fullBefore = model().project();
    r = reply("add_solid", {{"color", "#00FF00"}});
    EXPECT_EQ(r[0]["track"], "V3");
    // One undo removes both the solid and its new track, unlike add_title outside a run, where the
    // track is a step of its own.
    model().history().undo();
    EXPECT_EQ(model().project(), fullBefore);

    // Three-digit colours are refused. With V1 locked and V2 full this call would have needed a
    // new track, so the comparison below also shows that none was left behind.
    EXPECT_EQ(failure("add_solid", {{"color", "#FFF"}}), "Colors are hex, like #FF4A1C.");
    EXPECT_EQ(model().project(), fullBefore);
}

TEST_F(TitleTest, SetTitleStyleClampsAndStoresTheLook) {
    const Project p = withClips();
    const std::string id = title.id.toString();
    struct Case {
        const char* what;
        Json arguments;
        // Each case brings its own test of the look, so it can check just the fields it is about.
        std::function<bool(const TextStyle&)> holds;
    };
    // Outlines read as on, colour, width, and shadows as on, colour, opacity, blur, distance.
    // Whatever a case leaves out shows its default: a black outline 6 wide, or a black shadow of
    // 0.6, 14 and 5. Giving any one detail switches the effect on, and numbers out of range are
    // clamped, as blur 100 to 60 and distance -3 to 0.
    const Case cases[] = {
        {"size below 12", {{"size", 5}}, [](const TextStyle& t) { return t.size == 12; }},
        {"size above 600", {{"size", 1000}}, [](const TextStyle& t) { return t.size == 600; }},
        {"x left of the frame", {{"x", -0.2}, {"y", 0.25}}, [](const TextStyle& t) { return t.x == 0 && t.y == 0.25; }},
        {"bold off and a colour", {{"bold", false}, {"color", "#FF0000"}},
         [](const TextStyle& t) { return !t.bold && t.color == RGBA{1, 0, 0, 1}; }},
        {"an outline colour alone turns on a 6-wide outline", {{"outline_color", "#00FF00"}},
         [](const TextStyle& t) { return t.outline == TextOutline{true, {0, 1, 0, 1}, 6}; }},
        {"outline width 0 is 1", {{"outline_width", 0}},
         [](const TextStyle& t) { return t.outline == TextOutline{true, {0, 0, 0, 1}, 1}; }},
        {"outline false alone keeps a record, switched off", {{"outline", false}},
         [](const TextStyle& t) { return t.outline == TextOutline{false, {0, 0, 0, 1}, 6}; }},
        {"a shadow opacity alone turns on the default shadow", {{"shadow_opacity", 0.3}},
         [](const TextStyle& t) { return t.shadow == TextShadow{true, {0, 0, 0, 1}, 0.3, 14, 5}; }},
        {"shadow blur above 60", {{"shadow_blur", 100}, {"shadow_distance", -3}},
         [](const TextStyle& t) { return t.shadow == TextShadow{true, {0, 0, 0, 1}, 0.6, 60, 0}; }},
        {"empty words alone", {{"text", ""}}, [](const TextStyle& t) { return t.string.empty(); }},
        {"words are taken as they are", {{"text", " Two\nlines "}},
         [](const TextStyle& t) { return t.string == " Two\nlines " && t.size == 110; }},
        {"system font", {{"font", "system"}}, [](const TextStyle& t) { return t.fontName.empty(); }},
        {"System font", {{"font", "System"}}, [](const TextStyle& t) { return t.fontName.empty(); }},
        {"a blank font", {{"font", "  "}}, [](const TextStyle& t) { return t.fontName.empty(); }},
    };
    for (const Case& c : cases) {
        setProject(p);
        const Project before = model().project();
        Json arguments = c.arguments;
        // The id is added here so that the table lists only what each case changes.
        arguments["clip_id"] = id;
        const Json r = reply("set_title_style", arguments);
        ASSERT_EQ(r.size(), 1u) << c.what;
        EXPECT_EQ(r[0]["id"], id) << c.what;
        EXPECT_TRUE(c.holds(model().project().clip(title.id)->text)) << c.what;
        model().history().undo();
        EXPECT_EQ(model().project(), before) << c.what << ": one undo step";
    }

    // An outline already there keeps what isn't given.
    Project outlined = p;
    // Only the copy is edited, leaving p as withClips made it. The stored outline is red, 9 wide
    // and switched off.
    outlined.clips.mutateWhere([&](const Clip& c) { return c.id == title.id; },
                               [](Clip& c) { c.text.outline = TextOutline{false, {1, 0, 0, 1}, 9}; });
    setProject(outlined);
    reply("set_title_style", {{"clip_id", id}, {"outline_width", 12}});
    // Giving the width alone changes 9 to 12 and switches the outline on, while the red stays and
    // isn't replaced by the default black.
    EXPECT_EQ(model().project().clip(title.id)->text.outline, (TextOutline{true, {1, 0, 0, 1}, 12}));
}

TEST_F(TitleTest, FontsAreTheFamiliesInstalledHere) {
    setProject(withClips());
    QStringList families;
    // Private families are left out, so the list holds only fonts that the tool may offer by name.
    for (const QString& f : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(f)) families << f;
    // A machine may have no fonts to list, and front() on an empty list is not allowed.
    if (!families.isEmpty()) {
        const QString family = families.front();
        reply("set_title_style", {{"clip_id", title.id.toString()}, {"font", " " + family.toLower().toStdString()}});
        EXPECT_EQ(model().project().clip(title.id)->text.fontName, family.toStdString()) << "spelt as installed";
    }
    const std::string message =
        failure("set_title_style", {{"clip_id", title.id.toString()}, {"font", " No Such Face "}});
    // Only the beginning is compared, since the names that follow depend on the machine. The
    // spaces around the asked name are gone.
    EXPECT_TRUE(message.starts_with("No Such Face isn't installed on this computer. Try System")) << message;
    if (!families.isEmpty()) {
        EXPECT_NE(message.find(families.front().toStdString()), std::string::npos) << message;
    }

    struct Case {
        std::vector<std::string> installed;
        std::string message;
    };
    // With fixed lists the whole sentence can be checked. System comes first, followed by at most
    // five families: of A to G, the last two are dropped. A family itself called System is not
    // offered twice.
    const Case cases[] = {
        {{}, "Face isn't installed on this computer. Try System."},
        {{"DejaVu Sans"}, "Face isn't installed on this computer. Try System or DejaVu Sans."},
        {{"A", "B", "C", "D", "E", "F", "G"}, "Face isn't installed on this computer. Try System, A, B, C, D or E."},
        {{"System", "A"}, "Face isn't installed on this computer. Try System or A."},
    };
    for (const Case& c : cases) EXPECT_EQ(MCPTools::missingFontMessage("Face", c.installed), c.message);
}

TEST_F(TitleTest, SetTitleStyleRefusals) {
    Project p = withClips();
    Project locked = p;
    locked.videoTracks.at(1).locked = true;
    struct Case {
        const char* what;
        // Points at p or locked above, which both outlive the table.
        const Project* project;
        Json arguments;
        std::string message;
    };
    const std::string t = title.id.toString();
    // In the last case the size is the text "20", not a number, so it counts as not given and
    // leaves the call with nothing to do.
    const Case cases[] = {
        {"no clip", &p, {{"size", 20}}, "clip_id is needed (see get_project)."},
        {"a video clip", &p, {{"clip_id", video.id.toString()}, {"size", 20}}, "That clip isn't a title."},
        {"a locked title", &locked, {{"clip_id", t}, {"size", 20}}, "That clip is on a locked track."},
        {"a bad colour", &p, {{"clip_id", t}, {"shadow_color", "red"}}, "Colors are hex, like #FF4A1C."},
        {"nothing to change", &p, {{"clip_id", t}, {"size", "20"}},
         "Give at least one of text, font, size, bold, color, x, y, outline\u2026, shadow\u2026."},
    };
    for (const Case& c : cases) {
        setProject(*c.project);
        const Project before = model().project();
        EXPECT_EQ(failure("set_title_style", c.arguments), c.message) << c.what;
        EXPECT_EQ(model().project(), before) << c.what;
    }
}

TEST_F(TitleTest, SetSolidColor) {
    Project p = withClips();
    setProject(p);
    const Project before = model().project();
    const Json r = reply("set_solid_color", {{"clip_id", solid.id.toString()}, {"color", "#1a1a1a"}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(MCPTools::hex(model().project().clip(solid.id)->color), "#1A1A1A");
    model().history().undo();
    EXPECT_EQ(model().project(), before);

    // The last two cases fix the order of the checks: a title is refused for its kind before a
    // missing or malformed colour is looked at.
    const std::pair<Json, std::string> cases[] = {
        {{{"clip_id", solid.id.toString()}}, "color is needed, like #000000."},
        {{{"clip_id", solid.id.toString()}, {"color", 12}}, "color is needed, like #000000."},
        {{{"clip_id", solid.id.toString()}, {"color", "#12"}}, "Colors are hex, like #FF4A1C."},
        {{{"clip_id", title.id.toString()}}, "That clip isn't a solid."},
        {{{"clip_id", title.id.toString()}, {"color", "bad"}}, "That clip isn't a solid."},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_EQ(failure("set_solid_color", arguments), message) << arguments;
    EXPECT_EQ(model().project(), before);
}

TEST_F(TitleTest, InAMagicRunTheDraftTakesEveryChange) {
    setProject(withClips());
    const Project before = model().project();
    auto draft = MCPDraft::open(before, &model());
    reply("set_title_style", {{"clip_id", title.id.toString()}, {"text", "New words"}, {"size", 80}}, draft.get());
    reply("set_solid_color", {{"clip_id", solid.id.toString()}, {"color", "#FFFFFF"}}, draft.get());
    const Json added = reply("add_solid", {{"start", 10}}, draft.get());
    // Three calls make three steps, although the first call changes both the words and the size.
    EXPECT_EQ(draft->steps().size(), 3u);
    const Clip styled = *draft->project().clip(title.id);
    EXPECT_EQ(styled.text.string, "New words");
    EXPECT_EQ(styled.text.size, 80);
    EXPECT_EQ(draft->project().clip(solid.id)->color, (RGBA{1, 1, 1, 1}));
    // The id in the reply belongs to a clip that exists only in the draft, so it is looked up
    // there; the live model must still equal its state before the run.
    EXPECT_TRUE(draft->project().clip(*Uuid::parse(added[0]["id"].get<std::string>())));
    EXPECT_EQ(model().project(), before);
    draft->close();
}

}  // namespace
}  // namespace qf::test
