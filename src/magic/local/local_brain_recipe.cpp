// The recipe request: a language model fills six settings and a media
// action, the request's own words overrule it, and fixed rules add the media
// and what the request wants to see.

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "magic/local/local_brain.h"
#include "magic/local/request_reader.h"
#include "magic/local/request_text.h"
#include "model/transcript.h"

namespace qf {

using namespace request_text;
using namespace std::string_view_literals;

namespace {

// Turns an editing request into a LocalRecipe in which a setting the model chose survives only if
// the request speaks of it. recipe() gathers the media the request names, points at or wants
// shown, lets the model fill a RecipeOut, copies that into a LocalRecipe, passes it through
// checked(), and then adds media, shown files and moments. checked() takes settings away and
// filters cannotDo; it never adds a setting. The word lists serve both its steps: they justify
// keeping a setting, then spot cannotDo pieces which that setting already answers.
constexpr std::array paceWords{"pace"sv, "pacing"sv, "calm"sv,  "slow"sv,   "relax"sv,  "chill"sv,  "gentle"sv,
                               "fast"sv, "quick"sv,  "punch"sv, "snappy"sv, "energ"sv,  "rhythm"sv, "tempo"sv};
constexpr std::array lookWords{"look"sv,   "grade"sv,  "colour"sv,    "color"sv,  "film"sv,
                               "warm"sv,   "cool"sv,   "mono"sv,      "black and white"sv, "b&w"sv,
                               "bw"sv,     "vintage"sv, "fade"sv,     "pastel"sv, "teal"sv,
                               "orange"sv, "golden"sv, "night"sv,     "bleach"sv, "filter"sv,
                               "tone"sv,   "cinematic"sv, "moody"sv,  "natural"sv, "lut"sv};
constexpr std::array musicWords{"music"sv, "song"sv, "soundtrack"sv, "track"sv, "tune"sv, "audio"sv, "beat"sv};
// Consulted only when the model turned the music off: a music word alone doesn't justify that.
constexpr std::array musicOffWords{"no "sv,  "without"sv, "remove"sv, "off"sv,
                                   "mute"sv, "silent"sv,  "drop"sv,   "take out"sv};
constexpr std::array frameWords{"vertical"sv,   "portrait"sv,  "tiktok"sv,    "tik tok"sv,   "reel"sv,  "shorts"sv,
                                "story"sv,      "stories"sv,   "phone"sv,     "horizontal"sv, "landscape"sv,
                                "widescreen"sv, "youtube"sv,   "square"sv,    "instagram"sv, "9:16"sv,  "16:9"sv,
                                "1:1"sv};
// These justify a length only together with a digit in the request, while durationWords below only
// hides cannotDo pieces once a length was kept.
constexpr std::array lengthWords{"long"sv, "length"sv, "duration"sv};
constexpr std::array durationWords{"second"sv, "sec"sv,    "minute"sv, "min"sv,
                                   "long"sv,   "short"sv,  "length"sv, "s "sv};

// Kept in two pieces around the library's names, exactly as the model reads them.
constexpr std::string_view instructionsHead =
    "You turn a person's request for editing their video into settings. Set a field ONLY if their words ask for "
    "it; every other field stays \"unchanged\" (seconds stays 0). Most requests change one or two fields. The "
    "editor can only: set a length, make the pacing calm or fast, put one colour look on every shot or take looks "
    "off, turn music off or add music from their library, and make the frame vertical, horizontal or square. If "
    "they ask for something else (sound effects, a title or text, a particular story, effects), write just that in "
    "cannotDo, in their words; otherwise leave cannotDo empty. Never mention anything they didn't ask for. Their "
    "media files are: ";
constexpr std::string_view instructionsTail =
    ". If they name files to use only those, mediaAction is \"only\"; to take them out, \"remove\". Naming files "
    "isn't something to put in cannotDo.";

// Where this platform's texts name its own model in place of the original's.
constexpr std::string_view modelName = "The on-device language model";

std::vector<QString> letterRuns(const QString& text) { return runs(text, [](QChar c) { return c.isLetter(); }); }

QString trimmedAll(const QString& text) { return text.trimmed(); }

// One cannotDo piece is kept only when the request itself says something
// like it: some long word of the piece starts a long word of the request.
bool grounded(const QString& piece, const std::set<QString>& requestWords) {
    // Five letters let word forms meet: "titles" in the piece gives "title", which the request's
    // "title" starts with. The comparison is case-sensitive, so requestWords must already be lower
    // case.
    for (const auto& run : letterRuns(piece.toLower())) {
        // Short runs such as "a" or "the" would match almost any request. A run of four letters is
        // compared whole.
        if (run.size() <= 3) continue;
        const QString prefix = run.left(5);
        for (const auto& word : requestWords)
            if (word.startsWith(prefix)) return true;
    }
    return false;
}

}  // namespace

// With files a.mov and b.mov the text reads "are: a.mov, b.mov. If they name files"; the head's
// trailing space and the tail's leading full stop make the join, so keep both.
std::string LocalBrain::instructions(const std::vector<MediaAsset>& media) {
    std::string names;
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (i) names += ", ";
        names += media[i].name;
    }
    return std::string(instructionsHead) + names + std::string(instructionsTail);
}

