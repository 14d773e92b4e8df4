/*
 * Checks the sheet of small frames that stands for a video or a photo: first the arithmetic of the
 * grid, the frame times and the labels, then finished JPEGs made from real files. The layout tests
 * fix the numbers by hand, and the file tests decode the JPEG and compare its size with what
 * sheetSize predicts. Sampled pixels then show whether gaps and labels were painted where the
 * layout puts them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "analysis/contact_sheet.h"
#include "analysis_environment.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// The row count is the frame count divided by the columns, rounded up, and neighbours are 4 pixels
// apart with no outer border. Five frames of 100 by 50 take 3 columns and 2 rows: 3 * 100 + 2 * 4
// = 308 wide and 2 * 50 + 4 = 104 high.
TEST(ContactSheetLayout, ColumnsRowsAndCells) {
    const struct {
        int frames, columns, rows;
    } cases[] = {{1, 1, 1}, {4, 4, 1}, {5, 3, 2}, {6, 3, 2}, {7, 4, 2}, {12, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(ContactSheet::columns(c.frames), c.columns);
        const QSize sheet = ContactSheet::sheetSize(c.frames, QSize(100, 50));
        EXPECT_EQ(sheet, QSize(c.columns * 100 + (c.columns - 1) * 4, c.rows * 50 + (c.rows - 1) * 4));
    }
    EXPECT_EQ(ContactSheet::sheetSize(6, QSize(360, 200)), QSize(1088, 404));
    // Row by row from the top left.
    EXPECT_EQ(ContactSheet::cell(4, 6, QSize(360, 200), QSize(1088, 404)), QRect(364, 204, 360, 200));
    // Index 11 in 4 columns is column 3 of row 2, so x = 3 * (10 + 4) = 42 and y = 2 * (10 + 4) =
    // 28.
    EXPECT_EQ(ContactSheet::cell(11, 12, QSize(10, 10), QSize(52, 38)), QRect(42, 28, 10, 10));
}

TEST(ContactSheetLayout, TimesAndLabels) {
    using T = std::vector<double>;
    // A count of 0 is raised to 1, and a single frame comes from the middle of the video.
    EXPECT_EQ(ContactSheet::times(10, 0, std::nullopt), T{5});
    EXPECT_EQ(ContactSheet::times(10, 1, std::nullopt), T{5});
    // Without asked times the video is cut into equal slots and the middle of each is taken: slots
    // of 2.5 s start at 1.25.
    EXPECT_EQ(ContactSheet::times(10, 4, std::nullopt), (T{1.25, 3.75, 6.25, 8.75}));
    // Twenty frames are cut to 12, so a 12 s video has slots of 1 s and the last middle is 11.5.
    const auto twelve = ContactSheet::times(12, 20, std::nullopt);
    ASSERT_EQ(twelve.size(), 12u);
    EXPECT_DOUBLE_EQ(twelve[11], 11.5);
    // Asked times override the count and are held between 0 and 0.05 s before the end, so a huge
    // time becomes 9.95.
    EXPECT_EQ(ContactSheet::times(10, 6, T{-5, 3, 1e9}), (T{0, 3, 9.95}));
    // The limit of 12 holds for asked times too, and equal times are not merged.
    EXPECT_EQ(ContactSheet::times(10, 6, T(13, 1.0)).size(), 12u);
    EXPECT_EQ(ContactSheet::times(10, 3, T{}).size(), 3u);  // an empty list counts as none
    EXPECT_EQ(ContactSheet::label(3), "3.0s");
    EXPECT_EQ(ContactSheet::label(12.34), "12.3s");
}

MediaAsset assetOf(const QString& path, MediaKind kind, double duration) {
    MediaAsset a;
    a.path = path.toStdString();
    a.name = QFileInfo(path).fileName().toStdString();
    a.kind = kind;
    a.duration = duration;
    return a;
}

TEST(ContactSheetFiles, SheetsOfARealVideo) {
    const QString video = test::MediaFixtures::shared().make(
        "pattern.mp4", {"-f", "lavfi", "-i", "testsrc2=s=480x270:r=25:d=6", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(video.isEmpty());
    // 480 by 270 scaled to a width of 360 has a height of 202.5, rounded up to 203.
    const QSize cell(360, 203);  // fitted into 360 × 360, never enlarged
    for (int frames : {4, 6, 12}) {
        SCOPED_TRACE(frames);
        auto sheet = ContactSheet::make(assetOf(video, MediaKind::video, 6), frames);
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->times.size(), std::size_t(frames));
        EXPECT_DOUBLE_EQ(sheet->times[0], 6 * 0.5 / frames);
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(sheet->jpeg, "JPG"));
        EXPECT_EQ(picture.size(), ContactSheet::sheetSize(frames, cell));
        // The gap between the first two cells is the background grey.
        const QColor gap = picture.pixelColor(362, 150);
        // JPEG is lossy, hence the tolerance around 26.
        EXPECT_NEAR(gap.red(), 26, 6);
        // A label: dark background with white text near the top-left corner.
        int white = 0;
        for (int y = 6; y < 22; ++y)
            for (int x = 8; x < 50; ++x) white += qGray(picture.pixel(x, y)) > 200;
        EXPECT_GT(white, 10);
        // Leaves the sheets in the working directory for a look by eye; failing to write them does
        // not fail the test.
        QFile out(QDir::current().filePath(QString("contact_sheet_%1.jpg").arg(frames)));
        if (out.open(QIODevice::WriteOnly)) out.write(sheet->jpeg);
    }
    // Asked times are kept in order and limited to the video.
    auto asked = ContactSheet::make(assetOf(video, MediaKind::video, 6), 6, std::vector<double>{4, 1, 99});
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->times, (std::vector<double>{1, 4, 5.95}));
}

TEST(ContactSheetFiles, PhotosSoundsAndFailures) {
    test::TempDir dir;
    QImage photo(1600, 900, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(dir.file("wide.png")));
    auto sheet = ContactSheet::make(assetOf(dir.file("wide.png"), MediaKind::image, 0), 6);
    ASSERT_TRUE(sheet);
    // A photo has no times, and a duration of 0 is no obstacle for it, unlike for the video
    // further down.
    EXPECT_TRUE(sheet->times.empty());
    QImage reduced;
    ASSERT_TRUE(reduced.loadFromData(sheet->jpeg, "JPG"));
    // The photo is reduced to a width of 768, and 900 * 768 / 1600 = 432 keeps its shape.
    EXPECT_EQ(reduced.size(), QSize(768, 432));

    const QString sound = test::MediaFixtures::shared().soundOnly();
    EXPECT_FALSE(ContactSheet::make(assetOf(sound, MediaKind::audio, 1), 6));
    EXPECT_FALSE(ContactSheet::make(assetOf(test::MediaFixtures::shared().h264(), MediaKind::video, 0), 6));
    EXPECT_FALSE(ContactSheet::make(assetOf(test::MediaFixtures::shared().garbage(), MediaKind::video, 3), 6));
    EXPECT_FALSE(ContactSheet::make(assetOf(dir.file("missing.png"), MediaKind::image, 0), 6));
}

}  // namespace
}  // namespace qf
