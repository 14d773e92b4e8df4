// A title already in the edit asked to change: the reading of its colour, size, place, length
// and words, and the change carried out on the one title there, the one the words tell, or
// none with a question when two could be meant.

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "magic/local/ask_reader.h"
#include "magic/local/local_title.h"
#include "magic_local/local_fixtures.h"

namespace qf {
namespace {

using local_test::Edit;

struct Titled : Edit {
    MediaAsset beach = media("beach.mp4", MediaKind::video, 8, true);
    MediaAsset city = media("city.mp4", MediaKind::video, 8, true);
    Clip beachShot, cityShot;
    Titled() {
        beachShot = shot(beach, 0, 6, std::nullopt, 0, a1);
        cityShot = shot(city, 6, 6, std::nullopt, 0, a1);
    }
    Clip& title(const std::string& words, double start, double length) {
        Clip t{.trackID = v2, .kind = ClipKind::text, .start = start, .duration = length};
        t.text.string = words;
        t.text.size = 130;
        return clip(t);
    }
    std::string described(const std::string& request) const {
        return AskReader::describe(AskReader::read(request, {p, {}}), p);
    }
};

TEST(TitleChanges, ARequestOfTheTitleThereReadsAsAChangeOfIt) {
    Titled edit;
    edit.title("Summer Trip", 0, 3);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        // Its colour, however it is said.
        {"make the title more orange", "title change colour orange on the titles"},
        {"the title should be red", "title change colour red on the titles"},
        {"change the title colour to light blue", "title change colour light blue on the titles"},
        {"can you turn the title yellow", "title change colour yellow on the titles"},
        // Its size, by how much when said.
        {"make the title bigger", "title change size x1.4 on the titles"},
        {"make the title text a bit smaller", "title change size x0.85 on the titles"},
        {"the title is way too big", "title change size x0.49 on the titles"},
        {"make the title twice as big", "title change size x2 on the titles"},
        // Where it stands on the picture.
        {"move the title to the bottom", "title change height 0.84 on the titles"},
        {"put the title at the top of the screen", "title change height 0.14 on the titles"},
        {"move the title up a bit", "title change raise +0.075 on the titles"},
        // When it plays in the edit: moved whole to the start, the end or over a shot.
        {"move the title to the end", "title change at the end on the titles"},
        {"put the title at the end", "title change at the end on the titles"},
        {"take the title and put it at the start", "title change at the start on the titles"},
        {"make the title come at the end of the video", "title change at the end on the titles"},
        {"shift the title to the beginning", "title change at the start on the titles"},
        {"put the title over the city", "title change over city.mp4 on the titles"},
        {"move the title at the start to the end", "title change (first) at the end on the titles"},
        // How long it stays.
        {"make the title last longer", "title change length +2 on the titles"},
        {"the title goes by too fast", "title change length +2 on the titles"},
        {"keep the title on screen for 5 seconds", "title change length =5 on the titles"},
        {"make the title 2 seconds shorter", "title change length -2 on the titles"},
        // Its words.
        {"change the title to say Winter Trip", "title change words Winter Trip on the titles"},
        {"change the title to Winter Trip", "title change words Winter Trip on the titles"},
        {"the title should say \"Our Summer\"", "title change words Our Summer on the titles"},
        // Which one, when said.
        {"make the end title red", "title change (last) colour red on the titles"},
        {"make all the titles white", "title change (all) colour white on the titles"},
        {"make the \"Summer Trip\" title bigger", "title change (Summer Trip) size x1.4 on the titles"},
        // Two parts of one change together.
        {"make the title bigger and red", "title change colour red size x1.4 on the titles"},
        {"make the title red and bigger", "title change colour red size x1.4 on the titles"},
        {"make the title bigger and make it red", "title change colour red size x1.4 on the titles"},
        // A new title is no change of the one there.
        {"add a title saying Day Two at the end", "title Day Two at the end"},
        {"put a red title saying Fin at the end", "title styled colour red Fin at the end"},
        // How it is written that Local doesn't set is named back, nothing read as a change.
        {"make the title text bold", " | unread: make the title text bold"},
        // The words on the picture, said with an article, are the title there.
        {"make the text last 4 seconds", "title change length =4 on the titles"},
        {"make the words stay up for 2 seconds", "title change length =2 on the titles"},
        {"move the text to the top", "title change height 0.14 on the titles"},
        {"make the writing red", "title change colour red on the titles"},
        {"make the text a bit smaller", "title change size x0.85 on the titles"},
    };
    for (const Row& row : rows) EXPECT_EQ(edit.described(row.request), row.asks) << row.request;
    // Where the text could be the captions as well, or no title is there, it is no title change.
    Titled captioned;
    captioned.title("Summer Trip", 0, 3);
    captioned.p.clips.mutateEach([](Clip& k) {
        if (k.kind == ClipKind::video) k.captioned = true;
    });
    const Titled bare;
    for (const char* request : {"make the text last 4 seconds", "move the text to the top", "make the writing red"}) {
        EXPECT_FALSE(captioned.described(request).starts_with("title change")) << request;
        EXPECT_FALSE(bare.described(request).starts_with("title change")) << request;
    }
}

// The plan applied whole; the project as it was without one.
Project applied(const LocalPointed::Outcome& o, const Project& p) {
    return o.plan ? local_test::applied(o) : p;
}

std::vector<Clip> textsOf(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::text) out.push_back(c);
    return out;
}

