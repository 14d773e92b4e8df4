#include "magic/local/song_by_feel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>

#include "magic/local/music_bed.h"
#include "magic/local/request_text.h"

namespace qf {

namespace {

using Feel = SongByFeel::Feel;

bool oneOf(std::string_view w, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

std::vector<std::string> wordsOf(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}']+"));
    std::vector<std::string> out;
    for (const QString& w : text.toLower().split(apart, Qt::SkipEmptyParts)) out.push_back(w.toStdString());
    return out;
}

// "Drums" says what "drum" does, "jazz" what "jazzy" does, "orchestra" "orchestral".
bool sameSound(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    return a == b || (a.size() >= 4 && b.starts_with(a) && b.size() <= a.size() + 2);
}

std::string listed(const std::vector<std::string>& words, const char* last) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return out;
}

// The words of a song's name, the way its file is called.
std::vector<std::string> nameWords(const MediaAsset& a) {
    std::vector<std::string> words = wordsOf(request_text::baseName(QString::fromStdString(a.name)).replace(u'_', u' '));
    // "music-box" says "musicbox", "big-band" "bigband".
    for (std::size_t i = 0, n = words.size(); i + 1 < n; ++i) words.push_back(words[i] + words[i + 1]);
    return words;
}

bool isSong(const MediaAsset& a) { return a.kind == MediaKind::audio && a.duration >= MusicBed::kShortestSong; }

}  // namespace

std::string SongByFeel::plain(std::string_view w) {
    std::string s(w);
    if (s.size() > 5 && s.ends_with("iest")) return s.substr(0, s.size() - 4) + "y";
    if (s.size() > 4 && s.ends_with("ier")) return s.substr(0, s.size() - 3) + "y";
    return s;
}

