#include "magic/local/local_title.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "magic/local/local_support.h"
#include "platform/core/counted.h"
#include "render/text_drawing.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// A title laid over the shots it names lasts as long as they do, up to this; a shot slowed
// down (by this request or before) shows the same moments for longer, and the title stays
// on over them, this much over the slowed shot's speed.
constexpr double kOverShot = 5;
// A card put in between shots, at most.
constexpr double kCardLength = 3;

// The stretch the clips of `ids` play in the edit, where they are now; none when none is there.
std::optional<std::pair<double, double>> spanOf(const std::vector<Uuid>& ids, const Project& project) {
    std::optional<std::pair<double, double>> out;
    for (const Uuid& id : ids)
        if (const auto k = project.clip(id); k && isPicture(*k))
            out = out ? std::pair(std::min(out->first, k->start), std::max(out->second, k->end()))
                      : std::pair(k->start, k->end());
    return out;
}

// "3 seconds", "2.5 seconds", "1 second".
std::string secondsText(double s) {
    const double tenth = std::round(s * 10) / 10;
    return format("%g", tenth) + (std::abs(tenth - 1) < 1e-9 ? " second" : " seconds");
}

std::string namesOf(const std::vector<Uuid>& ids, const Project& project) {
    std::vector<std::string> names;
    for (const Uuid& id : ids)
        if (const auto k = project.clip(id)) {
            const std::string n = project.name(*k);
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        }
    if (names.empty()) return "the shot";
    const std::string last = names.back();
    names.pop_back();
    return names.empty() ? last : joined(names, ", ") + " and " + last;
}

// How a new title was asked to look, for the note: " in red, in bigger letters"; "" when not asked.
std::string styledSaid(const Ask& ask) {
    if (!ask.styled) return "";
    const Ask::Retitle& t = *ask.styled;
    std::vector<std::string> parts;
    if (!t.colour.empty() && LocalTitle::colourNamed(t.colour)) parts.push_back("in " + t.colour);
    if (t.size > 1) parts.push_back("in bigger letters");
    if (t.size > 0 && t.size < 1) parts.push_back("in smaller letters");
    if (t.height) parts.push_back(*t.height > 0.7 ? "at the bottom of the picture" : *t.height < 0.3 ? "at the top of the picture"
                                                                                                  : "in the middle of the picture");
    else if (t.raise != 0) parts.push_back(t.raise > 0 ? "higher on the picture" : "lower on the picture");
    return parts.empty() ? "" : " " + joined(parts, ", ");
}

// The block a title's words take on a frame `height` pixels high, in pixels, as the title
// picture lays them out: lines as wide as the frame allows, a word never broken. Without a
// screen to measure letters on, a bold letter is taken as 0.62 of the letters' size wide.
std::pair<double, double> blockOf(const TextStyle& style, const std::string& text, double width, double height) {
    const double px = height * style.size / 1080;
    const double wrap = 0.94 * width;
    if (text::available()) {
        const QFont font = text::fontFor(QString::fromStdString(style.fontName), style.bold, px);
        const text::Laid laid = text::layOut({{QString::fromStdString(text), QColor(Qt::white), 0}}, font, wrap, 4 * height);
        return {laid.width, laid.height};
    }
    const double letter = 0.62 * px, line = 1.2 * px;
    double widest = 0, lines = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t feed = std::min(text.find('\n', from), text.size());
        double run = 0;
        lines += 1;
        std::size_t at = from;
        while (at < feed) {
            std::size_t end = std::min(text.find(' ', at), feed);
            const double word = letter * double(end - at);
            if (run > 0 && run + letter + word > wrap) {
                widest = std::max(widest, run);
                lines += 1;
                run = word;
            } else {
                run += (run > 0 ? letter : 0) + word;
            }
            at = end + 1;
        }
        widest = std::max(widest, run);
        from = feed + 1;
    }
    return {widest, lines * line};
}

