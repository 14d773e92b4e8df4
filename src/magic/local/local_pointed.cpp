// Requests about the selection, the in/out range and the playhead.

#include "magic/local/local_pointed.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "magic/local/local_support.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;
using Steps = LocalPointed::Steps;

namespace {

const char* const kMore = "For anything more, use Claude or ChatGPT.";

std::string plural(int count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string joined(const std::vector<std::string>& parts, const std::string& with) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? with : "") + parts[i];
    return out;
}

// The look edits for the clips: nothing without a look in the recipe.
std::vector<MagicEdit> lookEdits(const std::set<Uuid>& ids, const Project& project,
                                 const std::optional<std::string>& look) {
    std::vector<MagicEdit> edits;
    if (!look) return edits;
    for (const auto& c : project.clips) {
        if (!ids.contains(c.id) || !isPicture(c)) continue;
        const std::optional<std::string> has = c.grade ? c.grade->look : std::nullopt;
        if (*look == "none") {
            if (has) {
                const Uuid id = c.id;
                edits.push_back(MagicEdit::change(id, "No look", [id](Project& p) { Steps::lookRemoval(p, id); }));
            }
        } else if (has != look) {
            edits.push_back(MagicEdit::look(c.id, *look));
        }
    }
    return edits;
}

// Gain edits that bring the targets' sound to the level the request measured.
std::vector<MagicEdit> levelEdits(const std::set<Uuid>& ids, const Project& project, const LocalRecipe& recipe) {
    std::vector<MagicEdit> edits;
    if (!recipe.levelAudio) return edits;
    for (const Clip& c : project.clips) {
        if (!ids.contains(c.id)) continue;
        const auto gain = recipe.levelGains.find(c.id);
        if (gain != recipe.levelGains.end() && std::abs(gain->second - c.gainDB) > 0.05)
            edits.push_back(MagicEdit::gain(c.id, c.gainDB, gain->second));
    }
    return edits;
}

// `fileNoun`: how the sentence names the clips when they were picked by
// naming their files ("clips of city").
Outcome selectedBranch(const std::vector<Uuid>& mentioned, bool takeOut, const LocalRecipe& recipe,
                       const MagicPointers& pointers, const Project& project,
                       const std::optional<std::string>& fileNoun = std::nullopt) {
    const std::vector<Uuid>& ids = mentioned.empty() ? pointers.selected : mentioned;
    std::vector<Clip> found;
    for (const auto& id : ids)
        if (auto c = project.clip(id)) found.push_back(*c);
    if (found.empty()) return Outcome::saying("Nothing was selected. Select clips on the timeline first, then ask again.");
    std::set<Uuid> foundIDs;
    for (const auto& c : found) foundIDs.insert(c.id);
    const std::set<Uuid> targets = project.unlocked(project.linked(foundIDs));
    if (targets.empty()) return Outcome::saying("The selected clips are on locked tracks, so nothing was changed.");

    std::string noun;
    if (fileNoun) {
        noun = *fileNoun;
    } else if (!mentioned.empty()) {
        std::vector<std::string> names;
        for (const auto& c : found) names.push_back(project.name(c));
        noun = (found.size() == 1 ? "clip " : "clips ") + joined(names, ", ");
    } else {
        int n = 0;
        for (const auto& c : found)
            if (targets.contains(c.id) && c.kind != ClipKind::audio) ++n;
        noun = plural(std::max(n, 1), "selected clip");
    }

    if (takeOut && !recipe.speed && !recipe.look && !recipe.levelAudio)
        return planned(project, {MagicEdit::remove({targets.begin(), targets.end()}, true)},
                       "Took out the " + noun + " and closed the gap.");

    std::vector<MagicEdit> edits;
    std::vector<std::string> parts;
    if (recipe.speed) {
        const double speed = *recipe.speed;
        edits.push_back(MagicEdit::change(found.front().id, format("Speed ×%g", speed),
                                          [targets, speed](Project& p) { Steps::selectionSpeed(p, targets, speed); }));
        parts.push_back(format("set the %s to %g%% speed", noun.c_str(), speed * 100));
    }
    const auto looks = lookEdits(targets, project, recipe.look);
    edits.insert(edits.end(), looks.begin(), looks.end());
    if (recipe.look) {
        const std::string& look = *recipe.look;
        if (!looks.empty())
            parts.push_back(look == "none" ? "took the look off"
                                           : "gave " + (recipe.speed ? std::string("them") : "the " + noun) + " the " +
                                                 look + " look");
        if (edits.empty())
            return Outcome::saying("The " + noun + " already " +
                                   (look == "none" ? std::string("have no look") : "have the " + look + " look") + ".");
    }
    const auto levels = levelEdits(targets, project, recipe);
    if (!levels.empty()) {
        edits.insert(edits.end(), levels.begin(), levels.end());
        parts.push_back(format("set the sound of the %s to the same level", noun.c_str()));
    }
    if (edits.empty() && recipe.levelAudio)
        return Outcome::saying("The sound of the " + noun + " is already at the same level.");
    if (edits.empty())
        return Outcome::saying(
            std::string("Local can take out, speed up, slow down or give a look to the selected clips. ") + kMore);
    return planned(project, edits, capitalised(joined(parts, " and ")) + ".");
}

