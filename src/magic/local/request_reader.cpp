// The request reader. A request is cut into clauses at sentence ends, commas
// and joining words; each clause is cut into lower-case words, and phrase
// tables are matched word by word. A phrase is kept unless a masking phrase
// of its setting covers it ("slow motion" is a speed, not a pace) or a
// negation stands a few words before it ("not too fast"). The strongest
// phrase of each setting wins, the later one on a tie, because people name
// what they want last ("from warm to black and white"). A clause that asks
// for an edit and that nothing here reads becomes a piece of cannotDo, in
// the request's own words.

#include "magic/local/request_reader.h"

#include "magic/local/ask_words.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qf::RequestReader {

using namespace std::string_view_literals;

namespace {

using Words = ask_words::Words;

// `improve` only masks: words of a wish written on the picture ("good luck", "well done").
enum class Field { pace, look, music, frame, improve, count };

enum class Kind {
    setting,  // a value of a field
    mask,     // hides the words it covers from one field's phrases
    general,  // asks for a general improvement, which the planners read
    handled,  // read by the request's other rules (clips, levels, captions)
    action,   // asks for an edit; unread, it is something Local can't do
    only,     // with named files: use just those
    remove,   // with named files: take them out
    music,    // a word for music, read with the verb before it
    longer,   // asks for a longer edit, which needs a length to aim for
    lookName, // a look none here answers; asked alone, it is something Local can't do
};

struct Phrase {
    Words words;
    bool prefix = false;  // the last word may go on ("relax" reads "relaxed")
    Kind kind = Kind::setting;
    Field field = Field::count;
    std::string value;
    int strength = 2;
};

struct Match {
    const Phrase* phrase;
    std::size_t begin, end;
};

Words split(std::string_view text) {
    Words out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// The phrase tables. "word*" lets the last word go on; every phrase of a
// list carries the list's kind, field, value and strength.
class Tables {
public:
    Tables() {
        const std::initializer_list<std::string_view> lookNouns{
            "look",   "looks",  "colour",  "colours", "color",   "colors", "tone",    "tones",  "toned",
            "tint",   "vibe",   "vibes",   "feel",    "feeling", "grade",  "grading", "filter", "style",
            "mood",   "hue",    "hues",    "palette", "light",   "lighting", "glow",  "cast",   "lut",
            "aesthetic"};
        const auto withNouns = [&](std::initializer_list<std::string_view> heads) {
            std::vector<std::string> out;
            for (auto h : heads)
                for (auto n : lookNouns) out.push_back(std::string(h) + ' ' + std::string(n));
            return out;
        };

        // Pace.
        setting(Field::pace, "fast", 2,
                {"fast", "faster", "fast paced", "quick", "quicker", "snappy", "snappier", "punchy", "punchier",
                 "punch", "energ*", "high energy", "upbeat", "dynamic", "rapid", "brisk", "lively", "zippy", "pacy",
                 "hype", "hyped", "action packed", "exciting", "speedy", "tighten*", "tighter", "pick up the pace",
                 "up the pace", "more pace", "faster pace", "quicker cuts", "quick cuts", "fast cuts", "rapid cuts",
                 "frenetic", "frantic"});
        setting(Field::pace, "calm", 2,
                {"calm*", "slow", "slower", "slow paced", "slowly", "relax*", "chill", "chilled", "chill out",
                 "gentle", "gentler", "gently", "peaceful", "serene", "laid back", "mellow", "leisurely", "unhurried",
                 "soothing", "meditative", "tranquil", "take its time", "take your time", "longer shots",
                 "slow down the pace", "slower pace", "less hectic", "less rushed", "less frantic", "breathe",
                 "contemplative", "quiet pace"});
        mask(Field::pace,
             {"slow motion", "slow mo", "slowmo", "slo mo", "slow down the clip*", "slow down the video*",
              "slow down the footage", "slow down the speed", "slow down the playback", "fast forward", "quickly",
              "quick question", "as fast as", "as quick as", "as slow as", "as soon as", "slow zoom*", "slowly zoom*",
              "quick zoom*", "fast zoom*", "zoom slowly", "zoom quickly", "zoom in slowly", "zoom out slowly",
              "slow pan*", "slowly pan*", "quick pan*", "slow fade*", "quick fade*", "fast fade*", "slowly fade*",
              "fade slowly", "fade out slowly", "fade in slowly", "dynamic range", "slow part*", "slow bit*",
              "slow section*", "slow moment*", "slow shot*", "slow clip*", "slow scene*", "fast part*",
              "fast shot*", "fast clip*", "fast motion", "quick title", "quick look", "long shot*", "tighten the audio",
              "chill out music", "relaxing music", "calm music", "calm song", "slow song", "fast song",
              "upbeat music", "upbeat song", "energetic music", "energetic song", "chill music", "chill song",
              "gentle music", "peaceful music", "mellow music", "mellow song", "relaxed music", "calm voice",
              "quick one", "quick edit", "quick favour", "quick favor", "quick thing", "quick fix"});
        // A whole quick cut is a pace, but "a quick edit" is only a small one.
        setting(Field::pace, "fast", 2, {"quick cut", "fast cut", "quick highlight*", "quick recap", "quick reel"});

        // Looks: the names themselves first, then the words people use.
        setting(Field::look, "Warm film", 3, {"warm film"});
        setting(Field::look, "Golden hour", 3, {"golden hour", "magic hour"});
        setting(Field::look, "Film print", 3, {"film print"});
        setting(Field::look, "Teal and orange", 3, {"teal&orange", "orange&teal", "teal orange", "orange teal"});
        setting(Field::look, "Pastel", 3, {"pastel*"});
        setting(Field::look, "Bleach bypass", 3, {"bleach bypass", "bleach*"});
        setting(Field::look, "Mono", 3,
                {"mono", "monochrom*", "black&white", "b&w", "bw", "b/w", "black white", "grayscale", "greyscale",
                 "gray scale", "grey scale", "noir", "colourless", "colorless", "no colour at all",
                 "no color at all"});
        // Grey said as what the picture is to be ("make it grey", "turn everything gray", "a grey
        // look") is without colour; grey said of how it looks now is a complaint of dull colours.
        setting(Field::look, "Mono", 2,
                {"make it grey", "make it gray", "make them grey", "make them gray", "turn it grey", "turn it gray",
                 "turn them grey", "turn them gray", "make everything grey", "make everything gray",
                 "turn everything grey", "turn everything gray", "all grey", "all gray",
                 "shades of grey", "shades of gray", "grey tone*", "gray tone*", "grey look", "gray look",
                 "grey filter", "gray filter"});
        setting(Field::look, "Cool night", 3, {"cool night", "day for night", "blue hour"});
        setting(Field::look, "Faded", 3, {"faded", "washed out", "fade the colours", "fade the colors"});

        setting(Field::look, "Warm film", 2,
                {"warm", "warmer", "warmth", "warmly", "warm it up", "warm up the colo*", "cozy", "cosy", "cozier",
                 "cosier", "toasty", "amber", "summery", "summer vibe*", "summer look", "summer feel*", "like summer",
                 "summer colo*", "sunnier"});
        setting(Field::look, "Golden hour", 2, {"golden", "gold tone*", "glowy", "like a sunset", "like sunset",
                                                 "like a sunrise", "like sunrise", "sunny look", "sun kissed"});
        setting(Field::look, "Golden hour", 2, withNouns({"sunset", "sunrise", "dusk", "golden", "gold"}));
        setting(Field::look, "Cool night", 2,
                {"cooler", "coolest", "colder", "cold", "icy", "icier", "chilly", "frosty", "bluer", "bluish",
                 "blueish", "more blue", "moonlight", "moonlit", "wintry", "wintery", "winter look", "winter vibe*",
                 "like winter", "nighttime", "night time", "like night",
                 "like nighttime", "cool it down", "cool down the colo*", "night", "midnight"});
        setting(Field::look, "Cool night", 2, withNouns({"cool", "blue", "night", "cold", "icy"}));
        // "Cool the colours", "cool down the picture", "cool everything off": cool said as the verb
        // of the picture is a wish for cooler colours, as warm is; "cool shots" stays praise.
        {
            std::vector<std::string> cooled;
            for (std::string_view n : {"colo*", "tone*", "picture*", "image*", "footage", "shot*", "video*",
                                       "clip*", "grade", "light*", "whites", "scene*"})
                for (std::string_view form : {"cool the ", "cool down the ", "cool off the "})
                    cooled.push_back(std::string(form) + std::string(n));
            for (std::string_view n : {"it", "them", "everything", "things", "the whole thing", "the whole video"})
                for (std::string_view end : {" down", " off"}) cooled.push_back("cool " + std::string(n) + std::string(end));
            setting(Field::look, "Cool night", 2, cooled);
        }
        // "Make it cool" is as often praise as a colour; it wins only alone.
        setting(Field::look, "Cool night", 1, {"cool"});
        setting(Field::look, "Faded", 2,
                {"tone down the colo*", "tone the colo*", "toned down colo*", "softer colo*", "less colo*",
                 "vintage", "retro", "nostalgic", "old school", "old fashioned", "look older", "look old", "older look", "polaroid", "throwback",
                 "washed", "matte", "faded look", "sun bleached"});
        setting(Field::look, "Teal and orange", 2,
                {"cinematic", "blockbuster", "hollywood", "movie look", "like a movie", "like a film", "teal",
                 "epic look", "action movie", "cinema look", "orange and teal"});
        setting(Field::look, "Pastel", 2,
                {"soft", "softer", "dreamy", "dreamier", "light&airy", "airy", "candy colo*", "soft colo*",
                 "pale colo*"});
        // High contrast is the contrasty look; "punchy" then says how much, not the pace.
        setting(Field::look, "Bleach bypass", 2,
                {"high contrast", "contrasty", "more contrast", "punchy contrast", "punchy colo*", "punchy look",
                 "hard contrast", "strong contrast"});
        mask(Field::pace, {"punchy high", "punchy colo*", "punchy look", "punchy contrast", "punchy grade",
                           "punchier colo*", "punchy and contrasty"});
        setting(Field::look, "Bleach bypass", 2,
                {"gritty", "grittier", "grit", "desaturat*", "less saturat*", "muted colo*", "moody", "moodier",
                 "harsh", "edgy", "edgier", "war movie", "bleak"});
        // A feel of the whole edit that strong contrast gives: "more dramatic", "intense".
        setting(Field::look, "Bleach bypass", 2,
                {"dramatic", "more drama", "brooding", "ominous", "stark", "starker", "sombre",
                 "somber", "powerful look", "hard hitting", "darker mood", "dark mood", "suspenseful", "thriller"});
        mask(Field::look, {"dramatic zoom*", "dramatic pause*", "dramatic music", "dramatic song*", "dramatic tune*",
                           "dramatic soundtrack", "dramatic slow*", "dramatic entrance", "dramatic ending",
                           "dramatic title*", "dramatic fade*", "dramatic transition*", "dramatic cut*",
                           "intense music", "intense song*", "intense workout", "thriller music", "suspenseful music",
                           "ominous music", "ominous song*", "drama music", "stark contrast between"});
        // Eerie, spooky: cold and dark.
        setting(Field::look, "Cool night", 2,
                {"spooky", "spookier", "eerie", "eerier", "creepy", "creepier", "haunting", "haunted", "sinister",
                 "scary", "scarier", "ghostly", "halloween look", "horror look", "like a horror film",
                 "like a horror movie"});
        mask(Field::look, {"spooky music", "spooky song*", "creepy music", "eerie music", "haunting music",
                           "haunting melody", "haunting song*", "scary music", "halloween music"});
        // Grand, sweeping: the movie look.
        setting(Field::look, "Teal and orange", 2, {"epic", "more epic", "epicer", "grand look", "sweeping look"});
        mask(Field::look, {"epic music", "epic song*", "epic soundtrack", "epic tune*", "epic fail*", "epic title*",
                           "epic moment*", "epic shot*", "epic zoom*", "epic intro", "epic ending"});
        // Soft, floating: the pastel look.
        setting(Field::look, "Pastel", 2,
                {"ethereal", "whimsical", "fairytale", "fairy tale", "magical look", "dreamlike", "dream like",
                 "romantic look", "heavenly"});
        setting(Field::look, "Film print", 2,
                {"filmic", "film like", "like film", "on film", "old film", "shot on film", "film grain", "grain",
                 "grainy", "film stock", "film emulation", "celluloid", "analog*", "35 mm", "16 mm", "8 mm",
                 "super 8", "kodak", "film look", "film feel", "film style", "film vibe", "film tone*",
                 "film colo*", "looks like film", "old movie*", "old school film", "old footage", "home movie*"});
        setting(Field::look, "none", 3,
                {"ungraded", "original colo*", "natural colo*", "natural look", "normal colo*", "plain colo*",
                 "no colour grading", "no color grading", "no colour grade", "no color grade", "no grading",
                 "no grade", "no look", "no looks", "no filter*", "no lut*", "no effects on the colo*",
                 "back to normal colo*", "the look off", "the looks off", "the grade off", "the filter off",
                 "the filters off", "looks off", "look off", "filter off", "grade off", "take off the look*",
                 "take off the filter*", "take off the grade", "back to colo*", "colour again", "color again",
                 "full colo*", "in colour again", "in color again"});
        {
            std::vector<std::string> none;
            for (std::string_view verb :
                 {"remove", "remove the", "remove any", "remove all", "remove all the", "clear", "clear the",
                  "reset", "reset the", "strip", "strip the", "strip off the", "get rid of", "get rid of the",
                  "get rid of any", "turn off", "turn off the", "undo", "undo the", "lose", "lose the", "drop",
                  "drop the", "without", "without a", "without any", "without the", "delete", "delete the",
                  "kill", "kill the", "take away", "take away the", "take out the"})
                for (std::string_view what :
                     {"look", "looks", "grade", "grading", "colour grade", "color grade", "colour grading",
                      "color grading", "filter", "filters", "lut", "luts", "colour effect", "color effect", "tint"})
                    none.push_back(std::string(verb) + ' ' + std::string(what));
            setting(Field::look, "none", 3, none);
        }
        mask(Field::look,
             {"fade in", "fade out", "fades in", "fades out", "fade to", "fade from", "fade between", "fade it",
              "fade the music", "fade the audio", "fade the sound", "cross fade", "crossfade", "film of", "filmed",
              "filming",
              "film it", "last night", "at night", "the night", "a night", "one night", "that night", "this night",
              "tonight", "night out", "good night", "every night", "night before", "night shot*", "night clip*",
              "night footage", "night video*", "night scene*", "night photo*", "night sky", "golden retriever*",
              "gold medal", "soft music", "softer music", "soft song", "soft voice", "softer voice", "soft audio",
              "softer audio", "soft sound", "softer sound", "soft spoken", "soft fade", "soft cut*", "soft focus",
              "mono audio", "mono sound", "mono track", "mono mix", "to mono", "in mono audio", "cold open",
              "cool video", "cool edit", "cool cut", "cool transition*", "cool effect*", "cool music", "cool song",
              "pretty cool", "so cool", "really cool", "looks cool", "look cool", "warm welcome",
              "grain of salt", "soft transition*", "the sunset", "a sunset", "of the sunset", "sunset clip*",
              "sunset shot*", "sunset footage", "sunset video*", "sunset scene*", "sunset photo*", "grainy audio",
              "blue sky", "blue car", "blue shirt", "blue sea", "blue water", "analog audio", "action movie music",
              "punch in", "punch out"});

        // Music: a word for it, and the verb before it says what to do
        // (see musicAsked).
        phrases(Kind::music, {"music", "song", "songs", "soundtrack*", "tune", "tunes", "backing track",
                              "music track"});
        setting(Field::music, "off", 2,
                {"music off", "song off", "soundtrack off", "turn the music off", "turn the song off",
                 "take the music out", "take the song out", "music out", "silent film", "music free",
                 "music muted", "the music muted"});
        setting(Field::music, "add", 2,
                {"music under it", "song under it", "music underneath", "music behind it", "set to music",
                 "to music", "background music", "backing track", "soundtrack it", "score it", "some tunes",
                 "a tune", "with music"});
        mask(Field::music, {"to the music", "with the music", "the music's", "music video", "beat of the music",
                            "music cues", "with the song", "on the music"});

        // Frame.
        setting(Field::frame, "vertical", 3,
                {"vertical*", "portrait", "portrait mode", "qfratiotall", "upright"});
        setting(Field::frame, "vertical", 2,
                {"tiktok", "tik tok", "tiktoks", "reel", "reels", "instagram reel*", "ig reel*", "insta reel*",
                 "facebook reel*", "a reel for", "youtube short*", "shorts", "instagram stor*", "ig stor*",
                 "insta stor*", "snapchat", "snap story", "for my story", "for the story", "for stories",
                 "my story", "for phone*", "for my phone", "for a phone", "for the phone", "phone screen*",
                 "phone format", "on phones", "mobile", "for mobile", "whatsapp status"});
        setting(Field::frame, "horizontal", 3,
                {"horizontal*", "landscape", "landscape mode", "widescreen", "wide screen", "qfratiowide", "wider"});
        setting(Field::frame, "horizontal", 1, {"youtube", "for tv", "for the tv", "television", "for a tv"});
        setting(Field::frame, "square", 3, {"square", "qfratiosquare"});
        setting(Field::frame, "square", 2,
                {"instagram post*", "instagram feed", "ig post*", "insta post*", "instagram grid",
                 "facebook post*", "for the feed"});
        setting(Field::frame, "square", 1, {"instagram", "insta", "ig"});
        mask(Field::frame,
             {"landscape shot*", "landscape clip*", "landscape footage", "landscape photo*", "landscape video*",
              "landscape view*", "landscape scene*", "the landscape", "a landscape", "of landscape*",
              "landscapes", "portrait shot*", "portrait clip*", "portrait photo*", "portrait of", "the portrait",
              "a portrait", "portraits", "highlight reel", "blooper reel", "sizzle reel", "demo reel", "show reel",
              "showreel", "gag reel", "square one", "wide shot*", "wide angle", "wider shot*", "wide lens",
              "tall building*", "tall tree*", "vertical pan", "vertical flip", "flip vertical*",
              "square dance", "the shorts", "in shorts", "the story", "a story", "tell a story", "story of",
              "love story", "mobile phone footage"});
        // A short for YouTube is vertical, whatever "youtube" says alone.
        setting(Field::frame, "vertical", 3, {"youtube shorts"});

        general({"improve*", "better", "tidy", "clean*", "polish*", "fix*", "best", "nicer", "good", "great",
                 "awesome", "amazing", "professional", "shorter", "trim*", "cut it down", "cut down", "recut",
                 "re cut", "re edit", "edit it", "magic", "beat", "beats", "rhythm", "repeats", "repeated", "duplicates", "duplicated", "weak",
                 "boring", "dull", "worst", "highlight*", "moment*", "recap", "montage", "from scratch",
                 "start over", "new video", "new cut", "new edit", "first cut", "rough cut", "tighten*", "pop",
                 "engaging", "interesting", "flow", "more fun", "make it fun", "funner", "livelier", "liven*"});
        // "Put good luck sam at the end", "add great job everyone": a wish or a greeting is words
        // to show, no wish for a better edit.
        mask(Field::improve, {"good luck", "good morning", "good night", "good evening", "good afternoon", "good bye",
                              "good job", "good work", "good times", "good game", "great job", "great work",
                              "great game", "best wishes", "best of luck", "all the best", "good on you",
                              "good for you", "well done", "nice one", "nice work", "nice job"});
        phrases(Kind::longer, {"longer", "lengthen*", "make it long", "extend it", "extend the video",
                               "extend the edit", "extend the cut", "stretch it out"});
        handled({"library", "folder*", "every", "all",
                 "level*", "normali*", "equali*", "balance", "even out",
                 "caption*", "subtitle*", "pause*", "silence*", "ums", "um", "uh", "filler word*", "reorder*",
                 "order", "shuffle", "selected", "selection", "playhead", "in point", "out point", "marker*"});
        action({"add", "put", "insert", "include", "remove", "delete", "erase", "get rid", "take out", "cut out",
                "blur*", "stabili*", "steady", "steadier", "shaky", "crop*", "rotate*", "flip*", "mirror*",
                "sharpen*", "sharper", "denois*", "noise", "background", "replace*", "swap*", "transition*",
                "effect*", "sticker*", "emoji*", "logo*", "watermark*", "narrat*", "voiceover*", "voice over",
                "green screen", "chroma", "split screen", "picture in picture", "animat*", "intro", "outro",
                "credit*", "story", "translat*", "dub*", "overlay*", "lens flare*", "glitch*", "title*", "text",
                "zoom*", "pan", "panning", "ken burns", "freeze*", "reverse*", "loop*", "boomerang", "speed*",
                "slow motion", "slow mo", "slowmo", "timelapse", "time lapse", "echo", "reverb", "bass",
                "brighter", "brighten*", "darker", "darken*", "brightness", "exposure", "contrast", "saturat*",
                "vibran*", "shadow*", "face*", "skin", "beauty", "thumbnail*", "upload*", "export*", "render*",
                "save", "send", "share", "publish", "sfx", "sound effect*", "whoosh*", "explosion*", "fire",
                "sparkle*", "confetti", "firework*", "music video", "lyrics", "karaoke", "colour correct*", "color correct*", "fix the colo*", "correct the colo*",
                "white balance", "sound", "voice", "audio", "colourful", "colorful", "more colour", "more color",
                "more colours", "more colors", "pop of colo*", "colours pop", "colors pop", "colour pop", "color pop",
                "colours popping", "colors popping", "colours to pop", "colors to pop", "pop the colo*", "vivid*", "hdr", "mute", "muting", "unmute",
                "less music", "less of the music", "less song", "less songs", "fewer songs", "less audio",
                "less sound", "volume", "loud*", "quieter",
                "turn the music down", "turn down the music", "lower the music", "music down", "music lower"});
        // Looks asked by a name that none of the looks here answers: named back in their words
        // when nothing else of the clause reads ("make it sepia"); beside a look that reads
        // ("like an 80s vhs tape") they only say more of it.
        phrases(Kind::lookName, {"sepia", "vhs", "cartoon*", "comic book", "anime", "neon", "duotone", "infrared",
                "cyberpunk", "technicolo*", "lomo", "cross process*", "pixel art", "pixelat*", "sketch*",
                "watercolo*", "oil paint*", "thermal", "x ray", "negative", "inverted colo*", "invert the colo*"});

        phrases(Kind::only, {"only", "just", "exclusively", "solely", "nothing but", "nothing else", "alone",
                             "use", "using", "with", "keep", "from"});
        phrases(Kind::remove, {"remove", "take out", "drop", "without", "delete", "leave out", "exclude", "skip",
                               "get rid of", "lose", "cut out", "no", "not", "don't use", "dont use", "except",
                               "minus", "ditch", "toss", "take away", "leave off", "besides"});
    }

    // Every phrase of the tables that starts at word i.
    template <class Each>
    void at(const Words& words, std::size_t i, Each&& each) const {
        if (words[i].empty()) return;
        if (const auto found = byFirst_.find(words[i]); found != byFirst_.end())
            for (const Phrase* p : found->second)
                if (const auto end = fits(*p, words, i)) each(*p, *end);
        for (const Phrase* p : prefixFirst_)
            if (const auto end = fits(*p, words, i)) each(*p, *end);
    }

private:
    std::vector<std::unique_ptr<Phrase>> all_;
    std::unordered_map<std::string, std::vector<const Phrase*>> byFirst_;
    std::vector<const Phrase*> prefixFirst_;

    static std::optional<std::size_t> fits(const Phrase& p, const Words& words, std::size_t i) {
        if (i + p.words.size() > words.size()) return std::nullopt;
        for (std::size_t k = 0; k < p.words.size(); ++k) {
            const std::string& w = words[i + k];
            const bool last = k + 1 == p.words.size();
            if (last && p.prefix ? !w.starts_with(p.words[k]) : w != p.words[k]) return std::nullopt;
        }
        return i + p.words.size();
    }

    void phrase(std::string text, Kind kind, Field field, std::string_view value, int strength) {
        auto p = std::make_unique<Phrase>();
        if (!text.empty() && text.back() == '*') {
            p->prefix = true;
            text.pop_back();
        }
        p->words = split(text);
        p->kind = kind;
        p->field = field;
        p->value = std::string(value);
        p->strength = strength;
        if (p->prefix && p->words.size() == 1)
            prefixFirst_.push_back(p.get());
        else
            byFirst_[p->words.front()].push_back(p.get());
        all_.push_back(std::move(p));
    }
    template <class List>
    void setting(Field field, std::string_view value, int strength, const List& list) {
        for (const auto& t : list) phrase(std::string(t), Kind::setting, field, value, strength);
    }
    void setting(Field field, std::string_view value, int strength, std::initializer_list<std::string_view> list) {
        for (auto t : list) phrase(std::string(t), Kind::setting, field, value, strength);
    }
    void mask(Field field, std::initializer_list<std::string_view> list) {
        for (auto t : list) phrase(std::string(t), Kind::mask, field, {}, 0);
    }
    void phrases(Kind kind, std::initializer_list<std::string_view> list) {
        for (auto t : list) phrase(std::string(t), kind, Field::count, {}, 0);
    }
    void general(std::initializer_list<std::string_view> list) { phrases(Kind::general, list); }
    void handled(std::initializer_list<std::string_view> list) { phrases(Kind::handled, list); }
    void action(std::initializer_list<std::string_view> list) { phrases(Kind::action, list); }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Words that turn the words after them around.
bool negation(std::string_view w) {
    static constexpr std::array cues{"not"sv,     "no"sv,     "never"sv,   "without"sv,  "don't"sv,  "dont"sv,
                                     "doesn't"sv, "doesnt"sv, "isn't"sv,   "isnt"sv,     "aren't"sv, "arent"sv,
                                     "won't"sv,   "wont"sv,   "shouldn't"sv, "shouldnt"sv, "can't"sv, "cant"sv,
                                     "cannot"sv,  "nothing"sv, "avoid"sv,  "less"sv,     "nor"sv,    "neither"sv,
                                     "except"sv,  "minus"sv,  "stop"sv,    "hate"sv,     "wasn't"sv, "wasnt"sv,
                                     "weren't"sv, "werent"sv, "didn't"sv,  "didnt"sv,    "wouldn't"sv, "wouldnt"sv,
                                     "hasn't"sv,  "hasnt"sv,  "haven't"sv, "havent"sv,   "dislike"sv};
    return std::find(cues.begin(), cues.end(), w) != cues.end();
}

// Whether a negation stands within the few words before `begin`. "Not only"
// and bounds ("no more than", "less than") are no negation.
bool negated(const Words& words, std::size_t begin, std::size_t reach = 5) {
    const std::size_t from = begin > reach ? begin - reach : 0;
    for (std::size_t i = from; i < begin; ++i) {
        if (!negation(words[i])) continue;
        const std::string_view next = i + 1 < words.size() ? std::string_view(words[i + 1]) : std::string_view();
        if (next == "only" || next == "more" || next == "longer" || next == "than" || next == "over" ||
            next == "above" || next == "exceeding" || next == "bigger" || next == "greater")
            continue;
        return true;
    }
    return false;
}

using ask_words::oneOf;

// Whether the word at `at` is said of how a thing is now ("it's a bit slow", "the video feels
// kind of slow", "that's slow"): a word of being before it, with only words of degree between.
bool saidAsItIs(const Words& w, std::size_t at) {
    std::size_t k = at;
    while (k > 0 && oneOf(w[k - 1], {"a", "bit", "little", "kind", "of", "kinda", "sort", "sorta", "so", "really",
                                     "very", "quite", "pretty", "rather", "somewhat", "super", "way", "just", "still",
                                     "too", "much", "bit", "tad", "touch", "abit"}))
        --k;
    return k > 0 && oneOf(w[k - 1], {"is", "are", "was", "were", "feels", "feel", "seems", "seem", "looks", "look",
                                     "it's", "its", "that's", "thats", "s", "gets", "getting", "felt", "seemed"});
}

// Whether a frame word is said of one shot as it is, telling which shot ("the vertical clip of
// the girl", "this portrait video", "my horizontal shots", "the only vertical one"): a word of
// pointing before it, a word for a shot right after it. "Make a vertical video", "make the video
// vertical" still ask for the frame.
bool saysWhichShot(const Words& w, std::size_t begin, std::size_t end) {
    if (end >= w.size() || begin == 0) return false;
    if (!oneOf(w[end], {"clip", "clips", "shot", "shots", "video", "videos", "one", "ones", "photo", "photos",
                        "picture", "pictures", "image", "images", "footage", "take", "takes", "scene", "scenes",
                        "still", "stills", "pic", "pics", "bit"}))
        return false;
    std::size_t k = begin - 1;
    if (k > 0 && oneOf(w[k], {"only", "other", "one", "two", "three", "first", "last", "second", "short", "little",
                              "long", "new", "old"}))
        --k;
    return oneOf(w[k], {"the", "this", "that", "these", "those", "my", "our", "your", "his", "her", "their", "its",
                        "both", "each", "every", "any", "which"});
}

// Whether the words just before a look ask to take it off: "undo the",
// "get rid of the", "no more", "take off the", "lose that".
bool lookTakenOff(const Words& w, std::size_t begin) {
    const std::size_t from = begin >= 4 ? begin - 4 : 0;
    for (std::size_t k = from; k < begin; ++k) {
        const std::string_view v = w[k];
        const bool off = oneOf(v, {"undo", "remove", "removing", "lose", "drop", "ditch", "kill", "strip", "stop",
                                   "reverse", "revert", "unmake"}) ||
                         (v == "rid" && k >= 1 && w[k - 1] == "get") ||
                         (v == "more" && k >= 1 && w[k - 1] == "no") ||
                         (oneOf(v, {"off", "away", "out"}) && k >= 1 && oneOf(w[k - 1], {"take", "turn"}));
        // "Don't undo the look" keeps it; the "no" of "no more" is the ask itself.
        const std::size_t lead = v == "more" ? 1 : 0;
        if (off) return !(k >= lead + 1 && negation(w[k - lead - 1]));
    }
    return false;
}

struct MusicAsk {
    std::string value;  // "add", "off", or empty for an ask that is negated
};

// What the verb before a word for music asks: "add", "put some chill",
// "with an upbeat" add it; "no", "mute the", "get rid of all the" take it
// off; "turn the music off" too. "Don't add music" asks nothing, but "I
// don't want music" takes it off.
std::optional<MusicAsk> musicAsked(const Words& w, std::size_t begin, std::size_t end) {
    auto word = [&w](std::size_t k) -> std::string_view { return k < w.size() ? std::string_view(w[k]) : ""; };
    if (oneOf(word(end), {"off", "out", "muted", "removed", "gone"}) ||
        (oneOf(word(end + 1), {"off", "out"}) && !oneOf(word(end), {"of", "from", "for"})))
        return negated(w, begin) ? MusicAsk{} : MusicAsk{"off"};
    const std::size_t from = begin >= 4 ? begin - 4 : 0;
    for (std::size_t k = begin; k-- > from;) {
        const std::string_view v = w[k];
        const bool off =
            oneOf(v, {"no", "without", "remove", "mute", "drop", "kill", "lose", "delete", "silence", "strip",
                      "ditch", "stop", "removing", "muting", "dropping", "minus", "cut", "cutting"}) ||
            (oneOf(v, {"off", "out", "rid", "away"}) && k >= 1 &&
             oneOf(w[k - 1], {"turn", "switch", "take", "get", "cut", "leave"})) ||
            (v == "of" && k >= 2 && w[k - 1] == "rid");
        if (off) {
            if (negated(w, k)) return MusicAsk{};
            return MusicAsk{"off"};
        }
        const bool add = oneOf(v, {"add", "adding", "put", "include", "insert", "use", "using", "lay", "stick",
                                   "throw", "bring", "play", "give", "set", "pick", "choose", "find", "need",
                                   "needs", "want", "with", "replace", "change", "swap", "switch", "different",
                                   "another", "new", "some", "score"});
        if (oneOf(v, {"like", "love"}) && negated(w, k)) return MusicAsk{"off"};
        if (add) {
            if (negated(w, k))
                return oneOf(v, {"want", "need", "needs", "like", "love"}) ? MusicAsk{"off"} : MusicAsk{};
            return MusicAsk{"add"};
        }
    }
    return std::nullopt;
}

// ---- Lengths

// Numbers are read as the ask reader reads them, but for "few": "a few
// seconds shorter" gives no length to aim the whole edit at.
std::optional<ask_words::Number> numberAt(const Words& w, std::size_t i) {
    if (i < w.size() && w[i] == "few") return std::nullopt;
    return ask_words::numberAt(w, i);
}

using ask_words::decimal;

// Seconds in one unit word; none for a word that is no unit.
std::optional<double> unitAt(std::string_view w) {
    static constexpr std::array seconds{"s"sv, "sec"sv, "secs"sv, "second"sv, "seconds"sv};
    static constexpr std::array minutes{"m"sv, "min"sv, "mins"sv, "minute"sv, "minutes"sv};
    static constexpr std::array hours{"h"sv, "hr"sv, "hrs"sv, "hour"sv, "hours"sv};
    if (std::find(seconds.begin(), seconds.end(), w) != seconds.end()) return 1.0;
    if (std::find(minutes.begin(), minutes.end(), w) != minutes.end()) return 60.0;
    if (std::find(hours.begin(), hours.end(), w) != hours.end()) return 3600.0;
    return std::nullopt;
}

// "1:30" as 90 and "1:02:00" as 3720; ratios and single-digit seconds are
// no clock time.
std::optional<double> clockTime(std::string_view w) {
    if (w.find(':') == std::string_view::npos) return std::nullopt;
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,3}):([0-5]\\d)(?::([0-5]\\d))?$"));
    const auto m = clock.match(QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())));
    if (!m.hasMatch() || w == "9:16") return std::nullopt;
    const double a = m.captured(1).toDouble(), b = m.captured(2).toDouble();
    if (m.captured(3).isEmpty()) return a * 60 + b;
    return a * 3600 + b * 60 + m.captured(3).toDouble();
}