// Letters sized to the frame they land on: a long title on an upright or a 4:3 frame is made
// smaller until its longest word fits across the picture and its lines stand inside it, and a
// block near the top or the bottom moves in just enough to stay on the picture. Whether the
// letters had to be made smaller.
bool fittedToFrame(TextStyle& style, const std::string& text, const Project& project, double floor = 0) {
    const double width = project.width > 0 ? project.width : 1920, height = project.height > 0 ? project.height : 1080;
    const double wrap = 0.94 * width;
    const double asked = style.size;
    const double smallest = std::min(asked, std::max(24.0, floor));
    auto block = blockOf(style, text, width, height);
    // Half the lines' height, of the frame's (the clear margin the picture draws round them may
    // run past the frame's edge; the letters may not).
    const auto half = [&] { return block.second / 2 / height; };
    // Where it was put, high, low or in the middle, its lines stand inside the picture.
    const auto fits = [&] {
        return block.first <= wrap + 0.5 && style.y - half() >= 0.015 && style.y + half() <= 0.985;
    };
    while (style.size > smallest && !fits()) {
        style.size = std::max(smallest, std::floor(style.size * 0.92));
        block = blockOf(style, text, width, height);
    }
    // Still too tall there at the smallest letters: moved in just enough.
    if (half() < 0.485) style.y = std::clamp(style.y, 0.015 + half(), 0.985 - half());
    return style.size < asked;
}

// The title clip with its words, from `titleStart` for `titleLength`, on the first free upper
// video track (a new one when none is free), lettered as the ask says.
std::vector<MagicEdit> lettered(const Ask& ask, const std::string& text, double titleStart, double titleLength,
                                const Project& project, bool& shrunk, std::optional<Uuid>* added = nullptr) {
    std::vector<MagicEdit> edits;
    std::optional<Uuid> track;
    for (std::size_t i = 1; i < project.videoTracks.size() && !track; ++i) {
        const Track& t = project.videoTracks[i];
        if (t.locked) continue;
        const bool busy = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.trackID == t.id && c.start < titleStart + titleLength && c.end() > titleStart;
        });
        if (!busy) track = t.id;
    }
    // Titles laid one after another in one plan share the track the first of them added.
    if (!track && added && *added) track = *added;
    if (!track) {
        const Uuid id = Uuid::random();
        track = id;
        edits.push_back(addTrackEdit(TrackKind::video, id, "Add video track"));
        if (added) *added = id;
    }
    Clip title{.trackID = *track, .kind = ClipKind::text, .start = titleStart, .duration = titleLength};
    title.text.string = "";
    title.text.fontName = "Helvetica";
    title.text.bold = true;
    title.text.size = 130;
    // Words for a caption, and a lower third, stand low on the picture where captions do, in
    // smaller letters with a dark edge so they read over any shot, as the editor's own lower
    // third does.
    const bool low = ask.lettering == Ask::Lettering::lowerThird || ask.lettering == Ask::Lettering::caption;
    // A line feed starts the second line: a name strap's name over what they are, one block
    // centred where its middle is set, so two lines stand a little higher than one.
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    if (low) {
        title.text.size = 64;
        title.text.y = lines > 1 ? 0.81 : 0.84;
        title.text.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
    } else if (ask.lettering == Ask::Lettering::top) {
        title.text.y = 0.14;
        title.text.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
    }
    // Letters asked bigger or smaller than a title's usual size.
    if (ask.amount.kind == AskAmount::Kind::factor && ask.amount.value > 0)
        title.text.size = std::round(title.text.size * std::clamp(ask.amount.value, 0.3, 2.2));
    // How it was asked to look, said after it: its letters' colour, size and height.
    if (ask.styled) {
        const Ask::Retitle& t = *ask.styled;
        if (const auto colour = LocalTitle::colourNamed(t.colour)) {
            title.text.color = RGBA{colour->r, colour->g, colour->b, title.text.color.a};
            // Dark letters keep a light edge so they still read over a dark shot.
            if (title.text.outline && colour->r + colour->g + colour->b < 0.6) title.text.outline->color = RGBA{1, 1, 1, 1};
        }
        if (t.size > 0) title.text.size = std::round(std::clamp(title.text.size * t.size, 20.0, 320.0));
        if (t.height) title.text.y = *t.height > 0.7 && lines > 1 ? 0.81 : *t.height;
        if (t.raise != 0) title.text.y = std::clamp(title.text.y - t.raise, 0.1, 0.9);
        // Low or high on the picture a title wants an edge to read over any shot.
        if ((t.height || t.raise != 0) && (title.text.y > 0.7 || title.text.y < 0.3) && !title.text.outline)
            title.text.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
    }
    if (fittedToFrame(title.text, text, project)) shrunk = true;
    edits.push_back(MagicEdit::place({title}, std::nullopt));
    edits.push_back(MagicEdit::type(title.id, text));
    edits.push_back(MagicEdit::fadeIn(title.id, 0.4));
    edits.push_back(MagicEdit::fadeOut(title.id, 0.5));
    return edits;
}

