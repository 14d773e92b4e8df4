// The improver's edits: frame shape, removals, retiming of the kept shots,
// the other video tracks, the music, one look and exposure.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "magic/local/local_follow.h"
#include "magic/local/local_support.h"
#include "magic/planning/improver_run.h"
#include "magic/planning/window_scan.h"
#include "model/edit_constants.h"

namespace qf {

namespace {

constexpr double kRetimeStep = 0.1;
constexpr double kMovePenalty = 0.01;  // worth lost per second a stretch moves in its media
constexpr double kOverhangSlack = 0.2;

std::string capitalized(std::string_view raw) {
    std::string s(raw);
    if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// A copy of the clip at a new place and length, on the frame grid.
Clip replaced(const Clip& c, double start, double length, double sourceStart, double fps) {
    Clip out = c;
    out.start = roundToFrame(start, fps);
    out.duration = roundToFrame(length, fps);
    if (c.kind != ClipKind::image) out.sourceStart = sourceStart;
    out.fadeIn = std::clamp(out.fadeIn, 0.0, out.duration);
    out.fadeOut = std::clamp(out.fadeOut, 0.0, out.duration - out.fadeIn);
    return out;
}

bool overlapsSpan(const Clip& c, double start, double end) { return c.start < end && start < c.start + c.duration; }

// The source start of a retimed shot: the best stretch of its media for the
// new length, a little loath to move far from where the shot was.
double retimedSource(const ImproverContext& ctx, const Clip& shot, double length) {
    const auto asset = ctx.project.asset(shot.assetID);
    auto it = shot.assetID ? ctx.analyses.find(*shot.assetID) : ctx.analyses.end();
    if (shot.kind != ClipKind::video || !asset || it == ctx.analyses.end()) return shot.sourceStart;
    const double need = length * shot.speed;
    const double end = asset->duration + 0.000001;
    std::optional<std::pair<double, double>> best;  // start, worth
    if (need <= end) {
        std::vector<double> times, scores;
        for (const auto& s : it->second.samples) {
            times.push_back(s.time);
            scores.push_back(ctx.scorer(s));
        }
        WindowScan scan(times, scores);
        for (long i = 0;; ++i) {
            const double start = double(i) * kRetimeStep;
            if (start + need > end) break;
            const auto rating = scan.next(start, start + need);
            if (!rating) continue;
            const double worth = rating->value - kMovePenalty * std::abs(start - shot.sourceStart);
            if (!best || worth > best->second) best = std::make_pair(start, worth);
        }
    }
    if (best) return best->first;
    return std::min(shot.sourceStart, std::max(0.0, asset->duration - need));
}

}  // namespace

void ImproverRun::keepWordsWhole() {
    const auto& spoken = recipe().spoken;
    // Shots whose timing is kept keep the cuts they have.
    if (spoken.empty() || timingKept) return;
    const double half = 0.5 / fps();
    bool moved = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Clip& shot = kept[i];
        if (const auto cut = talk.find(shot.id); cut != talk.end()) {
            // A talking shot keeps the stretch chosen for it, whatever the beat.
            sourceHeads[shot.id] = cut->second.head;
            const double rounded = roundToFrame((cut->second.end - cut->second.head) / std::max(0.01, shot.speed), fps());
            if (std::abs(rounded - cutLengths[i]) > 1e-9) {
                cutLengths[i] = rounded;
                moved = true;
            }
            continue;
        }
        if (shot.kind != ClipKind::video || !shot.assetID || shot.isRamped()) continue;
        const auto words = spoken.find(*shot.assetID);
        if (words == spoken.end() || words->second.empty()) continue;
        const double speed = std::max(0.01, shot.speed);
        double length = cutLengths[i];
        double head = shot.sourceStart, lo = shot.sourceStart, hi = shot.sourceStart + shot.duration * speed;
        if (lengthened) {
            head = retimedSource(ctx, shot, length);
            lo = 0;
            hi = ctx.fileLength(shot) * speed;
        } else if (shot.kind == ClipKind::video && length < shot.duration - half) {
            head = ctx.best(shot, length).sourceStart;
        }
        const auto stretch = betweenWords(head, head + length * speed, lo, hi, words->second, 1.0 / fps());
        if (stretch) {
            // On the frame grid the edit snaps to, on a side outside the words.
            const auto inside = [&words](double t) {
                return std::any_of(words->second.begin(), words->second.end(),
                                   [t](const auto& w) { return w.first + 1e-6 < t && t < w.second - 1e-6; });
            };
            const auto onGrid = [&](double t, double origin) {
                const double frames = (t - origin) / speed * fps();
                const double down = origin + std::floor(frames + 1e-6) / fps() * speed;
                const double up = origin + std::ceil(frames - 1e-6) / fps() * speed;
                if (!inside(down) && (inside(up) || t - down <= up - t)) return down;
                return inside(up) ? down : up;
            };
            head = lengthened ? stretch->first : onGrid(stretch->first, shot.sourceStart);
            length = (onGrid(stretch->second, head) - head) / speed;
        } else if (!lengthened) {
            // No stretch between words: the shot stays as it was cut.
            head = shot.sourceStart;
            length = shot.duration;
        } else {
            continue;
        }
        sourceHeads[shot.id] = head;
        const double rounded = roundToFrame(length, fps());
        if (std::abs(rounded - cutLengths[i]) > 1e-9) {
            cutLengths[i] = rounded;
            moved = true;
        }
    }
    if (!moved) return;
    // The shots follow one another again at their new lengths.
    cuts = {editStart};
    for (double length : cutLengths) cuts.push_back(cuts.back() + length);
    newEnd = cuts.back();
}

void ImproverRun::editFrame() {
    const auto frame = recipe().frame;
    if (frame == LocalRecipe::Frame::unchanged) return;
    const int width = frame == LocalRecipe::Frame::vertical ? 1080 : frame == LocalRecipe::Frame::horizontal ? 1920 : 1080;
    const int height = frame == LocalRecipe::Frame::vertical ? 1920 : 1080;
    if (project().width == width && project().height == height) return;
    edits.push_back(MagicEdit::change(std::nullopt, capitalized(LocalRecipe::rawValue(frame)), [width, height](Project& p) {
        p.width = width;
        p.height = height;
        p.settingsLocked = true;
    }));
}

void ImproverRun::editRemovals() {
    for (const Clip& c : removed) edits.push_back(MagicEdit::remove(idsOf(c), false));
}

void ImproverRun::editRetiming() {
    const double half = 0.5 / fps();
    if (lengthened) {
        // Every shot that changes is taken off and placed again at its new
        // place and length; one that stays as it is is left alone.
        std::vector<double> heads;
        std::vector<bool> changes;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const Clip& shot = kept[i];
            const auto moved = sourceHeads.find(shot.id);
            heads.push_back(moved != sourceHeads.end() ? moved->second : retimedSource(ctx, shot, cutLengths[i]));
            changes.push_back(std::abs(roundToFrame(cuts[i], fps()) - shot.start) > half ||
                              std::abs(cutLengths[i] - shot.duration) > half ||
                              (shot.kind != ClipKind::image && std::abs(heads[i] - shot.sourceStart) > 1e-6));
        }
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (changes[i]) edits.push_back(MagicEdit::remove(idsOf(kept[i]), false));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!changes[i]) continue;
            const Clip& shot = kept[i];
            const double s0 = heads[i];
            // Only what was taken away comes back: a partner on a locked
            // track stays where it is and is not placed a second time.
            const std::vector<Uuid> ids = idsOf(shot);
            std::vector<Clip> placed;
            for (const Clip& c : project().clips) {
                const bool partner = c.id == shot.id || (shot.linkID && c.linkID == shot.linkID);
                if (partner && std::find(ids.begin(), ids.end(), c.id) != ids.end())
                    placed.push_back(replaced(c, cuts[i], cutLengths[i], s0, fps()));
            }
            edits.push_back(MagicEdit::place(placed, shot.assetID));
            // A shot only moved along by another's new length is not itself lengthened.
            if (std::abs(cutLengths[i] - shot.duration) > half) ++retimedCount;
        }
        return;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Clip& shot = kept[i];
        const std::vector<Uuid> ids = idsOf(shot);
        const double length = cutLengths[i];
        double head = shot.start;
        const auto moved = sourceHeads.find(shot.id);
        if (moved != sourceHeads.end() || (shot.kind == ClipKind::video && length < shot.duration - half)) {
            const double source = moved != sourceHeads.end() ? moved->second : ctx.best(shot, length).sourceStart;
            double at = shot.start + (source - shot.sourceStart) / std::max(0.01, shot.speed);
            // A ramped shot reaches that source time through its ramp, not at
            // its middle speed; and its head stays where the new length still
            // fits inside it, so the trims never run over the shots after it.
            if (shot.isRamped())
                at = std::clamp(shot.start + shot.timelineSpan(shot.sourceStart, source), shot.start,
                                std::max(shot.start, shot.end() - length));
            head = roundToFrame(at, fps());
            if (std::abs(head - shot.start) > half) edits.push_back(MagicEdit::trimHead(ids, shot.start, head));
        }
        const double end = roundToFrame(head + length, fps());
        if (std::abs(end - shot.end()) > half) edits.push_back(MagicEdit::trimTail(ids, shot.end(), end));
        // Trimmed at either edge: a shot that loses only its opening is shorter too.
        if (std::abs((end - head) - shot.duration) > half) ++retimedCount;
        const double to = roundToFrame(cuts[i], fps());
        if (std::abs(to - head) > half) edits.push_back(MagicEdit::move(ids, head, to, {}));
    }
}

