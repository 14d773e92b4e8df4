// LocalImprover::plan: the entry, the speed-only and levels-only requests,
// and the result of a full run.

#include "magic/planning/local_improver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "magic/core/draft_plans.h"
#include "magic/planning/frame_fill.h"
#include "magic/planning/improver_run.h"

namespace qf {

namespace {

// Speeds closer than this count as equal, so a clip already at 0.5 gets no edit when 50% is asked
// for.
constexpr double kSpeedEqual = 0.001;
constexpr double kSlowest = 0.05, kFastest = 100;

// The separator goes in only once there is text before it: {"a", "b"} with ", " gives "a, b", and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const std::string& by) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : by) + p;
    return out;
}

// All three values are passed whatever the pattern uses; printf ignores the surplus, so callers
// fill unused places with 0. Each conversion in the pattern must take a double. Text past 159
// characters is cut off, not overrun.
std::string format(const char* pattern, double a, double b, double c) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

// A clip with no grade, or a grade with no look, counts as not having it, so callers add the look
// edit there.
bool hasLook(const Clip& c, const std::string& name) { return c.grade && c.grade->look && *c.grade->look == name; }

// Where a look went: "the Warm look on every shot", or on how many of them, the others
// having it already; "looks off every shot" when it takes looks off.
std::string lookWords(const std::string& look, long changed, long shots) {
    const std::string some = std::to_string(changed) + " of the " + std::to_string(shots) + " shots";
    if (look == "none") return changed >= shots ? "looks off every shot" : "looks off " + some + " (the others had none)";
    return "the " + look + " look on " + (changed >= shots ? std::string("every shot") : some + " (the others had it already)");
}

// The plan holds no tasks and the summary is empty, so the message is the whole answer.
LocalImprover::Outcome messageOnly(const Project& project, std::string message) {
    return {MagicPlan{project, {}}, "", {}, true, std::move(message)};
}

LocalImprover::Outcome levelsOnly(const ImproverContext& ctx) {
    const Project& project = ctx.project;
    const LocalRecipe& recipe = ctx.recipe;
    const std::vector<MagicEdit> levels = ctx.levelEdits(project);
    std::vector<MagicEdit> edits = levels;
    const bool lookAsked = recipe.look && *recipe.look != "none";
    long pictures = 0, looked = 0;
    if (lookAsked)
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::video || c.kind == ClipKind::image) {
                // Counts every video or image clip on any track, those with the look already
                // included. It is the total in lookWords: five pictures with two changed reads "2
                // of the 5 shots".
                ++pictures;
                if (!hasLook(c, *recipe.look)) {
                    edits.push_back(MagicEdit::look(c.id, *recipe.look));
                    ++looked;
                }
            }
    if (recipe.levelGains.empty()) return messageOnly(project, "There's no audio on the timeline to level.");
    if (edits.empty()) return messageOnly(project, "Your audio clips are already at the same level.");
    std::vector<std::string> parts;
    if (!levels.empty()) parts.push_back(ctx.levelPart(edits));
    if (lookAsked && looked > 0) parts.push_back(lookWords(*recipe.look, looked, pictures));
    return {MCPDraftPlanning::plan(project, edits), joined(parts, ", "), {}, true, std::nullopt};
}

