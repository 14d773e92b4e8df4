// The local run's choices and texts without a window: which library items
// and which song a request uses, the note for nothing to keep, the made-cut
// and improvement notes, the shortfall notes and the developer lines.

#include <gtest/gtest.h>

#include "../magic_planning/planning_fixtures.h"
#include "magic/show/local_run.h"

namespace qf::test {
namespace {

using namespace show::run;
using planning_test::asset;

// Third argument of choose: a predicate that answers true for an asset to be treated as offline.
// This one answers false for everything, so the whole library counts as loaded.
const auto online = [](const MediaAsset&) { return false; };

std::vector<std::string> names(const std::vector<MediaAsset>& assets) {
    std::vector<std::string> out;
    for (const MediaAsset& a : assets) out.push_back(a.name);
    return out;
}

// Puts a two-second clip on the project's first audio or first video track, by kind. Giving a
// picture clip and a sound clip the same link marks the sound as belonging to the picture, which
// choose then does not take for a song.
Clip clipOf(const Project& p, const MediaAsset& a, ClipKind kind, double start, std::optional<Uuid> link = {}) {
    const Uuid track = kind == ClipKind::audio ? p.audioTracks[0].id : p.videoTracks[0].id;
    return Clip{.trackID = track, .kind = kind, .assetID = a.id, .start = start, .duration = 2, .linkID = link};
}

TEST(LocalRunChoice, CandidatesAndSongsOfANewCut) {
    Project p;
    // The lengths sit on the limits: 0.9 s falls under the one-second floor for movies and exactly
    // 1 s passes, while the photo stays in with a length of 0. 7.9 s is just short of the eight
    // seconds a song needs, and two songs tie at 30 s. The order matters too, since the checks
    // below pick assets by index.
    p.assets = std::vector<MediaAsset>{asset("Beach.mov", MediaKind::video, 12), asset("Blink.mov", MediaKind::video, 0.9),
                asset("Pier.jpg", MediaKind::image, 0), asset("Jingle.m4a", MediaKind::audio, 7.9),
                asset("Song.m4a", MediaKind::audio, 30), asset("Other.m4a", MediaKind::audio, 30),
                asset("Dunes.mov", MediaKind::video, 1)};
    // Titles, solids and sound on the timeline are no edit to improve.
    p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::text, .start = 0, .duration = 3});
    p.clips.push_back(clipOf(p, p.assets[4], ClipKind::audio, 0));

    Choice c = choose(p, LocalRecipe::plain, online);
    EXPECT_FALSE(c.improve);
    EXPECT_EQ(names(c.candidates), (std::vector<std::string>{"Beach.mov", "Pier.jpg", "Dunes.mov"}))
        << "a movie under 1 s and sound files are never candidates";
    ASSERT_TRUE(c.song);
    EXPECT_EQ(c.song->name, "Song.m4a") << "the longest library song, the earliest of equals";
    EXPECT_FALSE(c.newSong);

    LocalRecipe off;
    off.music = LocalRecipe::Music::off;
    EXPECT_FALSE(choose(p, off, online).song) << "music off analyses no song";

    // Takes away the first movie and the song that won above, so the choice must move on to the
    // other 30-second song.
    const auto offline = [&](const MediaAsset& a) { return a.name == "Beach.mov" || a.name == "Song.m4a"; };
    c = choose(p, LocalRecipe::plain, offline);
    EXPECT_EQ(names(c.candidates), (std::vector<std::string>{"Pier.jpg", "Dunes.mov"}));
    EXPECT_EQ(c.song->name, "Other.m4a");

    // The photo is in both lists and drops out: takeOut wins over keepOnly, leaving only Beach.mov
    // of the two kept.
    LocalRecipe some;
    some.keepOnly = {p.assets[0].id, p.assets[2].id};
    some.takeOut = {p.assets[2].id};
    EXPECT_EQ(names(choose(p, some, online).candidates), (std::vector<std::string>{"Beach.mov"}));

