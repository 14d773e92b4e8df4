/*
 * Plans the edits that put more footage, or a stretch of black, into an edit already on the
 * timeline. Both plans read the project without changing it: the ask's place becomes a time
 * snapped to the frame rate, edits are collected in a list, and planned gets that list with a
 * sentence for the user. For footage the order of the edits matters: clips crossing the insert
 * time are split, later clips move by the length added, a sound track is added if none is free,
 * and only then are the new clips placed in the opening. A request that can't be met returns a
 * sentence instead.
 */
#include "magic/local/local_add.h"

#include <algorithm>
#include <map>
#include <set>

#include "magic/local/local_support.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// The first picture found sets both ends, so an edit starting at 5 seconds gives 5 and not the
// initial 0. Without pictures the result is {0, 0}, which is why both plans check for a picture
// before using it.
std::pair<double, double> editSpan(const Project& p) {
    bool any = false;
    double lo = 0, hi = 0;
    for (const auto& c : p.clips) {
        if (!isPicture(c)) continue;
        lo = any ? std::min(lo, c.start) : c.start;
        hi = any ? std::max(hi, c.end()) : c.end();
        any = true;
    }
    return {lo, hi};
}

}  // namespace

// A place whose named clips are all gone breaks out of the switch and falls to the end of the
// edit, with the phrase changed to match, so the note tells the user where the clips really went.
LocalAdd::Spot LocalAdd::spot(const AskPlace& place, const MagicPointers& pointers, const Project& project) {
    const auto [editStart, editEnd] = editSpan(project);
    std::vector<Clip> clips;
    for (const Uuid& id : place.clips)
        if (const auto c = project.clip(id)) clips.push_back(*c);
    // Picture clips name the place; sound clips only when there is no picture.
    std::vector<Clip> use;
    for (const auto& c : clips)
        if (c.kind != ClipKind::audio) use.push_back(c);
    if (use.empty()) use = clips;
    switch (place.kind) {
        case AskPlace::Kind::before:
        case AskPlace::Kind::after: {
            if (use.empty()) break;
            // Several named clips count as one block: for clips at 4 to 6 and 9 to 12 seconds,
            // before gives 4 and after gives 12.
            double t = place.kind == AskPlace::Kind::before ? use.front().start : use.front().end();
            for (const auto& c : use) t = place.kind == AskPlace::Kind::before ? std::min(t, c.start) : std::max(t, c.end());
            return {t, place.phrase};
        }
        // A time outside the edit is pulled to its nearer end: 50 seconds in an edit running from
        // 2 to 30 becomes 30.
        case AskPlace::Kind::time: return {std::min(std::max(place.time, editStart), editEnd), place.phrase};
        case AskPlace::Kind::playhead: return {pointers.playhead, "at the playhead"};
        case AskPlace::Kind::start: return {editStart, "at the start"};
        case AskPlace::Kind::ends:
        case AskPlace::Kind::end: break;
    }
    return {editEnd, "at the end"};
}

