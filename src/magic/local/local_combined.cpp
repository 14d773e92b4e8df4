#include "magic/local/local_combined.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QString>

#include "magic/local/local_add.h"
#include "magic/local/local_follow.h"
#include "magic/local/local_frames.h"
#include "magic/local/local_music.h"
#include "magic/local/music_bed.h"
#include "magic/local/local_ramp.h"
#include "magic/local/local_support.h"
#include "magic/local/local_title.h"
#include "magic/local/local_zoom.h"

namespace qf {

namespace {

// What moves and cuts the edit comes first, what sits on it last: a title
// "at the end" is put at the end of the edit the other asks leave.
int rank(const Ask& a) {
    switch (a.what) {
        case Ask::What::pauses:
        case Ask::What::saying: return 0;
        case Ask::What::endHere:
        case Ask::What::startHere:
        case Ask::What::speechEdge:
        case Ask::What::split: return 1;
        case Ask::What::remove:
        case Ask::What::keep: return 2;
        case Ask::What::order: return 3;
        case Ask::What::add:
        case Ask::What::gap:
        case Ask::What::shown: return 4;
        case Ask::What::speed:
        case Ask::What::reverse:
        case Ask::What::length: return 5;
        // A frame held after the lengths are set, so it adds to the length asked.
        case Ask::What::freeze: return 6;
        case Ask::What::ramp: return 6;
        case Ask::What::zoom: return 7;
        case Ask::What::transition:
        case Ask::What::fade: return 11;
        case Ask::What::look:
        case Ask::What::saturation:
        case Ask::What::contrast:
        case Ask::What::warmth:
        case Ask::What::exposure: return 8;
        case Ask::What::gain:
        case Ask::What::levels: return 9;
        case Ask::What::music: return 10;
        case Ask::What::title: return 11;
        case Ask::What::captions: return 12;
        default: return 13;
    }
}

// The asks the pointed-at handler takes together on one target.
bool pointedAsk(const Ask& a) {
    switch (a.what) {
        case Ask::What::remove:
        case Ask::What::keep:
        case Ask::What::speed:
        case Ask::What::length:
        case Ask::What::look:
        case Ask::What::exposure:
        case Ask::What::saturation:
        case Ask::What::contrast:
        case Ask::What::warmth:
        case Ask::What::gain:
        case Ask::What::levels:
        case Ask::What::split:
        case Ask::What::endHere:
        case Ask::What::startHere: return true;
        default: return false;
    }
}

// The picture clips of the main video track, in time order.
std::vector<Clip> shotsOf(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (local_support::isPicture(c) && !p.videoTracks.empty() && c.trackID == p.videoTracks.front().id &&
            !p.isLocked(c.trackID))
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

std::string secondsWords(double s) {
    return local_support::format("%g", std::round(s * 10) / 10) + (std::abs(s - 1) < 0.05 ? " second" : " seconds");
}

// A fade from black at the start of the edit, to black at its end, or both:
// the first and the last shot, and the sound that goes with each.
LocalPointed::Outcome fades(const Ask& a, const Project& p) {
    const std::vector<Clip> shots = shotsOf(p);
    if (shots.empty()) return LocalPointed::Outcome::saying("There are no shots on the timeline to fade.");
    const double length = a.amount.kind == AskAmount::Kind::absolute ? std::clamp(a.amount.value, 0.1, 5.0) : 1.0;
    const bool in = a.value != "out", out = a.value != "in";
    std::vector<MagicEdit> edits;
    const auto withSound = [&](const Clip& shot) {
        std::vector<Uuid> ids{shot.id};
        for (const Clip& c : p.clips)
            if (c.id != shot.id && shot.linkID && c.linkID == shot.linkID && c.kind == ClipKind::audio) ids.push_back(c.id);
        return ids;
    };
    // Shots named: each fades from black at its start or to black at its end, with its own
    // sound; the shots beside it and the songs under it play on as they were.
    if (a.target.kind == AskTarget::Kind::files || a.target.kind == AskTarget::Kind::clips ||
        a.target.kind == AskTarget::Kind::selection) {
        std::vector<std::string> names;
        for (const Clip& shot : shots) {
            const bool named =
                std::find(a.target.clips.begin(), a.target.clips.end(), shot.id) != a.target.clips.end() ||
                (shot.assetID &&
                 std::find(a.target.files.begin(), a.target.files.end(), *shot.assetID) != a.target.files.end());
            if (!named) continue;
            // Both fades fit the shot together.
            const double each = std::min(length, shot.duration / (in && out ? 2 : 1));
            for (const Uuid& id : withSound(shot)) {
                if (in) edits.push_back(MagicEdit::fadeIn(id, each));
                if (out) edits.push_back(MagicEdit::fadeOut(id, each));
            }
            const std::string name = p.name(shot);
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        if (names.empty()) return LocalPointed::Outcome::saying("The shot to fade isn't on the main video track.");
        const std::string list = local_support::listed(names);
        const std::string secs = secondsWords(length);
        const std::string its = names.size() == 1 ? "its" : "each one's";
        const std::string said =
            in && out ? "Faded " + list + " in from black and out to black, " + secs + " at each end."
            : in      ? "Faded " + list + " in from black over " + its + " first " + secs + "."
                      : "Faded " + list + " out to black over " + its + " last " + secs + ".";
        return local_support::planned(p, edits, said + " The shots beside " + (names.size() == 1 ? "it" : "them") +
                                                    " are as they were.");
    }
    if (in)
        for (const Uuid& id : withSound(shots.front())) edits.push_back(MagicEdit::fadeIn(id, std::min(length, shots.front().duration)));
    if (out)
        for (const Uuid& id : withSound(shots.back())) edits.push_back(MagicEdit::fadeOut(id, std::min(length, shots.back().duration)));
    // A song under the picture where it comes up from black, or goes down to it, comes up
    // or goes down with it: the picture starting on silence and ending on silence is what a
    // fade from and to black is. A song that plays on past the last frame ends with it.
    const double half = p.fps > 0 ? 0.5 / p.fps : 1e-3;
    const double first = shots.front().start, last = shots.back().end();
    std::vector<std::string> songsIn, songsOut;
    const auto named = [&](const Clip& c, std::vector<std::string>& names) {
        const auto asset = c.assetID ? p.asset(*c.assetID) : std::nullopt;
        const std::string name = asset ? asset->name : "the music";
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const Clip& c : MusicBed::songs(p)) {
        if (p.isLocked(c.trackID)) continue;
        if (in && std::abs(c.start - first) < half) {
            const double fade = std::min(length, c.duration / 2);
            if (fade > c.fadeIn + 1e-6) edits.push_back(MagicEdit::fadeIn(c.id, fade));
            named(c, songsIn);
        }
        if (out && c.start < last - half && c.end() > last - half) {
            const double end = std::min(c.end(), last);
            if (c.end() > last + half) edits.push_back(MagicEdit::trimTail({c.id}, c.end(), last));
            const double fade = std::max(std::min(length, (end - c.start) / 2), std::min(c.fadeOut, end - c.start));
            if (std::abs(fade - c.fadeOut) > 1e-6) edits.push_back(MagicEdit::fadeOut(c.id, fade));
            named(c, songsOut);
        }
    }
    const std::string secs = secondsWords(length);
    std::string said = in && out ? "Faded in from black over the first " + secs + " and out to black over the last " + secs + "."
                       : in      ? "Faded in from black over the first " + secs + "."
                                 : "Faded out to black over the last " + secs + ".";
    if (!songsIn.empty() && songsIn == songsOut)
        said += " " + local_support::listed(songsIn) + " fades in and out with the picture.";
    else {
        if (!songsIn.empty()) said += " " + local_support::listed(songsIn) + " fades in with the picture.";
        if (!songsOut.empty()) said += " " + local_support::listed(songsOut) + " fades out with the picture.";
    }
    return local_support::planned(p, edits, said);
}

// Dissolves at the cuts: into each shot after the target's (or after every
// shot), half a second unless the ask says how long. Dips to black take a
// second, half of it down to black and half up from it.
LocalPointed::Outcome transitions(const Ask& a, const Project& p) {
    const std::vector<Clip> shots = shotsOf(p);
    const std::string kind = a.black ? "dip to black" : "dissolve";
    if (shots.size() < 2) return LocalPointed::Outcome::saying("The edit has no cuts between shots to put a " + kind + " on.");
    const double length =
        a.amount.kind == AskAmount::Kind::absolute ? std::clamp(a.amount.value, 0.1, 3.0) : a.black ? 1.0 : 0.5;
    std::set<Uuid> named(a.target.clips.begin(), a.target.clips.end());
    for (const Clip& c : shots)
        if (c.assetID && std::find(a.target.files.begin(), a.target.files.end(), *c.assetID) != a.target.files.end())
            named.insert(c.id);
    // A dissolve asked between two shots goes on the cut where they meet; with fewer than
    // two of them told, which cut is meant is not known, and it is said rather than guessed.
    if (a.value == "between" && named.size() < 2) {
        std::string told;
        for (const Clip& c : shots)
            if (named.contains(c.id) && told.empty())
                if (const auto asset = p.asset(c.assetID)) told = asset->name;
        return LocalPointed::Outcome::saying(
            told.empty() ? "Local couldn't tell which two shots the " + kind + " goes between, so it put none."
                         : "Local could tell only one of the two shots the " + kind + " goes between (" + told +
                               "), so it put none.");
    }
    const bool every = a.target.kind == AskTarget::Kind::edit || named.empty();
    std::vector<MagicEdit> edits;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const bool touching = std::abs(shots[i].start - shots[i - 1].end()) < 1e-3;
        // Between two named shots the dissolve goes into the later; one named shot gets one on each side.
        const bool here = every || (named.size() >= 2 ? named.contains(shots[i].id) && named.contains(shots[i - 1].id)
                                                      : named.contains(shots[i].id) || named.contains(shots[i - 1].id));
        if (!here || !touching) continue;
        edits.push_back(MagicEdit::transition(
            shots[i].id, Transition{a.black ? TransitionKind::dipToBlack : TransitionKind::dissolve, length}));
    }
    if (edits.empty()) return LocalPointed::Outcome::saying("There's no cut there to put a " + kind + " on.");
    return local_support::planned(p, edits,
                                  local_support::format("Put a %g-second %s on %s.", std::round(length * 10) / 10,
                                                        kind.c_str(),
                                                        edits.size() == 1 ? "one cut"
                                                                          : (std::to_string(edits.size()) + " cuts").c_str()));
}

// The shots a step cut inside a sentence heard in them, by name: a length asked to the
// frame is kept, and the note says where it cuts into what is said.
std::vector<std::string> cutMidSentence(const Project& before, const Project& after,
                                        const LocalSpeech::TranscriptOf& speech) {
    // Words closer than this run on in one sentence; a cut this near a sentence's edge is at it.
    constexpr double kSentenceGap = 0.8, kAtEdge = 0.05;
    std::vector<std::string> out;
    if (!speech) return out;
    for (const Clip& was : before.clips) {
        if (!local_support::isPicture(was) || was.kind != ClipKind::video || !was.assetID) continue;
        const auto now = after.clip(was.id);
        if (!now || (std::abs(now->duration - was.duration) < 1e-6 && std::abs(now->sourceStart - was.sourceStart) < 1e-6))
            continue;
        const auto heard = speech(*was.assetID);
        if (!heard) continue;
        const double oldEnd = was.sourceStart + was.duration * was.speed, newEnd = now->sourceStart + now->duration * now->speed;
        std::vector<double> cuts;
        if (newEnd < oldEnd - 1e-3) cuts.push_back(newEnd);
        if (now->sourceStart > was.sourceStart + 1e-3) cuts.push_back(now->sourceStart);
        const auto sentences = heard->sentences(kSentenceGap);
        const bool inside = std::any_of(cuts.begin(), cuts.end(), [&](double at) {
            return std::any_of(sentences.begin(), sentences.end(), [&](const Transcript::Sentence& s) {
                return s.start < at - kAtEdge && s.end > at + kAtEdge;
            });
        });
        const std::string name = after.name(*now);
        if (inside && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

// A talking shot cut shorter by no seconds said ("cut the podium shot shorter", "the start
// drags") ends in the pause between two sentences nearest the length the step gives, when one
// lies within reach, rather than inside a sentence; asked to keep what is said whole, in the
// nearest pause however far. Said in seconds, the length is as said.
std::vector<Ask> cutsInPauses(std::vector<Ask> group, const Project& work, const LocalSpeech::TranscriptOf& speech) {
    if (!speech) return group;
    if (std::any_of(group.begin(), group.end(), [](const Ask& k) { return k.what == Ask::What::speed; })) return group;
    constexpr double kSentenceGap = 0.8, kAtEdge = 0.05, kTail = 0.2;
    for (Ask& a : group) {
        if (a.what != Ask::What::length || !a.value.empty() || a.place) continue;
        const bool stepped = a.amount.kind == AskAmount::Kind::factor && a.amount.value < 1;
        if (!stepped && !a.keepTalk) continue;
        if (a.target.kind != AskTarget::Kind::clips && a.target.kind != AskTarget::Kind::files) continue;
        for (const Clip& c : work.clips) {
            if (c.kind != ClipKind::video || !c.assetID || !local_support::isPicture(c) || c.speed <= 0) continue;
            const bool named = std::find(a.target.clips.begin(), a.target.clips.end(), c.id) != a.target.clips.end() ||
                               std::find(a.target.files.begin(), a.target.files.end(), *c.assetID) != a.target.files.end();
            if (named == a.target.except) continue;
            const auto wanted = a.amount.applied(c.duration);
            if (!wanted || *wanted >= c.duration) continue;
            const auto heard = speech(*c.assetID);
            if (!heard) continue;
            const double from = c.sourceStart, to = c.sourceStart + c.duration * c.speed;
            const double cut = from + *wanted * c.speed;
            std::vector<Transcript::Sentence> said;
            for (const Transcript::Sentence& s : heard->sentences(kSentenceGap))
                if (s.end > from && s.start < to) said.push_back(s);
            const bool inside = std::any_of(said.begin(), said.end(), [&](const Transcript::Sentence& s) {
                return s.start < cut - kAtEdge && s.end > cut + kAtEdge;
            });
            if (!inside) continue;
            // Each pause after a sentence the shot holds whole, a breath after its last word.
            std::vector<double> pauses;
            for (std::size_t i = 0; i < said.size(); ++i) {
                const double next = i + 1 < said.size() ? said[i + 1].start : to;
                const double at = std::min(said[i].end + kTail, (said[i].end + next) / 2);
                if (at < to - 0.25) pauses.push_back((at - from) / c.speed);
            }
            // Within reach: no further from the step's length than a third of the shot (a second at
            // least), and a real cut that leaves a second of the shot or more.
            const double reach = a.keepTalk ? c.duration : std::max(1.0, c.duration / 3);
            std::optional<double> best;
            for (const double length : pauses)
                if (length >= 1.0 && std::abs(length - *wanted) <= reach &&
                    (!best || std::abs(length - *wanted) < std::abs(*best - *wanted)))
                    best = length;
            if (best) a.endsInPause.emplace_back(c.id, *best);
        }
    }
    return group;
}

}  // namespace

std::vector<std::vector<Ask>> LocalCombined::groups(const std::vector<Ask>& asks) {
    std::vector<Ask> ordered = asks;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ask& a, const Ask& b) { return rank(a) < rank(b); });
    std::vector<std::vector<Ask>> out;
    for (const Ask& a : ordered) {
        // Taking out, a speed, a look, the sound: one group per target, as
        // one sentence says them (and a change wins over taking them out).
        // A split is a step of its own: a change asked of the same shot is made to both pieces.
        // A second length of the same shot (its end trimmed after its start) is a step of its own,
        // made on the shot as the first left it.
        const auto hasLength = [](const std::vector<Ask>& g) {
            return std::any_of(g.begin(), g.end(), [](const Ask& k) { return k.what == Ask::What::length; });
        };
        if (pointedAsk(a) && a.what != Ask::What::split && !(a.what == Ask::What::length && a.place))
            if (const auto same = std::find_if(out.begin(), out.end(), [&](const std::vector<Ask>& g) {
                    return pointedAsk(g.front()) && g.front().what != Ask::What::split && g.front().target == a.target &&
                           !(a.what == Ask::What::length && hasLength(g));
                });
                same != out.end()) {
                same->push_back(a);
                continue;
            }
        out.push_back({a});
    }
    return out;
}

void LocalCombined::Run::step(const std::vector<Ask>& asked, const Context& context,
                              const LocalCaptions::TranscriptFor& captions, const LocalSpeech::TranscriptOf& speech) {
    if (asked.empty()) return;
    // Asked of the copies put in: those clips, and none of the shots they are copies of.
    std::vector<Ask> group = asked;
    for (Ask& k : group) {
        if (!k.target.added || k.target.kind != AskTarget::Kind::files) continue;
        std::vector<Uuid> clips;
        for (const Uuid& file : k.target.files)
            if (const auto it = put.find(file); it != put.end())
                for (const Uuid& id : it->second)
                    if (work.clip(id)) clips.push_back(id);
        if (clips.empty()) {
            said.push_back("The new copy wasn't put in, so nothing more was changed for it.");
            return;
        }
        k.target.kind = AskTarget::Kind::clips;
        k.target.clips = clips;
        k.target.files.clear();
    }
    const Ask& a = group.front();
    const Project before = work;
    std::optional<LocalPointed::Outcome> o;
    switch (a.what) {
        case Ask::What::pauses: {
            std::optional<std::set<Uuid>> only;
            if (a.target.kind != AskTarget::Kind::edit) {
                std::set<Uuid> ids(a.target.clips.begin(), a.target.clips.end());
                for (const Clip& c : work.clips)
                    if (c.assetID && std::find(a.target.files.begin(), a.target.files.end(), *c.assetID) !=
                                         a.target.files.end())
                        ids.insert(c.id);
                if (!ids.empty()) only = ids;
            }
            o = LocalSpeech::plan(work, only, speech);
            break;
        }
        case Ask::What::speechEdge: o = LocalSpeech::edge(a, work, speech); break;
        case Ask::What::saying: o = LocalSpeech::cutSaying(a, work, speech); break;
        case Ask::What::length:
            if (a.place && a.target.kind == AskTarget::Kind::edit)
                o = LocalPointed::edgeLength(a, work);
            else
                o = LocalPointed::plan(cutsInPauses(group, work, speech), context.levels, context.pointers, work);
            break;
        case Ask::What::order:
            o = LocalPointed::reorder(a, work);
            if (!o) o = LocalPointed::Outcome::saying("Local couldn't tell which shots to move.");
            break;
        case Ask::What::add: o = LocalAdd::plan(a, context.pointers, work); break;
        case Ask::What::gap: o = LocalAdd::gap(a, work); break;
        case Ask::What::shown:
            o = LocalPointed::addShown(a, work, a.place ? std::optional(context.pointers.playhead) : std::nullopt);
            if (!o) o = LocalPointed::Outcome::saying("There's nothing on the timeline to add that shot after.");
            break;
        case Ask::What::zoom: o = LocalZoom::plan(a, context.pointers, work); break;
        case Ask::What::freeze: o = LocalFrames::freeze(a, context.pointers, work); break;
        case Ask::What::reverse: o = LocalFrames::reverse(a, context.pointers, work); break;
        case Ask::What::fade: o = fades(a, work); break;
        case Ask::What::transition: o = transitions(a, work); break;
        case Ask::What::ramp: o = LocalRamp::plan(a, context.pointers, work); break;
        case Ask::What::music: {
            // A song laid under some shots lies under them where the asks before have put them.
            Ask under = a;
            if (under.target.span && !under.target.clips.empty()) {
                std::optional<std::pair<double, double>> now;
                for (const Uuid& id : under.target.clips)
                    if (const auto k = work.clip(id))
                        now = now ? std::pair(std::min(now->first, k->start), std::max(now->second, k->end()))
                                  : std::pair(k->start, k->end());
                if (now) under.target.span = now;
            }
            o = LocalMusic::plan(under, work, context.spoken, context.loudness);
            break;
        }
        case Ask::What::title: {
            // Titles asked off: with none in the edit, that is said plainly; Local takes no title
            // out of an edit that has one.
            if (a.remove) {
                const bool any = std::any_of(work.clips.begin(), work.clips.end(),
                                             [](const Clip& k) { return k.kind == ClipKind::text; });
                o = LocalPointed::Outcome::saying(
                    any ? "Local can't take a title out; select it on the timeline and delete it."
                        : "There's no title in the edit to remove, so nothing was changed.");
                break;
            }
            if (a.retitle) {
                o = LocalTitle::change(a, work);
                break;
            }
            // A title over a shot goes where the asks before have put that shot.
            Ask over = a;
            if (over.place && !over.place->clips.empty() &&
                (over.place->kind == AskPlace::Kind::time || over.place->kind == AskPlace::Kind::start)) {
                std::optional<double> now;
                for (const Uuid& id : over.place->clips)
                    if (const auto k = work.clip(id)) now = now ? std::min(*now, k->start) : k->start;
                const double was = over.place->kind == AskPlace::Kind::time ? over.place->time : 0;
                if (now && std::abs(*now - was) > 1e-6) {
                    over.place->kind = AskPlace::Kind::time;
                    over.place->time = *now;
                }
            }
            o = LocalTitle::plan(over, context.pointers.playhead, work);
            break;
        }
        case Ask::What::captions: o = LocalCaptions::plan(a, context.pointers, work, captions); break;
        case Ask::What::gain: {
            // The sound tracks switched to mute are switched back on, after what the ask changed.
            const auto heardAgain = [&](const std::set<Uuid>& mutedTracks, const std::vector<std::string>& trackNames) {
                if (mutedTracks.empty()) return;
                const MagicEdit unmuted = MagicEdit::change(std::nullopt, "Unmute", [mutedTracks](Project& p) {
                    p.audioTracks.mutateWhere([&](const Track& t) { return mutedTracks.contains(t.id); },
                                              [](Track& t) { t.muted = false; });
                });
                const std::string tracksSaid = (trackNames.size() == 1 ? "Unmuted track " : "Unmuted tracks ") +
                                               local_support::joined(trackNames, " and ") + ".";
                if (o && o->plan) {
                    o->plan->tasks.push_back(MagicTask{unmuted, {}, 0});
                    o->said += " " + tracksSaid;
                } else {
                    o = local_support::planned(work, {unmuted},
                                               o && !o->said.empty() ? o->said + " " + tracksSaid : tracksSaid);
                }
            };
            // The muted sound tracks under which a clip that `under` picks lies.
            const auto unmuteTracks = [&](const auto& under) {
                std::set<Uuid> mutedTracks;
                std::vector<std::string> trackNames;
                for (std::size_t i = 0; i < work.audioTracks.size(); ++i) {
                    const Track& t = work.audioTracks[i];
                    if (t.muted && std::any_of(work.clips.begin(), work.clips.end(),
                                               [&](const Clip& c) { return c.trackID == t.id && under(c); })) {
                        mutedTracks.insert(t.id);
                        trackNames.push_back("A" + std::to_string(i + 1));
                    }
                }
                heardAgain(mutedTracks, trackNames);
            };
            // The voices are the clips of the files in which words were heard;
            // every clip's own sound, the clips of every file in the edit that carries sound.
            std::vector<Uuid> files;
            const auto add = [&files](const Uuid& id) {
                if (std::find(files.begin(), files.end(), id) == files.end()) files.push_back(id);
            };
            if (a.value == "voices") {
                for (const auto& [id, words] : context.spoken)
                    if (!words.empty() && std::any_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                            return c.assetID == id && local_support::isPicture(c);
                        }))
                        add(id);
            } else if (a.value == "every") {
                for (const Clip& c : work.clips)
                    if (c.kind == ClipKind::audio && c.linkID && c.assetID) add(*c.assetID);
            } else {
                if (a.target.kind == AskTarget::Kind::files &&
                    !newSoundChange({a.target.files.begin(), a.target.files.end()}, a.amount))
                    return;
                o = LocalPointed::plan(group, context.levels, context.pointers, work);
                // A clip's sound set back to its usual level is still not heard while the track
                // it lies on is switched to mute: that track is heard again too, and said.
                if (a.amount.kind == AskAmount::Kind::absolute && a.amount.value == 0) {
                    std::set<Uuid> sounded;
                    if (a.target.kind == AskTarget::Kind::clips || a.target.kind == AskTarget::Kind::selection)
                        sounded = work.linked({a.target.clips.begin(), a.target.clips.end()});
                    unmuteTracks([&](const Clip& c) {
                        return c.kind == ClipKind::audio &&
                               (sounded.contains(c.id) ||
                                (a.target.kind == AskTarget::Kind::files && c.assetID &&
                                 std::find(a.target.files.begin(), a.target.files.end(), *c.assetID) !=
                                     a.target.files.end()));
                    });
                }
                break;
            }
            // A mute taken off many clips: only the files whose sound is muted (as a mute leaves
            // it, −60 dB) come back up; the others keep the level they have. The sound tracks
            // switched to mute under them are heard again too (under any clip, for every clip's
            // sound, the music's included).
            constexpr double kMutedDB = -59.5;
            std::set<Uuid> mutedTracks;
            std::vector<std::string> trackNames;
            if (a.remove)
                for (std::size_t i = 0; i < work.audioTracks.size(); ++i) {
                    const Track& t = work.audioTracks[i];
                    const auto under = [&](const Clip& c) {
                        return c.trackID == t.id &&
                               (a.value == "every" ||
                                (c.assetID && std::find(files.begin(), files.end(), *c.assetID) != files.end()));
                    };
                    if (t.muted && std::any_of(work.clips.begin(), work.clips.end(), under)) {
                        mutedTracks.insert(t.id);
                        trackNames.push_back("A" + std::to_string(i + 1));
                    }
                }
            if (a.remove) {
                std::erase_if(files, [&](const Uuid& id) {
                    return std::none_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                        return c.kind == ClipKind::audio && c.assetID == id && c.gainDB <= kMutedDB;
                    });
                });
                if (files.empty() && mutedTracks.empty()) {
                    o = LocalPointed::Outcome::saying("No clip in the edit is muted, so nothing was changed.");
                    break;
                }
            }
            if (files.empty() && mutedTracks.empty()) {
                o = LocalPointed::Outcome::saying(a.value == "voices"
                                                      ? "Local hasn't heard anyone talking in the edit, so no voice "
                                                        "was turned up or down."
                                                      : "No clip in the edit has a sound of its own to change.");
                break;
            }
            if (!files.empty()) {
                if (!newSoundChange({files.begin(), files.end()}, a.amount)) return;
                std::vector<Ask> onFiles = group;
                for (Ask& v : onFiles) {
                    v.target = AskTarget{};
                    v.target.kind = AskTarget::Kind::files;
                    if (a.value == "voices") v.target.words = "talking";
                    v.target.files = files;
                }
                o = LocalPointed::plan(onFiles, context.levels, context.pointers, work);
            }
            heardAgain(mutedTracks, trackNames);
            break;
        }
        default:
            if (pointedAsk(a)) o = LocalPointed::plan(group, context.levels, context.pointers, work);
            break;
    }
    if (!o) return;
    said.push_back(o->said);
    if (!o->plan) return;
    for (const auto& task : o->plan->tasks) {
        task.edit.apply(work, 1);
        edits.push_back(task.edit);
    }
    // A song a step before told where it plays, moved again here and told of in this step's
    // own words ("…surf-rock-guitar now plays from 12.0s to 42.0s"): this account holds, and
    // the one before, no longer true, goes.
    for (auto& [file, at] : songSaidAt) {
        const auto asset = work.asset(file);
        if (!asset || at >= said.size() - 1) continue;
        const auto where = [&](const Project& p) {
            std::vector<std::pair<double, double>> out;
            for (const Clip& c : p.clips)
                if (c.assetID == file) out.emplace_back(c.start, c.end());
            std::sort(out.begin(), out.end());
            return out;
        };
        if (where(before) == where(work)) continue;
        const QString now = QString::fromStdString(o->said).toLower();
        if (!now.contains(QString::fromStdString(asset->name).toLower())) continue;
        said[at].clear();
        at = said.size() - 1;
    }
    if (a.what == Ask::What::add)
        for (const Clip& c : work.clips)
            if (local_support::isPicture(c) && c.assetID && !before.clip(c.id)) put[*c.assetID].push_back(c.id);
    if (a.what == Ask::What::length && !a.place) {
        const std::vector<std::string> mid = cutMidSentence(before, work, speech);
        if (!mid.empty())
            said.push_back("That cuts " + local_support::joined(mid, " and ") +
                           (mid.size() == 1 ? " in the middle of a sentence." : " in the middle of sentences."));
    }
    // A cut of the picture leaves the music playing as it did, from its own start, unless
    // the music is what the ask is about.
    const std::vector<Clip> songs = MusicBed::songs(before);
    const auto namesASong = [&](const Ask& k) {
        return std::any_of(songs.begin(), songs.end(), [&](const Clip& c) {
            return std::find(k.target.clips.begin(), k.target.clips.end(), c.id) != k.target.clips.end() ||
                   (c.assetID && std::find(k.target.files.begin(), k.target.files.end(), *c.assetID) != k.target.files.end());
        });
    };
    // A fade to black moves no picture, and ends the songs with it itself.
    const bool aboutMusic = std::any_of(group.begin(), group.end(), [&](const Ask& k) {
        return k.what == Ask::What::music || k.what == Ask::What::fade || k.target.kind == AskTarget::Kind::music ||
               namesASong(k);
    });
    // What lies over or under the shots moves with them; the songs end with the
    // picture below, unless the music is what the ask is about.
    const LocalFollow::Followed followed = LocalFollow::follow(
        before, work, songs.empty() || aboutMusic ? LocalFollow::Songs::followAndEnd : LocalFollow::Songs::follow,
        &context.spoken);
    for (const MagicEdit& e : followed.edits) {
        e.apply(work, 1);
        edits.push_back(e);
    }
    for (std::size_t i = 0; i < followed.said.size(); ++i) {
        // Where a step before told where this song plays, this one tells where it now does.
        if (const auto song = followed.songSaid.find(i); song != followed.songSaid.end()) {
            if (const auto at = songSaidAt.find(song->second); at != songSaidAt.end()) said[at->second].clear();
            songSaidAt[song->second] = said.size();
        }
        said.push_back(followed.said[i]);
    }
    if (songs.empty() || aboutMusic) return;
    // The songs laid under their shots above are where they belong already.
    const MusicBed::Kept kept = MusicBed::keepWhole(before, work, followed.songs);
    for (const MagicEdit& e : kept.edits) {
        e.apply(work, 1);
        edits.push_back(e);
    }
    if (!kept.playedOn.empty()) {
        double was = 0;
        for (const Clip& c : before.clips)
            if (local_support::isPicture(c)) was = std::max(was, c.end());
        // The new length is said once: a length asked says it already.
        const bool lengthSaid = std::any_of(said.begin(), said.end(), [](const std::string& s) {
            return s.find("the edit now lasts") != std::string::npos;
        });
        for (const MusicBed::Kept::PlayedOn& on : kept.playedOn) {
            const auto song = work.asset(on.song);
            if (!song) continue;
            const std::string longer =
                lengthSaid ? std::string() : local_support::format("The edit now lasts %.1fs (it was %.1fs); ", on.pictureEnds, was);
            const std::string name = lengthSaid ? local_support::capitalised(song->name) : song->name;
            if (on.ends >= on.pictureEnds - 0.05)
                said.push_back(longer + local_support::format("%s plays on to its new end, at %.1fs.", name.c_str(),
                                                              on.pictureEnds));
            else
                said.push_back(longer + local_support::format("%s ends at %.1fs, where its sound runs out, so the last "
                                                              "%.1fs play without it.",
                                                              name.c_str(), on.ends, on.pictureEnds - on.ends));
        }
    }
    for (std::size_t i = 0; i < kept.songs.size(); ++i)
        if (const auto song = work.asset(kept.songs[i])) {
            // Where it plays now is told here; a later step that moves it again tells it anew.
            if (const auto at = songSaidAt.find(kept.songs[i]); at != songSaidAt.end()) said[at->second].clear();
            songSaidAt[kept.songs[i]] = said.size();
            said.push_back(local_support::format("%s still plays from its own start, unbroken, and fades out where it "
                                                 "now ends, at %.1fs.",
                                                 song->name.c_str(), kept.ends[i]));
        }
}

bool LocalCombined::Run::newSoundChange(const std::set<Uuid>& files, const AskAmount& amount) {
    const std::pair<std::set<Uuid>, AskAmount> change{files, amount};
    if (std::find(soundChanged.begin(), soundChanged.end(), change) != soundChanged.end()) return false;
    soundChanged.push_back(change);
    return true;
}

LocalPointed::Outcome LocalCombined::Run::outcome() const {
    std::string joined;
    for (const std::string& s : said)
        if (!s.empty()) joined += (joined.empty() ? "" : " ") + s;
    if (edits.empty()) return LocalPointed::Outcome::saying(joined);
    // Shots a song went down for that no song plays under now come back to their own level.
    std::vector<MagicEdit> all = edits;
    Project after = work;
    for (const MagicEdit& e : MusicBed::bringBack(base, work).edits) {
        e.apply(after, 1);
        all.push_back(e);
    }
    if (const std::string back = LocalMusic::raisedWords(base, after); !back.empty())
        joined += (joined.empty() ? "" : " ") + back;
    return local_support::planned(base, all, joined);
}

}  // namespace qf