// Changes the speed of the chosen shots, tries the result on a copy to learn where the edit now
// ends, then fits a song and the levels to that result. The caller must have checked that
// recipe.speed is set, since it is read unchecked.
std::optional<LocalImprover::Outcome> speedOnly(ImproverRun& run) {
    const Project& project = run.project();
    const LocalRecipe& recipe = run.recipe();
    const double s = *recipe.speed;
    std::set<Uuid> shotIds;
    for (const Clip& c : run.shots) shotIds.insert(c.id);
    // The set is widened to the clips linked to the shots and then narrowed to the unlocked ones,
    // so a linked clip changes speed with its shot unless it is locked.
    const std::set<Uuid> ids = project.unlocked(project.linked(shotIds));

    std::vector<MagicEdit> edits;
    // Only video counts here: a timeline of photos, or of videos already at the asked speed,
    // yields no speed edit.
    const bool changes = std::any_of(run.shots.begin(), run.shots.end(), [&](const Clip& c) {
        return c.kind == ClipKind::video && std::abs(c.speed - s) > kSpeedEqual;
    });
    if (changes) {
        char label[64];
        std::snprintf(label, sizeof label, "Speed \u00D7%g", s);
        const double speed = std::clamp(s, kSlowest, kFastest);
        // One edit covers all the shots, filed under the first. The ids and the speed are captured
        // by value because the edit is applied to several projects and outlives this function.
        edits.push_back(MagicEdit::change(run.shots.front().id, label,
                                          [ids, speed](Project& p) { p.setSpeed(ids, speed, false); }));
    }
    const bool lookAsked = recipe.look && *recipe.look != "none";
    long looked = 0;
    if (lookAsked)
        for (const Clip& c : run.shots)
            if (!hasLook(c, *recipe.look)) {
                edits.push_back(MagicEdit::look(c.id, *recipe.look));
                ++looked;
            }

    // The edits are tried on a copy, so the new end comes from the real effect of the speed change
    // and the caller's project stays as it was.
    Project copy = project;
    for (const MagicEdit& e : edits) e.apply(copy, 1);
    // The latest end on the shot track counts, not the end of the last clip in the list, because
    // project.clips need not be in time order.
    double newEnd = run.editStart;
    for (const Clip& c : copy.clips)
        if (c.trackID == run.shotTrack) newEnd = std::max(newEnd, c.end());

    // A song asked for goes under the shots at their new speed.
    run.kept = run.shots;
    run.newEnd = newEnd;
    run.chooseMusic();
    if (run.addedSong) {
        // The edits so far are lent to the run, so that editMusic adds to them, and then taken
        // back. The copy is rebuilt from the untouched project because replaying the full list on
        // the old copy would apply the speed and look edits twice.
        run.edits = edits;
        run.editMusic();
        edits = run.edits;
        copy = project;
        for (const MagicEdit& e : edits) e.apply(copy, 1);
    }

    // Levels are worked out on the copy that already has the speed, look and song edits, so they
    // must come after those, both here and in the list.
    const std::vector<MagicEdit> levels = run.ctx.levelEdits(copy);
    edits.insert(edits.end(), levels.begin(), levels.end());
    if (edits.empty()) return std::nullopt;
    // A photo has no speed: it keeps its length, and the note says so.
    const long stills = std::count_if(run.shots.begin(), run.shots.end(),
                                      [](const Clip& c) { return c.kind == ClipKind::image; });
    // The percentage is rounded to one decimal: 0.3333 gives 333 / 10 = 33.3, and 0.5 gives 50.
    // The times are lengths measured from the start of the edit, so an edit starting at 2s and
    // ending at 12s reads 10.0s.
    std::vector<std::string> parts{format(stills ? "set every video clip to %g%% speed (%.1fs to %.1fs)"
                                                 : "set every clip to %g%% speed (%.1fs to %.1fs)",
                                          std::round(s * 1000) / 10, run.oldEnd - run.editStart, newEnd - run.editStart)};
    if (stills) parts.push_back(stills == 1 ? "the photo keeps its length" : "the photos keep their length");
    if (run.addedSong && !run.songPart.empty()) parts.push_back(run.songPart);
    if (lookAsked && looked > 0) parts.push_back(lookWords(*recipe.look, looked, long(run.shots.size())));
    if (!levels.empty()) parts.push_back(run.ctx.levelPart(levels));
    return LocalImprover::Outcome{MCPDraftPlanning::plan(project, edits), joined(parts, ", "), run.notes, true,
                                  std::nullopt};
}

}  // namespace

// The asset is part of the test because plan dereferences assetID of each shot without asking
// again.
bool LocalImprover::isShot(const Clip& clip) {
    return (clip.kind == ClipKind::video || clip.kind == ClipKind::image) && clip.assetID.has_value();
}

