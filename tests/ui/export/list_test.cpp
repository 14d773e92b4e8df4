// The export list on a real queue: rows in queue order with their state and
// detail, cancelling a waiting export, showing a finished file in its folder,
// and clearing what has finished.

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "ui/look/controls.h"
#include "export/export_queue.h"
#include "media/media_store.h"
#include "support/temp_dir.h"
#include "ui/export/export_list.h"

namespace qf::test {
namespace {

// Takes one ExportQueue and the ExportList showing it through a whole life: two exports added, the
// waiting one cancelled, the other finished and revealed, then both cleared. Queue changes reach
// the rows through the event loop, so the test turns it after each step before reading them.
// waitUntil does the same for work of unknown length and returns whether the condition held at
// last, asking once more after the time limit.
bool waitUntil(const std::function<bool()>& done, int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

// A row without the label gives an empty string, so a comparison fails instead of following a null
// pointer.
QString detailOf(QWidget* row) {
    auto* label = row->findChild<QLabel*>("exportRowDetail");
    return label ? label->text() : QString();
}

TEST(ExportListTest, RowsFollowTheQueueAndTheirButtonsAct) {
    TempDir temp;
    Project p;
    p.width = 320;
    p.height = 180;
    // A solid clip needs no file, so an empty MediaStore is enough to render it.
    p.clips = std::vector<Clip>{Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 1}};
    MediaStore media;
    ExportQueue queue;
    // Declared after the queue it refers to, so it is destroyed first.
    ExportList list(queue);
    std::vector<QString> revealed;
    // Records the path, so the click can be checked without a file manager.
    list.reveal = [&](const QString& path) { revealed.push_back(path); };
    list.resize(320, 200);
    list.show();
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_EQ(list.clearButton(), nullptr);

    const CompositionInputs inputs{media, media.renderContext(), {}, nullptr};
    queue.add(p, inputs, ExportSettings{}, temp.str("first.mp4"));
    queue.add(p, inputs, ExportSettings{.format = ExportSettings::Format::wav}, temp.str("second.wav"));
    QCoreApplication::processEvents();
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_TRUE(detailOf(list.rows()[1]).endsWith(QString::fromUtf8("WAV \u00b7 waiting")));
    EXPECT_EQ(list.clearButton(), nullptr) << "nothing has finished";

    // Cancelling the waiting export.
    auto* cancel = list.rows()[1]->findChild<QWidget*>("exportRowCancel");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return queue.items()[1].status.kind == ExportQueue::Status::Kind::cancelled; }));
    QCoreApplication::processEvents();
    // Rows are fetched from the list again after each change, as a row kept from before may have
    // been replaced.
    EXPECT_EQ(detailOf(list.rows()[1]), QString::fromUtf8("WAV \u00b7 cancelled"));
    EXPECT_EQ(list.rows()[1]->findChild<QWidget*>("exportRowCancel"), nullptr);
    EXPECT_NE(list.clearButton(), nullptr);

    // The first finishes: its file can be shown in its folder.
    ASSERT_TRUE(waitUntil([&] { return queue.items()[0].status.isFinished(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(queue.items()[0].status.kind, ExportQueue::Status::Kind::done) << queue.items()[0].status.message;
    // The 180p comes from the project's height of 180.
    EXPECT_EQ(detailOf(list.rows()[0]), QString::fromUtf8("H.264 \u00b7 180p \u00b7 done"));
    auto* reveal = list.rows()[0]->findChild<QWidget*>("exportRowReveal");
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->toolTip(), "Show in Folder");
    QTest::mouseClick(reveal, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(revealed, std::vector<QString>{temp.file("first.mp4")});

    QTest::mouseClick(list.clearButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    // Clearing takes the cancelled export as well as the done one, which leaves the queue empty
    // and the clear button gone.
    EXPECT_TRUE(queue.items().empty());
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_EQ(list.clearButton(), nullptr);
}

}  // namespace
}  // namespace qf::test