Outcome rangeBranch(const std::optional<MagicTimes::Span>& span, bool takeOut, const std::string& lowered,
                    const LocalRecipe& recipe, const MagicPointers& pointers, const Project& project) {
    const char* const noRange = "There's no in/out range set. Mark one with I and O, then ask again.";
    double start = 0, end = 0;
    if (span) {
        start = span->start;
        end = std::min(span->end, project.duration());
    } else if (pointers.range) {
        start = pointers.range->start;
        end = pointers.range->end;
    } else {
        return Outcome::saying(noRange);
    }
    if (!(start < end)) return Outcome::saying(span ? "That time is past the end of the edit." : noRange);
    const std::string label = format("%.1fs to %.1fs", start, end);

    if (says(lowered, {"only", "keep ", "just "}) && !says(lowered, {"remove", "delete", "take out", "get rid", "cut out"}))
        return planned(project,
                       {MagicEdit::change(std::nullopt, "Keep range",
                                          [start, end](Project& p) { Steps::keepRange(p, start, end); })},
                       "Kept just " + label + " and took out the rest.");
    if (!takeOut && !recipe.speed && !recipe.look)
        return Outcome::saying(
            std::string("Local can take out, keep only, speed up, slow down or give a look to the in/out range. ") +
            kMore);
    if (recipe.speed || recipe.look) {
        Project cut = project;
        Steps::cutAtRange(cut, start, end);
        const auto inside = Steps::inside(cut, start, end);
        std::vector<MagicEdit> edits{MagicEdit::change(std::nullopt, "Cut at range",
                                                       [start, end](Project& p) { Steps::cutAtRange(p, start, end); })};
        std::vector<std::string> parts;
        if (recipe.speed) {
            const double speed = *recipe.speed;
            edits.push_back(MagicEdit::change(std::nullopt, format("Speed ×%g", speed), [start, end, speed](Project& p) {
                Steps::rangeSpeed(p, start, end, speed);
            }));
            parts.push_back(format("set %s to %g%% speed", label.c_str(), speed * 100));
        }
        if (recipe.look && !lookEdits(inside, cut, recipe.look).empty()) {
            const std::string look = *recipe.look;
            edits.push_back(MagicEdit::change(std::nullopt, look == "none" ? "No look" : look,
                                              [start, end, look](Project& p) { Steps::rangeLook(p, start, end, look); }));
            parts.push_back(look == "none" ? "took the look off " + label : "gave " + label + " the " + look + " look");
        }
        if (parts.empty()) return Outcome::saying(label + " already looks like that.");
        return planned(project, edits, capitalised(joined(parts, " and ")) + ".");
    }
    return planned(project,
                   {MagicEdit::change(std::nullopt, "Remove range",
                                      [start, end](Project& p) { Steps::removeRange(p, start, end); })},
                   "Took out " + label + " and closed the gap.");
}

