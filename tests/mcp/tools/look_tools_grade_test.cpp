// The colour tool through the dispatcher: every setting's bounds, looks and
// LUT files, camera Log input, the picked white balance and the refusals.

#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "editor/command_services.h"
#include "editor/document_history.h"
#include "editor/transport.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Every frame a warm grey, as a white wall in tungsten light looks.
class WarmStills final : public StillRender {
public:
    // The project is asked only for its length. Frames take the width and height of the request,
    // so a caller gets the size it asked for.
    std::optional<Built> build(const Project& project, const CompositionInputs&, int width, int height) override {
        Built b;
        b.duration = project.duration();
        // The size is captured by value because this closure lives on in the returned Built after
        // build has ended. It calls done before it returns, so no event loop is needed to get the
        // frame.
        b.frameAt = [width, height](double, std::function<void(std::optional<QImage>)> done) {
            QImage image(width, height, QImage::Format_RGB32);
            // Red above green above blue is what makes the grey warm. A neutral fill would give
            // the white balance nothing to correct, and the kelvin checks on the picked point
            // would have no result to look at.
            image.fill(QColor::fromRgbF(0.7f, 0.55f, 0.4f));
            done(image);
        };
        return b;
    }
};

// Sends set_grade calls through the dispatcher and reads the result back from the stored project.
// The Clip members stay as they were when build made them, so comparing one with now() shows
// whether a call has changed that clip.
class GradeToolTest : public ToolsTest {
protected:
    // Lays one clip of each kind end to end on the first video track: video 0 to 5 s, photo 5 to
    // 10, solid 10 to 15, title 15 to 20. Calling it again replaces both the project and the
    // members, so a test can start afresh between cases.
    void build() {
        Project p;
        p.videoTracks.at(1).locked = true;
        const Uuid v1 = p.videoTracks[0].id;
        talk = fileAsset("talk.mov", MediaKind::video);
        p.assets = std::vector<MediaAsset>{talk};
        video = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = talk.id, .start = 0, .duration = 5};
        photo = Clip{.trackID = v1, .kind = ClipKind::image, .start = 5, .duration = 5};
        // Shares the video's asset, and that is where the refusal for sound gets the name talk.mov
        // from.
        sound = Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = talk.id, .start = 0, .duration = 5};
        solid = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 10, .duration = 5};
        title = Clip{.trackID = v1, .kind = ClipKind::text, .start = 15, .duration = 5};
        title.text.string = "Hello";
        onLocked = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::video, .start = 0, .duration = 5};
        p.clips = std::vector<Clip>{video, photo, sound, solid, title, onLocked};
        setProject(p);
    }
    // Returns a copy of the stored clip. The clip has to exist, because the lookup is dereferenced
    // unchecked; the test that deletes a clip looks it up itself.
    Clip now(const Clip& c) { return *model().project().clip(c.id); }
    // Sets clip_ids to this one clip, replacing any given, and returns the clip as stored rather
    // than as the reply describes it. It is for calls that should succeed; refusals go through
    // failure().
    Clip graded(const Clip& clip, Json arguments) {
        arguments["clip_ids"] = Json::array({clip.id.toString()});
        const Json r = reply("set_grade", arguments);
        EXPECT_EQ(r.size(), 1u) << arguments;
        return now(clip);
    }
    std::string cube(const char* name, const QByteArray& text) {
        const QString path = dir.file(name);
        // The file is closed when f goes out of scope on return, so the whole text is on disk
        // before a caller hands the path to the tool.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path.toStdString();
    }

    MediaAsset talk;
    Clip video, photo, sound, solid, title, onLocked;
};

