// list_media, list_looks and get_transcript over a library whose keywords,
// notes and transcripts the test puts in place.

#include "analysis/media_notes.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Checks what the library tools report when keywords, notes and transcripts are already known, so
// no analyser has to run. Each test builds a project, hands it over with setProject, plants
// results with giveTags, giveTranscript or MediaNotes::save, and compares the JSON reply. The
// planted results are held per item or per file outside the project, so a test can change what is
// known about an item and ask again without touching the project.
class LibraryTest : public ToolsTest {};

TEST_F(LibraryTest, ItemsShowTheirKeysFolderNotesAndSpeech) {
    Project p;
    MediaAsset movie = fileAsset("Footage/Day 1/beach.mov", MediaKind::video, 12.3456);
    MediaAsset song = fileAsset("Footage/song.wav", MediaKind::audio, 20);
    MediaAsset photo = fileAsset("dog.jpg", MediaKind::image);
    MediaAsset silent = fileAsset("room.wav", MediaKind::audio, 3);
    p.assets = std::vector<MediaAsset>{movie, song, photo, silent};
    p.folders = std::vector<MediaFolder>{MediaFolder{.path = dir.str("Footage")}};
    setProject(p);
    MediaNotes::save(QStringLiteral("0-3s waves; best moment 2s."), QString::fromStdString(movie.path));
    const std::string longSpeech = std::string(130, 'a');
    giveTranscript(movie, transcriptOf({{0.5, 0.9, "Hello"}, {1.0, 1.4, "there."}}));
    giveTranscript(song, transcriptOf({{0, 1, longSpeech}}));
    // An empty transcript means the file was heard and nobody spoke, which gives speech false and
    // no says. That differs from having no transcript, where both keys are missing.
    giveTranscript(silent, transcriptOf({}));

    const Json list = reply("list_media");
    ASSERT_EQ(list.size(), 4u);
    const Json& m = list[0];
    EXPECT_EQ(m["id"], movie.id.toString());
    EXPECT_EQ(m["path"], movie.path);
    // Durations are rounded to three decimals: 12.3456 becomes 12.346.
    EXPECT_EQ(m["duration"], 12.346);
    EXPECT_EQ(m["fps"], 29.97);
    EXPECT_EQ(m["has_audio"], true);
    // The path starts with the name of the registered folder itself and goes down from there.
    // dog.jpg lies outside that folder and so gets no folder key.
    EXPECT_EQ(m["folder"], "Footage / Day 1");
    EXPECT_EQ(m["notes"], "0-3s waves; best moment 2s.");
    EXPECT_EQ(m["speech"], true);
    EXPECT_EQ(m["says"], "Hello there.");
    EXPECT_EQ(list[1]["folder"], "Footage");
    // The speech is 130 letters long; the first 120 are kept and an ellipsis marks the cut.
    EXPECT_EQ(list[1]["says"], std::string(120, 'a') + "\u2026");
    EXPECT_FALSE(list[2].contains("folder"));
    EXPECT_EQ(list[3]["speech"], false);
    EXPECT_FALSE(list[3].contains("says"));
    // Base keys by kind: nine, five and six.
    Json base = list;
    // Takes out the keys that depend on notes, speech and folders, so the counts below cover just
    // those an item of that kind has regardless.
    for (Json& item : base)
        for (const char* key : {"notes", "speech", "says", "folder"}) item.erase(key);
    EXPECT_EQ(base[0].size(), 9u);
    EXPECT_EQ(base[1].size(), 5u);
    EXPECT_EQ(base[2].size(), 6u);
    // Not transcribed yet: neither key.
    store().sounds.erase(silent.id);
    EXPECT_FALSE(reply("list_media")[3].contains("speech"));
}

