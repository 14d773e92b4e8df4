#include "magic/local/local_title.h"

#include <algorithm>

#include "magic/local/local_brain.h"
#include "magic/local/local_support.h"
#include "magic/local/request_text.h"
#include "platform/core/counted.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

bool LocalTitle::asks(const std::string& request, const Project& project) {
    return std::any_of(project.clips.begin(), project.clips.end(), isPicture) && !newCut(request) &&
           LocalBrain::titleAsked(request).has_value();
}

bool LocalTitle::atEnd(const std::string& request) {
    return says(request_text::lowered(request),
                {"at the end", "the end", "at end", "in the end", "to the end", "end of", "ending", "end screen",
                 "end card", "end title", "outro", "closing", "at the close", "last shot", "at the finish",
                 "final shot", "finale"});
}

bool LocalTitle::newCut(const std::string& request) {
    const std::string t = request_text::lowered(request);
    if (says(t, {"new cut", "new edit", "new video", "montage", "recut", "re-cut", "from scratch", "start over"}))
        return true;
    if (LocalBrain::wantsLibrary(request)) return true;
    if (!says(t, {"make a", "make an", "make me", "create", "build a", "cut a", "edit a"})) return false;
    return says(t, {"video", "cut", "edit", "montage", "reel", "recap", "vlog", "movie", "film"});
}

LocalTitle::Spot LocalTitle::spot(const std::string& request, double fps) {
    const QString text = QString::fromStdString(request);
    if (!MagicTimes::span(text, fps))
        for (const auto& t : MagicTimes::times(text, fps))
            if (!t.unitOnly) return {Spot::Kind::at, t.seconds};
    if (atEnd(request)) return {Spot::Kind::end};
    if (says(request_text::lowered(request), {"playhead", "here", "right now", "this point"})) return {Spot::Kind::playhead};
    return {Spot::Kind::start};
}

Outcome LocalTitle::plan(const std::string& request, double playhead, const Project& project) {
    std::vector<Clip> pictures;
    for (const auto& c : project.clips)
        if (isPicture(c)) pictures.push_back(c);
    if (pictures.empty()) return Outcome::saying("There's no edit on the timeline to put a title on.");
    double first = pictures.front().start, last = pictures.front().end();
    for (const auto& c : pictures) {
        first = std::min(first, c.start);
        last = std::max(last, c.end());
    }
    const double length = std::clamp((last - first) / 4, 1.0, 3.0);
    const double latest = std::max(first, last - length);
    const Spot where = spot(request, project.fps);
    double start = first;
    switch (where.kind) {
        case Spot::Kind::start: start = first; break;
        case Spot::Kind::end: start = latest; break;
        case Spot::Kind::playhead: start = std::min(latest, std::max(first, playhead)); break;
        case Spot::Kind::at: start = std::min(latest, std::max(first, where.time)); break;
    }
    const auto asked = LocalBrain::titleAsked(request);
    const std::string text = asked && !asked->empty() ? *asked : "Title";
    // A project without a usable frame rate keeps the times unsnapped.
    const double titleStart = snapped(start, project.fps);
    const double titleLength = snapped(length, project.fps);

    std::vector<MagicEdit> edits;
    std::optional<Uuid> track;
    for (std::size_t i = 1; i < project.videoTracks.size() && !track; ++i) {
        const Track& t = project.videoTracks[i];
        if (t.locked) continue;
        const bool busy = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.trackID == t.id && c.start < titleStart + titleLength && c.end() > titleStart;
        });
        if (!busy) track = t.id;
    }
    if (!track) {
        const Uuid id = Uuid::random();
        track = id;
        edits.push_back(addTrackEdit(TrackKind::video, id, "Add video track"));
    }
    Clip title{.trackID = *track, .kind = ClipKind::text, .start = titleStart, .duration = titleLength};
    title.text.string = "";
    title.text.fontName = "Helvetica";
    title.text.bold = true;
    title.text.size = 130;
    edits.push_back(MagicEdit::place({title}, std::nullopt));
    edits.push_back(MagicEdit::type(title.id, text));
    edits.push_back(MagicEdit::fadeIn(title.id, 0.4));
    edits.push_back(MagicEdit::fadeOut(title.id, 0.5));

    std::string place;
    switch (where.kind) {
        case Spot::Kind::start: place = "at the start"; break;
        case Spot::Kind::end: place = "over the last " + counted(rounded(length), "second", "seconds"); break;
        case Spot::Kind::playhead: place = "at the playhead"; break;
        case Spot::Kind::at: place = "at " + MagicMention::clock(start).toStdString(); break;
    }
    return planned(project, edits, "Added a title, \u201c" + text + "\u201d, " + place + ".");
}

}  // namespace qf
