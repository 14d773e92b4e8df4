// The captions scenario on a tab with a manual clock, the real media store
// and scripted speech: the report's lines, the picture of the second block,
// the edit through set_captions when there are three blocks, and what is
// left out without a picture path, without speech or with fewer blocks.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "diagnostics/scenarios/captions_picture.h"
#include "mcp/tools/mcp_tools.h"
#include "scenario_media_fixture.h"
#include "speech/transcripts.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

// Speech the test decides: every file asked for says `heard` at once, or
// nothing ever.
class ScriptedTranscripts final : public Transcripts {
public:
    ScriptedTranscripts() : Transcripts([](const std::string&) { return Heard{}; }) {}
    std::optional<Transcript> heard;
    void make(const std::string& path, bool) override {
        if (!heard) return;
        loaded_[path] = *heard;
        setState(path, State::ready);
    }
};

Transcript said(const std::vector<std::tuple<double, double, std::string>>& words) {
    Transcript t;
    t.language = "en-US";
    for (const auto& [start, end, text] : words) t.words.push_back({start, end, text});
    return t;
}

// Three sentences, each after a pause long enough to start a new block.
const Transcript kThreeSentences = said({{0.3, 0.7, "Hello"},
                                         {0.7, 1.1, "there"},
                                         {2.0, 2.4, "good"},
                                         {2.4, 2.8, "morning"},
                                         {3.8, 4.2, "see"},
                                         {4.2, 4.6, "you"}});

// A caption block from (start, end, text) words.
CaptionBlock blockOf(double start, double end, const std::vector<std::tuple<double, double, std::string>>& words) {
    CaptionBlock b;
    b.start = start;
    b.end = end;
    for (const auto& [from, to, text] : words) {
        CaptionBlock::Word w;
        w.start = from;
        w.end = to;
        w.text = text;
        b.words.push_back(w);
    }
    return b;
}

// The background's colour in 8 bits.
bool isBackground(QRgb p) {
    return std::abs(qRed(p) - 115) <= 1 && std::abs(qGreen(p) - 128) <= 1 && std::abs(qBlue(p) - 140) <= 1;
}
// Pixels of the picture that are not the plain background.
int drawnPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (!isBackground(image.pixel(x, y))) ++n;
    return n;
}

class CaptionsScenarioTest : public ScenarioMediaFixture {
protected:
    CaptionsScenarioTest() { MCPTools::install(tools); }
    ~CaptionsScenarioTest() override {
        // The tab reads the scripted speech until it goes.
        models.clear();
        MCPTools::installStandard();
    }
    // Six seconds of a test pattern with a tone: room for three sentences.
    static QString talk() {
        return MediaFixtures::shared().make(
            "talk_6s.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30:duration=6", "-f", "lavfi", "-i",
                            "sine=frequency=300:duration=6", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                            "-shortest"});
    }
    EditorModel& tab() {
        EditorEnvironment env = environment(&speech);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        engines.push_back(lastEngine);
        clock.runDue();
        clock.advance(1);
        return *models.back();
    }
    // Runs the scenario and waits for its report (`wait` seconds of the clock at most).
    void runScenario(EditorModel& m, const QString& media, double wait = 5) {
        bool goOn = false;
        scenarios::captionsTest(context(m, {"--captions-test", media, picture}), media, picture, [&] { goOn = true; });
        EXPECT_TRUE(goOn);
        ASSERT_TRUE(settleUntil([&] { return m.project().captions.has_value(); })) << "never captioned";
        ASSERT_TRUE(passUntil([&] { return !lines.isEmpty(); }, wait, 0.05)) << "no report";
    }
    QStringList report() const { return lines.value(0).split('\n'); }

    ScriptedTranscripts speech;
    std::shared_ptr<MCPTools::ToolSet> tools = std::make_shared<MCPTools::ToolSet>(&speech);
    QString picture = temp.file("caption.png");
};

