#include "magic/local/local_music.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "magic/local/local_support.h"
#include "magic/local/song_by_feel.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// A fade out the music is asked for without a length.
constexpr double kAskedFade = 3;
// A fade in asked of a song laid without a length.
constexpr double kAskedFadeIn = 2;
// How much of a song's own opening is cut when the request says only that it is too long.
constexpr double kOpeningCut = 4;

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

// The songs asked between: "a or b", "a, b or c".
std::string eitherOf(const std::vector<std::string>& names) { return listed(names, "or"); }

struct Span {
    double first = 0, last = 0;
    bool any = false;
};

Span pictureSpan(const Project& p) {
    Span s;
    for (const Clip& c : p.clips)
        if (isPicture(c)) {
            s.first = s.any ? std::min(s.first, c.start) : c.start;
            s.last = std::max(s.last, c.end());
            s.any = true;
        }
    return s;
}

// Where a voice is heard in the edit, by the words known of each shot's own sound: the
// stretches of the timeline, those less than half a second apart joined. Within [from, to]
// when `within` is given, each shot's talking there is one stretch from its first word to
// its last: a person asked of talks on through their pauses. `who` gets the files heard.
std::vector<std::pair<double, double>> voiceStretches(const Project& project, const MusicBed::Spoken& spoken,
                                                      std::optional<std::pair<double, double>> within = std::nullopt,
                                                      std::vector<std::string>* who = nullptr) {
    std::vector<std::pair<double, double>> said;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio || !c.linkID || !c.assetID || c.speed <= 0) continue;
        const auto words = spoken.find(*c.assetID);
        if (words == spoken.end()) continue;
        std::vector<std::pair<double, double>> here;
        for (const auto& [a, b] : words->second) {
            const double from = std::max(a, c.sourceStart);
            const double to = std::min(b, c.sourceStart + c.sourceLength());
            if (to - from <= 0.05) continue;
            double at = c.start + (from - c.sourceStart) / c.speed, until = c.start + (to - c.sourceStart) / c.speed;
            if (within) {
                at = std::max(at, within->first);
                until = std::min(until, within->second);
                if (until - at < 0.05) continue;
            }
            here.emplace_back(at, until);
        }
        if (here.empty()) continue;
        if (within) {
            std::sort(here.begin(), here.end());
            double last = here.front().second;
            for (const auto& h : here) last = std::max(last, h.second);
            here = {{here.front().first, last}};
        }
        said.insert(said.end(), here.begin(), here.end());
        if (who)
            if (const auto a = project.asset(*c.assetID);
                a && std::find(who->begin(), who->end(), a->name) == who->end())
                who->push_back(a->name);
    }
    std::sort(said.begin(), said.end());
    std::vector<std::pair<double, double>> joinedSaid;
    for (const auto& s : said)
        if (!joinedSaid.empty() && s.first <= joinedSaid.back().second + 0.5)
            joinedSaid.back().second = std::max(joinedSaid.back().second, s.second);
        else
            joinedSaid.push_back(s);
    return joinedSaid;
}

// The library's other song: the longest sound file long enough to be a
// song that is not under the edit now.
std::optional<MediaAsset> otherSong(const Project& p, const std::vector<Uuid>& under) {
    std::optional<MediaAsset> best;
    for (const MediaAsset& a : p.assets)
        if (a.kind == MediaKind::audio && a.duration >= MusicBed::kShortestSong &&
            std::find(under.begin(), under.end(), a.id) == under.end() && (!best || a.duration > best->duration))
            best = a;
    return best;
}

// What the sentence says of a song laid: how often it plays, the voices above it, and
// whose own sound went down under it, by name and by how much.
std::string laidWords(const Project& project, const MediaAsset& song, const MusicBed::Laid& laid, bool part = false,
                      bool quiet = false) {
    std::string out = song.name + (quiet ? " low" : "") + " under the picture";
    if (laid.pieces.size() > 1)
        out += ", played " + std::to_string(laid.pieces.size()) + " times because it is shorter than " +
               (part ? "those clips" : "the edit");
    if (laid.endsEarly > 0) out += format(", ending at the song's own end %.1fs before the end", laid.endsEarly);
    if (laid.talking > 0) out += ", the voices kept above it";
    out += LocalMusic::loweredWords(project, laid.lowered);
    return out;
}

// The songs under the edit now, on unlocked tracks, and their items.
struct Under {
    std::vector<Clip> songs;
    std::vector<Uuid> items;
    std::vector<std::string> names;
};

Under underOf(const Project& project) {
    Under u;
    for (const Clip& c : MusicBed::songs(project)) {
        if (project.isLocked(c.trackID)) continue;
        u.songs.push_back(c);
        if (const auto a = project.asset(c.assetID);
            a && std::find(u.items.begin(), u.items.end(), a->id) == u.items.end()) {
            u.items.push_back(a->id);
            u.names.push_back(a->name);
        }
    }
    return u;
}

// What an add or swap does: a song named that is already there, a song
// laid, or swapped in; `song` none when the library has nothing to lay.
struct Choice {
    bool alreadyUnder = false, swap = false, haveMusic = false, beside = false;
    // The songs there lie inside the stretch a new song is asked under, which they cover only
    // part of: they give way to it (taken out), and it plays under all of the stretch.
    std::vector<Uuid> givingWay;
    // A song named under some shots where the songs there play on past them ("add the groove
    // under the last two shots" with the oboe under the last three): it takes their place under
    // those shots only, and they play on around it as they did.
    bool within = false;
    // A swap asked under shots no song plays under: nothing to swap there.
    bool noneThere = false;
    // Where a song added beside the others goes: the stretch asked for, or the part of it no
    // song plays under when one plays under some of it.
    std::optional<std::pair<double, double>> where;
    std::optional<MediaAsset> song;
};

// A song added beside others is laid only where this much of the stretch asked is free of them.
constexpr double kLeastRoom = 3;

