// What Local says when it leaves a request as it was, from the request as
// typed through the reader and the recipe check to the note's text: each
// undone ask named back in the user's words, another language told that
// Local reads English, and a request that asked something never answered
// with a bare "nothing to do".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magic/local/local_brain.h"
#include "magic/local/local_refusal.h"

namespace qf {
namespace {

const char* const kCanDo =
    " It can change the length, the pace, the look, the music, the frame shape (vertical, square), and which files "
    "to use or take out, by name. For anything that needs understanding what's in your shots, use Claude or ChatGPT.";

// The note as the router would write it for this request.
std::string noteFor(const std::string& request) {
    const LocalBrain::Shows none = [](const Uuid&) -> std::optional<SceneTags> { return std::nullopt; };
    const LocalRecipe recipe = LocalBrain::recipe(request, {}, {}, true, false, none);
    return LocalMagic::refusalNote(request, recipe.cannotDo).toStdString();
}

TEST(LocalRefusalTest, EachUndoneAskIsNamedBackInTheUsersWords) {
    struct Case {
        std::string request;
        std::string note;  // before the list of what Local can change
    };
    const std::vector<Case> cases{
        {"make it brighter", "Local can't make it brighter, so it left your video as it was."},
        {"Please blur the faces", "Local can't blur the faces, so it left your video as it was."},
        {"stabilize the shaky shots and blur the faces",
         "Local can't stabilize the shaky shots or blur the faces, so it left your video as it was."},
        {"add a lens flare, sharpen it and remove the logo",
         "Local can't add a lens flare, sharpen it or remove the logo, so it left your video as it was."},
        {"slow motion", "Local can't do \u201Cslow motion\u201D, so it left your video as it was."},
        {"green screen", "Local can't do \u201Cgreen screen\u201D, so it left your video as it was."},
        {"mute it", "Local can't mute it, so it left your video as it was."},
        {"fewer transitions", "Local can't give you fewer transitions, so it left your video as it was."},
        {"make it louder", "Local can't make it louder, so it left your video as it was."},
        {"turn the volume up", "Local can't turn the volume up, so it left your video as it was."},
        {"more colourful", "Local can't do \u201Cmore colourful\u201D, so it left your video as it was."},
        // A longer edit needs a length to aim for.
        {"make it longer", "Local can't make it longer without knowing how long, so it left your video as it was."},
        {"can you make it longer?",
         "Local can't make it longer without knowing how long, so it left your video as it was."},
        {"I want it longer", "Local can't make it longer without knowing how long, so it left your video as it was."},
        // Nothing read and nothing it can't do: the request itself is named.
        {"make it feel like a dream",
         "Local didn't find a change it can make in \u201Cmake it feel like a dream\u201D, so it left your video as "
         "it was."},
        {"asdf qwerty", "Local didn't find a change it can make in \u201Casdf qwerty\u201D, so it left your video as it was."},
        {"🎬🎬🎬", "Local didn't find a change it can make in \u201C🎬🎬🎬\u201D, so it left your video as it was."},
    };
    for (const auto& c : cases) EXPECT_EQ(noteFor(c.request), c.note + kCanDo) << c.request;
}

TEST(LocalRefusalTest, AnotherLanguageIsToldThatLocalReadsEnglish) {
    const std::string english =
        std::string("Local reads requests in English, so it left your video as it was. Try asking in English, for "
                    "example \u201Cmake it 30 seconds and warmer\u201D.") +
        kCanDo;
    for (const std::string request :
         {"hazlo más cálido", "mach es schneller bitte", "音楽を追加", "rends la vidéo plus chaude",
          "rendilo più veloce", "maak het sneller graag", "сделай теплее", "ponle música por favor"})
        EXPECT_EQ(noteFor(request), english) << request;
    // English with a foreign word or a name in it stays English.
    for (const std::string request :
         {"make it feel like a fiesta", "add a café sign", "blur the faces", "Straße.mov only", "", "!!!"})
        EXPECT_TRUE(LocalMagic::readsAsEnglish(request)) << request;
}

// A request put as a question that asks for a change is an ask; one that asks for an answer
// is a question.
TEST(LocalRefusalTest, AQuestionThatAsksForAChangeIsAnAsk) {
    const std::vector<std::pair<const char*, bool>> rows{
        {"could you make this feel a bit more dramatic?", true},
        {"can you make it moodier?", true},
        {"would it be possible to add a title at the start?", true},
        {"Could u pls put the beach first?", true},
        {"can we have something more upbeat?", true},
        {"would you mind cutting the intro?", true},
        {"any chance you could make it shorter?", true},
        {"is it possible to make the photo black and white?", true},
        {"hi! could you possibly make it warmer?", true},
        {"could you tell me how long it is?", false},
        {"can you explain what a look is?", false},
        {"what song is this?", false},
        {"how long is the video?", false},
        {"can you see the dog in the second shot?", false},
        {"why is it so dark?", false},
    };
    for (const auto& [request, change] : rows) EXPECT_EQ(LocalMagic::asksForAChange(request), change) << request;
}

TEST(LocalRefusalTest, ALongRequestIsNamedShort) {
    std::string request = "make it feel like";
    while (request.size() < 2000) request += " a long summer dream";
    const std::string note = noteFor(request);
    EXPECT_LT(note.size(), 500u);
    EXPECT_NE(note.find("\u201Cmake it feel like a long summer dream"), std::string::npos) << note;
    EXPECT_NE(note.find("\u2026\u201D"), std::string::npos) << note;
    EXPECT_EQ(note.find("nothing to do"), std::string::npos);
}

// A request partly done: the settings read are kept and what was left out
// is named in the request's own words, in the sentence after the cut's note.
TEST(LocalRefusalTest, APartlyDoneRequestNamesWhatWasLeftOut) {
    struct Case {
        std::string request;
        std::string summary;
        std::string leftOut;
    };
    const std::vector<Case> cases{
        {"make it 8 seconds and blur the faces", "8s", " Local can't blur the faces."},
        {"a 30-second cut, warmer, and add a lens flare", "30s, Warm film", " Local can't add a lens flare."},
        {"make it 11 seconds with a green screen", "11s", " Local can't do \u201Cgreen screen\u201D."},
        {"cut it to a minute, stabilize it", "60s", " Local can't stabilize it."},
        {"vertical, 20 seconds, with fireworks and a voiceover", "20s, vertical",
         " Local can't do \u201Cfireworks\u201D or do \u201Cvoiceover\u201D."},
        {"warmer, and mute it", "Warm film", " Local can't mute it."},
        {"make it longer and warmer", "Warm film", " Local can't make it longer without knowing how long."},
        {"18 seconds, vertical", "18s, vertical", ""},
    };
    const LocalBrain::Shows none = [](const Uuid&) -> std::optional<SceneTags> { return std::nullopt; };
    for (const auto& c : cases) {
        const LocalRecipe recipe = LocalBrain::recipe(c.request, {}, {}, true, false, none);
        EXPECT_EQ(recipe.summary(), c.summary) << c.request;
        EXPECT_EQ(LocalMagic::leftOutSentence(recipe.cannotDo).toStdString(), c.leftOut) << c.request;
    }
}

TEST(LocalRefusalTest, UndoneAsksReadOnAfterCant) {
    EXPECT_EQ(LocalMagic::undoneAsks(""), "");
    EXPECT_EQ(LocalMagic::undoneAsks("add sound effects"), "add sound effects");
    EXPECT_EQ(LocalMagic::undoneAsks("Blur the faces, IMG_0042 sparkles"),
              "blur the faces or do \u201CIMG_0042 sparkles\u201D");
    EXPECT_EQ(LocalMagic::undoneAsks("zoom in at 10 seconds, speed ramp, a, b"),
              "zoom in at 10 seconds, do \u201Cspeed ramp\u201D, do \u201Ca\u201D or do \u201Cb\u201D");
}

// Words that say where, when, why or how things are never read on after "can't" as if they
// were a verb ("Local can't before the mountain"); they are quoted. An ask still reads on.
TEST(LocalRefusalTest, APlaceOrAStateIsQuotedNeverReadOnAsAnAsk) {
    const std::vector<std::pair<const char*, const char*>> rows{
        {"before the mountain", "do \u201Cbefore the mountain\u201D"},
        {"after the sledge", "do \u201Cafter the sledge\u201D"},
        {"at the end of the garage", "do \u201Cat the end of the garage\u201D"},
        {"there's a pause before he starts talking", "do \u201Cthere's a pause before he starts talking\u201D"},
        {"it's a winter film after all", "do \u201Cit's a winter film after all\u201D"},
        {"because the sky is grey", "do \u201Cbecause the sky is grey\u201D"},
        {"when the dog runs in", "do \u201Cwhen the dog runs in\u201D"},
        // Asks, however they start, read on.
        {"fade it out at the end of the garage", "fade it out at the end of the garage"},
        {"blur the faces", "blur the faces"},
        {"film a sunrise", "film a sunrise"},
    };
    for (const auto& [piece, said] : rows) EXPECT_EQ(LocalMagic::undoneAsks(piece).toStdString(), said) << piece;
    for (const char* place : {"before the mountain", "there's a pause", "it's such a calm moment"})
        EXPECT_FALSE(LocalMagic::readsAsAsk(place)) << place;
}

// The reader's list keeps each ask whole, commas and all; a question back is asked as it
// stands, never as a thing Local can't do.
TEST(LocalRefusalTest, ReadersPiecesStayWholeAndAQuestionIsAskedBack) {
    const std::string sep(1, char(LocalMagic::kPieceBreak));
    EXPECT_EQ(LocalMagic::undoneAsks("remove the clip with no sound (2 shots have no sound: a, b)" + sep + "add a lens flare"),
              "remove the clip with no sound (2 shots have no sound: a, b) or add a lens flare");
    const std::string which = "Which one: @talk or @chat?";
    const QString alone = LocalMagic::refusalNote("turn her up", which);
    EXPECT_TRUE(alone.startsWith(QString::fromStdString(which))) << alone.toStdString();
    EXPECT_FALSE(alone.contains(QStringLiteral("can't"))) << alone.toStdString();
    EXPECT_TRUE(alone.contains(QStringLiteral("left your video as it was"))) << alone.toStdString();
    const QString mixed = LocalMagic::refusalNote("x", which + sep + "add a lens flare");
    EXPECT_TRUE(mixed.contains(QStringLiteral("Local can't add a lens flare."))) << mixed.toStdString();
    EXPECT_TRUE(mixed.startsWith(QString::fromStdString(which))) << mixed.toStdString();
    EXPECT_EQ(LocalMagic::leftOutSentence(which).toStdString(), " " + which + " That was left as it was.");
}

}  // namespace
}  // namespace qf
