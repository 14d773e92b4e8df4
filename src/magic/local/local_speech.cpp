/*
 * Plans cuts to the talking shots of the main video track from their transcripts: the long pauses,
 * the silence at a shot's head or tail, or the sentences that hold given words. Each planner picks
 * its shots, maps heard times from the file's seconds to the timeline's, and returns either a
 * message with nothing changed or one planned edit with a note. The edit carries spans or lengths
 * worked out beforehand. The pause and sentence cuts share cutPauses, which needs its spans latest
 * first, so both planners sort them before handing them over.
 */
#include "magic/local/local_speech.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "magic/local/ask_words.h"
#include "magic/local/local_support.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// A span in seconds. The cuts handed to cutPauses are in timeline time, but plan also uses this
// type for the stretches it keeps, which are in the file's time.
struct Cut {
    double start = 0;
    double end = 0;
};

// Cuts the spans (latest first) out of the given tracks and closes them up.
void cutPauses(Project& p, const std::vector<Cut>& cuts, const std::set<Uuid>& tracks) {
    // Gathered afresh for each split, because a split leaves a piece with an id not seen before.
    // With a clip from 0 to 20 and a cut from 8 to 10, the second split has to find the piece that
    // starts at 8.
    auto onTracks = [&]() {
        std::set<Uuid> ids;
        for (const auto& c : p.clips)
            if (tracks.contains(c.trackID)) ids.insert(c.id);
        return ids;
    };
    // Closing a span shifts only what lies after it, so working from the latest back keeps the
    // remaining times true. Taking out 4 to 5 first would leave a cut planned for 10 to 12 one
    // second too late.
    for (const auto& cut : cuts) {
        p.split(onTracks(), cut.start);
        p.split(onTracks(), cut.end);
        // After the two splits a clip on these tracks lies wholly inside the span or wholly
        // outside it. The tolerance absorbs rounding at the edges.
        p.clips.eraseIf([&](const Clip& c) {
            return tracks.contains(c.trackID) && c.start >= cut.start - kTolerance && c.end() <= cut.end + kTolerance;
        });
        p.clips.mutateWhere([&](const Clip& c) { return tracks.contains(c.trackID) && c.start >= cut.end - kTolerance; },
                            [&](Clip& c) { c.start -= cut.end - cut.start; });
    }
}

}  // namespace

