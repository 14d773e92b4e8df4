/*
 * Checks the two halves of CaptionRenderer: layers() turns timed blocks into spans with a lit
 * word, and image() draws words as a picture placed inside an output frame. The picture's y counts
 * from the bottom of the frame, while the style's y runs from 0 at the top to 1 at the bottom.
 * Picture tests get a fresh RenderContext each, so that the cache counts start from zero.
 */
#include <gtest/gtest.h>

#include "golden.h"
#include "render/caption_image.h"

using namespace qf;

namespace {

// A word has no end: it stays lit until the next later start in its block, or until the block
// ends. layers() accepts these local types, so the member names here must be the ones it reads.
struct Word {
    double start;
    std::string text;
};
struct Block {
    double start, end;
    std::vector<Word> words;
};

struct Captions : ::testing::Test {
    RenderContext context;  // fresh caches for every test
};

}  // namespace

TEST(CaptionLayers, HighlightingMakesOneLayerPerSpokenWord) {
    CaptionStyle style;
    std::vector<Block> blocks{{0, 2, {{0.1, "Hello"}}},
                              {2, 5, {{2.2, "one"}, {2.8, "two"}, {2.8, "three"}, {3.5, "four"}}}};
    // The second block has four words but gives three layers: 2 to 2.8 with word 0 lit, 2.8 to 3.5
    // with word 2, and 3.5 to 5 with word 3. Word 1 shares its start with word 2 and is passed
    // over.
    auto layers = CaptionRenderer::layers(blocks, style);
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].start, 0);
    EXPECT_EQ(layers[0].end, 2);
    EXPECT_EQ(layers[0].lit, 0);
    // The first word begins at the block's start; "two" has no time of its own.
    EXPECT_EQ(layers[1].start, 2);
    EXPECT_EQ(layers[1].end, 2.8);
    EXPECT_EQ(layers[1].lit, 0);
    EXPECT_EQ(layers[2].lit, 2);
    EXPECT_EQ(layers[2].end, 3.5);
    EXPECT_EQ(layers[3].lit, 3);
    EXPECT_EQ(layers[3].end, 5);
    // A layer carries all the words of its block, not just those spoken so far.
    EXPECT_EQ(layers[3].words.size(), 4u);

    style.highlight = false;
    auto plain = CaptionRenderer::layers(blocks, style);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_FALSE(plain[1].lit);
    EXPECT_EQ(plain[1].start, 2);
    EXPECT_EQ(plain[1].end, 5);
}

TEST_F(Captions, NothingForNoWordsOrNoArea) {
    EXPECT_FALSE(CaptionRenderer::image(context, {}, std::nullopt, CaptionStyle{}, {1920, 1080}));
    EXPECT_FALSE(CaptionRenderer::image(context, {"hi"}, std::nullopt, CaptionStyle{}, {0, 1080}));
    // Calls that give no picture leave no cache entry either.
    EXPECT_EQ(CaptionRenderer::cachedCount(context), 0u);
}

TEST_F(Captions, SizedByTheShorterSide) {
    std::vector<std::string> words{"Size", "check"};
    CaptionStyle style;
    auto landscape = CaptionRenderer::image(context, words, 0, style, {1920, 1080});
    // Both frames have a shorter side of 1080, so the text comes out equally large. The next one
    // has 2160, hence the factor 2 below; the tolerance allows for rounding to whole pixels.
    auto portrait = CaptionRenderer::image(context, words, 0, style, {1080, 1920});
    auto uhd = CaptionRenderer::image(context, words, 0, style, {3840, 2160});
    ASSERT_TRUE(landscape && portrait && uhd);
    EXPECT_EQ(portrait->frame.height(), landscape->frame.height());
    EXPECT_EQ(portrait->frame.width(), landscape->frame.width());
    EXPECT_NEAR(double(uhd->frame.height()) / landscape->frame.height(), 2, 0.04);
    EXPECT_NEAR(double(uhd->frame.width()) / landscape->frame.width(), 2, 0.04);
    // Centred across, centre at 78 % of the height from the top.
    EXPECT_NEAR(landscape->x + landscape->frame.width() / 2.0, 960, 1);
    EXPECT_NEAR(1080 - (landscape->y + landscape->frame.height() / 2.0), 0.78 * 1080, 1);
    // Landscape and portrait pictures are equal in size yet cached apart, because the output size
    // differs.
    EXPECT_EQ(CaptionRenderer::cachedCount(context), 3u);
}

