// Where a title goes when the request names a shot in plain words: over that shot, at a place
// inside it, or on a black card of its own put in at a cut between two shots; and how fast a
// zoom moves when the request says so. On a small market edit: a talking gardener, a photo of
// vegetables, bees, a market stall and tomatoes, a song under the photo and the bees, and a
// title over the stall. A zoom said of part of a shot moves there only.

#include <gtest/gtest.h>

#include <algorithm>

#include "local_fixtures.h"

namespace qf::local_test {
namespace {

struct Market : Edit {
    Clip gardener, vegetables, bees, stall, tomatoes, song, openDay;
    Market() {
        gardener = shot(media("gardener-talk.mp4", MediaKind::video, 20, true), 0, 7, std::nullopt, 0, a1);
        vegetables = shot(media("vegetables.jpg", MediaKind::image, 0), 7, 4);
        bees = shot(media("bees.mp4", MediaKind::video, 20, true), 11, 5, std::nullopt, 0, a1);
        stall = shot(media("market-stall.mp4", MediaKind::video, 20, true), 16, 6, std::nullopt, 0, a1);
        tomatoes = shot(media("tomatoes-closeup.mp4", MediaKind::video, 20), 22, 4);
        const MediaAsset tune = media("fiddle-tune.wav", MediaKind::audio, 60, true);
        song = clip(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 7, .duration = 9});
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = 16.5, .duration = 2};
        title.text.string = "Open day";
        openDay = clip(title);
    }
};

std::vector<Clip> titlesOf(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::text) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