TEST(TitleChanges, TheTitleThereChangesAndNothingElse) {
    Titled edit;
    const Clip summer = edit.title("Summer Trip", 0, 3);
    struct Row {
        const char* request;
        std::function<void(const Clip& before, const Clip& after)> check;
    };
    const std::vector<Row> rows{
        {"make the title more orange",
         [](const Clip& b, const Clip& a) {
             EXPECT_GT(a.text.color.r, 0.9);
             EXPECT_NEAR(a.text.color.g, 0.55, 0.05);
             EXPECT_LT(a.text.color.b, 0.1);
             EXPECT_EQ(a.text.size, b.text.size);
         }},
        {"make the title bigger", [](const Clip& b, const Clip& a) { EXPECT_NEAR(a.text.size, b.text.size * 1.4, 1); }},
        {"move the title to the bottom",
         [](const Clip&, const Clip& a) {
             EXPECT_GT(a.text.y, 0.8);
             EXPECT_TRUE(a.text.outline.has_value()) << "an edge to read over the shot";
         }},
        {"make the title last longer", [](const Clip& b, const Clip& a) { EXPECT_NEAR(a.duration, b.duration + 2, 0.05); }},
        // As long as asked, never past the picture's end.
        {"keep the title up for 20 seconds", [](const Clip&, const Clip& a) { EXPECT_NEAR(a.end(), 12, 0.05); }},
        {"change the title to say Winter Trip",
         [](const Clip& b, const Clip& a) {
             EXPECT_EQ(a.text.string, "Winter Trip");
             EXPECT_EQ(a.text.color, b.text.color);
             EXPECT_EQ(a.duration, b.duration);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project after = applied(local_test::handled(row.request, edit.p), edit.p);
        const std::vector<Clip> texts = textsOf(after);
        ASSERT_EQ(texts.size(), 1u) << "no title added";
        EXPECT_EQ(texts.front().id, summer.id);
        row.check(summer, texts.front());
        for (const Clip& c : edit.p.clips) {
            if (c.kind != ClipKind::text) {
                EXPECT_EQ(*after.clip(c.id), c);
            }
        }
    }
}

// A look said right after a new title in the same request is that title's own: the new one is
// laid so, the title already there and the shots stay as they were. A length said so is the
// title's only said as its staying; a look no title has is no part of it.
TEST(TitleChanges, ALookSaidAfterANewTitleIsThatTitlesOwn) {
    Titled edit;
    const Clip summer = edit.title("Summer Trip", 0, 3);
    struct Row {
        const char* request;
        const char* words;  // the new title's
        std::function<void(const Clip& added, const Project& after)> check;
    };
    const std::vector<Row> rows{
        {"add a title saying Hi and make it red", "Hi",
         [](const Clip& t, const Project&) {
             EXPECT_GT(t.text.color.r, 0.8);
             EXPECT_LT(t.text.color.g, 0.2);
             EXPECT_EQ(t.text.size, 130);
         }},
        {"put 'The End' at the end and make it bigger", "The End",
         [](const Clip& t, const Project&) {
             EXPECT_NEAR(t.text.size, 182, 1);
             EXPECT_EQ(t.text.color, (RGBA{1, 1, 1, 1}));
         }},
        {"add a title that says Welcome, make it yellow and put it at the bottom", "Welcome",
         [](const Clip& t, const Project&) {
             EXPECT_GT(t.text.color.g, 0.8);
             EXPECT_LT(t.text.color.b, 0.2);
             EXPECT_GT(t.text.y, 0.8);
             EXPECT_TRUE(t.text.outline.has_value()) << "an edge to read over the shot";
         }},
        {"add a title saying 'Hi' and have it stay on for 5 seconds", "Hi",
         [](const Clip& t, const Project&) { EXPECT_NEAR(t.duration, 5, 0.05); }},
        // The shot's length, not the title's.
        {"put the word Dawn over the beach and make it 2 seconds longer", "Dawn",
         [&](const Clip& t, const Project& after) {
             EXPECT_EQ(t.text.color, (RGBA{1, 1, 1, 1}));
             EXPECT_NEAR(after.clip(edit.beachShot.id)->duration, 8, 0.05);
         }},
        // No look a title has.
        {"add a title saying Hi and make it brighter", "Hi",
         [](const Clip& t, const Project&) {
             EXPECT_EQ(t.text.color, (RGBA{1, 1, 1, 1}));
             EXPECT_EQ(t.text.size, 130);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const auto outcome = local_test::handled(row.request, edit.p);
        const Project after = applied(outcome, edit.p);
        const std::vector<Clip> texts = textsOf(after);
        ASSERT_EQ(texts.size(), 2u) << outcome.said;
        const auto added = std::find_if(texts.begin(), texts.end(), [&](const Clip& c) { return c.id != summer.id; });
        ASSERT_NE(added, texts.end());
        EXPECT_EQ(added->text.string, row.words);
        EXPECT_EQ(*after.clip(summer.id), summer) << "the title there stays as it was";
        row.check(*added, after);
    }
    // The note says how it was laid.
    const auto red = local_test::handled("add a title saying Hi and make it red", edit.p);
    EXPECT_NE(red.said.find("\u201cHi\u201d, in red"), std::string::npos) << red.said;
}

TEST(TitleChanges, WithNoTitleOrNoTellingWhichNothingChanges) {
    struct Row {
        std::vector<std::pair<const char*, double>> titles;
        const char* request;
        std::vector<const char*> said;
    };
    const std::vector<Row> rows{
        {{}, "make the title more orange", {"no title"}},
        {{}, "move the title to the bottom", {"no title"}},
        {{{"Hello", 0}, {"Goodbye", 9}}, "make the title red", {"Which title", "Hello", "Goodbye"}},
        {{{"Hello", 0}}, "make the \"Welcome\" title red", {"No title", "Welcome", "Hello"}},
        // Three or more listed as one list: asked with "or", told with "and".
        {{{"Hello", 0}, {"Day two", 5}, {"Goodbye", 9}},
         "make the title red",
         {"Which title do you mean: \u201cHello\u201d at 0:00, \u201cDay two\u201d at 0:05 or \u201cGoodbye\u201d at 0:09?"}},
        {{{"Hello", 0}, {"Day two", 5}, {"Goodbye", 9}},
         "make the \"Welcome\" title red",
         {"there are \u201cHello\u201d at 0:00, \u201cDay two\u201d at 0:05 and \u201cGoodbye\u201d at 0:09)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        Titled edit;
        for (const auto& [words, at] : row.titles) edit.title(words, at, 3);
        const LocalPointed::Outcome o = local_test::handled(row.request, edit.p);
        EXPECT_EQ(applied(o, edit.p).clips, edit.p.clips);
        for (const char* s : row.said) EXPECT_NE(o.said.find(s), std::string::npos) << o.said;
    }
}

TEST(TitleChanges, TheTitleTheWordsTellIsTheOneChanged) {
    Titled edit;
    const Clip hello = edit.title("Hello", 0, 3), bye = edit.title("Goodbye", 9, 3);
    struct Row {
        const char* request;
        std::set<Uuid> changed;
    };
    const std::vector<Row> rows{
        {"make the first title red", {hello.id}},
        {"make the end title red", {bye.id}},
        {"make the goodbye title red", {bye.id}},
        {"make the \"Goodbye\" title red", {bye.id}},
        {"make both titles red", {hello.id, bye.id}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project after = applied(local_test::handled(row.request, edit.p), edit.p);
        for (const Clip& t : textsOf(after))
            EXPECT_EQ(t.text.color.g < 0.5, row.changed.contains(t.id)) << t.text.string;
        EXPECT_EQ(textsOf(after).size(), 2u);
    }
}

// A title made bigger, or given new words, stays on the frame it is on: on an upright frame it
// grows only as far as its longest word fits across, never smaller than it was, and the note
// says how far it went; with no room left it says so and nothing changes.
TEST(TitleChanges, ATitleMadeBiggerStaysOnTheFrame) {
    struct Row {
        const char* words;
        const char* request;
        double biggest;  // its size can't pass this
        const char* said;
    };
    const std::vector<Row> rows{
        {"Go", "make the title bigger", 182, "bigger (182 pt"},
        // "Summer" alone across 1080 pixels, in letters of a 1920-high frame.
        {"Summer Trip", "make the title twice as big", 153, "as big as the picture lets it"},
        {"Congratulations", "make the title bigger", 130, "can't be made bigger"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        Titled edit;
        edit.p.width = 1080;
        edit.p.height = 1920;
        const Clip t = edit.title(row.words, 0, 3);
        const LocalPointed::Outcome o = local_test::handled(row.request, edit.p);
        const Project after = applied(o, edit.p);
        ASSERT_EQ(textsOf(after).size(), 1u);
        const Clip now = textsOf(after).front();
        EXPECT_LE(now.text.size, row.biggest) << o.said;
        EXPECT_GE(now.text.size, t.text.size) << "never smaller: " << o.said;
        EXPECT_NE(o.said.find(row.said), std::string::npos) << o.said;
    }
}

}  // namespace
}  // namespace qf