TEST_F(Captions, StaysInsideTheFrameAndWraps) {
    CaptionStyle style;
    style.y = 0;
    auto top = CaptionRenderer::image(context, {"Top"}, std::nullopt, style, {1920, 1080});
    ASSERT_TRUE(top);
    // Centred on the frame's top edge, half the picture would stick out; it is moved in until the
    // edges touch.
    EXPECT_EQ(top->y + top->frame.height(), 1080);
    style.y = 1;
    auto bottom = CaptionRenderer::image(context, {"Bottom"}, std::nullopt, style, {1920, 1080});
    EXPECT_EQ(bottom->y, 0);

    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("wrapping");
    auto one = CaptionRenderer::image(context, {"wrapping"}, std::nullopt, CaptionStyle{}, {1920, 1080});
    auto wrapped = CaptionRenderer::image(context, many, std::nullopt, CaptionStyle{}, {1920, 1080});
    ASSERT_TRUE(one && wrapped);
    // 40 is the margin on both sides, 2 * ceil(64 * 0.3) = 2 * 20. Without it the height of a
    // single line remains, and thirty words must take more than three of those.
    EXPECT_GT(wrapped->frame.height(), 3 * (one->frame.height() - 40));
    // Lines may fill 86 % of the width: 1651.2 plus the margins of 40 and one pixel for rounding
    // gives 1692.2.
    EXPECT_LE(wrapped->frame.width(), 0.86 * 1920 + 2 * std::ceil(64 * 0.3) + 1);

    style.size = 40000;
    EXPECT_FALSE(CaptionRenderer::image(context, {"Huge"}, std::nullopt, style, {1920, 1080}));
}

TEST_F(Captions, AWordWiderThanTheFrameIsBrokenOntoLinesNotCutOff) {
    // Names, links and words run together by the recogniser's fixes can be
    // wider than the frame on their own; the picture must still fit inside.
    struct Case {
        const char* what;
        std::vector<std::string> words;
        QSizeF output;
        double size;
    };
    const std::string welsh = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
    const std::vector<Case> cases{
        {"one long word", {welsh}, {640, 360}, 64},
        {"a long word among short ones", {"we", "visited", welsh, "today"}, {640, 360}, 64},
        {"a link on a portrait frame", {"see", "https://example.com/a/very/long/path/to/somewhere"}, {360, 640}, 64},
        {"accented word on a small frame", {"Wiederaufbaubemühungsgesellschaftsvertretung"}, {320, 180}, 90},
    };
    for (const auto& c : cases) {
        auto p = CaptionRenderer::image(context, c.words, std::nullopt, CaptionStyle{.size = c.size}, c.output);
        ASSERT_TRUE(p) << c.what;
        // The size is meant for a shorter side of 1080 and scales with it. For 640x360 at size 64
        // that is 21.33, times 0.3 is 6.4, so the margin is 7 and the width limit 565.4.
        const double margin = std::ceil(std::min(c.output.width(), c.output.height()) * c.size / 1080 * 0.3);
        EXPECT_LE(p->frame.width(), 0.86 * c.output.width() + 2 * margin + 1) << c.what;
        EXPECT_GE(p->x, 0) << c.what;
        EXPECT_LE(p->x + p->frame.width(), c.output.width()) << c.what;
    }
}

TEST_F(Captions, MatchesTheReferencePicture) {
    CaptionStyle style;
    style.size = 64;
    auto p = CaptionRenderer::image(context, {"Captions", "burn", "in", "nicely"}, 1, style, {640, 360});
    ASSERT_TRUE(p);
    qf::test::expectMatchesGolden(*p, "caption.png");
}

// A caption in Hebrew reads from the right, Latin words and all: the spoken
// word lights up where it stands in that order.
TEST_F(Captions, RightToLeftCaptionsLightTheWordWhereItReads) {
    const std::vector<std::string> words{"שלום", "עולם", "with", "Latin"};
    CaptionStyle style;
    style.outline = false;
    // The lit word's middle across the picture, as a fraction of its width.
    auto litAt = [&](int lit) {
        // `lit` counts words in the order they are given, not from left to right in the picture.
        auto p = CaptionRenderer::image(context, words, lit, style, {1920, 1080});
        EXPECT_TRUE(p);
        // ASSERT_TRUE returns no value and so cannot be used in a lambda that returns a double.
        if (!p) return -1.0;
        const QImage img = qf::test::toImage(*p).convertToFormat(QImage::Format_ARGB32);
        double sum = 0, n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The alpha test below drops faint edge pixels, so the mean is taken over the
                // solid part of the word.
                const QColor c = QColor::fromRgba(img.pixel(x, y));
                // The highlight is yellow: much less blue than red.
                if (c.alpha() > 128 && c.red() > 200 && c.blue() < 120) sum += x, n += 1;
            }
        // -1 means that no lit pixel was found. It would pass a "less than" check, which is why
        // word 2 is also required to be at least 0.
        return n > 0 ? sum / n / img.width() : -1.0;
    };
    EXPECT_GT(litAt(0), 0.6);
    EXPECT_GT(litAt(1), 0.45);
    EXPECT_LT(litAt(1), litAt(0));
    // The Latin pair keeps its own order inside the line, on its left.
    EXPECT_GE(litAt(2), 0);
    EXPECT_LT(litAt(2), litAt(3));
    // Together the checks give the order from left to right as words 2, 3, 1, 0.
    EXPECT_LT(litAt(3), litAt(1));
}
