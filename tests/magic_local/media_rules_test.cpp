/*
 * Checks how a plain request picks media: which library files it names, which items show an asked
 * thing and at which seconds, which files a recipe keeps or takes out, and which audio counts as a
 * sound effect. The small builders below make assets, tags and a table-backed keyword source,
 * which the tests pass to the LocalBrain functions. The later LibraryIndex tests build a prepared
 * index over a library and hold its answers to the same rules worked out item by item. LocalBrain
 * returns assets or ids, while the index returns positions in the media list it was built from.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "magic/local/local_brain.h"
#include "model/project.h"

namespace qf {
namespace {

// Leaves the id to the default of MediaAsset. The tests key tag tables and expected sets by id, so
// they depend on two items never sharing one.
MediaAsset item(std::string name, MediaKind kind = MediaKind::video, double duration = 5) {
    return MediaAsset{.name = std::move(name), .kind = kind, .duration = duration};
}

// Times are the seconds at which the tag was seen. Tests about scores leave them empty, as only
// the moments tests read them.
SceneTags::Tag tag(std::string name, double confidence, std::vector<double> times = {}) {
    return SceneTags::Tag{std::move(name), confidence, std::move(times)};
}

// A keyword source over a fixed table, the way the media store would answer.
LocalBrain::Shows showsFrom(std::map<Uuid, SceneTags> table) {
    // The closure owns the table, so the source stays valid after the map it was built from is
    // gone.
    return [table = std::move(table)](const Uuid& id) -> std::optional<SceneTags> {
        auto it = table.find(id);
        // An id missing from the table gives no value at all, which is how a test stands for an
        // item without tags.
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

// Keeps the order of the items, so comparing the result checks the order as well as the choice.
std::vector<std::string> names(const std::vector<MediaAsset>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.name);
    return out;
}

// A name matches without its extension and in either letter case, but only as a whole word. A
// camera number also works alone: 2041 finds IMG_2041.MOV, while 204 and 20411 do not. The
// two-letter name ab is not found even when typed exactly.
TEST(MediaNamedTest, NamesAreWholeWordsOrCameraNumbers) {
    struct Case {
        std::string file;
        std::string request;
        bool named;
    };
    const std::vector<Case> cases{
        {"Beach.mov", "only the beach clips", true},
        {"Beach.mov", "beaches", false},
        {"Beach.mov", "beachball", false},
        {"ab.mov", "use ab please", false},
        {"IMG_2041.MOV", "take out img_2041", true},
        {"IMG_2041.MOV", "drop 2041", true},
        {"IMG_2041.MOV", "drop 204", false},
        {"IMG_2041.MOV", "drop 20411", false},
        {"Clip 3.mov", "remove clip 3", true},
        {"Clip 3.mov", "remove clip 31", false},
        {"a+b (1).mov", "keep a+b (1) only", true},  // names are literal text, not patterns
        {"Strand.mov", "STRAND only", true},
    };
    for (const auto& c : cases) {
        // Each request sees a library of one file, so the count found is 1 or 0 and can't be
        // blurred by another match.
        const auto found = LocalBrain::named(c.request, {item(c.file)});
        EXPECT_EQ(found.size(), c.named ? 1u : 0u) << c.file << " / " << c.request;
    }
}

TEST(MediaNamedTest, KeepsLibraryOrder) {
    const std::vector<MediaAsset> media{item("kids.mov"), item("dog.mov"), item("beach.mov")};
    // The request says beach first, yet kids.mov leads because it stands first in the library. The
    // unnamed dog.mov is skipped.
    EXPECT_EQ(names(LocalBrain::named("beach then kids", media)), (std::vector<std::string>{"kids.mov", "beach.mov"}));
}

// Items a and b both score 1 + 0.5 * 0.8 = 1.4 for dog, so both are returned. Item c has tags but
// no match, and d has no entry in the table.
TEST(MediaShownTest, BestScoresWinAndTiesStay) {
    const auto a = item("a.mov"), b = item("b.mov"), c = item("c.mov"), d = item("d.mov");
    const auto shows = showsFrom({
        {a.id, SceneTags{{tag("dog", 0.8)}}},
        {b.id, SceneTags{{tag("dog", 0.8)}}},
        {c.id, SceneTags{{tag("cat", 0.9)}}},
    });
    EXPECT_EQ(names(LocalBrain::showing({"dog"}, {a, b, c, d}, shows)), (std::vector<std::string>{"a.mov", "b.mov"}));
    EXPECT_TRUE(LocalBrain::showing({"horse"}, {a, b, c, d}, shows).empty());
    // With only d to choose from the best score is 0. That must give an empty list, not a tie of
    // every item at zero.
    EXPECT_TRUE(LocalBrain::showing({"dog"}, {d}, shows).empty());
}

// A person hit adds 1 and ignores its confidence. If 0.99 counted the way a dog's confidence does,
// the person clip would score 1.495 and beat the dog clip's 1.1.
TEST(MediaShownTest, PeopleHitsCountWithoutConfidence) {
    const auto person = item("p.mov"), none = item("n.mov"), dog = item("d.mov");
    const auto shows = showsFrom({
        {person.id, SceneTags{{tag("person", 0.99)}}},
        {dog.id, SceneTags{{tag("dog", 0.2)}}},
    });
    EXPECT_EQ(names(LocalBrain::showing({"person"}, {none, person}, shows)), (std::vector<std::string>{"p.mov"}));
    // One dog hit at 0.2 scores 1.1; one person hit scores exactly 1.
    EXPECT_EQ(names(LocalBrain::showing({"person", "dog"}, {person, dog}, shows)),
              (std::vector<std::string>{"d.mov"}));
}

// The phrase runs up to the last asked word and keeps the words in between, so dog and cat give
// one stretch of the request. The leading "show the" is dropped and the result is in lower case.
// With no asked words there is no phrase.
TEST(MediaShownTest, AskedPhrase) {
    EXPECT_EQ(LocalBrain::askedPhrase("show the little dog and the cat", {"dog", "cat"}), "little dog and the cat");
    EXPECT_EQ(LocalBrain::askedPhrase("show the little dog and the cat", {}), "");
    EXPECT_EQ(LocalBrain::askedPhrase("Show the CAT", {"cat"}), "cat");
    EXPECT_EQ(LocalBrain::askedPhrase("show 4x4 cars", {"4x4"}), "");  // phrase words hold no digits
}

TEST(MediaShownTest, MomentsOnlyForVideos) {
    const auto video = item("v.mov"), photo = item("p.jpg", MediaKind::image), sound = item("s.wav", MediaKind::audio);
    // All three assets share these tags, so only their kind can explain why the photo and the
    // sound are missing from the result.
    const SceneTags tags{{tag("dog", 0.8, {4, 1, 2}), tag("puppy", 0.7, {2, 3}), tag("cat", 0.9, {9})}};
    const auto shows = showsFrom({{video.id, tags}, {photo.id, tags}, {sound.id, tags}});
    const auto moments = LocalBrain::moments({"dog", "puppy"}, {video, photo, sound}, shows);
    ASSERT_EQ(moments.size(), 1u);
    // The times of dog (4, 1, 2) and puppy (2, 3) are merged, sorted and freed of the repeated 2.
    // The 9 belongs to cat, which was not asked for.
    EXPECT_EQ(moments.at(video.id), (std::vector<double>{1, 2, 3, 4}));
    // A video without a hit gets no entry, rather than an entry with an empty list.
    EXPECT_TRUE(LocalBrain::moments({"horse"}, {video}, shows).empty());
}

// One row of the table below. The fields from action to folder are handed to applyMedia, and the
// last three are what the recipe must then hold. Pointed, keepOnly and takeOut may only use names
// listed in named, because they are looked up there.
struct ApplyCase {
    std::string what;
    std::vector<std::string> named;
    std::string action;
    std::string request;
    std::vector<std::string> pointed;
    bool hasEdit = false;
    bool folder = false;
    std::vector<std::string> keepOnly;
    std::vector<std::string> takeOut;
    bool clearRest = false;
};

// The wording of the request can outweigh the model's action. "use IMG_2041" with the action
// remove keeps the file, as no removal word was typed. "only drop img_1" has both kinds of word,
// so there the action decides and the file is taken out.
TEST(MediaApplyTest, ActionTable) {
    const std::vector<ApplyCase> cases{
        {"keep-only phrase", {"IMG_2041.MOV"}, "unchanged", "only use IMG_2041", {}, false, false, {"IMG_2041.MOV"}, {}},
        {"also, no phrase", {"IMG_2041.MOV"}, "unchanged", "use IMG_2041 too", {}, false, false, {}, {}},
        {"model's only set aside with an edit", {"IMG_2041.MOV"}, "only", "use IMG_2041", {}, true, false, {}, {}},
        {"model's remove without a removal word", {"IMG_2041.MOV"}, "remove", "use IMG_2041", {}, false, false,
         {"IMG_2041.MOV"}, {}},
        {"plain name, no phrase", {"Beach.mov"}, "only", "make a beach video", {}, false, false, {}, {}},
        {"removal word", {"Beach.mov"}, "unchanged", "remove the beach", {}, true, false, {}, {"Beach.mov"}},
        {"both words: model decides", {"IMG_1.MOV"}, "remove", "only drop img_1", {}, false, false, {}, {"IMG_1.MOV"}},
        {"pointed, no edit", {"Beach.mov"}, "unchanged", "make a cut of @beach", {"Beach.mov"}, false, false,
         {"Beach.mov"}, {}},
        {"pointed with also", {"Beach.mov"}, "unchanged", "add beach as well", {"Beach.mov"}, false, false, {}, {}},
        {"folder keeps the pointed", {"a1.mov", "b2.mov", "c3.mov"}, "unchanged", "use the folder", {"a1.mov", "c3.mov"},
         true, true, {"a1.mov", "c3.mov"}, {}},
        {"clear the rest", {"IMG_2041.MOV"}, "unchanged", "just IMG_2041 and nothing else", {}, true, false,
         {"IMG_2041.MOV"}, {}, true},
    };
    for (const auto& c : cases) {
        std::vector<MediaAsset> named;
        std::set<Uuid> pointed;
        // Ids are made anew for each row, so expectations are written as names and turned into ids
        // through this map.
        std::map<std::string, Uuid> ids;
        for (const auto& n : c.named) {
            named.push_back(item(n));
            ids[n] = named.back().id;
        }
        // Using at() makes a misspelt name in the table throw instead of quietly shrinking the
        // set.
        for (const auto& p : c.pointed) pointed.insert(ids.at(p));
        auto idsOf = [&](const std::vector<std::string>& list) {
            std::set<Uuid> out;
            for (const auto& n : list) out.insert(ids.at(n));
            return out;
        };
        // A fresh recipe for each row keeps an earlier row's choice from leaking into the next.
        LocalRecipe recipe;
        LocalBrain::applyMedia(recipe, named, c.action, c.request, pointed, c.hasEdit, c.folder);
        EXPECT_EQ(recipe.keepOnly, idsOf(c.keepOnly)) << c.what;
        EXPECT_EQ(recipe.takeOut, idsOf(c.takeOut)) << c.what;
        // The names follow whichever list was filled. No row expects both lists, and where both
        // are empty the names must be empty too.
        EXPECT_EQ(recipe.mediaNames, c.keepOnly.empty() ? c.takeOut : c.keepOnly) << c.what;
        EXPECT_EQ(recipe.clearRest, c.clearRest) << c.what;
    }
}

// A recipe's cannotDo text that mentions a named file goes away once that file is kept, even where
// the letter case differs. When the request leads to no choice, the text must stay.
TEST(MediaApplyTest, NamedFileClearsCannotDoOnlyWhenActedOn) {
    const auto kids = item("kids.mov");
    LocalRecipe kept;
    kept.cannotDo = "use Kids.mov";
    LocalBrain::applyMedia(kept, {kids}, "unchanged", "only kids.mov", {}, false, false);
    EXPECT_EQ(kept.cannotDo, "");
    EXPECT_EQ(kept.keepOnly, std::set<Uuid>{kids.id});

    LocalRecipe untouched;
    untouched.cannotDo = "use kids.mov";
    LocalBrain::applyMedia(untouched, {kids}, "unchanged", "kids.mov please", {}, true, false);
    EXPECT_EQ(untouched.cannotDo, "use kids.mov");
    // Compares the whole recipe with a default one that differs only in cannotDo, so a change to
    // any other compared field fails as well.
    EXPECT_EQ(untouched, [] {
        LocalRecipe r;
        r.cannotDo = "use kids.mov";
        return r;
    }());
}

// Both bounds are open: 0.05 s and 10 s fall outside, while 0.06 s and 9.99 s count. The 2 s clip
// has a fitting length but is left out for being a video.
TEST(MediaSoundEffectsTest, ShortAudioOnlyWithOpenBounds) {
    Project project;
    project.assets = std::vector<MediaAsset>{
        item("ten.wav", MediaKind::audio, 10),      item("tiny.wav", MediaKind::audio, 0.05),
        item("pop.wav", MediaKind::audio, 0.06),     item("whoosh.wav", MediaKind::audio, 9.99),
        item("clip.mov", MediaKind::video, 2),       item("song.mp3", MediaKind::audio, 180),
    };
    EXPECT_EQ(names(LocalBrain::soundEffects(project)), (std::vector<std::string>{"pop.wav", "whoosh.wav"}));
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The prepared library answers exactly as the scene-keyword rule does when
// every word is compared with every item: plural and singular, stems,
// aliases, several words in one tag, people hits, and items without tags.
TEST(LibraryIndexTest, LooksUpWhatTheKeywordRuleMatches) {
    const std::vector<std::string> vocabulary{"dog",     "dogs",     "beach",   "beaches", "surfing",  "surfer",
                                              "car",     "person",   "woman",   "running", "runner",  "water",
                                              "ocean",   "sky",      "clouds",  "food",    "dinner",  "glass",
                                              "bus",     "boxes",    "building", "house",  "kid",     "sunset"};
    const std::vector<std::string> tagNames{"dog",      "beach",   "surfing", "automobile", "people",  "adult",
                                            "water body", "sky",   "food",    "glass",      "bus",     "box",
                                            "structure", "child",  "sunset",  "run",        "runner dog"};
    std::vector<MediaAsset> media;
    std::map<Uuid, SceneTags> table;
    for (int i = 0; i < 60; ++i) {
        // Every seventh item is a photo, so the moments comparison further down has items that
        // must be skipped.
        MediaAsset a = item("clip " + std::to_string(i) + ".mov", i % 7 == 3 ? MediaKind::image : MediaKind::video);
        a.id = Uuid::random();
        // Items 4, 9, 14 and so on get no table entry, which covers the case of a lookup without a
        // value.
        if (i % 5 != 4) {
            SceneTags tags;
            for (int k = 0; k < 3; ++k) {
                // Steps of 5 through 17 names give an item three different tags. Item 0 gets
                // positions 0, 5 and 10: dog, adult and bus.
                const auto& name = tagNames[(i * 7 + k * 5) % tagNames.size()];
                // Confidence runs from 0 to 0.9. The times can be out of order or repeated: item
                // 3's first tag has 3 then 1, and item 1's first tag has 1 twice. Both ways of
                // finding moments must cope with that.
                tags.tags.push_back(tag(name, 0.1 * ((i + k) % 10), {double(i % 4), double(k + 1)}));
            }
            table.emplace(a.id, tags);
        }
        media.push_back(a);
    }
    const auto shows = showsFrom(table);
    const LibraryIndex index(media, shows);
    for (std::size_t w = 0; w < vocabulary.size(); ++w) {
        // The second word is always a different one, since w * 3 + 1 never lands on w in a list of
        // 24. Word 0 pairs dog with dogs, and word 1 pairs beyond its neighbour, dogs with
        // surfing.
        const std::vector<std::string> words{vocabulary[w], vocabulary[(w * 3 + 1) % vocabulary.size()]};
        // The rule itself, item by item.
        std::vector<double> scores;
        for (const auto& a : media) {
            double score = 0;
            if (const auto t = shows(a.id))
                for (const auto& word : words) {
                    const auto hits = t->matching(word);
                    if (hits.empty()) continue;
                    // Starts at 0, so a word matched only by people or adult still earns its plain
                    // 1 point.
                    double best = 0;
                    for (const auto& h : hits)
                        if (h.name != "people" && h.name != "adult") best = std::max(best, h.confidence);
                    // Several hits for one word count once, by their best confidence. Two matched
                    // words therefore outrank one, unless that one is at full confidence and the
                    // others at zero are further apart than half a point allows.
                    score += 1 + 0.5 * best;
                }
            scores.push_back(score);
        }
        const double top = *std::max_element(scores.begin(), scores.end());
        std::vector<std::size_t> want;
        // The check on top keeps the list empty when nothing matched; without it all 60 items
        // would tie at zero. Ties are exact comparisons of doubles, so an index that added its
        // scores in another order could round a tie apart.
        for (std::size_t i = 0; top > 0 && i < media.size(); ++i)
            if (scores[i] == top) want.push_back(i);
        EXPECT_EQ(index.showing(words), want) << words[0] << " " << words[1];

        for (std::size_t i = 0; i < media.size(); ++i) {
            const auto t = shows(media[i].id);
            std::vector<std::size_t> tagsWanted;
            if (t)
                for (std::size_t k = 0; k < t->tags.size(); ++k)
                    for (const auto& h : t->matching(words[0]))
                        if (h == t->tags[k]) {
                            // Records the tag's position in the item, once, however many hits
                            // equal it. Positions come out in rising order, as the index must
                            // return them.
                            tagsWanted.push_back(k);
                            break;
                        }
            EXPECT_EQ(index.matching(i, words[0]), tagsWanted) << words[0] << " in item " << i;
        }
        std::vector<std::size_t> all(media.size());
        // The index takes positions where LocalBrain takes assets, so listing every position asks
        // both about the same library.
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        EXPECT_EQ(index.moments(words, all), LocalBrain::moments(words, media, shows));
    }
}

TEST(LibraryIndexTest, NamesFoundAsTheWholeWordRuleFindsThem) {
    std::vector<MediaAsset> media;
    for (const char* name : {"Beach.mov", "Beach, day 2.mov", "IMG_2041.MOV", "Clip 3.mov", "a+b (1).mov", "(old) cut.mp4",
                             "_intro.mov", "Straße.mov", "ab.mov"})
        media.push_back(item(name));
    // No keyword source is given, as finding names must work without any tags.
    const LibraryIndex index(media, nullptr);
    struct Case {
        std::string request;
        std::vector<std::size_t> named;
    };
    // Expected numbers are positions in the list above. "use beach, day 2 and clip 3" names
    // position 0 as well as 1, because Beach is a whole word within the longer name. STRASSE finds
    // nothing, so ß is not treated as ss.
    const std::vector<Case> cases{
        {"only the beach clips", {0}},
        {"use beach, day 2 and clip 3", {0, 1, 3}},
        {"drop 2041 and (old) cut", {2, 5}},
        {"the _intro please", {6}},
        {"STRASSE", {}},
        {"straße only", {7}},
        {"ab", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(index.named(c.request), c.named) << c.request;
}

}  // namespace
}  // namespace qf