// Works in two passes: it first collects the pauses of each usable shot as timeline spans,
// changing nothing, then wraps them all in a single edit. Shots without speech are left whole
// rather than cut away.
Outcome LocalSpeech::plan(const Project& project, const std::optional<std::set<Uuid>>& only,
                          const TranscriptOf& transcript) {
    const auto main = mainVideoTrack(project, [](const Clip& c) { return c.kind == ClipKind::video; });
    if (!main) return Outcome::saying("There are no video shots on the timeline.");
    if (project.isLocked(*main)) return Outcome::saying("The main video track is locked, so nothing was changed.");

    std::vector<Clip> shots;
    for (const auto& c : project.clips)
        if (c.trackID == *main && c.kind == ClipKind::video && (!only || only->contains(c.id))) shots.push_back(c);
    std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });

    int talking = 0, waiting = 0;
    std::vector<Cut> cuts;
    for (const auto& shot : shots) {
        if (!shot.assetID) continue;
        const auto heard = transcript(*shot.assetID);
        // Counted apart from silence, so that the message can ask for another try instead of
        // claiming that nobody talks.
        if (!heard) {
            ++waiting;
            continue;
        }
        // The mapping below is a plain offset, which holds only where the file plays forwards at
        // normal speed; other shots are passed over.
        if (std::abs(shot.speed - 1) >= kSpeedTolerance || shot.reversed.value_or(false) || shot.reversedFrom) continue;
        const double s = shot.sourceStart, e = s + shot.duration;
        std::vector<Cut> keep;
        for (const auto& span : heard->speech(kSpeechGap)) {
            if (!(span.end > s && span.start < e)) continue;
            // The speech is widened by a breath on each side, held to the part of the file the
            // shot plays. Ranges that then touch are merged, so the gaps between kept ranges stay
            // positive.
            const Cut range{std::max(s, span.start - kLeadIn), std::min(span.end + kTail, e)};
            if (!keep.empty() && range.start <= keep.back().end)
                keep.back().end = std::max(keep.back().end, range.end);
            else
                keep.push_back(range);
        }
        if (keep.empty()) continue;
        ++talking;
        auto timeline = [&](double t) { return t - s + shot.start; };
        double running = s;
        for (const auto& k : keep) {
            // Between two passages the lead-in and tail come off first, so words must lie at least
            // 0.2 + 0.12 + 0.3 = 0.62 seconds apart for a cut. Passages at 12 to 14 and 15 to 17
            // keep 11.88 to 14.2 and 14.88 to 17.2, and the 0.68 seconds between them go.
            if (k.start - running >= kShortestPause) cuts.push_back({timeline(running), timeline(k.start)});
            running = k.end;
        }
        // The silence after the last passage follows the same rule; the silence before the first
        // was handled by starting `running` at the shot's own start.
        if (e - running >= kShortestPause) cuts.push_back({timeline(running), timeline(e)});
    }
    if (talking == 0) {
        if (waiting > 0) return Outcome::saying("Quillframe is still listening to your clips. Try again in a moment.");
        return Outcome::saying(std::string("Nobody talks in ") + (only ? "those clips" : "the edit") +
                               ", so there were no pauses to cut.");
    }
    if (cuts.empty()) return Outcome::saying("The talking is already tight: no pauses long enough to cut.");

    double total = 0;
    for (const auto& c : cuts) total += c.end - c.start;
    // The spans were collected in shot order, and cutPauses needs them latest first.
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start > b.start; });

    // Tracks that hold a partner of a main-track clip are cut too, so sound stays in step with its
    // picture. They are cut as whole tracks: an unlinked clip on one of them is split and moved as
    // well.
    std::set<Uuid> links;
    for (const auto& c : project.clips)
        if (c.trackID == *main && c.linkID) links.insert(*c.linkID);
    std::set<Uuid> tracks{*main};
    for (const auto& c : project.clips)
        if (c.trackID != *main && c.linkID && links.contains(*c.linkID)) tracks.insert(c.trackID);
    std::erase_if(tracks, [&](const Uuid& t) { return project.isLocked(t); });

    const int count = int(cuts.size());
    return planned(project,
                   {MagicEdit::change(shots.front().id, "Cut pauses",
                                      [cuts, tracks](Project& p) { cutPauses(p, cuts, tracks); })},
                   format("Cut %d pause%s (%.1f seconds) from %d shot%s with talking.", count, count == 1 ? "" : "s",
                          total, talking, talking == 1 ? "" : "s"));
}

// With the whole edit as target this gives one shot: the first for "start", the last for anything
// else. Otherwise it gives the shots matched by file or clip id, in timeline order. Stills count
// as shots here, and edge sorts them out.
std::vector<Clip> LocalSpeech::edgeShots(const Ask& ask, const Project& project) {
    const auto main = mainVideoTrack(project, [](const Clip& c) { return c.kind == ClipKind::video; });
    if (!main) return {};
    std::vector<Clip> shots;
    for (const auto& c : project.clips)
        if (c.trackID == *main && isPicture(c)) shots.push_back(c);
    std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    if (shots.empty()) return {};
    if (ask.target.kind == AskTarget::Kind::edit) return {ask.value == "start" ? shots.front() : shots.back()};
    std::vector<Clip> out;
    for (const Clip& c : shots) {
        const bool file = c.assetID && std::find(ask.target.files.begin(), ask.target.files.end(), *c.assetID) !=
                                           ask.target.files.end();
        const bool clip = std::find(ask.target.clips.begin(), ask.target.clips.end(), c.id) != ask.target.clips.end();
        // `except` turns the choice round: with it set, a shot goes in when neither its file nor
        // its id was named.
        if ((file || clip) != ask.target.except) out.push_back(c);
    }
    return out;
}

