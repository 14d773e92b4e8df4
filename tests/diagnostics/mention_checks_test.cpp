// The mention family's summary lines: their exact forms, which results each
// verdict stands on, how a failure travels to the later lines, and the
// pointed fixture the requests are read against.

#include <gtest/gtest.h>

#include "diagnostics/log.h"
#include "diagnostics/mention_checks.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"

namespace qf::diagnostics {
namespace {

// The tests start from this full set and change single pieces, so a changed line or verdict comes
// from that piece. A flag added to MentionResults belongs in this list too, or it keeps its
// default here.
MentionResults allPassing() {
    MentionResults r;
    for (bool* flag : {&r.find, &r.plain, &r.remove, &r.end, &r.range, &r.look, &r.whole, &r.brief, &r.move, &r.keep,
                       &r.clip, &r.time, &r.typed, &r.speech, &r.cut, &r.tags, &r.ramp, &r.every, &r.count,
                       &r.moments, &r.showing})
        *flag = true;
    r.labels = {"Hi", "Hi\u00b72", "A"};
    r.cutSaid = "Cut 2 pauses.";
    r.rampHere = "Slowed down at the playhead.";
    r.rampCuts = "Ramped into 1 cut.";
    r.everyClips = 20;
    // Chosen to show rounding: 9.96 prints as 10.0 with one decimal, and the shot source 7.004
    // below prints as 7.00 with two.
    r.everyLength = 9.96;
    r.shown = r.girl = {"dog"};
    EditDecision one;
    one.shots.push_back({.asset = {}, .source = 0, .duration = 2});
    // Stores a copy, so refilling `one` for the wanted cut leaves the plain cut with its single
    // shot.
    r.plainCut = one;
    one.shots = {{.asset = {}, .source = 1.5, .duration = 1.5}, {.asset = {}, .source = 7.004, .duration = 2}};
    r.wantedCut = one;
    return r;
}

TEST(MentionLines, PassingResultsWriteEveryPieceInOrder) {
    const MentionResults r = allPassing();
    EXPECT_EQ(showingLine(r), "SHOWING OK [\"dog\"] girl=[\"dog\"]");
    // Each shot is written as source start plus duration, and shots are joined by commas.
    EXPECT_EQ(momentsLine(r), "MOMENTS OK plain=0.00+2.00 wanted=1.50+1.50,7.00+2.00");
    EXPECT_EQ(mentionsLine(r),
              "MENTIONS OK every=true (20 clips, 10.0s) ramp=true Slowed down at the playhead. / Ramped into 1 cut. "
              "count=true tags=true speech=true cut=true Cut 2 pauses. time=true typed=true clip=true "
              "[\"Hi\", \"Hi\u00b72\", \"A\"] move=true keep=true find=true plain=true remove=true end=true "
              "range=true look=true whole=true brief=true");
}

TEST(MentionLines, MissingCutsAndEmptyNotesLeaveTheirPlacesEmpty) {
    MentionResults r = allPassing();
    r.plainCut.reset();
    r.wantedCut = EditDecision{};  // a cut without shots reads like none
    // The word FAIL comes from this flag, not from the empty cuts.
    r.moments = false;
    EXPECT_EQ(momentsLine(r), "MOMENTS FAIL plain= wanted=");

    r.everyClips = 0;
    r.everyLength = 0;
    r.rampHere.clear();
    r.cutSaid.clear();
    const std::string line = mentionsLine(r);
    // The two spaces in a row are intended: an empty note keeps the separators on both sides, so
    // the pieces after it stay in their places.
    EXPECT_NE(line.find(" every=true (0 clips, 0.0s) ramp=true  / Ramped"), std::string::npos) << line;
    EXPECT_NE(line.find(" cut=true  time=true"), std::string::npos) << line;

    r.shown.clear();
    r.showing = false;
    EXPECT_EQ(showingLine(r), "SHOWING FAIL [] girl=[\"dog\"]");
}

TEST(MentionLines, TheVerdictNeedsEveryFlagAndBothOtherLinesButNotEveryAlone) {
    // The starting set has to pass first, or the failures below would prove nothing about the
    // single flags.
    EXPECT_TRUE(mentionsVerdict(allPassing()));
    // Each of these alone turns the line to FAIL while the flag printed for it stays readable.
    bool MentionResults::*const terms[] = {
        &MentionResults::find,   &MentionResults::plain,  &MentionResults::remove, &MentionResults::end,
        &MentionResults::range,  &MentionResults::look,   &MentionResults::whole,  &MentionResults::brief,
        &MentionResults::move,   &MentionResults::keep,   &MentionResults::clip,   &MentionResults::time,
        &MentionResults::typed,  &MentionResults::speech, &MentionResults::cut,    &MentionResults::tags,
        &MentionResults::ramp,   &MentionResults::count,  &MentionResults::moments, &MentionResults::showing};
    for (auto term : terms) {
        // A fresh copy for each flag keeps failures from adding up, so every round tests one flag
        // alone. `moments` and `showing` are in the list although the mentions line does not print
        // them: their own lines' failures travel on to this one.
        MentionResults r = allPassing();
        r.*term = false;
        EXPECT_FALSE(mentionsVerdict(r));
        // rfind from position 0 compared with 0 asks whether the line begins with this text.
        EXPECT_EQ(mentionsLine(r).rfind("MENTIONS FAIL every=", 0), 0u);
    }
    // `every` is reported, but its verdict reaches the line only through `count`.
    MentionResults r = allPassing();
    r.every = false;
    EXPECT_TRUE(mentionsVerdict(r));
}

TEST(PointedFixture, HoldsTheShotsTitlesAndPointersTheRequestsAreReadAgainst) {
    const PointedFixture fixture = pointedFixture();
    const PlannerFixture& f = fixture.planner;
    std::vector<std::tuple<std::string, double, double, double>> v1;
    // Anything not cut from the first asset is labelled B. The four shots follow each other
    // without a gap, from 0 to 17 s, and the last two start inside their sources, at 0.5 and 6.
    for (const Clip& c : f.trackClips(f.project))
        v1.emplace_back(c.assetID == fixture.a.id ? "A" : "B", c.start, c.duration, c.sourceStart);
    const std::vector<std::tuple<std::string, double, double, double>> shots{
        {"A", 0, 5, 0}, {"B", 5, 5, 0}, {"A", 10, 5, 0.5}, {"B", 15, 2, 6}};
    EXPECT_EQ(v1, shots);
    EXPECT_EQ(f.project.videoTracks.size(), 3u);
    int titles = 0;
    for (const Clip& c : f.project.clips)
        if (c.kind == ClipKind::text) {
            ++titles;
            EXPECT_EQ(c.text.string, "Hi");
            // The titles lie on other tracks than the shots, so they do not appear in the list
            // above.
            EXPECT_NE(c.trackID, f.track);
        }
    EXPECT_EQ(titles, 2);
    // The project runs on to 30 s although the shots end at 17, so its duration is not the end of
    // this track.
    EXPECT_EQ(f.project.duration(), 30);
    ASSERT_EQ(f.pointers.selected.size(), 1u);
    const auto selected = f.project.clip(f.pointers.selected[0]);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->start, 0);
    EXPECT_EQ(selected->assetID, fixture.a.id);
    // The pointers name different places on purpose for the test: the selected clip starts at 0,
    // while the playhead at 7 is in the second shot (5 to 10). The range from 2 to 4 lies within
    // the first shot. Moving a shot can change what a pointer refers to.
    EXPECT_EQ(f.pointers.playhead, 7);
    EXPECT_EQ(f.pointers.range, (MagicPointers::Range{2, 4}));
}

// The family's entries on the landed planners: the three lines in order, each
// passing, and the verdict handed on to the line after them.
TEST(MentionFamily, TheEntriesWriteThreePassingLinesAndHandOnTheVerdict) {
    std::vector<std::string> lines;
    setLogSinkForTesting([&](std::string_view line) { lines.emplace_back(line); });
    CheckTable table;
    addMentionChecks(table);
    auto run = std::make_shared<SelfTestRun>();
    // -1 stands for a run that has not finished. If the wait gives up, the value stays and the
    // status check at the end fails.
    int status = -1;
    SelfTest::runChecks(run, table, [&](int s) { status = s; });
    waitUntil([&] { return status != -1; }, 60000);
    // The sink writes into the local `lines`, so it is removed before the ASSERT lines, which can
    // leave the test early.
    setLogSinkForTesting({});

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "SHOWING OK [\"dog\"] girl=[\"dog\"]");
    EXPECT_EQ(lines[1].rfind("MOMENTS OK plain=", 0), 0u) << lines[1];
    // The comparison stops after the clip count, so the length and the notes are free to vary; the
    // moments line above likewise leaves its cuts open.
    EXPECT_EQ(lines[2].rfind("MENTIONS OK every=true (20 clips, ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "SELFTEST OK");
    EXPECT_EQ(status, 0);
    // The verdict is optional and must have been set by the family before it is read; `run` is
    // shared, so it is still there after the run ends.
    ASSERT_TRUE(run->mentionsVerdict.has_value());
    EXPECT_TRUE(*run->mentionsVerdict);
}

}  // namespace
}  // namespace qf::diagnostics