Choice choose(const MusicAsk& m, const Project& project, const Under& under,
              const std::optional<std::pair<double, double>>& where) {
    Choice c;
    c.where = where;
    const bool isUnder = m.song && std::find(under.items.begin(), under.items.end(), *m.song) != under.items.end();
    // "Swap the song" may name the song under the edit: another one then.
    const bool named = m.song && project.asset(*m.song) && !(isUnder && m.op == MusicAsk::Op::swap);
    c.alreadyUnder = named && isUnder;
    const auto overlaps = [&](const Clip& k, const std::pair<double, double>& w) {
        return k.start < w.second - 1e-3 && w.first < k.end() - 1e-3;
    };
    if (m.op == MusicAsk::Op::add && where && !under.songs.empty() && !c.alreadyUnder) {
        // The songs there that play under the stretch asked: those wholly inside a stretch they
        // fall short of give way; those reaching past it leave the new song the room beside them.
        double covered = 0;
        bool inside = true, any = false;
        std::vector<std::pair<double, double>> taken;
        for (const Clip& k : under.songs) {
            if (!overlaps(k, *where)) continue;
            any = true;
            inside = inside && k.start >= where->first - 0.05 && k.end() <= where->second + 0.05;
            covered += std::min(k.end(), where->second) - std::max(k.start, where->first);
            taken.emplace_back(k.start, k.end());
        }
        if (any && inside && covered < where->second - where->first - 0.5) {
            for (const Clip& k : under.songs)
                if (overlaps(k, *where) && k.assetID &&
                    std::find(c.givingWay.begin(), c.givingWay.end(), *k.assetID) == c.givingWay.end())
                    c.givingWay.push_back(*k.assetID);
            // A song of those also playing outside the stretch can't give way whole: none do.
            for (const Clip& k : under.songs)
                if (!overlaps(k, *where) && k.assetID &&
                    std::find(c.givingWay.begin(), c.givingWay.end(), *k.assetID) != c.givingWay.end())
                    c.givingWay.clear();
        } else if (any && !inside) {
            // The widest stretch inside the one asked that no song plays under.
            std::sort(taken.begin(), taken.end());
            std::optional<std::pair<double, double>> room;
            double at = where->first;
            const auto consider = [&](double a, double b) {
                if (b - a > (room ? room->second - room->first : 0) + 1e-6) room = std::pair(a, b);
            };
            for (const auto& [a, b] : taken) {
                if (a > at) consider(at, std::min(a, where->second));
                at = std::max(at, b);
            }
            if (at < where->second) consider(at, where->second);
            if (room && room->second - room->first >= kLeastRoom) c.where = room;
            else if (named) c.within = true;
        }
    }
    // "Swap the oboe for the sitar under the last two shots": under those shots only, when the
    // songs there play on past them, or when another song plays elsewhere ("replace the oboe
    // with the sitar" beside a waltz under the ending): that one plays on as it was.
    if (m.op == MusicAsk::Op::swap && where && !under.songs.empty() && named) {
        bool any = false, past = false, elsewhere = false;
        for (const Clip& k : under.songs)
            if (overlaps(k, *where)) {
                any = true;
                past = past || k.start < where->first - 0.05 || k.end() > where->second + 0.05;
            } else {
                elsewhere = true;
            }
        c.noneThere = !any;
        c.within = any && (past || elsewhere);
    }
    if (c.noneThere) return c;
    if (c.within) {
        c.where = where;
        c.song = MusicBed::pick(project, m.song);
        return c;
    }
    // A song added where no song plays goes there, beside the one laid elsewhere.
    c.beside = m.op == MusicAsk::Op::add && c.where && !under.songs.empty() && c.givingWay.empty() &&
               std::none_of(under.songs.begin(), under.songs.end(),
                            [&](const Clip& k) { return overlaps(k, *c.where); });
    // Another song over one already there is a swap.
    c.swap = !under.songs.empty() && !c.beside && c.givingWay.empty() && (m.op == MusicAsk::Op::swap || named);
    c.haveMusic = !c.swap && !c.beside && c.givingWay.empty() && !under.songs.empty();
    if (c.alreadyUnder || c.haveMusic) return c;
    c.song = named               ? MusicBed::pick(project, m.song)
             : c.swap || !c.givingWay.empty() ? otherSong(project, under.items)
                                             : MusicBed::pick(project);
    // A kind of song no measure tells ("some jazz", "piano music"): the one whose name says it.
    if (!named && !m.style.empty())
        if (const auto felt = SongByFeel::choose(m.style, project, nullptr,
                                                 c.swap && !under.items.empty() ? std::optional(under.items.front())
                                                                                : std::nullopt);
            felt && felt->chosen && std::find(under.items.begin(), under.items.end(), *felt->chosen) == under.items.end())
            c.song = MusicBed::pick(project, felt->chosen);
    return c;
}

// A fade in asked of the song laid ("..., and fade it in"): that song's first play fades in,
// the songs beside it keep theirs. Appends the fade to `edits` and says it.
std::string fadedIn(const Project& project, std::vector<MagicEdit>& edits, const MusicAsk& m, const Uuid& song) {
    if (!m.fadeIn) return "";
    Project work = project;
    for (const MagicEdit& e : edits) e.apply(work, 1);
    const double seconds = m.fadeSeconds > 0 ? m.fadeSeconds : kAskedFadeIn;
    const auto fades = MusicBed::fadeInStart(work, seconds, song);
    for (const MagicEdit& e : fades) edits.push_back(e);
    double longest = 0;
    for (const MagicEdit& e : fades) e.apply(work, 1);
    for (const Clip& c : MusicBed::songs(work))
        if (c.assetID == song) longest = std::max(longest, c.fadeIn);
    return format(", fading in over its first %.1fs", longest);
}