// An empty result means the model can be used. Otherwise the sentence is for the user, and
// recipe() throws it as a Failure.
std::optional<std::string> LocalBrain::unavailableReason(const RecipeModel& model) {
    const auto reason = model.unavailability();
    if (!reason) return std::nullopt;
    switch (*reason) {
    case RecipeModel::Reason::systemTooOld:
        return "Describing what you want needs a newer system with an on-device language model.";
    case RecipeModel::Reason::notEnabled:
        return "Turn on the on-device language model in the system settings to describe what you want.";
    case RecipeModel::Reason::notReady:
        return "The on-device language model is still getting ready on this computer.";
    // Leaves the switch for the general sentence below, which also answers any value not listed
    // here.
    case RecipeModel::Reason::other:
        break;
    }
    return "Describing what you want needs a computer with an on-device language model.";
}

// For answers from a model other than the request reader: the request is read here to have
// something to hold the answer against.
LocalRecipe LocalBrain::checked(const LocalRecipe& recipe, const std::string& request) {
    return checked(recipe, request, RequestReader::read(request));
}

// Each setting stays if the reader found something for that field or a listed word backs it. Only
// the presence of a reading counts, not its value, so a kept pace may differ from read.pace.
LocalRecipe LocalBrain::checked(const LocalRecipe& recipe, const std::string& request, const RecipeOut& read) {
    const std::string lower = lowered(request);
    LocalRecipe out = recipe;
    // The reader takes every setting from words of the request, so what it
    // reads there is grounded; the word lists still stand for whatever words
    // it doesn't read ("not too fast" names the pace a model may still set).

    // A length in figures or words, with or without a hyphen ("30-second",
    // "two minutes"), or a clock time; a frame ratio ("16:10") is no length.
    static const auto duration = pattern(QStringLiteral(
        "\\d+(\\.\\d+)?[\\s-]*(s|sec|secs|second|seconds|m|min|mins|minute|minutes)\\b|"
        "\\b(a|an|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|fifteen|twenty|thirty|forty|fifty|"
        "sixty|ninety|half|couple)[\\s-]+(of\\s+)?(sec|secs|second|seconds|min|mins|minute|minutes)\\b|"
        "(?<![\\d.:])(?<clock>\\d+:\\d\\d)(?![\\d:])"));
    bool saysDuration = false;
    // Goes on past frame ratios until one match is a real length. In "a 9:16 cut of 45 seconds"
    // the first match has the clock's form; once isFrameRatio recognises it, the loop moves on to
    // "45 seconds". "16:9" never matches as a clock, which needs two digits after the colon.
    for (auto it = duration.globalMatch(QString::fromStdString(lower)); it.hasNext() && !saysDuration;) {
        const auto m = it.next();
        const QString clock = m.captured(QStringLiteral("clock"));
        // The clock group is empty when one of the other two alternatives matched, and those are
        // lengths as they stand.
        saysDuration = clock.isEmpty() || !RequestReader::isFrameRatio(clock.toStdString());
    }
    const bool hasDigit = std::any_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A length word without a figure isn't enough: "a longer cut" names no number, so seconds the
    // model made up for it are dropped.
    if (out.seconds && read.seconds < 1 && !saysDuration && !(startsAnyWord(lower, lengthWords) && hasDigit))
        out.seconds.reset();
    if (out.pace != LocalRecipe::Pace::unchanged && read.pace == "unchanged" && !startsAnyWord(lower, paceWords))
        out.pace = LocalRecipe::Pace::unchanged;
    if (out.look && read.look == "unchanged" && !startsAnyWord(lower, lookWords)) out.look.reset();
    if (out.music != LocalRecipe::Music::unchanged) {
        // Two tests in turn: the request must speak of music at all, and "off" must also be asked
        // for. If the model answers "off" to "add a song", the first test passes on "song" but the
        // second puts the music back to unchanged, unless the reader itself read "off".
        if (read.music == "unchanged" && !startsAnyWord(lower, musicWords))
            out.music = LocalRecipe::Music::unchanged;
        else if (out.music == LocalRecipe::Music::off && read.music != "off" && !startsAnyWord(lower, musicOffWords))
            out.music = LocalRecipe::Music::unchanged;
    }
    if (out.frame != LocalRecipe::Frame::unchanged && read.frame == "unchanged" && !startsAnyWord(lower, frameWords))
        out.frame = LocalRecipe::Frame::unchanged;

    // Words of settings that were kept: a piece of cannotDo using them is
    // already done by those settings. A word counts where a word starts, so
    // "lens flare" holds no "s " of "30s " and "school" no "cool".
    auto usesAny = [](const std::string& piece, const auto& words) {
        // A hit inside a word doesn't end the search: in "uptempo tempo" the first "tempo" follows
        // a letter, and the second one counts. Nothing is asked of what follows, so the stem
        // "energ" also finds "energetic". The piece must be lower case, as the lists are.
        for (std::string_view word : words)
            for (auto at = piece.find(word); at != std::string::npos; at = piece.find(word, at + 1)) {
                // The cast matters because std::isalpha is undefined for negative values. Bytes
                // from 0x80 up belong to UTF-8 letters such as é and count as part of a word; a
                // digit doesn't, so "30s " does hold "s ".
                const unsigned char before = at ? static_cast<unsigned char>(piece[at - 1]) : ' ';
                if (!std::isalpha(before) && before < 0x80) return true;
            }
        return false;
    };
    // Looks at the settings as they stand after the tests above, so it must be used after them: a
    // setting just dropped must not hide the piece that tells the user it can't be done.
    auto covered = [&out, &usesAny](const std::string& piece) {
        return (out.music != LocalRecipe::Music::unchanged && usesAny(piece, musicWords)) ||
               (out.look && usesAny(piece, lookWords)) ||
               (out.frame != LocalRecipe::Frame::unchanged && usesAny(piece, frameWords)) ||
               (out.pace != LocalRecipe::Pace::unchanged && usesAny(piece, paceWords)) ||
               (out.seconds && usesAny(piece, durationWords));
    };

    // Leaving out words of three letters or fewer loses nothing, since grounded() looks for
    // prefixes of at least four.
    std::set<QString> requestWords;
    for (const auto& run : letterRuns(QString::fromStdString(lower)))
        if (run.size() > 3) requestWords.insert(run);

    QStringList kept;
    // Say the request is "add a title and some music", the music setting was kept, and cannotDo is
    // "a title and sound effects, music". "a title" stays because the request says it, "sound
    // effects" goes because no request word starts like it, and "music" goes because the setting
    // covers it. The result is "a title".
    for (const auto& part : QString::fromStdString(recipe.cannotDo).split(',')) {
        for (const auto& rawPiece : part.split(QStringLiteral(" and "))) {
            const QString piece = trimmedAll(rawPiece);
            if (piece.isEmpty()) continue;
            const std::string pieceLower = piece.toLower().toStdString();
            // The only way in for a three-letter piece such as "VFX", whose run grounded() skips.
            // Shorter pieces would turn up inside unrelated words.
            const bool said = pieceLower.size() >= 3 && contains(lower, pieceLower);
            if ((said || grounded(piece, requestWords)) && !covered(pieceLower)) kept << piece;
        }
    }
    out.cannotDo = kept.join(QStringLiteral(", ")).toStdString();
    return out;
}