// Puts each shot in exactly one of four lists: trimmed, silent, already tight or unheard. As there
// is at least one shot, the note always has something to say, and an edit is planned only if some
// shot got a new length.
Outcome LocalSpeech::edge(const Ask& ask, const Project& project, const TranscriptOf& transcript) {
    const bool head = ask.value == "start";
    const std::vector<Clip> shots = edgeShots(ask, project);
    if (shots.empty()) return Outcome::saying("There's no shot on the timeline to trim at its talking.");
    std::map<Uuid, double> lengths, heads;
    std::vector<std::string> trimmed, silent, already, unheard;
    double cut = 0;
    for (const Clip& shot : shots) {
        const std::string name = project.name(shot);
        if (shot.kind != ClipKind::video || !shot.assetID || project.isLocked(shot.trackID)) {
            silent.push_back(name);
            continue;
        }
        // Turning away speeds of zero or less here also keeps the division by speed below valid.
        if (shot.reversed.value_or(false) || shot.reversedFrom || shot.freeze.value_or(false) || shot.speed <= 0) {
            unheard.push_back(name);
            continue;
        }
        const auto heard = transcript(*shot.assetID);
        if (!heard) {
            unheard.push_back(name);
            continue;
        }
        // The shot uses up duration times speed of its file: 4 seconds on the timeline at double
        // speed play 8 seconds of source. The new length is divided by the speed again to get back
        // to timeline seconds.
        const double s = shot.sourceStart, e = s + shot.duration * shot.speed;
        std::optional<double> first, last;
        for (const auto& span : heard->speech(kSpeechGap)) {
            if (!(span.end > s && span.start < e)) continue;
            if (!first) first = span.start;
            last = span.end;
        }
        if (!first) {
            silent.push_back(name);
            continue;
        }
        // A breath kept before the first words and after the last, as the pauses cut keeps.
        const double from = head ? std::max(s, *first - kLeadIn) : s;
        const double to = head ? e : std::min(e, *last + kTail);
        const double length = (to - from) / shot.speed;
        // A gain of less than one frame is not worth an edit. Taking the frame rate as at least 1
        // keeps the division valid for a project whose rate is zero.
        if (shot.duration - length < 1.0 / std::max(1.0, project.fps)) {
            already.push_back(name);
            continue;
        }
        lengths[shot.id] = length;
        cut += shot.duration - length;
        trimmed.push_back(name + " (" + format("%.1f", shot.duration) + "s to " + format("%.1f", length) + "s)");
    }
    // Whether the trim carried any other clip, said only when it did.
    Project after = project;
    LocalPointed::Steps::clipLength(after, lengths, head);
    bool moved = false;
    for (const Clip& c : project.clips)
        if (const auto now = after.clip(c.id); now && !lengths.contains(c.id) && std::abs(now->start - c.start) > kTolerance)
            moved = true;
    std::vector<std::string> said;
    if (!trimmed.empty())
        said.push_back(std::string(head ? "Cut the start of " : "Cut the end of ") + joined(trimmed, ", ") +
                       (head ? " so it starts as the talking does" : " so it ends as the talking does") +
                       (trimmed.size() == 1 ? "" : ", each") +
                       (moved ? "; the clips after moved up " + format("%.1f", cut) + " seconds" : ""));
    if (!already.empty())
        said.push_back(joined(already, ", ") + (head ? " already starts" : " already ends") + " as the talking does");
    if (!silent.empty()) said.push_back("no one is heard talking in " + joined(silent, ", ") + ", so it was left as it was");
    if (!unheard.empty())
        said.push_back("Local couldn't hear where the talking is in " + joined(unheard, ", ") + ", so it was left as it was");
    for (std::string& part : said) part = capitalised(part);
    const std::string note = joined(said, ". ") + ".";
    // Without a new length there is nothing to edit, but the note still tells why each shot stayed
    // as it was.
    if (lengths.empty()) return Outcome::saying(note);
    return planned(project,
                   {MagicEdit::change(shots.front().id, head ? "Start at the talking" : "End at the talking",
                                      [lengths, head](Project& p) { LocalPointed::Steps::clipLength(p, lengths, head); })},
                   note);
}