    // The song a request names is the one, however short, while it is loaded.
    LocalRecipe named;
    named.song = p.assets[5].id;
    EXPECT_EQ(choose(p, named, online).song->name, "Other.m4a");
    named.song = p.assets[3].id;
    EXPECT_EQ(choose(p, named, online).song->name, "Jingle.m4a");
    // When the named song is offline the request does not go without music: the usual rule applies
    // again and the first of the two 30-second songs is chosen.
    EXPECT_EQ(choose(p, named, [](const MediaAsset& a) { return a.name == "Jingle.m4a"; }).song->name, "Song.m4a");

    Project shortSongs = p;
    // The higher index goes first. Erasing 4 first would move Other.m4a to 4 and Dunes.mov to 5,
    // so the second call would remove the movie and leave a 30-second song behind. As written,
    // only the 7.9-second jingle remains as sound.
    shortSongs.assets.erase(5);
    shortSongs.assets.erase(4);
    EXPECT_FALSE(choose(shortSongs, LocalRecipe::plain, online).song) << "songs under 8 s are ignored";
}

TEST(LocalRunChoice, AnEditIsImprovedUnlessTheWholeLibraryIsAsked) {
    Project p;
    p.assets = std::vector<MediaAsset>{asset("Beach.mov", MediaKind::video, 12), asset("Pier.jpg", MediaKind::image, 0),
                asset("Dunes.mov", MediaKind::video, 8), asset("Song.m4a", MediaKind::audio, 30),
                asset("Long.m4a", MediaKind::audio, 60), asset("Voice.m4a", MediaKind::audio, 90)};
    // One link for both clips. Voice.m4a is a separate asset from Beach.mov, so it is the shared
    // link, not the asset, that makes it the movie's own sound.
    const Uuid link = Uuid::random();
    p.clips.push_back(clipOf(p, p.assets[0], ClipKind::video, 0, link));
    p.clips.push_back(clipOf(p, p.assets[5], ClipKind::audio, 0, link));  // the movie's own sound: no song

    Choice c = choose(p, LocalRecipe::plain, online);
    EXPECT_TRUE(c.improve);
    EXPECT_EQ(names(c.candidates), (std::vector<std::string>{"Beach.mov"})) << "only what the edit uses";
    EXPECT_FALSE(c.song) << "no song under the edit and none asked";

    // Asking for music looks through the whole library, not just the edit. The longest item wins
    // with 90 s, even though it already serves as linked sound, and it is reported both as the
    // song and as a new one.
    LocalRecipe add;
    add.music = LocalRecipe::Music::add;
    c = choose(p, add, online);
    ASSERT_TRUE(c.newSong);
    EXPECT_EQ(c.newSong->name, "Voice.m4a");
    EXPECT_EQ(c.song->name, "Voice.m4a");

    // With a song of 8 s or more under the edit, adding music keeps it.
    p.clips.push_back(clipOf(p, p.assets[3], ClipKind::audio, 0));
    // Song.m4a stays although the library has songs of 60 and 90 s. Its clip here lasts only 2 s,
    // so the eight seconds are measured on the asset, not on the clip.
    c = choose(p, add, online);
    EXPECT_FALSE(c.newSong);
    EXPECT_EQ(c.song->name, "Song.m4a");
    EXPECT_FALSE(choose(p, add, [](const MediaAsset& a) { return a.name == "Song.m4a"; }).song)
        << "an offline song under the edit is not analysed";
    LocalRecipe off;
    off.music = LocalRecipe::Music::off;
    EXPECT_FALSE(choose(p, off, online).song);

    // Asking for the whole library sets the edit aside: improve is false, unused media become
    // candidates again, less those taken out, and the 90-second item is chosen over the song
    // already on the timeline.
    LocalRecipe whole;
    whole.wholeLibrary = true;
    whole.takeOut = {p.assets[2].id};
    c = choose(p, whole, online);
    EXPECT_FALSE(c.improve);
    EXPECT_EQ(names(c.candidates), (std::vector<std::string>{"Beach.mov", "Pier.jpg"}));
    EXPECT_EQ(c.song->name, "Voice.m4a");
}