TEST_F(GradeToolTest, WhiteBalanceAndLevelsAreRoundedAndBounded) {
    struct Case {
        Json arguments;
        std::optional<double> kelvin, tint;
    };
    // Kelvin is rounded to tens and held to 2000...15000, tint to whole numbers within ±100. 6503
    // becomes 6500, the neutral value, so nothing is stored, while 6506 becomes 6510. The
    // temperature scale is uneven: 50 adds 4160 to 6500, and -80 takes off 1820. When both are
    // given, kelvin wins over temperature.
    const Case cases[] = {
        {{{"kelvin", 6503}}, std::nullopt, std::nullopt},
        {{{"kelvin", 6506}}, 6510, std::nullopt},
        {{{"kelvin", 1000}}, 2000, std::nullopt},
        {{{"kelvin", 20000}}, 15000, std::nullopt},
        {{{"tint", 0.4}}, std::nullopt, std::nullopt},
        {{{"tint", 0.5}}, std::nullopt, 1},
        {{{"tint", -130}}, std::nullopt, -100},
        {{{"temperature", 50}}, 10660, std::nullopt},
        {{{"temperature", -80}}, 4680, std::nullopt},
        {{{"temperature", 50}, {"kelvin", 3200}}, 3200, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case needs an ungraded clip. After the 20000 case, for instance, a stored 15000
        // would still be there when the tint cases expect no kelvin.
        build();
        const Clip got = graded(video, c.arguments);
        // A clip without a grade and a grade without a kelvin both count as none, so the table
        // needn't tell them apart.
        EXPECT_EQ(got.grade ? got.grade->kelvin : std::nullopt, c.kelvin) << c.arguments;
        EXPECT_EQ(got.grade ? got.grade->lightTint : std::nullopt, c.tint) << c.arguments;
    }

    // A tint alone brings a stored kelvin written by other means into bounds.
    build();
    Project p = model().project();
    ColorGrade hot;
    // Above the tool's limit of 15000, and written straight into the project because set_grade
    // itself would have held it to the limit.
    hot.kelvin = 18000;
    for (std::size_t i = 0; i < p.clips.size(); ++i)
        if (p.clips[i].id == video.id) p.clips.at(i).grade = hot;
    setProject(p);
    Clip got = graded(video, {{"tint", 20}});
    EXPECT_EQ(got.grade->kelvin, 15000.0);
    EXPECT_EQ(got.grade->lightTint, 20.0);

    // Each number out of range is held to its nearest bound: exposure 3 to 2, contrast -80 to -50,
    // the shadows and highlights levels to ±100, look_intensity 2 to 1. Saturation 10 and midtones
    // -5 are within range and must come through unchanged.
    got = graded(video, {{"exposure", 3},
                         {"contrast", -80},
                         {"saturation", 10},
                         {"shadows_level", 300},
                         {"midtones_level", -5},
                         {"highlights_level", -300},
                         {"look_intensity", 2}});
    EXPECT_DOUBLE_EQ(got.grade->exposure, 2);
    EXPECT_DOUBLE_EQ(got.grade->contrast, -50);
    EXPECT_DOUBLE_EQ(got.grade->saturation, 10);
    EXPECT_DOUBLE_EQ(got.grade->shadowsLevel, 100);
    EXPECT_DOUBLE_EQ(got.grade->midtonesLevel, -5);
    EXPECT_DOUBLE_EQ(got.grade->highlightsLevel, -100);
    EXPECT_DOUBLE_EQ(got.grade->lookIntensity, 1);
    // Switching off sets a flag beside the stored values, so the grade can be switched on again as
    // it was.
    got = graded(video, {{"enabled", false}});
    EXPECT_TRUE(got.grade->off);
    EXPECT_DOUBLE_EQ(got.grade->exposure, 2) << "switched off, not lost";
}

TEST_F(GradeToolTest, NeutralResultsStoreNoGrade) {
    build();
    // Off with no other setting changes nothing in the picture, so no grade is kept for it. The
    // same goes for a look intensity without a look.
    EXPECT_FALSE(graded(video, {{"enabled", false}}).grade);
    EXPECT_FALSE(graded(video, {{"look_intensity", 0.5}}).grade);
    // A look has to be stored first, so that the next call shows the grade being removed and not
    // merely never made. "NONE" is understood in any case, unlike the names of looks.
    graded(video, {{"look", "Mono"}});
    EXPECT_FALSE(graded(video, {{"look", "NONE"}}).grade);
}

TEST_F(GradeToolTest, LooksLutFilesAndCameraInput) {
    build();
    EXPECT_EQ(graded(video, {{"look", "Faded"}}).grade->look, "Faded");
    EXPECT_EQ(graded(photo, {{"look", "Warm film"}}).grade->look, "Warm film");

    // An identity table of 2 x 2 x 2 = 8 rows. The three bits of i are the red, green and blue of
    // a row with red changing fastest, as the .cube format orders them: i = 1 gives "1 0 0" and i
    // = 6 gives "0 1 1".
    QByteArray table = "TITLE \"two\"\nLUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i) table += QByteArray::number(i & 1) + " " + QByteArray::number((i >> 1) & 1) + " " +
                                         QByteArray::number((i >> 2) & 1) + "\n";
    // The capital extension is deliberate: a LUT path has to be recognised whatever the case of
    // its ending.
    const std::string good = cube("good.CUBE", table);
    EXPECT_EQ(graded(video, {{"look", good}}).grade->look, good);
    // A path under the home folder is stored expanded.
    const QString home = QDir::homePath();
    // Runs only where the test folder lies under the home folder, since no ~ form of the path
    // exists otherwise. With home /home/u, /home/u/t/good.CUBE is sent as ~/t/good.CUBE and must
    // be stored in full.
    if (QString::fromStdString(good).startsWith(home + "/")) {
        const std::string tilde = "~" + good.substr(static_cast<std::size_t>(home.size()));
        EXPECT_EQ(graded(photo, {{"look", tilde}}).grade->look, good);
    }
    // Size 2 calls for 8 rows and only one follows, so the header reads well but the table is
    // incomplete.
    const std::string bad = cube("bad.cube", "LUT_3D_SIZE 2\n0 0 0\n");
    const std::string missing = dir.file("missing.cube").toStdString();

    struct Case {
        Json arguments;
        std::string message;
    };
    // The names of built-in looks are matched exactly: "mono" is refused although "Mono" exists.
    // The messages are compared whole, so a change of wording in the tool has to be made here too.
    const Case cases[] = {
        {{{"look", "mono"}}, "No look called mono. list_looks has the built-in ones."},
        {{{"look", missing}}, "No file at " + missing + "."},
        {{{"look", bad}},
         "bad.cube isn't a 3D .cube LUT Quillframe can read (it needs a LUT_3D_SIZE line and that many\u00B3 rows of "
         "three numbers)."},
        {{{"input_color", "rec709"}},
         "input_color is \"default\" or one of: canonLog3, canonLog2, sonySLog3, panasonicVLog, fujiFLog2, nikonNLog."},
    };
    // Taken while the video already carries the LUT look, so the comparison after the loop also
    // shows that a refused look leaves the earlier one in place.
    const Project before = model().project();
    for (const Case& c : cases) {
        Json arguments = c.arguments;
        arguments["clip_ids"] = {video.id.toString()};
        EXPECT_EQ(failure("set_grade", arguments), c.message) << c.arguments;
    }
    EXPECT_EQ(model().project(), before);

    // The display name and the identifier are both accepted in any case, and the identifier is
    // what gets stored. "Default" clears the setting rather than being stored as a name.
    EXPECT_EQ(graded(video, {{"input_color", "Sony S-Log3"}}).inputColor, "sonySLog3");
    EXPECT_EQ(graded(video, {{"input_color", "CANONLOG2"}}).inputColor, "canonLog2");
    EXPECT_FALSE(graded(video, {{"input_color", "Default"}}).inputColor);
    // Held to the lower bound of -4. An exposure of 0 is the neutral value and is stored as none.
    EXPECT_EQ(graded(video, {{"input_exposure", -6}}).inputExposure, -4.0);
    EXPECT_FALSE(graded(video, {{"input_exposure", 0}}).inputExposure);
}

// A .cube file is read off the main thread before the clips are graded. A
// change that lands while it is read (here made at once, before the reading
// can report back) is kept: the grade goes onto the clip as it is then, and
// a clip deleted meanwhile is refused, not graded back into being.
std::function<bool(const Clip&)> is(const Uuid& id) {
    // Captures the id by value, so the predicate stays valid after the reference passed in has
    // gone.
    return [id](const Clip& c) { return c.id == id; };
}

TEST_F(GradeToolTest, AChangeLandingWhileALutFileIsReadIsKept) {
    QByteArray table = "LUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i) table += QByteArray::number(i & 1) + " " + QByteArray::number((i >> 1) & 1) + " " +
                                         QByteArray::number((i >> 2) & 1) + "\n";
    const std::string lut = cube("meanwhile.cube", table);
    struct Case {
        const char* name;
        // Takes the id as an argument because build() runs again for each case, after this table
        // has been made.
        std::function<void(Project&, const Uuid&)> meanwhile;
        bool graded;  // the LUT call then succeeds
    };
    // The three cases are a change to a field the grade doesn't touch, a change inside the grade
    // itself, and the loss of the clip. The second would expose a tool that writes back a grade
    // copied before the file was read.
    const Case cases[] = {
        {"moved", [](Project& p, const Uuid& id) { p.clips.mutateWhere(is(id), [](Clip& c) { c.start = 30; }); },
         true},
        {"exposed",
         [](Project& p, const Uuid& id) {
             p.clips.mutateWhere(is(id), [](Clip& c) {
                 ColorGrade g;
                 g.exposure = 1;
                 c.grade = g;
             });
         },
         true},
        {"deleted", [](Project& p, const Uuid& id) { p.clips.eraseIf(is(id)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        std::optional<MCPToolOutcome> outcome;
        tools->call("set_grade", {{"clip_ids", {video.id.toString()}}, {"look", lut}}, &model(), nullptr, nullptr,
                    [&](MCPToolOutcome o) { outcome = std::move(o); });
        // The answer must still be pending here. If the call finished at once, the change below
        // would come after the grade and the test would prove nothing.
        ASSERT_FALSE(outcome) << "the file is read off the main thread";
        model().mutate([&](Project& p) { c.meanwhile(p, video.id); });
        // Taken after the change and before any event is processed, so it is the state that the
        // finished call has to build on.
        const Project between = model().project();
        // The result is delivered through the event loop, so waiting without processing events
        // would never see it. The limit turns a lost answer into a failure instead of a hang.
        QDeadlineTimer deadline(60'000);
        while (!outcome && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(outcome);
        const Project after = model().project();
        if (c.graded) {
            ASSERT_FALSE(outcome->failure) << *outcome->failure;
            ASSERT_TRUE(after.clip(video.id));
            const Clip got = *after.clip(video.id);
            ASSERT_TRUE(got.grade);
            EXPECT_EQ(got.grade->look, lut);
            // Built from the changed clip with only the look replaced. In the "exposed" case the
            // exposure of 1 must survive; in the "moved" case there is no grade yet, so a default
            // one is the base.
            Clip expected = *between.clip(video.id);
            ColorGrade grade = expected.grade.value_or(ColorGrade{});
            grade.look = lut;
            expected.grade = grade;
            EXPECT_EQ(got, expected) << "the other change kept";
        } else {
            EXPECT_FALSE(after.clip(video.id)) << "the deleted clip is back";
            EXPECT_EQ(after, between);
            ASSERT_TRUE(outcome->failure) << "answered as graded: " << outcome->content.dump();
            EXPECT_EQ(*outcome->failure, "No clip with id " + video.id.toString() + ".");
        }
    }
}

TEST_F(GradeToolTest, RefusalsLeaveEveryClipAsItWas) {
    build();
    const std::string v = video.id.toString();
    struct Case {
        Json arguments;
        std::string message;
    };
    // A list of numbers counts as no clips. One unsuitable clip refuses the whole call, so the
    // video listed beside the sound must stay ungraded too. A clip's end is outside it, so
    // neutral_time 5 misses the clip from 0 to 5 s. The point with an "x" among its numbers isn't
    // refused for its form: it gets as far as the colour check.
    const Case cases[] = {
        {{{"clip_ids", {v}}}, "Nothing to change: give clip_ids and at least one setting."},
        {{{"exposure", 1}}, "Nothing to change: give clip_ids and at least one setting."},
        {{{"clip_ids", {1, 2}}, {"exposure", 1}}, "Nothing to change: give clip_ids and at least one setting."},
        {{{"clip_ids", {v, sound.id.toString()}}, {"exposure", 1}}, "talk.mov is sound; it has no color."},
        {{{"clip_ids", {solid.id.toString()}}, {"exposure", 1}},
         "Solid is a solid: its color is set with set_solid_color, not graded."},
        {{{"clip_ids", {title.id.toString()}}, {"exposure", 1}},
         "Hello is a title: its color, outline and shadow are set with set_title_style, not graded."},
        {{{"clip_ids", {"nope"}}, {"exposure", 1}}, "No clip with id nope."},
        {{{"clip_ids", {v}}, {"neutral_point", {0.5, 0.5, 0.5}}}, "neutral_point is [x, y], each 0...1."},
        {{{"clip_ids", {v}}, {"neutral_point", {0.5, 1.5}}}, "neutral_point is [x, y], each 0...1."},
        {{{"clip_ids", {v}}, {"neutral_point", {0.5, 0.5}}, {"neutral_time", 5}},
         "neutral_time has to be within the first clip."},
        // Black is no white or grey to go by.
        {{{"clip_ids", {v}}, {"neutral_point", {0.5, "x", 0.5}}, {"neutral_time", 0}},
         "There's no white or grey to go by at that point (too dark, blown out, or a colour)."},
    };
    const Project before = model().project();
    for (const Case& c : cases) EXPECT_EQ(failure("set_grade", c.arguments), c.message) << c.arguments;
    EXPECT_EQ(model().project(), before);

    // A string clip_id is taken when clip_ids is not a list of strings; a neutral_point that is no list is ignored.
    const Json r = reply("set_grade", {{"clip_ids", {1}}, {"clip_id", v}, {"exposure", 1}, {"neutral_point", "0.5"}});
    EXPECT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(now(video).grade->exposure, 1);
    // This tool does not refuse a clip on a locked track.
    EXPECT_EQ(reply("set_grade", {{"clip_ids", {onLocked.id.toString()}}, {"exposure", 1}}).size(), 1u);
}

TEST_F(GradeToolTest, SeveralClipsAreOneStepAndDraftsRefuseOnlyThePickedBalance) {
    build();
    // Only the difference in stack size matters, so whatever the setup left on the undo stack has
    // no effect.
    const std::size_t before = model().history().undoStack().size();
    const Json r = reply("set_grade", {{"clip_ids", {video.id.toString(), photo.id.toString()}},
                                       {"look", "Mono"},
                                       {"exposure", 1},
                                       {"kelvin", 3200}});
    ASSERT_EQ(r.size(), 2u);
    // The reply lists the clips in the order they were asked for.
    EXPECT_EQ(r[1]["id"], photo.id.toString());
    EXPECT_EQ(model().history().undoStack().size(), before + 1);
    EXPECT_EQ(now(photo).grade->kelvin, 3200.0);
    // A single undo must restore both clips exactly, which also shows that no other field was
    // altered along the way.
    model().history().undo();
    EXPECT_EQ(now(video), video);
    EXPECT_EQ(now(photo), photo);

    // Passing a draft to the dispatcher sends the edits to the draft's own project, while now()
    // goes on reading the open document.
    auto draft = MCPDraft::open(model().project(), &model());
    const std::string v = video.id.toString();
    EXPECT_EQ(failure("set_grade", {{"clip_ids", {v}}, {"neutral_point", {0.5, 0.5}}}, draft.get()),
              "neutral_point isn't available while making a Magic edit; set kelvin and tint.");
    // The form of the point is checked before the draft is, so an x of 2 gets the message about
    // the range even here.
    EXPECT_EQ(failure("set_grade", {{"clip_ids", {v}}, {"neutral_point", {2, 0.5}}}, draft.get()),
              "neutral_point is [x, y], each 0...1.");
    reply("set_grade", {{"clip_ids", {v}}, {"saturation", -20}}, draft.get());
    EXPECT_DOUBLE_EQ(draft->project().clip(video.id)->grade->saturation, -20);
    EXPECT_EQ(now(video), video);
    draft->close();
}

TEST_F(GradeToolTest, APickedWhiteBalanceGoesToEveryClipOfTheList) {
    build();
    auto services = std::make_shared<CommandServices>();
    services->stills = std::make_shared<WarmStills>();
    // The warm frames have to be in place before the call, since the tool takes the picture for
    // the point from these services.
    model().setCommandServices(services);
    const std::size_t before = model().history().undoStack().size();
    // The point is read at the playhead, inside the first clip; the kelvin given is not read.
    const Json r = reply("set_grade", {{"clip_ids", {video.id.toString(), photo.id.toString()}},
                                       {"neutral_point", {0.5, 0.5}},
                                       {"kelvin", 9000}});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(model().history().undoStack().size(), before + 1);
    const auto picked = now(video).grade;
    // Both parts are checked because the lines below dereference the grade and its kelvin.
    ASSERT_TRUE(picked && picked->kelvin);
    EXPECT_LT(*picked->kelvin, 6500) << "a warm grey was shot in warm light";
    EXPECT_NE(*picked->kelvin, 9000);
    // A picked kelvin is rounded to tens just as a given one is.
    EXPECT_EQ(std::fmod(*picked->kelvin, 10), 0);
    // The photo gets the values measured in the first clip, not a measurement of its own, so the
    // two must be equal.
    EXPECT_EQ(now(photo).grade->kelvin, picked->kelvin);
    EXPECT_EQ(now(photo).grade->lightTint, picked->lightTint);
}

}  // namespace
}  // namespace qf::test
