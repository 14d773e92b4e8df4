// The SHOWING, MOMENTS and MENTIONS lines, and the table entries of the
// mention family: one entry runs every sub-check, the three after it write
// the lines from what it left.

#include <memory>
#include <set>

#include "diagnostics/log.h"
#include "diagnostics/mention_checks.h"
#include "diagnostics/result_line.h"

namespace qf::diagnostics {

// Runs the mention family's sub-checks once and turns what they leave into three log lines and
// three verdicts. All results travel in one MentionResults: the sub-checks fill it in turn, and
// the verdict and line writers only read it. The table entries share that object through a
// pointer, so the entry that fills it has to run before the three that report. The verdict here
// also takes in the showing and moments flags, so a failure in either of those fails the MENTIONS
// line as well as its own.
bool mentionsVerdict(const MentionResults& r) {
    // `every` is left out on purpose: `count` never holds without it.
    return r.showing && r.moments && r.ramp && r.count && r.tags && r.speech && r.cut && r.time && r.typed &&
           r.clip && r.move && r.keep && r.find && r.plain && r.remove && r.range && r.end && r.look && r.whole &&
           r.brief;
}

std::string showingLine(const MentionResults& r) {
    return ResultLine("SHOWING", r.showing).text(" " + list(r.shown)).field("girl", list(r.girl)).str();
}

std::string momentsLine(const MentionResults& r) {
    return ResultLine("MOMENTS", r.moments)
        .field("plain", decisionSummary(r.plainCut))
        .field("wanted", decisionSummary(r.wantedCut))
        .str();
}

std::string mentionsLine(const MentionResults& r) {
    // The heading uses the same verdict function as the table entry, so the printed result and the
    // joined one cannot differ. `every` gets its own field although the verdict reaches it only
    // through `count`; the clip total and length after it, such as "(20 clips, 10.0s)", show which
    // half of that check failed.
    return ResultLine("MENTIONS", mentionsVerdict(r))
        .field("every", r.every)
        .text(" (" + std::to_string(r.everyClips) + " clips, " + formatted("%.1f", r.everyLength) + "s)")
        .field("ramp", r.ramp)
        .text(" " + r.rampHere + " / " + r.rampCuts)
        .field("count", r.count)
        .field("tags", r.tags)
        .field("speech", r.speech)
        .field("cut", r.cut)
        .text(" " + r.cutSaid)
        .field("time", r.time)
        .field("typed", r.typed)
        .field("clip", r.clip)
        .text(" " + list(r.labels))
        .field("move", r.move)
        .field("keep", r.keep)
        .field("find", r.find)
        .field("plain", r.plain)
        .field("remove", r.remove)
        .field("end", r.end)
        .field("range", r.range)
        .field("look", r.look)
        .field("whole", r.whole)
        .field("brief", r.brief)
        .str();
}

MentionResults mentionResults() {
    MentionResults r;
    // One fixture serves the first four groups, so they all speak of the same media and ids; the
    // last group makes its own.
    const PointedFixture fixture = pointedFixture();
    mentionAndPointedChecks(fixture, r);
    timeChecks(fixture, r);
    talkChecks(fixture, r);
    sceneRampAndCountChecks(fixture, r);
    momentAndShowingChecks(r);
    return r;
}

void addMentionChecks(CheckTable& table) {
    // What the sub-checks leave lives until the MENTIONS line; the lines read it.
    auto results = std::make_shared<MentionResults>();
    // Joins nothing to the run's verdict: a failed sub-check shows up only through the entries
    // below. The lambda holds its own reference to the results, which keeps them alive after this
    // function returns.
    table.add({"MENTIONS parts", "MENTIONS",
               "mentions, pointed requests, typed times, transcripts, pauses, scene keywords, ramps, every clip, clip "
               "counts, a wanted moment, what a shot shows",
               {}, inOneTurn([results](SelfTestRun&) { *results = mentionResults(); })});
    table.add({"SHOWING", "SHOWING", "requests find media by what their scene keywords show", {},
               inOneTurn([results](SelfTestRun& run) {
                   SelfTest::log(showingLine(*results));
                   run.verdict.join(results->showing);
               })});
    table.add({"MOMENTS", "MOMENTS", "a wanted moment pulls a short cut onto it", {},
               inOneTurn([results](SelfTestRun& run) {
                   SelfTest::log(momentsLine(*results));
                   run.verdict.join(results->moments);
               })});
    table.add({"MENTIONS", "MENTIONS", "every sub-check of the family, with SHOWING and MOMENTS", {},
               inOneTurn([results](SelfTestRun& run) {
                   const bool ok = mentionsVerdict(*results);
                   SelfTest::log(mentionsLine(*results));
                   run.verdict.join(ok);
                   // Kept on the run as well as joined, because the joined verdict also carries
                   // the outcome of other checks.
                   run.mentionsVerdict = ok;
               })});
}

}  // namespace qf::diagnostics