// The sentence is built from mediaNames alone, as nothingToKeep sees no project. The flag picks
// the wording, "your Media" for false and "your edit" for true, and the number of names decides
// between "isn't" and "aren't".
TEST(LocalRunChoice, NothingToKeepNamesWhatWasAsked) {
    LocalRecipe r;
    EXPECT_FALSE(nothingToKeep(r, false)) << "nothing named: a beep, no message";
    r.keepOnly = {Uuid::random()};
    r.mediaNames = {"Beach"};
    EXPECT_EQ(nothingToKeep(r, false), "Beach isn't in your Media, so there was nothing to keep.");
    r.mediaNames = {"A", "B"};
    EXPECT_EQ(nothingToKeep(r, true), "A, B aren't in your edit, so there was nothing to keep.");
    LocalRecipe asked;
    asked.onlyAsked = true;
    EXPECT_FALSE(nothingToKeep(asked, false)) << "a request that named no file gets no sentence without a name";
}

// Builds a decision holding just assets and durations; tests set the other shot fields themselves.
// The music starts 1.5 s into its song and has no loop, which the shortfall and developer line
// checks rely on.
EditDecision decisionOf(const std::vector<std::pair<MediaAsset, double>>& shots, bool music = false) {
    EditDecision d;
    for (const auto& [a, seconds] : shots) d.shots.push_back({.asset = a, .duration = seconds});
    if (music) d.music = EditDecision::Music{.asset = asset("Song.m4a", MediaKind::audio, 30), .source = 1.5};
    return d;
}

TEST(LocalRunNotes, MadeCutNotes) {
    const MediaAsset beach = asset("Beach", MediaKind::video, 10), dunes = asset("Dunes", MediaKind::video, 10),
                     pier = asset("Pier", MediaKind::video, 10), lake = asset("Lake", MediaKind::video, 10),
                     hill = asset("Hill", MediaKind::video, 10), wood = asset("Wood", MediaKind::video, 10),
                     photo = asset("Photo", MediaKind::image, 0);
    LocalRecipe plain, asked, kept;
    asked.asked = "beach trip";
    kept.keepOnly = {beach.id};
    // A leading "the" in the request is not doubled, but the match is case-sensitive: "the lake"
    // gives "of the lake", while "The lake" gives "of the The lake".
    LocalRecipe the, The;
    the.asked = "the lake";
    The.asked = "The lake";
    struct Case {
        EditDecision decision;
        const LocalRecipe& recipe;
        const char* note;
    };
    // Lengths are rounded: 10 + 10 + 11.6 = 31.6 reads as 32. Clips count shots, so Beach used
    // twice is 2 clips from one name. A plain recipe names three sources but only counts four; one
    // with a request or kept media still names five and counts six. A photo among them turns
    // "videos" into "files".
    const Case cases[] = {
        {decisionOf({{beach, 4}}), plain, "Made a 4-second cut: 1 clip from Beach."},
        {decisionOf({{beach, 2}, {beach, 2}}), plain, "Made a 4-second cut: 2 clips from Beach."},
        {decisionOf({{beach, 10}, {dunes, 10}, {pier, 11.6}}, true), plain,
         "Made a 32-second cut: 3 clips from Beach, Dunes and Pier, cut to the beat."},
        {decisionOf({{beach, 2}, {dunes, 2}, {pier, 2}, {lake, 2}}), plain,
         "Made an 8-second cut: 4 clips from 4 videos in your Media."},
        {decisionOf({{beach, 2}, {dunes, 2}, {pier, 2}, {lake, 2}}), asked,
         "Made an 8-second cut of the beach trip: 4 clips from Beach, Dunes, Pier and Lake."},
        {decisionOf({{beach, 2}, {dunes, 2}, {pier, 2}, {lake, 2}, {hill, 2}}), kept,
         "Made a 10-second cut: 5 clips from Beach, Dunes, Pier, Lake and Hill."},
        {decisionOf({{beach, 2}, {dunes, 2}, {pier, 2}, {lake, 2}, {hill, 2}, {wood, 2}}), asked,
         "Made a 12-second cut of the beach trip: 6 clips from 6 videos in your Media."},
        {decisionOf({{beach, 2}, {dunes, 2}, {pier, 2}, {lake, 2}, {hill, 2}, {photo, 2}}), plain,
         "Made a 12-second cut: 6 clips from 6 files in your Media."},
        {decisionOf({{beach, 4}}), the, "Made a 4-second cut of the lake: 1 clip from Beach."},
        {decisionOf({{beach, 4}}), The, "Made a 4-second cut of the The lake: 1 clip from Beach."},
    };
    for (const Case& c : cases) EXPECT_EQ(madeNote(c.decision, c.decision.length(), c.recipe), c.note);
}