LocalRecipe LocalBrain::recipe(const std::string& request, const std::vector<MediaAsset>& media,
                               const std::set<Uuid>& pointed, bool hasEdit, bool folder, const Shows& shows,
                               const RecipeModel& model) {
    return recipe(request, LibraryIndex(media, shows), pointed, hasEdit, folder, model);
}

// Throws Failure, with a sentence for the user, when the model is unavailable or its call fails.
LocalRecipe LocalBrain::recipe(const std::string& request, const LibraryIndex& library, const std::set<Uuid>& pointed,
                               bool hasEdit, bool folder, const RecipeModel& model) {
    const std::vector<MediaAsset>& media = library.media();
    std::vector<std::string> words;
    // Length is counted in QString characters rather than UTF-8 bytes, so an accented letter
    // counts once. Repeated words stay in the list.
    for (auto& token : Transcript::tokens(request))
        if (QString::fromStdString(token).size() >= 3 && !notThings().contains(token)) words.push_back(std::move(token));

    // A set of positions, so a file both named and pointed at counts once, and the files come out
    // in library order. Pointed ids the library doesn't hold are passed over.
    std::set<std::size_t> namedAt;
    for (const std::size_t i : library.named(request)) namedAt.insert(i);
    for (const Uuid& id : pointed)
        if (const auto i = library.find(id)) namedAt.insert(*i);
    // Named and pointed files come first, then the shown ones not yet in: with namedAt {1, 4} and
    // shown {4, 0} the order is 1, 4, 0.
    std::vector<MediaAsset> usable;
    for (const std::size_t i : namedAt) usable.push_back(media[i]);
    const std::vector<std::size_t> shown = library.showing(words);
    for (const std::size_t i : shown)
        if (!namedAt.contains(i)) usable.push_back(media[i]);

    // Comes before the model is called, so the user gets the reason it can't run rather than the
    // "couldn't read that" sentence.
    if (unavailableReason(model)) throw Failure(*unavailableReason(model));

    RecipeOut answer;
    try {
        answer = model.fillNamed(library.instructions(), request, library.names());
    } catch (const std::exception& error) {
        throw Failure(std::string(modelName) + " couldn't read that: " + error.what());
    }

    LocalRecipe result;
    // The instructions use 0 for "no length asked", so anything below 1 leaves seconds empty.
    if (answer.seconds >= 1) result.seconds = answer.seconds;
    // For pace, music and frame, a text the FromRaw functions don't know counts as unchanged
    // instead of failing the request.
    result.pace = LocalRecipe::paceFromRaw(answer.pace).value_or(LocalRecipe::Pace::unchanged);
    result.music = LocalRecipe::musicFromRaw(answer.music).value_or(LocalRecipe::Music::unchanged);
    result.frame = LocalRecipe::frameFromRaw(answer.frame).value_or(LocalRecipe::Frame::unchanged);
    if (answer.look != "unchanged") result.look = answer.look;
    result.cannotDo = QString::fromStdString(answer.cannotDo).trimmed().toStdString();

    // The program's own model is the request reader: its answer is the reading.
    result = &model == &RecipeModel::onDevice() ? checked(result, request, answer) : checked(result, request);
    applyMedia(result, usable, answer.mediaAction, request, pointed, hasEdit, folder);

    for (const std::size_t i : shown) result.shown.push_back(media[i].id);
    // The phrase is judged by the first shown file alone, and left unset when nothing is shown or
    // that file has no tags.
    if (!shown.empty() && library.tags(shown.front())) {
        std::vector<std::string> matched;
        // Remembers each word's answer, so a repeated word is looked up once but still enters
        // matched each time, in request order: "dog", "beach", "dog" with only "dog" matching
        // gives "dog", "dog" after two lookups.
        std::map<std::string, bool> seen;
        for (const auto& word : words) {
            auto it = seen.find(word);
            if (it == seen.end()) it = seen.emplace(word, !library.matching(shown.front(), word).empty()).first;
            if (it->second) matched.push_back(word);
        }
        result.asked = askedPhrase(request, matched);
    }
    result.moments = library.moments(words, shown);
    return result;
}

}  // namespace qf