TEST_F(CaptionsScenarioTest, ThreeBlocksAreListedDrawnAndEditedThroughTheTool) {
    const QString media = talk();
    ASSERT_FALSE(media.isEmpty());
    speech.heard = kThreeSentences;
    EditorModel& m = tab();
    runScenario(m, media);
    ASSERT_EQ(lines.size(), 1) << "one write";
    const QStringList text = report();
    ASSERT_EQ(text.size(), 7) << lines[0].toStdString();
    EXPECT_EQ(text[0], "CAPTIONS clips=1 blocks=3 after 0s") << "the sound of the placed pair is captioned";
    const QRegularExpression blockLine(R"(^  (\d+\.\d\d)-(\d+\.\d\d)  (.*)$)");
    const QStringList words{"Hello there", "good morning", "see you"};
    for (int i = 0; i < 3; ++i) {
        const auto match = blockLine.match(text[1 + i]);
        ASSERT_TRUE(match.hasMatch()) << text[1 + i].toStdString();
        EXPECT_EQ(match.captured(3), words[i]);
    }
    EXPECT_EQ(text[4], "CAPTIONS edit via set_captions: ok");
    // The second block says the new words, the third is gone.
    ASSERT_TRUE(blockLine.match(text[5]).hasMatch());
    EXPECT_EQ(blockLine.match(text[5]).captured(3), "Hello there");
    EXPECT_EQ(blockLine.match(text[6]).captured(3), "We made Quillframe");
    EXPECT_EQ(blockLine.match(text[6]).captured(1), blockLine.match(text[2]).captured(1))
        << "the caption keeps its time";
    EXPECT_EQ(m.captionBlocks().size(), 2u);

    // The picture shows the second block's caption over the plain background.
    QImage shown(picture, "PNG");
    ASSERT_FALSE(shown.isNull()) << "no PNG written";
    EXPECT_EQ(shown.size(), QSize(1920, 1080));
    EXPECT_TRUE(isBackground(shown.pixel(5, 5)));
    EXPECT_GT(drawnPixels(shown), 200) << "no caption drawn";
    // The sample is the second word's middle: that word is lit.
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2) {
            const QRgb p = shown.pixel(x, y);
            if (qRed(p) > 240 && std::abs(qGreen(p) - 214) < 12 && qBlue(p) < 100) ++lit;
        }
    EXPECT_GT(lit, 100) << "no highlighted word";
    // Kept in the build folder's screenshots/ for a look.
    const QString shots = QCoreApplication::applicationDirPath() + "/../../screenshots";
    QDir().mkpath(shots);
    shown.save(shots + "/captions_scenario.png");
}

TEST_F(CaptionsScenarioTest, WithoutThePicturePathNothingHappens) {
    const QString media = talk();
    ASSERT_FALSE(media.isEmpty());
    speech.heard = kThreeSentences;
    EditorModel& m = tab();
    bool goOn = false;
    scenarios::captionsTest(context(m, {"--captions-test", media}), media, QString(), [&] { goOn = true; });
    EXPECT_TRUE(goOn);
    pass(5, 0.05);
    settleUntil([&] { return m.library().importCount() == 0; });
    EXPECT_TRUE(m.project().assets.empty()) << "nothing imported";
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(CaptionsScenarioTest, WithoutSpeechTheReportComesAfter120SecondsAlone) {
    const QString media = talk();
    ASSERT_FALSE(media.isEmpty());
    EditorModel& m = tab();
    runScenario(m, media, 125);
    EXPECT_EQ(lines, QStringList{"CAPTIONS clips=1 blocks=0 after 120s"});
    EXPECT_FALSE(QFile::exists(picture)) << "no block, no picture";
    EXPECT_EQ(m.project().clips.size(), 2u);
}

TEST_F(CaptionsScenarioTest, OneBlockIsListedAndDrawnButNotEdited) {
    const QString media = talk();
    ASSERT_FALSE(media.isEmpty());
    speech.heard = said({{0.5, 1.0, "Only"}, {1.0, 1.4, "this"}});
    EditorModel& m = tab();
    runScenario(m, media);
    const QStringList text = report();
    ASSERT_EQ(text.size(), 2) << lines.value(0).toStdString();
    EXPECT_EQ(text[0], "CAPTIONS clips=1 blocks=1 after 0s");
    EXPECT_TRUE(text[1].endsWith("  Only this"));
    EXPECT_TRUE(QFile::exists(picture));
    const std::size_t steps = m.history().undoStack().size();
    pass(2, 0.05);
    EXPECT_EQ(m.history().undoStack().size(), steps) << "no edit";
}

TEST(CaptionsPicture, TheSampleIsTheMiddleOfTheSecondWordElseOfTheBlock) {
    const CaptionBlock two = blockOf(1, 3, {{1, 1.5, "a"}, {2, 2.4, "b"}});
    EXPECT_DOUBLE_EQ(scenarios::captionSampleTime(two), 2.2);
    const CaptionBlock one = blockOf(1, 3, {{1, 1.5, "a"}});
    EXPECT_DOUBLE_EQ(scenarios::captionSampleTime(one), 2.0);
}

TEST(CaptionsPicture, ACaptionShowsOnlyWhenALayerHoldsTheSampleTime) {
    CaptionStyle plain;
    plain.highlight = false;
    // A single word: the caption at the block's middle.
    const CaptionBlock one = blockOf(1, 2, {{1, 1.5, "Hello"}});
    for (const CaptionStyle& style : {plain, CaptionStyle{}}) {
        const QImage drawn = scenarios::captionPicture(one, style);
        EXPECT_EQ(drawn.size(), QSize(1920, 1080));
        EXPECT_TRUE(isBackground(drawn.pixel(0, 0)));
        EXPECT_TRUE(isBackground(drawn.pixel(1919, 1079)));
        EXPECT_GT(drawnPixels(drawn), 100);
    }
    // The second word's middle lies past the block's end: no layer shows then.
    const CaptionBlock past = blockOf(0, 1, {{0, 0.5, "Too"}, {1.2, 1.6, "late"}});
    const QImage plainOnly = scenarios::captionPicture(past, plain);
    EXPECT_EQ(plainOnly.size(), QSize(1920, 1080));
    EXPECT_EQ(drawnPixels(plainOnly), 0);
}

}  // namespace
}  // namespace qf::test
