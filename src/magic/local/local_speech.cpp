#include "magic/local/local_speech.h"

#include <algorithm>

#include "magic/local/local_support.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

struct Cut {
    double start = 0;
    double end = 0;
};

// Cuts the spans (latest first) out of the given tracks and closes them up.
void cutPauses(Project& p, const std::vector<Cut>& cuts, const std::set<Uuid>& tracks) {
    auto onTracks = [&]() {
        std::set<Uuid> ids;
        for (const auto& c : p.clips)
            if (tracks.contains(c.trackID)) ids.insert(c.id);
        return ids;
    };
    for (const auto& cut : cuts) {
        p.split(onTracks(), cut.start);
        p.split(onTracks(), cut.end);
        p.clips.eraseIf([&](const Clip& c) {
            return tracks.contains(c.trackID) && c.start >= cut.start - kTolerance && c.end() <= cut.end + kTolerance;
        });
        p.clips.mutateWhere([&](const Clip& c) { return tracks.contains(c.trackID) && c.start >= cut.end - kTolerance; },
                            [&](Clip& c) { c.start -= cut.end - cut.start; });
    }
}

}  // namespace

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
        if (!heard) {
            ++waiting;
            continue;
        }
        if (std::abs(shot.speed - 1) >= kSpeedTolerance || shot.reversed.value_or(false) || shot.reversedFrom) continue;
        const double s = shot.sourceStart, e = s + shot.duration;
        std::vector<Cut> keep;
        for (const auto& span : heard->speech(kSpeechGap)) {
            if (!(span.end > s && span.start < e)) continue;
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
            if (k.start - running >= kShortestPause) cuts.push_back({timeline(running), timeline(k.start)});
            running = k.end;
        }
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
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start > b.start; });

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

}  // namespace qf
