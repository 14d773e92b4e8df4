// Every route carries out asks and never reads the request's text: no
// route can be handed the text (this file does not build if one can), and
// the words an ask came from change nothing a route does.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include <QString>

#include "magic/local/local_add.h"
#include "magic/local/local_captions.h"
#include "magic/local/local_combined.h"
#include "magic/local/local_music.h"
#include "magic/local/local_pointed.h"
#include "magic/local/local_ramp.h"
#include "magic/local/local_title.h"
#include "magic/local/local_zoom.h"
#include "magic_local/local_fixtures.h"

namespace qf {
namespace {

using local_test::applied;
using local_test::Edit;

// A route takes its ask and what it plans on, and nothing that holds text.
template <class Route, class... Rest>
constexpr bool takesAsksOnly =
    std::is_invocable_v<Route, const Ask&, Rest...> && !std::is_invocable_v<Route, const std::string&, Rest...> &&
    !std::is_invocable_v<Route, const QString&, Rest...> && !std::is_invocable_v<Route, const char*, Rest...>;

// The first clause of the check needs a valid call, so the types after the route must fit its
// parameters in order; without it, a wrong list would make the text clauses pass for nothing. The
// three text types are tried apart because an implicit conversion to Ask from any one of them
// would let text in.
static_assert(takesAsksOnly<decltype(&LocalAdd::plan), const MagicPointers&, const Project&>);
static_assert(takesAsksOnly<decltype(&LocalTitle::plan), double, const Project&>);
static_assert(takesAsksOnly<decltype(&LocalZoom::plan), const MagicPointers&, const Project&>);
static_assert(takesAsksOnly<decltype(&LocalRamp::plan), const MagicPointers&, const Project&>);
// A function pointer's type carries no default arguments, so all the parameters are spelled out
// here, though the test below calls this route with just an ask and a project.
static_assert(takesAsksOnly<decltype(&LocalMusic::plan), const Project&, const MusicBed::Spoken&,
                            const std::map<Uuid, double>&>);
static_assert(takesAsksOnly<decltype(&LocalCaptions::plan), const MagicPointers&, const Project&,
                            const LocalCaptions::TranscriptFor&>);
static_assert(takesAsksOnly<decltype(&LocalPointed::reorder), const Project&>);
static_assert(takesAsksOnly<decltype(&LocalPointed::addShown), const Project&, std::optional<double>>);
// This route takes a list of asks, which the single Ask tried by takesAsksOnly doesn't fit, so
// both halves of the check are written out.
static_assert(std::is_invocable_v<decltype(&LocalPointed::plan), const std::vector<Ask>&, const LocalPointed::Levels&,
                                  const MagicPointers&, const Project&> &&
              !std::is_invocable_v<decltype(&LocalPointed::plan), const std::string&, const LocalPointed::Levels&,
                                   const MagicPointers&, const Project&>);
static_assert(std::is_invocable_v<decltype(&LocalCombined::groups), const std::vector<Ask>&> &&
              !std::is_invocable_v<decltype(&LocalCombined::groups), const std::string&>);

// Each ask is planned twice on the same unchanged edit, once as built and once with misleading
// words, and the two results must agree. Fixed expected values beside the comparisons catch a
// route that ignores the ask altogether.
TEST(RoutesTakeAsks, TheWordsAnAskCameFromChangeNothingARouteDoes) {
    Edit e;
    const MediaAsset a = e.media("a.mp4", MediaKind::video, 10, true);
    const MediaAsset song = e.media("tune.wav", MediaKind::audio, 30);
    const Clip shot = e.shot(a, 0, 8, std::nullopt, 0, e.a1);
    // The song plays over the same 0 to 8 seconds as the shot, so a music ask has to pick it out
    // by what it is, not by when it plays.
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = 8});

