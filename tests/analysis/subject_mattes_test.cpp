// The subject matte store: tracks in time order, the nearest matte to a time,
// the small cache of decoded pictures, and the ".mattes" files.

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "analysis/subject_mattes.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

constexpr int kW = 8;
constexpr int kH = 4;

// A matte whose every byte is `value`, so a picture tells which frame it is.
std::vector<std::uint8_t> flat(std::uint8_t value) {
    return std::vector<std::uint8_t>(kW * kH, value);
}

int valueOf(const std::optional<image::Frame>& picture) {
    if (!picture || picture->empty()) return -1;
    return picture->row(0)[0];
}

class SubjectMattesTest : public ::testing::Test {
protected:
    // A finished track of frames (time, value) for a subject.
    void store(SubjectMattes& mattes, const Uuid& id, const std::vector<std::pair<double, int>>& frames,
               Project::ClosedRange range = {0, 10}) {
        auto track = mattes.begin(id, kW, kH);
        for (const auto& [t, v] : frames) mattes.add(flat(static_cast<std::uint8_t>(v)), t, *track, id);
        mattes.finish(*track, id, range);
    }
    QByteArray fileOf(SubjectMattes& mattes, const Uuid& id) {
        QFile f(mattes.path(id));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    TempDir temp;
    Uuid id = Uuid::random();
};

TEST_F(SubjectMattesTest, AFinishedTrackIsWrittenAndReadBackByAnotherStore) {
    SubjectMattes mattes(temp.path());
    auto track = mattes.begin(id, kW, kH);
    // Out of order: each frame goes where its time belongs, an equal time after its twin.
    mattes.add(flat(10), 1.0, *track, id);
    mattes.add(flat(20), 2.0, *track, id);
    mattes.add(flat(15), 1.5, *track, id);
    mattes.add(flat(21), 2.0, *track, id);
    mattes.add(std::vector<std::uint8_t>(3, 0), 3.0, *track, id);  // the wrong size: dropped
    const auto before = mattes.count();
    mattes.finish(*track, id, {0.5, 2.5});
    EXPECT_EQ(mattes.count(), before + 1);
    EXPECT_EQ(mattes.times(id), (std::vector<double>{1.0, 1.5, 2.0, 2.0}));

    const QString path = mattes.path(id);
    EXPECT_EQ(QFileInfo(path).fileName(), QString::fromStdString(id.toString()) + ".mattes");
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    const QByteArray bytes = fileOf(mattes, id);
    ASSERT_GE(bytes.size(), 36);
    EXPECT_EQ(bytes.left(4), QByteArray("QFSJ"));
    std::uint32_t header[4];
    std::memcpy(header, bytes.constData() + 4, sizeof header);
    EXPECT_EQ(header[0], 1u);   // version
    EXPECT_EQ(header[1], 8u);   // width
    EXPECT_EQ(header[2], 4u);   // height
    EXPECT_EQ(header[3], 4u);   // frames
    double range[2];
    std::memcpy(range, bytes.constData() + 20, sizeof range);
    EXPECT_EQ(range[0], 0.5);
    EXPECT_EQ(range[1], 2.5);

    SubjectMattes again(temp.path());
    EXPECT_EQ(again.loadedRange(id), (Project::ClosedRange{0.5, 2.5}));
    EXPECT_EQ(again.times(id), (std::vector<double>{1.0, 1.5, 2.0, 2.0}));
    const auto picture = again.image(id, 1.5);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format(), image::PixelFormat::gray8);
    EXPECT_EQ(picture->width(), kW);
    EXPECT_EQ(picture->height(), kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_EQ(picture->row(y)[x], 15);
    EXPECT_EQ(valueOf(again.image(id, 2.0)), 20);  // of equal times the first
    EXPECT_FALSE(again.loadedRange(Uuid::random()));
    EXPECT_FALSE(again.image(Uuid::random(), 1));
}

TEST_F(SubjectMattesTest, TheNearestFrameServesATimeAndTiesGoToTheEarlier) {
    SubjectMattes mattes(temp.path());
    store(mattes, id, {{1.0, 1}, {2.0, 2}});
    const struct {
        double at;
        int value;
    } cases[] = {{1.5, 1}, {1.6, 2}, {1.4, 1}, {0, 1}, {-5, 1}, {10, 2}, {2.0, 2}, {1.0, 1}};
    for (const auto& c : cases) EXPECT_EQ(valueOf(mattes.image(id, c.at)), c.value) << c.at;
    // One frame serves every time.
    const Uuid single = Uuid::random();
    store(mattes, single, {{3.0, 7}});
    for (double at : {0.0, 3.0, 99.0}) EXPECT_EQ(valueOf(mattes.image(single, at)), 7) << at;
}

TEST_F(SubjectMattesTest, TheLastEightPicturesStayDecoded) {
    SubjectMattes mattes(temp.path());
    std::vector<std::pair<double, int>> frames;
    for (int i = 0; i < 9; ++i) frames.emplace_back(i, i + 1);
    store(mattes, id, frames);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(valueOf(mattes.image(id, i)), i + 1);
    EXPECT_EQ(mattes.decodes(), 9u);
    for (int i = 1; i < 9; ++i) mattes.image(id, i);  // the last eight: all kept
    EXPECT_EQ(mattes.decodes(), 9u);
    EXPECT_EQ(valueOf(mattes.image(id, 0)), 1);  // the first was let go
    EXPECT_EQ(mattes.decodes(), 10u);

    // The cache now holds 2…8 and 0, 2 the oldest. A hit does not make an
    // entry younger: after a hit on 2, the next miss still lets 2 go.
    mattes.image(id, 2);
    EXPECT_EQ(mattes.decodes(), 10u);
    mattes.image(id, 1);
    EXPECT_EQ(mattes.decodes(), 11u);
    mattes.image(id, 2);
    EXPECT_EQ(mattes.decodes(), 12u);
}

TEST_F(SubjectMattesTest, FramesAddedToAShownTrackReplaceItsDecodedPictures) {
    SubjectMattes mattes(temp.path());
    auto track = mattes.begin(id, kW, kH);  // a new subject: shown while it fills
    EXPECT_FALSE(mattes.image(id, 0));
    mattes.add(flat(1), 1.0, *track, id);
    EXPECT_EQ(valueOf(mattes.image(id, 0.5)), 1);
    mattes.add(flat(2), 0.5, *track, id);  // indexes moved: index 0 is now this one
    EXPECT_EQ(valueOf(mattes.image(id, 0.5)), 2);
    EXPECT_FALSE(mattes.loadedRange(id));  // not finished yet
    const auto before = mattes.count();
    mattes.abandon(*track, id);
    EXPECT_EQ(mattes.count(), before + 1);
    EXPECT_FALSE(mattes.image(id, 0.5));
    EXPECT_FALSE(QFile::exists(mattes.path(id)));
}

TEST_F(SubjectMattesTest, AStoredTrackKeepsShowingWhileAReplacementIsBuilt) {
    {
        SubjectMattes earlier(temp.path());
        store(earlier, id, {{1.0, 1}, {2.0, 2}});
    }
    SubjectMattes mattes(temp.path());
    auto track = mattes.begin(id, kW, kH);
    mattes.add(flat(9), 1.0, *track, id);
    EXPECT_EQ(valueOf(mattes.image(id, 1.0)), 1);  // still the file's
    mattes.abandon(*track, id);                     // not the shown track: nothing changes
    EXPECT_EQ(valueOf(mattes.image(id, 1.0)), 1);

    auto second = mattes.begin(id, kW, kH);
    mattes.add(flat(9), 1.0, *second, id);
    EXPECT_EQ(valueOf(mattes.image(id, 1.0)), 1);
    mattes.finish(*second, id, {0, 3});
    EXPECT_EQ(valueOf(mattes.image(id, 1.0)), 9);
    EXPECT_EQ(valueOf(mattes.image(id, 2.0)), 9);
    EXPECT_EQ(mattes.loadedRange(id), (Project::ClosedRange{0, 3}));
    EXPECT_EQ(SubjectMattes(temp.path()).times(id), (std::vector<double>{1.0}));
}

TEST_F(SubjectMattesTest, AfterAbandoningANewTrackTheOlderFileShowsAgain) {
    {
        SubjectMattes earlier(temp.path());
        store(earlier, id, {{1.0, 1}});
    }
    SubjectMattes mattes(temp.path());
    // The file was missing when first looked for; it appears meanwhile.
    const Uuid late = Uuid::random();
    EXPECT_FALSE(mattes.image(late, 1));
    QFile::copy(mattes.path(id), mattes.path(late));
    EXPECT_FALSE(mattes.image(late, 1)) << "remembered as missing";
    auto track = mattes.begin(late, kW, kH);  // the file reads: the new track is not shown
    mattes.add(flat(5), 1.0, *track, late);
    EXPECT_EQ(valueOf(mattes.image(late, 1)), 1);
    mattes.abandon(*track, late);
    EXPECT_EQ(valueOf(mattes.image(late, 1)), 1);
}

TEST_F(SubjectMattesTest, AnEmptyTrackWritesAHeaderOnly) {
    SubjectMattes mattes(temp.path());
    store(mattes, id, {}, {2, 4});
    EXPECT_EQ(fileOf(mattes, id).size(), 36);
    EXPECT_FALSE(mattes.image(id, 3));
    SubjectMattes again(temp.path());
    EXPECT_EQ(again.loadedRange(id), (Project::ClosedRange{2, 4}));
    EXPECT_FALSE(again.image(id, 3));
}

// Damaged, foreign and absurd files count as no file, and never crash.
TEST_F(SubjectMattesTest, DamagedFilesAreRefused) {
    SubjectMattes writer(temp.path());
    store(writer, id, {{1.0, 1}, {2.0, 2}});
    const QByteArray good = fileOf(writer, id);
    const qsizetype firstFrame = 36;

    auto with = [&](qsizetype at, auto value) {
        QByteArray b = good;
        std::memcpy(b.data() + at, &value, sizeof value);
        return b;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"only a header's worth minus one", good.left(35)},
        {"another magic", QByteArray("QFSK") + good.mid(4)},
        {"version 2", with(4, std::uint32_t{2})},
        {"width 0", with(8, std::uint32_t{0})},
        {"height 0", with(12, std::uint32_t{0})},
        {"an absurd width", with(8, std::uint32_t{1u << 30})},
        {"more frames than the bytes hold", with(16, std::uint32_t{0xFFFFFFFFu})},
        {"one frame more than written", with(16, std::uint32_t{3})},
        {"range end below its start", with(20, 20.0)},
        {"a range that is not a number", with(20, std::nan(""))},
        {"a frame time that is not a number", with(firstFrame, std::nan(""))},
        {"frames out of time order", with(firstFrame, 5.0)},
        {"a frame length past the end", with(firstFrame + 8, std::uint32_t{0x7FFFFFFFu})},
        {"cut inside a frame", good.left(good.size() - 3)},
        {"cut inside a frame's time", good.left(firstFrame + 4)},
    };
    for (const auto& c : cases) {
        const Uuid other = Uuid::random();
        writeFile(writer.path(other), c.bytes);
        SubjectMattes reader(temp.path());
        EXPECT_FALSE(reader.loadedRange(other)) << c.name;
        EXPECT_FALSE(reader.image(other, 1)) << c.name;
        EXPECT_FALSE(SubjectMattes::decode(c.bytes.toStdString())) << c.name;
    }
    // Every cut of a good file is refused; the whole file reads.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(SubjectMattes::decode(good.left(n).toStdString())) << n << " bytes";
    EXPECT_TRUE(SubjectMattes::decode(good.toStdString()));

