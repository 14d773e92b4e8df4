/*
 * Checks how pictures and videos become searchable labels. Single images go straight through the
 * classifier, and the choice of frames, the merging of labels and the splitting of keywords are
 * tested as plain functions. After that a live store is driven through make, forget and its
 * version counter. Its work is finished through the event loop, so these tests run events until
 * the version moves before they read the tags. The fixture gives each store test its own temporary
 * folder, while videos come from a shared set of media fixtures.
 */
#include <gtest/gtest.h>

#include <regex>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "analysis/pictures.h"
#include "analysis/scene_tag_store.h"
#include "analysis_environment.h"
#include "platform/vision/scene_classifier.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// Sky over sea: blue at the top, deeper blue water below a pale horizon.
QImage seaside() {
    // The three bands fill the 360 rows exactly (150 + 30 + 180). A QImage made from a size alone
    // holds undefined pixels, so a gap between the bands would make the labels unpredictable.
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 640, 150, QColor(90, 160, 235));
    p.fillRect(0, 150, 640, 30, QColor(230, 230, 225));
    p.fillRect(0, 180, 640, 180, QColor(20, 70, 160));
    return image;
}

// The painted sea and the flat colours must yield the expected label at 0.35 or more, and no
// returned label may lie outside 0.05 to 1. The sea is listed twice because it has to earn two
// labels, one for its upper part and one for its lower.
TEST(SceneClassifier, MeasuresWhatItCanSee) {
    QImage night(320, 180, QImage::Format_RGB32);
    night.fill(QColor(10, 10, 20));
    QImage leaves(320, 180, QImage::Format_RGB32);
    leaves.fill(QColor(40, 140, 40));
    QImage snow(320, 180, QImage::Format_RGB32);
    snow.fill(QColor(245, 245, 250));
    const struct {
        const char* name;
        QImage image;
        const char* expected;
    } cases[] = {{"seaside", seaside(), "sky"}, {"seaside", seaside(), "water_body"}, {"night", night, "night"},
                 {"leaves", leaves, "foliage"}, {"snow", snow, "snow"}};
    for (const auto& c : cases) {
        const QImage rgb = analysis::asRgb32(c.image);
        const auto labels = vision::SceneClassifier::classify(analysis::viewOf(rgb), 0);
        bool found = false;
        for (const auto& l : labels) found |= l.identifier == c.expected && l.confidence >= 0.35;
        EXPECT_TRUE(found) << c.name << " lacks " << c.expected;
        for (const auto& l : labels) {
            EXPECT_GE(l.confidence, 0.05);
            EXPECT_LE(l.confidence, 1.0);
        }
    }
    // Every label is a name the search knows, once its underscores are spaces.
    for (auto id : vision::SceneClassifier::identifiers()) {
        // "water_body" becomes "water body", and its first word, "water", must then find the tag.
        // For a one-word label find gives npos, so substr keeps the whole word.
        std::replace(id.begin(), id.end(), '_', ' ');
        SceneTags t;
        t.tags.push_back({id, 0.9, {0}});
        EXPECT_TRUE(t.shows(id.substr(0, id.find(' ')))) << id;
    }
}