// What a length next to these words is: a place in the video, a part of it
// or a shot's length, not the length of the whole.
bool notTheWhole(const Words& w, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin >= 2 ? begin - 2 : 0; k < begin; ++k) {
        const std::string_view x = w[k];
        if (x == "at" && k + 1 < w.size() && (w[k + 1] == "least" || w[k + 1] == "most")) continue;
        // "Make it last 30 seconds": "last" is the verb of the whole's length.
        if (x == "last" && k > 0 &&
            oneOf(w[k - 1], {"it", "this", "video", "edit", "film", "thing", "everything", "should", "to", "will"}))
            continue;
        if (oneOf(x, {"at", "first", "last", "after", "before", "every", "each", "by", "from", "until", "till",
                      "til", "since", "starting", "start", "skip", "per", "shot", "shots", "clip", "clips",
                      "pause", "pauses", "silence", "silences", "gap", "gaps", "transition", "transitions", "fade",
                      "fades", "title", "titles", "caption", "captions", "zoom", "freeze", "around"}) &&
            !(x == "around" && k + 1 == begin))
            return true;
    }
    const std::string_view next = end < w.size() ? std::string_view(w[end]) : "";
    return oneOf(next, {"in", "into", "mark", "off", "earlier", "later", "ago", "each", "per", "apart", "from",
                        "pause", "pauses", "gap", "gaps", "fade", "fades", "transition", "transitions", "zoom",
                        "freeze", "title", "titles", "caption", "captions", "crossfade", "dissolve", "delay",
                        "intro", "outro", "shots", "clips", "break", "breaks"});
}

