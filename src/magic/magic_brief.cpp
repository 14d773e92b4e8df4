// The prompt an outside agent reads, and the paragraph that says what the
// user pointed at. Kept apart from the run so the words can be checked alone.

#include <algorithm>
#include <cmath>
#include <set>

#include <QStringList>

#include "magic/core/magic_mention.h"
#include "magic/core/magic_times.h"
#include "magic/magic_agent.h"
#include "model/media_tree.h"
#include "model/project.h"
#include "platform/core/counted.h"

namespace qf {

namespace {

// Slack in seconds when a time is compared with a clip's edge, so that rounding in start +
// duration doesn't put the time on the wrong side of a cut.
constexpr double kEpsilon = 0.000001;
// The most files one folder line spells out, counted over the whole folder and not per sub-folder.
// The rest appear only as a number.
constexpr std::size_t kListedFiles = 60;

QString q(const std::string& s) { return QString::fromStdString(s); }
QString seconds(double value) { return QString::asprintf("%.2fs", value); }
QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }
QString idText(const Uuid& id) { return q(id.toString()); }
// Only a count of one takes the singular; zero reads "0 files".
QString plural(std::size_t count) { return count == 1 ? QString() : QStringLiteral("s"); }

// Indexes count from zero within each kind, so the first video track reads V1 and the second audio
// track A2. A track found under neither kind reads A1.
QString trackName(const Project& project, const Uuid& track) {
    if (auto v = project.trackIndex(track, TrackKind::video)) return QStringLiteral("V%1").arg(*v + 1);
    if (auto a = project.trackIndex(track, TrackKind::audio)) return QStringLiteral("A%1").arg(*a + 1);
    return QStringLiteral("A1");
}

// Untrimmed and unshortened, unlike the labels the prompt box offers.
QString describe(const Project& project, const Clip& clip) {
    QString base;
    if (clip.kind == ClipKind::solid) {
        base = QStringLiteral("Solid");
    } else if (clip.kind == ClipKind::text) {
        // Line breaks become spaces, so a title of several lines stays on one line of the prompt.
        base = q(clip.text.string).replace(u'\n', u' ');
        if (base.isEmpty()) base = QStringLiteral("Text");
    } else {
        // The lookup can come back empty; the clip is then still described, under the name
        // "Missing".
        const auto asset = project.asset(clip.assetID);
        base = asset ? q(asset->name) : QStringLiteral("Missing");
    }
    // A clip of Beach.mov on the first video track with start 2 and duration 3.5 reads "Beach.mov"
    // on V1 2.00s-5.50s, followed by its id. The second time is the end, not the length.
    return quoted(base) + QStringLiteral(" on ") + trackName(project, clip.trackID) + QStringLiteral(" ") +
           seconds(clip.start) + QStringLiteral("-") + seconds(clip.start + clip.duration) + QStringLiteral(" (id ") +
           idText(clip.id) + QStringLiteral(")");
}

// Joined with semicolons. The callers here pass the clips already in the order they want them
// read.
QString describeAll(const Project& project, const std::vector<Clip>& clips) {
    QStringList parts;
    for (const Clip& c : clips) parts << describe(project, c);
    return parts.join(QStringLiteral("; "));
}

// The picture clips under a moment, top track first; at a cut only the clip starting there.
std::vector<Clip> clipsAt(const Project& project, double time) {
    // With clips at 0-5 and 5-8, time 5 gives only the second: the first fails 5 < 5 - epsilon,
    // the second passes 5 <= 5 + epsilon. A time a hair before the cut, within the epsilon, is
    // treated as the cut itself.
    std::vector<Clip> out;
    for (const Clip& c : project.clips)
        if (c.kind != ClipKind::audio && c.start <= time + kEpsilon && time < c.start + c.duration - kEpsilon)
            out.push_back(c);
    // The sort is stable, so clips that share a track order keep the order they have in the
    // project.
    std::stable_sort(out.begin(), out.end(), [&](const Clip& a, const Clip& b) {
        return trackOrder(project, a.trackID) < trackOrder(project, b.trackID);
    });
    return out;
}

// The id goes beside the name because two library files may have the same name.
QString assetEntry(const MediaAsset& asset) {
    return q(asset.name) + QStringLiteral(" (asset_id ") + idText(asset.id) + QStringLiteral(")");
}

// Keeps the order of the ids and skips those the project has no file for, so the counts in the
// prompt are taken from this result and not from the id list.
std::vector<MediaAsset> assetsWithIds(const Project& project, const std::vector<Uuid>& ids) {
    std::vector<MediaAsset> out;
    for (const Uuid& id : ids)
        if (auto a = project.asset(id)) out.push_back(*a);
    return out;
}

// Writes one of two sentences for a folder mention. The first covers only the files directly in
// the folder; the second covers the sub-folders too and groups the files by the folder they are
// in.
QString folderLine(const Project& project, const MagicMention& mention, const MagicMention::FolderLabel& folder,
                   const QString& request) {
    const bool wordsAskDirect = MagicMention::onlyDirect(request);
    // Either the mention itself or the wording of the request can ask for direct files only. When
    // the folder has none directly in it, even an :only mention gets the second form, since the
    // first would have nothing to list.
    if ((mention.only || wordsAskDirect) && !folder.direct.empty()) {
        const std::vector<MediaAsset> direct = assetsWithIds(project, folder.direct);
        QStringList listed;
        for (std::size_t i = 0; i < direct.size() && i < kListedFiles; ++i) listed << assetEntry(direct[i]);
        QString line = QStringLiteral("@folder:") + folder.name + (mention.only ? QStringLiteral(":only") : QString()) +
                       QStringLiteral(" means ONLY the %1 library file").arg(direct.size()) + plural(direct.size()) +
                       QStringLiteral(" directly in the Media folder ") + quoted(folder.label) + QStringLiteral(": ") +
                       listed.join(QStringLiteral(", "));
        if (direct.size() > kListedFiles)
            line += QStringLiteral(", and %1 more (list_media gives each file's folder)").arg(direct.size() - kListedFiles);
        // The files in sub-folders are those of the whole folder less the direct ones: 10 files
        // with 4 direct leave 6. The sizes are unsigned, so the min stops the subtraction at zero
        // instead of letting it wrap to a huge number.
        const std::size_t inside = folder.files.size() - std::min(folder.files.size(), direct.size());
        line += QStringLiteral(". ") +
                (mention.only ? QStringLiteral("That leaves out") : QStringLiteral("They asked to leave out")) +
                QStringLiteral(" the folders inside it, so don't use any of the %1 file").arg(inside) + plural(inside) +
                QStringLiteral(" in its sub-folders. ") + quoted(QStringLiteral("All")) +
                QStringLiteral(" in their request means all of these files: every one goes in the edit, even if only "
                               "briefly.");
        return line;
    }

    const std::vector<MediaAsset> all = assetsWithIds(project, folder.files);
    // Built from the whole project; used here for the folder each file is in and for the folders'
    // display labels.
    const MediaTree tree(project);
    struct Group {
        QString heading;
        std::vector<const MediaAsset*> assets;
    };
    // `keys` and `groups` run in parallel: keys[i] is the folder path of groups[i]. Anything that
    // adds to one must add to the other. Groups stand in the order their first file appears in
    // `all`.
    std::vector<Group> groups;
    std::vector<std::string> keys;
    for (const MediaAsset& a : all) {
        const auto placed = tree.place.find(a.id);
        // A file the tree has no place for is counted as directly in the mentioned folder, so it
        // is still listed.
        const std::string place = placed != tree.place.end() ? placed->second : folder.path;
        auto at = std::find(keys.begin(), keys.end(), place);
        if (at == keys.end()) {
            keys.push_back(place);
            groups.push_back({place == folder.path ? QStringLiteral("Directly in ") + quoted(folder.label)
                                                   : QStringLiteral("In ") + quoted(q(tree.label(place))),
                              {}});
            // The push_back may have moved the vector's storage, which makes `at` invalid, so it
            // is set again to the new last entry.
            at = keys.end() - 1;
        }
        // Points into `all`, which must stay alive and unchanged until the text is built.
        groups[static_cast<std::size_t>(at - keys.begin())].assets.push_back(&a);
    }
    // The allowance is shared by the groups in order. With groups of 50, 20 and 5 files, the first
    // lists all 50, the second lists 10 "and 10 more", and the third lists none and reads "and 5
    // more", without a leading comma.
    std::size_t room = kListedFiles;
    QStringList rendered;
    for (const Group& g : groups) {
        QStringList listed;
        const std::size_t shown = std::min(room, g.assets.size());
        for (std::size_t i = 0; i < shown; ++i) listed << assetEntry(*g.assets[i]);
        room -= shown;
        QString text = g.heading + QStringLiteral(": ") + listed.join(QStringLiteral(", "));
        if (shown < g.assets.size())
            text += (shown > 0 ? QStringLiteral(", ") : QString()) +
                    QStringLiteral("and %1 more").arg(g.assets.size() - shown);
        rendered << text + QStringLiteral(".");
    }
    // The total counts listed and unlisted files alike. The pointer to list_media is added only
    // when some files had to be left off, which is above 60.
    return QStringLiteral("@folder:") + folder.name + QStringLiteral(" means the %1 library file").arg(all.size()) +
           plural(all.size()) + QStringLiteral(" in the Media folder ") + quoted(folder.label) +
           QStringLiteral(" and the folders inside it") +
           (all.size() > kListedFiles ? QStringLiteral(" (list_media gives each file's folder)") : QString()) +
           QStringLiteral(". ") + rendered.join(QStringLiteral(" ")) +
           QStringLiteral(" Use all of them unless they ask otherwise: for example only the files directly in the "
                          "folder (not the folders inside it), or leaving a folder out. If they ask for all of them, "
                          "every one of those files goes in the edit, even if only briefly.");
}

// Turns one mention into a sentence for the agent. Nothing is returned when the file, clip, marker
// or folder can't be found, and the caller then leaves that mention out. The label lists must be
// the ones the mention was found with, because the names written here are taken from them.
std::optional<QString> mentionLine(const Project& project, const MagicPointers& pointers, const MagicMention& m,
                                   const std::vector<MagicMention::ClipLabel>& clipLabels,
                                   const std::vector<MagicMention::MarkerLabel>& markerLabels,
                                   const std::vector<MagicMention::FolderLabel>& folderLabels, const QString& request) {
    switch (m.kind) {
    case MagicMention::Kind::playhead:
        return QStringLiteral("@playhead means the playhead above.");
    case MagicMention::Kind::selected:
        // An empty selection still gets a sentence, so the agent knows the mention points at
        // nothing and goes on with the rest of the request.
        return pointers.selected.empty()
                   ? QStringLiteral("@selected: nothing was selected, so do the best you can from the rest of what "
                                    "they said.")
                   : QStringLiteral("@selected means exactly the selected clips above, no others.");
    case MagicMention::Kind::range:
        // Same treatment as an empty selection: a missing range is said aloud and not dropped.
        return pointers.range ? QStringLiteral("@in-out means the in/out range above.")
                              : QStringLiteral("@in-out: no in/out range was set, so do the best you can from the "
                                               "rest of what they said.");
    case MagicMention::Kind::media: {
        const auto asset = project.asset(m.id);
        if (!asset) return std::nullopt;
        return QStringLiteral("@") + q(asset->name) + QStringLiteral(" means the library file ") + q(asset->name) +
               QStringLiteral(" (asset_id ") + idText(asset->id) + QStringLiteral(").");
    }
    case MagicMention::Kind::clip: {
        const auto clip = project.clip(m.id);
        // The label gives the name as it is written after @clip:, while the clip gives the track,
        // times and id. Both are needed for the sentence.
        const auto label = std::find_if(clipLabels.begin(), clipLabels.end(),
                                        [&](const MagicMention::ClipLabel& l) { return l.id == m.id; });
        if (!clip || label == clipLabels.end()) return std::nullopt;
        return QStringLiteral("@clip:") + label->name + QStringLiteral(" means exactly one clip on the timeline: ") +
               describe(project, *clip) + QStringLiteral(".");
    }
    case MagicMention::Kind::marker: {
        const auto label = std::find_if(markerLabels.begin(), markerLabels.end(),
                                        [&](const MagicMention::MarkerLabel& l) { return l.id == m.id; });
        if (label == markerLabels.end()) return std::nullopt;
        // Both spellings are given, since a marker can be mentioned with or without the marker:
        // prefix.
        return QStringLiteral("@") + label->name + QStringLiteral(" (or @marker:") + label->name +
               QStringLiteral(") means the marker ") + quoted(label->name) + QStringLiteral(" at ") +
               seconds(label->time) + QStringLiteral(" on the timeline.");
    }
    case MagicMention::Kind::folder: {
        // Folders are matched by path, whereas markers and clips are matched by id.
        const auto label = std::find_if(folderLabels.begin(), folderLabels.end(),
                                        [&](const MagicMention::FolderLabel& l) { return l.path == m.path; });
        if (label == folderLabels.end()) return std::nullopt;
        return folderLine(project, m, *label, request);
    }
    }
    // Each case returns, so this is reached only by a kind value the switch doesn't list.
    return std::nullopt;
}

}  // namespace