TEST(LocalRunNotes, ImprovementNotesShortfallsAndTheirSentence) {
    EXPECT_EQ(improvementNote(std::optional<LocalImprover::Outcome>()),
              "Your edit already looks good; nothing to change.");
    // The same outcome is reused, so the order of precedence shows: focused drops the "Improved
    // your edit" opening and capitalises the summary, and a message replaces the summary even
    // while that is still set.
    LocalImprover::Outcome o;
    o.summary = "took out the shaky shots";
    o.focused = true;
    EXPECT_EQ(improvementNote(o), "Took out the shaky shots.");
    o.focused = false;
    EXPECT_EQ(improvementNote(o), "Improved your edit: took out the shaky shots.");
    o.message = "Nothing was shaky.";
    EXPECT_EQ(improvementNote(o), "Nothing was shaky.");

    const MediaAsset a = asset("A", MediaKind::video, 30), b = asset("B", MediaKind::video, 30);
    LocalRecipe thirty;
    thirty.seconds = 30;
    // 10 + 10.2 = 20.2 s, which is reported as about 20. Against 30 s asked that is a shortfall;
    // against the 21 s asked further down only 0.8 s is lacking, so no note appears.
    const EditDecision twenty = decisionOf({{a, 10}, {b, 10.2}});
    const auto notes = shortfalls(twenty, thirty, 2);
    EXPECT_EQ(notes, std::vector<std::string>{"your Media only had enough good footage for about 20 seconds"});
    EXPECT_EQ(withNotes("Made a 20-second cut: 2 clips from A and B.", notes),
              "Made a 20-second cut: 2 clips from A and B. It couldn't do everything you asked: your Media only had "
              "enough good footage for about 20 seconds.");
    // withNotes appends its sentence with a leading space, whatever the text before it, and joins
    // several notes with semicolons.
    EXPECT_EQ(withNotes("", {"x", "y"}), " It couldn't do everything you asked: x; y.");
    EXPECT_EQ(withNotes("Done.", {}), "Done.");
    thirty.seconds = 21;
    EXPECT_TRUE(shortfalls(twenty, thirty, 2).empty()) << "within a second of the request";
    EXPECT_EQ(shortfalls(decisionOf({{a, 1.2}}), thirty, 1),
              std::vector<std::string>{"your Media only had enough good footage for about 1 second"});

    // The reason given for a cut shorter than asked is the one that held it
    // back: a 12-second song not played again ends a cut only where the
    // song ends; a cut that stops well inside it ran out of footage.
    struct Short {
        double length;
        std::optional<double> loop;
        std::string why;
    };
    const std::string song = "the song is only 12 seconds long and the cut is on its beats, so it ends with the song";
    thirty.seconds = 20;
    // The song starts at 1.5 s, so a 10.5-second cut reaches 1.5 + 10.5 = 12, its very end, and
    // the song is the reason. A 5-second cut stops at 6.5, well inside. With a loop set the song
    // can't run out, so footage is blamed for both lengths, and 10.5 rounds up to 11.
    for (const Short& c : {Short{5, {}, "your Media only had enough good footage for about 5 seconds"},
                           Short{10.5, {}, song}, Short{5, 8.0, "your Media only had enough good footage for about 5 seconds"},
                           Short{10.5, 8.0, "your Media only had enough good footage for about 11 seconds"}}) {
        EditDecision d = decisionOf({{a, c.length}}, true);
        d.music->asset.duration = 12;
        d.music->loop = c.loop;
        EXPECT_EQ(shortfalls(d, thirty, 1), std::vector<std::string>{c.why}) << c.length;
    }

    LocalRecipe every;
    every.every = true;
    every.seconds = 12;
    // Both shots come from one asset, so 2 of the 3 candidates went unused; counting shots would
    // give 1. The length is 6.6 + 6 = 12.6 s, told as 13 because it passes the 12 asked, though by
    // less than a second.
    EXPECT_EQ(shortfalls(decisionOf({{a, 6.6}, {a, 6}}), every, 3),
              (std::vector<std::string>{"2 of your clips were too short to use", "fitting every clip in made it 13 seconds"}));
}