struct Length {
    double seconds;
    bool decade = false;  // "the 90s", a look rather than a length
};

// Every length the clause gives, in order.
std::vector<Length> lengths(const Words& w) {
    std::vector<Length> out;
    std::size_t i = 0;
    while (i < w.size()) {
        if (const auto clock = clockTime(w[i])) {
            if (!notTheWhole(w, i, i + 1) && !negated(w, i, 3)) out.push_back({*clock});
            ++i;
            continue;
        }
        const auto n = numberAt(w, i);
        // "-20 dB" is a level; a signed number is never a length.
        if (!n || n->value < 0) {
            ++i;
            continue;
        }
        const auto unit = n->end < w.size() ? unitAt(w[n->end]) : std::nullopt;
        const bool digits = decimal(w[i]).has_value();
        if (!unit) {
            // "length of 45", "45 long": seconds, when written in digits.
            const bool lengthBefore =
                (i >= 1 && oneOf(w[i - 1], {"length", "duration"})) ||
                (i >= 2 && w[i - 1] == "of" && oneOf(w[i - 2], {"length", "duration"}));
            const bool longAfter = n->end < w.size() && oneOf(w[n->end], {"long", "total"});
            if (digits && (lengthBefore || longAfter) && !negated(w, i, 3)) out.push_back({n->value});
            i = n->end;
            continue;
        }
        const double perUnit = *unit;
        std::size_t end = n->end + 1;
        double total = n->value * perUnit;
        // "1 minute 30", "1 min 30 sec", "2 minutes plus a half", "1m30s".
        if (perUnit > 1) {
            auto k = end;
            if (k < w.size() && w[k] == "plus") ++k;
            if (k + 1 < w.size() && (w[k] == "a" || w[k] == "an") && w[k + 1] == "half") {
                total += 0.5 * perUnit;
                end = k + 2;
            } else if (const auto more = numberAt(w, k); more && more->value >= 0 && decimal(w[k])) {
                const auto smaller = more->end < w.size() ? unitAt(w[more->end]) : std::nullopt;
                if (!smaller || *smaller < perUnit) {
                    total += more->value * (smaller ? *smaller : perUnit / 60);
                    end = smaller ? more->end + 1 : more->end;
                }
            }
        }
        // The 90s: a decade, not ninety seconds.
        const bool decade = w[n->end] == "s" && digits && n->value >= 10 && std::fmod(n->value, 10) == 0 &&
                            ((i >= 1 && oneOf(w[i - 1], {"the", "of", "like", "from"})) ||
                             // "Like a 90s home video": what something of that decade looks like.
                             (i >= 2 && oneOf(w[i - 1], {"a", "an", "some"}) && oneOf(w[i - 2], {"like", "from"})) ||
                             (end < w.size() && oneOf(w[end], {"look", "style", "vibe", "vibes", "feel", "aesthetic",
                                                               "film", "tv", "vhs", "music", "song", "songs",
                                                               "era", "kid", "retro", "vintage", "throwback", "home",
                                                               "camcorder", "sitcom", "cartoon", "disco", "grunge",
                                                               "party", "commercial", "advert", "colours", "colors"})));
        if (decade)
            out.push_back({0, true});
        else if (!notTheWhole(w, i, end) && !negated(w, i, 3))
            out.push_back({total});
        i = end;
    }
    return out;
}