Outcome playheadBranch(const std::string& lowered, const MagicPointers& pointers, const Project& project) {
    const double p = pointers.playhead;
    const std::string label = format("%.1fs", p);
    const auto unlocked = project.unlocked(allClipIDs(project));
    if (says(lowered, {"after", "end here", "end at", "end it", "ends at", "ends here", "stop at", "stop here", "finish",
                       "rest of"})) {
        const bool later = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return unlocked.contains(c.id) && c.end() > p + 0.001;
        });
        if (!later) return Outcome::saying("Nothing comes after the playhead.");
        return planned(project, {MagicEdit::change(std::nullopt, "End here", [p](Project& q) { Steps::endHere(q, p); })},
                       "Ended it at " + label + ", taking out everything after.");
    }
    if (says(lowered,
             {"before", "start here", "start at", "start it", "starts at", "starts here", "begin", "open at", "open here"})) {
        if (!(p > 0.001)) return Outcome::saying("The playhead is at the start, so there's nothing before it.");
        return planned(project,
                       {MagicEdit::change(std::nullopt, "Start here", [p](Project& q) { Steps::startHere(q, p); })},
                       "Started it at " + label + ", taking out everything before.");
    }
    if (says(lowered, {"split", "cut", "blade", "slice"})) {
        std::vector<Uuid> under;
        for (const auto& c : project.clips)
            if (unlocked.contains(c.id) && c.start < p - 0.001 && c.end() > p + 0.001) under.push_back(c.id);
        if (under.empty()) return Outcome::saying("There's no clip under the playhead to split.");
        const std::set<Uuid> ids(under.begin(), under.end());
        return planned(project,
                       {MagicEdit::change(under.front(), "Split", [ids, p](Project& q) { Steps::playheadSplit(q, ids, p); })},
                       "Split " + plural(int(under.size()), "clip") + " at " + label + ".");
    }
    return Outcome::saying(
        std::string("At the playhead, Local can split the clips there, or end or start the video there. ") + kMore);
}

// A look, speed, level or removal for the files the request names: the
// clips of those files on the timeline, and nothing else. None when the
// request asks more than that (a length, music, a frame…) or the files have
// no clip on the timeline.
std::optional<Outcome> fileBranch(const std::vector<MagicMention::Found>& mentions, bool takeOut,
                                  const std::string& lowered, const LocalRecipe& recipe, const MagicPointers& pointers,
                                  const Project& project) {
    std::set<Uuid> files;
    for (const auto& f : mentions)
        if (f.mention.kind == MagicMention::Kind::media) files.insert(f.mention.id);
    if (files.empty()) return std::nullopt;
    const bool shotChange = recipe.speed || recipe.look || recipe.levelAudio;
    const bool removal = takeOut || (!recipe.takeOut.empty() && std::all_of(recipe.takeOut.begin(), recipe.takeOut.end(),
                                                                         [&](const Uuid& id) { return files.contains(id); }));
    if (!shotChange && !removal) return std::nullopt;
    const bool more = recipe.seconds || (recipe.pace != LocalRecipe::Pace::unchanged && !recipe.speed) ||
                      recipe.music != LocalRecipe::Music::unchanged || recipe.frame != LocalRecipe::Frame::unchanged ||
                      recipe.title || recipe.shots || recipe.soundEffects || !recipe.shown.empty() ||
                      std::any_of(recipe.keepOnly.begin(), recipe.keepOnly.end(),
                                  [&](const Uuid& id) { return !files.contains(id); });
    if (more) return std::nullopt;
    // "Black and white except @city": the clips of every other file.
    LocalRecipe asked = recipe;
    if (shotChange && says(lowered, {"except", "apart from", "other than", "but not", "besides", "everything but",
                                     "all but", "save for", "but leave", "but keep"})) {
        const std::set<Uuid> named = std::exchange(files, {});
        for (const Clip& c : project.clips)
            if (c.assetID && !named.contains(*c.assetID) && (isPicture(c) || recipe.levelAudio)) files.insert(*c.assetID);
        if (files.empty()) return Outcome::saying("There are no other clips on the timeline to change.");
        asked.keepOnly.clear();
        asked.takeOut.clear();
    }
    std::vector<Uuid> clips;
    std::vector<std::string> names;
    for (const Clip& c : project.clips) {
        if (!c.assetID || !files.contains(*c.assetID)) continue;
        clips.push_back(c.id);
        if (!isPicture(c) && !recipe.levelAudio) continue;
        const std::string name = project.name(c);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (clips.empty()) return std::nullopt;
    const long pictures = std::count_if(clips.begin(), clips.end(), [&](const Uuid& id) {
        const auto c = project.clip(id);
        return c && isPicture(*c);
    });
    const std::string noun = (pictures == 1 ? "clip of " : "clips of ") + joined(names, ", ");
    return selectedBranch(clips, removal && !shotChange, asked, pointers, project, noun);
}

// "Put the music lower", "make @talk louder": the level of the files the
// request names, or else of the songs on the timeline, by 6 dB; never adds
// a song.
std::optional<Outcome> levelBranch(const std::string& lowered, const std::vector<MagicMention::Found>& mentions,
                                   const Project& project) {
    std::set<Uuid> files;
    for (const auto& f : mentions)
        if (f.mention.kind == MagicMention::Kind::media) files.insert(f.mention.id);
    const bool music = says(lowered, {"music", "song", "soundtrack"});
    if (files.empty() && !music) return std::nullopt;
    const bool down = says(lowered, {"lower", "quieter", "softer", "too loud", "less loud", "turn down", "music down",
                                     "song down", "soundtrack down", "bring down", "turn the music down",
                                     "turn the song down", "bring the music down", "bring the song down",
                                     "turn it down", "turn them down", "less music", "less of the music"});
    const bool up = says(lowered, {"louder", "too quiet", "too soft", "turn up", "music up", "song up",
                                   "turn the music up", "turn the song up", "bring the music up", "bring the song up",
                                   "turn it up", "turn them up"});
    if (down == up) return std::nullopt;
    constexpr double kStep = 6;
    std::vector<MagicEdit> edits;
    std::vector<std::string> names;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio || project.isLocked(c.trackID)) continue;
        const auto a = project.asset(c.assetID);
        if (!a) continue;
        const bool named = files.contains(a->id);
        const bool song = files.empty() && !c.linkID && a->kind == MediaKind::audio;
        if (!named && !song) continue;
        edits.push_back(MagicEdit::gain(c.id, c.gainDB, c.gainDB + (down ? -kStep : kStep)));
        if (std::find(names.begin(), names.end(), a->name) == names.end()) names.push_back(a->name);
    }
    const char* way = down ? "down" : "up";
    if (edits.empty())
        return Outcome::saying(files.empty() ? std::string("There's no music on the timeline to turn ") + way +
                                                   ", so your video was left as it was."
                                             : std::string("The files you named have no sound on the timeline to turn ") +
                                                   way + ", so your video was left as it was.");
    const std::string list = joined(names, ", ");
    return planned(project, edits,
                   files.empty() ? format("Turned the music %s %g dB (%s).", way, kStep, list.c_str())
                                 : format("Turned the sound of %s %s %g dB.", list.c_str(), way, kStep));
}

}  // namespace

