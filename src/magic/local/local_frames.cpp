/*
 * Turns an ask about frames or backwards play into a planned edit and the sentence that reports
 * it. Both entry points first gather the unlocked picture clips the ask names, then sort them into
 * those that can change and those that can't, and answer with words alone when none can. Holding a
 * frame builds the new clips from the project as given and tries them on a copy, to tell how long
 * the edit becomes. Nothing here alters the project passed in: the change travels as a closure
 * inside a MagicEdit.
 */
#include "magic/local/local_frames.h"

#include <algorithm>
#include <cmath>

#include "magic/local/local_support.h"
#include "model/clip_derivation.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// How long a frame is held when the request doesn't say.
constexpr double kHold = 2;
// The longest hold Local makes: past this a held frame is a still, not a pause.
constexpr double kLongestHold = 60;
// A reversed clip's frame is counted from the file's end, this far inside it.
constexpr double kReversedInset = 0.001;

std::string secondsText(double s) {
    // Rounded to a tenth, so 2.04 reads "2 seconds" and 1.04 reads "1 second"; the singular is
    // chosen from the rounded text, not from the number.
    const std::string n = format("%g", std::round(s * 10) / 10);
    return n + (n == "1" ? " second" : " seconds");
}

// A name shared by several clips is said once, at the place of the first clip that has it.
std::string names(const std::vector<Clip>& clips, const Project& project) {
    std::vector<std::string> out;
    for (const Clip& c : clips)
        if (const std::string n = project.name(c); std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return listed(out);
}

// The picture clips the ask names, in time order; for the whole edit with
// nothing selected, none.
std::vector<Clip> namedPictures(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    const std::set<Uuid> ids = askedClips(ask, pointers, project);
    std::vector<Clip> out;
    for (const Clip& c : project.clips)
        if (ids.contains(c.id) && isPicture(c) && !project.isLocked(c.trackID)) out.push_back(c);
    // Freezing relies on this order to put its holds in from the latest on; clips that start
    // together keep the project's order.
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

// Zero when the project has no picture clip.
double pictureEnd(const Project& p) {
    double end = 0;
    for (const Clip& c : p.clips)
        if (isPicture(c)) end = std::max(end, c.end());
    return end;
}

}  // namespace

Outcome LocalFrames::freeze(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    // Any value other than "first", an empty one included, means the last frame.
    const bool last = ask.value != "first";
    std::vector<Clip> clips = namedPictures(ask, pointers, project);
    // Only an ask about the whole edit falls back to a single shot; named clips that yield nothing
    // usable end in the message below.
    if (clips.empty() && ask.target.kind == AskTarget::Kind::edit) {
        // "Freeze the last frame": of the edit's last shot; "the first frame", its first.
        std::optional<Clip> end;
        for (const Clip& c : project.clips)
            if (isPicture(c) && !project.isLocked(c.trackID) &&
                (!end || (last ? c.end() > end->end() : c.start < end->start)))
                end = c;
        if (end) clips.push_back(*end);
    }
    if (clips.empty()) return Outcome::saying("There's no shot on the timeline to hold a frame of.");
    std::vector<Clip> movies, stills;
    // A video clip that is itself a freeze counts as a still.
    for (const Clip& c : clips) (c.kind == ClipKind::video && !c.freeze.value_or(false) ? movies : stills).push_back(c);
    if (movies.empty())
        return Outcome::saying(capitalised(names(stills, project)) + (stills.size() == 1 ? " is" : " are") +
                               " already a still picture, so no frame was held.");
    const double frame = project.fps > 0 ? 1 / project.fps : 1.0 / 30;
    // Before snapping, an ask for 90 seconds becomes 60, one for 0 becomes a single frame (0.04 at
    // 25 fps), and one without an absolute amount becomes 2.
    const double hold = snapped(std::clamp(ask.amount.kind == AskAmount::Kind::absolute ? ask.amount.value : kHold,
                                           frame, kLongestHold),
                                project.fps);
    // The freezes are made on the project as it is and put in from the latest
    // on, so the times of the earlier ones still hold when theirs go in.
    std::vector<std::pair<Uuid, Clip>> freezes;
    for (const Clip& c : movies) {
        const double at = last ? c.end() : c.start;
        // A clip's end is the moment after its last frame, so the last frame is read one frame
        // earlier: at 25 fps a clip from 3 to 8 is read at 7.96. The max keeps a clip shorter than
        // a frame from being read before its own start.
        double source = c.sourceTime(last ? std::max(c.start, c.end() - frame) : c.start);
        // The time is mirrored in the file: with a 10 second file, source 4 becomes 5.999.
        if (c.playsBackwards())
            if (const auto asset = project.asset(c.assetID))
                source = std::max(asset->duration - source - kReversedInset, 0.0);
        freezes.emplace_back(c.id, freezeClip(c, at, hold, source));
    }
    std::reverse(freezes.begin(), freezes.end());
    // The freezes are captured by value because the edit may run after this function returns, and
    // it then puts in the same clips as the trial below.
    const auto apply = [freezes](Project& p) {
        for (const auto& [clip, z] : freezes) holdFrame(p, clip, z);
    };
    Project after = project;
    apply(after);
    const std::string said =
        format("Held the %s frame of %s for %s", last ? "last" : "first", names(movies, project).c_str(),
               secondsText(hold).c_str()) +
        (std::abs(pictureEnd(after) - pictureEnd(project)) > 0.05
             ? format("; the edit now lasts %.1f seconds (it was %.1f)", pictureEnd(after), pictureEnd(project))
             : std::string()) +
        "." +
        (stills.empty() ? std::string()
                        : " " + capitalised(names(stills, project)) + (stills.size() == 1 ? " is" : " are") +
                              " a still picture already.");
    return planned(project, {MagicEdit::change(movies.front().id, "Freeze frame", apply)}, said);
}

Outcome LocalFrames::reverse(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    const std::vector<Clip> clips = namedPictures(ask, pointers, project);
    if (clips.empty())
        return Outcome::saying(ask.target.kind == AskTarget::Kind::edit
                                   ? "Local can't play the whole edit backwards. Name the clip to play in reverse."
                                   : "That clip isn't on the timeline, so nothing was reversed.");
    std::vector<Clip> movies, stills, already;
    for (const Clip& c : clips) {
        if (c.kind != ClipKind::video || c.freeze.value_or(false) || c.reversedFrom || !project.asset(c.assetID))
            stills.push_back(c);
        else if (c.playsBackwards())
            already.push_back(c);
        else
            movies.push_back(c);
    }
    std::string rest;
    if (!already.empty())
        rest += " " + capitalised(names(already, project)) + (already.size() == 1 ? " already plays" : " already play") +
                " backwards.";
    if (!stills.empty())
        rest += " " + capitalised(names(stills, project)) + (stills.size() == 1 ? " is a still picture" : " are still pictures") +
                ", with no motion to reverse.";
    // Each sentence in the rest starts with a space so it can follow the main one; standing alone,
    // it loses that space.
    if (movies.empty()) return Outcome::saying(rest.empty() ? rest : rest.substr(1));
    std::set<Uuid> ids;
    for (const Clip& c : movies) ids.insert(c.id);
    // Linked clips are added before locked ones are dropped, so a clip brought in by its link
    // passes the lock check too.
    ids = project.unlocked(project.linked(ids));
    return planned(project,
                   {MagicEdit::change(movies.front().id, "Reverse",
                                      [ids](Project& p) { reverseClips(p, ids, true); })},
                   "Set " + names(movies, project) + " to play backwards." + rest);
}

}  // namespace qf