TEST_F(LibraryTest, TagsCarriedByMostItemsAreLeftOutOnceFourAreTagged) {
    Project p;
    std::vector<MediaAsset> items;
    for (int i = 0; i < 5; ++i) items.push_back(fileAsset("clip" + std::to_string(i) + ".mov", MediaKind::video));
    p.assets = items;
    setProject(p);
    // Three of five carry "outdoor" (common: 3 ≥ 0.6 × 5); "sky" is on two.
    giveTags(items[0], {{"outdoor", 0.9}, {"sky", 0.5}});
    giveTags(items[1], {{"outdoor", 0.9}, {"sky", 0.5}});
    giveTags(items[2], {{"outdoor", 0.9}});
    giveTags(items[3], {{"dog", 0.8}});
    giveTags(items[4], {{"cat", 0.8}});
    Json list = reply("list_media");
    EXPECT_EQ(list[0]["shows"], (Json{"sky"}));
    EXPECT_EQ(list[3]["shows"], (Json{"dog"}));

    // With only three tagged items nothing is common.
    Project few = p;
    few.assets = std::vector<MediaAsset>{items[0], items[1], items[2]};
    setProject(few);
    // All three items carry "outdoor", far above the 0.6 share, yet it stays because fewer than
    // four are tagged.
    EXPECT_EQ(reply("list_media")[0]["shows"], (Json{"outdoor", "sky"}));
    EXPECT_EQ(reply("list_media")[2]["shows"], (Json{"outdoor"}));

    // At most eight names, from the twenty most confident tags.
    std::vector<std::pair<std::string, double>> many;
    // Confidence rises with the number, from 0 for tag0 to 0.29 for tag29, so the expected list
    // runs backwards from tag29. With rich there are four tagged items and the rule for common
    // tags applies again, but each of these names is on one item of four and none is dropped.
    for (int i = 0; i < 30; ++i) many.push_back({"tag" + std::to_string(i), i / 100.0});
    MediaAsset rich = fileAsset("rich.mov", MediaKind::video);
    few.assets.push_back(rich);
    setProject(few);
    giveTags(rich, many);
    list = reply("list_media");
    EXPECT_EQ(list[3]["shows"], (Json{"tag29", "tag28", "tag27", "tag26", "tag25", "tag24", "tag23", "tag22"}));
}

TEST_F(LibraryTest, LooksAreTheEightBuiltInOnes) {
    EXPECT_EQ(reply("list_looks"), (Json{"Warm film", "Golden hour", "Film print", "Teal and orange", "Pastel",
                                         "Bleach bypass", "Mono", "Cool night"}));
}