// Builds up to four pieces in a fixed order: the editor position, the @ mentions, the times in the
// request, and a closing rule on when the position matters. The result may be an empty text
// instead of nothing, when the project has no clips and no mention gives a sentence, so the caller
// has to test for both.
std::optional<QString> MagicAgent::pointing(const MagicPointers& pointers, const QString& request,
                                            const Project& project) {
    const auto clipLabels = MagicMention::clipLabels(project);
    const auto markerLabels = MagicMention::markerLabels(project);
    const auto folderLabels = MagicMention::folderLabels(project);
    // Searches with the same label lists that mentionLine looks in below, so a name found here can
    // be matched there.
    const auto found = MagicMention::find(request, project.assets, clipLabels, markerLabels, folderLabels);
    const bool hasClips = !project.clips.empty();
    // Without clips, a mention is what keeps this going; a request that has only times in it gives
    // nothing.
    if (!hasClips && found.empty()) return std::nullopt;

    QString position;
    if (hasClips) {
        const std::vector<Clip> under = clipsAt(project, pointers.playhead);
        QString playhead = QStringLiteral("- Playhead: ") + seconds(pointers.playhead);
        if (!under.empty()) playhead += QStringLiteral(", over ") + describeAll(project, under);

        std::vector<Clip> selected;
        // Keeps the order of the selection and skips ids the project has no clip for, so the count
        // below is of clips that exist.
        for (const Uuid& id : pointers.selected)
            if (auto c = project.clip(id)) selected.push_back(*c);
        QString selection = QStringLiteral("- Selected: ");
        // The + operators bind tighter than the conditional, so the count, the plural ending and
        // the descriptions all belong to the second branch.
        selection += selected.empty() ? QStringLiteral("nothing")
                                      : QStringLiteral("%1 clip").arg(selected.size()) + plural(selected.size()) +
                                            QStringLiteral(": ") + describeAll(project, selected);

        const QString range = QStringLiteral("- In/out range: ") +
                              (pointers.range ? seconds(pointers.range->start) + QStringLiteral(" to ") +
                                                    seconds(pointers.range->end)
                                              : QStringLiteral("none"));
        position = QStringLiteral("Where they were in the editor when they asked:\n") + playhead + QStringLiteral("\n") +
                   selection + QStringLiteral("\n") + range + QStringLiteral("\n");
    }

    std::set<QString> mentionLines;  // ascending by code points, duplicates collapse
    std::vector<MagicMention> seen;
    for (const auto& f : found) {
        // A mention typed twice is worked out once. The set then also merges different mentions
        // that lead to the same sentence, and its sorting means the sentences don't follow the
        // order of the request.
        if (std::find(seen.begin(), seen.end(), f.mention) != seen.end()) continue;
        seen.push_back(f.mention);
        if (auto line = mentionLine(project, pointers, f.mention, clipLabels, markerLabels, folderLabels, request))
            mentionLines.insert(*line);
    }

    QStringList timeLines;
    // Markers are turned into times first, and both the span and the single times below are read
    // from this text. The words quoted back can therefore differ from what was typed.
    const QString timed = MagicMention::markersAsTimes(request, project);
    const auto span = MagicTimes::span(timed, project.fps);
    if (span) {
        std::vector<Clip> over;
        // Overlap, not touch: for a span of 5 to 8, a clip at 2-5 is left out because it ends
        // where the span starts, while one at 7-10 is in. Sound clips are never named.
        for (const Clip& c : project.clips)
            if (c.kind != ClipKind::audio && c.start < span->end - kEpsilon && c.start + c.duration > span->start + kEpsilon)
                over.push_back(c);
        // Ordered by start so the list reads along the timeline, with the track order deciding
        // between clips that start together. This differs from clipsAt, where the clips share one
        // moment and only the track counts.
        std::stable_sort(over.begin(), over.end(), [&](const Clip& a, const Clip& b) {
            if (a.start != b.start) return a.start < b.start;
            return trackOrder(project, a.trackID) < trackOrder(project, b.trackID);
        });
        QString line = quoted(span->text) + QStringLiteral(" is ") + seconds(span->start) + QStringLiteral(" to ") +
                       seconds(span->end) + QStringLiteral(" on the timeline");
        if (!over.empty()) line += QStringLiteral(", over ") + describeAll(project, over);
        timeLines << line + QStringLiteral(".");
    }
    for (const MagicTimes::Typed& t : MagicTimes::times(timed, project.fps)) {
        // A time already quoted as part of the span isn't explained again: with a span text of
        // "0:05 to 0:10", both "0:05" and "0:10" are skipped here. Times marked `unitOnly` are
        // left out as well.
        if (t.unitOnly || (span && span->text.contains(t.text))) continue;
        const std::vector<Clip> under = clipsAt(project, t.seconds);
        // A single time can be a place or a length, as in "make it 10 seconds", so the sentence
        // names both readings and leaves the choice to the agent. The bracket opened here is
        // closed after the optional list of clips.
        QString line = quoted(t.text) + QStringLiteral(" is ") + seconds(t.seconds) +
                       QStringLiteral(" (if it's a place on the timeline");
        if (!under.empty()) line += QStringLiteral(", over ") + describeAll(project, under);
        timeLines << line + QStringLiteral("; it may be a length instead).");
    }

    // The pieces before the closing rule each end with a line break, so they can be joined in any
    // combination; the final trim removes a break left at the end.
    QString text = position;
    if (!mentionLines.empty())
        text += QStringLiteral("They pointed with @: ") +
                QStringList(mentionLines.begin(), mentionLines.end()).join(QStringLiteral(" ")) +
                QStringLiteral(" Act on exactly what they pointed at.\n");
    if (!timeLines.isEmpty())
        text += QStringLiteral("Times in their request: ") + timeLines.join(QStringLiteral(" ")) + QStringLiteral("\n");
    // Tied to `position` because it speaks of the playhead, selection and range lines, which are
    // written only when the project has clips.
    if (!position.isEmpty())
        text += QStringLiteral("Use the playhead, selection and range only when their words point at them (\"here\", "
                               "\"this clip\", \"these\", \"this spot\", \"from here on\", or an @). Otherwise the "
                               "request is about the whole edit, whatever happens to be selected.");
    return text.trimmed();
}

