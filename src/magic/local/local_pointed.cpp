// Asks about the selection, the clips and files a request names, the in/out
// range, the playhead and every shot of the edit.

#include "magic/local/local_pointed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <utility>

#include "magic/local/asks_recipe.h"
#include "magic/local/local_support.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;
using Steps = LocalPointed::Steps;

namespace {

// Closes the refusals that list what can be done here. Callers end their own sentence with a space
// before adding it.
const char* const kMore = "For anything more, use Claude or ChatGPT.";

// Adds a plain "s" for any count but 1, so 0 gives "0 clips". Pass just words whose plural is made
// that way.
std::string plural(int count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// What the asks of one target ask for.
struct Wanted {
    // Taking out gives way to other changes: selectedBranch removes clips when no speed, look,
    // grade, sound or length change came with it, and otherwise leaves them in and says so.
    // rangeBranch likewise changes the stretch instead of removing it.
    bool takeOut = false;
    // Read by rangeBranch, where a take-out in the same request wins over it.
    bool keep = false;
    // A factor, not a percentage: 1 is normal speed, and 0.5 is said as "50%" in the notes.
    std::optional<double> speed;
    // The value "none" asks for the look to be taken off, which is different from an empty
    // optional, where no look was asked about.
    std::optional<std::string> look;
    // Stops brighter (above 0) or darker.
    std::optional<double> exposure;
    // Stronger colours (above 0) or weaker, on the grade's −100…100 scale.
    std::optional<double> saturation;
    // More contrast (above 0) or less, on the grade's −50…50 scale.
    std::optional<double> contrast;
    // Warmer (above 0) or cooler, in mireds taken off each shot's white balance.
    std::optional<double> warmth;
    // Asks for each clip's gain to be set to the one measured for it, passed in as Levels. The
    // amounts don't come from the words.
    bool levels = false;
    // An absolute amount is the gain to set. Any other kind is added to the gain the clip has, in
    // dB.
    std::optional<AskAmount> gain;
    // The words gave the level's amount ("6 dB louder", "up 20%"), so the note may name it.
    bool gainSaid = false;
    // Holds split, endHere or startHere. With several of them in one request the last one stands.
    std::optional<Ask::What> playhead;
    // A length for each clip: the amount, and "start" (off its start) or "at most".
    std::optional<AskAmount> length;
    // May also be "end", which cuts off the tail and changes how the note words it. Empty means
    // the clip's whole length is what was asked.
    std::string lengthHow;
    // Clips whose cut was moved into a pause between sentences, with the length that gives.
    std::map<Uuid, double> inPause;
};

// Whether words give an amount of their own: a number ("6 dB", "by 3", "20%", "six decibels").
// Without one, a note never names the amount as asked.
bool saysAmount(const std::string& words) {
    // The groups at both ends demand a separator or the edge of the text, so the "one" in
    // "someone" and the digit in "mp4" are not taken for amounts. Static, so the pattern is built
    // once.
    static const std::regex number(
        "(^|[^a-z0-9])([0-9]+([.,][0-9]+)?|one|two|three|four|five|six|seven|eight|nine|ten|twelve|fifteen|twenty)"
        "\\s*(db|dbs|decibels?|%|percent)?([^a-z0-9]|$)",
        std::regex::icase);
    std::smatch m;
    // The search restarts where the last match ended, after the separator it took. The "^" matches
    // at that new start, so in "one 6 dB" the first match is "one " and the second still finds "6
    // dB".
    for (auto from = words.cbegin(); std::regex_search(from, words.cend(), m, number); from = m[0].second) {
        const bool digits = std::isdigit(static_cast<unsigned char>(m[2].str().front()));
        // Digits count by themselves, but a number in words needs its unit: "louder on this one"
        // gives no amount, "six decibels" does. The number group can't be empty in a match, so
        // taking its first character is sound.
        if (digits || m[4].matched) return true;
        if (m[0].second == words.cend()) break;
    }
    return false;
}

// Folds the asks into one record, in their order. Flags add up, while a value asked twice keeps
// the later one: exposure +1 followed by +0.5 leaves 0.5, not 1.5.
Wanted wanted(const std::vector<Ask>& asks) {
    Wanted w;
    for (const Ask& a : asks) switch (a.what) {
            case Ask::What::remove: w.takeOut = true; break;
            case Ask::What::keep: w.keep = true; break;
            case Ask::What::speed:
                // A speed that isn't an absolute factor is passed over and leaves the field empty,
                // so plan doesn't count it as a speed change.
                if (a.amount.kind == AskAmount::Kind::absolute) w.speed = a.amount.value;
                break;
            case Ask::What::look: w.look = a.value; break;
            case Ask::What::exposure: w.exposure = a.amount.value; break;
            case Ask::What::saturation: w.saturation = a.amount.value; break;
            case Ask::What::contrast: w.contrast = a.amount.value; break;
            case Ask::What::warmth: w.warmth = a.amount.value; break;
            case Ask::What::levels: w.levels = true; break;
            case Ask::What::gain:
                w.gain = a.amount;
                w.gainSaid = saysAmount(a.words);
                break;
            case Ask::What::length:
                // Without an amount there is nothing to work a length out from, so the ask leaves
                // no trace here.
                if (a.amount.given()) {
                    w.length = a.amount;
                    w.lengthHow = a.value;
                    // Merged clip by clip, so the pauses found for several length asks stand
                    // together. A clip in two of them takes the later length.
                    for (const auto& [id, length] : a.endsInPause) w.inPause[id] = length;
                }
                break;
            case Ask::What::split:
            case Ask::What::endHere:
            case Ask::What::startHere: w.playhead = a.what; break;
            // Other kinds of ask are not about a target's clips. If nothing else is set, plan
            // answers with no outcome.
            default: break;
        }
    return w;
}

// The look edits for the clips: nothing without a look.
std::vector<MagicEdit> lookEdits(const std::set<Uuid>& ids, const Project& project,
                                 const std::optional<std::string>& look) {
    std::vector<MagicEdit> edits;
    if (!look) return edits;
    for (const auto& c : project.clips) {
        if (!ids.contains(c.id) || !isPicture(c)) continue;
        // A clip without a grade counts as having no look, so taking looks off skips it and any
        // named look differs from it.
        const std::optional<std::string> has = c.grade ? c.grade->look : std::nullopt;
        if (*look == "none") {
            if (has) {
                // Copied because the edit runs after this loop has ended, on the project handed to
                // it then. The clip reference must not reach the lambda.
                const Uuid id = c.id;
                edits.push_back(MagicEdit::change(id, "No look", [id](Project& p) { Steps::lookRemoval(p, id); }));
            }
        } else if (has != look) {
            edits.push_back(MagicEdit::look(c.id, *look));
        }
    }
    return edits;
}

// Edits that set one value of the targets' grades, one per picture whose value moves: `to` gives
// the new value from the grade as it is (a grade-less clip read as the neutral grade), `store`
// writes it back.
template <class To, class Store>
std::vector<MagicEdit> gradeValueEdits(const std::set<Uuid>& ids, const Project& project, const std::string& label,
                                       To to, Store store) {
    std::vector<MagicEdit> edits;
    for (const Clip& c : project.clips) {
        if (!ids.contains(c.id) || !isPicture(c)) continue;
        // The value is worked out now, from the project being planned on, and travels in the edit
        // as a finished figure. Running the edit sets that figure and doesn't add the step a
        // second time.
        const std::optional<double> value = to(c.grade.value_or(ColorGrade{}));
        // A clip whose value wouldn't move gets no edit. Callers rely on this: an empty result is
        // how they know to say the clips are already as far as they go, and the size is how many
        // shots were reached.
        if (!value) continue;
        const Uuid id = c.id;
        edits.push_back(MagicEdit::change(id, label, [id, v = *value, store](Project& p) {
            p.clips.mutateWhere([id](const Clip& k) { return k.id == id; },
                                [v, store](Clip& k) {
                                    // The grade is read afresh when the edit runs, so changes that
                                    // earlier edits in the list made to its other fields survive.
                                    // Storing the whole grade as it was at planning would undo
                                    // them.
                                    ColorGrade grade = k.grade.value_or(ColorGrade{});
                                    store(grade, v);
                                    k.grade = grade;
                                });
        }));
    }
    return edits;
}

// A value moved `by` within [lower, upper]; none when it stays where it was.
std::optional<double> moved(double was, double by, double lower, double upper) {
    // With limits −3 and 3, a value of 2.5 moved by 1 stops at 3, and one already at 3 gives
    // nothing. The small tolerance keeps rounding noise from passing as a change.
    const double to = std::clamp(was + by, lower, upper);
    if (std::abs(to - was) < 1e-6) return std::nullopt;
    return to;
}

// Exposure edits on the targets' pictures: each brighter or darker by the
// stops asked, within what the grade holds.
std::vector<MagicEdit> exposureEdits(const std::set<Uuid>& ids, const Project& project, std::optional<double> stops) {
    // No stops asked gives an empty list, the same answer as pictures that are at the limit. The
    // caller checks the optional first to tell the two apart.
    if (!stops) return {};
    return gradeValueEdits(
        ids, project, *stops > 0 ? "Brighter" : "Darker",
        [by = *stops](const ColorGrade& g) { return moved(g.exposure, by, -3.0, 3.0); },
        [](ColorGrade& g, double v) { g.exposure = v; });
}

// Saturation edits on the targets' pictures, within what the grade holds.
std::vector<MagicEdit> saturationEdits(const std::set<Uuid>& ids, const Project& project, std::optional<double> by) {
    // Works like exposureEdits, with its own limits: a picture at 90 asked for 20 more stops at
    // 100, and one at 100 gets no edit.
    if (!by) return {};
    return gradeValueEdits(
        ids, project, *by > 0 ? "More colour" : "Less colour",
        [by = *by](const ColorGrade& g) { return moved(g.saturation, by, -100.0, 100.0); },
        [](ColorGrade& g, double v) { g.saturation = v; });
}

// Contrast edits on the targets' pictures, within what the grade holds.
std::vector<MagicEdit> contrastEdits(const std::set<Uuid>& ids, const Project& project, std::optional<double> by) {
    std::vector<MagicEdit> edits;
    if (!by) return edits;
    // The limits come from the shared grade range, not from figures written here, and rangeBranch
    // reads the same range. The clamp and the "no move, no edit" rule are those of the other grade
    // edits.
    const MagicGradeRange bounds = range(MagicGradeKey::contrast);
    for (const Clip& c : project.clips) {
        if (!ids.contains(c.id) || !isPicture(c)) continue;
        const double was = c.grade ? c.grade->contrast : 0;
        const double to = std::clamp(was + *by, bounds.lower, bounds.upper);
        if (std::abs(to - was) < 1e-6) continue;
        // Carries the final contrast, not the step, so the clamp above is already in it.
        edits.push_back(MagicEdit::grade(c.id, MagicGradeKey::contrast, to));
    }
    return edits;
}

// The white balance a grade is read with when it holds none: daylight, which changes nothing.
constexpr double kNeutralKelvin = 6500;

// The white balance of a grade moved `warmth` mireds warmer (a light taken as bluer, so the
// picture comes out warmer) or cooler, within what the colour panel sets, to the nearest 10 K.
double warmedKelvin(double kelvin, double warmth) {
    // Works in mireds (a million divided by the kelvin), where equal steps look about equally
    // strong at any white balance. From 6500 K, 20 warmer goes from 153.8 to 133.8 mireds, which
    // is 7471 K and is kept as 7470. The limits are 15000 K and 2000 K turned into mireds, so the
    // higher kelvin gives the lower bound. The kelvin passed in must be above 0.
    const double mireds = std::clamp(1'000'000 / kelvin - warmth, 1'000'000 / 15000.0, 1'000'000 / 2000.0);
    return std::round(1'000'000 / mireds / 10) * 10;
}

// Warmth edits on the targets' pictures: only the white balance moves; the look, the light,
// the colour strength and the contrast stay as they are.
std::vector<MagicEdit> warmthEdits(const std::set<Uuid>& ids, const Project& project, std::optional<double> warmth) {
    if (!warmth) return {};
    return gradeValueEdits(
        ids, project, *warmth > 0 ? "Warmer" : "Cooler",
        [warmth = *warmth](const ColorGrade& g) -> std::optional<double> {
            const double was = g.kelvin.value_or(kNeutralKelvin);
            const double to = warmedKelvin(was, warmth);
            // Results land on steps of 10 K, so a real move is far above this tolerance. A picture
            // already at 15000 K and asked warmer comes back as 15000 and gets no edit.
            if (std::abs(to - was) < 0.5) return std::nullopt;
            return to;
        },
        [](ColorGrade& g, double v) { g.kelvin = v; });
}

// The shots a note names, with "the" before them unless they are said as every shot or as
// some of them ("3 of the 5 shots").
std::string theShots(const std::string& noun) {
    // The sound notes write "the" into their own text, so a noun that already has its article must
    // not go there. This helper is for the grade notes, whose noun may come from everyShot.
    if (noun.starts_with("every ") || noun.find(" of the ") != std::string::npos || noun.starts_with("the "))
        return noun;
    return "the " + noun;
}

// The figure is the step asked for, with its sign, as in "gave the clip beach.mp4 more contrast
// (+15)".
std::string contrastPart(double by, const std::string& noun) {
    return format("gave %s %s contrast (%+g)", theShots(noun).c_str(), by > 0 ? "more" : "less", by);
}

// As in contrastPart, the figure is the signed step asked for, not the saturation a clip ends at.
std::string saturationPart(double by, const std::string& noun) {
    return format("made the colours of %s %s (saturation %+g)", theShots(noun).c_str(), by > 0 ? "stronger" : "weaker",
                  by);
}

// "made the colours of the beach warmer (white balance 6500 K → 7400 K)": the first shot's
// move, said once when every shot moved alike. With a look, or their light, colour strength or
// contrast, changed on the same shots too (`lookToo`), the rest of their grade did not stay, so
// the note doesn't say it did.
std::string warmthPart(double warmth, const std::string& noun, const std::set<Uuid>& ids, const Project& project,
                       bool lookToo = false) {
    // Collects the different moves, with the same arithmetic and tolerance as warmthEdits, so the
    // note speaks of the clips that get an edit. Two shots that start at the same kelvin end at
    // the same one and make one pair.
    std::vector<std::pair<double, double>> moves;
    for (const Clip& c : project.clips) {
        if (!ids.contains(c.id) || !isPicture(c)) continue;
        const double was = c.grade && c.grade->kelvin ? *c.grade->kelvin : kNeutralKelvin;
        const double to = warmedKelvin(was, warmth);
        if (std::abs(to - was) >= 0.5 && std::find(moves.begin(), moves.end(), std::pair(was, to)) == moves.end())
            moves.emplace_back(was, to);
    }
    std::string how;
    // A single pair is told in kelvin. Shots with different starts share no such figure, so the
    // step itself is given, with its sign turned: 20 warmer reads "−20 mireds", since warmer here
    // means fewer mireds.
    if (moves.size() == 1) how = format(" (white balance %.0f K → %.0f K)", moves.front().first, moves.front().second);
    else if (!moves.empty()) how = format(" (white balance %+.0f mireds)", -warmth);
    // The noun goes in as it is, without theShots, because rangeBranch passes a stretch of time
    // such as "2.0s to 5.0s". Callers that pass clips add the article themselves.
    return format("made the colours of %s %s%s%s", noun.c_str(), warmth > 0 ? "warmer" : "cooler", how.c_str(),
                  lookToo ? "" : ", the rest of the grade as it was");
}

// One stop either way is singular, any other amount plural: "+1 stop", "−1 stop", "+0.5 stops".
std::string exposurePart(double stops, const std::string& noun) {
    return format("made %s %s (%+g stop%s)", theShots(noun).c_str(), stops > 0 ? "brighter" : "darker", stops,
                  std::abs(stops) == 1 ? "" : "s");
}

// Gain edits that bring the targets' sound to the level the media measured.
std::vector<MagicEdit> levelEdits(const std::set<Uuid>& ids, const Project& project,
                                  const LocalPointed::Levels& levels) {
    // The measured figures are whole gains, not steps, so they replace the clip's gain. A clip
    // with no measurement, or within 0.05 dB of it, is left alone, and an empty list means the
    // sound is level already.
    std::vector<MagicEdit> edits;
    for (const Clip& c : project.clips) {
        if (!ids.contains(c.id)) continue;
        const auto gain = levels.gains.find(c.id);
        if (gain != levels.gains.end() && std::abs(gain->second - c.gainDB) > 0.05)
            edits.push_back(MagicEdit::gain(c.id, c.gainDB, gain->second));
    }
    return edits;
}

// Gain edits on the targets' sound: their sound clips, or the clips
// themselves when the picture carries its own sound.
// The loudest a raise takes a clip's peaks, in dBFS, leaving a little room before they distort.
constexpr double kRaiseCeilingDB = -1;

// The raises held short of the amount asked by how loud their clips already peak.
struct HeldRaises {
    // The pointers lead into the clips of the project given to gainEdits, so this record is good
    // for as long as that project lives unchanged.
    std::vector<std::pair<const Clip*, double>> held;  // each clip held and the raise it got
    std::size_t raised = 0;                            // the clips raised in all, held or not
};

// Fills `held` as it goes, which must not be null: any raise writes to it. The edits carry the
// final gain, and the record lets the note explain raises that fell short of the amount asked.
std::vector<MagicEdit> gainEdits(const std::set<Uuid>& ids, const Project& project, const AskAmount& amount,
                                 const std::map<Uuid, double>& peaks, HeldRaises* held) {
    std::vector<const Clip*> sound;
    for (const Clip& c : project.clips)
        if (ids.contains(c.id) && c.kind == ClipKind::audio) sound.push_back(&c);
    // Video clips are turned to just when the targets hold no sound clip. Otherwise a picture and
    // the sound clip linked to it would both be changed for one ask.
    if (sound.empty())
        for (const Clip& c : project.clips)
            if (ids.contains(c.id) && c.kind == ClipKind::video) sound.push_back(&c);
    std::vector<MagicEdit> edits;
    for (const Clip* c : sound) {
        // The bounds are the gain range used here: −60 dB, which the note calls muted, up to 24
        // dB. They apply before the peak check, which can lower a raise further.
        double to = std::clamp(amount.kind == AskAmount::Kind::absolute ? amount.value : c->gainDB + amount.value,
                               -60.0, 24.0);
        // A raise goes no further than the clip's loudest peak, with its track's gain, can take;
        // a clip already past that keeps its level.
        if (const auto peak = peaks.find(c->id); peak != peaks.end() && to > c->gainDB) {
            const auto track = project.track(c->trackID);
            // The peak is taken as that of the sound before the clip's own gain, since the room is
            // compared with the whole gain and not with the raise. A peak of −6.3 dBFS on a track
            // at +2 dB leaves −1 + 6.3 − 2 = 3.3 dB.
            const double room = kRaiseCeilingDB - peak->second - (track ? track->gainDB : 0.0);
            // Rounds down to half a decibel, so 3.3 becomes 3.0 and stays under the ceiling.
            // Taking the larger of that and the present gain keeps an ask for louder from turning
            // a clip down.
            const double most = std::max(c->gainDB, std::floor(room * 2) / 2);
            if (to > most + 0.05) {
                to = most;
                // Records the raise given, not the gain reached. It is 0 for a clip that was
                // already at or past its limit.
                held->held.emplace_back(c, to - c->gainDB);
            }
        }
        // Counted after the peak check, so a clip held at its present level is in `held` but not
        // in `raised`. The held list can therefore be the longer one, which is why selectedBranch
        // compares the two with "at least" and not "equal".
        if (to > c->gainDB + 0.05) ++held->raised;
        if (std::abs(to - c->gainDB) > 0.05) edits.push_back(MagicEdit::gain(c->id, c->gainDB, to));
    }
    return edits;
}

std::string gainPart(const AskAmount& amount, const std::string& noun) {
    // Comes before the general absolute case, so the bottom of the gain range is told as muting
    // and not as "−60 dB". The noun is written without its article, which the text supplies.
    if (amount.kind == AskAmount::Kind::absolute && amount.value <= -59.9) return "muted the sound of the " + noun;
    if (amount.kind == AskAmount::Kind::absolute) return format("set the sound of the %s to %g dB", noun.c_str(), amount.value);
    return format("turned the sound of the %s %s %g dB", noun.c_str(), amount.value < 0 ? "down" : "up",
                  std::abs(amount.value));
}

// The clips named: the clips themselves and the clips of the files (every
// other file's with `except`), in project order.
std::vector<Uuid> namedClips(const AskTarget& t, const Project& project, bool pictureOnly) {
    std::vector<Uuid> out;
    for (const Clip& c : project.clips) {
        const bool clip = std::find(t.clips.begin(), t.clips.end(), c.id) != t.clips.end();
        const bool file =
            c.assetID && std::find(t.files.begin(), t.files.end(), *c.assetID) != t.files.end();
        // With `except`, clips that have no file, such as a title, are left out, and `pictureOnly`
        // drops the sound clips. Without it `pictureOnly` has no effect: a file named brings its
        // pictures and its sound clips alike.
        const bool named = t.except ? (c.assetID && !file && !clip && (isPicture(c) || !pictureOnly)) : (clip || file);
        if (named) out.push_back(c.id);
    }
    return out;
}

// The noun of the clips of the files named ("clip of city.mp4", "clips of beach.mp4, city.mp4").
std::string fileNoun(const std::vector<Uuid>& clips, const Project& project, bool withSound) {
    // Names are kept once, while the pictures are counted clip by clip. Two shots cut from
    // beach.mp4 therefore read "clips of beach.mp4".
    std::vector<std::string> names;
    long pictures = 0;
    for (const Uuid& id : clips) {
        const auto c = project.clip(id);
        if (!c) continue;
        if (isPicture(*c)) ++pictures;
        // A sound clip counts as a name only where the change is about sound or speed. For a look
        // or a light change it would name something the change doesn't touch.
        if (!isPicture(*c) && !withSound) continue;
        const std::string name = project.name(*c);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // One picture is singular even with its sound clip beside it, and so is a lone sound clip.
    // Several sound clips without a picture are plural.
    return (pictures == 1 || (pictures == 0 && clips.size() == 1) ? "clip of " : "clips of ") + joined(names, ", ");
}

// "5.0 seconds", "1 second".
std::string secondsText(double s) {
    // The choice is made on the rounded text, so 1.04 reads "1.0 second" and agrees with the
    // figure shown.
    const std::string n = format("%.1f", s);
    return n + (n == "1.0" ? " second" : " seconds");
}

// The new length of each picture clip the ask is about, as far as its media
// reaches: a video clip never plays past its file, a photo lasts any length,
// and no clip goes below one frame.
std::map<Uuid, double> clipLengths(const std::vector<Clip>& found, const Project& project, const AskAmount& amount,
                                   const std::string& how, const std::map<Uuid, double>& inPause) {
    std::map<Uuid, double> out;
    // A project without a frame rate is measured at 30 frames a second, which keeps the division
    // from failing and the shortest length above zero.
    const double frame = project.fps > 0 ? 1 / project.fps : 1.0 / 30;
    for (const Clip& c : found) {
        if (!isPicture(c)) continue;
        double to = amount.applied(c.duration).value_or(c.duration);
        // "At most" can shorten a clip but not lengthen it: with 3 seconds asked, a clip of 5
        // becomes 3 and a clip of 2 stays at 2.
        if (how == "at most") to = std::min(c.duration, amount.value);
        // Seconds off the start arrive as a negative amount, so they are added: −2 makes a clip of
        // 6 last 4. A factor keeps the length worked out above.
        if (how == "start" && amount.kind != AskAmount::Kind::factor) to = c.duration + amount.value;
        // A cut moved into a pause replaces the amount, but just for a plain length ask. A cut at
        // the start, at the end or to a maximum follows its own figure.
        if (const auto it = inPause.find(c.id); it != inPause.end() && how.empty()) to = it->second;
        // Cutting off the start can't lengthen a clip, so no room is allowed there. Otherwise the
        // clip may grow by what its file still holds past its end.
        const double room = how == "start" ? 0 : project.tailRoom(c);
        to = std::clamp(to, frame, c.duration + room);
        to = snapped(to, project.fps);
        // Clips whose length doesn't change are missing from the map. selectedBranch reads a
        // missing clip as one that kept its length and says so.
        if (std::abs(to - c.duration) > 1e-6) out.emplace(c.id, to);
    }
    return out;
}

// Does the asks about chosen clips and builds the note alongside. Each change asked for ends in
// one of two places: its edits with a phrase in `parts`, or a phrase in `already` when nothing
// would move. Lengths kept and photos without a speed have sentences of their own, and the tests
// at the end decide which of them are said.
Outcome selectedBranch(const std::vector<Uuid>& ids, bool mentioned, const std::optional<std::string>& givenNoun,
                       const Wanted& w, const LocalPointed::Levels& levels, const Project& project) {
    std::vector<Clip> found;
    // Ids that are no longer in the project are passed over, and the answer below comes when none
    // is left.
    for (const auto& id : ids)
        if (auto c = project.clip(id)) found.push_back(*c);
    if (found.empty()) return Outcome::saying("Nothing was selected. Select clips on the timeline first, then ask again.");
    std::set<Uuid> foundIDs;
    for (const auto& c : found) foundIDs.insert(c.id);
    // The order matters: links are followed first and locked tracks dropped after, so a sound on a
    // locked track stays out even when its picture is changed. The other way round, the link would
    // bring it back. The wording and the lengths work from `found`, the other edits from
    // `targets`.
    const std::set<Uuid> targets = project.unlocked(project.linked(foundIDs));
    if (targets.empty()) return Outcome::saying("The selected clips are on locked tracks, so nothing was changed.");

    std::string noun;
    if (givenNoun) {
        noun = *givenNoun;
    } else if (mentioned) {
        // Each shot once: the sound of a picture named with it, or a shot named twice (by its
        // name and by its place), is no clip more.
        const bool pictures = std::any_of(found.begin(), found.end(), [](const Clip& c) { return isPicture(c); });
        std::vector<std::string> names;
        // Counted by clip and named by name, so two shots of one file give one name with the
        // plural: "clips beach.mp4".
        std::set<Uuid> counted;
        for (const auto& c : found) {
            if (pictures && !isPicture(c)) continue;
            counted.insert(c.id);
            const std::string name = project.name(c);
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        noun = (counted.size() == 1 ? "clip " : "clips ") + joined(names, ", ");
    } else {
        // A selected sound clip isn't counted. The count is raised to 1 at the least, so that a
        // selection of sound alone still has a noun.
        int n = 0;
        for (const auto& c : found)
            if (targets.contains(c.id) && c.kind != ClipKind::audio) ++n;
        noun = plural(std::max(n, 1), "selected clip");
    }

    // Removal stands alone. With any other change in the request the clips have to stay for it to
    // act on, and the last sentence of the note says that they did.
    if (w.takeOut && !w.speed && !w.look && !w.exposure && !w.saturation && !w.contrast && !w.warmth && !w.levels &&
        !w.gain && !w.length)
        return planned(project,
                       {MagicEdit::change(std::nullopt, "Remove",
                                          [targets](Project& p) { Steps::removeClips(p, targets); })},
                       "Took out the " + noun + " and closed the gap.");

    std::vector<MagicEdit> edits;
    std::vector<std::string> parts;
    std::vector<std::string> already;
    // What the clips already are is said of one clip or of many, as the noun names them.
    const long shown = std::count_if(found.begin(), found.end(), [](const Clip& c) { return isPicture(c); });
    // Decides "it" or "they" for the whole note. Pictures are counted, so a shot and its linked
    // sound are one; without a picture, a single clip of sound is one too.
    const bool one = shown == 1 || (shown == 0 && found.size() == 1);
    const auto agreeing = [one](const std::string& one_, const std::string& many) { return one ? one_ : many; };
    const std::string they = one ? "It" : "They";
    // A photo has no speed: it keeps its length, and the note names only
    // the clips that play faster or slower.
    long stills = 0;
    std::string noSpeed;
    if (w.speed) {
        const double speed = *w.speed;
        std::vector<Uuid> moving;
        for (const Clip& c : found) {
            // Sound clips play at a speed as well, so they count as moving. Titles and solids fall
            // in neither group.
            if (c.kind == ClipKind::video || c.kind == ClipKind::audio) moving.push_back(c.id);
            stills += c.kind == ClipKind::image;
        }
        std::string movingNoun = noun;
        // With photos among the clips the speed needs a narrower noun, rebuilt in the same three
        // styles as the main one. With no photos, or nothing but photos, the main noun serves.
        if (stills > 0 && !moving.empty()) {
            if (givenNoun) {
                movingNoun = fileNoun(moving, project, true);
            } else if (mentioned) {
                std::vector<std::string> names;
                for (const Uuid& id : moving)
                    if (const auto c = project.clip(id)) names.push_back(project.name(*c));
                movingNoun = (moving.size() == 1 ? "clip " : "clips ") + joined(names, ", ");
            } else {
                movingNoun = plural(int(moving.size()), "selected clip");
            }
        }
        if (!moving.empty()) {
            // One edit for all the targets, linked sound included, so that a picture and its sound
            // change speed in the same step.
            edits.push_back(MagicEdit::change(found.front().id, format("Speed ×%g", speed),
                                              [targets, speed](Project& p) { Steps::selectionSpeed(p, targets, speed); }));
            // Gives the percentage with at most one decimal, so a factor of a third reads 33.3%
            // and 0.75 reads 75%.
            std::string part = format("set the %s to %g%% speed", movingNoun.c_str(), std::round(speed * 1000) / 10);
            if (stills > 0) part += stills == 1 ? ", the photo keeps its length" : ", the photos keep their length";
            parts.push_back(part);
        } else {
            noSpeed = stills == 1 ? "A photo has no speed to change, so the " + noun + " keeps its length"
                                  : "Photos have no speed to change, so the " + noun + " keep their length";
        }
    }
    std::string lengthKept;
    if (w.length) {
        // A length asked with a speed is of the clips as the speed leaves them, so no clip
        // plays past the end of its file.
        std::vector<Clip> sped = found;
        // The division below needs a speed above zero. Photos keep their length, so they are left
        // as they are in the copy.
        if (w.speed && *w.speed > 0)
            for (Clip& c : sped)
                if (c.kind == ClipKind::video || c.kind == ClipKind::audio) {
                    // Must come before the speed is replaced, as it needs the old one. A clip of
                    // 10 seconds at speed 1 asked for double speed counts as 5 seconds, and one
                    // already at double speed stays at 10.
                    c.duration = c.duration * c.speed / *w.speed;
                    c.speed = *w.speed;
                }
        // Seconds off a shot that lasts no longer than them would leave nothing of it: that
        // shot keeps its length and the note says why, rather than a frame of it being left.
        std::vector<std::string> whole;
        // Covers seconds taken off, not a factor or a set length, neither of which can be longer
        // than the shot in this way.
        if (w.length->kind == AskAmount::Kind::relative && w.length->value < 0)
            std::erase_if(sped, [&](const Clip& c) {
                // Anything up to 0.05 seconds counts as nothing left: 2 seconds off a shot of 2.03
                // is refused, while off a shot of 2.5 it leaves 0.5. The test also writes the
                // reason for the note before the shot is dropped from the list.
                if (!isPicture(c) || c.duration + w.length->value > 0.05) return false;
                whole.push_back(secondsText(-w.length->value) + " off " +
                                (w.lengthHow == "start" || w.lengthHow == "end" ? "the " + w.lengthHow + " of " : "") +
                                project.name(c) + ", which lasts only " + secondsText(c.duration));
                return true;
            });
        const auto lengths = clipLengths(sped, project, *w.length, w.lengthHow, w.inPause);
        std::vector<std::string> changed, kept;
        // Whether every clip kept was asked longer than its file runs, rather than already as asked.
        bool beyondFile = true;
        for (const Clip& c : found) {
            if (!isPicture(c)) continue;
            // A shot dropped above has its reason in `whole` already. Without this it would be
            // missing from `lengths` and be called "already as asked" too.
            if (std::none_of(sped.begin(), sped.end(), [&](const Clip& k) { return k.id == c.id; })) continue;
            const auto to = lengths.find(c.id);
            if (to == lengths.end()) {
                kept.push_back(project.name(c));
                // Becomes false as soon as one kept clip wasn't asked to be longer. "As its file
                // runs no longer" is then not said, since it would be untrue of that clip.
                beyondFile = beyondFile && w.length->applied(c.duration).value_or(c.duration) > c.duration + 0.05;
                continue;
            }
            // Asked longer than its file runs: as long as it goes, and said.
            const double asked = w.length->applied(c.duration).value_or(to->second);
            // Applies to plain length asks, where the file may have ended before the length asked.
            // A clip of 4 seconds asked for 10 with 2 more in its file gets 6, and the note adds
            // that 10 would need it slowed down.
            const bool short_ = w.lengthHow.empty() && asked > to->second + 0.05;
            // An end cut by no amount said is cut by the usual step, which the note names.
            // An end cut by seconds said is named as that cut too.
            const bool stepped = w.lengthHow == "end" && (w.length->kind == AskAmount::Kind::factor ||
                                                          w.length->kind == AskAmount::Kind::relative);
            // A factor here means that no seconds were said, so the note tells which share was
            // taken and how to ask for another.
            const std::string byStep =
                w.length->kind == AskAmount::Kind::factor && (w.lengthHow == "start" || stepped)
                    ? std::string(" (no amount was said, so about ") + (w.length->slight ? "a tenth" : "a quarter") +
                          " of it; say how many seconds for another amount)"
                    : std::string();
            // Cuts are told as what came off, other lengths as the new length beside the old. A
            // cut that ends in a pause names the pause, and leaves out the remark about the file's
            // end, because the pause set the length.
            changed.push_back(w.lengthHow == "start" || stepped
                                  ? "cut " + secondsText(c.duration - to->second) + " off the " + w.lengthHow + " of " +
                                        project.name(c) + ", which now lasts " + secondsText(to->second) + byStep
                                  : "made " + project.name(c) + " " + secondsText(to->second) + " long (it was " +
                                        format("%.1f", c.duration) + ")" +
                                        (w.inPause.contains(c.id) && w.lengthHow.empty()
                                             ? ", ending in the pause between sentences"
                                             : std::string()) +
                                        (short_ && !w.inPause.contains(c.id) ? ", as far as its file goes: " + secondsText(asked) +
                                                      " would need it slowed down"
                                                : std::string()));
        }
        if (!lengths.empty()) {
            const std::string how = w.lengthHow;
            // All the clips change in one edit, which takes its own copy of the lengths, as it
            // runs after this method's variables are gone.
            edits.push_back(MagicEdit::change(lengths.begin()->first, "Clip length", [lengths, how](Project& p) {
                Steps::clipLength(p, lengths, how == "start");
            }));
            // The edit's own length, which the clips that follow make up.
            const auto end = [](const Project& p) {
                // Looks at pictures and leaves sound out, so a song that runs past the last shot
                // doesn't hide the change in the edit's length.
                double e = 0;
                for (const Clip& c : p.clips)
                    if (isPicture(c)) e = std::max(e, c.end());
                return e;
            };
            // Runs the same step on a copy to learn how long the edit will be. The clips that
            // follow may move, so the sum of the lengths wouldn't tell.
            Project after = project;
            Steps::clipLength(after, lengths, how == "start");
            std::string part = joined(changed, ", ");
            if (std::abs(end(after) - end(project)) > 0.05)
                part += "; the edit now lasts " + secondsText(end(after)) + " (it was " + format("%.1f", end(project)) + ")";
            parts.push_back(part);
        }
        if (!kept.empty()) {
            const bool longer = beyondFile && w.lengthHow != "at most" && w.lengthHow != "start";
            // This sentence carries its own full stop, unlike `noSpeed`, which gets one where it
            // is added to the note.
            lengthKept = capitalised(joined(kept, ", ")) + (kept.size() == 1 ? " keeps its" : " keep their") +
                         " length" + (longer ? ", as its file runs no longer" : ", already as asked") + ".";
        }
        if (!whole.empty())
            lengthKept += std::string(lengthKept.empty() ? "" : " ") + "Local didn't cut " + joined(whole, "; ") +
                          ": that would leave nothing of it, so it was left as it was.";
    }
    // The look goes into the list before the light and colour edits. Those read the grade again as
    // they run, so they build on the look and don't replace it.
    const auto looks = lookEdits(targets, project, w.look);
    edits.insert(edits.end(), looks.begin(), looks.end());
    if (w.exposure) {
        // Worked out from the project as it is now. An empty list means that the clips are at the
        // limit, which goes to `already` instead of being told as done.
        const auto lit = exposureEdits(targets, project, w.exposure);
        edits.insert(edits.end(), lit.begin(), lit.end());
        if (!lit.empty()) parts.push_back(exposurePart(*w.exposure, noun));
        else already.push_back(agreeing(*w.exposure > 0 ? "is as bright as it goes" : "is as dark as it goes",
                                        *w.exposure > 0 ? "are as bright as they go" : "are as dark as they go"));
    }
    if (w.saturation) {
        const auto coloured = saturationEdits(targets, project, w.saturation);
        edits.insert(edits.end(), coloured.begin(), coloured.end());
        // Less colour has a natural end, so at the bottom the note says there is no colour left
        // instead of "as far as it goes".
        if (!coloured.empty()) parts.push_back(saturationPart(*w.saturation, noun));
        else already.push_back(*w.saturation > 0 ? agreeing("is as colourful as it goes", "are as colourful as they go")
                                                 : agreeing("has", "have") + " no colour left to take out");
    }
    if (w.contrast) {
        // Follows the same pattern as light and colour: an edit for each clip that moves, or a
        // phrase in `already` when none does.
        const auto contrasted = contrastEdits(targets, project, w.contrast);
        edits.insert(edits.end(), contrasted.begin(), contrasted.end());
        if (!contrasted.empty()) parts.push_back(contrastPart(*w.contrast, noun));
        else already.push_back(agreeing("has as ", "have as ") + (*w.contrast > 0 ? "much" : "little") +
                               agreeing(" contrast as it goes", " contrast as they go"));
    }
    if (w.warmth) {
        // The note must be told of a look, light, colour or contrast change in the same request,
        // or it would claim that the rest of the grade stayed as it was.
        const auto warmed = warmthEdits(targets, project, w.warmth);
        edits.insert(edits.end(), warmed.begin(), warmed.end());
        if (!warmed.empty())
            parts.push_back(warmthPart(*w.warmth, theShots(noun), targets, project, w.look || w.exposure || w.saturation || w.contrast));
        else already.push_back(agreeing("is as ", "are as ") + (*w.warmth > 0 ? "warm" : "cool") +
                               agreeing(" as it goes", " as they go"));
    }
    const auto pictures = std::count_if(found.begin(), found.end(), [](const Clip& c) { return isPicture(c); });
    if (w.look) {
        const std::string& look = *w.look;
        // After a speed change on the same clips a pronoun is enough: "set the clip beach.mp4 to
        // 200% speed and gave it …". With photos among them the speed named fewer clips than the
        // look reaches, so the full noun comes back.
        if (!looks.empty())
            parts.push_back(look == "none" ? "took the look off"
                                           : "gave " + (w.speed && stills == 0 ? std::string(pictures > 1 ? "them" : "it")
                                                                                  : "the " + noun) +
                                                 " the " + look + " look");
        else
            already.push_back(agreeing("has", "have") + (look == "none" ? std::string(" no look") : " the " + look + " look"));
    }
    if (w.levels) {
        // Uses the gains measured for the whole set of targets, linked sound clips included. A
        // clip without a measurement doesn't count as changed.
        const auto levelled = levelEdits(targets, project, levels);
        if (!levelled.empty()) {
            edits.insert(edits.end(), levelled.begin(), levelled.end());
            parts.push_back(format("set the sound of the %s to the same level", noun.c_str()));
        } else {
            already.push_back(agreeing("has its", "have their") + " sound at the same level");
        }
    }
    if (w.gain) {
        HeldRaises held;
        const auto gained = gainEdits(targets, project, *w.gain, levels.peaks, &held);
        if (!gained.empty()) {
            edits.insert(edits.end(), gained.begin(), gained.end());
            // Named by the clips whose sound changed: a photo among the targets has none.
            std::vector<Uuid> sounded;
            // Takes the clips from the edits themselves, so a clip whose gain didn't move isn't
            // named as turned up or down.
            for (const MagicEdit& e : gained)
                for (const Uuid& id : e.clipIDs()) sounded.push_back(id);
            // Looks for a picture without any changed sound, neither its own nor that of a clip
            // linked to it. If there is one, the note names the files that did change instead of
            // using the common noun.
            const bool silentAmong = std::any_of(found.begin(), found.end(), [&](const Clip& c) {
                return isPicture(c) && std::none_of(sounded.begin(), sounded.end(), [&](const Uuid& id) {
                           const auto k = project.clip(id);
                           // The check that the clip has a link is needed: two clips without one
                           // have equal, empty link ids and would pass for a pair.
                           return id == c.id || (k && c.linkID && k->linkID == c.linkID);
                       });
            });
            const std::string named = silentAmong ? fileNoun(sounded, project, true) : noun;
            // `most` starts at 0 and `least` at infinity so that the first held clip sets both.
            // Their difference tells whether one figure can speak for all of them.
            double most = 0, least = std::numeric_limits<double>::infinity();
            for (const auto& [c, given] : held.held) most = std::max(most, given), least = std::min(least, given);
            // Every clip held, each by the peaks of its own sound: one figure says it only when
            // they all got the same, otherwise each clip is named with what it got.
            const auto eachHeld = [&] {
                std::vector<std::string> each;
                // A raise of 0 is said as "not at all" and not as "0 dB".
                for (const auto& [c, given] : held.held)
                    each.push_back(given > 0.05 ? format("%s %g dB", project.name(*c).c_str(), given)
                                                : project.name(*c) + " not at all");
                return joined(each, ", ");
            };
            // Three cases follow. With 6 dB asked, clips held at 3 and 1.5 are each named with
            // their figure; clips all held at 3 share it; and if another clip got its full 6, the
            // amount asked is told and the held ones are listed as exceptions. The amount asked is
            // quoted only when the words gave one.
            if (!held.held.empty() && held.held.size() >= held.raised && most - least > 0.05)
                parts.push_back(w.gainSaid
                                    ? format("turned the sound of the %s up as far as each goes without distorting "
                                             "(%s; %g dB was asked; they already peak near full level)",
                                             named.c_str(), eachHeld().c_str(), w.gain->value)
                                    : format("turned the sound of the %s up as far as each goes without distorting "
                                             "(%s; they already peak near full level)",
                                             named.c_str(), eachHeld().c_str()));
            else if (!held.held.empty() && held.held.size() >= held.raised)
                parts.push_back(w.gainSaid
                                    ? format("turned the sound of the %s up %g dB, as far as it goes without "
                                             "distorting (%g dB was asked; it already peaks near full level)",
                                             named.c_str(), most, w.gain->value)
                                    : format("turned the sound of the %s up %g dB, as far as it goes without "
                                             "distorting (it already peaks near full level)",
                                             named.c_str(), most));
            else if (!held.held.empty()) {
                std::vector<std::string> short_;
                for (const auto& [c, given] : held.held)
                    short_.push_back(format("%s only %g dB", project.name(*c).c_str(), given));
                parts.push_back(gainPart(*w.gain, named) + " (" + joined(short_, ", ") +
                                ", as far as it goes without distorting)");
            } else {
                parts.push_back(gainPart(*w.gain, named));
            }
        } else if (!held.held.empty()) {
            already.push_back(agreeing("is as loud as it goes", "are as loud as they go") + " without distorting");
        } else {
            already.push_back(agreeing("has its", "have their") + " sound at that level");
        }
    }
    // From here the note is chosen. With no edits, a single reason is enough: lengths kept, no
    // speed to change, or what the clips already are. planned is reached when there is at least
    // one edit.
    if (edits.empty() && !lengthKept.empty() && already.empty() && noSpeed.empty()) return Outcome::saying(lengthKept);
    if (edits.empty() && !noSpeed.empty())
        return Outcome::saying(noSpeed + "." +
                               (already.empty() ? std::string() : " " + they + " already " + joined(already, " and ") + "."));
    if (edits.empty() && !already.empty())
        return Outcome::saying("The " + noun + " already " + joined(already, " and ") + ".");
    // Comes up when the request asked for something that has no meaning for chosen clips, such as
    // keeping them, so nothing was tried and there is nothing to report.
    if (edits.empty())
        return Outcome::saying(
            std::string("Local can take out, speed up, slow down or give a look to the selected clips. ") + kMore);
    // What was done comes first, joined into one sentence. The reasons for what was not done
    // follow as sentences of their own.
    std::string said = capitalised(joined(parts, " and ")) + ".";
    if (!lengthKept.empty()) said += " " + lengthKept;
    if (!noSpeed.empty()) said += " " + noSpeed + ".";
    if (!already.empty()) said += " " + they + " already " + joined(already, " and ") + ".";
    if (w.takeOut) said += " " + they + agreeing(" stays in the edit, as the same request changes it.",
                                                " stay in the edit, as the same request changes them.");
    return planned(project, edits, said);
}

// Works on a stretch of time: a span the request gives goes before the in/out range. Keeping and
// taking out are one step each; the other changes cut at both edges and then treat the pieces
// between.
Outcome rangeBranch(const std::optional<std::pair<double, double>>& span, const Wanted& w,
                    const MagicPointers& pointers, const Project& project) {
    const char* const noRange = "There's no in/out range set. Mark one with I and O, then ask again.";
    double start = 0, end = 0;
    if (span) {
        start = span->first;
        // The end is held to the edit's length but the start isn't. A span that lies wholly past
        // the end thus ends up with its start at or after its end and is turned down below.
        end = std::min(span->second, project.duration());
    } else if (pointers.range) {
        start = pointers.range->start;
        end = pointers.range->end;
    } else {
        return Outcome::saying(noRange);
    }
    // Written as "not less than" so that an empty or reversed stretch is refused. The message
    // depends on where the stretch came from, as an in/out range can be marked again.
    if (!(start < end)) return Outcome::saying(span ? "That time is past the end of the edit." : noRange);
    const std::string label = format("%.1fs to %.1fs", start, end);

    if (w.keep && !w.takeOut)
        return planned(project,
                       {MagicEdit::change(std::nullopt, "Keep range",
                                          [start, end](Project& p) { Steps::keepRange(p, start, end); })},
                       "Kept just " + label + " and took out the rest.");
    const bool graded = w.exposure || w.saturation || w.contrast;
    // Sound and length changes are not done over a stretch, so a request with nothing else gets
    // this list of what can be done.
    if (!w.takeOut && !w.speed && !w.look && !w.warmth && !graded)
        return Outcome::saying(
            std::string("Local can take out, keep only, speed up, slow down, make warmer or cooler or give a look to "
                        "the in/out range. ") +
            kMore);
    if (w.speed || w.look || w.warmth || graded) {
        // The cut is tried on a copy, to see which pieces lie inside and whether a change would
        // move them. Ids found there are for these checks: each edit looks its pieces up again in
        // the project it runs on.
        Project cut = project;
        Steps::cutAtRange(cut, start, end);
        const auto inside = Steps::inside(cut, start, end);
        // Has to be the first edit. The later ones treat whole clips, so without the cut a shot
        // that crosses the edge would not be divided between inside and outside.
        std::vector<MagicEdit> edits{MagicEdit::change(std::nullopt, "Cut at range",
                                                       [start, end](Project& p) { Steps::cutAtRange(p, start, end); })};
        std::vector<std::string> parts;
        // Only photos, titles and solids there: nothing in the stretch plays at a speed.
        const bool timed = std::any_of(cut.clips.begin(), cut.clips.end(),
                                       [&](const Clip& c) { return inside.contains(c.id) && c.playsSource(); });
        const std::string noSpeed = w.speed && !timed ? "Nothing from " + label +
                                                             " plays at a speed (only a photo, a title or a solid "
                                                             "is there), so no speed was changed"
                                                       : std::string();
        if (w.speed && timed) {
            const double speed = *w.speed;
            edits.push_back(MagicEdit::change(std::nullopt, format("Speed ×%g", speed), [start, end, speed](Project& p) {
                Steps::rangeSpeed(p, start, end, speed);
            }));
            parts.push_back(format("set %s to %g%% speed", label.c_str(), std::round(speed * 1000) / 10));
        }
        // Tested on the pieces first, so a look they already have adds neither an edit nor a
        // phrase.
        if (w.look && !lookEdits(inside, cut, w.look).empty()) {
            const std::string look = *w.look;
            edits.push_back(MagicEdit::change(std::nullopt, look == "none" ? "No look" : look,
                                              [start, end, look](Project& p) { Steps::rangeLook(p, start, end, look); }));
            parts.push_back(look == "none" ? "took the look off " + label : "gave " + label + " the " + look + " look");
        }
        if (w.warmth && !warmthEdits(inside, cut, w.warmth).empty()) {
            const double warmth = *w.warmth;
            edits.push_back(MagicEdit::change(std::nullopt, warmth > 0 ? "Warmer" : "Cooler", [start, end, warmth](Project& p) {
                const auto ids = Steps::inside(p, start, end);
                p.clips.mutateWhere([&](const Clip& c) { return ids.contains(c.id) && isPicture(c); },
                                    [&](Clip& c) {
                                        ColorGrade grade = c.grade.value_or(ColorGrade{});
                                        // Works from each piece's own white balance when the edit
                                        // runs, so pieces that differed before still differ,
                                        // unless they meet at a limit.
                                        grade.kelvin = warmedKelvin(grade.kelvin.value_or(kNeutralKelvin), warmth);
                                        c.grade = grade;
                                    });
            }));
            parts.push_back(warmthPart(warmth, label, inside, cut, w.look || graded));
        }
        // Its light, colour strength and contrast, asked with the rest of what the stretch is to
        // look like ("make the last few seconds darker and moodier"): each done on the pieces
        // inside it, never dropped.
        const auto gradeStep = [&](std::optional<double> by, const char* name, std::vector<MagicEdit> moved,
                                   double lower, double upper, double ColorGrade::*value, const std::string& part) {
            // The list of edits is used just to see whether any piece would move. The edit added
            // here is a new one over the stretch, as the listed ones are tied to ids of the trial
            // copy.
            if (!by || moved.empty()) return;
            edits.push_back(MagicEdit::change(std::nullopt, name, [start, end, by = *by, lower, upper, value](Project& p) {
                const auto ids = Steps::inside(p, start, end);
                p.clips.mutateWhere([&](const Clip& c) { return ids.contains(c.id) && isPicture(c); },
                                    [&](Clip& c) {
                                        ColorGrade grade = c.grade.value_or(ColorGrade{});
                                        // The field is chosen by the member pointer, so one step
                                        // serves light, colour and contrast. The limits must be
                                        // the ones the trial edits used, or the check and the
                                        // change would disagree.
                                        grade.*value = std::clamp(grade.*value + by, lower, upper);
                                        c.grade = grade;
                                    });
            }));
            parts.push_back(part);
        };
        // The check is needed even though gradeStep makes it too: the label and the note are built
        // from the amount before the call.
        if (w.exposure)
            gradeStep(w.exposure, *w.exposure > 0 ? "Brighter" : "Darker", exposureEdits(inside, cut, w.exposure), -3.0,
                      3.0, &ColorGrade::exposure,
                      format("made %s %s (%+g stop%s)", label.c_str(), *w.exposure > 0 ? "brighter" : "darker",
                             *w.exposure, std::abs(*w.exposure) == 1 ? "" : "s"));
        if (w.saturation)
            gradeStep(w.saturation, *w.saturation > 0 ? "More colour" : "Less colour",
                      saturationEdits(inside, cut, w.saturation), -100.0, 100.0, &ColorGrade::saturation,
                      format("made the colours of %s %s (saturation %+g)", label.c_str(),
                             *w.saturation > 0 ? "stronger" : "weaker", *w.saturation));
        if (w.contrast) {
            const MagicGradeRange bounds = range(MagicGradeKey::contrast);
            gradeStep(w.contrast, *w.contrast > 0 ? "More contrast" : "Less contrast",
                      contrastEdits(inside, cut, w.contrast), bounds.lower, bounds.upper, &ColorGrade::contrast,
                      format("gave %s %s contrast (%+g)", label.c_str(), *w.contrast > 0 ? "more" : "less",
                             *w.contrast));
        }
        // Nothing would change, so the cuts aren't planned either. Otherwise the request would
        // leave splits on the timeline and nothing else.
        if (parts.empty()) return Outcome::saying(noSpeed.empty() ? label + " already looks like that." : noSpeed + ".");
        return planned(project, edits,
                       capitalised(joined(parts, " and ")) + "." + (noSpeed.empty() ? "" : " " + noSpeed + "."));
    }
    // Reached when taking out is the one thing asked, as each other case has returned by now.
    return planned(project,
                   {MagicEdit::change(std::nullopt, "Remove range",
                                      [start, end](Project& p) { Steps::removeRange(p, start, end); })},
                   "Took out " + label + " and closed the gap.");
}

// Serves the three playhead asks; one that is neither endHere nor startHere is treated as a split.
// Clips on locked tracks don't count when looking for something to end or split.
Outcome playheadBranch(Ask::What what, const MagicPointers& pointers, const Project& project) {
    const double p = pointers.playhead;
    const std::string label = format("%.1fs", p);
    const auto unlocked = project.unlocked(allClipIDs(project));
    if (what == Ask::What::endHere) {
        // A clip that ends within a thousandth of a second of the playhead doesn't come after it.
        // Without this tolerance, rounding could plan an edit that removes nothing.
        const bool later = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return unlocked.contains(c.id) && c.end() > p + 0.001;
        });
        if (!later) return Outcome::saying("Nothing comes after the playhead.");
        return planned(project, {MagicEdit::change(std::nullopt, "End here", [p](Project& q) { Steps::endHere(q, p); })},
                       "Ended it at " + label + ", taking out everything after.");
    }
    if (what == Ask::What::startHere) {
        if (!(p > 0.001)) return Outcome::saying("The playhead is at the start, so there's nothing before it.");
        return planned(project,
                       {MagicEdit::change(std::nullopt, "Start here", [p](Project& q) { Steps::startHere(q, p); })},
                       "Started it at " + label + ", taking out everything before.");
    }
    std::vector<Uuid> under;
    // A clip that begins or ends at the playhead isn't under it: splitting there would leave a
    // piece with no length.
    for (const auto& c : project.clips)
        if (unlocked.contains(c.id) && c.start < p - 0.001 && c.end() > p + 0.001) under.push_back(c.id);
    if (under.empty()) return Outcome::saying("There's no clip under the playhead to split.");
    const std::set<Uuid> ids(under.begin(), under.end());
    return planned(project,
                   {MagicEdit::change(under.front(), "Split", [ids, p](Project& q) { Steps::playheadSplit(q, ids, p); })},
                   "Split " + plural(int(under.size()), "clip") + " at " + label + ".");
}

// "Split the beach in half", "split the city 2 seconds in": each picture clip named cut in two
// that far into it (at its middle when no time is said), its linked sound with it; one step.
Outcome clipSplit(const Ask& a, const Project& project) {
    const std::vector<Uuid> named = namedClips(a.target, project, true);
    // Locked clips are filtered once for all the names. They are then passed over without a word,
    // and if no other is left the answer is that there is nothing to split.
    const auto unlocked = project.unlocked(std::set<Uuid>(named.begin(), named.end()));
    std::vector<std::pair<std::set<Uuid>, double>> cuts;
    std::vector<std::string> parts;
    std::string tooShort;
    for (const Uuid& id : named) {
        const auto c = project.clip(id);
        if (!c || !isPicture(*c) || !unlocked.contains(id)) continue;
        // Any amount that isn't a set number of seconds means the middle. A clip from 4.0 to 10.0
        // is cut at 7.0, or at 6.0 for "2 seconds in".
        const bool middle = a.amount.kind != AskAmount::Kind::absolute;
        const double into = middle ? c->duration / 2 : a.amount.value;
        const double at = snapped(c->start + into, project.fps);
        // Both pieces must keep more than 0.05 seconds, tested after the cut is moved to a frame.
        // The reason kept is that of the last clip to fail, and it is told only if no clip was
        // split.
        if (!(at > c->start + 0.05 && at < c->end() - 0.05)) {
            tooShort = project.name(*c) + " is only " + secondsText(c->duration) + " long";
            continue;
        }
        std::set<Uuid> ids{c->id};
        // Linked sound is cut with its picture when the cut falls inside it too; a sound that ends
        // earlier stays whole. A clip without a link skips the search, or it would match all the
        // others without one.
        if (c->linkID)
            for (const Clip& k : project.clips)
                if (k.linkID == c->linkID && k.start < at - 0.05 && k.end() > at + 0.05) ids.insert(k.id);
        // Drops linked clips on locked tracks. The picture itself passed that test above, so the
        // set holds at least one clip, which the edit below needs for its first id.
        cuts.emplace_back(project.unlocked(ids), at);
        parts.push_back(project.name(*c) + format(" at %.1fs", at) +
                        (middle ? " (its middle)" : " (" + secondsText(into) + " in)"));
    }
    if (cuts.empty())
        return Outcome::saying(tooShort.empty() ? std::string("There's no clip of that on the timeline to split.")
                                                : "Nothing was split: " + tooShort + ".");
    return planned(project,
                   {MagicEdit::change(*cuts.front().first.begin(), "Split",
                                      [cuts](Project& q) {
                                          // All the cuts run inside one edit, at times worked out
                                          // before the first of them.
                                          for (const auto& [ids, at] : cuts) Steps::playheadSplit(q, ids, at);
                                      })},
                   "Split " + joined(parts, ", ") + " into two pieces.");
}

// A look (or a speed) on every shot of the edit.
Outcome everyShot(const Wanted& w, const LocalPointed::Levels& levels, const Project& project) {
    // Treats the whole edit: finds the pictures on unlocked tracks, then adds edits and phrases as
    // selectedBranch does. Here a change that moves no shot adds no phrase, and is explained only
    // when nothing at all changed.
    std::set<Uuid> shots;
    for (const Clip& c : project.clips)
        if (isPicture(c) && !project.isLocked(c.trackID)) shots.insert(c.id);
    if (shots.empty()) return Outcome::saying("There are no shots on the timeline to change.");
    // The shots a change reached, said as every shot when it reached them all, else as how many
    // of how many: the note never leaves it to be guessed whether a shot was left as it was.
    const auto reached = [&](std::size_t n) {
        // The counts passed in are numbers of edits, which equal the shots reached because the
        // look and grade helpers make one edit for each picture they change.
        if (n == shots.size()) return shots.size() == 1 ? std::string("the one shot") : std::string("every shot");
        return std::to_string(n) + " of the " + std::to_string(shots.size()) + " shots";
    };
    std::vector<MagicEdit> edits;
    std::vector<std::string> parts;
    if (w.look) {
        // A partial reach is explained by the shots left over: with 5 shots and 4 edits it is "the
        // other one", with 3 edits "the others". They were skipped because they had that look, or
        // had none to take off.
        const auto looks = lookEdits(shots, project, w.look);
        edits.insert(edits.end(), looks.begin(), looks.end());
        if (!looks.empty())
            parts.push_back((*w.look == "none" ? "took the looks off " + reached(looks.size())
                                               : "gave " + reached(looks.size()) + " the " + *w.look + " look") +
                            (looks.size() + 1 == shots.size() ? std::string(" (the other one had it already)")
                             : looks.size() < shots.size()    ? std::string(" (the others had it already)")
                                                              : std::string()));
    }
    if (w.exposure) {
        const auto lit = exposureEdits(shots, project, w.exposure);
        edits.insert(edits.end(), lit.begin(), lit.end());
        // Shots already at the limit lower the count, so the note may read "made 3 of the 5 shots
        // brighter".
        if (!lit.empty()) parts.push_back(exposurePart(*w.exposure, reached(lit.size())));
    }
    if (w.saturation) {
        const auto coloured = saturationEdits(shots, project, w.saturation);
        edits.insert(edits.end(), coloured.begin(), coloured.end());
        if (!coloured.empty()) parts.push_back(saturationPart(*w.saturation, reached(coloured.size())));
    }
    if (w.contrast) {
        const auto contrasted = contrastEdits(shots, project, w.contrast);
        edits.insert(edits.end(), contrasted.begin(), contrasted.end());
        if (!contrasted.empty()) parts.push_back(contrastPart(*w.contrast, reached(contrasted.size())));
    }
    if (w.warmth) {
        const auto warmed = warmthEdits(shots, project, w.warmth);
        edits.insert(edits.end(), warmed.begin(), warmed.end());
        if (!warmed.empty())
            parts.push_back(
                warmthPart(*w.warmth, theShots(reached(warmed.size())), shots, project, w.look || w.exposure || w.saturation || w.contrast));
    }
    if (w.speed) {
        const double speed = *w.speed;
        long movies = 0, stills = 0;
        for (const Clip& c : project.clips)
            if (shots.contains(c.id)) {
                movies += c.kind == ClipKind::video;
                stills += c.kind == ClipKind::image;
            }
        if (movies > 0) {
            // Linked clips are added when the edit runs, so the sound changes speed with its
            // picture and the two stay together.
            edits.push_back(MagicEdit::change(std::nullopt, format("Speed ×%g", speed), [shots, speed](Project& p) {
                Steps::selectionSpeed(p, p.linked(shots), speed);
            }));
            // A photo has no speed: it keeps its length, and the note says so.
            if (stills == 0) {
                parts.push_back(format("set every shot to %g%% speed", std::round(speed * 1000) / 10));
            } else {
                parts.push_back(format("set every video clip to %g%% speed", std::round(speed * 1000) / 10));
                parts.push_back(stills == 1 ? "the photo keeps its length" : "the photos keep their length");
            }
        } else if (!w.look && !w.levels) {
            return Outcome::saying("The shots are all photos, which have no speed to change.");
        }
    }
    if (w.levels) {
        // Levels take in all the clips on unlocked tracks and not just the pictures, since sound
        // clips carry gain too.
        std::set<Uuid> all;
        for (const Clip& c : project.clips) all.insert(c.id);
        const auto levelled = levelEdits(project.unlocked(all), project, levels);
        edits.insert(edits.end(), levelled.begin(), levelled.end());
        if (!levelled.empty())
            parts.push_back("evened out the sound of " + plural(int(levelled.size()), "clip"));
    }
    // Nothing moved, so the answer explains the first change asked for, in this order. Turning the
    // whole edit up or down isn't done here, so a gain ask gets a sentence on what is possible.
    if (edits.empty()) {
        if (w.look) return Outcome::saying(*w.look == "none" ? "No shot has a look to take off."
                                                              : "Every shot already has the " + *w.look + " look.");
        if (w.exposure)
            return Outcome::saying(std::string("Every shot is already as ") + (*w.exposure > 0 ? "bright" : "dark") +
                                   " as Local makes it.");
        if (w.saturation)
            return Outcome::saying(std::string("Every shot's colours are already as ") +
                                   (*w.saturation > 0 ? "strong" : "weak") + " as they go.");
        if (w.contrast)
            return Outcome::saying(std::string("Every shot already has as ") + (*w.contrast > 0 ? "much" : "little") +
                                   " contrast as Local gives it.");
        if (w.warmth)
            return Outcome::saying(std::string("Every shot's colours are already as ") + (*w.warmth > 0 ? "warm" : "cool") +
                                   " as the white balance goes.");
        if (w.gain)
            return Outcome::saying("Local can turn the sound of the clips you name up or down, or even out the "
                                   "levels of the whole edit.");
        return Outcome::saying("The sound is already at the same level.");
    }
    return planned(project, edits, capitalised(joined(parts, " and ")) + ".");
}

}  // namespace

namespace {

// The pictures on unlocked tracks, earliest first.
std::vector<Clip> unlockedShotsInOrder(const Project& project) {
    std::vector<Clip> shots;
    for (const Clip& c : project.clips)
        if (isPicture(c) && !project.isLocked(c.trackID)) shots.push_back(c);
    // Clips are stored in project order, which need not be time order. Shots that start together
    // on different tracks may come out either way round.
    std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return shots;
}

// A cut shared between the two ends of the edit: half off the first shots' heads, half off the
// last shots' tails, the shots between as they were.
LocalPointed::Outcome bothEnds(const Project& project, double first, double length, double cut) {
    // With the first shot at 0, a length of 60 and 10 to cut, the head falls at 5 and the tail at
    // 55. Both are moved to whole frames, so the result can differ from the length asked by a
    // fraction of a second.
    const double head = snapped(first + cut / 2, project.fps);
    const double tail = snapped(first + length - cut / 2, project.fps);
    const std::vector<Clip> shots = unlockedShotsInOrder(project);
    std::vector<std::string> out, trimmed;
    for (const Clip& c : shots) {
        // The tolerance keeps a shot that just touches the cut from being told as trimmed to
        // nothing.
        const bool gone = c.end() <= head + kTolerance || c.start >= tail - kTolerance;
        if (gone) {
            out.push_back(project.name(c));
            continue;
        }
        const double from = std::max(c.start, head), to = std::min(c.end(), tail);
        const bool cutHead = c.start < head - kTolerance, cutTail = c.end() > tail + kTolerance;
        // A shot that neither cut reaches is not named; the closing sentence covers it.
        if (!cutHead && !cutTail) continue;
        const std::string ends = cutHead && cutTail ? "both ends" : cutHead ? "the start" : "the end";
        trimmed.push_back(ends + " of " + project.name(c) + " (" + format("%.1fs to %.1fs", c.duration, to - from) + ")");
    }
    // Read back from the frames the cuts landed on, so the note tells what was really cut and not
    // half of the amount asked.
    const double offStart = head - first, offEnd = first + length - tail;
    std::string said = format("Cut %.1f seconds off the start and %.1f seconds off the end", offStart, offEnd) +
                       format(", so the edit is %.1f seconds long", tail - head);
    std::vector<std::string> parts;
    if (!out.empty()) parts.push_back("took out " + joined(out, ", "));
    if (!trimmed.empty()) parts.push_back("cut " + joined(trimmed, ", "));
    if (!parts.empty()) said += ": " + joined(parts, " and ");
    said += ". The shots between are as they were.";
    return planned(project,
                   {MagicEdit::change(shots.empty() ? std::nullopt : std::optional(shots.front().id), "Cut both ends",
                                      [head, tail](Project& p) {
                                          // The tail is cut first because its time counts from the
                                          // edit as it stands. Cutting the head moves the rest up,
                                          // and after that the same time would point at a later
                                          // picture.
                                          LocalPointed::Steps::endHere(p, tail);
                                          LocalPointed::Steps::startHere(p, head);
                                      })},
                   said);
}

}  // namespace

// Shortens the edit to a wanted length from one edge, or from both through bothEnds. The amount is
// applied to the length of the pictures, so a song that runs on doesn't count.
Outcome LocalPointed::edgeLength(const Ask& ask, const Project& project) {
    const double length = AsksRecipe::pictureLength(project);
    const auto wanted = ask.amount.applied(length);
    if (!(length > 0) || !wanted) return Outcome::saying("There's no edit on the timeline yet to make shorter.");
    // The end is the edge used when no place was said. An ask for both ends also counts as the end
    // here, which matters just for the refusals below.
    const bool fromEnd = !ask.place || ask.place->kind != AskPlace::Kind::start;
    const std::string edge = fromEnd ? "the end" : "the start";
    // The frame rate is taken as at least 1, so a project without one doesn't divide by zero.
    const double frame = 1.0 / std::max(1.0, project.fps);
    const std::string now = format("%.1f seconds", length);
    // Less than one frame left counts as nothing left, so the cut is refused and the edit isn't
    // emptied.
    if (*wanted < frame)
        return Outcome::saying("The edit is " + now + " long, so cutting that much off " + edge +
                               " would leave nothing; nothing was cut.");
    // Half a frame is the margin. An edit of 30 seconds asked down to 30 is "already 30.0 seconds
    // long", and asked down to 40 it is "shorter than 40.0 seconds".
    if (*wanted > length - frame / 2)
        return Outcome::saying("The edit is already " + now +
                               (*wanted > length + frame / 2 ? format(", shorter than %.1f seconds", *wanted) : " long") +
                               ", so nothing was cut off " + edge + ".");
    // The first shot need not start at 0, so cut times are counted from where the pictures begin.
    double first = length;
    for (const Clip& c : project.clips)
        if (isPicture(c)) first = std::min(first, c.start);
    const double cut = length - *wanted;
    if (ask.place && ask.place->kind == AskPlace::Kind::ends) return bothEnds(project, first, length, cut);
    // The one cut point: for 45 of 60 seconds with the first shot at 0, it is 45 when cutting the
    // end and 15 when cutting the start.
    const double at = snapped(first + (fromEnd ? *wanted : cut), project.fps);

    // What comes off, shot by shot, in time order, so the note names every change.
    const std::vector<Clip> shots = unlockedShotsInOrder(project);
    std::vector<std::string> out, trimmed;
    for (const Clip& c : shots) {
        // A shot is gone when it lies wholly on the cut side, and crossed when the cut falls
        // inside it. One that is neither stays whole and isn't named.
        const bool gone = fromEnd ? c.start >= at - kTolerance : c.end() <= at + kTolerance;
        const bool crossed = c.start < at - kTolerance && c.end() > at + kTolerance;
        if (gone)
            out.push_back(project.name(c));
        else if (crossed)
            trimmed.push_back(edge + " of " + project.name(c) + " (" + format("%.1fs to %.1fs", c.duration,
                                                                               fromEnd ? at - c.start : c.end() - at) +
                              ")");
    }
    std::vector<std::string> parts;
    if (!out.empty()) parts.push_back("took out " + joined(out, ", "));
    if (!trimmed.empty()) parts.push_back("cut " + joined(trimmed, ", "));
    // Both figures come from the cut point after it was moved to a frame, so they add up to the
    // old length.
    std::string said = format("Cut %.1f seconds off ", fromEnd ? length - (at - first) : at - first) + edge +
                       format(", so the edit is %.1f seconds long", fromEnd ? at - first : length - (at - first));
    if (!parts.empty()) said += ": " + joined(parts, " and ");
    said += fromEnd ? ". Every other shot is as it was." : ". The rest moved up, each shot as it was.";
    // The edit is tied to the shot nearest the cut, the last one or the first, or to none when all
    // the shots are on locked tracks.
    return planned(project,
                   {MagicEdit::change(shots.empty() ? std::nullopt : std::optional(fromEnd ? shots.back().id
                                                                                            : shots.front().id),
                                      fromEnd ? "Cut the end" : "Cut the start",
                                      [at, fromEnd](Project& p) {
                                          if (fromEnd)
                                              Steps::endHere(p, at);
                                          else
                                              Steps::startHere(p, at);
                                      })},
                   said);
}

// The way in for asks that share one target. No outcome means that none of them is handled here,
// which differs from an outcome that just says why nothing was done.
std::optional<Outcome> LocalPointed::plan(const std::vector<Ask>& asks, const Levels& levels,
                                          const MagicPointers& pointers, const Project& project) {
    if (asks.empty()) return std::nullopt;
    const Wanted w = wanted(asks);
    if (!w.takeOut && !w.keep && !w.speed && !w.look && !w.exposure && !w.saturation && !w.contrast && !w.warmth &&
        !w.levels && !w.gain &&
        !w.playhead &&
        !w.length)
        return std::nullopt;
    // The target is read from the first ask and holds for all of them, so the asks passed in must
    // be about the same thing.
    const AskTarget& t = asks.front().target;
    // Comes before the switch, because a split of named clips has its own cut points and
    // selectedBranch has no step for it.
    if (w.playhead == Ask::What::split && (t.kind == AskTarget::Kind::files || t.kind == AskTarget::Kind::clips))
        return clipSplit(asks.front(), project);
    switch (t.kind) {
        case AskTarget::Kind::playhead:
            if (!w.playhead)
                return Outcome::saying(
                    std::string("At the playhead, Local can split the clips there, or end or start the video there. ") +
                    kMore);
            return playheadBranch(*w.playhead, pointers, project);
        case AskTarget::Kind::range: return rangeBranch(t.span, w, pointers, project);
        case AskTarget::Kind::selection:
            // Clips listed in the target go before the selection on the timeline, which is used
            // when the list is empty.
            return selectedBranch(t.clips.empty() ? pointers.selected : t.clips, false, std::nullopt, w, levels, project);
        case AskTarget::Kind::clips:
        case AskTarget::Kind::files: {
            const bool sound = w.levels || w.gain;
            // Sound clips are wanted when the change is about sound. For the rest they are left
            // out of "all the others", where they would be picked up with the pictures.
            const std::vector<Uuid> clips = namedClips(t, project, !sound);
            if (clips.empty()) {
                if (t.except) return Outcome::saying("There are no other clips on the timeline to change.");
                // The verb follows the number of things named in the request, as no clip was found
                // to count.
                return Outcome::saying((t.words.empty() ? std::string("Those files") : t.words) +
                                       (t.files.size() + t.clips.size() == 1 ? " isn't" : " aren't") +
                                       " on the timeline, so nothing was changed.");
            }
            // A noun passed in overrides the flag beside it. Files are named as "clip of …", clips
            // just added get "new" before that, and clips told by name or place are left for
            // selectedBranch to word.
            const bool filesOnly = t.clips.empty();
            // Files named beside shots told by their place ("the beach and the last clip") are
            // named as the files' clips too.
            return selectedBranch(clips, !filesOnly,
                                  filesOnly || (!t.files.empty() && !t.added)
                                      ? std::optional(fileNoun(clips, project, sound))
                                  : t.added ? std::optional("new " + fileNoun(clips, project, sound))
                                            : std::nullopt,
                                  w, levels, project);
        }
        case AskTarget::Kind::edit: return everyShot(w, levels, project);
        default: return std::nullopt;
    }
}

}  // namespace qf