// " (under gym-sign and boulder-wall)": the shots that play in a stretch of the edit, for the note.
std::string shotsWords(const Project& project, double from, double to) {
    std::vector<const Clip*> shots;
    for (const Clip& c : project.clips)
        if (isPicture(c) && c.start < to - 0.05 && c.end() > from + 0.05) shots.push_back(&c);
    std::stable_sort(shots.begin(), shots.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    std::vector<std::string> names;
    for (const Clip* c : shots)
        if (const std::string n = project.name(*c); std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    if (names.empty()) return "";
    return " (under " + listed(names) + ")";
}

}  // namespace

std::optional<MediaAsset> LocalMusic::song(const Ask& ask, const Project& project) {
    if (!ask.music || (ask.music->op != MusicAsk::Op::add && ask.music->op != MusicAsk::Op::swap)) return std::nullopt;
    if (!pictureSpan(project).any) return std::nullopt;
    const Choice c = choose(*ask.music, project, underOf(project), ask.target.span);
    // The song there, moved where it is asked for, is laid again too.
    return c.alreadyUnder ? project.asset(*ask.music->song) : c.song;
}

std::string LocalMusic::loweredWords(const Project& project, const std::vector<Uuid>& items) {
    std::vector<std::string> names;
    for (const Uuid& id : items)
        if (const auto a = project.asset(id)) names.push_back(a->name);
    if (names.empty()) return "";
    return format(", and the own sound of %s turned down to %g dB under it", listed(names).c_str(), MusicBed::kBesideDuck);
}

std::string LocalMusic::raisedWords(const Project& before, const Project& after) {
    std::vector<const Clip*> back;
    for (const Clip& c : after.clips)
        if (c.kind == ClipKind::audio && c.linkID && std::abs(c.gainDB) < 0.05)
            if (const auto was = before.clip(c.id); was && std::abs(was->gainDB - MusicBed::kBesideDuck) < 0.05)
                back.push_back(&c);
    std::stable_sort(back.begin(), back.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    std::vector<std::string> names;
    for (const Clip* c : back)
        if (const auto a = after.asset(c->assetID); a && std::find(names.begin(), names.end(), a->name) == names.end())
            names.push_back(a->name);
    if (names.empty()) return "";
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return "The own sound of " + list + " is" +
           " back at its own level, with no song under it now.";
}

std::string LocalMusic::chosenFor(const MusicAsk& music, const std::string& song) {
    if (!music.why.empty() && !music.style.empty() && !song.empty())
        return "Local chose " + song + " for " + music.style + ": " + music.why + ".";
    if ((music.song && music.op != MusicAsk::Op::swap) || music.style.empty() || song.empty()) return "";
    // "Funky" asked and "sunny-funk" chosen: the song's own name says it, so the note says that.
    const QString style = QString::fromStdString(music.style).toLower();
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}]+"));
    for (const QString& w : QString::fromStdString(song).toLower().split(apart, Qt::SkipEmptyParts))
        if (w.size() >= 3 && (style.startsWith(w) || w.startsWith(style)))
            return "Local chose " + song + " for " + music.style + " by its name.";
    return "Nothing in your Media says which song is " + music.style + ", so Local chose " + song + ".";
}