namespace {

struct Pointing {
    std::initializer_list<std::string_view> said;
    std::initializer_list<std::string_view> names;
};

// Words for how music sounds, and the words of a name that say what plays it or the dance
// it is. Each said word is the stem: "plink" holds "plinky", "plinkish" and "plinkier".
const std::initializer_list<Pointing> kPointing{
    {{"oompah", "oompa", "umpah", "umpa", "bavarian", "oktoberfest", "bierkeller", "beerhall", "polka"},
     {"tuba", "brass", "polka", "oompah", "oompa", "bierkeller", "oktoberfest", "bavarian"}},
    {{"twang", "twangs", "twanging", "strum", "strumm", "strumming", "pluck", "plucking"},
     {"guitar", "banjo", "bluegrass", "country", "twang", "ukulele", "uke", "mandolin", "sitar"}},
    {{"plink", "plinking", "plonk", "plinkety", "tinkle", "tinkl", "tinkling", "twinkl", "twinkle"},
     {"piano", "pizzicato", "musicbox", "celesta", "glockenspiel", "xylophone", "harp", "bells", "chimes",
      "plink", "marimba"}},
    {{"skirl", "skirls", "skirling", "highland", "scottish", "scots"},
     {"bagpipe", "bagpipes", "pipes", "piper", "highland", "scottish"}},
    {{"celtic", "irish", "jig", "reel"}, {"fiddle", "whistle", "bagpipe", "bagpipes", "pipes", "harp", "jig", "reel",
                                           "celtic", "irish"}},
    {{"folk", "folksy", "folkish", "rustic", "ceilidh", "barndance"},
     {"folk", "fiddle", "reel", "jig", "whistle", "banjo", "accordion", "mandolin", "ceilidh", "hoedown"}},
    {{"classical", "elegant", "classy", "refined", "posh"},
     {"classical", "strings", "string", "quartet", "violin", "cello", "harpsichord", "minuet", "waltz", "orchestra",
      "orchestral", "sonata", "concerto", "symphony", "baroque"}},
    {{"oriental", "japanese", "japan", "asian", "chinese", "zen"},
     {"koto", "shamisen", "shakuhachi", "erhu", "guzheng", "pipa", "gong", "japanese", "chinese", "oriental", "zen"}},
    {{"latin", "latino", "salsa", "bossa", "spanish", "flamenco"},
     {"tango", "samba", "salsa", "bossa", "rumba", "mambo", "latin", "flamenco", "spanish", "maracas"}},
    {{"caribbean", "calypso", "reggae", "steeldrum"},
     {"steel", "calypso", "steelpan", "reggae", "caribbean", "marimba"}},
    // Jazz is what plays it too: the vibes, the sax, a double bass walking, a lounge piano.
    {{"jazz", "bebop", "swing", "swingy", "swinging", "dixieland", "lounge", "lounging", "smooth", "cocktail", "swank",
      "swanky", "sultry", "noir", "dinner", "cafe", "restaurant", "speakeasy"},
     {"jazz", "jazzy", "sax", "saxophone", "swing", "bebop", "trumpet", "clarinet", "bigband", "dixieland", "vibraphone",
      "vibes", "vibe", "doublebass", "upright", "bass", "lounge", "piano", "bossa", "cocktail", "brushes", "smooth",
      "noir"}},
    {{"blues", "bluesy"}, {"blues", "harmonica", "slide"}},
    {{"church", "churchy", "hymn", "hymnal", "sacred", "religious", "holy", "spiritual", "cathedral", "chapel"},
     {"organ", "choir", "hymn", "gospel", "chorale", "church", "sacred", "cathedral"}},
    {{"medieval", "renaissance", "baroque", "courtly", "olde", "regency"},
     {"lute", "harpsichord", "minuet", "baroque", "recorder", "medieval", "renaissance"}},
    {{"circus", "carnival", "fairground", "funfair"}, {"organ", "calliope", "circus", "carnival", "fairground"}},
    {{"western", "cowboy", "hoedown", "country"}, {"guitar", "banjo", "harmonica", "country", "western", "cowboy",
                                                   "fiddle", "hoedown"}},
    // Times and places a song may be wished to sound like: a wedding's organ or strings, the
    // beach's ukulele or steel drums, christmas bells.
    {{"wedding", "weddings", "bridal", "bride", "marriage"},
     {"organ", "wedding", "bridal", "harp", "strings", "string", "quartet", "waltz", "chorale", "hymn", "love",
      "romantic"}},
    {{"beach", "beachy", "seaside", "surf", "surfy"},
     {"ukulele", "uke", "steel", "steelpan", "calypso", "reggae", "marimba", "tropical", "island", "surf", "beach",
      "hawaiian", "sunshine"}},
    {{"christmas", "xmas", "christmassy", "yuletide", "carol", "carols"},
     {"bells", "sleigh", "christmas", "xmas", "carol", "celesta", "glockenspiel", "chimes", "jingle", "musicbox"}},
    {{"hawaiian", "tropical", "island", "luau"}, {"ukulele", "uke", "steel", "calypso", "hawaiian", "tropical", "island"}},
    {{"marching", "military", "parade", "martial"}, {"march", "drum", "drums", "snare", "brass", "military", "parade"}},
    {{"mariachi", "mexican"}, {"trumpet", "guitar", "mariachi", "mexican"}},
    {{"chiptune", "arcade", "videogame"}, {"chiptune", "chip", "arcade", "retro", "synth"}},
    {{"tango", "parisian", "musette"}, {"tango", "accordion", "bandoneon", "musette", "paris", "parisian"}},
    {{"brass", "fanfare"}, {"brass", "trumpet", "trumpets", "horn", "horns", "tuba", "trombone", "fanfare"}},
    {{"funk", "slap"}, {"funk", "funky", "slap"}},
    // An instrument said is any of its family: a violin is heard in a string quartet.
    {{"violin", "violins", "viola", "violas", "cello", "cellos", "fiddle", "fiddles", "string", "strings", "stringed",
      "orchestra", "orchestral", "symphonic"},
     {"strings", "string", "quartet", "violin", "viola", "cello", "fiddle", "orchestra", "orchestral", "symphony",
      "symphonic", "chamber", "sonata", "concerto"}},
    {{"trumpet", "trumpets", "trombone", "trombones", "tuba", "tubas", "cornet", "bugle"},
     {"brass", "trumpet", "trumpets", "trombone", "horn", "horns", "tuba", "cornet", "bugle", "fanfare"}},
    {{"flute", "flutes", "clarinet", "clarinets", "oboe", "bassoon", "woodwind", "woodwinds", "piccolo"},
     {"woodwind", "woodwinds", "flute", "clarinet", "oboe", "bassoon", "piccolo", "recorder", "pipe"}},
    {{"drum", "drums", "drumming", "percussion", "percussive", "bongo", "bongos", "taiko"},
     {"drum", "drums", "percussion", "snare", "bongo", "bongos", "taiko", "timpani", "conga", "tabla"}},
    {{"spacey", "spacy", "cosmic"}, {"synth", "space", "cosmic", "ambient"}},
    // Electronic music is made on synths: techno, house, trance, a rave or club beat.
    {{"electronic", "electronica", "electro", "edm", "synthy", "synthwave", "club"},
     {"synth", "synths", "synthesizer", "synthwave", "techno", "electro", "electronic", "electronica", "edm", "house",
      "trance", "dubstep", "rave", "club", "chiptune"}},
};

// How a kind of music a song's name says feels by what it is: a beat made to dance or
// move to is lively ("hiphop-beat", "disco-groove", "punk-rock"); a lullaby or a nocturne is
// calm. A name word of no such kind says none.
Feel kindFeel(std::string_view w) {
    if (oneOf(w, {"hiphop", "hip", "hop", "rap", "beat", "beats", "breakbeat", "techno", "edm", "disco", "funk",
                  "rock", "punk", "dnb", "trance", "ska", "boogie", "rave", "dubstep", "electro",
                  "breakdown"}))
        return Feel::lively;
    if (oneOf(w, {"lullaby", "nocturne", "ambient", "meditation", "drone", "reverie", "berceuse"})) return Feel::calm;
    return Feel::none;
}

}  // namespace

