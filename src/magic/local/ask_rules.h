#pragma once

// The rules of the ask reader (ask_reader.cpp): what one clause names and
// asks for. Internal to the reader.

#include <QStringList>

#include <map>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "magic/core/magic_mention.h"
#include "magic/local/ask_reader.h"
#include "magic/local/ask_words.h"

namespace qf::ask_rules {

// What a clause names: its objects.
struct Objects {
    std::vector<Uuid> pictures;  // library items that are no sound files
    std::vector<Uuid> clips;     // timeline clips named by @clip mentions
    std::vector<Uuid> songs;     // library sound files
    std::vector<Uuid> named;     // every clip and item named, in the order named
    bool selection = false;
    bool range = false;
    bool playhead = false;
    bool music = false;  // "the music", "the song"
    bool except = false;  // "everything but @city"
    // The shots named are the copies the clause before put in of them, not the ones there.
    bool added = false;
    // The shots are a part of the edit said by where it lies ("the middle bit"): "it" is them all.
    bool part = false;
    std::optional<std::pair<double, double>> span;
    std::optional<double> marker;  // a marker mention's time
    std::optional<ask_words::Hit> edge;  // "off the end": the words of a stretch at an end of the edit
    std::string words;             // how the clause names them
    // "The first 2 seconds of the beach": that stretch of the clip named, in timeline seconds.
    std::optional<std::pair<double, double>> clipSpan;
    std::optional<ask_words::Hit> clipSpanWords;
    // "There", "under it", "for that part": the words of a place that points back at the
    // shots the clause before named, which the clause then names too.
    std::optional<ask_words::Hit> back;

