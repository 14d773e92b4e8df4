// The checks' shared tests and fixtures: tolerances at their edges, stable
// orderings, the loudness verdict, and the editor fixtures and waits.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "diagnostics/colour_tables.h"
#include "diagnostics/editor_helpers.h"
#include "diagnostics/launch.h"
#include "diagnostics/list_tests.h"
#include "diagnostics/self_test.h"
#include "editor/editor_model.h"
#include "source/render_context.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

Clip span(double start, double duration) { return Clip{.start = start, .duration = duration}; }

TEST(ListTestsTest, TolerancesHoldAtTheirEdges) {
    using namespace lists;
    EXPECT_TRUE(endsOnHalfSecond(span(1, 2.5)));
    EXPECT_FALSE(endsOnHalfSecond(span(1, 2.4999)));
    EXPECT_TRUE(trimmed(span(0, 4.500001)));
    EXPECT_FALSE(trimmed(span(0, 4.5001)));
    // The first clip runs half a microsecond into the second, which is forgiven; ten microseconds
    // in the next line are not.
    EXPECT_TRUE(noOverlap(span(0, 2.0000005), span(2, 1)));
    EXPECT_FALSE(noOverlap(span(0, 2.00001), span(2, 1)));
    // No such room here: a tenth of a microsecond is already another start.
    EXPECT_FALSE(startsAt(span(10.0000001, 1), 10));
    EXPECT_TRUE(startsAt(span(10, 1), 10));
    EXPECT_FALSE(meterEmpty(-60.0001, -60));
    EXPECT_TRUE(meterEmpty(-60, -60));
    // Two absent timecodes agree, but an absent one never stands for a number.
    EXPECT_TRUE(timecodeAgrees(std::nullopt, std::nullopt));
    EXPECT_FALSE(timecodeAgrees(1.0, std::nullopt));
    EXPECT_TRUE(timecodeAgrees(1.0 + 1e-10, 1.0));
    EXPECT_TRUE(threeClipEntry("-0.9"));
    EXPECT_FALSE(threeClipEntry("+1.0"));
    EXPECT_FALSE(threeClipEntry("?"));
    EXPECT_TRUE(isMp4("/a/B.MP4"));
    EXPECT_FALSE(isMp4("/a/b.mov"));
    // Empty lists pass every all-element test, one clip every pair test, and
    // tests in step stop at the shorter list.
    EXPECT_TRUE(all(std::vector<Clip>{}, grew));
    EXPECT_TRUE(allPairs(std::vector<Clip>{span(0, 100)}, gapless));
    EXPECT_TRUE(inStep(std::vector<Clip>{span(0, 1)}, std::vector<Clip>{span(0, 1), span(5, 5)}, sameSpan));
    // The second clip starts 0.5 s after the first one ends.
    EXPECT_FALSE(allPairs(std::vector<Clip>{span(0, 1), span(1.5, 1)}, gapless));
}

TEST(ListTestsTest, OrderingsAreStable) {
    using namespace lists;
    // The first two share a start and differ in length, so a sort that looked at more than the
    // start, or did not keep the order of equals, could swap them.
    Clip a = span(1, 1), b = span(1, 2), c = span(0, 3);
    const auto sorted = byStart({a, b, c});
    EXPECT_EQ(sorted[0].id, c.id);
    EXPECT_EQ(sorted[1].id, a.id);  // equal starts keep their order
    EXPECT_EQ(sorted[2].id, b.id);
    // The name decides and the folder does not: /z/A.mov comes first although its folder sorts
    // last. Capitals go before small letters.
    EXPECT_EQ(byFileName({"/x/b.mov", "/y/a.mov", "/z/A.mov"}), (QStringList{"/z/A.mov", "/y/a.mov", "/x/b.mov"}));
    // "one" and "three" tie at 3, and the one given first stays ahead.
    const auto longest = longestFirst({{"one", 3}, {"two", 5}, {"three", 3}});
    EXPECT_EQ(longest[0].first, "two");
    EXPECT_EQ(longest[1].first, "one");
}