std::vector<std::string_view> SongByFeel::playedBy(std::string_view word) {
    std::string w = plain(word);
    std::vector<std::string> stems{w};
    if (w.size() > 5 && w.ends_with("ish")) stems.push_back(w.substr(0, w.size() - 3));
    if (w.size() > 4 && w.ends_with("ey")) stems.push_back(w.substr(0, w.size() - 2));
    if (w.size() > 4 && w.ends_with('y')) stems.push_back(w.substr(0, w.size() - 1));
    for (const Pointing& p : kPointing)
        for (const std::string& s : stems)
            if (std::find(p.said.begin(), p.said.end(), s) != p.said.end()) return {p.names.begin(), p.names.end()};
    return {};
}

bool SongByFeel::namedBy(std::string_view word, const Project& project) {
    const std::string w = plain(word);
    if (w.size() < 3 || oneOf(w, {"music", "song", "songs", "tune", "tunes", "track", "audio", "sound", "the", "and",
                                  "for", "with", "one", "mix", "final", "new", "old", "edit", "version"}))
        return false;
    const auto pointed = playedBy(w);
    for (const MediaAsset& a : project.assets)
        if (isSong(a))
            for (const std::string& n : nameWords(a))
                if (sameSound(n, w) || std::any_of(pointed.begin(), pointed.end(),
                                                   [&](std::string_view p) { return sameSound(n, p); }))
                    return true;
    return false;
}

bool SongByFeel::says(std::string_view word, const MediaAsset& song) {
    const std::string w = plain(word);
    const auto pointed = playedBy(w);
    for (const std::string& n : nameWords(song))
        if (sameSound(n, w) ||
            std::any_of(pointed.begin(), pointed.end(), [&](std::string_view p) { return sameSound(n, p); }))
            return true;
    return false;
}