namespace {

// The working rules, the same for every request.
const char* const kRules =
    "Use what is in the library (list_media) and Quillframe's own titles, transitions, colour and sound levels. The "
    "only thing you may add is music or sound found online, with download_media. When the request needs something "
    "the library doesn't have (a logo, more footage), do the best you can without it and say what was missing at the "
    "end.\n"
    "Finding music or sound: only when they asked for it, or when the edit clearly needs music and the library has "
    "none. Search the web for royalty-free tracks that need no attribution (for example CC0, or a site licence that "
    "says no credit is required) and read the licence. Choose a track that suits the footage's mood and pace. "
    "Download the direct link to the audio file (not the web page) with download_media, giving the page you found it "
    "on and what the licence says, and use it like any other music. Never take music from a place that doesn't "
    "clearly allow it. At the end, name the track, where it is from and its licence.\n"
    "Your edits go into a draft that they'll see all at once, played onto their timeline, when you finish, so take "
    "the time to get it right; history undoes a step that went wrong.\n"
    "How to work:\n"
    "1. get_project and list_media.\n"
    "2. Understand the footage. list_media says what each clip \"shows\" (seen on this computer), a quick guide; "
    "search_media finds shots by what they show or what is said, with times. Look at shots with look_at_media and "
    "save what you saw with note_media; a clip whose \"notes\" already describe it needn't be looked at again unless "
    "you need an exact frame. For clips with \"speech\", get_transcript gives what is said with times: cut pauses, "
    "retakes and filler between sentences, keep sentences whole, and put other shots over the talking where it "
    "helps. Make captions or subtitles with set_captions, never add_title (it captions what is said, timed to the "
    "speech, keeps up with later edits, and its edit option fixes a misheard word or takes a caption out). "
    "analyze_media finds a clip's best moments, or a song's tempo and bar starts.\n"
    "3. Choose. Leave out blurry, dark, shaky or accidental shots, near-duplicates of a better shot, and screenshots. "
    "Find an order that tells something: an opening that sets the scene, a build, the best moments, and a shot that "
    "feels like an ending. Prefer moments where something happens, faces and expressions, and varied framing.\n"
    "4. Cut. Put shots on V1 back to back with no gaps, using source_start and duration (or trim_clip) to keep the "
    "best part of each. With music: the song on A1 from 0, cuts on bar starts or beats, shorter shots where the "
    "music is busy and longer where it is calm, the end on a bar start, and the clips' own sound down to about -20 dB "
    "unless someone is talking and it matters. Without music: keep the clips' sound and cut at natural breaks in "
    "action or sound. When most footage is vertical and the timeline is empty, first set_sequence to 1080 by 1920.\n"
    "5. Make it shorter and more watchable: open on the strongest moment, cut slow starts and ends of shots, drop "
    "weak or repeated shots, and close every gap (delete_clips with ripple, or moving clips).\n"
    "6. Speed. set_speed speeds a clip up (4 to 20 times for a timelapse) or slows it; turn a sped-up clip's own "
    "sound right down (set_audio with gain_db -60) unless they asked to keep that sound. set_speed_ramp eases speed "
    "within a clip: slow motion on the best part of an action (found by looking at frames), fast-normal-fast on "
    "travel shots, or ramping up into a cut and down out of it on the next shot; use ramps only when asked or "
    "sparingly. set_transform's zoom pushes in on a moment or follows the action in a screen recording (focus_x and "
    "focus_y say where to look), when asked or sparingly. For a long video such as a vlog, keep what people say whole "
    "and mark each part with a short title.\n"
    "7. Finish. Colour only when asked, or when the footage clearly needs it (shots from different cameras or light "
    "that don't match, shots too dark or washed out): then one look from list_looks, or small set_grade fixes, on "
    "every shot, so that it feels like one film; otherwise leave colour alone, and on an existing edit change colour "
    "only when asked. set_transform reframes a shot (to keep a subject in a vertical frame); set_title_style sets a "
    "title's font, size, colour and place. Markers (set_marker), the in/out range, freeze frames, reversing, "
    "detaching sound, track switches and solids only when asked. Titles and text only when asked or when the kind of "
    "video needs them (a vlog's parts). Fade music out over the last 2 seconds. A dissolve or dip to black only "
    "where it helps, never on every cut.\n"
    "8. Check a few moments with get_frame and fix what's wrong.\n"
    "When you're done, write one or two short sentences for them: what you made or changed, and anything you "
    "couldn't do and why. Plain words, no lists, no ids.";

}  // namespace