// ---- What the request moves away from

// The words of a clause that name what the user does not want, where the
// clause also says what they want instead: "from X to Y", "X rather than Y",
// "Y instead of X", "replace X with Y", "prefer Y over X". A "from" or a
// changing verb needs a "to" after it with words after that ("clips from
// last night" keeps its words); "with" and "for" need a setting of the same
// kind after them.
std::vector<bool> unwantedWords(const Words& w, const std::vector<Match>& matches) {
    std::vector<bool> out(w.size(), false);
    auto settingAfter = [&](std::size_t from, Field field) {
        return std::any_of(matches.begin(), matches.end(), [&](const Match& m) {
            return m.begin >= from && m.phrase->kind == Kind::setting && m.phrase->field == field;
        });
    };
    // What is left runs to the clause's end, or to where the wanted one is
    // asked for ("instead of fast make it calm").
    auto markTail = [&](std::size_t from) {
        for (std::size_t k = from; k < w.size(); ++k) {
            if (k > from && oneOf(w[k], {"make", "go", "use", "do", "give", "turn", "have", "let's", "please",
                                         "just", "i", "we", "want", "keep", "put", "add", "get"}))
                break;
            out[k] = true;
        }
    };
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if ((w[i] == "instead" && w[i + 1] == "of") || (w[i] == "rather" && w[i + 1] == "than") ||
            (w[i] == "other" && w[i + 1] == "than")) {
            markTail(i + 2);
            break;
        }
    }
    // "Prefer warm over cold", "I'd like warm more than cold".
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (!oneOf(w[i], {"prefer", "prefers", "preferably", "preferring"})) continue;
        for (std::size_t k = i + 2; k < w.size(); ++k)
            if (oneOf(w[k], {"over", "to", "than"})) {
                markTail(k + 1);
                break;
            }
        break;
    }
    // "From X to Y", "change X to Y", "replace X with Y", "swap X for Y".
    for (std::size_t i = 0; i < w.size(); ++i) {
        const bool from = oneOf(w[i], {"from"});
        const bool swap = oneOf(w[i], {"replace", "replacing", "swap", "swapping", "switch", "switching", "change",
                                       "changing", "turn", "turning", "convert", "converting", "go", "going"});
        if (!from && !swap) continue;
        std::size_t turn = w.size();
        bool to = false;
        for (std::size_t k = i + 1; k < w.size(); ++k) {
            to = oneOf(w[k], {"to", "into", "towards", "toward"});
            if (to || (swap && oneOf(w[k], {"with", "for"}))) {
                turn = k;
                break;
            }
            if (!from && w[k] == "from") break;  // "change it from X to Y": the "from" speaks
        }
        if (turn + 1 >= w.size()) continue;
        for (const Match& m : matches) {
            if (m.phrase->kind != Kind::setting || m.begin <= i || m.end > turn) continue;
            // "To" names where it goes; "with" and "for" only with a setting after them.
            if (!to && !settingAfter(turn + 1, m.phrase->field)) continue;
            for (std::size_t k = m.begin; k < m.end; ++k) out[k] = true;
        }
    }
    return out;
}