// A title's place read from the words: a shot named in plain words (a name's plural said as
// one, a name followed by a colon and the strap's words), a place inside a shot named, a card
// between two shots or beside one; the counter-rows keep the edit's own places, and other asks
// that say "between" or "black" stay what they were.
TEST(TitlePlaces, AShotNamedInWordsOrAPlaceInsideItOrACutIsWhereTheTitleGoes) {
    const Market e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        // Over a shot named in plain words.
        {"lower third on the bee: Ann Ross, beekeeper", "title lower third Ann Ross / beekeeper at 0:11"},
        {"write \"Fresh today\" over the vegetable photo", "title Fresh today at 0:07"},
        {"put a title saying \"Stall 4\" on the market stall", "title Stall 4 at 0:16"},
        {"add a lower third on the tomato shot saying \"Grown here\"", "title lower third Grown here at 0:22"},
        // A place inside the shot named.
        {"add the text \"Ripe\" at the end of the tomatoes", "title Ripe at the end of tomatoes-closeup.mp4"},
        {"put \"Buzz\" in the middle of @bees", "title Buzz in the middle of bees.mp4"},
        {"add a title saying \"Welcome\" halfway through the gardener clip",
         "title Welcome in the middle of gardener-talk.mp4"},
        {"put a title \"Last one\" at the start of the last shot", "title Last one at the start of tomatoes-closeup.mp4"},
        {"put \"Sold out\" towards the end of the stall", "title Sold out at the end of market-stall.mp4"},
        // How long it stays, said; a label or a name tag is a name strap over the one it names.
        {"add a title saying \"Hello\" for 5 seconds", "title Hello for 5s at the start"},
        {"put \"Welcome\" on screen for the first 4 seconds", "title Welcome for 4s at the start"},
        {"label the bee \"Ann Ross\"", "title lower third Ann Ross at 0:11"},
        {"put a name tag on the market stall: Stall 4", "title lower third Stall 4 at 0:16"},
        {"remove the label", " | unread: remove the label"},
        // A name and a role, however they are set apart, are the strap's two lines; a dash
        // after the strap's place says its words begin, as a colon does.
        {"lower third on the bee: Ann Ross - beekeeper", "title lower third Ann Ross / beekeeper at 0:11"},
        {"name the bee on screen as Ann Ross – beekeeper", "title lower third Ann Ross / beekeeper at 0:11"},
        {"lower third on the tomatoes: Bob Lee (grower)", "title lower third Bob Lee / grower at 0:22"},
        {"a lower third for the market stall - Jo Hart, stallholder", "title lower third Jo Hart / stallholder at 0:16"},
        {"Lower third Jo Hart, stallholder on the market stall", "title lower third Jo Hart / stallholder at 0:16"},
        {"lower third on the bee saying Mary-Jane Ross", "title lower third Mary-Jane Ross at 0:11"},
        {"put a title on the bees: Bees – a busy year", "title Bees – a busy year at 0:11"},
        // A title's words run on past a place inside them that names nothing of the edit, and
        // wholly once the title's place was said before them; a shot or a place of the edit
        // named after them still ends them.
        {"add a title on the bees saying Bees – a year in the hive", "title Bees – a year in the hive at 0:11"},
        {"put a title on the stall that says Life on the farm in the summer",
         "title Life on the farm in the summer at 0:16"},
        {"add a title saying Dinner with the family", "title Dinner with the family at the start"},
        {"add a caption reading Back in the day at the end", "title caption Back in the day at the end"},
        {"add a title saying Sun in the morning and make the bees faster",
         "title Sun in the morning at the start; speed =2 on bees.mp4"},
        {"add a title saying Hello on the bees", "title Hello at 0:11"},
        {"add a title saying Fresh on the tomato shot", "title Fresh at 0:22"},
        {"add a title at the start and a title saying End at the end", "title at the start; title End at the end"},
        // "Title" said as the verb, the words with a capital after the shots; "text that says".
        {"title the bees Honey Time", "title Honey Time at 0:11"},
        {"add text on the tomatoes that says Fresh", "title Fresh at 0:22"},
        {"title the bees and make them black and white", "title at 0:11; look Mono on bees.mp4"},
        // An end title said after a shot goes after it, whatever the title is called; said with
        // no shot, it is the edit's end.
        {"add an end title that says \"Thanks for coming!\" after the tomatoes",
         "title Thanks for coming! after tomatoes-closeup.mp4"},
        {"put a final title saying Bye after the tomato shot", "title Bye after tomatoes-closeup.mp4"},
        {"add a closing title saying Bye after the bees", "title Bye after bees.mp4"},
        {"add an end title saying Bye", "title Bye at the end"},
        {"add a final title saying Bye", "title Bye at the end"},
        // The edit's own places stay the edit's.
        {"add the text \"Bye\" at the end of the video", "title Bye at the end"},
        {"add a title saying \"Hi\" in the middle", "title Hi in the middle"},
        {"put \"Hi\" in the middle of the screen", "title Hi at the start"},
        // A card of its own at a cut: between two shots, however the other one is said.
        {"between the vegetable photo and the bees put a black card with the words \"Later\"",
         "title card Later between vegetables.jpg and bees.mp4"},
        {"put a title card saying \"Later\" between the bees and the vegetables",
         "title card Later between vegetables.jpg and bees.mp4"},
        {"put a title card saying \"Later\" between the vegetables and the compost heap",
         "title card Later between vegetables.jpg and bees.mp4 (\u201cthe compost heap\u201d taken as the shot after "
         "vegetables.jpg)"},
        {"between the apple orchard and the market stall put a card saying \"Noon\"",
         "title card Noon between bees.mp4 and market-stall.mp4 (\u201cthe apple orchard\u201d taken as the shot before "
         "market-stall.mp4)"},
        // Beside one shot said with a card, and on black at an end of the edit.
        {"add a black screen saying \"Meanwhile\" after the bees", "title card Meanwhile after bees.mp4"},
        {"put \"Meanwhile\" on a black card before the stall", "title card Meanwhile before market-stall.mp4"},
        {"put \"The end\" on a black card at the end", "title card The end at the end"},
        // After a shot with no card said: once that shot is over; a time after the start is a time.
        {"add a title after the bees saying \"Market\"", "title Market after bees.mp4"},
        {"put a title \"Noon\" right after the vegetable photo", "title Noon after vegetables.jpg"},
        {"add a title saying \"Hi\" following the gardener clip", "title Hi after gardener-talk.mp4"},
        {"add a title saying \"Later\" after 3 seconds", "title Later at 0:03"},
        // The words end where the place begins, however it leans ("right after", "straight
        // after"), at a time said in seconds, or where how they are lettered is said.
        {"put a title saying Later right after the bees", "title Later after bees.mp4"},
        {"add a title saying Later straight after the vegetable photo", "title Later after vegetables.jpg"},
        {"put a title reading Sweet Days at 10 seconds", "title Sweet Days at 0:10"},
        {"add a title saying Buzz at the 12 second mark", "title Buzz at 0:12"},
        {"add a title saying Fin in small text at the end", "title Fin x0.55 at the end"},
        {"add a title saying Turn right at the lights", "title Turn right at the lights at the start"},
        {"add a title saying Right after dark", "title Right after dark at the start"},
        // Finishing or closing with a title is the end; opening with one, the start.
        {"finish with a title that says Thanks for visiting!", "title Thanks for visiting! at the end"},
        {"close with a title saying Goodbye", "title Goodbye at the end"},
        {"add a title to finish that says Thanks", "title Thanks at the end"},
        {"wrap it up with a title saying See you", "title See you at the end"},
        {"open with a title saying Welcome", "title Welcome at the start"},
        // A shot said where the title goes that no name holds is asked back, no title laid.
        {"put a title over the cheering that says Well done",
         " | unread: Nothing in the edit is called \u201c"
         "cheering\u201d: which shot is the cheering?; put a title over the cheering that says Well done (no title was "
         "put in until its shot is named)"},
        {"put a title saying Later right after the sunny field",
         " | unread: Nothing in the edit is called \u201csunny field\u201d: which shot is the sunny field?; put a title "
         "saying Later after the sunny field (no title was put in until its shot is named)"},
        // Two shots that don't meet, or a card beyond the last shot: named back, nothing made.
        {"put a black card saying \"Later\" between the gardener and the bees",
         " | unread: put the card between gardener-talk.mp4 and bees.mp4 (they don't meet at a cut)"},
        {"put a card saying \"Later\" between the tomatoes and the car park",
         " | unread: put the card between tomatoes-closeup.mp4 and the car park (tomatoes-closeup.mp4 is the last "
         "shot)"},
        // Other asks that say "between" or "black" are what they were.
        {"put a crossfade between the vegetables and the bees", "transition between on vegetables.jpg bees.mp4"},
        {"make the bees black and white", "look Mono on bees.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// A place said on its own after a title's words, set apart by a comma, is where that title
// goes: over the shot it names, at a place inside it, after it, or at an end of the edit. A
// shot no name holds is asked back with no title put in; a shot said with where it goes, or
// with a verb of its own, is still a shot added.
TEST(TitlePlaces, APlaceSaidAfterTheTitlesWordsIsTheTitlesAndAddsNoShot) {
    const Market e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add a title saying Go, at the bees", "title Go at 0:11"},
        {"add a title that says Honey, on the market stall", "title Honey at 0:16"},
        {"put a caption saying Fresh, on the tomatoes", "title caption Fresh at 0:22"},
        {"add a title saying \"Buzz\", over the bees please", "title Buzz at 0:11"},
        {"put \"Welcome\", during the stall", "title Welcome at 0:16"},
        {"title: Finish, at the last shot", "title Finish at 0:22"},
        {"add a title at the last shot saying Bye", "title Bye at 0:22"},
        {"add a title saying Hi, at the end", "title Hi at the end"},
        {"add a title saying Hi, at 0:05", "title Hi at 0:05"},
        {"put a title saying Later, after the bees", "title Later after bees.mp4"},
        {"add a title saying Bye, in the middle of the stall", "title Bye in the middle of market-stall.mp4"},
        {"add a title saying Go, at the start of the video", "title Go at the start"},
        {"add a title saying Go, at the market field", "title Go at 0:16"},
        {"add a title saying Go, on the bees and make it red", "title styled colour red Go at 0:11"},
        // The place said with a verb that puts the title there ("…and put it at the end").
        {"add a title saying The End and put it at the end", "title The End at the end"},
        {"add a title saying Hello, and move it after the bees", "title Hello after bees.mp4"},
        {"add the text Bye and put it at the end", "title Bye at the end"},
        // No shot is called so: which one is asked, and no title goes anywhere on a guess.
        {"add a title saying Go, at the sunny field",
         " | unread: Nothing in the edit is called \u201csunny field\u201d: which shot is the sunny field?; add a "
         "title saying Go (no title was put in until its shot is named)"},
        // How the title looks, said after the comma, is still its look.
        {"add a title saying Hi, in red", "title styled colour red Hi at the start"},
        {"add a title saying The Hive, in big letters", "title The Hive x1.5 at the start"},
        {"add a title saying The Hive, in big letters, over the bees", "title The Hive x1.5 at 0:11"},
        {"add a title saying Go, make it large", "title Go x1.5 at the start"},
        {"add a title saying Hi, make the stall bigger", "title Hi at the start | unread: make the stall bigger"},
        {"add a title saying Hi, big day for the bees", "title Hi, big day for the bees at the start"},
        {"add a title saying Hi, at the bottom", "title styled height 0.84 Hi at the start"},
        // A place said with the title keeps it; a shot said with where it goes, or with a verb,
        // is a shot added.
        {"add a title saying Hi at the start, and the bees again at the end",
         "title Hi at the start; add count 1 at the end on bees.mp4"},
        {"add a title saying Hi, and the bees at the end", "title Hi at the start; add count 1 at the end on bees.mp4"},
        {"add a title saying Hi, then add the bees at the end",
         "title Hi at the start; add count 1 at the end on bees.mp4"},
        {"add a title on the vegetables and the bees slower", "title at 0:07; speed =0.5 on bees.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// The title made where the words put it, where the shot is now: over a short shot it lasts the
// shot, over a longer one a few seconds from its start; inside a shot at the usual length,
// never past it. The note names the shot and the times, and nothing else changes.
TEST(TitlePlaces, ATitleOverAShotLiesOverItWhereverItIs) {
    const Market e;
    struct Row {
        const char* request;
        double start, end;
        const char* said;
    };
    const std::vector<Row> rows{
        {"write \"Fresh today\" over the vegetable photo", 7, 11, "over vegetables.jpg, 0:07 to 0:11"},
        {"lower third on the gardener: Ann Ross, head gardener", 0, 5, "over gardener-talk.mp4, 0:00 to 0:05"},
        {"add the text \"Ripe\" at the end of the tomatoes", 23, 26, "at the end of tomatoes-closeup.mp4"},
        {"put \"Buzz\" in the middle of @bees", 12, 15, "in the middle of bees.mp4"},
        {"put a title \"Hi\" at the start of the stall", 16, 19, "at the start of market-stall.mp4"},
        // As long as asked: over a shot, past its end if need be, never past the picture.
        {"add a title saying \"Hello\" for 5 seconds", 0, 5, "at the start, for 5 seconds"},
        {"put the title \"Stall\" over the market stall for 2 seconds", 16, 18, "over market-stall.mp4, 0:16 to 0:18"},
        {"write \"Buzz\" over the bees for 8 seconds", 11, 19, "over bees.mp4, 0:11 to 0:19"},
        {"write \"Buzz\" over the tomatoes for 8 seconds", 22, 26, "over tomatoes-closeup.mp4, 0:22 to 0:26"},
        // After a shot: over the start of the next one, never over the shot named.
        {"add a title after the bees saying \"Market\"", 16, 19,
         "over the start of market-stall.mp4, right after bees.mp4, 0:16 to 0:19"},
        {"put a title \"Noon\" right after the vegetable photo", 11, 14, "over the start of bees.mp4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        const Project after = applied(o);
        const std::vector<Clip> written = titlesOf(after);
        ASSERT_EQ(written.size(), 2u) << o.said;
        const Clip& made = written.front().id == e.openDay.id ? written.back() : written.front();
        EXPECT_NEAR(made.start, r.start, 0.05) << o.said;
        EXPECT_NEAR(made.end(), r.end, 0.05) << o.said;
        EXPECT_NE(o.said.find(r.said), std::string::npos) << o.said;
        for (const Clip& c : e.p.clips) EXPECT_EQ(*after.clip(c.id), c) << "only the title is added";
    }
    // Slowed by the same request first, the shot is longer and the title still lies over it.
    const Project slowed = applied(handled("slow the bees down to half speed and put \"Buzz\" at the end of them", e.p));
    const Clip beesNow = *slowed.clip(e.bees.id);
    const std::vector<Clip> written = titlesOf(slowed);
    const auto buzz = std::find_if(written.begin(), written.end(), [](const Clip& c) { return c.text.string == "Buzz"; });
    ASSERT_NE(buzz, written.end());
    EXPECT_NEAR(buzz->end(), beesNow.end(), 0.05);
    EXPECT_GT(buzz->start, beesNow.start + 1);
}

// Several shots named for one title, in one list or with the words said after the last of
// them: the title lies over each of them, where each is, and the note says every place truly;
// titles that would meet a title already there go on another track. Two titles asked, or a
// title and another ask joined by "and", stay what they were.
TEST(TitlePlaces, ATitleOverSeveralShotsNamedLiesOverEachOfThem) {
    const Market e;
    struct Row {
        const char* request;
        std::vector<std::pair<double, double>> over;
        std::vector<const char*> said;
    };
    const std::vector<Row> rows{
        {"add a title over the vegetables and the tomatoes saying Fresh", {{7, 11}, {22, 26}},
         {"over vegetables.jpg, 0:07 to 0:11", "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
        {"write \"Fresh\" over the vegetable photo and the tomatoes", {{7, 11}, {22, 26}},
         {"over vegetables.jpg, 0:07 to 0:11", "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
        {"put a lower third on the gardener and the bees: Ann Ross", {{0, 5}, {11, 16}},
         {"over gardener-talk.mp4, 0:00 to 0:05", "over bees.mp4, 0:11 to 0:16"}},
        {"put a title on the bees and the stall: Honey", {{11, 16}, {16, 21}},
         {"over bees.mp4, 0:11 to 0:16", "over market-stall.mp4, 0:16 to 0:21"}},
        // A title word of two words, or the shots listed with commas, before the words.
        {"lower third on the bees and the stall saying Honey", {{11, 16}, {16, 21}},
         {"over bees.mp4, 0:11 to 0:16", "over market-stall.mp4, 0:16 to 0:21"}},
        {"a name tag on the gardener and on the bees: Ann Ross", {{0, 5}, {11, 16}},
         {"over gardener-talk.mp4, 0:00 to 0:05", "over bees.mp4, 0:11 to 0:16"}},
        {"titles on the gardener, the vegetables and the tomatoes: Market day", {{0, 5}, {7, 11}, {22, 26}},
         {"over gardener-talk.mp4, 0:00 to 0:05", "over vegetables.jpg, 0:07 to 0:11",
          "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
        // The end said among the shots is the last shot.
        {"titles on the gardener, the bees and the end: Market day", {{0, 5}, {11, 16}, {22, 26}},
         {"over gardener-talk.mp4, 0:00 to 0:05", "over bees.mp4, 0:11 to 0:16", "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
        {"a title on the vegetables and at the end saying Fresh", {{7, 11}, {22, 26}},
         {"over vegetables.jpg, 0:07 to 0:11", "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
        // "Title" as the verb, and text "that says": the words said, on each shot.
        {"title the vegetables and the tomatoes Fresh", {{7, 11}, {22, 26}},
         {"over vegetables.jpg, 0:07 to 0:11", "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
        {"add text on the vegetables and the tomatoes that says Fresh", {{7, 11}, {22, 26}},
         {"over vegetables.jpg, 0:07 to 0:11", "over tomatoes-closeup.mp4, 0:22 to 0:26"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        const Project after = applied(o);
        std::vector<Clip> made;
        for (const Clip& c : titlesOf(after))
            if (c.id != e.openDay.id) made.push_back(c);
        ASSERT_EQ(made.size(), r.over.size()) << o.said;
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_NEAR(made[i].start, r.over[i].first, 0.05) << o.said;
            EXPECT_NEAR(made[i].end(), r.over[i].second, 0.05) << o.said;
            EXPECT_EQ(made[i].text.string, made.front().text.string);
            EXPECT_NE(made[i].text.string, "Title") << "the words said are written";
        }
        for (const char* place : r.said) EXPECT_NE(o.said.find(place), std::string::npos) << o.said;
        const std::vector<Clip> all = titlesOf(after);
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (all[i].trackID == all[j].trackID) {
                    EXPECT_LE(all[i].end(), all[j].start + 1e-6) << "titles on one track never meet";
                }
        for (const Clip& c : e.p.clips) EXPECT_EQ(*after.clip(c.id), c) << "only the titles are added";
    }
    struct Read {
        const char* request;
        const char* asks;
    };
    for (const Read& r : std::vector<Read>{
             {"add a title at the start and a title saying End at the end", "title at the start; title End at the end"},
             {"add a title on the bees and make the stall black and white", "title at 0:11; look Mono on market-stall.mp4"},
             {"add a title on the bees and a title at the end saying Bye", "title at 0:11; title Bye at the end"},
             {"a lower third on the bees and the stall in black and white",
              "title lower third at 0:11; look Mono on market-stall.mp4"},
             {"put a title on the bees and add the text \"Fresh\" on the tomatoes", "title at 0:11; title Fresh at 0:22"},
             // A shot said after a title, a song or captions with what is asked of it is that
             // ask's, never a copy of the shot put in; said with where it goes, it is one.
             {"add a title on the bees and the stall slower", "title at 0:11; speed =0.5 on market-stall.mp4"},
             {"add a title on the bees and the stall a bit brighter",
              "title at 0:11; exposure +0.25 a bit on market-stall.mp4"},
             {"add a lower third on the vegetables and the bees in black and white",
              "title lower third at 0:07; look Mono on bees.mp4"},
             {"add captions and the bees faster", "captions; speed =2 on bees.mp4"},
             {"add some music and the bees in slow motion", "music add on the music; speed =0.5 on bees.mp4"},
             {"add a title at the start and the bees at the end", "title at the start; add count 1 at the end on bees.mp4"},
         })
        EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// A card between two shots is a black card of its own put in at their cut, with the words over
// it: the shots after it, with their own sound, play that much later, and what lies over them
// moves with them; the song laid under the shots before it starts where it did. Named back,
// nothing changes.
TEST(TitlePlaces, ACardBetweenTwoShotsIsPutInAtTheirCut) {
    const Market e;
    const LocalPointed::Outcome o =
        handled("between the vegetable photo and the bees put a black card with the words \"Three hours later\"", e.p);
    const Project after = applied(o);
    std::optional<Clip> card;
    for (const Clip& c : after.clips)
        if (c.kind == ClipKind::solid) card = c;
    ASSERT_TRUE(card) << o.said;
    EXPECT_EQ(card->trackID, e.v1);
    EXPECT_NEAR(card->start, 11, 1e-6);
    EXPECT_NEAR(card->duration, 3, 1e-6);
    EXPECT_EQ(card->color, (RGBA{0, 0, 0, 1}));
    const std::vector<Clip> written = titlesOf(after);
    const auto words = std::find_if(written.begin(), written.end(),
                                    [](const Clip& c) { return c.text.string == "Three hours later"; });
    ASSERT_NE(words, written.end()) << o.said;
    EXPECT_NEAR(words->start, 11, 1e-6);
    EXPECT_NEAR(words->duration, 3, 1e-6);
    EXPECT_NE(words->trackID, e.v1);
    // Before the cut nothing moves; from it on, every shot and its sound plays 3 seconds later.
    for (const Clip& c : e.p.clips) {
        const Clip now = *after.clip(c.id);
        const bool later = c.id != e.song.id && c.start >= 11 - 1e-6;
        EXPECT_NEAR(now.start, c.start + (later ? 3 : 0), 1e-6) << after.name(c);
        if (c.id != e.song.id) {
            EXPECT_NEAR(now.duration, c.duration, 1e-6) << after.name(c);
        }
    }
    EXPECT_NE(o.said.find("black card"), std::string::npos) << o.said;
    EXPECT_NE(o.said.find("between vegetables.jpg and bees.mp4"), std::string::npos) << o.said;
    EXPECT_NE(o.said.find("3 shots after it now play 3 seconds later"), std::string::npos) << o.said;

    // A card as long as asked.
    const Project timed = applied(handled("put a black card saying \"Later\" after the bees for 2 seconds", e.p));
    const auto shortCard = std::find_if(timed.clips.begin(), timed.clips.end(),
                                        [](const Clip& c) { return c.kind == ClipKind::solid; });
    ASSERT_NE(shortCard, timed.clips.end());
    EXPECT_NEAR(shortCard->start, 16, 1e-6);
    EXPECT_NEAR(shortCard->duration, 2, 1e-6);
    EXPECT_NEAR(timed.clip(e.stall.id)->start, 18, 1e-6);

    // Between two shots that don't meet: said, and nothing changes.
    const Asks apart = asksOf("put a black card saying \"Later\" between the gardener and the bees", e.p);
    EXPECT_TRUE(apart.empty());
    EXPECT_FALSE(apart.unread.empty());
}

// How fast a zoom moves, as said: slowly over the whole shot by a gentle amount, quickly in a
// quarter of a second, otherwise the usual rise; the note says which.
TEST(ZoomTempo, ASlowZoomSpansTheShotAndAQuickOneIsThereAtOnce) {
    const Market e;
    struct Row {
        const char* request;
        Uuid shot;
        double scale;
        std::array<double, 4> times;  // p1…p4
        const char* said;             // in the note; "" says nothing of how fast
    };
    const std::vector<Row> rows{
        {"give @vegetables a slow zoom in", e.vegetables.id, 1.2, {0, 4, 4, 4}, "slowly, over the shot's whole 4 seconds"},
        {"zoom in gradually on the market stall a bit", e.stall.id, 1.1, {0, 6, 6, 6}, "slowly"},
        {"slow zoom out of the tomatoes", e.tomatoes.id, 1.2, {0, 0, 0, 4}, "slowly"},
        {"ken burns on the vegetable photo", e.vegetables.id, 1.2, {0, 4, 4, 4}, "slowly"},
        {"punch in on the gardener", e.gardener.id, 2, {0, 0.25, 7, 7}, "quickly"},
        {"the zoom on the bees is too slow", e.bees.id, 2, {0, 0.25, 5, 5}, "quickly"},
        {"zoom into the market stall", e.stall.id, 2, {0, 1.5, 6, 6}, ""},
        // In and then out, said as two moves: one move in and back out of the shot named.
        {"zoom in slowly then out on the bees", e.bees.id, 1.2, {0, 2.5, 2.5, 5}, "in over the first half"},
        {"slowly zoom in on the vegetable photo and then back out", e.vegetables.id, 1.2, {0, 2, 2, 4},
         "in over the first half"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        const Clip z = *applied(o).clip(r.shot);
        ASSERT_TRUE(z.transform && z.transform->zoom) << o.said;
        EXPECT_NEAR(z.transform->scale, r.scale, 1e-9) << o.said;
        const ZoomMove& m = *z.transform->zoom;
        EXPECT_EQ((std::array<double, 4>{m.p1, m.p2, m.p3, m.p4}), r.times) << o.said;
        if (*r.said) {
            EXPECT_NE(o.said.find(r.said), std::string::npos) << o.said;
        } else {
            EXPECT_EQ(o.said.find("slowly"), std::string::npos) << o.said;
        }
    }
    // A zoom and another ask after it stay two asks.
    for (const char* request : {"zoom in on the bees and then cut out the stall", "zoom in on the bees, then fade out"}) {
        const Asks two = asksOf(request, e.p);
        ASSERT_EQ(two.asks.size(), 2u) << AskReader::describe(two, e.p);
        EXPECT_EQ(two.asks.front().value, "in") << request;
    }
    // "Slow motion" said beside a zoom is the shot's speed, not the zoom's.
    EXPECT_EQ(AskReader::describe(asksOf("zoom in on the bees in slow motion", e.p), e.p).find("slowly"),
              std::string::npos);
}

// A zoom said to happen in part of a shot moves in that part only: at its end it arrives as
// the shot ends, at its start it is in by the part's end, in the last or first seconds said
// over those seconds; of no shot named, the edit's last shot. The note says where, and no
// other shot is zoomed.
TEST(ZoomPart, AZoomAtTheEndOrStartOfAShotMovesInThatPartOnly) {
    const Market e;
    struct Row {
        const char* request;
        Uuid shot;
        double scale;
        std::array<double, 4> times;  // p1…p4
        const char* said;
    };
    const std::vector<Row> rows{
        {"zoom in at the end of the bees", e.bees.id, 2, {3.75, 5, 5, 5}, "at the end of bees.mp4"},
        {"zoom in during the last second of the stall", e.stall.id, 2, {5, 6, 6, 6}, "at the end of market-stall.mp4"},
        {"slowly zoom in towards the end of the gardener clip", e.gardener.id, 1.2, {5.25, 7, 7, 7},
         "at the end of gardener-talk.mp4"},
        {"zoom in on the market stall in the first 2 seconds", e.stall.id, 2, {0, 2, 6, 6},
         "at the start of market-stall.mp4"},
        {"punch in at the end of the bees", e.bees.id, 2, {4.75, 5, 5, 5}, "at the end of bees.mp4"},
        {"zoom in and out in the middle of the stall", e.stall.id, 2, {2.25, 3, 3, 3.75},
         "in the middle of market-stall.mp4"},
        {"zoom out at the end", e.tomatoes.id, 2, {0, 0, 3, 4}, "at the end of tomatoes-closeup.mp4"},
        // In and back out said as two moves is one, where it was said; in "for" a while, in and
        // out again around that while, at once when quick.
        {"zoom in and back out in the middle of the stall", e.stall.id, 2, {2.25, 3, 3, 3.75},
         "in the middle of market-stall.mp4"},
        {"zoom in on the stall and then out again halfway through", e.stall.id, 2, {2.25, 3, 3, 3.75},
         "in the middle of market-stall.mp4"},
        {"punch in for a second at the middle of the stall", e.stall.id, 2, {2.5, 2.75, 3.25, 3.5},
         "in the middle of market-stall.mp4"},
        {"zoom in for 2 seconds at the end of the bees", e.bees.id, 2, {3, 4, 4, 5}, "at the end of bees.mp4"},
        // Where in the shot, said after a comma, is the zoom's all the same.
        {"zoom in on the stall, then out again, halfway through", e.stall.id, 2, {2.25, 3, 3, 3.75},
         "in the middle of market-stall.mp4"},
        {"zoom in on the bees, near the end", e.bees.id, 2, {3.75, 5, 5, 5}, "at the end of bees.mp4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        const Project after = applied(o);
        const Clip z = *after.clip(r.shot);
        ASSERT_TRUE(z.transform && z.transform->zoom) << o.said;
        EXPECT_NEAR(z.transform->scale, r.scale, 1e-9) << o.said;
        const ZoomMove& m = *z.transform->zoom;
        const std::array<double, 4> got{m.p1, m.p2, m.p3, m.p4};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], r.times[i], 1e-6) << "p" << i + 1 << ": " << o.said;
        EXPECT_NE(o.said.find(r.said), std::string::npos) << o.said;
        for (const Clip& c : e.p.clips) {
            if (c.id != r.shot) {
                EXPECT_EQ(*after.clip(c.id), c) << "only the shot named is zoomed";
            }
        }
    }
    // A piece after the comma that asks something else is its own ask.
    EXPECT_EQ(AskReader::describe(asksOf("zoom in on the bees, then fade out at the end", e.p), e.p), "zoom in on bees.mp4; fade out");
    // Said without a part, the zoom is the usual one over the whole shot.
    const Clip whole = *applied(handled("zoom into the bees", e.p)).clip(e.bees.id);
    ASSERT_TRUE(whole.transform && whole.transform->zoom);
    EXPECT_EQ(whole.transform->zoom->p1, 0);
}

}  // namespace
}  // namespace qf::local_test