void ImproverRun::editFollow() {
    Project cut = project();
    for (const MagicEdit& e : edits) e.apply(cut, 1);
    // The song already there follows the shots in editMusic.
    const LocalFollow::Followed f = LocalFollow::follow(project(), cut, LocalFollow::Songs::stay);
    if (f.edits.empty()) return;
    for (const MagicEdit& e : f.edits) e.apply(cut, 1);
    for (const Clip& c : project().clips)
        if (const auto now = cut.clip(c.id); now && (now->start != c.start || now->duration != c.duration))
            followed[c.id] = *now;
    edits.insert(edits.end(), f.edits.begin(), f.edits.end());
}

void ImproverRun::editOtherTracks() {
    const Project& p = project();
    const LocalRecipe& r = recipe();
    auto onOtherTrack = [&](const Clip& c) {
        return c.trackID != shotTrack &&
               std::any_of(p.videoTracks.begin(), p.videoTracks.end(), [&](const Track& t) { return t.id == c.trackID; });
    };
    if (r.clearRest)
        for (const Clip& c : p.clips)
            if (onOtherTrack(c) && !p.isLocked(c.trackID) && !r.keepOnly.contains(c.assetID.value_or(Uuid::random()))) {
                clearedClips.insert(c.id);
                edits.push_back(MagicEdit::remove({c.id}, false));
            }
    if (!focused) {
        std::map<Uuid, std::size_t> position;
        for (std::size_t i = 0; i < p.videoTracks.size(); ++i) position.emplace(p.videoTracks[i].id, i);
        auto positionOf = [&](const Clip& c) {
            auto it = position.find(c.trackID);
            return it == position.end() ? std::size_t(0) : it->second;
        };
        std::vector<Clip> titles;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::text) titles.push_back(c);
        std::stable_sort(titles.begin(), titles.end(),
                         [&](const Clip& a, const Clip& b) { return positionOf(a) < positionOf(b); });
        for (std::size_t i = 0; i < titles.size(); ++i) {
            const Clip& a = titles[i];
            if (clearedClips.contains(a.id)) continue;
            for (std::size_t j = i + 1; j < titles.size(); ++j) {
                const Clip& b = titles[j];
                if (clearedClips.contains(b.id) || b.text.string != a.text.string) continue;
                if (!(b.start < a.start + a.duration && b.start + b.duration > a.start)) continue;
                const auto track = p.track(b.trackID);
                if (track && track->locked) continue;
                clearedClips.insert(b.id);
                edits.push_back(MagicEdit::remove({b.id}, false));
            }
        }
    }
    for (const Clip& was : p.clips) {
        const auto moved = followed.find(was.id);
        const Clip& c = moved == followed.end() ? was : moved->second;
        if (!onOtherTrack(c) || p.isLocked(c.trackID) || clearedClips.contains(c.id)) continue;
        if (c.start >= newEnd - kOverhangSlack) edits.push_back(MagicEdit::remove({c.id}, false));
        else if (c.end() > newEnd) edits.push_back(MagicEdit::trimTail({c.id}, c.end(), newEnd));
    }
}