// The words of an ask that follows everything read in its clause, from the
// first asking phrase (with its article) to the clause's end; none when an
// asking phrase stands among the read words ("add music", "background
// music") or is only a word for the sound itself.
std::optional<std::string> askAfterRead(const Words& w, const std::vector<Match>& matches,
                                        const std::vector<bool>& unwanted) {
    std::size_t readEnd = 0;
    for (const Match& m : matches)
        if (m.phrase->kind == Kind::setting || m.phrase->kind == Kind::music) readEnd = std::max(readEnd, m.end);
    for (std::size_t k = 0; k < w.size(); ++k)
        if (decimal(w[k]) || unitAt(w[k]) || clockTime(w[k])) readEnd = std::max(readEnd, k + 1);
    std::optional<std::size_t> at;
    for (const Match& m : matches) {
        if (m.phrase->kind != Kind::action || unwanted[m.begin]) continue;
        if (m.end - m.begin == 1 && oneOf(w[m.begin], {"sound", "voice", "audio", "background", "noise"})) continue;
        at = at ? std::min(*at, m.begin) : m.begin;
    }
    if (!at || *at < readEnd) return std::nullopt;
    std::size_t begin = *at;
    if (begin > 0 && oneOf(w[begin - 1], {"a", "an", "the", "some", "my", "any"})) --begin;
    std::string out;
    for (std::size_t k = begin; k < w.size(); ++k) out += (k > begin ? " " : "") + w[k];
    return out;
}