std::optional<Outcome> LocalPointed::plan(const std::string& request, const LocalRecipe& recipe,
                                          const MagicPointers& pointers, const Project& project) {
    const std::string lowered = request_text::lowered(request);
    const auto mentions = clipMentions(request, project);
    std::vector<Uuid> mentioned;
    bool selectedMention = false, rangeMention = false, playheadMention = false;
    for (const auto& f : mentions) {
        switch (f.mention.kind) {
            case MagicMention::Kind::clip: mentioned.push_back(f.mention.id); break;
            case MagicMention::Kind::selected: selectedMention = true; break;
            case MagicMention::Kind::range: rangeMention = true; break;
            case MagicMention::Kind::playhead: playheadMention = true; break;
            default: break;
        }
    }
    const bool selectionAsked =
        !mentioned.empty() || selectedMention ||
        (!pointers.selected.empty() && says(lowered, {"selected", "selection", "this clip", "this shot", "these clips",
                                                      "these shots", "that clip", "that shot", "those clips",
                                                      "those shots"}));
    const auto span = MagicTimes::span(QString::fromStdString(request), project.fps);
    const bool rangeAsked =
        span || rangeMention || says(lowered, {"in/out", "in-out", "in and out points", "marked range", "the range"});
    const bool playheadAsked = playheadMention || says(lowered, {"playhead"});

    if (auto level = levelBranch(lowered, mentions, project)) return level;
    if (auto reordered = reorder(request, project)) return reordered;
    const bool anyPicture = std::any_of(project.clips.begin(), project.clips.end(), isPicture);
    const bool here = playheadMention || says(lowered, {"playhead", "right here", "at this point"});
    const std::optional<double> at = anyPicture && !here ? std::nullopt : std::optional<double>(pointers.playhead);
    if (auto shown = addShown(request, recipe, project, at)) return shown;

    const bool takeOut = says(lowered, {"remove", "delete", "take out", "take it out", "take them out", "get rid",
                                        "cut out", "cut it", "cut them", "drop", "no good", "not good", "bad",
                                        "don't like", "dont like", "hate", "useless", "lose ", "kill"});
    if (!selectionAsked && !rangeAsked && !playheadAsked) {
        if (auto scoped = fileBranch(mentions, takeOut, lowered, recipe, pointers, project)) return scoped;
        return std::nullopt;
    }
    if (selectionAsked) return selectedBranch(mentioned, takeOut, recipe, pointers, project);
    if (rangeAsked) return rangeBranch(span, takeOut, lowered, recipe, pointers, project);
    return playheadBranch(lowered, pointers, project);
}

}  // namespace qf