void ImproverRun::editMusic() {
    const Project& p = project();
    const LocalRecipe& r = recipe();
    // The shots' own sound; a clip on a locked track keeps its level and fades.
    std::vector<Clip> linkedSound;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::audio && c.linkID && !p.isLocked(c.trackID) &&
            std::any_of(kept.begin(), kept.end(), [&](const Clip& k) { return k.linkID == c.linkID; }))
            linkedSound.push_back(c);
    // The song is laid, and the sound around it arranged, on the edit as the
    // edits before leave it.
    const auto applied = [this] {
        Project copy = project();
        for (const MagicEdit& e : edits) e.apply(copy, 1);
        return copy;
    };
    const auto ask = [&](const MediaAsset& song) {
        MusicBed::Ask a;
        a.song = MusicBed::from(song, music ? &*music : nullptr);
        a.start = editStart;
        a.end = newEnd;
        a.level = r.musicQuiet ? MusicBed::Level::quiet : MusicBed::Level::normal;
        a.spoken = r.spoken;
        a.loudness = r.loudness;
        return a;
    };

    const bool goes = r.music == LocalRecipe::Music::off ||
                      (r.music == LocalRecipe::Music::unchanged && r.clearRest && musicBed &&
                       !r.keepOnly.contains(musicBed->assetID.value_or(Uuid::random())));
    musicKept = !goes;
    if (goes && musicBed && !p.isLocked(musicBed->trackID)) {
        // "No music" takes every song out; clearing the rest, the bed's own.
        const MusicBed::Lifted lifted =
            MusicBed::lift(applied(), r.music == LocalRecipe::Music::off ? std::nullopt : musicBed->assetID);
        edits.insert(edits.end(), lifted.edits.begin(), lifted.edits.end());
        musicBedRemoved = lifted.removed > 0;
        soundRestored = lifted.restored;
    }

    if (addedSong) {
        MusicBed::Ask a = ask(*newSong);
        a.song.source = addedSong->sourceStart;
        const MusicBed::Laid laid = MusicBed::lay(applied(), a);
        const std::vector<MagicEdit> laidEdits = laid.edits();
        edits.insert(edits.end(), laidEdits.begin(), laidEdits.end());
        if (!laid.pieces.empty()) {
            addedSong = laid.pieces.front();
            cutMusic = addedSong;
        }
        songRepeats = std::max(0L, long(laid.pieces.size()) - 1);
        songPart = laid.part;
    } else if (cutMusic && musicKept && !p.isLocked(cutMusic->trackID)) {
        const Clip& bed = *cutMusic;
        double bedEnd = newEnd;
        // A bed that talks ends in the pause before a word it would cut.
        if (const auto words = bed.assetID ? recipe().spoken.find(*bed.assetID) : recipe().spoken.end();
            words != recipe().spoken.end() && bed.end() > newEnd + 0.001 && !bed.isRamped()) {
            const double speed = std::max(0.01, bed.speed);
            const double source = bed.sourceStart + (newEnd - bed.start) * speed;
            if (const auto stretch =
                    betweenWords(bed.sourceStart, source, bed.sourceStart, source, words->second, 1.0 / fps()))
                bedEnd = std::floor((bed.start + (stretch->second - bed.sourceStart) / speed) * fps()) / fps();
        }
        // The song is all its plays on its track. It goes where the shots it played under
        // now are: from where the shot it started under now is, to where the one it ended
        // under now ends, or to the end when it ended with the picture, never longer than it
        // played. A song the cut leaves where it was is left as it is, fades and all; one
        // cut short fades out where it now ends, and the note says so.
        std::vector<Clip> plays;
        for (const Clip& c : p.clips)
            if (c.id == bed.id || (c.trackID == bed.trackID && c.kind == ClipKind::audio && !c.linkID &&
                                   c.assetID == bed.assetID))
                plays.push_back(c);
        std::sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        const double half = 0.5 / fps();
        const auto now = [&](double t) {
            for (std::size_t i = 0; i < kept.size() && i < cuts.size() && i < cutLengths.size(); ++i) {
                if (t < kept[i].start + half) return cuts[i];
                if (t < kept[i].end() - half) return cuts[i] + std::min(t - kept[i].start, cutLengths[i]);
            }
            return newEnd;
        };
        const double s0 = plays.front().start;
        double e0 = s0;
        for (const Clip& c : plays) e0 = std::max(e0, c.end());
        const bool withPicture = e0 >= oldEnd - half;
        double from = beatLayout ? s0 : roundToFrame(now(s0), fps());
        double to = withPicture ? bedEnd : std::min(roundToFrame(now(e0), fps()), bedEnd);
        // The shots it played under went, but it ended with the picture: it still does.
        if (withPicture && to - from < MusicBed::kShortestPlay) from = std::max(editStart, bedEnd - (e0 - s0));
        // Said to stay as it is, the song keeps where and how long it plays, cut only where the
        // picture now ends before it; one that would then start past the picture still follows
        // its shots.
        if (r.musicKept && s0 < bedEnd - MusicBed::kShortestPlay) {
            from = s0;
            to = std::min(e0, bedEnd);
        }
        to = std::min(to, from + (e0 - s0));
        const auto song = p.asset(bed.assetID);
        const std::string name = song ? song->name : std::string("the music");
        if (std::abs(from - s0) <= half && std::abs(to - e0) > half && to - from > half) {
            // Where it was, only shorter: the plays past the end go, the one across it ends
            // there, and the last one left fades out, never a play the song goes on after.
            std::optional<Clip> last;
            std::vector<Uuid> past;
            for (const Clip& c : plays) {
                if (c.id != bed.id && c.start >= to - 0.001) {
                    past.push_back(c.id);
                    continue;
                }
                if (c.end() > to + 0.001) edits.push_back(MagicEdit::trimTail({c.id}, c.end(), to));
                last = c;
            }
            if (!past.empty()) edits.push_back(MagicEdit::remove(past, false));
            if (last && last->fadeOut < 1.5)
                edits.push_back(MagicEdit::fadeOut(
                    last->id, std::min(2.0, std::max(0.5, (std::min(last->end(), to) - last->start) * 0.15))));
            musicPart = local_support::format("%s cut shorter with the picture, to end at %.1fs fading out", name.c_str(), to);
        } else if (std::abs(from - s0) > half && to - from > half) {
            const std::vector<Clip> again = MusicBed::replayed(applied(), plays, from, to - from);
            if (!again.empty()) {
                std::vector<Uuid> ids;
                for (const Clip& c : plays) ids.push_back(c.id);
                edits.push_back(MagicEdit::remove(ids, false));
                edits.push_back(MagicEdit::place(again, bed.assetID));
                musicPart = local_support::format("%s moved with the shots it plays under, now from %.1fs to %.1fs%s",
                                                  name.c_str(), again.front().start, again.back().end(),
                                                  again.back().end() - again.front().start < e0 - s0 - half
                                                      ? ", cut shorter and fading out there"
                                                      : "");
            }
        }
        // The voices go above the music already there whenever the edit is
        // reworked or music was asked for; a request for something else
        // leaves the sound as it is.
        if (song && !r.musicKept && (!focused || r.music == LocalRecipe::Music::add)) {
            MusicBed::Laid counts;
            const std::vector<MagicEdit> sound = MusicBed::settle(applied(), bed.trackID, ask(*song), &counts);
            edits.insert(edits.end(), sound.begin(), sound.end());
            if (!sound.empty() && counts.talking > 0) voicesKept = true;
            if (!sound.empty()) loweredUnder = counts.lowered;
        }
    } else if (!focused && !linkedSound.empty()) {
        const Clip* first = &linkedSound.front();
        const Clip* last = &linkedSound.front();
        for (const Clip& c : linkedSound) {
            if (c.start < first->start) first = &c;
            if (c.start > last->start) last = &c;
        }
        if (first->fadeIn < 0.2) {
            edits.push_back(MagicEdit::fadeIn(first->id, 0.3));
            soundFadedIn = true;
        }
        if (last->fadeOut < 0.3) {
            edits.push_back(MagicEdit::fadeOut(last->id, 0.6));
            soundFadedOut = true;
        }
    }
}