Feel SongByFeel::feelOf(std::string_view w) {
    if (oneOf(w, {"calm", "calmer", "calming", "calmest", "relaxing", "relaxed", "relax", "slow", "slower", "chill",
                  "chilled", "chiller", "chillout", "gentle", "gentler", "soft", "softer", "mellow", "mellower",
                  "peaceful", "dreamy", "dreamier", "quiet", "quieter", "soothing", "tranquil", "serene", "sleepy",
                  "lazy", "ambient", "lofi", "romantic", "tender", "laid", "easy", "lullaby", "cosy", "cozy", "drowsy",
                  "restful", "solemn", "stately", "reverent", "hushed", "sunday", "morning", "sunrise", "bedtime",
                  "spa", "yoga"}))
        return Feel::calm;
    if (oneOf(w, {"upbeat", "energetic", "energy", "fast", "faster", "lively", "livelier", "party", "dance",
                  "danceable", "hype", "hyped", "bouncy", "exciting", "excited", "peppy", "quick", "quicker",
                  "driving", "punchy", "punchier", "energising", "energizing", "pumping", "groovy", "catchy",
                  "fun", "funner", "epic", "heroic", "powerful", "rousing", "club", "workout", "gym"}))
        return Feel::lively;
    if (oneOf(w, {"happy", "happier", "cheerful", "joyful", "joyous", "uplifting", "bright", "brighter", "sunny",
                  "summery", "festive", "triumphant", "celebratory", "playful", "jolly", "optimistic", "positive",
                  "holiday", "holidays", "vacation", "picnic", "birthday", "graduation"}))
        return Feel::happy;
    if (oneOf(w, {"sad", "sadder", "melancholy", "melancholic", "lonely", "emotional", "reflective", "blue",
                  "somber", "sombre", "mournful", "gloomy", "sorrowful", "wistful", "heartbreaking", "moving",
                  "funeral", "memorial"}))
        return Feel::sad;
    if (oneOf(w, {"tense", "tenser", "suspense", "suspenseful", "action", "urgent", "intense", "thrilling",
                  "nervous", "anxious", "chase", "frantic", "menacing", "aggressive", "angry"}))
        return Feel::tense;
    // Dramatic, cinematic: big and in a minor key, the liveliest of those.
    if (oneOf(w, {"dramatic", "cinematic", "grand", "stormy", "tragic"})) return Feel::dramatic;
    if (oneOf(w, {"dark", "darker", "spooky", "scary", "creepy", "eerie", "sinister", "ominous", "mysterious",
                  "moody", "haunting", "haunted", "horror", "brooding", "grim", "halloween"}))
        return Feel::dark;
    return Feel::none;
}

bool SongByFeel::isSound(std::string_view w) {
    return oneOf(w, {"piano",   "guitar",   "acoustic", "strings",   "string",    "violin",    "cello",  "viola",
                     "ukulele", "uke",      "synth",    "drums",     "drum",      "percussion", "brass", "trumpet",
                     "horns",   "flute",    "sax",      "saxophone", "harp",      "organ",     "choir",  "orchestral",
                     "orchestra", "marimba", "bongos",  "bells",     "whistling", "banjo",     "accordion",
                     "pop",     "rock",     "jazz",     "jazzy",     "classical", "country",   "electronic", "indie",
                     "folk",    "punk",     "metal",    "rap",       "hiphop",    "funk",      "funky",  "disco",
                     "techno",  "house",    "reggae",   "blues",     "swing",     "waltz",     "ballad", "march",
                     "samba",   "latin",    "gospel",   "soul"}) ||
           // What plays it, as a song's name may say it: "bagpipe music", "some koto".
           oneOf(w, {"bagpipe",    "bagpipes",   "fiddle",     "koto",       "sitar",     "harmonica",  "mandolin",
                     "harpsichord", "xylophone", "glockenspiel", "celesta",  "vibraphone", "clarinet",  "oboe",
                     "bassoon",    "tuba",       "trombone",   "lute",       "tabla",     "taiko",      "conga",
                     "congas",     "kalimba",    "steelpan",   "didgeridoo", "panpipes",  "panpipe",    "erhu",
                     "shamisen",   "shakuhachi", "guzheng",    "bouzouki",   "balalaika", "dulcimer",   "zither",
                     "bandoneon",  "ocarina",    "kazoo",      "synthesizer", "saxophones", "pianos",   "guitars",
                     "violins",    "cellos",     "flutes",     "trumpets",   "fiddles",   "ukuleles",   "banjos",
                     "harps",      "organs",     "timpani",    "steeldrums", "bongo",     "marimbas",   "xylophones",
                     "harmonicas", "mandolins",  "sitars",     "clarinets",  "tubas",     "trombones"});
}

