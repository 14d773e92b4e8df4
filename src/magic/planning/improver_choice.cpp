// The improver's shot choice and timing: media named in the request,
// repeats, weak shots, the planned length of each shot, the music and the
// cut times. Fills the run state; makes no edit.

#include <algorithm>
#include <cmath>

#include "magic/local/music_bed.h"
#include "magic/planning/improver_run.h"
#include "model/edit_constants.h"
#include "platform/core/counted.h"

namespace qf {

namespace {

constexpr double kMusicBedShortest = 8;
constexpr double kRepeatShare = 0.5;
constexpr double kShortestPlanned = 0.8;
constexpr int kGrowPasses = 6;
constexpr double kLongestPhoto = 3600;
// A still held longer than this when an edit is lengthened is said in the note.
constexpr double kLongStill = 8;
constexpr double kBeatSlack = 0.000001;

// Moves the clips matching `out` from `from` to the end of `to`, in order.
template <class Pred>
void moveOut(std::vector<Clip>& from, std::vector<Clip>& to, Pred out) {
    std::vector<Clip> stay;
    for (Clip& c : from) (out(c) ? to : stay).push_back(c);
    from = std::move(stay);
}

long mod4(long k) { return ((k % 4) + 4) % 4; }

}  // namespace

void ImproverRun::chooseNamed() {
    kept = shots;
    const LocalRecipe& r = recipe();
    if (!r.keepOnly.empty()) moveOut(kept, removed, [&](const Clip& c) { return !r.keepOnly.contains(*c.assetID); });
    if (!r.takeOut.empty()) moveOut(kept, removed, [&](const Clip& c) { return r.takeOut.contains(*c.assetID); });
    namedCount = long(removed.size());
}

void ImproverRun::chooseRepeats() {
    if (focused) return;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::size_t j = i + 1;
        while (j < kept.size()) {
            const Clip& a = kept[i];
            const Clip& b = kept[j];
            if (!a.assetID || !b.assetID || *a.assetID != *b.assetID || a.kind != b.kind) {
                ++j;
                continue;
            }
            bool repeats = a.kind == ClipKind::image;
            if (!repeats) {
                const auto ra = ctx.sourceRange(a), rb = ctx.sourceRange(b);
                const double overlap = std::max(0.0, std::min(ra.upper, rb.upper) - std::max(ra.lower, rb.lower));
                const double shorter = std::max(0.01, std::min(ra.upper - ra.lower, rb.upper - rb.lower));
                repeats = overlap / shorter > kRepeatShare;
            }
            if (!repeats) {
                ++j;
                continue;
            }
            if (ctx.shotScore(a) < ctx.shotScore(b)) {
                removed.push_back(a);
                kept[i] = b;
            } else {
                removed.push_back(b);
            }
            kept.erase(kept.begin() + long(j));
        }
    }
    repeatCount = long(removed.size()) - namedCount;
}