void ImproverRun::editLooks() {
    const LocalRecipe& r = recipe();
    if (r.look) {
        targetLook = r.look;
    } else if (!focused) {
        std::map<std::string, int> counts;
        int most = 0;
        for (const Clip& c : kept)
            if (c.grade && c.grade->look) {
                const int n = ++counts[*c.grade->look];
                if (n > most) {
                    most = n;
                    targetLook = *c.grade->look;
                }
            }
    }
    for (const Clip& c : kept) {
        const std::optional<std::string> look = c.grade ? c.grade->look : std::nullopt;
        if (targetLook == "none") {
            if (look) {
                const Uuid id = c.id;
                edits.push_back(MagicEdit::change(id, "No look", [id](Project& p) {
                    p.clips.mutateWhere([&](const Clip& x) { return x.id == id; },
                                        [](Clip& x) {
                                            ColorGrade g = x.grade.value_or(ColorGrade{});
                                            g.look.reset();
                                            if (g.isNeutral()) x.grade.reset();
                                            else x.grade = g;
                                        });
                }));
                ++lookCount;
            }
        } else if (targetLook && look != targetLook) {
            edits.push_back(MagicEdit::look(c.id, *targetLook));
            ++lookCount;
        }
        if (!focused && (!c.grade || c.grade->exposure == 0)) {
            const auto samples = ctx.samplesOf(c);
            if (samples.empty()) continue;
            double sum = 0;
            for (const auto& s : samples) sum += s.luma;
            const double ev =
                std::round(std::clamp(0.5 * std::log2(0.45 / std::max(0.05, sum / double(samples.size()))), -0.5, 0.5) * 10) / 10;
            if (std::abs(ev) >= 0.2) {
                edits.push_back(MagicEdit::grade(c.id, MagicGradeKey::exposure, ev));
                ++exposureCount;
            }
        }
    }
}

Uuid ImproverRun::audioTrackFor(double start, double end, bool besideMusic) {
    const Project& p = project();
    for (const Track& t : p.audioTracks) {
        if (t.locked) continue;
        if (besideMusic && ((musicBed && musicBed->trackID == t.id) || (addedSong && addedSong->trackID == t.id))) continue;
        const bool busy = std::any_of(p.clips.begin(), p.clips.end(),
                                      [&](const Clip& c) { return c.trackID == t.id && overlapsSpan(c, start, end); });
        if (!busy) return t.id;
    }
    const Uuid fresh = Uuid::random();
    edits.push_back(addAudioTrack(fresh));
    return fresh;
}

}  // namespace qf