namespace {

// Words heard in any talk, which tell no one stretch of it from another.
bool littleWord(const std::string& w) {
    // Matching is exact, so entries must be in lower case, and forms with and without the
    // apostrophe are listed separately ("don't", "dont"). The set is built once, on the first
    // call.
    static const std::set<std::string> little{
        "the", "a", "an", "her", "his", "their", "my", "our", "your", "its", "it's", "this", "that", "these", "those",
        "some", "how", "what", "why", "when", "where", "who", "you", "they", "them", "we", "us", "he", "she", "him",
        "i", "me", "and", "or", "but", "are", "was", "were", "is", "be", "been", "am", "for", "with", "to", "of", "in",
        "on", "at", "by", "it", "if", "there", "here", "have", "has", "had", "just", "all", "out", "up", "get", "got",
        "about", "whether", "so", "do", "does", "did", "not", "no", "yes", "can", "will", "would", "should", "could",
        "going", "gonna", "something", "things", "thing", "one", "very", "really", "too", "then", "than", "as",
        "from", "into", "over", "like", "oh", "ok", "okay", "well", "now", "s", "t", "let's", "lets", "i'm", "im",
        "we're", "you're", "they're", "don't", "dont", "isn't", "it'll", "we'll", "that's", "thats"};
    return little.contains(w);
}

// "Costumes" and "costume", "calling" and "calls": one word with its ending taken off.
std::string_view rootOf(std::string_view w) {
    // Only the first ending that fits comes off, and at least three letters must stay, so "sing"
    // is left alone. "es" has to come before "s": "costumes" then gives "costum", as "costume"
    // does by losing its "e". The result is a view into the argument, which must outlive it.
    for (const std::string_view end : {"ing", "ed", "es", "s", "e", "y"})
        if (w.size() >= end.size() + 3 && w.ends_with(end)) return w.substr(0, w.size() - end.size());
    return w;
}

// A letter swapped for another makes another word as often as not ("weather", "heather"):
// only two letters the wrong way round, one left out or one too many are the word.
bool oneLetterOff(const std::string& a, const std::string& b) {
    // In short words one letter changes too much, so both must have five or more.
    if (a.size() < 5 || b.size() < 5) return false;
    const auto how = ask_words::oneLetterFrom(a, b);
    return how && *how != 2;
}

bool sameWord(const std::string& asked, const std::string& heard) {
    if (asked == heard) return true;
    if (asked.size() >= 3 && heard.size() >= 3 && rootOf(asked) == rootOf(heard)) return true;
    return oneLetterOff(asked, heard);
}

// One sentence of a shot, told apart from the next by a pause or a sentence's end mark.
struct Said {
    // Times are in the file's seconds, as in the transcript. `text` is for the note, `words` for
    // matching.
    double start = 0, end = 0;
    std::string text;
    std::vector<std::string> words;
};

// Words this much apart or more lie in two sentences; words closer run on in one.
constexpr double kSentencePause = LocalSpeech::kSpeechGap;

std::vector<Said> saidIn(const Transcript& heard, double from, double to) {
    Transcript within;
    // A word must lie wholly inside the range to count, so one cut through by the shot's edge is
    // dropped. Sentences are then built from the remaining words alone, and one that runs past the
    // edge is represented only by the part that plays.
    for (const Transcript::Word& w : heard.words)
        if (w.start >= from - kTolerance && w.end <= to + kTolerance) within.words.push_back(w);
    std::vector<Said> out;
    for (const Transcript::Sentence& sentence : within.sentences(kSentencePause))
        out.push_back({sentence.start, sentence.end, sentence.text, Transcript::tokens(sentence.text)});
    return out;
}

}  // namespace

