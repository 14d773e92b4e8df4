// Captions from speech through the dispatcher: which clips are captioned,
// the style, corrections by time, removal and the reply's captions.

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "speech/transcripts.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Drives set_captions through the dispatcher and checks both the answer and the project behind it.
// Each test first calls build(), which sets the project and hands over a transcript for each of
// the two files. captions() then runs the tool and returns the captions object of its reply, while
// failure() gives the text of a refusal. The derived fixture skips its tests where no speech model
// is installed. State carries over from call to call within a test, so corrections, styles and
// removals build on the captions made before them.
class CaptionToolsTest : public ToolsTest {
protected:
    // A 60 s camera file on V1 with its sound on A1 (the words below, one
    // sentence each), a title, and another take's sound on the locked A2.
    void build(int sentences = 3) {
        Project p;
        p.audioTracks.at(1).locked = true;
        talk = fileAsset("talk.mov", MediaKind::video, 200);
        other = fileAsset("other.mov", MediaKind::video, 200);
        p.assets = std::vector<MediaAsset>{talk, other};
        // Picture and sound share this link, which is why a test can name the picture and get the
        // sound captioned.
        const Uuid link = Uuid::random();
        video = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = talk.id, .start = 0,
                     .duration = 200, .linkID = link};
        sound = Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = talk.id, .start = 0,
                     .duration = 200, .linkID = link};
        title = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0, .duration = 2};
        lockedSound = Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = other.id, .start = 0,
                           .duration = 10};
        p.clips = std::vector<Clip>{video, sound, title, lockedSound};
        setProject(p);
        // "word0" said at 0…0.5, "word1" at 2…2.5 and so on.
        std::vector<std::tuple<double, double, std::string>> words;
        // Sentence i starts at 2i seconds and lasts half a second: for i = 2 that is "word2" at
        // 4…4.5. The gaps keep the sentences apart, so each becomes a caption of its own.
        for (int i = 0; i < sentences; ++i) words.emplace_back(2.0 * i, 2.0 * i + 0.5, "word" + std::to_string(i));
        giveTranscript(talk, transcriptOf(words));
        // The locked take has words too, so when it is left out the reason is its lock and not a
        // lack of speech.
        giveTranscript(other, transcriptOf({{0, 0.5, "elsewhere"}}));
    }
    // Tests compare this before and after a call, to see that an edit is a single undo step or
    // none.
    std::size_t steps() { return model().history().undoStack().size(); }
    // Without a draft the call works on the open project. After a removal the result is null,
    // which the tests check with is_null().
    Json captions(const Json& arguments = Json::object(), MCPDraft* draft = nullptr) {
        return reply("set_captions", arguments, draft)["captions"];
    }
    std::vector<std::string> texts(const Json& c) {
        std::vector<std::string> out;
        for (const Json& b : c["captions"]) out.push_back(b["text"]);
        return out;
    }

    MediaAsset talk, other;
    Clip video, sound, title, lockedSound;
};

TEST_F(CaptionToolsTest, WithoutSpeechRecognitionOnlyRemovalWorks) {
    if (Transcripts::available()) GTEST_SKIP() << "a speech model is installed";
    build();
    EXPECT_EQ(failure("set_captions"), Transcripts::kUnavailableText);
    // Removal needs no transcript, so it succeeds even here.
    EXPECT_TRUE(captions({{"remove", true}}).is_null());
}

class CaptionsWithSpeechTest : public CaptionToolsTest {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests below needn't ask again.
        if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    }
};

TEST_F(CaptionsWithSpeechTest, EveryoneTalkingIsCaptionedByDefault) {
    build();
    const std::size_t before = steps();
    const Json c = captions();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(c["clip_ids"], Json::array({sound.id.toString()})) << "not the locked take, not the picture";
    EXPECT_EQ(c["count"], 3);
    EXPECT_EQ(texts(c), (std::vector<std::string>{"word0", "word1", "word2"}));
    EXPECT_EQ(c["hidden"], false);
    EXPECT_EQ(c["size"], 64);
    EXPECT_EQ(c["position"], 0.78);
    EXPECT_EQ(c["highlight"], true);
    EXPECT_EQ(c["captions"][0]["start"], 0);

    // With captions there, a bare call changes nothing and answers with them.
    EXPECT_EQ(captions(), c);
    // The second call added no step: it only read the captions that were there.
    EXPECT_EQ(steps(), before + 1);
    model().history().undo();
    // The project had no captions before the call, so undoing that one step leaves none at all.
    EXPECT_FALSE(model().project().captions);
}