    bool picture() const { return !pictures.empty() || !clips.empty() || selection || range || playhead; }
};

struct Reading {
    const AskReader::Context& context;
    Asks out{};
    std::vector<MagicMention::Found> mentions{};
    std::vector<Uuid> files{};
    std::vector<std::string> fileWords{};
    std::vector<std::string> texts{};
    // The texts typed inside quotes, by index: written as typed.
    std::set<std::size_t> quotedTexts{};
    // Words put over a place that may be words to show, typed in small letters with no mark
    // ("put congratulations over the podium"): the verb and words, lower case, and the words.
    std::vector<std::pair<std::string, std::string>> maybeShown{};
    // The request is read again with words to show put in quotes: they are not looked for again.
    bool requoted = false;
    // Words of the request that are a word of several files' names ("the dog clip" with
    // dog-park and dog-beach), with those files: which is meant is asked back.
    std::map<std::string, std::vector<Uuid>> shared{};
    // Each token word with the text it stands for, as typed.
    std::map<std::string, std::string> originals{};
    // What the clause before named and the verb it used.
    Objects previous{};
    // The shots the clause before put in or moved next to others, of those it named.
    std::vector<Uuid> previousPut{};
    // Those shots were put in again, copies of shots the edit holds already.
    bool previousPutCopies = false;
    std::string previousVerb{};
    bool previousMusic = false;
    // The songs the clause before named, as the music alone ("the bagpipes are annoying"):
    // "it" or "them" in the next one ("take them out") is those songs.
    std::vector<Uuid> previousSongs{};
    // How many words were named back (unread, silent) when the clause that named them began.
    std::pair<std::size_t, std::size_t> previousSongsUnread{};
    // The songs the clause before named by name, however it was read, and how many words were
    // named back when it began: "take it out" after "I hate the piano" is that song.
    std::vector<Uuid> songsSaid{};
    std::pair<std::size_t, std::size_t> songsSaidUnread{};
    // Those songs were told by what plays them ("the piano"), not by name.
    bool songsSaidLoosely = false;
    // Clauses that ask for an edit nothing read, in their own words: named
    // back when the request asked something else too (alone, the request
    // itself is named back).
    std::vector<std::string> silent{};
    // The asks read from clauses that only say how something is ("it's way
    // too loud"), by index: beside a request to take that thing out, they
    // are the reason for it, not another ask.
    std::vector<std::size_t> stated{};
    // Some clause of the request speaks of how the picture looks ("softer
    // and warmer"): an adjective it shares with sound ("softer") is a look.
    bool pictureSaid = false;
    // A clause of what a change is for says it is the talking ("…so the talking is all the
    // same volume"): a sound change of the whole edit before it is of the voices.
    bool forTheTalking = false;
    // The clause before read nothing but words named back ("there's a hum
    // in his voice"): "that" in the next one is that thing.
    bool previousUnread = false;
    // Shots the request told apart by what the editor can't tell of them yet, or that no shot
    // is ("the shots without talking" before their words are read): asked back, nothing done.
    bool shotsUntold = false;
    // The words that told such shots, with the question asked of them: what else names those
    // words back is left to the question.
    std::vector<std::pair<std::string, std::string>> untold{};
    // The clause before only said how a shot it named is ("the train clip
    // looks dull"): the next one, naming nothing, mends that shot.
    bool previousSaidOfShot = false;
    // The clause before named shots of the edit or the music, with no verb of its own, and all
    // that was read of it was named back ("the city is boring", "I don't like the colours of the
    // beach", "I hate the song"): "it" in the next clause is what it named. The words named back
    // are kept as remarks, with those shots and how many asks were read before them: a change
    // asked of the shots after them is what the remark wanted, and it goes. A question of which
    // way the colours should go goes only for a change of colour.
    bool previousUnreadOfShots = false;
    struct Remark {
        std::string words;
        std::vector<Uuid> shots;  // library items and clips; none: the music
        std::size_t asksBefore = 0;
        bool colours = false;
    };
    std::vector<Remark> remarks{};
    // Shots a clause asked to stay in the edit ("…but keep the photo"), library items and
    // clips: a removal read only from finding them wanting is no removal.
    std::vector<Uuid> staying{};
    // While a clause after one such is read: the clause before only said how a shot it named is.
    bool saidOfShotBefore = false;
    // The questions asked back whether "it" in a complaint of pace or length is the shot named
    // before or the whole edit, with that shot: dropped when a later ask of the request says.
    std::vector<std::pair<std::string, Uuid>> itOrTheEdit{};
    // While a clause after one such is read: the seconds it says at an end are of that shot.
    bool endsOfShotBefore = false;
    // The clause before pointed at a shot by what is in it, which was named
    // back: the next one, naming nothing, is about that shot too.
    bool previousDescribed = false;
    // The clause before asked for music to be made, named back: the clauses after it
    // without a verb of their own ("something like the waltz", "but faster") say what it
    // is to be like, and are named back with it.
    bool previousMadeMusic = false;
    // Shots were asked longer with no amount ("longer shots"): where named back, it says so.
    bool shotsAskedLonger = false;
    // The clause before asked for a song by its feel and asked back which one: the clauses
    // after it with no verb of their own ("..., and folky, under the gates") say what it is
    // like or where it goes, and wait on the answer with it.
    bool previousSongAskedBack = false;
    // The clause before said how the edit is to stay ("keep it cool"): the clauses after it
    // with no verb of their own ("and calm") say so too.
    bool previousKept = false;
    // What of the edit a clause asked to stay as it is ("keep the frame as it is", "the music is
    // fine"), with the asks that would change it and the words it was said in: nothing to do,
    // unless another ask of the request changes it, when it is named back.
    std::vector<std::pair<std::vector<Ask::What>, std::string>> keptAsItIs{};
    // What a clause said not to do ("don't speed up grandad", "dont touch the director clip",
    // "don't add any titles"): the kinds of change it rules out (none: every kind), the shots
    // it rules them out on (none: the whole edit) and its words. Nothing to do of its own: the
    // other asks leave those shots out, and one that can't is named back.
    struct NotToDo {
        std::vector<Ask::What> kinds;
        std::vector<Uuid> shots;
        std::string words;
        // The asks it says not to make, as they would be read without the "don't".
        std::vector<Ask> asks;
        // Said of how far ("don't make it too bright"): it only tempers what is asked.
        bool tempers = false;
    };
    std::vector<NotToDo> notToDo{};
    // The clause before asked back which shot a thing it named is ("the ultraviolet room"): "it"
    // in the next one is that shot, which waits on the answer.
    bool previousAskedWhich = false;
    // The clause before asked something of a shot by words that name none ("the tractor shot"):
    // what the next one asks with nothing named of its own ("…and moodier") is of that shot too.
    bool previousNamedNoShot = false;
    // The clause before asked where the shots it asked to see again go ("add the smoker again"),
    // with the question it asked: a place said of them next ("…and put it at the end") answers it.
    std::vector<Uuid> previousAgain{};
    std::string previousAgainWords{};
    std::string previousAgainQuestion{};
    // A clause of the request asked for the black bars gone or the frame filled: "get rid of
    // them" after it is those bars, never the shot.
    bool barsSaid = false;
    // A clause said the rest of a shot is to stay as it is ("leave the rest of the shot alone"):
    // what the request asks of a look is of one thing inside a picture.
    bool partOfPicture = false;
    // A shot asked to be toned down with nothing said yet of how ("tone down the volcano"): what
    // it names, and the question asked back, dropped when a clause after says how.
    std::optional<std::pair<Objects, std::string>> toneDown{};
    // The questions asked back of a length said only by comparison, as it is ("the beach is
    // longer than 4 s"): dropped when the request asks something else, of which it is the reason.
    std::vector<std::string> compared{};
    // The new title, by index among the asks, whose clause said no place for it: a place said
    // on its own in the clause after ("add a title saying Go, at the field") is where it goes.
    std::optional<std::size_t> titleUnplaced{};
    // Some clause of the request lays a song instead of something ("put the march under that
    // bit instead"): a noise taken off a shot there is that shot's own sound.
    bool songInstead = false;
    // The asks, by index, of light, colour strength or contrast asked of a typed stretch and
    // given to the shots it lies over, with that stretch.
    std::vector<std::pair<std::size_t, std::pair<double, double>>> stretchShots{};
    // The clause's words as typed, tokens written back.
    std::string typed(const ask_words::Clause& c, std::size_t from = 0, std::size_t to = std::string::npos) const;
};

void readClause(ask_words::Clause& clause, Reading& reading);
// A clause that only says what the song is to be like: "something calmer and more church-like
// for the music", "the jazz one please", "less party more chill", "can we have bagpipes instead".
// `describes`: its words are all of a song's description; `ofMusic`: they are said of the music
// (a word for the song, what plays it, an occasion, or "instead"/"the ... one"), with a song
// under the edit; `style`: the words the library's song is chosen by.
struct SongWished {
    bool describes = false, ofMusic = false;
    // Said as the song is ("the music is romantic"), which is a wish only with a word of one.
    bool statement = false;
    std::optional<std::string> style;
    // The word of the library's song named, when one is ("the jazz one"), of `files`.
    std::optional<std::string> named;
};
// `musicBefore`: the clause before spoke of the music, so "something more upbeat" is of it.
SongWished songWished(const ask_words::Clause& clause, const Project& project, const std::vector<Uuid>& files = {},
                      bool musicBefore = false);
// Whether a clause speaks of how the picture looks: its colours, light, a look.
bool pictureWords(const ask_words::Clause& clause);
// Whether a clause only says how something is or that it is liked ("the beach is such a calm
// moment", "I love the sunset shot"), with no complaint, wish or comparison in it.
bool onlySays(const ask_words::Clause& clause);
// Whether a clause is a complaint said as it is ("it drags", "way too long", "they take ages"),
// with no verb that asks and no wish in it.
bool complains(const ask_words::Clause& clause);
// Whether a clause says, with a verb of its own, how a thing is or ought to be ("the ridge is
// too dark", "the city should be shorter", "the beach drags").
bool saysHowItIs(const ask_words::Clause& clause);
// Whether a clause says how the edit or a shot is to stay and feel ("keep it cool and calm",
// "leave it moody"), which asks for no change; `previousKept`: the clause before did, so
// feel words alone ("and calm") say so too.
bool feelsKept(const ask_words::Clause& clause, bool previousKept);
// Whether a clause begins (after the politeness) with a verb of its own; whether a word is one.
bool hasOwnVerb(const ask_words::Clause& clause);
// That verb, none when the clause begins with none.
std::string verbOf(const ask_words::Clause& clause);
bool verbWord(std::string_view word);
// Whether a clause lays a song, named or said by what it is like, instead of something.
bool laysASongInstead(const ask_words::Clause& clause, const Reading& reading);
// Whether a clause lays a song said by what it is like or by a word for music ("something
// upbeat under the cheering", "some calm music behind @city") under the places it says after.
bool laysASongUnder(const ask_words::Clause& clause, const Project& project);
// Whether the request says to take one thing out of a shot and keep another thing of that same
// shot ("remove the siren but keep the engine" of siren-and-engine): nothing is then to change.
bool partsOneShot(const std::vector<ask_words::Clause>& clauses, const Reading& reading);
// Settles what the clauses read together: one length, and what is left over.
void finish(Reading& reading);
// Whether a word says what one of a name's words says, in other words: who someone is
// ("children" of kids), an animal ("puppy" of dog), or what happens ("jumping" of leap).
bool sameMeaning(const QStringList& nameWords, const QString& word);
// Whether a word for a young person names someone the name says more plainly: "the kid" of a
// girl's or a son's shot, "the girl" of the kid's or the daughter's. Weaker than the words of
// one meaning: read only where no name holds the word so.
bool plainKin(const QStringList& nameWords, const QString& word);
// A word for family said as a name ("grandad", "mum"): who a person is to the one asking.
bool kinWord(std::string_view word);

}  // namespace qf::ask_rules