std::optional<SongByFeel::Felt> SongByFeel::choose(const std::string& text, const Project& project, const FeelOf& feel,
                                                   const std::optional<Uuid>& leaving) {
    // What the words ask, each once, in the order said.
    std::vector<Feel> feels;
    std::vector<std::string> feltWords, sounds;
    // Every word of a feel said, those of a feel said already too ("a gentle lullaby").
    std::vector<std::string> everyFelt;
    // What a sound word said also goes by ("oompah": tuba, brass, polka).
    std::map<std::string, std::vector<std::string_view>> alsoBy;
    for (std::string w : wordsOf(QString::fromStdString(text))) {
        if (w == "ish") continue;
        if (const auto pointed = playedBy(w); !pointed.empty() && feelOf(w) == Feel::none) {
            const std::string said = plain(w);
            if (std::find(sounds.begin(), sounds.end(), said) == sounds.end()) sounds.push_back(said);
            alsoBy[said] = pointed;
            continue;
        }
        // "Jazzier" asks for what "jazzy" does.
        if (feelOf(w) == Feel::none && !isSound(w) && (feelOf(plain(w)) != Feel::none || isSound(plain(w)))) w = plain(w);
        // A word no list holds that a song's name carries ("folky", "tropical") says what
        // that song is.
        if (feelOf(w) == Feel::none && !isSound(w) && namedBy(w, project) &&
            std::find(sounds.begin(), sounds.end(), w) == sounds.end()) {
            sounds.push_back(plain(w));
            continue;
        }
        if (const Feel f = feelOf(w); f != Feel::none) {
            everyFelt.push_back(w);
            if (std::find(feels.begin(), feels.end(), f) == feels.end()) {
                feels.push_back(f);
                feltWords.push_back(w);
            }
        } else if (isSound(w) && std::find(sounds.begin(), sounds.end(), w) == sounds.end()) {
            sounds.push_back(w);
        }
    }
    if (feels.empty() && sounds.empty()) return std::nullopt;
    const auto asked = [&](Feel f) { return std::find(feels.begin(), feels.end(), f) != feels.end(); };

    std::vector<const MediaAsset*> songs;
    for (const MediaAsset& a : project.assets)
        if (a.kind == MediaKind::audio && a.duration >= MusicBed::kShortestSong && (!leaving || a.id != *leaving))
            songs.push_back(&a);
    if (songs.empty()) return std::nullopt;
    Felt out;
    out.feltWord = !feltWords.empty() ? listed(feltWords, " and ") : "like " + listed(sounds, " or ");
    // Whether a word of a song's name says a sound asked, as it is said (`direct`) or as what
    // plays it ("vibraphone" of "jazzy").
    const auto saysSound = [&](const std::vector<std::string>& name, const std::string& s, bool direct) {
        const auto also = alsoBy.find(s);
        return std::any_of(name.begin(), name.end(), [&](const std::string& w) {
            return sameSound(w, s) ||
                   (!direct && also != alsoBy.end() && std::any_of(also->second.begin(), also->second.end(),
                                                                  [&](std::string_view p) { return sameSound(w, p); }));
        });
    };
    // What plays it, asked, that no name says: nothing here is known to be that, so every song
    // is asked back rather than one laid that may be nothing like it.
    if (!sounds.empty() && std::none_of(songs.begin(), songs.end(), [&](const MediaAsset* a) {
            const auto name = nameWords(*a);
            return std::any_of(sounds.begin(), sounds.end(), [&](const std::string& s) { return saysSound(name, s, false); });
        })) {
        out.noneSays = true;
        out.feltWord = listed(sounds, " or ");
        for (const MediaAsset* a : songs) out.among.push_back(a->id);
        return out;
    }
    const auto chose = [&](const MediaAsset* a, std::string why) {
        out.chosen = a->id;
        out.why = std::move(why);
        return out;
    };
    if (songs.size() == 1)
        return chose(songs.front(), leaving ? "the only other song in your Media" : "the only song in your Media");

    // A name that says what was asked in the words people ask it with: "calm-piano" for
    // relaxing piano, "sad-rain" for melancholy. The name saying the most of it counts.
    // What plays it, said ("like an organ", "with a piano"), is what the name must say first:
    // a song whose name says the instrument is the one, before any whose name says only a feel.
    // A word said that a name holds as it is said ("the tango" of midnight-tango, "the lullaby"
    // of harp-lullaby) names that song before any guess by what plays it or how it feels
    // ("a dramatic tango" is midnight-tango, not dramatic-accordion); among names saying as
    // many of what plays it themselves, then of its feel, the one saying what plays it, then the
    // one saying the most.
    std::vector<std::string> saidBy;
    std::size_t best = 0, bestSounds = 0, bestDirect = 0, bestDirectFeels = 0;
    std::vector<const MediaAsset*> named;
    for (const MediaAsset* a : songs) {
        const auto name = nameWords(*a);
        std::vector<std::string> says;
        std::size_t direct = 0, directFeels = 0;
        for (std::size_t i = 0; i < feels.size(); ++i)
            if (std::any_of(name.begin(), name.end(),
                            [&](const std::string& w) { return feelOf(w) == feels[i] || kindFeel(w) == feels[i]; }))
                says.push_back(feltWords[i]);
        for (const std::string& f : everyFelt)
            if (std::any_of(name.begin(), name.end(), [&](const std::string& w) { return sameSound(w, f); }))
                ++directFeels;
        for (const std::string& s : sounds)
            if (saysSound(name, s, false)) {
                says.push_back(s);
                if (saysSound(name, s, true)) ++direct;
            }
        const std::size_t soundsSaid = static_cast<std::size_t>(
            std::count_if(says.begin(), says.end(),
                          [&](const std::string& w) { return std::find(sounds.begin(), sounds.end(), w) != sounds.end(); }));
        const auto rank = std::tuple(direct, directFeels, soundsSaid, says.size());
        const auto bestRank = std::tuple(bestDirect, bestDirectFeels, bestSounds, best);
        if (says.empty() || rank < bestRank) continue;
        if (rank > bestRank) {
            named.clear();
            best = says.size();
            bestSounds = soundsSaid;
            bestDirect = direct;
            bestDirectFeels = directFeels;
            saidBy = says;
        }
        named.push_back(a);
    }
    if (named.size() == 1)
        return chose(named.front(), best == feels.size() + sounds.size() ? "its name says so"
                                                                          : "its name says " + listed(saidBy, " and "));
    // What only a name can say, with no name saying it: nothing tells which.
    if (feels.empty()) {
        if (named.empty()) return std::nullopt;
        for (const MediaAsset* a : named) out.among.push_back(a->id);
        return out;
    }
    // Several names say it: the measure chooses among them.
    std::vector<const MediaAsset*> pool = named.empty() ? songs : named;
    const std::string ofNamed = named.empty() ? " in your Media" : " of those whose names say " + listed(saidBy, " and ");
    if (!feel) return std::nullopt;

    std::vector<std::pair<const MediaAsset*, SongFeel>> heard;
    for (const MediaAsset* a : pool)
        if (const auto f = feel(*a)) heard.emplace_back(a, *f);
    const auto askAll = [&] {
        for (const MediaAsset* a : pool) out.among.push_back(a->id);
        return out;
    };
    if (heard.size() < 2) return askAll();

    // The key asked for: happy is major; sad, tense, dark and dramatic minor. Asked both,
    // the key says nothing.
    const bool major = asked(Feel::happy);
    const bool minor = asked(Feel::sad) || asked(Feel::tense) || asked(Feel::dark) || asked(Feel::dramatic);
    const bool wantsMajor = major && !minor, wantsMinor = minor && !major;
    // Calm or lively: sad is calm as well as minor, tense and dramatic lively as well, happy
    // leans lively. Calm said outright wins over happy's lean ("soft and sunny").
    const bool calm = asked(Feel::calm) || asked(Feel::sad);
    const bool lively = asked(Feel::lively) || asked(Feel::tense) || asked(Feel::dramatic);
    enum class Way { calmest, liveliest, either };
    const Way way = calm && !lively                           ? Way::calmest
                    : (lively || asked(Feel::happy)) && !calm ? Way::liveliest
                                                              : Way::either;
    // A loud chase is no sad song, a slow lament no tense one, whichever key they share.
    const bool sadOnly = asked(Feel::sad) && !lively, tenseOnly = asked(Feel::tense) && !calm;
    const auto fits = [&](const SongFeel& f) {
        if ((wantsMajor && !f.major()) || (wantsMinor && !f.minor())) return false;
        if (sadOnly && f.liveliness() >= kLivelyFrom) return false;
        if (tenseOnly && f.liveliness() < kLivelyFrom) return false;
        return true;
    };
    std::vector<std::pair<const MediaAsset*, SongFeel>> fitting;
    for (const auto& h : heard)
        if (fits(h.second)) fitting.push_back(h);
    const std::string key = wantsMajor ? " in a major key" : wantsMinor ? " in a minor key" : "";
    if (fitting.empty()) return askAll();
    if (fitting.size() == 1 && (wantsMajor || wantsMinor))
        return chose(fitting.front().first, (sadOnly     ? "the only calm song" + key
                                             : tenseOnly ? "the only lively song" + key
                                                         : "the only song clearly" + key) +
                                                ofNamed);
    // Calm asks for ease, not sorrow: a song clearly in a minor key is the calm one only
    // when it is clearly calmer than every song that is not.
    if (way == Way::calmest && !wantsMinor) {
        double easiest = 2;
        for (const auto& h : fitting)
            if (!h.second.minor()) easiest = std::min(easiest, h.second.liveliness());
        std::erase_if(fitting,
                      [&](const auto& h) { return h.second.minor() && h.second.liveliness() > easiest - kLivelierBy; });
        if (fitting.size() == 1) return chose(fitting.front().first, "the calmest song" + key + ofNamed);
    }
    // Dark, spooky, or calm and lively at once: among several that fit, nothing more tells.
    if (way == Way::either) {
        for (const auto& h : fitting) out.among.push_back(h.first->id);
        return out;
    }
    const bool calmest = way == Way::calmest;
    std::stable_sort(fitting.begin(), fitting.end(), [&](const auto& x, const auto& y) {
        return calmest ? x.second.liveliness() < y.second.liveliness() : x.second.liveliness() > y.second.liveliness();
    });
    const double first = fitting[0].second.liveliness();
    if (std::abs(fitting[1].second.liveliness() - first) >= kLivelierBy)
        return chose(fitting[0].first, std::string(calmest ? "the calmest song" : "the liveliest song") + key + ofNamed);
    // Asked back in the library's order.
    for (const MediaAsset* a : pool)
        for (const auto& h : fitting)
            if (h.first == a && std::abs(h.second.liveliness() - first) < kLivelierBy) out.among.push_back(a->id);
    return out;
}

}  // namespace qf