Outcome LocalMusic::plan(const Ask& ask, const Project& project, const MusicBed::Spoken& spoken,
                         const std::map<Uuid, double>& loudness) {
    if (!ask.music) return Outcome::saying("");
    const MusicAsk& m = *ask.music;
    const Under u = underOf(project);
    const std::vector<std::string>& names = u.names;
    const std::vector<Clip>& songs = u.songs;
    const Span span = pictureSpan(project);
    MusicBed::Ask bed;
    bed.start = span.first;
    bed.end = span.last;
    // A song asked under some of the clips lies under those only.
    const bool part = ask.target.span.has_value();
    if (part) {
        bed.start = std::max(span.first, ask.target.span->first);
        bed.end = std::min(span.last, ask.target.span->second);
    }
    bed.level = m.quiet ? MusicBed::Level::quiet : MusicBed::Level::normal;
    // A song laid under shots already cut ends at its own end rather than on a blip of its opening.
    bed.endsAtItsEnd = true;
    bed.spoken = spoken;
    bed.loudness = loudness;

    switch (m.op) {
        case MusicAsk::Op::level: {
            if (songs.empty())
                return Outcome::saying(std::string("There's no music on the timeline to turn ") +
                                       (ask.amount.value < 0 ? "down" : "up") + ", so the music was left as it was.");
            // A level to reach is a change from the first song's level now.
            const double dB = ask.amount.kind == AskAmount::Kind::absolute ? ask.amount.value - songs.front().gainDB
                                                                           : ask.amount.value;
            if (std::abs(dB) < 0.05) return Outcome::saying("The music is already at that level.");
            // "Quieter while they talk": deeper under the voices, and only there.
            // "While the kid is talking": told by the shot that talks, the music changes over that
            // shot, below.
            // "Down while people talk": the music changes where a voice is heard under it, and
            // only there; asked of some shots ("while the kid is talking"), where a voice is
            // heard in those. Where no voice is heard under any song, nothing changes.
            if (ask.value == "talking") {
                const auto edits = ask.target.span ? std::vector<MagicEdit>{} : MusicBed::duckBy(project, dB);
                if (edits.empty()) {
                    std::vector<std::string> who;
                    const auto stretches = voiceStretches(project, spoken, ask.target.span, &who);
                    const auto lowered = MusicBed::levelOverEach(project, dB, stretches);
                    // Asked of some shots, the note says whose talking it is and when.
                    std::string whom = "someone talks";
                    if (ask.target.span && !who.empty())
                        whom = joined(who) + (who.size() > 1 ? " talk" : " talks") +
                               (stretches.size() == 1
                                    ? format(" (%.1fs to %.1fs)", stretches.front().first, stretches.front().second)
                                    : std::string());
                    if (!lowered.empty())
                        return planned(project, lowered,
                                       format("Turned the music (%s) %s %g dB while %s; elsewhere it is as it was.",
                                              joined(names).c_str(), dB < 0 ? "down" : "up", std::abs(dB),
                                              whom.c_str()));
                    std::string where;
                    if (ask.target.span)
                        where = format(" from %.1fs to %.1fs", ask.target.span->first, ask.target.span->second);
                    return Outcome::saying(
                        "The music doesn't go " + std::string(dB < 0 ? "down" : "up") +
                        " for anyone talking: Local hasn't heard a voice under it" + where +
                        (dB < 0 ? ", so it was left as it was." : ", so nothing is holding it down there."));
                }
                return planned(project, edits,
                               format("The music (%s) now goes %g dB %s under the voices while someone talks; "
                                      "elsewhere it is as it was.",
                                      joined(names).c_str(), std::abs(dB), dB < 0 ? "further down" : "less far down"));
            }
            // A part of the edit: the music changes there only.
            if (ask.target.span) {
                const auto [from, to] = *ask.target.span;
                const auto edits = MusicBed::levelOver(project, dB, from, to);
                if (edits.empty())
                    return Outcome::saying(format("No music plays from %.1fs to %.1fs, so the music was left as it was.",
                                                  from, to));
                return planned(project, edits,
                               format("Turned the music %s %g dB from %.1fs to %.1fs (%s); elsewhere it is as it was.",
                                      dB < 0 ? "down" : "up", std::abs(dB), from, to, joined(names).c_str()));
            }
            const auto edits = MusicBed::level(project, dB);
            if (edits.empty()) return Outcome::saying("The music can't go any " + std::string(dB < 0 ? "lower" : "louder") + ".");
            return planned(project, edits,
                           format("Turned the music %s %g dB (%s).", dB < 0 ? "down" : "up", std::abs(dB),
                                  joined(names).c_str()));
        }
        case MusicAsk::Op::fade: {
            if (songs.empty())
                return Outcome::saying("There's no music on the timeline to fade, so nothing was changed.");
            const bool in = m.fadeIn, out = m.fadeOut || !m.fadeIn;
            const double seconds =
                ask.amount.kind == AskAmount::Kind::absolute && ask.amount.value > 0 ? ask.amount.value : kAskedFade;
            std::vector<MagicEdit> edits;
            // A fade said of the song the request laid ("add the bounce under the robot, and fade
            // it in") is that song's; the songs beside it keep theirs.
            std::vector<std::string> faded = names;
            if (m.song)
                if (const auto a = project.asset(*m.song)) faded = {a->name};
            if (out)
                for (const MagicEdit& e : MusicBed::fadeOutEnd(project, seconds, m.song)) edits.push_back(e);
            if (in) {
                Project work = project;
                for (const MagicEdit& e : edits) e.apply(work, 1);
                for (const MagicEdit& e : MusicBed::fadeInStart(work, seconds, m.song)) edits.push_back(e);
            }
            const char* way = in && out ? "in at its start and out at its end" : in ? "in at its start" : "out at its end";
            if (edits.empty())
                return Outcome::saying(format("The music (%s) already fades %s over %.1f seconds or more.",
                                              joined(faded).c_str(), way, seconds));
            return planned(project, edits,
                           format("Faded the music (%s) %s over %.1f seconds.",
                                  joined(faded).c_str(), way, seconds));
        }
        case MusicAsk::Op::head: {
            if (songs.empty())
                return Outcome::saying("There's no music on the timeline to cut the opening of, so nothing was changed.");
            std::optional<Uuid> item = m.song;
            if (!item && u.items.size() > 1)
                return Outcome::saying("Which song's opening should be cut: " + eitherOf(names) +
                                       "? Say its name; nothing was changed.");
            if (!item) item = u.items.front();
            const auto a = project.asset(*item);
            std::optional<Clip> first;
            for (const Clip& k : songs)
                if (k.assetID == *item && (!first || k.start < first->start)) first = k;
            if (!a || !first)
                return Outcome::saying((a ? a->name : std::string("That song")) +
                                       " isn't under the edit, so nothing was changed.");
            const bool said = ask.amount.kind == AskAmount::Kind::absolute && ask.amount.value > 0;
            // Not said how much: a few seconds, never more than a third of what it plays.
            const double cut = said ? ask.amount.value
                                    : std::max(0.5, std::min(kOpeningCut, std::floor(first->duration / 3 * 2) / 2));
            const double speed = first->speed > 0 ? first->speed : 1;
            const double from = first->sourceStart + cut;
            const double left = (a->duration - from) / speed;
            if (a->duration > 0 && left < MusicBed::kShortestPlay)
                return Outcome::saying(format("%s has only %.1fs left after its first %.1fs from where it plays now, so "
                                              "its opening was left as it was.",
                                              a->name.c_str(), std::max(0.0, left), cut));
            const double length = a->duration > 0 ? std::min(first->duration, left) : first->duration;
            const Uuid id = first->id;
            MagicEdit edit = MagicEdit::change(id, "Cut the song's opening", [id, from, length](Project& p) {
                p.clips.mutateWhere([id](const Clip& k) { return k.id == id; },
                                    [&](Clip& k) {
                                        k.sourceStart = from;
                                        k.duration = length;
                                    });
            });
            std::string note = format("Cut the first %.1fs of %s's own opening: it still comes in at %.1fs, now from "
                                      "%.1fs into the song",
                                      cut, a->name.c_str(), first->start, from);
            if (length < first->duration - 0.05)
                note += format(", and ends at %.1fs, where the song itself ends (it played on to %.1fs)",
                               first->start + length, first->end());
            note += ".";
            if (!said) note += format(" Say how many seconds to cut if %.1fs isn't right.", cut);
            return planned(project, {edit}, note);
        }
        case MusicAsk::Op::close: {
            if (songs.empty())
                return Outcome::saying("There's no music on the timeline, so there is no break in it to close; nothing "
                                       "was changed.");
            const MusicBed::Stretches breaks = MusicBed::breaks(project);
            const auto breakWords = [&](const std::pair<double, double>& b) {
                return format("from %.1fs to %.1fs", b.first, b.second) + shotsWords(project, b.first, b.second);
            };
            const auto everyBreak = [&] {
                std::string all;
                for (std::size_t i = 0; i < breaks.size(); ++i)
                    all += (i == 0 ? "" : i + 1 == breaks.size() ? " and " : ", ") + breakWords(breaks[i]);
                return all;
            };
            if (breaks.empty()) {
                double from = songs.front().start, to = 0;
                for (const Clip& k : songs) {
                    from = std::min(from, k.start);
                    to = std::max(to, k.end());
                }
                return Outcome::saying(format("The music (%s) plays on without a break from %.1fs to %.1fs; a quiet "
                                              "moment inside a song's own sound is not something Local can take "
                                              "out, so nothing was changed.",
                                              joined(names).c_str(), from, to));
            }
            // Which break: the one the request points at (at or next to the place said), every
            // one when asked of them all, the only one, or asked back.
            MusicBed::Stretches closing;
            if (ask.target.span) {
                const auto [a, b] = *ask.target.span;
                for (const auto& g : breaks)
                    if (g.first < b + 0.5 && a - 0.5 < g.second) closing.push_back(g);
                if (closing.empty()) {
                    return Outcome::saying(format("The music doesn't stop there (%.1fs to %.1fs); it stops ", a, b) + everyBreak() +
                                           ". Say which break to close; nothing was changed.");
                }
            } else if (ask.value == "all" || breaks.size() == 1) {
                closing = breaks;
            } else {
                return Outcome::saying(format("The music stops %d times: ", int(breaks.size())) + everyBreak() +
                                       ". Which break should be closed (\u201cthe gap after …\u201d), or all of them? "
                                       "Nothing was changed.");
            }
            // Each break is closed by the song before it playing on across it, from where it had
            // got to; where that song has no more sound, by the song after it coming in earlier,
            // from further back in it. The join of one song's moments that now meet has no fades.
            Project work = project;
            std::vector<MagicEdit> edits;
            std::vector<std::string> done;
            for (const auto& g : closing) {
                const double need = g.second - g.first;
                std::optional<Clip> before, after;
                for (const Clip& k : MusicBed::songs(work)) {
                    if (work.isLocked(k.trackID)) continue;
                    if (std::abs(k.end() - g.first) < 1e-3 && (!before || k.start > before->start)) before = k;
                    if (std::abs(k.start - g.second) < 1e-3 && (!after || k.end() > after->end())) after = k;
                }
                const auto itemOf = [&](const std::optional<Clip>& k) {
                    return k ? work.asset(k->assetID) : std::optional<MediaAsset>{};
                };
                const auto beforeItem = itemOf(before), afterItem = itemOf(after);
                const double speedBefore = before && before->speed > 0 ? before->speed : 1;
                const double speedAfter = after && after->speed > 0 ? after->speed : 1;
                const double leftBefore =
                    beforeItem && beforeItem->duration > 0
                        ? (beforeItem->duration - before->sourceStart) / speedBefore - before->duration
                        : 0;
                const double leftAfter = after ? after->sourceStart / speedAfter : 0;
                std::optional<MagicEdit> edit;
                std::string said;
                if (before && leftBefore >= need - 1e-3) {
                    const Uuid id = before->id;
                    const std::optional<Uuid> next = after ? std::optional(after->id) : std::nullopt;
                    // The song's next moment comes right after: the two plays meet with no fade.
                    const bool seamless = after && after->assetID == before->assetID &&
                                          std::abs(after->sourceStart - (before->sourceStart + (before->duration + need) *
                                                                                                   speedBefore)) < 0.05;
                    edit = MagicEdit::change(id, "Close the break in the music", [id, next, need, seamless](Project& p) {
                        p.clips.mutateWhere([id](const Clip& k) { return k.id == id; }, [&](Clip& k) {
                            k.duration += need;
                            if (seamless) k.fadeOut = 0;
                        });
                        if (seamless && next)
                            p.clips.mutateWhere([&](const Clip& k) { return k.id == *next; }, [](Clip& k) { k.fadeIn = 0; });
                    });
                    said = format("%s plays on across it, now from %.1fs to %.1fs", beforeItem->name.c_str(),
                                  before->start, g.second);
                } else if (after && leftAfter >= need - 1e-3) {
                    const Uuid id = after->id;
                    const double back = need * speedAfter;
                    edit = MagicEdit::change(id, "Close the break in the music", [id, need, back](Project& p) {
                        p.clips.mutateWhere([id](const Clip& k) { return k.id == id; }, [&](Clip& k) {
                            k.start -= need;
                            k.sourceStart -= back;
                            k.duration += need;
                        });
                    });
                    said = format("%s comes in earlier, at %.1fs, from %.1fs further back in it",
                                  afterItem->name.c_str(), g.first, back);
                } else {
                    return Outcome::saying(format("The music stops %s, and neither the song before it nor the one "
                                                  "after has %.1fs more of its own sound to play across it, so nothing "
                                                  "was changed. Lay a song under those shots to fill it (\u201cput ",
                                                  breakWords(g).c_str(), need) +
                                           (beforeItem ? beforeItem->name : std::string("a song")) + " under …\u201d).");
                }
                edit->apply(work, 1);
                edits.push_back(*edit);
                done.push_back(format("The music no longer stops %s: ", breakWords(g).c_str()) + said + ".");
            }
            std::string note;
            for (const std::string& d : done) note += (note.empty() ? "" : " ") + d;
            return planned(project, edits,
                           note + " Every shot, and its own sound, is as it was.");
        }
        case MusicAsk::Op::remove: {
            // Out under some shots only: the songs are cut there and play on either side, from
            // the same moments of the song, fading where they stop and come back.
            if (ask.target.span) {
                const double from = std::max(span.first, ask.target.span->first);
                const double to = std::min(span.last, ask.target.span->second);
                const std::string there = shotsWords(project, from, to);
                if (songs.empty()) return Outcome::saying("There's no music on the timeline to take out.");
                const auto edits = to > from ? MusicBed::clearOver(project, from, to) : std::vector<MagicEdit>{};
                if (edits.empty())
                    return Outcome::saying(format("No music plays from %.1fs to %.1fs%s, so the music was left as it was.",
                                                  from, to, there.c_str()));
                Project work = project;
                for (const MagicEdit& e : edits) e.apply(work, 1);
                std::vector<std::pair<double, double>> left;
                for (const Clip& k : MusicBed::songs(work))
                    if (!work.isLocked(k.trackID)) left.emplace_back(k.start, k.end());
                std::sort(left.begin(), left.end());
                left = MusicBed::joined(left);
                std::string rest;
                bool stops = false, comesBack = false;
                for (std::size_t i = 0; i < left.size(); ++i) {
                    rest += format("%s%.1fs to %.1fs", i == 0 ? "from " : i + 1 == left.size() ? " and from " : ", from ",
                                   left[i].first, left[i].second);
                    stops = stops || std::abs(left[i].second - from) < 0.05;
                    comesBack = comesBack || std::abs(left[i].first - to) < 0.05;
                }
                const std::string fades = stops && comesBack ? format(", fading out at %.1fs and back in at %.1fs", from, to)
                                          : stops           ? format(", fading out at %.1fs", from)
                                          : comesBack       ? format(", fading in at %.1fs", to)
                                                            : std::string();
                return planned(project, edits,
                               format("Took the music (%s) out from %.1fs to %.1fs%s", joined(names).c_str(), from, to,
                                      there.c_str()) +
                                   (left.empty() ? std::string(": no music plays anywhere now.")
                                                 : "; it still plays " + rest + fades + "."));
            }
            const auto lifted = MusicBed::lift(project, m.song);
            // A song named that plays nowhere in the edit: what does play is named, nothing goes.
            if (lifted.removed == 0 && m.song && !songs.empty())
                if (const auto a = project.asset(*m.song))
                    return Outcome::saying(a->name + " isn't in the edit (the music there is " + listed(names, "and") +
                                           "), so nothing was taken out.");
            if (lifted.removed == 0) return Outcome::saying("There's no music on the timeline to take out.");
            // One song of several named: the others play on as they did.
            if (m.song && names.size() > 1)
                if (const auto a = project.asset(*m.song)) {
                    std::vector<std::string> staying;
                    for (const std::string& n : names)
                        if (n != a->name) staying.push_back(n);
                    return planned(project, lifted.edits,
                                   "Took the music out (" + a->name + "); " + listed(staying, "and") +
                                       (staying.size() == 1 ? " plays" : " play") + " on as before.");
                }
            return planned(project, lifted.edits, "Took the music out (" + joined(names) + ").");
        }
        case MusicAsk::Op::add:
        case MusicAsk::Op::swap: {
            if (!span.any) return Outcome::saying("There's no edit on the timeline to put music under.");
            const Choice c = choose(m, project, u, ask.target.span);
            // "Fade the music out at the end" with music there: its end fades, longer if asked.
            if ((c.haveMusic || c.alreadyUnder) && m.fadeOut) {
                const double seconds = ask.amount.kind == AskAmount::Kind::absolute && ask.amount.value > 0
                                           ? ask.amount.value
                                           : kAskedFade;
                const auto edits = MusicBed::fadeOutEnd(project, seconds);
                if (edits.empty())
                    return Outcome::saying("The music (" + joined(names) + ") already fades out at its end.");
                return planned(project, edits,
                               format("Faded the music (%s) out over its last %.1f seconds.", joined(names).c_str(),
                                      seconds));
            }
            if (c.alreadyUnder) {
                // The song there asked for elsewhere, or for the whole edit: it moves there,
                // or plays on under all of it.
                const MediaAsset item = *project.asset(*m.song);
                double s0 = 0, e0 = 0;
                bool any = false;
                for (const Clip& k : songs)
                    if (k.assetID == item.id) {
                        s0 = any ? std::min(s0, k.start) : k.start;
                        e0 = std::max(e0, k.end());
                        any = true;
                    }
                double source = 0;
                for (const Clip& k : songs)
                    if (k.assetID == item.id && std::abs(k.start - s0) < 1e-6) source = k.sourceStart;
                const double toEnd = std::min(bed.end, bed.start + std::max(0.0, item.duration - source));
                // Played once: it ends at its own end, however long the picture goes on.
                if (m.loop == false) bed.end = toEnd;
                // Only where it starts was said: it moves whole, as long as it played, unless the
                // edit or the song itself ends first.
                const double wasLong = e0 - s0;
                const bool whole = m.keepLength && any;
                if (whole) bed.end = std::min({bed.end, bed.start + wasLong, toEnd});
                const auto already = [&] {
                    return Outcome::saying(m.loop == false  ? item.name + " already plays once, to its own end."
                                           : m.loop == true ? item.name + " already plays on to the end."
                                                            : item.name + " is already " + (part ? "there." : "under the edit."));
                };
                if (!any) return already();
                // Moved, it keeps the mix it had: its level, and the shots' own sound lowered
                // under it only where it lowered the shots it played under before.
                std::optional<Clip> firstPlay;
                for (const Clip& k : songs)
                    if (k.assetID == item.id && (!firstPlay || k.start < firstPlay->start)) firstPlay = k;
                const bool bedLowered = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& k) {
                    return k.kind == ClipKind::audio && k.linkID && std::abs(k.gainDB - MusicBed::kBesideDuck) < 0.05 &&
                           k.start >= s0 - 1e-6 && k.end() <= e0 + 1e-6;
                });
                const MusicBed::Lifted lifted = MusicBed::lift(project, item.id, bedLowered);
                Project work = project;
                for (const MagicEdit& e : lifted.edits) e.apply(work, 1);
                bed.song = MusicBed::from(item);
                if (firstPlay) bed.song.source = firstPlay->sourceStart;
                if (firstPlay && !m.quiet) bed.gainDB = firstPlay->gainDB;
                if (firstPlay) bed.track = firstPlay->trackID;
                bed.lowerBeside = bedLowered;
                if (m.loop == true) bed.endsAtItsEnd = false;
                const MusicBed::Laid laid = MusicBed::lay(work, bed);
                if (laid.pieces.empty()) return Outcome::saying(item.name + " is already under the edit.");
                // Laid again, it would play just where it plays now. A song that stops at its own
                // end before the stretch asked is no such song when laying it plays it again.
                const bool sameStart = std::abs(laid.pieces.front().start - s0) < 0.05;
                if (sameStart && std::abs(laid.pieces.back().end() - e0) < 0.05) return already();
                std::vector<MagicEdit> edits = lifted.edits;
                for (const MagicEdit& e : laid.edits()) edits.push_back(e);
                // Asked to end sooner where it starts: it ends there, fading out; asked to go on,
                // it plays on from where it ended.
                const bool ended = sameStart && laid.pieces.back().end() < e0 - 0.05;
                const bool goesOn = sameStart && laid.pieces.back().end() > e0 + 0.05;
                std::string length;
                if (whole) {
                    const double now = laid.pieces.back().end() - laid.pieces.front().start;
                    length = now >= wasLong - 0.05 ? format(", as long as before (%.1fs)", wasLong)
                             : laid.pieces.back().end() >= span.last - 0.05
                                 ? format(", %.1fs of its %.1fs, because the edit ends there", now, wasLong)
                                 : format(", %.1fs of its %.1fs, because the song itself ends there", now, wasLong);
                }
                return planned(project, edits,
                               (ended    ? format("Ended %s at %.1fs, fading out there (it played on to %.1fs)",
                                                  item.name.c_str(), laid.pieces.back().end(), e0)
                                : goesOn ? format("Let %s play on to %.1fs (it ended at %.1fs)", item.name.c_str(),
                                                  laid.pieces.back().end(), e0)
                                         : format("Moved %s from %.1fs–%.1fs to play from %.1fs to %.1fs", item.name.c_str(),
                                               s0, e0, laid.pieces.front().start, laid.pieces.back().end())) +
                                   length +
                                   (laid.pieces.size() > 1 ? ", played " + std::to_string(laid.pieces.size()) + " times" : "") +
                                   (laid.talking > 0 ? ", the voices kept above it" : "") +
                                   LocalMusic::loweredWords(project, laid.lowered) + ".");
            }
            if (c.noneThere)
                return Outcome::saying(format("No song plays from %.1fs to %.1fs (%s %s elsewhere), so there is nothing "
                                              "to swap there and nothing was changed.",
                                              ask.target.span->first, ask.target.span->second, joined(names).c_str(),
                                              names.size() == 1 ? "plays" : "play"));
            if (c.within && c.song) {
                const double from = std::max(span.first, c.where->first), to = std::min(span.last, c.where->second);
                std::vector<Uuid> there;
                std::optional<Clip> was;
                for (const Clip& k : songs)
                    if (k.start < to - 1e-3 && from < k.end() - 1e-3) {
                        if (!was) was = k;
                        if (k.assetID && std::find(there.begin(), there.end(), *k.assetID) == there.end())
                            there.push_back(*k.assetID);
                    }
                Project work = project;
                std::vector<MagicEdit> edits = MusicBed::clearOver(project, from, to);
                for (const MagicEdit& e : edits) e.apply(work, 1);
                // What each song there plays now, around the new one; a scrap of it left beside
                // the new one is no play of its own, so it is asked rather than left or taken.
                std::string around;
                for (std::size_t i = 0; i < there.size(); ++i) {
                    std::vector<std::pair<double, double>> plays;
                    for (const Clip& k : MusicBed::songs(work))
                        if (k.assetID == there[i]) {
                            const bool beside = std::abs(k.end() - from) < 0.05 || std::abs(k.start - to) < 0.05;
                            if (beside && k.duration < MusicBed::kShortestPlay) {
                                const auto a = project.asset(there[i]);
                                return Outcome::saying(format(
                                    "%s plays from %.1fs to %.1fs: with %s under %.1fs–%.1fs only %.1fs of it "
                                    "would be left, from %.1fs to %.1fs, so nothing was changed. Say which shots "
                                    "%s should play under, or ask to swap %s for it to replace all of it.",
                                    a->name.c_str(), was->start, was->end(), c.song->name.c_str(), from, to, k.duration,
                                    k.start, k.end(), c.song->name.c_str(), a->name.c_str()));
                            }
                            plays.emplace_back(k.start, k.end());
                        }
                    std::sort(plays.begin(), plays.end());
                    plays = MusicBed::joined(plays);
                    std::string at;
                    for (std::size_t j = 0; j < plays.size(); ++j)
                        at += format("%s%.1fs to %.1fs", j == 0 ? "from " : j + 1 == plays.size() ? " and from " : ", from ",
                                     plays[j].first, plays[j].second);
                    if (const auto a = project.asset(there[i]))
                        around += (i == 0 ? "" : "; ") + a->name + (plays.empty() ? " is out" : " now plays " + at);
                }
                bed.start = from;
                bed.end = to;
                bed.song = MusicBed::from(*c.song);
                if (m.loop == false) bed.end = std::min(bed.end, bed.start + std::max(0.0, c.song->duration - bed.song.source));
                if (m.loop == true) bed.endsAtItsEnd = false;
                bed.once = m.loop == false;
                // In the other song's place there: on its track, at its level, the shots' own
                // sound kept as it was under it.
                bed.track = was->trackID;
                if (!m.quiet) bed.gainDB = was->gainDB;
                bed.lowerBeside = false;
                // Where the song there started or ended inside the stretch, the new one fades as it did.
                for (const Clip& k : songs)
                    if (k.start < to - 1e-3 && from < k.end() - 1e-3) {
                        if (std::abs(k.start - from) < 0.05 && k.fadeIn > 0) bed.fadeIn = k.fadeIn;
                        if (std::abs(k.end() - to) < 0.05 && k.fadeOut > 0) bed.fadeOut = k.fadeOut;
                    }
                const MusicBed::Laid laid = MusicBed::lay(work, bed);
                if (laid.pieces.empty()) return Outcome::saying("There's no room on the timeline to lay " + c.song->name + " there.");
                for (const MagicEdit& e : laid.edits()) edits.push_back(e);
                std::string said = "Added " + c.song->name + (m.quiet ? " low" : "") +
                                   format(" under the picture from %.1fs to %.1fs", laid.pieces.front().start,
                                          laid.pieces.back().end());
                if (laid.pieces.size() > 1)
                    said += ", played " + std::to_string(laid.pieces.size()) + " times because it is shorter than those clips";
                if (laid.endsEarly > 0) said += format(", ending at the song's own end %.1fs before those clips do", laid.endsEarly);
                if (laid.talking > 0) said += ", the voices kept above it";
                const std::string fade = fadedIn(project, edits, m, c.song->id);
                said += fade;
                const std::string thereNames = joined([&] {
                    std::vector<std::string> n;
                    for (const Uuid& id : there)
                        if (const auto a = project.asset(id)) n.push_back(a->name);
                    return n;
                }());
                // The songs there played only inside the stretch: they are swapped whole, and
                // the other music plays on as it was.
                const auto left = MusicBed::songs(work);
                const bool allOut = std::none_of(there.begin(), there.end(), [&](const Uuid& id) {
                    return std::any_of(left.begin(), left.end(), [&](const Clip& k) { return k.assetID == id; });
                });
                if (allOut) {
                    std::vector<std::string> others;
                    for (const std::string& n : names)
                        if (std::none_of(there.begin(), there.end(), [&](const Uuid& id) {
                                const auto a = project.asset(id);
                                return a && a->name == n;
                            }))
                            others.push_back(n);
                    said = "Swapped " + thereNames + " for " + c.song->name + (m.quiet ? " low" : "") +
                           format(", playing where %s did, from %.1fs to %.1fs", thereNames.c_str(),
                                  laid.pieces.front().start, laid.pieces.back().end()) +
                           (m.quiet ? "" : ", at its level");
                    if (laid.pieces.size() > 1)
                        said += ", played " + std::to_string(laid.pieces.size()) + " times because it is shorter";
                    if (laid.endsEarly > 0)
                        said += format(", ending at the song's own end %.1fs before %s did", laid.endsEarly,
                                       thereNames.c_str());
                    if (laid.talking > 0) said += ", the voices kept above it";
                    said += fade;
                    if (!others.empty()) said += "; " + joined(others) + (others.size() == 1 ? " plays" : " play") + " on as before";
                } else {
                    said += ", in place of " + thereNames + " there only: " + around + ", fading where " + c.song->name +
                            " takes over";
                }
                if (m.fadeOut) said += "; " + c.song->name + " fades out at its end";
                const std::string chosen = chosenFor(m, c.song->name);
                return planned(project, edits, said + "." + (chosen.empty() ? "" : " " + chosen));
            }
            const bool swap = c.swap;
            double songsFrom = songs.empty() ? 0 : songs.front().start, songsTo = 0;
            for (const Clip& k : songs) {
                songsFrom = std::min(songsFrom, k.start);
                songsTo = std::max(songsTo, k.end());
            }
            // Beside the songs there: where the new one goes is the room they leave it.
            if (c.where && ask.target.span && *c.where != *ask.target.span) {
                bed.start = std::max(span.first, c.where->first);
                bed.end = std::min(span.last, c.where->second);
            }
            if (c.haveMusic) return Outcome::saying("The edit already has music (" + joined(names) + ").");
            const auto& song = c.song;
            if (!song)
                return Outcome::saying(swap ? "There's no other song in your Media to swap to."
                                            : "There's no music in your Media to add.");
            bed.song = MusicBed::from(*song);
            // Played once: it ends at its own end, however long the picture goes on.
            if (m.loop == false) bed.end = std::min(bed.end, bed.start + std::max(0.0, song->duration - bed.song.source));
            // Played again and again: to the end, its last play cut there.
            if (m.loop == true) bed.endsAtItsEnd = false;
            bed.once = m.loop == false;
            const std::string chosen = chosenFor(m, song->name);
            if (swap) {
                // A stretch said that holds every song there ("…for a longer one to the end"):
                // the new song plays on to its end.
                if (ask.target.span && ask.target.span->first <= songsFrom + 0.05 &&
                    ask.target.span->second > songsTo + 0.05)
                    bed.onTo = std::min(span.last, ask.target.span->second);
                const MusicBed::Laid laid = MusicBed::swap(project, bed);
                if (laid.pieces.empty()) return Outcome::saying("There's no room on the timeline to swap the music.");
                std::string said =
                    "Swapped " + joined(names) + " for " + song->name +
                    (bed.onTo && laid.pieces.back().end() > songsTo + 0.05
                         ? format(", playing from %.1fs, where %s started, on to %.1fs (%s ended at %.1fs)",
                                  laid.pieces.front().start, joined(names).c_str(), laid.pieces.back().end(),
                                  joined(names).c_str(), songsTo)
                         : format(", playing where %s did, from %.1fs to %.1fs", joined(names).c_str(),
                                  laid.pieces.front().start, laid.pieces.back().end()));
                said += m.quiet ? ", low" : ", at its level";
                if (laid.pieces.size() > 1)
                    said += ", played " + std::to_string(laid.pieces.size()) + " times because it is shorter";
                if (laid.endsEarly > 0)
                    said += format(", ending at the song's own end %.1fs before %s did", laid.endsEarly,
                                   joined(names).c_str());
                else if (bed.once && laid.pieces.back().end() < songsTo - 0.05)
                    said += format(", played once: it ends at %.1fs, where %s played on to %.1fs",
                                   laid.pieces.back().end(), joined(names).c_str(), songsTo);
                if (laid.talking > 0) said += ", the voices kept above it";
                std::vector<MagicEdit> edits = laid.edits();
                said += fadedIn(project, edits, m, song->id);
                if (m.fadeOut) said += ", fading out at the end";
                return planned(project, edits, said + "." + (chosen.empty() ? "" : " " + chosen));
            }
            // The songs that give way to it are taken out first, their shots' sound brought back
            // up, and the new one laid under the stretch as a song laid there is.
            std::vector<MagicEdit> gone;
            Project work = project;
            std::vector<std::string> gave;
            for (const Uuid& id : c.givingWay) {
                const MusicBed::Lifted lifted = MusicBed::lift(work, id);
                for (const MagicEdit& e : lifted.edits) {
                    e.apply(work, 1);
                    gone.push_back(e);
                }
                if (const auto a = project.asset(id)) gave.push_back(a->name);
            }
            const MusicBed::Laid laid = MusicBed::lay(work, bed);
            for (const MagicEdit& e : laid.edits()) gone.push_back(e);
            std::string said = "Added " + laidWords(project, *song, laid, part, m.quiet) + fadedIn(project, gone, m, song->id);
            if (part) said += format(", from %.1fs to %.1fs", bed.start, bed.end);
            if (c.beside && c.where && ask.target.span && *c.where != *ask.target.span)
                said += format(", where no other song plays: %s plays on where it was, from %.1fs to %.1fs",
                               joined(names).c_str(), songsFrom, songsTo);
            else if (c.beside)
                said += ", and " + joined(names) + " plays on where it was";
            if (!gave.empty())
                said += ", in place of " + joined(gave) + ", which played only from " +
                        format("%.1fs to %.1fs", songsFrom, songsTo) + " and was taken out";
            const double to = part ? std::min(span.last, ask.target.span->second) : span.last;
            if (m.loop == false && !laid.pieces.empty() && laid.pieces.back().end() < to - 0.05)
                said += format(", played once: it ends at %.1fs, %.1fs before the picture does", laid.pieces.back().end(),
                               to - laid.pieces.back().end());
            if (m.fadeOut) said += ", fading out at the end";
            return planned(project, gone, said + "." + (chosen.empty() ? "" : " " + chosen));
        }
    }
    return Outcome::saying("");
}

}  // namespace qf