// The words on a black card of their own, put in at the cut the place names: the shots from
// there on, with their own sound, play that much later (what lies over or under them follows
// them after this step), and the note says so.
Outcome card(const Ask& ask, const AskPlace& where, const std::string& text, double length, const Project& project,
             bool& shrunk) {
    const Uuid main = project.videoTracks.front().id;
    if (project.isLocked(main))
        return Outcome::saying("The main video track is locked, so Local can't put a card in between its shots.");
    std::vector<Clip> shots;
    for (const Clip& c : project.clips)
        if (c.trackID == main && isPicture(c)) shots.push_back(c);
    if (shots.empty()) return Outcome::saying("There are no shots on the main video track to put a card between.");
    std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    double at = shots.front().start;
    std::string place = "at the start";
    switch (where.kind) {
        case AskPlace::Kind::after:
        case AskPlace::Kind::before: {
            const auto named = spanOf(where.clips, project);
            if (!named) return Outcome::saying("Local couldn't find the shot to put the card beside, so it put none.");
            at = where.kind == AskPlace::Kind::after ? named->second : named->first;
            place = where.phrase;
            break;
        }
        case AskPlace::Kind::ends:
        case AskPlace::Kind::end:
            at = shots.back().end();
            for (const Clip& c : shots) at = std::max(at, c.end());
            place = "at the end";
            break;
        default: break;
    }
    at = snapped(at, project.fps);
    const double cardLength = snapped(length, project.fps);
    // Black at the cut; the main track's shots from there on, and their sound, move later.
    long moved = 0;
    std::vector<MagicEdit> edits = blackAtCut(project, main, at, cardLength, moved);
    const std::vector<MagicEdit> words = lettered(ask, text, at, cardLength, project, shrunk);
    edits.insert(edits.end(), words.begin(), words.end());
    std::string shown = text;
    for (std::size_t k = shown.find('\n'); k != std::string::npos; k = shown.find('\n', k))
        shown.replace(k, 1, "\u201d over \u201c");
    std::string said = "Put in a black card of " + secondsText(cardLength) + " with \u201c" +
                       shown + "\u201d " + place + ".";
    if (moved > 0)
        said += " " + capitalised(moved == 1 ? std::string("the shot after it") : "the " + std::to_string(moved) + " shots after it") +
                " now " + (moved == 1 ? "plays " : "play ") + secondsText(cardLength) + " later.";
    return planned(project, edits, said);
}