    // A frame that does not inflate to the track's size gives no picture, the
    // others still do.
    QByteArray bad = good;
    bad[firstFrame + 12 + 2] = static_cast<char>(bad[firstFrame + 12 + 2] ^ 0x5A);
    const Uuid damaged = Uuid::random();
    writeFile(writer.path(damaged), bad);
    SubjectMattes reader(temp.path());
    EXPECT_FALSE(reader.image(damaged, 1.0));
    EXPECT_EQ(valueOf(reader.image(damaged, 2.0)), 2);
}

TEST_F(SubjectMattesTest, AnUnwritableFolderLeavesTheTrackInMemory) {
    writeFile(temp.file("blocked"), "a file where the folder would be");
    SubjectMattes mattes(temp.file("blocked"));
    store(mattes, id, {{1.0, 3}}, {0, 2});
    EXPECT_EQ(valueOf(mattes.image(id, 1)), 3);
    EXPECT_EQ(mattes.loadedRange(id), (Project::ClosedRange{0, 2}));
}

TEST_F(SubjectMattesTest, ThreadsShareTheStore) {
    SubjectMattes mattes(temp.path());
    auto track = mattes.begin(id, kW, kH);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const int v = valueOf(mattes.image(id, 50));
            EXPECT_TRUE(v == -1 || (v >= 0 && v < 100));
            mattes.count();
        }
    });
    for (int i = 0; i < 100; ++i) {
        mattes.add(flat(static_cast<std::uint8_t>(i)), i, *track, id);
        if (i % 10 == 9) mattes.raise();
    }
    mattes.finish(*track, id, {0, 99});
    done = true;
    reader.join();
    EXPECT_EQ(valueOf(mattes.image(id, 50)), 50);
}

}  // namespace
}  // namespace qf::test