Outcome LocalAdd::plan(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    // A picture clip always sits on a video track; a value without any is
    // treated as having no edit rather than indexed.
    if (project.videoTracks.empty() || !std::any_of(project.clips.begin(), project.clips.end(), isPicture))
        return Outcome::saying("There's no edit on the timeline to add to.");
    const Spot where = spot(ask.place.value_or(AskPlace{}), pointers, project);
    const std::vector<Uuid>& named = ask.target.files;

    std::vector<MediaAsset> chosen;
    if (!named.empty()) {
        // Ids without a library item and sound files drop out here. An id named twice stays twice,
        // which is how one shot comes to be played again.
        for (const auto& id : named)
            if (auto a = project.asset(id); a && a->kind != MediaKind::audio) chosen.push_back(*a);
    } else {
        // A count of 0 still asks for one clip, and 20 is the most added at once.
        const int wanted = std::clamp(ask.count, 1, 20);
        for (const auto& a : project.assets) {
            if (int(chosen.size()) >= wanted) break;
            if (a.kind == MediaKind::audio) continue;
            // Any clip made from the item counts as use, including one that carries only its
            // sound.
            if (std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) { return c.assetID == a.id; }))
                continue;
            chosen.push_back(a);
        }
    }
    if (chosen.empty())
        return Outcome::saying(named.empty() ? "Every clip in your library is already in the edit. Import more, or "
                                               "name the one to use with @."
                                             : "Those are sound files, not clips to show.");

    std::vector<double> lengths;
    for (const auto& c : project.clips)
        if (isPicture(c)) lengths.push_back(c.duration);
    std::sort(lengths.begin(), lengths.end());
    // The middle shot length, held between 2 and 5 seconds, so new clips match the edit's rhythm.
    // Lengths of 1, 3 and 8 give 3; with an even number, such as 1, 3, 4 and 8, the upper middle
    // one, 4, is taken. The list can't be empty after the picture check above.
    const double usual = std::clamp(lengths[lengths.size() / 2], 2.0, 5.0);
    const double fps = project.fps;
    const double w = snapped(where.time, fps);
    // A length said for the shots put in ("for 3 seconds") is each one's, a clip shorter
    // than that playing whole.
    const double asked = ask.amount.kind == AskAmount::Kind::absolute && ask.amount.value > 0 ? ask.amount.value : 0;
    const double length = asked > 0 ? asked : usual;
    const double photo = snapped(length, fps);
    std::vector<std::string> shorter;
    const Uuid videoTrack = project.videoTracks.front().id;

    // The new clips, one after another from the insert time; sound clips get
    // their track once we know which is free.
    std::vector<Clip> pictures, sounds;
    double running = w;
    for (const auto& a : chosen) {
        double d = 0, source = 0;
        if (a.kind == MediaKind::video) {
            d = snapped(std::min(a.duration, length), fps);
            // Takes the middle of the movie: 4 seconds out of 10 start at 3. The floor at 0 covers
            // a snapped length that comes out longer than the file.
            source = std::max(0.0, (a.duration - d) / 2);
            if (asked > 0 && a.duration < asked - kTolerance) shorter.push_back(a.name + " is only " + format("%.1f", a.duration) + " seconds long");
        } else {
            d = photo;
        }
        // A clip that snaps to no length is skipped before the running time moves, so it leaves no
        // hole.
        if (d <= 0) continue;
        Clip pic{.trackID = videoTrack, .kind = a.kind == MediaKind::image ? ClipKind::image : ClipKind::video,
                 .assetID = a.id, .start = running, .duration = d, .sourceStart = source};
        if (a.kind == MediaKind::video && a.hasAudio) {
            // The link is set before the copy so picture and sound share it; the sound then needs
            // an id of its own.
            pic.linkID = Uuid::random();
            Clip sound = pic;
            sound.id = Uuid::random();
            sound.kind = ClipKind::audio;
            sounds.push_back(sound);
        }
        pictures.push_back(pic);
        running += d;
    }
    if (pictures.empty()) return Outcome::saying("Those clips are too short to use.");
    const double added = running - w;

    std::vector<MagicEdit> edits;
    std::set<Uuid> onFirst;
    for (const auto& c : project.clips)
        if (c.trackID == videoTrack) onFirst.insert(c.id);
    // Only clips on the first video track, and those linked to them, may be split. A clip on
    // another track that merely spans the insert time stays whole and in place.
    const std::set<Uuid> withFirst = project.linked(onFirst);
    std::vector<Uuid> crossing;
    std::map<Uuid, Uuid> pieces;
    for (const auto& c : project.clips)
        if (c.start < w - kTolerance && w + kTolerance < c.end() && !project.isLocked(c.trackID) &&
            withFirst.contains(c.id)) {
            crossing.push_back(c.id);
            // The right-hand piece gets its id now, so the move below can name it before the split
            // has been carried out.
            pieces[c.id] = Uuid::random();
        }
    if (!crossing.empty()) edits.push_back(MagicEdit::blade(crossing, w, pieces, Uuid::random()));
    std::vector<Uuid> later;
    // Clips at or after the insert time move on every unlocked track, not just the first, so
    // overlays and sound keep their place against the shots.
    for (const auto& c : project.clips)
        if (c.start >= w - kTolerance && !project.isLocked(c.trackID)) later.push_back(c.id);
    for (const auto& id : crossing) later.push_back(pieces.at(id));
    if (!later.empty()) edits.push_back(MagicEdit::move(later, w, w + added));

    if (!sounds.empty()) {
        // Free tracks are looked for on a copy with the split and move applied; on the project as
        // it stands, clips about to move away would still seem in the way.
        Project after = project;
        for (const auto& e : edits) e.apply(after, 1);
        auto free = [&](const Uuid& track) {
            return std::none_of(after.clips.begin(), after.clips.end(), [&](const Clip& c) {
                return c.trackID == track && c.start < w + added - kTolerance && c.end() > w + kTolerance;
            });
        };
        std::optional<Uuid> soundTrack;
        if (!project.audioTracks.empty() && free(project.audioTracks.front().id)) soundTrack = project.audioTracks.front().id;
        if (!soundTrack)
            for (const auto& t : project.audioTracks)
                if (!t.locked && free(t.id)) {
                    soundTrack = t.id;
                    break;
                }
        if (!soundTrack) {
            // Also when the project has no audio track at all: the sound needs
            // a track of its own before it can be placed.
            const Uuid id = Uuid::random();
            soundTrack = id;
            edits.push_back(addTrackEdit(TrackKind::audio, id, "Add audio track"));
        }
        for (auto& s : sounds) s.trackID = *soundTrack;
    }
    for (const auto& pic : pictures) {
        std::vector<Clip> group{pic};
        // Matched by link and not by position, since silent movies and photos have no entry in
        // sounds.
        for (const auto& s : sounds)
            if (pic.linkID && s.linkID == pic.linkID) group.push_back(s);
        edits.push_back(MagicEdit::place(group, pic.assetID));
    }

    std::string names;
    const bool oneFile = std::all_of(pictures.begin(), pictures.end(),
                                     [&](const Clip& k) { return k.assetID == pictures.front().assetID; });
    // Tested before the count of four, so one file played four times reads "beach 4 times" and not
    // "4 clips".
    if (pictures.size() > 1 && oneFile) {
        // One shot played again and again: "beach twice", "beach 3 times".
        names = project.asset(pictures.front().assetID)->name +
                (pictures.size() == 2 ? std::string(" twice") : " " + std::to_string(pictures.size()) + " times");
    } else if (pictures.size() >= 4) {
        names = std::to_string(pictures.size()) + " clips";
    } else {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            names += (i ? ", " : "") + project.asset(pictures[i].assetID)->name;
    }
    // Two clips at 3 seconds each read "Added beach, pier at the end, 6.0 seconds (3.0 seconds
    // each)."
    std::string note = "Added " + names + " " + where.phrase + ", " + format("%.1f", added) + " seconds";
    if (asked > 0 && pictures.size() > 1) note += " (" + format("%.1f", asked) + " seconds each)";
    // Fewer clips not yet in the edit than asked for: all of them went in, and the note says so
    // rather than passing the rest over in silence.
    if (named.empty() && ask.count > 1 && int(pictures.size()) < std::clamp(ask.count, 1, 20))
        note += std::string("; you asked for ") + std::to_string(ask.count) + ", but " +
                (pictures.size() == 1 ? "only this one was" : "only these " + std::to_string(pictures.size()) + " were") +
                " in your library and not yet in the edit";
    if (!shorter.empty()) {
        note += "; ";
        for (std::size_t i = 0; i < shorter.size(); ++i) note += (i ? ", " : "") + shorter[i];
        note += ", so it plays whole";
    }
    return planned(project, edits, note + ".");
}

}  // namespace qf