Outcome laidTitle(const Ask& asked, double playhead, const Project& project, bool& shrunk) {
    std::vector<Clip> pictures;
    for (const auto& c : project.clips)
        if (isPicture(c)) pictures.push_back(c);
    if (pictures.empty()) return Outcome::saying("There's no edit on the timeline to put a title on.");
    double first = pictures.front().start, last = pictures.front().end();
    for (const auto& c : pictures) {
        first = std::min(first, c.start);
        last = std::max(last, c.end());
    }
    // How long it was asked to stay, said after it ("and make it last longer"), from the usual.
    Ask ask = asked;
    if (ask.styled && ask.styled->length.given()) {
        const double usual = ask.lasting > 0 ? ask.lasting : std::clamp((last - first) / 4, 1.0, 3.0);
        ask.lasting = std::max(0.5, ask.styled->length.applied(usual).value_or(usual));
    }
    // The usual length, or as long as asked, within the picture.
    const double length = ask.lasting > 0 ? std::clamp(ask.lasting, 0.5, std::max(last - first, 0.5))
                                          : std::clamp((last - first) / 4, 1.0, 3.0);
    const double latest = std::max(first, last - length);
    AskPlace where;
    where.kind = AskPlace::Kind::start;
    if (ask.place) where = *ask.place;
    const std::string text = ask.value.empty() ? "Title" : ask.value;
    if (ask.card)
        return card(ask, where, text, ask.lasting > 0 ? std::clamp(ask.lasting, 0.5, 10.0) : std::min(length, kCardLength),
                    project, shrunk);
    double start = first;
    switch (where.kind) {
        case AskPlace::Kind::ends:
        case AskPlace::Kind::end: start = latest; break;
        case AskPlace::Kind::playhead: start = std::min(latest, std::max(first, playhead)); break;
        case AskPlace::Kind::time: start = std::min(latest, std::max(first, where.time)); break;
        default: start = first; break;
    }
    // A project without a usable frame rate keeps the times unsnapped. The
    // title never runs past the picture: one at the end ends with it.
    double titleStart = snapped(start, project.fps);
    const double pictureEnd = snapped(last, project.fps);
    double titleLength = where.kind == AskPlace::Kind::end
                             ? std::max(pictureEnd - titleStart, snapped(std::min(length, 1.0), project.fps))
                             : std::min(snapped(length, project.fps), std::max(pictureEnd - titleStart, 0.0));
    // Over the shots named, where they are now: over the whole of them, up to a few seconds,
    // from their start; or at the place inside them asked ("at the end of the race": ending
    // with it, "in the middle of it": across its middle), at the usual length, never past them.
    std::string place;
    // Several shots named on purpose ("over the beach and the city") each get the title, over
    // their own stretch; shots playing at once share one.
    std::vector<std::pair<std::vector<Uuid>, std::pair<double, double>>> overs;
    if (where.kind == AskPlace::Kind::time || where.kind == AskPlace::Kind::start) {
        for (const Uuid& id : where.clips)
            if (const auto span = spanOf({id}, project)) overs.push_back({{id}, *span});
        std::stable_sort(overs.begin(), overs.end(), [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
        for (std::size_t i = 1; i < overs.size();)
            if (overs[i].second.first < overs[i - 1].second.second - 1e-3) {
                overs[i - 1].first.insert(overs[i - 1].first.end(), overs[i].first.begin(), overs[i].first.end());
                overs[i - 1].second.second = std::max(overs[i - 1].second.second, overs[i].second.second);
                overs.erase(overs.begin() + long(i));
            } else {
                ++i;
            }
    }
    std::vector<std::pair<double, double>> laid;
    std::vector<std::string> places;
    for (const auto& [ids, over] : overs) {
        const double from = snapped(over.first, project.fps), to = snapped(over.second, project.fps);
        const double room = std::max(to - from, 0.0);
        double slowest = 1;
        for (const Uuid& id : ids)
            if (const auto k = project.clip(id); k && k->speed > 0) slowest = std::min(slowest, k->speed);
        const double wanted = where.within || ask.lasting > 0 ? length : std::max(length, kOverShot / slowest);
        // As long as asked it may stay on past the shot, never past the picture, nor into the
        // next shot that has its own.
        const double reach = overs.size() > 1 ? room : std::max(pictureEnd - from, 0.0);
        const double oneLength = std::min(snapped(wanted, project.fps), ask.lasting > 0 && !where.within ? reach : room);
        const double within = std::clamp(where.within.value_or(0.0), 0.0, 1.0);
        const double oneStart = snapped(from + within * (room - oneLength), project.fps);
        if (oneLength <= 0) continue;
        laid.emplace_back(oneStart, oneLength);
        const std::string times = ", " + MagicMention::clock(oneStart).toStdString() + " to " +
                                  MagicMention::clock(oneStart + oneLength).toStdString();
        places.push_back(where.within ? where.phrase + times : "over " + namesOf(ids, project) + times);
        if (overs.size() > 1 && where.within) places.back() = "in " + namesOf(ids, project) + times;
    }
    if (!overs.empty() && laid.empty()) return Outcome::saying("The shot is too short to put a title on.");
    if (laid.size() == 1) {
        titleStart = laid.front().first;
        titleLength = laid.front().second;
        place = places.front();
    } else if (laid.size() > 1) {
        std::vector<MagicEdit> edits;
        std::optional<Uuid> added;
        for (const auto& [at, len] : laid) {
            const std::vector<MagicEdit> one = lettered(ask, text, at, len, project, shrunk, &added);
            edits.insert(edits.end(), one.begin(), one.end());
        }
        std::string shown = text;
        for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at))
            shown.replace(at, 1, "\u201d over \u201c");
        const std::string what = ask.lettering == Ask::Lettering::lowerThird ? "a lower third" : "a title";
        return planned(project, edits,
                       "Added " + what + ", \u201c" + shown + "\u201d," + styledSaid(ask) + " on each of the " +
                           std::to_string(laid.size()) +
                           " shots: " + joined(places, "; ") + ".");
    }

    // After the shots named: over the start of the shot that follows them, once they are over;
    // after the edit's last shot, a card of its own at the end.
    if (where.kind == AskPlace::Kind::after) {
        const auto named = spanOf(where.clips, project);
        if (!named) return Outcome::saying("Local couldn't find the shot to put the title after, so it put none.");
        std::optional<Clip> next;
        for (const Clip& c : pictures)
            if (c.start >= named->second - 1e-3 && (!next || c.start < next->start)) next = c;
        if (!next)
            return card(ask, where, text, ask.lasting > 0 ? std::clamp(ask.lasting, 0.5, 10.0) : kCardLength, project,
                        shrunk);
        titleStart = snapped(next->start, project.fps);
        titleLength = std::min(snapped(length, project.fps), std::max(pictureEnd - titleStart, 0.0));
        if (ask.lasting <= 0) titleLength = std::min(titleLength, snapped(next->end(), project.fps) - titleStart);
        if (titleLength <= 0) return Outcome::saying("The shot after it is too short to put a title on.");
        place = "over the start of " + project.name(*next) + ", right " + where.phrase + ", " +
                MagicMention::clock(titleStart).toStdString() + " to " +
                MagicMention::clock(titleStart + titleLength).toStdString();
    }

    std::vector<MagicEdit> edits = lettered(ask, text, titleStart, titleLength, project, shrunk);
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    const bool timed = !place.empty();

    if (place.empty()) switch (where.kind) {
            case AskPlace::Kind::ends:
            case AskPlace::Kind::end: place = "over the last " + secondsText(length); break;
            case AskPlace::Kind::playhead: place = "at the playhead"; break;
            case AskPlace::Kind::time: place = "at " + MagicMention::clock(start).toStdString(); break;
            default: place = "at the start"; break;
        }
    // How long it stays, when asked and the times aren't said already.
    if (ask.lasting > 0 && !timed && where.kind != AskPlace::Kind::end && where.kind != AskPlace::Kind::ends)
        place += ", for " + secondsText(titleLength);
    // The note says the words as they stand, one line after the other, and how big they are.
    std::string shown = text;
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at))
        shown.replace(at, 1, "\u201d over \u201c");
    const std::string sized = (!(ask.amount.kind == AskAmount::Kind::factor && ask.amount.value > 0) ? ""
                               : ask.amount.value > 1                                               ? " in big letters"
                                                                                                    : " in small letters") +
                              styledSaid(ask);
    if (lines > 1 && ask.lettering == Ask::Lettering::lowerThird)
        return planned(project, edits, "Added a lower third of two lines, \u201c" + shown + "\u201d, " + place + ".");
    switch (ask.lettering) {
        case Ask::Lettering::top:
            return planned(project, edits,
                           "Added a title, \u201c" + shown + "\u201d," + sized + " at the top of the picture, " + place + ".");
        case Ask::Lettering::caption:
            return planned(project, edits,
                           "Added your words, \u201c" + shown + "\u201d, as a title low on the picture where captions stand, " +
                               place + " (they are not captions of what's said).");
        case Ask::Lettering::lowerThird:
            return planned(project, edits,
                           "Added a lower third, \u201c" + shown + "\u201d," + styledSaid(ask) + " " + place + ".");
        case Ask::Lettering::title: break;
    }
    return planned(project, edits, "Added a title, \u201c" + shown + "\u201d," + sized + " " + place + ".");
}

}  // namespace

