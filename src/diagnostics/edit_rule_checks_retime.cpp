// Retiming many clips at once: touching clips slowed together with sticky
// edges all grow and push the later ones along, and linked pairs at mixed
// speeds reset to normal speed never end up overlapping, sticky or not.

#include <algorithm>
#include <cmath>

#include "diagnostics/edit_rule_checks.h"
#include "diagnostics/log.h"
#include "diagnostics/result_line.h"
#include "diagnostics/self_test.h"

namespace qf::diagnostics {

namespace {

// Copies out one track's clips in time order, as `noOverlap` needs. The stable sort keeps project
// order between clips with equal starts.
std::vector<Clip> onTrack(const Project& p, const Uuid& track) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.trackID == track) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

// Float error of running starts (well under a microsecond) is no overlap.
bool noOverlap(const std::vector<Clip>& sorted) {
    // Comparing neighbours is enough in a list sorted by start: a clip reaching into a later one
    // also reaches past the start of the next. Counting from 1 lets an empty or single-clip list
    // pass.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1].start + sorted[i - 1].duration > sorted[i].start + 1e-6) return false;
    return true;
}

// A clip of media the project does not hold, so no media length limits a retime.
Clip unlimited(const Uuid& track, ClipKind kind, const Uuid& asset, double start, double duration, double speed) {
    // `duration` is the length on the timeline, so the footage is that times `speed`: 1 s at speed
    // 4 holds 4 s.
    Clip c{.trackID = track, .kind = kind, .assetID = asset, .start = start, .duration = duration};
    c.speed = speed;
    return c;
}

// Four touching 1 s clips at speed 4 are set to normal speed together. Each must grow to 4 s, and
// if the starts stayed at 0, 1, 2 and 3 they would overlap, so the later ones have to move,
// ideally to 0-4, 4-8, 8-12 and 12-16.
void speedManySticky(SelfTestRun& run) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    std::vector<Clip> clips;
    for (int i = 0; i < 4; ++i) clips.push_back(unlimited(v1, ClipKind::video, Uuid::random(), i, 1, 4));
    p.clips = CowVector<Clip>(clips);
    std::set<Uuid> all;
    for (const Clip& c : clips) all.insert(c.id);
    // The callback sets the speed alone. Working out the new duration and moving the neighbours is
    // left to `retime`, which is what the two tests below judge.
    p.retime(all, true, [](Clip& c) { c.speed = 1; });

    const std::vector<Clip> sorted = onTrack(p, v1);
    const bool apart = noOverlap(sorted);
    const bool grew = std::all_of(sorted.begin(), sorted.end(),
                                  [](const Clip& c) { return std::abs(c.duration - 4) < 0.01; });
    std::vector<std::string> spans;
    for (const Clip& c : sorted) spans.push_back(formatted("%.1f-%.1f", c.start, c.start + c.duration));
    SelfTest::log(ResultLine("SPEED MANY STICKY", apart && grew)
                      .field("noOverlap", apart)
                      .field("grew", grew)
                      .text(" " + list(spans))
                      .str());
    run.verdict.join(apart && grew);
}

// Runs each pick list with sticky edges on and off, ten runs in all, and gathers every overlap
// before logging, so one bad case does not hide the others.
void speedMixed(SelfTestRun& run) {
    constexpr double kDurations[] = {0.8, 0.8, 1.2, 2.5, 0.9, 3.0};
    // Multiplied by the durations, these give footage of 0.8, 4.8, 4.8, 5, 5.4 and 4.5 s, the
    // lengths the pairs need at normal speed. The first pair is already at speed 1 and should not
    // grow.
    constexpr double kSpeeds[] = {1, 6, 4, 2, 6, 1.5};
    // Indices into the six pairs: two neighbours, two with an unpicked pair between them, every
    // pair, the last three, and one alone.
    const std::vector<std::vector<int>> pickLists = {{2, 3}, {1, 3}, {0, 1, 2, 3, 4, 5}, {3, 4, 5}, {2}};
    std::vector<std::string> problems;
    for (const bool sticky : {true, false}) {
        for (const auto& picks : pickLists) {
            // A new project for each run, so no retime starts from the result of an earlier one.
            Project p;
            const Uuid v1 = p.videoTracks[0].id, a1 = p.audioTracks[0].id;
            std::vector<Clip> clips, pictures;
            double t = 0;
            for (int i = 0; i < 6; ++i) {
                const Uuid asset = Uuid::random(), link = Uuid::random();
                Clip picture = unlimited(v1, ClipKind::video, asset, t, kDurations[i], kSpeeds[i]);
                Clip sound = unlimited(a1, ClipKind::audio, asset, t, kDurations[i], kSpeeds[i]);
                picture.linkID = sound.linkID = link;
                clips.push_back(picture);
                clips.push_back(sound);
                pictures.push_back(picture);
                // Each pair starts where the last one ended, so there is no gap to absorb any
                // growth.
                t += kDurations[i];
            }
            p.clips = CowVector<Clip>(clips);
            std::set<Uuid> ids;
            for (int k : picks) ids.insert(pictures[static_cast<std::size_t>(k)].id);
            // The picks name pictures, and `linked` widens them to their sounds so both halves of
            // a pair are retimed. The ramp is cleared along with the speed, so that normal speed
            // holds over the whole clip.
            p.retime(p.linked(ids), sticky, [](Clip& c) {
                c.speed = 1;
                c.ramp.reset();
            });
            // Both tracks are tested, since picture and sound could be moved differently. One run
            // can thus add two problems.
            for (const Uuid& track : {v1, a1}) {
                const std::vector<Clip> sorted = onTrack(p, track);
                if (!noOverlap(sorted)) problems.push_back(speedMixedProblem(sticky, picks, sorted));
            }
        }
    }
    SelfTest::log(speedMixedLine(problems));
    run.verdict.join(problems.empty());
}

}  // namespace

std::string speedMixedProblem(bool sticky, const std::vector<int>& picks, const std::vector<Clip>& track) {
    std::string text = std::string("sticky=") + (sticky ? "true" : "false") + " picks=[";
    for (std::size_t i = 0; i < picks.size(); ++i) text += (i ? ", " : "") + std::to_string(picks[i]);
    text += "]";
    for (const Clip& c : track) text += " " + formatted("%.2f-%.2f", c.start, c.start + c.duration);
    return text;
}

// Shows the first three problems at most, to keep the line readable. The verdict still depends on
// the whole list being empty.
std::string speedMixedLine(const std::vector<std::string>& problems) {
    std::string shown;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, problems.size()); ++i)
        shown += (i ? " | " : "") + problems[i];
    return ResultLine("SPEED MIXED", problems.empty()).text(" " + shown).str();
}

void addRetimeChecks(CheckTable& table) {
    table.add({"SPEED MANY STICKY", "SPEED MANY STICKY",
               "touching clips slowed together with sticky edges all grow and push the later ones", {},
               inOneTurn(speedManySticky)});
    table.add({"SPEED MIXED", "SPEED MIXED",
               "linked pairs at mixed speeds reset to normal speed never overlap, sticky or not", {},
               inOneTurn(speedMixed)});
}

}  // namespace qf::diagnostics