// ---- Clauses

// One piece of the request between sentence ends, commas and joining words:
// its own text, and its words lower-cased.
struct Clause {
    QString text;
    Words words;
};

// The request's words, lower-case, as the tables spell them, are the
// ask reader's words.
using ask_words::wordsOf;

// A short word standing for the n-th library file, made of letters only so
// that no rule reads it as a number.
QString placeholder(std::size_t n) {
    QString tag = QStringLiteral("qfmedia");
    do {
        tag += QChar(u'a' + static_cast<char16_t>(n % 26));
        n /= 26;
    } while (n);
    return tag;
}

// The library's names (and the names without extension that can't be an
// ordinary word: "Dog Park", "IMG_0042", not "song"), lower-case, found by
// their first word. Kept for the last library read, as one library is read
// request after request.
struct NameIndex {
    std::vector<std::string> names;
    std::vector<std::pair<QString, std::size_t>> forms;  // longest first
    std::unordered_map<QString, std::vector<std::size_t>> byFirstWord;  // into forms
};

QString firstWord(const QString& text, qsizetype from = 0) {
    qsizetype end = from;
    while (end < text.size() && text[end].isLetterOrNumber()) ++end;
    return text.mid(from, end - from);
}

std::shared_ptr<const NameIndex> nameIndex(const std::vector<std::string>& names) {
    static std::mutex lock;
    static std::shared_ptr<const NameIndex> last;
    std::lock_guard guard(lock);
    if (last && last->names == names) return last;
    auto index = std::make_shared<NameIndex>();
    index->names = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromStdString(names[i]).trimmed().toLower();
        if (name.isEmpty() || !name[0].isLetterOrNumber()) continue;
        index->forms.emplace_back(name, i);
        const auto dot = name.lastIndexOf(u'.');
        const QString bare = name.left(dot);
        if (dot >= 3 && std::any_of(bare.begin(), bare.end(), [](QChar c) { return !c.isLetter(); }))
            index->forms.emplace_back(bare, i);
    }
    std::stable_sort(index->forms.begin(), index->forms.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (std::size_t f = 0; f < index->forms.size(); ++f)
        index->byFirstWord[firstWord(index->forms[f].first)].push_back(f);
    last = std::move(index);
    return last;
}

// Every whole-word occurrence of a library name in place of a placeholder,
// the longest name first where several start at one word.
QString withPlaceholders(const QString& text, const std::vector<std::string>& names) {
    if (names.empty()) return text;
    const auto index = nameIndex(names);
    const QString lower = text.toLower();
    if (lower.size() != text.size()) return text;  // a case change that moved letters: read without names
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < lower.size(); ++at) {
        if (!lower[at].isLetterOrNumber() || (at > 0 && lower[at - 1].isLetterOrNumber())) continue;
        const auto found = index->byFirstWord.find(firstWord(lower, at));
        if (found == index->byFirstWord.end()) continue;
        for (const std::size_t f : found->second) {
            const auto& [form, owner] = index->forms[f];
            const qsizetype end = at + form.size();
            if (end > lower.size() || QStringView(lower).mid(at, form.size()) != form) continue;
            if (end < lower.size() && lower[end].isLetterOrNumber()) continue;
            out += QStringView(text).mid(copied, at - copied);
            out += u' ' + placeholder(owner) + u' ';
            copied = end;
            at = end - 1;
            break;
        }
    }
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