Outcome LocalTitle::plan(const Ask& ask, double playhead, const Project& project) {
    bool shrunk = false;
    Outcome out = laidTitle(ask, playhead, project, shrunk);
    if (out.plan && shrunk)
        out.said += " Its letters are smaller than usual so every word fits on the " +
                    std::to_string(project.width) + "\u00d7" + std::to_string(project.height) + " picture.";
    return out;
}

}  // namespace qf

namespace qf {

namespace {

// How a change is said in the note: "orange", "bigger", "at the bottom", "on screen 2 s longer".
std::string changeWords(const Ask::Retitle& t) {
    std::vector<std::string> parts;
    if (!t.colour.empty()) parts.push_back(t.colour);
    if (t.size > 1) parts.push_back("bigger");
    if (t.size > 0 && t.size < 1) parts.push_back("smaller");
    if (t.height) parts.push_back(*t.height > 0.7 ? "at the bottom" : *t.height < 0.3 ? "at the top" : "in the middle");
    if (t.raise > 0) parts.push_back("higher");
    if (t.raise < 0) parts.push_back("lower");
    if (t.length.kind == AskAmount::Kind::absolute) parts.push_back("on screen " + secondsText(t.length.value));
    else if (t.length.given()) parts.push_back(t.length.value > 0 ? "on screen longer" : "on screen for less time");
    if (t.words) parts.push_back("saying \u201c" + *t.words + "\u201d");
    if (t.when) parts.push_back(t.when->phrase);
    return joined(parts, ", ");
}

std::string lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string oneLine(std::string s) {
    for (std::size_t k = s.find('\n'); k != std::string::npos; k = s.find('\n', k)) s.replace(k, 1, " / ");
    return s;
}

}  // namespace

std::optional<RGBA> LocalTitle::colourNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        RGBA colour;
    };
    static const Named kColours[] = {
        {"red", {0.9, 0.1, 0.1, 1}},        {"orange", {1.0, 0.55, 0.0, 1}},  {"yellow", {1.0, 0.87, 0.1, 1}},
        {"gold", {0.95, 0.75, 0.2, 1}},     {"golden", {0.95, 0.75, 0.2, 1}}, {"green", {0.15, 0.75, 0.25, 1}},
        {"blue", {0.15, 0.4, 0.95, 1}},     {"navy", {0.05, 0.1, 0.45, 1}},   {"teal", {0.0, 0.55, 0.55, 1}},
        {"cyan", {0.0, 0.85, 0.9, 1}},      {"turquoise", {0.25, 0.85, 0.8, 1}}, {"purple", {0.55, 0.2, 0.75, 1}},
        {"violet", {0.55, 0.35, 0.9, 1}},   {"pink", {1.0, 0.45, 0.7, 1}},    {"magenta", {0.9, 0.1, 0.7, 1}},
        {"white", {1, 1, 1, 1}},            {"black", {0, 0, 0, 1}},          {"grey", {0.55, 0.55, 0.55, 1}},
        {"gray", {0.55, 0.55, 0.55, 1}},    {"silver", {0.78, 0.78, 0.8, 1}}, {"brown", {0.5, 0.3, 0.12, 1}},
        {"cream", {1.0, 0.96, 0.84, 1}},    {"lime", {0.6, 0.9, 0.2, 1}},
    };
    std::string_view shade;
    if (const auto space = name.rfind(' '); space != std::string_view::npos) {
        shade = name.substr(0, space);
        name = name.substr(space + 1);
    }
    for (const Named& n : kColours) {
        if (n.name != name) continue;
        RGBA c = n.colour;
        const auto towards = [&](double to, double by) {
            c.r += (to - c.r) * by;
            c.g += (to - c.g) * by;
            c.b += (to - c.b) * by;
        };
        if (shade == "light" || shade == "pale" || shade == "baby" || shade == "sky") towards(1, 0.45);
        if (shade == "dark" || shade == "deep" || shade == "navy") towards(0, 0.4);
        return c;
    }
    return std::nullopt;
}