// Routes the request: levels only, speed only, or the full run of stages. None comes back when
// there is no unlocked track of shots to work on or when nothing is to change.
std::optional<LocalImprover::Outcome> LocalImprover::plan(const Project& project,
                                                          const std::map<Uuid, ClipAnalysis>& analyses,
                                                          const std::optional<MusicAnalysis>& music,
                                                          const LocalRecipe& recipe,
                                                          const std::optional<MediaAsset>& newSong) {
    // The constant 0.5 rates every sample alike. It stays in use when none of the shots has
    // analysed samples.
    ImproverContext ctx{project, analyses, [](const ClipAnalysis::Sample&) { return 0.5; }, recipe, {}};
    // Answered before a shot track is looked for, so a timeline with audio alone can still be
    // levelled.
    if (recipe.onlyLevels()) return levelsOnly(ctx);

    // The first video track holding a shot is the one improved, and the search stops there. If
    // that track is locked the answer is none, even when a later track has shots that could be
    // edited.
    std::optional<Uuid> track;
    for (const Track& t : project.videoTracks) {
        const bool holds = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.trackID == t.id && isShot(c);
        });
        if (holds) {
            track = t.id;
            break;
        }
    }
    if (!track || project.isLocked(*track)) return std::nullopt;

    ImproverRun run(ctx, music, newSong, *track);
    for (const Clip& c : project.clips)
        if (c.trackID == *track && isShot(c)) run.shots.push_back(c);
    if (run.shots.empty()) return std::nullopt;
    // Later steps take the front shot as the earliest. Stable sorting keeps shots with the same
    // start in project order, so the same project gives the same plan.
    std::stable_sort(run.shots.begin(), run.shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    run.editStart = run.shots.front().start;
    for (const Clip& c : run.shots) run.oldEnd = std::max(run.oldEnd, c.end());

    std::vector<ClipAnalysis::Sample> samples;
    for (const Clip& c : run.shots)
        if (auto it = analyses.find(*c.assetID); it != analyses.end())
            samples.insert(samples.end(), it->second.samples.begin(), it->second.samples.end());
    // One scorer is made from the samples of all the shots together, so they are rated on a common
    // footing. Media used by two shots adds its samples twice.
    if (!samples.empty()) ctx.scorer = AutoPlanner::scorer(samples);

    // A request with a speed ends here; none of the stages below runs for it.
    if (recipe.speed) return speedOnly(run);

    run.focused = recipe.isFocused();
    run.chooseNamed();
    run.chooseRepeats();
    run.chooseWeak();
    // Back into time order after the choosing steps, since beatWords pairs kept[i] with the cut at
    // cuts[i + 1].
    std::stable_sort(run.kept.begin(), run.kept.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    run.planLengths();
    run.chooseMusic();
    run.keepTalk();
    run.layCuts();
    run.keepWordsWhole();
    run.fitAskedLength();

    run.editFrame();
    run.editRemovals();
    run.editRetiming();
    run.editFollow();
    run.editOtherTracks();
    run.editMusic();
    run.editLooks();
    // Must run before finalLevels, which reads the sound effect count and replays every edit made
    // so far.
    if (recipe.soundEffects) run.editSoundEffects();
    run.finalLevels();
    // Added only when something else changes, and placed last so that it acts on the clips as the
    // other edits leave them. The subjects are copied because the edit outlives the recipe
    // reference.
    if (recipe.frame != LocalRecipe::Frame::unchanged && !run.edits.empty())
        run.edits.push_back(MagicEdit::change(std::nullopt, "Fill the frame",
                                              [subjects = recipe.subjects](Project& p) { fillFrame(p, {}, subjects); }));
    auto outcome = run.result();
    // A calm pace only eases the longest shots; an edit without one is said to be calm
    // already, whatever else the run did, rather than left unanswered.
    if (recipe.pace == LocalRecipe::Pace::calm && !recipe.seconds && !recipe.beat && run.retimedCount == 0 &&
        !run.lengthened) {
        const std::string note = "the shots were already as long as a calm pace wants, so none was changed "
                                 "(to play them slower, ask for a speed, such as 50%)";
        // With no tasks the notes are the message itself, so the outcome has to be built again to
        // include this one. With tasks the summary does not contain the notes, and adding to the
        // list is enough.
        if (!outcome || outcome->plan.tasks.empty()) {
            run.notes.push_back(note);
            outcome = run.result();
        } else {
            outcome->notes.push_back(note);
        }
    }
    return outcome;
}

// Lists the shot first and then its linked clips in project order, rather than in the id order of
// the set. A locked shot is left out, though its unlocked linked clips are still listed.
std::vector<Uuid> ImproverRun::idsOf(const Clip& shot) const {
    const std::set<Uuid> ids = project().unlocked(project().linked({shot.id}));
    std::vector<Uuid> out;
    if (ids.contains(shot.id)) out.push_back(shot.id);
    for (const Clip& c : project().clips)
        if (c.id != shot.id && ids.contains(c.id) && std::find(out.begin(), out.end(), c.id) == out.end())
            out.push_back(c.id);
    return out;
}

// Replays all edits on a copy and measures the levels there, so it has to follow every step that
// can change the sound.
void ImproverRun::finalLevels() {
    Project copy = project();
    for (const MagicEdit& e : edits) e.apply(copy, 1);
    levelEditsAdded = ctx.levelEdits(copy);
    edits.insert(edits.end(), levelEditsAdded.begin(), levelEditsAdded.end());
    // The note is given only when nothing else explains the missing effects: no effect was added,
    // no other note exists, and the request was a focused one.
    if (recipe().soundEffects && soundEffectCount == 0 && !noMomentMark && notes.empty() && recipe().isFocused())
        notes.push_back("every cut already has a sound effect, so there was nowhere new to put one");
}

std::string ImproverRun::beatWords() const {
    // cuts holds the start of each kept shot and then the end, so fewer than three entries means
    // there is no cut between shots to speak of.
    if (!beatLayout || !musicKept || beatGrid.empty() || cuts.size() < 3) return {};
    // A cut within a frame of a beat is on it.
    const double near = 1.0 / std::max(1.0, fps()) + 1e-6;
    // At 30 frames a second the tolerance is about 0.033s: a cut at 2.03s is on a beat at 2.00s,
    // one at 2.04s is not. A rate below 1 is treated as 1, which avoids dividing by zero.
    const auto onBeat = [&](double t) {
        return std::any_of(beatGrid.begin(), beatGrid.end(), [&](double b) { return std::abs(b - t) <= near; });
    };
    // The cuts between shots: the one after kept[i] is cuts[i + 1].
    std::vector<std::string> offTalking, offOther;
    std::size_t on = 0, between = 0;
    // The start and the end of the edit are not judged. Three shots have four entries in cuts, so
    // i takes 0 and 1 and tests cuts[1] and cuts[2].
    for (std::size_t i = 0; i + 1 < kept.size() && i + 1 < cuts.size() - 1; ++i) {
        ++between;
        if (onBeat(cuts[i + 1])) {
            ++on;
            continue;
        }
        // A missed cut is filed by the shot before it, because it is that shot's talking that can
        // hold the cut away from the beat.
        const std::string at = format("%.1fs", cuts[i + 1], 0, 0);
        (talk.contains(kept[i].id) || sourceHeads.contains(kept[i].id) ? offTalking : offOther).push_back(at);
    }
    if (between == 0) return {};
    if (on == between) return "cut to the beat";
    // Joins times as a spoken list: "1.0s", "1.0s and 2.5s", or "1.0s, 2.5s and 4.0s".
    const auto times = [](const std::vector<std::string>& t) {
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) out += (i == 0 ? "" : i + 1 == t.size() ? " and " : ", ") + t[i];
        return out;
    };
    std::string out = on == 0 ? std::string("no cut on the beat")
                              : std::to_string(on) + " of the " + std::to_string(between) + " cuts on the beat";
    std::vector<std::string> why;
    if (!offTalking.empty())
        why.push_back((offTalking.size() == 1 ? "the cut at " : "the cuts at ") + times(offTalking) +
                      (offTalking.size() == 1 ? " is" : " are") + " where the talking before " +
                      (offTalking.size() == 1 ? "it" : "them") + " ends, so no words are cut");
    if (!offOther.empty())
        why.push_back((offOther.size() == 1 ? "the cut at " : "the cuts at ") + times(offOther) +
                      (offOther.size() == 1 ? " is" : " are") + " off it" +
                      (talk.empty() && sourceHeads.empty() ? std::string(", where the shots before run out")
                                                            : std::string(", moved on with the talking kept whole before")));
    // At least one cut missed the beat by this point and went into one of the two lists, so why
    // has an entry and front() is valid.
    out += " (" + why.front() + (why.size() > 1 ? "; " + why.back() : std::string()) + ")";
    return out;
}