namespace qf {

Outcome LocalAdd::gap(const Ask& ask, const Project& project) {
    if (project.videoTracks.empty() || !std::any_of(project.clips.begin(), project.clips.end(), isPicture))
        return Outcome::saying("There's no edit on the timeline to put a pause in.");
    const Uuid main = project.videoTracks.front().id;
    if (project.isLocked(main))
        return Outcome::saying("The main video track is locked, so Local can't put a pause between its shots.");
    std::vector<Clip> shots;
    for (const Clip& c : project.clips)
        if (c.trackID == main && isPicture(c)) shots.push_back(c);
    if (shots.empty()) return Outcome::saying("There are no shots on the main video track to put a pause between.");
    // Sorted so that the front is the earliest shot, whatever order the project holds its clips
    // in.
    std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    const AskPlace where = ask.place.value_or(AskPlace{});
    double at = shots.front().start;
    switch (where.kind) {
        case AskPlace::Kind::after:
        case AskPlace::Kind::before: {
            // The named shots' joint span on the main track. Unlike spot, a missing shot is
            // refused here and not sent to the end.
            std::optional<std::pair<double, double>> named;
            for (const Clip& c : shots)
                if (std::find(where.clips.begin(), where.clips.end(), c.id) != where.clips.end())
                    named = named ? std::pair(std::min(named->first, c.start), std::max(named->second, c.end()))
                                  : std::pair(c.start, c.end());
            if (!named) return Outcome::saying("Local couldn't find the shot to put the pause beside, so it put none.");
            at = where.kind == AskPlace::Kind::after ? named->second : named->first;
            break;
        }
        case AskPlace::Kind::ends:
        case AskPlace::Kind::end:
            // Measured over pictures on all tracks, so an overlay outlasting the main track sets
            // the time.
            at = editSpan(project).second;
            break;
        default: break;
    }
    at = snapped(at, project.fps);
    // One second unless an amount is given, and from 0.1 to 30 seconds: asking for 45 gives 30.
    const double length = snapped(std::clamp(ask.amount.given() ? ask.amount.value : 1.0, 0.1, 30.0), project.fps);
    // Black at the cut; the main track's shots from there on, and their sound, move later.
    long moved = 0;
    // Must run before the sentence is built, which reads the number of shots put later from moved;
    // at 0, as when nothing follows the pause, that part is left out.
    std::vector<MagicEdit> edits = blackAtCut(project, main, at, length, moved);
    const std::string seconds = format("%.1f", length) + (std::abs(length - 1) < 1e-6 ? " second" : " seconds");
    std::string said = "Put in a pause of " + seconds + " of black " + where.phrase + ".";
    if (moved > 0)
        said += std::string(moved == 1 ? " The shot after it now plays " : " The " + std::to_string(moved) +
                                                                               " shots after it now play ") +
                seconds + " later; no shot was made longer.";
    return planned(project, edits, said);
}

}  // namespace qf
