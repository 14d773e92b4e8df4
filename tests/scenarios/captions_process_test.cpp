// The captions scenario in the program itself, on speech made with espeak-ng
// and recognised on this computer: the report, the picture and the edit
// through the agents' tool; and nothing at all without the picture's path.

#include <iostream>

#include <QImage>
#include <QProcess>

#include "scenario_process_fixture.h"
#include "speech/transcripts.h"

namespace qf::test {
namespace {

class CaptionsProcessTest : public ScenarioProcessFixture {
protected:
    // Three short sentences with a second's pause between them, under a test pattern.
    QString talk() {
        const QString raw = temp.file("said.wav");
        QProcess espeak;
        espeak.start("espeak-ng", {"-m", "-s", "140", "-w", raw,
                                   "<speak>hello there. <break time=\"1000ms\"/> good morning. "
                                   "<break time=\"1000ms\"/> see you soon.</speak>"});
        if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) return {};
        const QString movie = temp.file("talk.mp4");
        QString log;
        if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-i", raw, "-filter_complex",
                        "[1:a]adelay=500:all=1,apad=pad_dur=1[a]", "-map", "0:v", "-map", "[a]", "-shortest", "-c:v",
                        "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ar", "48000", "-ac", "2", movie},
                       &log)) {
            ADD_FAILURE() << log.toStdString();
            return {};
        }
        return movie;
    }
};

TEST_F(CaptionsProcessTest, WithoutThePicturePathTheScenarioDoesNothing) {
    const QString clip = barsWithTone(1);
    ASSERT_FALSE(clip.isEmpty());
    // The import test, two blocks earlier, shows the chain ran past this one.
    start({"--open", emptyProject(), "--import-test", clip, "--captions-test", clip});
    ASSERT_TRUE(readUntil([&] { return !tagged("IMPORT frame").isEmpty(); }, 180)) << all().toStdString();
    readUntil([] { return false; }, 5);
    EXPECT_TRUE(tagged("CAPTIONS").isEmpty()) << all().toStdString();
}

TEST_F(CaptionsProcessTest, SpokenSentencesAreListedDrawnAndEdited) {
    if (!Transcripts::available()) GTEST_SKIP() << "no speech model installed";
    const QString media = talk();
    ASSERT_FALSE(media.isEmpty());
    start({"--open", emptyProject(), "--captions-test", media, "caption.png"});
    ASSERT_TRUE(readUntil([&] { return !tagged("CAPTIONS clips=").isEmpty(); }, 300)) << all().toStdString();
    // The report is one write: its lines follow the head line.
    const int head = static_cast<int>(lines.indexOf(tagged("CAPTIONS clips=").value(0)));
    const auto m = QRegularExpression(R"(^CAPTIONS clips=1 blocks=(\d+) after (\d+)s$)").match(lines[head]);
    ASSERT_TRUE(m.hasMatch()) << all().toStdString();
    const int blocks = m.captured(1).toInt();
    std::cout << lines.mid(head).join('\n').toStdString() << "\n";
    ASSERT_GE(blocks, 3) << "three sentences apart: " << all().toStdString();
    const QRegularExpression blockLine(R"(^  \d+\.\d\d-\d+\.\d\d  \S.*$)");
    ASSERT_GE(lines.size(), head + blocks + 2);
    for (int i = 1; i <= blocks; ++i)
        EXPECT_TRUE(blockLine.match(lines[head + i]).hasMatch()) << lines[head + i].toStdString();
    EXPECT_EQ(lines[head + blocks + 1], "CAPTIONS edit via set_captions: ok");
    const QStringList after = lines.mid(head + blocks + 2, std::min(blocks - 1, 4));
    ASSERT_GE(after.size(), 2) << all().toStdString();
    EXPECT_TRUE(after[1].endsWith("  We made Quillframe")) << after[1].toStdString();

    QImage picture(temp.file("caption.png"), "PNG");
    ASSERT_FALSE(picture.isNull()) << "no picture";
    EXPECT_EQ(picture.size(), QSize(1920, 1080));
    const QRgb corner = picture.pixel(0, 0);
    EXPECT_NEAR(qRed(corner), 115, 1);
    EXPECT_NEAR(qGreen(corner), 128, 1);
    EXPECT_NEAR(qBlue(corner), 140, 1);
}

}  // namespace
}  // namespace qf::test
