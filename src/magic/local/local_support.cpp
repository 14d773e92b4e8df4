/*
 * Turns a request's target into clip ids, builds the edits that open up a timeline, and words the
 * notes that go with them. The helpers keep no state and leave the project they are given
 * unchanged: a change exists only as a MagicEdit. A caller collects these edits in order and hands
 * them to planned together with the project they were worked out from.
 */
#include "magic/local/local_support.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <algorithm>

namespace qf::local_support {

double snapped(double t, double fps) {
    // Written as a negation so a NaN rate leaves t alone too. At 25 fps, 0.5 s is 12.5 frames,
    // which rounds to 13 and gives 0.52.
    if (!(fps > 0)) return t;
    return std::round(t * fps) / fps;
}

long long rounded(double v) { return static_cast<long long>(std::llround(v)); }

std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    // At most 511 bytes of text come through; anything longer is cut.
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::set<Uuid> askedClips(const Ask& ask, const MagicPointers& pointers, const Project& project) {
    const AskTarget& t = ask.target;
    std::set<Uuid> ids(t.clips.begin(), t.clips.end());
    for (const Clip& c : project.clips) {
        const bool file = c.assetID && std::find(t.files.begin(), t.files.end(), *c.assetID) != t.files.end();
        // With except, clips that have no asset stay out, while clips named by id are already in
        // the set and stay in.
        if (t.except ? (c.assetID && !file) : file) ids.insert(c.id);
    }
    // A selection ask adds the selected clips to those named; an edit ask uses them only when
    // nothing else matched.
    if (t.kind == AskTarget::Kind::selection || (t.kind == AskTarget::Kind::edit && ids.empty()))
        ids.insert(pointers.selected.begin(), pointers.selected.end());
    return ids;
}

bool isPicture(const Clip& clip) { return clip.kind == ClipKind::video || clip.kind == ClipKind::image; }

std::string joined(const std::vector<std::string>& parts, std::string_view by) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += by;
        out += parts[i];
    }
    return out;
}

std::string capitalised(std::string text) {
    if (text.empty()) return text;
    // Going through QString upper-cases an accented first letter whole, not just its first UTF-8
    // byte.
    QString q = QString::fromStdString(text);
    q[0] = q[0].toUpper();
    return q.toStdString();
}

std::string listed(const std::vector<std::string>& names, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " " + std::string(last) + " " : std::string(", ");
        out += names[i];
    }
    return out;
}

}  // namespace qf::local_support

#include "magic/core/draft_plans.h"

namespace qf::local_support {

std::set<Uuid> allClipIDs(const Project& project) {
    std::set<Uuid> ids;
    for (const auto& c : project.clips) ids.insert(c.id);
    return ids;
}

LocalPointed::Outcome planned(const Project& base, const std::vector<MagicEdit>& edits, std::string said) {
    return {MCPDraftPlanning::plan(base, edits), std::move(said)};
}

std::optional<Uuid> mainVideoTrack(const Project& project, const std::function<bool(const Clip&)>& holds) {
    // Track order decides, not which clip plays first.
    for (const auto& t : project.videoTracks)
        for (const auto& c : project.clips)
            if (c.trackID == t.id && holds(c)) return t.id;
    return std::nullopt;
}

MagicEdit addTrackEdit(TrackKind kind, const Uuid& id, std::string label) {
    // The id is captured by value and chosen by the caller, so later edits in the same plan can
    // already place clips on this track.
    return MagicEdit::change(std::nullopt, std::move(label), [kind, id](Project& p) {
        Track t(kind);
        t.id = id;
        (kind == TrackKind::audio ? p.audioTracks : p.videoTracks).push_back(t);
    });
}

std::vector<MagicEdit> blackAtCut(const Project& project, const Uuid& main, double at, double length, long& moved) {
    std::set<Uuid> later;
    // Only pictures on the main track count here; linked clips move uncounted. A clip that starts
    // before the cut and runs across it stays put.
    moved = 0;
    for (const Clip& c : project.clips)
        if (c.trackID == main && c.start >= at - 1e-3) {
            later.insert(c.id);
            if (isPicture(c)) ++moved;
        }
    std::vector<Uuid> moving;
    for (const Uuid& id : project.linked(later))
        if (const auto c = project.clip(id); c && !project.isLocked(c->trackID)) moving.push_back(id);
    std::vector<MagicEdit> edits;
    // The move is listed ahead of the black that fills the gap. With at 5 and length 3, a clip at
    // 6 goes to 9 and the black takes 5 to 8. At the end of the edit nothing moves and only the
    // black is placed.
    if (!moving.empty()) edits.push_back(MagicEdit::move(moving, at, at + length));
    Clip black{.trackID = main, .kind = ClipKind::solid, .start = at, .duration = length};
    black.color = RGBA{0, 0, 0, 1};
    edits.push_back(MagicEdit::place({black}, std::nullopt));
    return edits;
}

}  // namespace qf::local_support