TEST_F(LibraryTest, TranscriptSentencesPausesAndWords) {
    Project p;
    MediaAsset talk = fileAsset("talk.mov", MediaKind::video, 10);
    p.assets = std::vector<MediaAsset>{talk};
    setProject(p);
    // One run of get_transcript: words are heard as start, end and text, and sentences and pauses
    // are the lists expected back.
    struct Case {
        const char* what;
        std::vector<std::tuple<double, double, std::string>> words;
        Json sentences, pauses;
    };
    // Sentences and pauses are split by different rules. In the second case the 0.7 s from 1.9 to
    // 2.6 is a pause but leaves "then we" whole, while the 0.8 s from 0.8 to 1.6 is a pause and
    // also ends a sentence. The stretches before the first word and after the last count as well,
    // as 0 to 0.6 and 3 to 10 show. In the third case the gaps are 0.4, 0.44, 0.47 and 0.4 s, and
    // none is listed.
    const std::vector<Case> cases = {
        {"a full stop ends a sentence",
         {{0, 0.4, "Hi."}, {0.5, 0.9, "You"}, {9.0, 9.6, "ok"}},
         Json::parse(R"([{"start":0,"end":0.4,"text":"Hi."},{"start":0.5,"end":0.9,"text":"You"},
                          {"start":9,"end":9.6,"text":"ok"}])"),
         Json::parse(R"([{"start":0.9,"end":9}])")},
        {"a gap of 0.8 s ends one; 0.7 s does not",
         {{0.6, 0.8, "so"}, {1.6, 1.9, "then"}, {2.6, 3.0, "we"}},
         Json::parse(R"([{"start":0.6,"end":0.8,"text":"so"},{"start":1.6,"end":3,"text":"then we"}])"),
         Json::parse(R"([{"start":0,"end":0.6},{"start":0.8,"end":1.6},{"start":1.9,"end":2.6},{"start":3,"end":10}])")},
        {"short gaps make no pause",
         {{0.4, 1.0, "one"}, {1.44, 2.0, "two"}, {2.47, 9.6, "three"}},
         Json::parse(R"([{"start":0.4,"end":9.6,"text":"one two three"}])"),
         Json::array()},
    };
    for (const Case& c : cases) {
        giveTranscript(talk, transcriptOf(c.words));
        // The text "yes" is not the boolean true, so the reply must come without the word list.
        const Json v = reply("get_transcript", {{"asset_id", talk.id.toString()}, {"words", "yes"}});
        EXPECT_EQ(v["status"], "ready") << c.what;
        EXPECT_EQ(v["sentences"], c.sentences) << c.what;
        EXPECT_EQ(v["pauses"], c.pauses) << c.what;
        EXPECT_FALSE(v.contains("words")) << c.what;
    }
    giveTranscript(talk, transcriptOf({{0.5, 0.82, "and"}, {9.4, 9.6, "bye"}}, "en-GB"));
    const Json v = reply("get_transcript", {{"asset_id", "talk.mov"}, {"words", true}});
    EXPECT_EQ(v["words"], Json::parse(R"([[0.5,0.82,"and"],[9.4,9.6,"bye"]])"));
    EXPECT_EQ(v["language"], "en-GB");
    EXPECT_EQ(v["asset_id"], talk.id.toString());
    EXPECT_EQ(v["name"], "talk.mov");
    EXPECT_EQ(v["duration"], 10);
    EXPECT_EQ(v["times"], "Seconds in the file. A clip plays the file from its source_start.");
    // The opening 0.5 s is just long enough to be listed; the 0.4 s from 9.6 to the end at 10 is
    // not.
    EXPECT_EQ(v["pauses"], Json::parse(R"([{"start":0,"end":0.5},{"start":0.82,"end":9.4}])"));
}

TEST_F(LibraryTest, TranscriptStatuses) {
    Project p;
    MediaAsset photo = fileAsset("dog.jpg", MediaKind::image);
    MediaAsset mute = fileAsset("mute.mov", MediaKind::video);
    MediaAsset quiet = fileAsset("quiet.wav", MediaKind::audio, 4);
    MediaAsset foreign = fileAsset("foreign.wav", MediaKind::audio);
    MediaAsset broken = fileAsset("broken.wav", MediaKind::audio);
    p.assets = std::vector<MediaAsset>{photo, mute, quiet, foreign, broken};
    setProject(p);
    giveTranscript(quiet, transcriptOf({}));
    // These two get a sound but no transcript. mute.mov gets neither, which is why a video can
    // answer that it has no sound.
    for (const MediaAsset* a : {&foreign, &broken}) store().sounds[a->id] = a->path;

    const auto status = [this](const MediaAsset& a) { return reply("get_transcript", {{"asset_id", a.id.toString()}}); };
    EXPECT_EQ(status(photo), (Json{{"asset_id", photo.id.toString()}, {"status", "no_sound"}, {"note", "dog.jpg has no sound."}}));
    EXPECT_EQ(status(mute)["note"], "mute.mov has no sound.");
    // Silence is an answer of its own: the file was heard, so name and duration are given, unlike
    // in the reply for an item without sound.
    EXPECT_EQ(status(quiet), (Json{{"asset_id", quiet.id.toString()}, {"name", "quiet.wav"}, {"duration", 4},
                                   {"status", "no_speech"}, {"note", "Nobody talks in it (or only music or noise)."}}));
    // A failed file is not retried: the store answers at once.
    transcripts.set(broken.path, Transcripts::State::failed);
    EXPECT_EQ(status(broken)["note"], "Couldn't hear what's said in broken.wav.");
    EXPECT_EQ(failure("get_transcript", {{"asset_id", "nothing"}}), "No library item with id nothing. list_media has them.");
}

}  // namespace
}  // namespace qf::test