// A frame ratio as people type it ("16:9", "4:5", "16:10", "2.39:1") in
// place of the frame shape it stands for; none for a clock time ("1:30").
// A single digit after the colon is never a clock; the two-digit ratios in
// use are listed.
std::optional<std::string> ratioShape(const std::string& word) {
    const auto colon = word.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= word.size() ||
        word.find(':', colon + 1) != std::string::npos)
        return std::nullopt;
    const std::string left = word.substr(0, colon), right = word.substr(colon + 1);
    const auto a = decimal(left), b = decimal(right);
    if (!a || !b || *a <= 0 || *b <= 0) return std::nullopt;
    const bool fraction = left.find('.') != std::string::npos || right.find('.') != std::string::npos;
    static constexpr std::array twoDigit{"16:10"sv, "10:16"sv, "9:16"sv, "9:18"sv, "9:19"sv, "9:20"sv, "9:21"sv,
                                         "18:9"sv,  "19:9"sv,  "21:9"sv, "32:9"sv, "9:32"sv};
    const bool known = std::find(twoDigit.begin(), twoDigit.end(), word) != twoDigit.end();
    if (!fraction && !known && right.size() != 1) return std::nullopt;
    if (*a > *b) return std::string("qfratiowide");
    if (*a < *b) return std::string("qfratiotall");
    return std::string("qfratiosquare");
}