TEST(SceneTagWork, FramesAndDescribedFrames) {
    // The count is the length rounded to whole seconds, but 8 for the 3 second clip and 20 for the
    // 90 second one. Frames sit in the middle of equal slices, so the first is at duration / (2 *
    // frames): 3 / 16 = 0.1875. Described frames are the middles of equal groups, rounded down:
    // three groups of 11 frames have their middles at 1.83, 5.5 and 9.17, hence 1, 5 and 9.
    const struct {
        double duration;
        int frames;
        double first;
        std::vector<int> described;
    } cases[] = {
        {3, 8, 0.1875, {2, 6}}, {90, 20, 2.25, {1, 5, 8, 11, 15, 18}}, {10.5, 11, 10.5 / 22, {1, 5, 9}},
        {10.4, 10, 0.52, {1, 5, 8}}, {9.4, 9, 9.4 / 18, {1, 4, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(SceneTagStore::frameCount(c.duration), c.frames);
        const auto times = SceneTagStore::frameTimes(c.duration);
        ASSERT_EQ(int(times.size()), c.frames);
        EXPECT_NEAR(times[0], c.first, 1e-12);
        EXPECT_EQ(SceneTagStore::describedFrames(c.duration, c.frames), c.described);
    }
    // A single frame is described itself, and with no frames the list is empty, whatever the
    // duration says.
    EXPECT_EQ(SceneTagStore::describedFrames(30, 1), std::vector<int>{0});
    EXPECT_TRUE(SceneTagStore::describedFrames(30, 0).empty());
}

TEST(SceneTagWork, GatherAndKeywords) {
    // Sky at 0.3 and dog at 0.2 are too weak to count, so the first frame leaves no trace, not
    // even a time for sky. Sky takes 0.5 from the second frame, 2.555 is rounded to 2.56, and the
    // result is ordered by confidence rather than by first sighting.
    auto tags = SceneTagStore::gather({{1.004, {{"sky", 0.3}, {"dog", 0.2}}}, {2.555, {{"sky", 0.5}, {"beach", 0.9}}}});
    ASSERT_EQ(tags.tags.size(), 2u);
    EXPECT_EQ(tags.tags[0], (SceneTags::Tag{"beach", 0.9, {2.56}}));
    EXPECT_EQ(tags.tags[1], (SceneTags::Tag{"sky", 0.5, {2.56}}));

    using K = std::vector<std::string>;
    // Entries are lower-cased and lose their full stop, while the four-word entry and the blank
    // ones are dropped.
    EXPECT_EQ(SceneTagStore::keywords("Dog, red car., one two three four, ,"), (K{"dog", "red car"}));
    EXPECT_EQ(SceneTagStore::keywords("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o")->size(), 12u);
    // An overlong entry is dropped alone and does not spoil the rest. When nothing survives, as in
    // the next check, there is no value at all rather than an empty list.
    EXPECT_EQ(SceneTagStore::keywords(std::string(31, 'x') + ", ok"), K{"ok"});
    EXPECT_FALSE(SceneTagStore::keywords(" , ... ,"));
    // This platform has no on-device language model.
    EXPECT_FALSE(SceneTagStore::describe(seaside()));
}

struct StoreFixture : ::testing::Test {
    test::TempDir dir;
    // EXPECT records a failed save and carries on. ASSERT returns without a value, so it would not
    // compile in a function that returns a path.
    QString photo(const QString& name) {
        const QString path = dir.file(name);
        EXPECT_TRUE(seaside().save(path));
        return path;
    }
};

TEST_F(StoreFixture, PhotosAreTaggedOnceAndCached) {
    const QString path = photo("sea.png");
    {
        SceneTagStore store;
        int signals_ = 0;
        // Counts the signal apart from the version number, so that a second announcement of the
        // same work would show.
        QObject::connect(&store, &SceneTagStore::versionChanged, [&] { ++signals_; });
        store.make(path, false, 0);
        store.make(path, false, 0);  // queued or working: asked once
        ASSERT_TRUE(test::processEventsUntil([&] { return store.version() == 1; }));
        auto tags = store.tags(path);
        ASSERT_TRUE(tags);
        EXPECT_TRUE(tags->shows("sky"));
        EXPECT_TRUE(tags->shows("ocean"));  // "water body" answers to ocean
        for (const auto& t : tags->tags) EXPECT_EQ(t.times, std::vector<double>{0});
        EXPECT_TRUE(QFile::exists(SceneTagStore::cacheFile(path)));
        EXPECT_TRUE(SceneTagStore::cacheFile(path).endsWith("-3.json"));
        // One more round of events gives a late second signal the chance to arrive before the
        // count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(signals_, 1);
    }
    // A new run finds the cache: no work, no version change.
    SceneTagStore again;
    again.make(path, false, 0);
    // No events have run since make, so the cached answer must not depend on queued work.
    EXPECT_EQ(again.version(), 0);
    EXPECT_TRUE(again.tags(path));

    // A cache file that does not read is no tags.
    test::writeFile(SceneTagStore::cacheFile(path), R"({"tags":[{"name":"x"}]})");
    // The entry written above lacks its confidence and times. A new store is used because the one
    // before has already handed out the good tags.
    SceneTagStore third;
    EXPECT_FALSE(third.tags(path));
}

// The version tells the steps apart: 1 when forget drops the video, 2 when the photo is done, 3
// when the video has been done again. Waiting for exactly 2 catches the moment between the photo
// and the video's second run.
TEST_F(StoreFixture, ForgettingWorkUnderWayDropsItAndQueuesTheFileAgainBehindOthers) {
    const QString video = test::MediaFixtures::shared().h264();
    const QString other = photo("other.png");
    SceneTagStore store;
    store.make(video, true, 2);  // starts at once
    store.forget(video);         // stale now
    EXPECT_EQ(store.version(), 1);
    store.make(video, true, 2);  // deferred until the stale work ends
    store.make(other, false, 0);
    ASSERT_TRUE(test::processEventsUntil([&] { return store.version() == 2; }));
    EXPECT_TRUE(store.tags(other));
    EXPECT_FALSE(store.tags(video));  // the stale result was neither kept nor saved
    ASSERT_TRUE(test::processEventsUntil([&] { return store.version() == 3; }));
    EXPECT_TRUE(store.tags(video));

    // Unreadable files give nothing and are tried again at the next make.
    test::writeFile(dir.file("bad.png"), "no picture");
    store.make(dir.file("bad.png"), false, 0);
    // A failed read does not move the version, so there is no change to wait for. The condition is
    // never met, and events simply run until the limit of 500.
    test::processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(store.version(), 3);
    EXPECT_FALSE(store.tags(dir.file("bad.png")));
}

TEST(SceneTagWork, AllLabelsListsEveryLabel) {
    const QString video = test::MediaFixtures::shared().make(
        "blue.mp4", {"-f", "lavfi", "-i", "color=c=0x3060d0:s=160x90:r=10:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    const std::string text = SceneTagStore::allLabels(video, 2);
    // Label, space, two decimals; most confident first.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([a-z ]+ [01]\.\d\d(, [a-z ]+ [01]\.\d\d)*)"))) << text;
    // The trailing space keeps a longer word that merely begins with "sky" from passing.
    EXPECT_NE(text.find("sky "), std::string::npos) << text;
    EXPECT_EQ(SceneTagStore::allLabels(test::MediaFixtures::shared().soundOnly(), 1), "");
}

}  // namespace
}  // namespace qf