TEST(LocalRunNotes, DeveloperLines) {
    MediaAsset beach = asset("Beach.mov", MediaKind::video, 10);
    EditDecision d = decisionOf({{beach, 2.5}, {beach, 1.5}}, true);
    d.shots[0].source = 1.25;
    d.shots[0].score = 0.875;
    d.shots[0].exposure = 0.2;
    d.shots[1].dissolve = true;
    d.shots[1].exposure = -0.1;
    MusicAnalysis m = planning_test::steadySong(30, 120, 60, 2);
    // Values are rounded for print: 3.456 becomes 3.46 and 0.875 becomes 0.88. Exposure carries
    // its sign, and the second shot shows the defaults for source and score.
    EXPECT_EQ(planLines(d, m, 3.456), "MAGIC PLAN 3.46s analysis, 2 shots, 4.00s long, title \"\"\n"
                                      "MAGIC MUSIC 120.0 bpm, 60 beats, bar phase 2, starts 1.50s\n"
                                      "MAGIC SHOT Beach.mov 1.25+2.50 score 0.88 exp +0.2\n"
                                      "MAGIC SHOT Beach.mov 0.00+1.50 score 0.00 exp -0.1 dissolve\n");
    d.title = "Summer";
    d.titleAtEnd = true;
    // The music line needs both an analysis and music in the decision. Here the analysis is
    // absent; further down the music is reset while the analysis is passed.
    const QString noSong = planLines(d, std::nullopt, 1);
    EXPECT_TRUE(noSong.startsWith("MAGIC PLAN 1.00s analysis, 2 shots, 4.00s long, title \"Summer\" at the end\n"));
    EXPECT_FALSE(noSong.contains("MAGIC MUSIC"));
    d.titleAtEnd = false;
    d.music.reset();
    const QString noMusic = planLines(d, m, 1);
    EXPECT_TRUE(noMusic.startsWith("MAGIC PLAN 1.00s analysis, 2 shots, 4.00s long, title \"Summer\" at the start\n"));
    EXPECT_FALSE(noMusic.contains("MAGIC MUSIC")) << "a song analysed but no music in the cut";

    LocalRecipe every;
    every.every = true;
    // Both shots use Beach.mov, so they count as 1 of the 3 clips.
    EXPECT_EQ(shotCountLine(d, 3, every), "MAGIC PLAN 2 shots from 1 of 3 clips, 4.0s, every=true\n");
    EXPECT_EQ(improveLine(std::nullopt, LocalRecipe::plain), "MAGIC IMPROVE nothing to change (0 edits) recipe: \n");
    // One of a kind is counted in the singular.
    const EditDecision one = decisionOf({{beach, 2.5}});
    // The word "clip" follows the total, not the number used: "1 of 3 clips" above, "1 of 1 clip"
    // here.
    EXPECT_EQ(shotCountLine(one, 1, every), "MAGIC PLAN 1 shot from 1 of 1 clip, 2.5s, every=true\n");
    EXPECT_TRUE(planLines(one, std::nullopt, 1).startsWith("MAGIC PLAN 1.00s analysis, 1 shot, 2.50s long"));
}

}  // namespace
}  // namespace qf::test