std::vector<Clause> clauses(const std::string& request, const std::vector<std::string>& names) {
    QString text = QString::fromStdString(request);
    text.replace(QChar(0x2019), u'\'').replace(QChar(0x2018), u'\'');
    text.replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"');
    text.replace(QChar(0x2013), QStringLiteral(" - ")).replace(QChar(0x2014), QStringLiteral(" - "));
    text = withPlaceholders(std::move(text), names);

    // Joins that are no break between two asks.
    static const QRegularExpression pairs(
        QStringLiteral("\\b(black|teal|orange|light|rock)\\s*(?:and|&|n)\\s*(white|orange|teal|airy|roll)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(pairs, QStringLiteral("\\1&\\2"));
    static const QRegularExpression halves(
        QStringLiteral("\\b(\\d+(?:\\.\\d+)?|one|two|three|four|five|six|seven|eight|nine|ten|minutes?|mins?|"
                       "hours?|seconds?|secs?)\\s+and\\s+(?=an? half\\b|\\d)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(halves, QStringLiteral("\\1 plus "));
    static const QRegularExpression thousands(QStringLiteral("(\\d),(\\d{3})\\b"));
    text.replace(thousands, QStringLiteral("\\1\\2"));

    static const QRegularExpression breaks(
        QStringLiteral("[!?;:\\n\\r\"()\\[\\]]+(?!\\d)|\\.(?!\\d)|,|\\s(?:and then|but also|as well as|and|but|then|"
                       "also|plus(?=\\s+(?:add|make|put|use|give|turn|remove|take))|&|-|or else)(?=\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<Clause> out;
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        Clause c;
        c.text = piece.simplified();
        if (c.text.isEmpty()) continue;
        c.words = wordsOf(c.text.toLower());
        for (auto& word : c.words)
            if (auto shape = ratioShape(word)) word = std::move(*shape);
        if (!c.words.empty()) out.push_back(std::move(c));
    }
    return out;
}

// The clause in the request's words for cannotDo: without the politeness
// before the ask and after it, the library's names put back.
std::string askedPart(QString text, const std::vector<std::string>& names) {
    static const QRegularExpression lead(
        QStringLiteral("^(?:(?:please|pls|can|could|would|will|you|i|i'd|we|we'd|want|wanna|to|like|love|let's|lets|"
                       "also|and|then|just|maybe|kindly|now|ok|okay|hey|hi|so|me|us|it|if|possible|need|needs|"
                       "should|must|try|the|a|an|with)\\b\\s*)+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tail(QStringLiteral("\\s*\\b(?:please|for me|thanks|thank you|if you can|"
                                                        "if possible)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.remove(lead);
    text.remove(tail);
    for (std::size_t i = names.size(); i-- > 0;)
        text.replace(placeholder(i), QString::fromStdString(names[i]));
    text = text.simplified();
    constexpr qsizetype kLongest = 80;
    if (text.size() > kLongest) {
        const auto cut = text.lastIndexOf(u' ', kLongest);
        text = text.left(cut > 20 ? cut : kLongest);
    }
    return text.toStdString();
}

struct Choice {
    std::string value;
    int strength = -1;
    std::size_t order = 0;
};

}  // namespace

namespace {

RecipeOut reading(const std::string& request, const std::vector<std::string>& mediaNames, bool& improve) {
    const Tables& t = tables();
    std::array<Choice, static_cast<std::size_t>(Field::count)> chosen;
    RecipeOut out;
    std::optional<double> length;
    std::vector<std::string> cannot;
    // Asks for a longer edit; a length said anywhere answers them.
    std::vector<std::string> longerAsks;
    std::size_t order = 0;

    for (const Clause& clause : clauses(request, mediaNames)) {
        const Words& w = clause.words;
        std::vector<Match> matches;
        for (std::size_t i = 0; i < w.size(); ++i)
            t.at(w, i, [&](const Phrase& p, std::size_t end) { matches.push_back({&p, i, end}); });

        // Words each field must not read.
        std::vector<std::array<bool, static_cast<std::size_t>(Field::count)>> masked(w.size());
        for (const Match& m : matches)
            if (m.phrase->kind == Kind::mask)
                for (std::size_t k = m.begin; k < m.end; ++k) masked[k][static_cast<std::size_t>(m.phrase->field)] = true;

        const std::vector<bool> unwanted = unwantedWords(w, matches);
        bool read = false, general = false, handled = false, asks = false, only = false, remove = false,
             longer = false, lookNamed = false;
        // Words an asking phrase holds itself ("less music") say no to nothing,
        // and ask for no better edit ("make the colours pop").
        std::vector<bool> inAsk(w.size(), false);
        for (const Match& m : matches)
            if (m.phrase->kind == Kind::action && !unwanted[m.begin])
                for (std::size_t k = m.begin; k < m.end; ++k) inAsk[k] = true;
        for (const Match& m : matches) {
            const Phrase& p = *m.phrase;
            if (p.kind == Kind::action && unwanted[m.begin]) continue;
            switch (p.kind) {
            case Kind::setting: {
                const auto f = static_cast<std::size_t>(p.field);
                bool hidden = false;
                for (std::size_t k = m.begin; k < m.end; ++k) hidden = hidden || masked[k][f];
                if (hidden) break;
                if (p.field == Field::frame && saysWhichShot(w, m.begin, m.end)) break;
                read = true;
                std::string value = p.value;
                int strength = p.strength;
                // "Undo the black and white", "no more sepia": the look taken
                // off, unless another look is asked for.
                if (p.field == Field::look && value != "none" && lookTakenOff(w, m.begin)) {
                    value = "none";
                    strength = 1;
                } else if (negated(w, m.begin) || unwanted[m.begin]) {
                    // "No music" carries its own negation: only words before it count.
                    break;
                }
                // "It's too slow" asks for the other pace; so does a pace said as it is in a word of
                // complaint ("it's a bit slow", "the video feels frantic").
                if (p.field == Field::pace && m.begin >= 1 &&
                    (w[m.begin - 1] == "too" ||
                     (m.begin >= 2 && w[m.begin - 2] == "too" &&
                      oneOf(w[m.begin - 1], {"way", "much", "so", "bit", "little"})) ||
                     (m.end == m.begin + 1 &&
                      oneOf(w[m.begin], {"slow", "sluggish", "frantic", "frenetic", "hectic", "rushed"}) &&
                      saidAsItIs(w, m.begin))))
                    value = value == "fast" ? "calm" : "fast";
                Choice& c = chosen[f];
                const std::size_t here = order + m.begin;
                if (strength > c.strength || (strength == c.strength && here >= c.order))
                    c = Choice{std::move(value), strength, here};
                break;
            }
            case Kind::general:
                if (inAsk[m.begin] || masked[m.begin][static_cast<std::size_t>(Field::improve)]) break;
                general = true;
                improve = improve || (!negated(w, m.begin) && !unwanted[m.begin]);
                break;
            case Kind::handled: handled = true; break;
            case Kind::action: asks = true; break;
            case Kind::longer: {
                // "Use a longer one", "a longer song", "another one that's longer": a longer thing
                // wished for, no longer edit.
                // "A longer video", "a longer edit" is this edit longer, no other thing.
                const bool ofEdit = m.begin + 1 < w.size() &&
                                    oneOf(w[m.begin + 1], {"video", "edit", "film", "movie", "cut", "montage", "reel"});
                const bool ofThing =
                    (!ofEdit && m.begin > 0 &&
                     oneOf(w[m.begin - 1], {"a", "an", "another", "some", "any", "that's", "thats"})) ||
                    (m.begin > 1 && w[m.begin - 1] == "is" && oneOf(w[m.begin - 2], {"that", "which"})) ||
                    (m.begin + 1 < w.size() &&
                     (w[m.begin + 1].starts_with("qfmedia") ||
                      oneOf(w[m.begin + 1], {"one", "ones", "song", "songs", "track", "tracks", "tune", "tunes", "music",
                                             "piece", "version"})));
                longer = longer || !(ofThing || negated(w, m.begin) || unwanted[m.begin]);
                break;
            }
            case Kind::lookName: lookNamed = true; break;
            case Kind::only: only = true; break;
            case Kind::remove: remove = true; break;
            case Kind::music: {
                const auto f = static_cast<std::size_t>(Field::music);
                bool hidden = false;
                for (std::size_t k = m.begin; k < m.end; ++k) hidden = hidden || masked[k][f];
                if (hidden) break;
                const auto asked = musicAsked(w, m.begin, m.end);
                if (!asked) break;
                read = true;
                if (asked->value.empty()) break;
                Choice& c = chosen[f];
                const std::size_t here = order + m.begin;
                if (2 > c.strength || (2 == c.strength && here >= c.order)) c = Choice{asked->value, 2, here};
                break;
            }
            case Kind::mask: break;
            }
        }

        const bool names = std::any_of(w.begin(), w.end(), [](const std::string& x) { return x.starts_with("qfmedia"); });
        if (names && out.mediaAction == "unchanged") {
            if (remove)
                out.mediaAction = "remove";
            else if (only)
                out.mediaAction = "only";
        }

        const auto found = lengths(w);
        for (const Length& l : found) {
            if (!l.decade) {
                length = l.seconds;
                continue;
            }
            Choice& c = chosen[static_cast<std::size_t>(Field::look)];
            if (c.strength < 1) c = Choice{"Faded", 1, order};
        }

        bool saysNo = false;
        for (std::size_t k = 0; k < w.size(); ++k) saysNo = saysNo || (negation(w[k]) && !inAsk[k]);
        if (longer && !read && !general && !handled && !names && found.empty()) {
            // Longer by how much the reader can't tell, and the edit's length
            // isn't known here: the ask is named back with what it lacks.
            std::string part = askedPart(clause.text, mediaNames);
            if (!part.empty()) {
                // "It should be longer": the wish's verb, not one to say back.
                if (part.size() > 3 && QString::fromStdString(part).startsWith(QStringLiteral("be "), Qt::CaseInsensitive))
                    part = part.substr(3);
                const Words said = split(QString::fromStdString(part).toLower().toStdString());
                const std::string& first = said.front();
                // "Longer clips", "longer shots of the sea": what is to be longer is said after it;
                // "the video longer": before it.
                if (first == "longer" && part.size() > 7)
                    part = "make the " + part.substr(7) + " longer";
                else if (said.size() > 1 && said.back() == "longer" &&
                         oneOf(first, {"my", "our", "your", "this", "that", "these", "those", "every", "each", "all"}))
                    part = "make " + part;
                else if (said.size() > 1 && said.back() == "longer" &&
                         !oneOf(first, {"make", "lengthen", "extend", "stretch", "it", "them", "everything", "more",
                                        "a", "much", "bit", "little", "way", "lot", "slightly", "even", "so", "than"}))
                    part = "make the " + part;
                else if (!oneOf(first, {"make", "lengthen", "extend", "stretch"}))
                    part = "make it " + part;
                part += " without knowing how long";
                if (std::find(longerAsks.begin(), longerAsks.end(), part) == longerAsks.end())
                    longerAsks.push_back(part);
            }
        } else if ((asks || lookNamed) && !read && !general && !handled && !names && found.empty() && !saysNo) {
            const std::string part = askedPart(clause.text, mediaNames);
            if (!part.empty() && std::find(cannot.begin(), cannot.end(), part) == cannot.end()) cannot.push_back(part);
        } else if (asks && (read || !found.empty()) && !general && !handled && !names && !saysNo) {
            // An ask after what was read, in the same clause: "make it 11
            // seconds with a green screen" leaves out "a green screen".
            if (const auto after = askAfterRead(w, matches, unwanted)) {
                const std::string part = askedPart(QString::fromStdString(*after), mediaNames);
                if (!part.empty() && std::find(cannot.begin(), cannot.end(), part) == cannot.end())
                    cannot.push_back(part);
            }
        }
        order += w.size() + 1;
    }

    if (length)
        out.seconds = static_cast<int>(std::clamp(std::lround(*length), 0L, 900L));
    else
        cannot.insert(cannot.end(), longerAsks.begin(), longerAsks.end());
    auto pick = [&chosen](Field f, std::string& into) {
        const Choice& c = chosen[static_cast<std::size_t>(f)];
        if (c.strength >= 0) into = c.value;
    };
    pick(Field::pace, out.pace);
    pick(Field::look, out.look);
    pick(Field::music, out.music);
    pick(Field::frame, out.frame);
    for (std::size_t i = 0; i < cannot.size(); ++i) out.cannotDo += (i ? ", " : "") + cannot[i];
    return out;
}

}  // namespace

RecipeOut read(const std::string& request, const std::vector<std::string>& mediaNames) {
    bool improve = false;
    return reading(request, mediaNames, improve);
}

bool asksImprovement(const std::string& request) {
    bool improve = false;
    reading(request, {}, improve);
    return improve;
}

std::vector<std::string> mediaNames(const std::string& instructions) {
    static constexpr std::string_view head = "Their media files are: ";
    static constexpr std::string_view tail = ". If they name files to use only those";
    const auto from = instructions.find(head);
    const auto to = instructions.rfind(tail);
    if (from == std::string::npos || to == std::string::npos || to < from + head.size()) return {};
    const std::string list = instructions.substr(from + head.size(), to - from - head.size());
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto comma = list.find(", ", start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty()) out.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 2;
    }
    return out;
}

bool namesLookNotMade(const std::string& text) {
    const Tables& t = tables();
    for (const Clause& clause : clauses(text, {})) {
        bool named = false;
        for (std::size_t i = 0; i < clause.words.size() && !named; ++i)
            t.at(clause.words, i, [&](const Phrase& p, std::size_t) {
                named = named || (p.kind == Kind::lookName && !negated(clause.words, i));
            });
        if (named) return true;
    }
    return false;
}

bool coolsThePicture(const std::string& text) {
    static const QRegularExpression cools(
        QStringLiteral("\\bcool\\s+(?:(?:down|off)\\s+)?the\\s+(?:colou?r|tone|picture|image|footage|shot|video|clip|"
                       "grade|light|whites|scene)|\\bcool\\s+(?:it|them|everything|things|the\\s+whole\\s+(?:thing|video))"
                       "\\s+(?:down|off)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return cools.match(QString::fromStdString(text)).hasMatch();
}

int seconds(const std::string& request) { return read(request).seconds; }

bool isFrameRatio(const std::string& word) { return ratioShape(word).has_value(); }

}  // namespace qf::RequestReader