TEST_F(CaptionsWithSpeechTest, ChosenClipsAndRefusals) {
    build();
    struct Case {
        Json arguments;
        std::string message;
    };
    // The last two cases name a clip that can be captioned but carry an unusable edit: one lacks
    // its text, the other points at 6.3 s, well after the last word ended at 4.5 s.
    const Case cases[] = {
        {{{"clip_ids", {"one", "two"}}}, "clip_ids aren't clip ids from get_project."},
        {{{"clip_ids", {title.id.toString()}}}, "Those clips have no sound to caption."},
        {{{"clip_ids", {lockedSound.id.toString()}}}, "Those clips have no sound to caption."},
        {{{"clip_ids", {video.id.toString()}}, {"edit", {{{"at", 1}}}}}, "Each edit needs at (timeline seconds) and text."},
        {{{"clip_ids", {video.id.toString()}}, {"edit", {{{"at", 6.3}, {"text", "x"}}}}}, "No caption at 6.30s."},
    };
    const Project start = model().project();
    for (const Case& c : cases) EXPECT_EQ(failure("set_captions", c.arguments), c.message) << c.arguments;
    // Comparing whole projects shows that a refused edit doesn't leave behind captions for the
    // clip named in the same call.
    EXPECT_EQ(model().project(), start);

    // The picture's id captions its sound; an id that is no id is skipped.
    const Json c = captions({{"clip_ids", {"nope", video.id.toString()}}});
    EXPECT_EQ(c["clip_ids"], Json::array({sound.id.toString()}));

    // Nobody talking anywhere.
    Project p = model().project();
    // Captions left in place would be answered by a bare call, as the test above shows, and the
    // refusal would never be reached.
    p.captions.reset();
    p.clips = std::vector<Clip>{title};
    setProject(p);
    EXPECT_EQ(failure("set_captions"), "There's no one talking to caption: give clip_ids of clips with speech.");
}

TEST_F(CaptionsWithSpeechTest, StyleIsBounded) {
    build();
    Json c = captions({{"size", 10}, {"position", 0}, {"highlight", false}, {"hidden", true}});
    // Values out of range are moved to the nearest bound instead of refused: size 10 becomes 28
    // and 500 becomes 140, position 0 becomes 0.1 and 1 becomes 0.95.
    EXPECT_EQ(c["size"], 28);
    EXPECT_EQ(c["position"], 0.1);
    EXPECT_EQ(c["highlight"], false);
    EXPECT_EQ(c["hidden"], true);
    c = captions({{"size", 500}, {"position", 1}, {"hidden", "no"}});
    EXPECT_EQ(c["size"], 140);
    EXPECT_EQ(c["position"], 0.95);
    // "no" is not a boolean, so hidden keeps the true set by the call before.
    EXPECT_EQ(c["hidden"], true);
}

TEST_F(CaptionsWithSpeechTest, EditsFindTheirCaptionByTime) {
    build();
    // Times are looked up in captions that already exist, so they are made first.
    captions();
    // word2 shows from 4 s until a little after 4.5 s.
    Json c = captions({{"edit", {{{"at", 2.2}, {"text", "hello there"}}, {{"at", 5.2}, {"text", "bye"}}}}});
    // 2.2 falls within word1 at 2…2.5. 5.2 still finds word2, although its word ended at 4.5 s.
    EXPECT_EQ(texts(c), (std::vector<std::string>{"word0", "hello there", "bye"}));
    c = captions({{"edit", {{{"at", 0.1}, {"text", ""}}}}});
    EXPECT_EQ(texts(c), (std::vector<std::string>{"hello there", "bye"})) << "empty text takes the words out";
    EXPECT_EQ(failure("set_captions", {{"edit", {{{"at", 7}, {"text", "late"}}}}}), "No caption at 7.00s.");
    // A single object instead of a list is ignored.
    EXPECT_EQ(captions({{"edit", {{"at", 2.2}, {"text", "ignored"}}}}), c);
}

TEST_F(CaptionsWithSpeechTest, ALongTalkListsSixtyCaptions) {
    // The last of 75 sentences is at 148…148.5 s, still inside the 200 s clip.
    build(75);
    const Json c = captions();
    EXPECT_EQ(c["count"], 75);
    // The list stops at 60 while count gives the full number, so a reader can tell that more
    // exist.
    EXPECT_EQ(c["captions"].size(), 60u);
}

TEST_F(CaptionsWithSpeechTest, RemovalTakesCaptionsOffClipsOrAltogether) {
    build();
    captions();
    EXPECT_TRUE(captions({{"remove", true}, {"clip_ids", {video.id.toString()}}}).is_null())
        << "the last captioned clip takes the track with it";
    // The captions were just taken off, so they are asked for again before the second removal.
    captions({{"edit", Json::array()}});
    // A style sent along with remove has no effect on the answer, which is still null.
    EXPECT_TRUE(captions({{"remove", true}, {"size", 100}}).is_null());
    const Project p = model().project();
    EXPECT_FALSE(p.captions);
    // The corrections go with the captions.
    EXPECT_FALSE(p.captionFixes);
    // A clip whose flag was never set counts as not captioned.
    for (const Clip& clip : p.clips) EXPECT_FALSE(clip.captioned.value_or(false));
}

TEST_F(CaptionsWithSpeechTest, DuringAMagicRunTheDraftIsCaptioned) {
    build();
    auto draft = MCPDraft::open(model().project(), &model());
    const Json c = captions(Json::object(), draft.get());
    EXPECT_EQ(c["count"], 3);
    EXPECT_TRUE(draft->project().captions);
    // The captions exist in the draft alone; the open project is untouched by the call.
    EXPECT_FALSE(model().project().captions);
    draft->close();
}

}  // namespace
}  // namespace qf::test