std::vector<std::string> LocalSpeech::tellingWords(const std::string& said) {
    std::vector<std::string> out;
    // Repeats are dropped, so the size of the result is the number of different words, which
    // `fits` measures against. Talk made only of little words gives an empty list, and cutSaying
    // then declines.
    for (const std::string& w : Transcript::tokens(said))
        if (!littleWord(w) && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    return out;
}

// Each asked word counts once at most, however often it is heard, so the result never exceeds the
// number asked.
int LocalSpeech::heardOf(const std::vector<std::string>& asked, const std::vector<std::string>& heard) {
    int held = 0;
    for (const std::string& a : asked)
        if (std::any_of(heard.begin(), heard.end(), [&](const std::string& h) { return sameWord(a, h); })) ++held;
    return held;
}

bool LocalSpeech::fits(int held, std::size_t asked) {
    if (asked == 0 || held <= 0) return false;
    // The words that may be missing: none of one, one of two to four, a third rounded down of
    // more. So 4 asked need 3, 5 need 4 and 9 need 6.
    const std::size_t missing = asked <= 1 ? 0 : asked <= 4 ? 1 : asked / 3;
    return std::size_t(held) + missing >= asked;
}

std::vector<Clip> LocalSpeech::sayingShots(const Ask& ask, const Project& project) {
    const auto main = mainVideoTrack(project, [](const Clip& c) { return c.kind == ClipKind::video; });
    if (!main) return {};
    std::vector<Clip> out;
    for (const Clip& c : project.clips) {
        // cutSaying reads the item id of these shots without checking it, so shots without one
        // must stay out.
        if (c.trackID != *main || c.kind != ClipKind::video || !c.assetID) continue;
        const bool file = std::find(ask.target.files.begin(), ask.target.files.end(), *c.assetID) != ask.target.files.end();
        const bool clip = std::find(ask.target.clips.begin(), ask.target.clips.end(), c.id) != ask.target.clips.end();
        if (file || clip || ask.target.kind == AskTarget::Kind::edit) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

// Scores every run of one to three neighbouring sentences in every usable shot, keeps the best and
// any that tie with it, then turns those into timeline spans for cutPauses. If even the best holds
// too few of the asked words, nothing is cut.
Outcome LocalSpeech::cutSaying(const Ask& ask, const Project& project, const TranscriptOf& transcript) {
    const std::vector<std::string> asked = tellingWords(ask.value);
    const std::string told = ask.words.empty() ? "\u201c" + ask.value + "\u201d" : ask.words;
    const std::vector<Clip> shots = sayingShots(ask, project);
    if (shots.empty() || asked.empty())
        return Outcome::saying("Local couldn't find the shot of " + told + ", so nothing was cut.");
    struct Found {
        // Points into `shots`, which doesn't change while these are in use.
        const Clip* shot;
        double from, to;  // in the file's seconds
        std::string words;
    };
    std::vector<Found> best;
    int bestHeld = 0;
    std::size_t bestRun = 0, bestSpread = 0;
    std::vector<std::string> unheard;
    for (const Clip& shot : shots) {
        if (project.isLocked(shot.trackID) || shot.speed <= 0 || shot.reversed.value_or(false) || shot.reversedFrom ||
            shot.freeze.value_or(false))
            continue;
        const auto heard = transcript(*shot.assetID);
        if (!heard) {
            unheard.push_back(project.name(shot));
            continue;
        }
        const double s = shot.sourceStart, e = s + shot.duration * shot.speed;
        const std::vector<Said> said = saidIn(*heard, s, e);
        for (std::size_t run = 1; run <= 3; ++run)
            for (std::size_t i = 0; i + run <= said.size(); ++i) {
                std::vector<std::string> words;
                std::string text;
                for (std::size_t k = i; k < i + run; ++k) {
                    words.insert(words.end(), said[k].words.begin(), said[k].words.end());
                    text += (text.empty() ? "" : " ") + said[k].text;
                }
                const int held = heardOf(asked, words);
                // Held as much, the words said closest together: "see you tomorrow" before "see the
                // dry and tomorrow".
                std::size_t spread = 0;
                {
                    // Distance between the first and last matching word: "see you tomorrow" gives
                    // 2 when "see" and "tomorrow" are asked, "see the dry and tomorrow" gives 4.
                    std::optional<std::size_t> lo, hi;
                    for (std::size_t k = 0; k < words.size(); ++k)
                        if (heardOf(asked, {words[k]}) > 0) {
                            if (!lo) lo = k;
                            hi = k;
                        }
                    if (lo) spread = *hi - *lo;
                }
                // More words held wins, then the shorter run, then the smaller spread. A run that
                // gets past this is at least as good as the best so far: a better one clears the
                // list, an equal one joins it.
                if (held < bestHeld || held == 0 || (held == bestHeld && run > bestRun) ||
                    (held == bestHeld && run == bestRun && spread > bestSpread))
                    continue;
                if (held > bestHeld || run < bestRun || spread < bestSpread) best.clear();
                bestHeld = held;
                bestRun = run;
                bestSpread = spread;
                // From the middle of the pause before to the middle of the pause after, so the
                // sentences either side meet across a pause as long as the two were on average.
                // With no words before it in the shot, the cut takes as much after it as it takes
                // before it where words follow, and the other way round; alone, the whole shot.
                const double first = said[i].start, last = said[i + run - 1].end;
                const std::optional<double> lead =
                    i == 0 ? std::nullopt : std::optional((first - said[i - 1].end) / 2);
                const std::optional<double> tail =
                    i + run == said.size() ? std::nullopt : std::optional((said[i + run].start - last) / 2);
                // If the sentence before ends at 3.0, the run lasts from 3.6 to 5.0 and the next
                // starts at 5.4, the cut goes from 3.3 to 5.2 and leaves a pause of 0.5 seconds.
                // As the first sentence of its shot, the run would be cut from 3.4, the same 0.2
                // as after it.
                const double from = lead ? first - *lead : tail ? std::max(s, first - *tail) : s;
                const double to = tail ? last + *tail : lead ? std::min(e, last + *lead) : e;
                // Equal runs can share a sentence, as the first and second do with the second and
                // third. The earlier one is kept, or the same seconds would be cut and counted
                // twice.
                if (!best.empty() && best.back().shot == &shot && from < best.back().to) continue;
                best.push_back({&shot, from, to, text});
            }
    }
    if (best.empty() || !fits(bestHeld, asked.size())) {
        // An unheard shot may be the one that holds the words, so this is said before claiming
        // they weren't heard.
        if (!unheard.empty())
            return Outcome::saying("Local hasn't heard what is said in " + joined(unheard, " and ") +
                                   " yet, so nothing was cut; ask again in a moment.");
        return Outcome::saying("Local didn't hear " + told + " in " + project.name(shots.front()) +
                               (shots.size() > 1 ? " or the other talking shots" : "") +
                               ", so nothing was cut: which part should go, in seconds?");
    }
    std::vector<Cut> cuts;
    std::vector<std::string> words;
    double total = 0;
    for (const Found& f : best) {
        const Clip& shot = *f.shot;
        // Undoes the speed: in a shot at 20 that plays from 10 at double speed, second 14 of the
        // file falls at 22 on the timeline.
        const auto timeline = [&](double t) { return shot.start + (t - shot.sourceStart) / shot.speed; };
        cuts.push_back({timeline(f.from), timeline(f.to)});
        total += (f.to - f.from) / shot.speed;
        words.push_back("\u201c" + f.words + "\u201d");
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start > b.start; });
    const Clip& shot = *best.front().shot;
    std::set<Uuid> tracks{shot.trackID};
    for (const Clip& c : project.clips)
        if (c.linkID && shot.linkID && *c.linkID == *shot.linkID && !project.isLocked(c.trackID)) tracks.insert(c.trackID);
    // Every clip after the cut on those tracks moves up with it, whosever it is.
    const double wasEnd = shot.end();
    bool after = false;
    for (const Clip& c : project.clips)
        if (tracks.contains(c.trackID) && c.start >= wasEnd - kTolerance) after = true;
    const std::string name = project.name(shot);
    // A single span that reaches both edges of the shot makes cutPauses remove the clip
    // altogether, so the note is worded for that.
    const bool whole = cuts.size() == 1 && cuts.front().start <= shot.start + kTolerance &&
                       cuts.front().end >= wasEnd - kTolerance;
    std::string note = whole ? format("%s is all %s, so the whole shot was taken out (%.1f seconds)",
                                      name.c_str(), joined(words, " and ").c_str(), total)
                             : format("Cut %s out of %s at the pauses around it (%.1f seconds)",
                                      joined(words, " and ").c_str(), name.c_str(), total);
    note += after ? "; the clips after it moved up." : ".";
    return planned(project,
                   {MagicEdit::change(shot.id, "Cut what is said",
                                      [cuts, tracks](Project& p) { cutPauses(p, cuts, tracks); })},
                   note);
}

}  // namespace qf