Outcome LocalTitle::change(const Ask& ask, const Project& project) {
    const Ask::Retitle& t = *ask.retitle;
    std::vector<Clip> titles;
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::text) titles.push_back(c);
    std::stable_sort(titles.begin(), titles.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    const std::string asked = changeWords(t);
    if (titles.empty())
        return Outcome::saying("There's no title in the edit to change, so nothing was changed. To put one in, say "
                               "its words: add a title saying \u201c" +
                               (t.words && !t.words->empty() ? oneLine(*t.words) : std::string("Your words")) +
                               "\u201d.");
    // "“A” at 0:01, “B” at 0:05 and “C” at 0:09": the last one after `last` ("and" told, "or" asked).
    const auto listed = [&](const std::vector<Clip>& of, std::string_view last) {
        std::string out;
        for (std::size_t i = 0; i < of.size(); ++i)
            out += std::string(i == 0 ? "" : i + 1 == of.size() ? last : ", ") + "\u201c" + oneLine(of[i].text.string) +
                   "\u201d at " + MagicMention::clock(of[i].start).toStdString();
        return out;
    };
    std::vector<Clip> chosen;
    if (t.which == "all") chosen = titles;
    else if (t.which == "first") chosen = {titles.front()};
    else if (t.which == "last") chosen = {titles.back()};
    else if (!t.which.empty()) {
        for (const Clip& c : titles)
            if (lower(c.text.string).find(lower(t.which)) != std::string::npos) chosen.push_back(c);
        if (chosen.empty())
            return Outcome::saying("No title in the edit says \u201c" + t.which + "\u201d (there " +
                                   (titles.size() == 1 ? "is " : "are ") + listed(titles, " and ") + "), so nothing was changed.");
    } else if (titles.size() == 1)
        chosen = titles;
    // Titles moved to one place would lie on each other: one is moved at a time.
    if (chosen.size() > 1 && (t.which != "all" || t.when))
        chosen.clear();
    if (chosen.empty())
        return Outcome::saying("Which title do you mean: " + listed(titles, " or ") +
                               "? Say it by its words, or \u201cthe first title\u201d, \u201cthe last title\u201d or "
                               "\u201call the titles\u201d. Nothing was changed.");

    double pictureEnd = 0;
    for (const Clip& c : project.clips)
        if (isPicture(c)) pictureEnd = std::max(pictureEnd, c.end());
    pictureEnd = snapped(pictureEnd, project.fps);
    std::vector<MagicEdit> edits;
    std::vector<std::string> said, held;
    // The first title's letters as they now stand, for the note.
    std::optional<double> sizeNow;
    for (const Clip& title : chosen) {
        if (project.isLocked(title.trackID)) {
            held.push_back("\u201c" + oneLine(title.text.string) + "\u201d is on a locked track, so it was left as it is.");
            continue;
        }
        const RGBA colour = colourNamed(t.colour).value_or(title.text.color);
        const long lines = 1 + std::count(title.text.string.begin(), title.text.string.end(), '\n');
        TextStyle style = title.text;
        if (!t.colour.empty()) {
            style.color = RGBA{colour.r, colour.g, colour.b, style.color.a};
            // Dark letters keep a light edge so they still read over a dark shot.
            if (style.outline && colour.r + colour.g + colour.b < 0.6) style.outline->color = RGBA{1, 1, 1, 1};
        }
        if (t.size > 0) style.size = std::round(std::clamp(style.size * t.size, 20.0, 320.0));
        if (t.height) style.y = *t.height > 0.7 && lines > 1 ? 0.81 : *t.height;
        if (t.raise != 0) style.y = std::clamp(style.y - t.raise, 0.1, 0.9);
        // Low or high on the picture a title wants an edge to read over any shot, as a lower third has.
        if ((t.height || t.raise != 0) && (style.y > 0.7 || style.y < 0.3) && !style.outline)
            style.outline = TextOutline{.on = true, .color = RGBA{0, 0, 0, 1}, .width = 5};
        // New words, bigger letters or a new place are kept on the picture; a title left as it was stays.
        if (t.words || t.size > 1 || t.height || t.raise != 0)
            // Asked bigger, never smaller than it was.
            fittedToFrame(style, t.words.value_or(title.text.string), project, t.size > 1 ? title.text.size : 0);
        if (!sizeNow) sizeNow = style.size;
        if (!(style == title.text))
            edits.push_back(MagicEdit::change(title.id, "Title", [id = title.id, style](Project& p) {
                p.clips.mutateWhere([&](const Clip& c) { return c.id == id; },
                                    [&](Clip& c) {
                                        const std::string words = c.text.string;
                                        c.text = style;
                                        c.text.string = words;
                                    });
            }));
        if (t.words && *t.words != title.text.string) edits.push_back(MagicEdit::type(title.id, *t.words));
        if (t.length.given()) {
            // Never past the picture, nor into the next clip on its track.
            double room = pictureEnd;
            for (const Clip& c : project.clips)
                if (c.trackID == title.trackID && c.id != title.id && c.start >= title.end() - 1e-3)
                    room = std::min(room, c.start);
            const double wanted = t.length.applied(title.duration).value_or(title.duration);
            const double length = snapped(std::clamp(wanted, 0.5, std::max(room - title.start, 0.5)), project.fps);
            if (std::abs(length - title.duration) > 1e-3)
                edits.push_back(MagicEdit::trimTail({title.id}, title.end(), title.start + length));
            if (wanted > length + 1e-3)
                held.push_back("\u201c" + oneLine(title.text.string) + "\u201d can stay on only until " +
                               MagicMention::clock(title.start + length).toStdString() +
                               (room < pictureEnd - 1e-3 ? ", where the next clip on its track starts."
                                                         : ", where the picture ends."));
            said.push_back("on screen " + secondsText(length) + " (" + MagicMention::clock(title.start).toStdString() +
                           " to " + MagicMention::clock(title.start + length).toStdString() + ")");
        }
        if (t.when) {
            // Moved whole: to the edit's start, to end with the picture, or to a shot's start.
            double first = pictureEnd;
            for (const Clip& c : project.clips)
                if (isPicture(c)) first = std::min(first, c.start);
            double to = first;
            if (t.when->kind == AskPlace::Kind::end) to = std::max(first, pictureEnd - title.duration);
            else if (t.when->kind == AskPlace::Kind::time) {
                to = t.when->time;
                for (const Uuid& id : t.when->clips)
                    if (const auto k = project.clip(id)) to = k->start;
                to = std::min(to, std::max(first, pictureEnd - title.duration));
            }
            to = snapped(to, project.fps);
            if (std::abs(to - title.start) <= 1e-3) {
                held.push_back("\u201c" + oneLine(title.text.string) + "\u201d is already " + t.when->phrase + ".");
                continue;
            }
            // Its own track, unless another clip lies on it there: then a free video track above the first.
            const auto freeOn = [&](const Uuid& track) {
                return std::none_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
                    return c.trackID == track && c.id != title.id && c.start < to + title.duration - 1e-3 &&
                           c.end() > to + 1e-3;
                });
            };
            std::map<Uuid, Uuid> tracks;
            if (!freeOn(title.trackID)) {
                for (std::size_t v = 1; v < project.videoTracks.size() && tracks.empty(); ++v)
                    if (!project.videoTracks[v].locked && freeOn(project.videoTracks[v].id))
                        tracks[title.id] = project.videoTracks[v].id;
                if (tracks.empty()) {
                    held.push_back("\u201c" + oneLine(title.text.string) + "\u201d can't go " + t.when->phrase +
                                   ": other clips lie on every track above the picture there, so it stayed where it was.");
                    continue;
                }
            }
            edits.push_back(MagicEdit::move({title.id}, title.start, to, tracks));
            const std::string whereTo = t.when->kind == AskPlace::Kind::end     ? "to the end"
                                        : t.when->kind == AskPlace::Kind::start ? "to the start"
                                                                                : t.when->phrase;
            said.push_back("moved " + whereTo + " (" + MagicMention::clock(to).toStdString() + " to " +
                           MagicMention::clock(to + title.duration).toStdString() + ", it was at " +
                           MagicMention::clock(title.start).toStdString() + ")");
        }
    }
    std::vector<std::string> parts;
    const Ask::Retitle& r = t;
    if (!r.colour.empty()) parts.push_back("its letters " + r.colour);
    if (r.size > 0) {
        const double now = sizeNow.value_or(std::round(std::clamp(chosen.front().text.size * r.size, 20.0, 320.0)));
        const double was = chosen.front().text.size;
        if (r.size > 1 && now <= was)
            parts.push_back("not bigger: at " + format("%g", now) + " pt its words already take the picture's width");
        else
            parts.push_back(std::string(r.size > 1 && now < std::round(std::clamp(was * r.size, 20.0, 320.0))
                                            ? "as big as the picture lets it"
                                            : r.size > 1 ? "bigger" : "smaller") +
                            " (" + format("%g", now) + " pt, from " + format("%g", was) + ")");
    }
    if (r.height || r.raise != 0) {
        const double y = r.height ? *r.height : std::clamp(chosen.front().text.y - r.raise, 0.1, 0.9);
        parts.push_back(r.height ? (y > 0.7 ? "at the bottom of the picture" : y < 0.3 ? "at the top of the picture"
                                                                                        : "in the middle of the picture")
                                 : (r.raise > 0 ? "higher on the picture" : "lower on the picture"));
    }
    if (r.words) parts.push_back("its words now \u201c" + *r.words + "\u201d");
    parts.insert(parts.end(), said.begin(), said.end());
    if (edits.empty()) {
        std::string note = held.empty() ? "The title is already " + asked + ", so nothing was changed." : joined(held, " ");
        if (held.empty() && r.size > 1 && sizeNow && *sizeNow <= chosen.front().text.size)
            note = "The title's words already take the picture's width at " + format("%g", *sizeNow) +
                   " pt, so it can't be made bigger; nothing was changed.";
        return Outcome::saying(note);
    }
    const std::string whose = chosen.size() == 1 ? "the title \u201c" + oneLine(chosen.front().text.string) + "\u201d"
                                                 : "the " + std::to_string(chosen.size()) + " titles";
    std::string note = "Changed " + whose + ": " + joined(parts, ", ") + ". Nothing else changed.";
    if (!held.empty()) note += " " + joined(held, " ");
    return planned(project, edits, note);
}

}  // namespace qf