    // Words that would each read as something else, given to every ask.
    const std::string trap = "remove the title, no music, make it slower and lower, add 3 clips at the start";
    // Returns the untouched ask first and the trapped copy second; the bindings below rely on that
    // order. Only words differs between them.
    auto withTrap = [&](Ask ask) {
        Ask trapped = ask;
        trapped.words = trap;
        return std::pair(ask, trapped);
    };

    Ask title;
    title.what = Ask::What::title;
    title.value = "Hi";
    // The place holds a phrase of its own, which stays the same in both copies since withTrap
    // replaces only the ask's words.
    title.place = AskPlace{AskPlace::Kind::end, 0, {}, "at the end"};
    const auto [plainTitle, trappedTitle] = withTrap(title);
    EXPECT_EQ(applied(LocalTitle::plan(plainTitle, 0, e.p)).clips.size(),
              applied(LocalTitle::plan(trappedTitle, 0, e.p)).clips.size());
    EXPECT_EQ(LocalTitle::plan(plainTitle, 0, e.p).said, LocalTitle::plan(trappedTitle, 0, e.p).said);

    Ask level;
    level.what = Ask::What::music;
    level.target.kind = AskTarget::Kind::music;
    level.music = MusicAsk{};
    level.music->op = MusicAsk::Op::level;
    level.amount = AskAmount::relative(-6);
    const auto [plainLevel, trappedLevel] = withTrap(level);
    const Project down = applied(LocalMusic::plan(trappedLevel, e.p));
    EXPECT_EQ(down.clips, applied(LocalMusic::plan(plainLevel, e.p)).clips);
    // Two equal results could both be unchanged, so the gains are checked too: the song goes from
    // 0 to -6 dB, and a clip of any other asset, or of none, stays at 0.
    for (const Clip& c : down.clips)
        EXPECT_DOUBLE_EQ(c.gainDB, c.assetID == song.id ? -6.0 : 0.0) << "only the song is turned down";

    Ask speed;
    speed.what = Ask::What::speed;
    speed.target.kind = AskTarget::Kind::clips;
    speed.target.clips = {shot.id};
    speed.amount = AskAmount::absolute(2);
    const auto [plainSpeed, trappedSpeed] = withTrap(speed);
    const auto outcome = LocalPointed::plan({trappedSpeed}, {}, {}, e.p);
    // Stops the test here when there is no plan, since the lines below dereference the outcome.
    ASSERT_TRUE(outcome);
    EXPECT_EQ(applied(*outcome).clips, applied(*LocalPointed::plan({plainSpeed}, {}, {}, e.p)).clips);
    // The trap says "slower", so 200% can only have come from the amount of 2.
    EXPECT_EQ(outcome->said, "Set the clip a.mp4 to 200% speed.");
}

}  // namespace
// A kind of song asked for: the note says the song was chosen by its name when its name
// says that kind, and says nothing in the media does otherwise.
TEST(RoutesTakeAsks, TheNoteOnAChosenSongSaysWhetherItsNameSaidTheKind) {
    struct Row {
        const char* style;
        const char* song;
        const char* note;
    };
    // A name needn't hold the style letter for letter: "sunny-funk" counts for "funky". Sharing a
    // few first letters isn't enough, though: "calendar" begins like "calm" and still gets the
    // note that nothing says so.
    const std::vector<Row> rows{
        {"funky", "sunny-funk", "Local chose sunny-funk for funky by its name."},
        {"jazz", "late-night jazz trio", "Local chose late-night jazz trio for jazz by its name."},
        {"rock", "sunny-funk", "Nothing in your Media says which song is rock, so Local chose sunny-funk."},
        {"calm", "calendar", "Nothing in your Media says which song is calm, so Local chose calendar."},
    };
    for (const Row& r : rows) {
        MusicAsk m;
        m.style = r.style;
        // The song is already picked when it is passed in; only the wording of the note is tested,
        // not the choice.
        EXPECT_EQ(LocalMusic::chosenFor(m, r.song), r.note) << r.style << " / " << r.song;
    }
}

}  // namespace qf