// Has three endings: none without edits or notes, a message made of the notes without edits, and
// otherwise a plan with its summary. It changes nothing in the run, so plan can call it again
// after adding a note.
std::optional<LocalImprover::Outcome> ImproverRun::result() const {
    const LocalRecipe& r = recipe();
    if (edits.empty() && notes.empty()) return std::nullopt;
    if (edits.empty()) {
        std::vector<std::string> sentences;
        // Each note is copied, so the capital is only in the message while the returned notes keep
        // their own case. The cast matters because toupper is undefined for negative values, which
        // a byte of UTF-8 text can be. "a" and "b" become "A. B."
        for (std::string n : notes) {
            if (!n.empty()) n[0] = char(std::toupper(static_cast<unsigned char>(n[0])));
            sentences.push_back(n);
        }
        return LocalImprover::Outcome{MagicPlan{project(), {}}, "", notes, true, joined(sentences, ". ") + "."};
    }
    // The order of the pushes below is the order of the summary, and each part appears only if its
    // step did something.
    std::vector<std::string> parts;
    // The lengths whenever the length changed, whatever was asked.
    if (std::abs(newEnd - oldEnd) > 0.5 / fps())
        parts.push_back(format("%.1fs to %.1fs", oldEnd - editStart, newEnd - editStart, 0));
    if (soundEffectCount >= 1)
        parts.push_back("added " + std::to_string(soundEffectCount) + " sound effect" + plural(soundEffectCount) + " on the cuts");
    const std::string names = joined(r.mediaNames, ", ");
    if (!r.keepOnly.empty())
        parts.push_back("kept only " + names + " (" + std::to_string(namedCount) + " shot" + plural(namedCount) + " out)");
    if (!r.takeOut.empty())
        parts.push_back("took out " + names + " (" + std::to_string(namedCount) + " shot" + plural(namedCount) + ")");
    if (r.clearRest) parts.push_back("cleared everything else off the timeline");
    if (repeatCount >= 1) parts.push_back(std::to_string(repeatCount) + " repeat" + plural(repeatCount) + " out");
    // Left out when the rest of the timeline was cleared, as the part above already covers these
    // clips.
    if (!clearedClips.empty() && !r.clearRest) {
        const long n = long(clearedClips.size());
        parts.push_back(std::to_string(n) + " doubled title" + plural(n) + " out");
    }
    // Which shots went is said, so nothing leaves the edit unnamed.
    if (weakCount >= 1)
        parts.push_back(std::to_string(weakCount) + " weak shot" + plural(weakCount) + " out" +
                        (weakNames.empty() ? std::string() : " (" + joined(weakNames, ", ") + ")"));
    if (retimedCount >= 1)
        parts.push_back(std::to_string(retimedCount) + " shot" + plural(retimedCount) + " " +
                        (lengthened ? "lengthened" : "trimmed"));
    parts.insert(parts.end(), talkParts.begin(), talkParts.end());
    if (r.keepTalk && !talk.empty() && talkParts.empty())
        parts.push_back("every sentence said kept whole, the cuts made in the pauses and the shots without talking");
    if (!musicPart.empty()) parts.push_back(musicPart);
    // At most one of these is said: an added song comes before kept voices, and those before music
    // taken out.
    if (addedSong && !songPart.empty())
        parts.push_back(songPart);
    else if (voicesKept)
        parts.push_back("the voices kept above the music");
    else if (r.music == LocalRecipe::Music::off && musicBedRemoved)
        parts.push_back(soundRestored >= 1 ? "music out, the shots' own sound back up" : "music out");
    // Names are listed once even when several lowered clips share one, and ids whose asset is not
    // found are skipped. The list can therefore end up empty, and then nothing is said.
    if (!addedSong && !loweredUnder.empty()) {
        std::vector<std::string> names;
        for (const Uuid& id : loweredUnder)
            if (const auto a = project().asset(id); a && std::find(names.begin(), names.end(), a->name) == names.end())
                names.push_back(a->name);
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i)
            list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        if (!list.empty())
            parts.push_back("the own sound of " + list + " turned down to " + format("%g", MusicBed::kBesideDuck, 0, 0) +
                            " dB under the music");
    }
    if (const std::string beat = beatWords(); !beat.empty()) parts.push_back(beat);
    if (lookCount >= 1) parts.push_back(lookWords(targetLook.value_or(""), lookCount, long(kept.size())));
    if (exposureCount >= 1)
        parts.push_back("exposure evened out on " + std::to_string(exposureCount) + " shot" + plural(exposureCount));
    if (soundFadedIn && soundFadedOut) parts.push_back("sound faded in at the start and out at the end");
    else if (soundFadedIn) parts.push_back("sound faded in at the start");
    else if (soundFadedOut) parts.push_back("sound faded out at the end");
    if (r.frame != LocalRecipe::Frame::unchanged)
        parts.push_back(std::string(LocalRecipe::rawValue(r.frame)) + ", each shot filling the frame");
    if (!levelEditsAdded.empty()) parts.push_back(ctx.levelPart(levelEditsAdded));
    return LocalImprover::Outcome{MCPDraftPlanning::plan(project(), edits), joined(parts, ", "), notes, r.isFocused(),
                                  std::nullopt};
}

// The caller chooses the id, so other edits can refer to the track before it exists, and each
// project the edit is applied to gets the same id.
MagicEdit addAudioTrack(const Uuid& id) {
    return MagicEdit::change(std::nullopt, "Add audio track", [id](Project& p) {
        Track t(TrackKind::audio);
        t.id = id;
        p.audioTracks.push_back(t);
    });
}

}  // namespace qf