// The sound ends at 6 s and the title at 7 s, so the two lengths can be told apart: a WAV is held
// to the 6 s of sound, an MP4 to the 7 s of the whole project. Loudness may stray about 0.6 from
// -14, hence -14.59 passes and -14.61 fails.
TEST(LoudnessLineTest, LevelsPeaksAndLengthsDecide) {
    Project p;
    const Uuid v = p.videoTracks[0].id, a = p.audioTracks[0].id;
    p.clips = CowVector<Clip>{Clip{.trackID = a, .kind = ClipKind::audio, .start = 0, .duration = 6},
                              Clip{.trackID = v, .kind = ClipKind::text, .start = 0, .duration = 7}};
    using F = ExportSettings::Format;
    const auto reading = [](double lufs, double peak, double seconds) {
        return SelfTest::LoudnessReading{lufs, peak, seconds};
    };
    EXPECT_TRUE(SelfTest::loudnessPasses(reading(-14.59, -1, 6), p, F::wav, false));
    EXPECT_FALSE(SelfTest::loudnessPasses(reading(-14.61, -1, 6), p, F::wav, false));
    EXPECT_TRUE(SelfTest::loudnessPasses(reading(-14, -0.95, 6), p, F::wav, false));
    EXPECT_TRUE(SelfTest::loudnessPasses(reading(-14, -3, 6), p, F::wav, false));
    // The same reading passed one line up; the last argument alone makes a peak as low as -3 a
    // failure.
    EXPECT_FALSE(SelfTest::loudnessPasses(reading(-14, -3, 6), p, F::wav, true));
    EXPECT_FALSE(SelfTest::loudnessPasses(reading(-14, -1, 7), p, F::wav, false));  // the title does not count
    // 0.04 s over the 7 s is still within what the length may stray.
    EXPECT_TRUE(SelfTest::loudnessPasses(reading(-14, -1, 7.04), p, F::mp4, false));
    // A reading that was never filled in must not pass.
    EXPECT_FALSE(SelfTest::loudnessPasses(SelfTest::LoudnessReading{}, p, F::wav, false));
    // The verdict is handed in, not worked out by the line. The length after the slash is the
    // project's 7 s, even for a WAV that was held to 6 s.
    EXPECT_EQ(SelfTest::loudnessLine("loud_14.wav", true, reading(-14.004, -1.5, 6), p),
              "LOUDNESS loud_14.wav OK lufs=-14.00 truePeak=-1.50 length=6.000/7.000");
    // Levels without a reading print as a dash, while the length falls back to zero.
    EXPECT_EQ(SelfTest::loudnessLine("loud.wav", false, SelfTest::LoudnessReading{}, p),
              "LOUDNESS loud.wav FAIL lufs=- truePeak=- length=0.000/7.000");
}

TEST(EditorHelpersTest, TheRippleFixtureAndItsWaits) {
    const RippleFixture f = rippleSetup();
    EXPECT_EQ(spans(*f.model), "0.0-4.0 0.0-4.0 0.0-8.0 4.0-8.0");
    // The untouched fixture must not have this shape yet, or a check built on it would pass
    // without any edit.
    EXPECT_FALSE(qShapeOK(*f.model));
    EXPECT_EQ(f.model->project().audioTracks.size(), 3u);
    // A second setup brings clips of its own, so ids from one fixture can't be used on another.
    EXPECT_NE(rippleSetup().first, f.first);
    // An empty list gets no callback from the model: the wait must not wait
    // for one (it would end only at its bound, failing the test's time limit).
    EXPECT_TRUE(importWait(*f.model, {}, false).empty());
    settle(*f.model);
}

}  // namespace
}  // namespace qf::diagnostics

namespace qf::diagnostics {
namespace {

TEST(ColourTablesTest, LevelsClipTheEndsAndAnOffGradeIsTheIdentity) {
    RenderContext context;
    EXPECT_LT(lvl(context, 0.2), 0.01);
    EXPECT_GT(lvl(context, 0.8), 0.99);
    EXPECT_NEAR(lvl(context, 0.5), 0.5, 0.06);
    ColorGrade off;
    off.exposure = 1;
    // The exposure stays set, so this shows that the switch outranks the values.
    off.off = true;
    EXPECT_FALSE(gradeBakes(context, off));
    // Entry 10 on a scale from 0 to 31 keeps its own value, about 0.323; the brighter grade below
    // has to lift the same entry.
    EXPECT_FLOAT_EQ(grey(context, off, 10), 10.0f / 31);
    ColorGrade brighter;
    brighter.exposure = 1;
    EXPECT_TRUE(gradeBakes(context, brighter));
    EXPECT_GT(grey(context, brighter, 10), 10.0f / 31);
}

// Two links lead to the same outside folder: one lies deep in a work folder, the other stands in a
// work folder's place. Deleting through either would take the tester's file with it.
TEST(WorkFolderTest, RemovingAWorkFolderNeverFollowsALinkOutOfIt) {
    test::TempDir temp;
    QDir().mkpath(temp.file("outside"));
    test::writeFile(temp.file("outside/keep.txt"), "the tester's");
    QDir().mkpath(temp.file("out/relink/first"));
    test::writeFile(temp.file("out/relink/first/copy.mp4"), "copy");
    ASSERT_TRUE(QFile::link(temp.file("outside"), temp.file("out/relink/first/footage")));
    ASSERT_TRUE(QFile::link(temp.file("outside"), temp.file("out/reload")));
    EXPECT_TRUE(removeWorkFolder(temp.file("out/relink")));
    EXPECT_TRUE(removeWorkFolder(temp.file("out/reload")));  // a link itself: only the link goes
    EXPECT_FALSE(QFileInfo::exists(temp.file("out/relink")));
    // Asks about the link itself; an existence test would answer for the folder it points to.
    EXPECT_FALSE(QFileInfo(temp.file("out/reload")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(temp.file("outside/keep.txt")));
    // A folder that was never there counts as removed, so cleaning up needs no look beforehand.
    EXPECT_TRUE(removeWorkFolder(temp.file("out/never-made")));
}

}  // namespace
}  // namespace qf::diagnostics