// Puts the prompt together as paragraphs with a blank line between them: the role, the request,
// what the user pointed at, the state of the timeline, then the fixed rules. Only the pointing
// paragraph can be missing.
QString MagicAgent::brief(const QString& request, const Project& project, const MagicPointers* pointers) {
    // A request of nothing but spaces counts as no request. The trimmed text is also what the
    // mentions and times are read from.
    const QString asked = request.trimmed();
    // Sound clips don't count, so a timeline that holds only music is described as empty and the
    // agent is told to build the video.
    int pictureClips = 0;
    for (const Clip& c : project.clips)
        if (c.kind != ClipKind::audio) ++pictureClips;

    QStringList paragraphs;
    paragraphs << QStringLiteral(
        "You're the editor in Quillframe, the video editor open on this computer. Use only the quillframe tools, and "
        "don't stop to ask anything: nobody can answer until you've finished. If what they wrote isn't about the "
        "video (a question, a chat), just answer it in a sentence or two: don't look at the media or change "
        "anything.");
    // Without a request the task depends on the timeline: improve the edit when there are picture
    // clips, otherwise make a short video from the library.
    if (!asked.isEmpty())
        paragraphs << QStringLiteral("What they asked for: ") + quoted(asked);
    else if (pictureClips > 0)
        paragraphs << QStringLiteral("They didn't ask for anything in particular: make the edit on the timeline "
                                     "better, the way a skilled editor would.");
    else
        paragraphs << QStringLiteral("They didn't ask for anything in particular: make the best short video you can "
                                     "from the library, the way a skilled editor would cut it to share.");
    if (pointers != nullptr) {
        // The second test keeps an empty text from becoming an empty paragraph.
        if (auto text = pointing(*pointers, asked, project); text && !text->isEmpty()) paragraphs << *text;
    }
    // Doesn't depend on `pointers`, so the agent learns whether there is an edit to keep even when
    // none were passed. The length is rounded to whole seconds: 12.4 gives 12, and in the default
    // rounding mode a half goes to the even number, so 12.5 also gives 12.
    if (pictureClips > 0)
        paragraphs << QStringLiteral("The timeline already has an edit (") +
                          countedText(pictureClips, QStringLiteral("clip"), QStringLiteral("clips")) +
                          QStringLiteral(", about ") +
                          countedText(static_cast<long long>(std::nearbyint(project.duration())), QStringLiteral("second"),
                                      QStringLiteral("seconds")) +
                          QStringLiteral(
                              "). Work on that edit: change it to do what they asked, and keep what already works. "
                              "Don't delete it and start again unless they asked for something new.");
    else
        paragraphs << QStringLiteral("The timeline is empty: build the video from the library.");
    // The rules don't vary with the request or the project, so anything specific to this run has
    // to go in the paragraphs before them.
    paragraphs << QString::fromUtf8(kRules);
    return paragraphs.join(QStringLiteral("\n\n"));
}

}  // namespace qf