void ImproverRun::chooseWeak() {
    if (kept.size() < 5 || focused) return;
    std::vector<double> scores;
    for (const Clip& c : kept) scores.push_back(ctx.shotScore(c));
    const double threshold = AutoPlanner::percentile(scores, 0.15) - 0.05;
    std::vector<std::size_t> weak;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (scores[i] < threshold && !talks(kept[i])) weak.push_back(i);
    std::stable_sort(weak.begin(), weak.end(), [&](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
    const std::size_t n = std::min({weak.size(), kept.size() / 4, kept.size() - 4});
    std::set<Uuid> out;
    for (std::size_t k = 0; k < n; ++k) out.insert(kept[weak[k]].id);
    for (const Clip& c : kept)
        if (out.contains(c.id)) weakNames.push_back(project().name(c));
    moveOut(kept, removed, [&](const Clip& c) { return out.contains(c.id); });
}

void ImproverRun::planLengths() {
    for (const Clip& c : kept) ctx.lengths.emplace(c.id, ctx.paced(c));
    lengthened = false;
    if (recipe().seconds) {
        const double t = *recipe().seconds;
        auto pacedSum = [&] {
            double p = 0;
            for (const Clip& c : kept) p += ctx.paced(c);
            return p;
        };
        double p = pacedSum();
        while (t < 0.6 * p && kept.size() >= 3) {
            // A talking shot is never the one to go.
            std::optional<std::size_t> weakest;
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (!talks(kept[i]) && (!weakest || ctx.shotScore(kept[i]) < ctx.shotScore(kept[*weakest]))) weakest = i;
            if (!weakest) break;
            // Which shot went is said in the note, as for any weak shot taken out.
            weakNames.push_back(project().name(kept[*weakest]));
            removed.push_back(kept[*weakest]);
            kept.erase(kept.begin() + long(*weakest));
            p = pacedSum();
        }
        double d = 0;
        for (const Clip& c : kept) d += c.duration;
        if (p >= t) {
            for (const Clip& c : kept) ctx.lengths[c.id] = std::max(t * ctx.paced(c) / std::max(p, 0.01), kShortestPlanned);
        } else if (t <= d) {
            const double f = (t - p) / std::max(0.01, d - p);
            for (const Clip& c : kept) ctx.lengths[c.id] = ctx.paced(c) + f * (c.duration - ctx.paced(c));
        } else {
            for (const Clip& c : kept) ctx.lengths[c.id] = c.duration;
            double remaining = t - d;
            for (int pass = 0; pass < kGrowPasses && remaining > 0.05; ++pass) {
                std::vector<const Clip*> growable;
                for (const Clip& c : kept)
                    if (ctx.fileLength(c) - ctx.lengths[c.id] > 0.05) growable.push_back(&c);
                if (growable.empty()) break;
                const double share = remaining / double(growable.size());
                for (const Clip* c : growable) {
                    const double grow = std::min(share, ctx.fileLength(*c) - ctx.lengths[c->id]);
                    ctx.lengths[c->id] += grow;
                    remaining -= grow;
                }
            }
            // Lengthened only when some shot grows: footage already used up
            // to its ends leaves the edit as it is.
            lengthened = std::any_of(kept.begin(), kept.end(),
                                     [&](const Clip& c) { return ctx.lengths[c.id] > c.duration + 0.5 / fps(); });
            if (remaining > 0.5)
                notes.push_back("it can't be " + counted(long(t), "second", "seconds") +
                                " long: all the footage in your shots only adds up to about " +
                                std::to_string(long(std::round(t - remaining))));
            // A photo can be held as long as asked, so it takes what the movies have no footage
            // for: how long it now stays up is said, since nobody asked for a long still.
            const bool moviesUsedUp = std::none_of(kept.begin(), kept.end(), [&](const Clip& c) {
                return c.kind != ClipKind::image && ctx.fileLength(c) - ctx.lengths[c.id] > 0.05;
            });
            const bool movies = std::any_of(kept.begin(), kept.end(), [](const Clip& c) { return c.kind != ClipKind::image; });
            for (const Clip& c : kept)
                if (movies && moviesUsedUp && c.kind == ClipKind::image &&
                    ctx.lengths[c.id] > std::max(c.duration + 1, kLongStill))
                    notes.push_back("the other shots have no more footage, so " + project().name(c) +
                                    " is held for " + counted(std::lround(ctx.lengths[c.id]), "second", "seconds"));
        }
    }
    weakCount = long(removed.size()) - namedCount - repeatCount;
}

void ImproverRun::chooseMusic() {
    for (const Clip& c : project().clips) {
        if (c.kind != ClipKind::audio || c.linkID) continue;
        const auto asset = project().asset(c.assetID);
        if (!asset || asset->kind != MediaKind::audio || asset->duration < kMusicBedShortest) continue;
        if (!musicBed || c.duration > musicBed->duration) musicBed = c;
    }
    switch (recipe().music) {
    case LocalRecipe::Music::off: break;
    case LocalRecipe::Music::unchanged:
        // Cuts to the beat with no song in the edit take the one offered.
        if (musicBed || !recipe().beat || !newSong || !music) {
            cutMusic = musicBed;
            break;
        }
        [[fallthrough]];
    case LocalRecipe::Music::add:
        if (musicBed) {
            cutMusic = musicBed;
        } else if (newSong && music) {
            double downbeat = 0;
            for (std::size_t i = 0; i < music->beats.size(); ++i)
                if (mod4(long(i) - music->barPhase) == 0) {
                    downbeat = music->beats[i];
                    break;
                }
            Clip song;
            song.kind = ClipKind::audio;
            song.assetID = newSong->id;
            song.start = editStart;
            song.sourceStart = downbeat;
            song.duration = std::max(1.0, newSong->duration - downbeat);
            addedSong = song;
            cutMusic = addedSong;
        } else {
            notes.push_back("there's no music in your Media to add");
        }
        break;
    }
    // Music asked for on its own goes under the shots as they are; cutting to
    // the beat asks for the cuts to move.
    timingKept = focused && !recipe().seconds && recipe().pace == LocalRecipe::Pace::unchanged && !recipe().beat;
}

void ImproverRun::layCuts() {
    cuts = {editStart};
    beatGrid.clear();
    cutLengths.clear();
    // A request that asks only for some changes moves its cuts onto the beat
    // only when it asks for that: a length or a pace asked beside a song is
    // met with the shots' own lengths.
    beatLayout = !timingKept && cutMusic && music && music->beats.size() >= 9 && (!focused || recipe().beat);
    // A length asked for is where the edit ends: on that frame, or the last one before it, never
    // a frame past it.
    const auto asked = [&]() -> std::optional<double> {
        if (!recipe().seconds) return std::nullopt;
        return std::floor((editStart + *recipe().seconds) * fps() + 1e-6) / fps();
    }();
    if (!beatLayout) {
        // Each cut lies on the frame nearest the lengths wanted so far, so the frames the
        // shots gain or lose to their rounding never add up along the edit.
        double wantedEnd = editStart;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            wantedEnd += ctx.wanted(kept[i]);
            double cut = roundToFrame(wantedEnd, fps());
            if (asked && i + 1 == kept.size()) cut = std::min(cut, *asked);
            cut = std::max(cut, cuts.back() + 1 / fps());
            cutLengths.push_back(cut - cuts.back());
            cuts.push_back(cut);
        }
    } else {
        const Clip& song = *cutMusic;
        // A song added under an edit longer than it plays again from its
        // first downbeat in whole bars, each play a whole number of frames
        // long, as the music bed lays it: its beats go on under the rest of
        // the edit.
        std::optional<double> period;
        if (addedSong && newSong) {
            const MusicBed::Song bed = MusicBed::from(*newSong, &*music);
            period = roundToFrame(bed.loop.value_or(std::max(0.0, newSong->duration - song.sourceStart)), fps());
            if (!(*period > 0)) period.reset();
        }
        double reach = 0;
        for (const Clip& c : kept) reach += lengthened ? ctx.fileLength(c) : std::max(c.duration, ctx.wanted(c));
        std::vector<double> beatTimes;
        for (int play = 0;; ++play) {
            bool any = false;
            for (double b : music->beats) {
                if (period && (b < song.sourceStart - 1e-9 || b >= song.sourceStart + *period - 1e-9)) continue;
                const double t = song.start + (b - song.sourceStart + play * period.value_or(0)) / std::max(song.speed, 0.01);
                if (t > editStart + 0.2) beatTimes.push_back(t);
                any = true;
            }
            if (!period || !any || song.start + (play - 1) * *period > editStart + reach) break;
        }
        beatGrid = beatTimes;
        const double shortest = music->bpm > 0 ? std::max(0.8, 2 * 60 / music->bpm) : 0.8;
        // Whether a timeline time falls on the first beat of a bar of the song.
        auto barStart = [&](double t, std::size_t position) {
            double source = song.isRamped() ? song.ramp->source(song.sourceStart, t - song.start, song.speed)
                                            : song.sourceStart + (t - song.start) * song.speed;
            if (period && source >= song.sourceStart + *period)
                source = song.sourceStart + std::fmod(source - song.sourceStart, *period);
            long k = long(position);
            if (!music->beats.empty()) {
                k = 0;
                for (std::size_t i = 1; i < music->beats.size(); ++i)
                    if (std::abs(music->beats[i] - source) < std::abs(music->beats[std::size_t(k)] - source)) k = long(i);
            }
            return mod4(k - music->barPhase) == 0;
        };
        // A beat within half a frame after a shot's footage ends is the
        // frame it ends on: a tempo a little off the frame rate would
        // otherwise lose a beat at every shot played to its end.
        const double half = 0.5 / fps();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const Clip& c = kept[i];
            const bool last = i + 1 == kept.size();
            const double prev = cuts.back();
            // A talking shot keeps the stretch chosen for it, so its cut is
            // where that stretch ends; the shots after it are cut on the
            // song's own beats from there, not whole beats on from it.
            if (const auto spoken = talk.find(c.id); spoken != talk.end() && !last) {
                const double length =
                    roundToFrame((spoken->second.end - spoken->second.head) / std::max(0.01, c.speed), fps());
                cutLengths.push_back(length);
                cuts.push_back(prev + length);
                continue;
            }
            const double want = ctx.wanted(c);
            // The last shot makes up for what the beats took from or gave to
            // the shots before it, so the edit comes out at the length asked.
            const double target = last && recipe().seconds ? std::max(prev + kShortestPlanned, editStart + *recipe().seconds)
                                                           : prev + want;
            double longest = c.duration;
            if (lengthened) {
                longest = ctx.fileLength(c);
            } else if (last) {
                if (c.kind == ClipKind::image) longest = kLongestPhoto;
                else if (const auto limit = project().sourceLimit(c))
                    longest = std::max((*limit - c.sourceStart) / std::max(c.speed, 0.01), c.duration);
            }
            std::vector<std::pair<double, std::size_t>> candidates;  // time, position among the beat times
            for (std::size_t k = 0; k < beatTimes.size(); ++k)
                if (beatTimes[k] >= prev + shortest - kBeatSlack && beatTimes[k] <= prev + longest + half)
                    candidates.emplace_back(beatTimes[k], k);
            auto nearest = [&](bool barsOnly) -> std::optional<double> {
                std::optional<double> best;
                for (const auto& [t, k] : candidates) {
                    if (barsOnly && !barStart(t, k)) continue;
                    if (!best || std::abs(t - target) < std::abs(*best - target)) best = t;
                }
                return best;
            };
            double cut = target;
            if (!last) {
                if (auto n = nearest(false)) cut = *n;
            } else if (auto bar = nearest(true)) {
                cut = *bar;
            } else if (auto any = nearest(false)) {
                cut = *any;
            } else {
                cut = prev + std::min(target - prev, longest);
            }
            if (last && asked) cut = std::min(cut, *asked);
            const double length = roundToFrame(std::min(cut - prev, longest), fps());
            cutLengths.push_back(length);
            cuts.push_back(prev + length);
        }
    }
    newEnd = cuts.back();
}

}  // namespace qf
