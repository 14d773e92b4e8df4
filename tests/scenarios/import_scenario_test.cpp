// The import scenario on a tab with a manual clock and the real media store:
// the three timed lines, each once and the poster before the frame when both
// come together, the 120 s give-up on a poster, silence for an import that
// adds nothing, the sequence offer and the placement on the timeline.

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "media/media_store.h"
#include "scenario_media_fixture.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class ImportScenarioTest : public ScenarioMediaFixture {
protected:
    // Starts the scenario on a fresh tab; true once the chain may go on.
    EditorModel& begin(const QString& file, const QStringList& arguments = {}, bool offer = false) {
        EditorModel& m = makeModel();
        clock.advance(1);
        bool goOn = false;
        scenarios::importTest(context(m, arguments), file, offer, [&goOn] { goOn = true; });
        EXPECT_TRUE(goOn) << "the chain waits for nothing";
        startedAt = clock.mediaTime();
        return m;
    }
    QStringList tagged(const QString& what) const { return lines.filter(QRegularExpression("^IMPORT " + what)); }
    double startedAt = 0;
};

TEST_F(ImportScenarioTest, EachMomentIsWrittenOnceThePosterFirstWhenBothComeInOnePoll) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    EditorModel& m = begin(movie);
    ASSERT_TRUE(settleUntil([&] { return !lines.isEmpty(); }));
    ASSERT_EQ(lines.value(0), "IMPORT imported 0.00s") << "the clock stood still while the file was read";
    ASSERT_EQ(m.project().assets.size(), 1u);
    // The poster may be made before the import reports; the frame is only
    // asked for by the first poll, so it cannot be there yet.
    const QStringList early = lines;
    EXPECT_TRUE(early.size() == 1 || early == QStringList({"IMPORT imported 0.00s", "IMPORT poster 0.00s"}))
        << early.join('\n').toStdString();
    const MediaAsset asset = m.project().assets[0];

    // The first poll came at once and asked for the middle frame; both
    // pictures arrive while the clock stands, so the next poll finds both.
    MediaStore& media = m.library().media();
    const ThumbKey middle = ThumbKey::make(asset.id, asset.duration * 0.5);
    ASSERT_TRUE(settleUntil([&] { return media.posters().contains(asset.id) && media.thumbs().contains(middle); }));
    EXPECT_EQ(lines, early) << "nothing is written between polls";
    clock.advance(0.05);
    if (early.size() == 1) {
        EXPECT_EQ(lines, (QStringList{"IMPORT imported 0.00s", "IMPORT poster 0.05s", "IMPORT frame 0.05s"}));
    } else {
        EXPECT_EQ(lines, (QStringList{"IMPORT imported 0.00s", "IMPORT poster 0.00s", "IMPORT frame 0.05s"}));
    }

    // Both seen: the watch is over and writes nothing more, even at 120 s.
    pass(130, 1);
    EXPECT_EQ(lines.size(), 3);
}

TEST_F(ImportScenarioTest, TimesRunFromTheStartOfTheImportWithTwoDecimals) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    begin(movie);
    ASSERT_TRUE(passUntil([&] { return lines.size() >= 3; }, 60, 0.01)) << lines.join('\n').toStdString();
    EXPECT_EQ(tagged("imported").size(), 1);
    EXPECT_EQ(tagged("poster").size(), 1);
    EXPECT_EQ(tagged("frame").size(), 1);
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = QRegularExpression(R"(^IMPORT \w+ (\d+\.\d\d)s$)").match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_NEAR(match.captured(1).toDouble(), lineTimes[static_cast<std::size_t>(i)] - startedAt, 0.006);
    }
}

TEST_F(ImportScenarioTest, WithoutAPosterTheWatchGivesUpAt120Seconds) {
    // A sound file has no poster and no frame.
    const QString sound = MediaFixtures::shared().soundOnly();
    ASSERT_FALSE(sound.isEmpty());
    begin(sound);
    ASSERT_TRUE(settleUntil([&] { return !lines.isEmpty(); }));
    pass(119.9, 0.05);
    EXPECT_EQ(lines, QStringList{"IMPORT imported 0.00s"});
    pass(0.2, 0.05);
    ASSERT_EQ(lines, (QStringList{"IMPORT imported 0.00s", "IMPORT poster never"}));
    EXPECT_GE(lineTimes[1] - startedAt, 120.0);
    EXPECT_LT(lineTimes[1] - startedAt, 120.1);
    pass(60, 1);
    EXPECT_EQ(lines.size(), 2) << "the watch ended";
}

TEST_F(ImportScenarioTest, AnImportThatAddsNothingWritesNothing) {
    const QString junk = MediaFixtures::shared().garbage();
    ASSERT_FALSE(junk.isEmpty());
    EditorModel& m = begin(junk);
    ASSERT_TRUE(settleUntil([&] { return m.library().importCount() == 0 && m.library().importError(); }));
    pass(130, 1);
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(m.project().clips.empty());
}

TEST_F(ImportScenarioTest, TheOfferToMatchTheSequenceIsAskedOnlyWhenTheFlagSaysSo) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    EditorModel& quiet = begin(movie);
    ASSERT_TRUE(settleUntil([&] { return !lines.isEmpty(); }));
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_EQ(quiet.project().width, 1920);

    lines.clear();
    presenter.alertAnswers.push_back(kFirstButton);  // "Match"
    EditorModel& asked = begin(movie, {"--import-offer"}, true);
    ASSERT_TRUE(settleUntil([&] { return !lines.isEmpty(); }));
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_TRUE(presenter.alerts[0].message.startsWith("Match the sequence to"));
    EXPECT_EQ(asked.project().width, 64);
    EXPECT_EQ(lines.value(0), "IMPORT imported 0.00s");
}

TEST_F(ImportScenarioTest, ToTimelinePlacesTheItemAtTheStartOverWhatLayThere) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    EditorModel& m = makeModel();
    m.history().load(projectWithClips(1, 4), std::nullopt, false);
    const Uuid older = m.project().clips[0].id;
    clock.advance(1);
    scenarios::importTest(context(m, {"--import-test", movie, "--to-timeline"}), movie, false, [] {});
    ASSERT_TRUE(settleUntil([&] { return !lines.isEmpty(); }));
    ASSERT_EQ(m.project().assets.size(), 1u);
    const Uuid asset = m.project().assets[0].id;
    std::set<Uuid> placed;
    for (const Clip& c : m.project().clips) {
        if (c.assetID != asset) continue;
        placed.insert(c.id);
        EXPECT_EQ(c.start, 0);
        EXPECT_EQ(c.trackID, c.kind == ClipKind::audio ? m.project().audioTracks[0].id : m.project().videoTracks[0].id);
    }
    EXPECT_EQ(placed.size(), 2u) << "a linked picture and sound pair";
    EXPECT_EQ(m.state().selection(), placed);
    EXPECT_EQ(m.history().undoStack().size(), 1u) << "one undo step";
    const auto old = m.project().clip(older);
    ASSERT_TRUE(old) << "the longer clip is cut back, not removed";
    EXPECT_GE(old->start, 2.0 - 1e-6);
}

}  // namespace
}  // namespace qf::test
