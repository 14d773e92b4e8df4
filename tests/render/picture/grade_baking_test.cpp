/*
 * Checks how a ColorGrade is baked into a 32-step colour cube and how cubes and look files are
 * cached. GradeBaker::cube returns nothing for a neutral or switched-off grade and otherwise a
 * table, which the tests read by grid index, index i standing for the input i / 31. Caches and the
 * count of file reads belong to a RenderContext, so a fresh one starts empty. Comparing the values
 * pointers tells a cached cube from one baked again; comparing what they point to tells whether
 * the numbers agree.
 */
#include <gtest/gtest.h>

#include <thread>

#include <QFile>

#include "model/white_balance.h"
#include "platform/core/json_coding.h"
#include "render/grade_baking.h"
#include "support/temp_dir.h"

using namespace qf;

namespace {

// The 32 is fixed here, so only cubes of that size may be passed. Red varies fastest, then green,
// then blue.
std::array<float, 4> entry(const image::ColorCube& c, int r, int g, int b) {
    const float* p = c.data() + 4 * (r + 32 * (g + 32 * b));
    return {p[0], p[1], p[2], p[3]};
}

// The sizes are checked first so the loop cannot read past the shorter array. A failed ASSERT
// leaves only this helper; the calling test goes on.
void expectIdentity(const image::ColorCube& c) {
    auto id = image::ColorCube::identity(32);
    ASSERT_EQ(c.values->size(), id.values->size());
    for (std::size_t i = 0; i < id.values->size(); ++i) ASSERT_NEAR((*c.values)[i], (*id.values)[i], 1e-6) << i;
}

// Red has to be the innermost loop, since a .cube file lists its rows with red changing fastest.
std::string identityCube2() {
    std::string s = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) s += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
    return s;
}

struct Baking : ::testing::Test {
    RenderContext context;  // fresh caches for every test
};

}  // namespace

// {2, 0} has length 2 and is cut to 1, giving red +0.22 and the other two −0.11; half way out
// gives half of that. The last point, about 0.76 long, lies inside the rim at no special angle.
TEST(WheelOffset, MagnitudeCapsAtTheRimAndSumsToZero) {
    auto o = wheelOffset({0, 0});
    EXPECT_EQ(o, (Rgb{0, 0, 0}));
    o = wheelOffset({2, 0});
    EXPECT_NEAR(o[0], 0.22, 1e-12);
    EXPECT_NEAR(o[1], -0.11, 1e-12);
    EXPECT_NEAR(o[2], -0.11, 1e-12);
    o = wheelOffset({0.5, 0});
    EXPECT_NEAR(o[0], 0.11, 1e-12);
    EXPECT_NEAR(o[1], -0.055, 1e-12);
    o = wheelOffset({-0.3, 0.7});
    EXPECT_NEAR(o[0] + o[1] + o[2], 0, 1e-12);
}

TEST_F(Baking, NothingForNoGradeNeutralOrOff) {
    EXPECT_FALSE(GradeBaker::cube(context, std::nullopt));
    EXPECT_FALSE(GradeBaker::cube(context, ColorGrade{}));
    ColorGrade off;
    off.exposure = 1;
    off.off = true;
    EXPECT_FALSE(GradeBaker::cube(context, off));
    ColorGrade intensityOnly;
    intensityOnly.lookIntensity = 0.3;  // no look: still neutral
    EXPECT_FALSE(GradeBaker::cube(context, intensityOnly));
}

TEST_F(Baking, ExposureOneDoublesAndClamps) {
    ColorGrade g;
    g.exposure = 1;
    auto cube = GradeBaker::cube(context, g);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->size, 32);
    EXPECT_EQ(cube->byteSize(), 524288u);
    // Doubling takes 10/31 to 20/31 and would take 20/31 to 40/31, which is cut to exactly 1. The
    // uneven entry (3, 7, 12) also catches swapped axes.
    auto e = entry(*cube, 10, 10, 10);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], 20.0 / 31.0, 1e-6);
    EXPECT_EQ(e[3], 1.0f);
    e = entry(*cube, 20, 20, 20);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e[i], 1.0f);
    e = entry(*cube, 3, 7, 12);
    EXPECT_NEAR(e[0], 6.0 / 31, 1e-6);
    EXPECT_NEAR(e[1], 14.0 / 31, 1e-6);
    EXPECT_NEAR(e[2], 24.0 / 31, 1e-6);
}

// A project file may hold numbers no slider gives. Past a point the picture no
// longer changes: a huge exposure makes every colour but black white, a huge
// contrast drives each channel to its end, and the picture stays what those
// limits make of it instead of turning black where the maths overflows.
TEST_F(Baking, NumbersFarBeyondTheSlidersBakeTheirLimits) {
    // A row holds the grade, the grid index and the expected colour. 2^1024 is already infinite in
    // a double, and zero times infinity is not a number, which is why channels at 0 are tried too.
    // Pure red at saturation −100 must end white: its brightness is far above 1 by then, and
    // cutting the channels to 1 before desaturating would leave a darker grey.
    const struct {
        const char* json;
        std::array<int, 3> at;
        std::array<float, 3> expected;
    } cases[] = {
        {R"({"exposure": 1100})", {10, 10, 10}, {1, 1, 1}},
        {R"({"exposure": 1100})", {5, 20, 9}, {1, 1, 1}},
        {R"({"exposure": 1100})", {31, 0, 0}, {1, 0, 0}},
        {R"({"exposure": 1100})", {0, 0, 0}, {0, 0, 0}},
        {R"({"exposure": 1024, "contrast": 50})", {3, 3, 3}, {1, 1, 1}},
        {R"({"exposure": 1100, "saturation": -100})", {31, 0, 0}, {1, 1, 1}},
        {R"({"exposure": 1e300, "shadowsLevel": 100})", {0, 0, 0}, {0.2f, 0.2f, 0.2f}},
        {R"({"exposure": 40, "contrast": 1e300})", {10, 10, 10}, {1, 1, 1}},
        {R"({"exposure": 40, "contrast": 1e300})", {0, 0, 0}, {0, 0, 0}},
        {R"({"exposure": -1e6})", {31, 31, 31}, {0, 0, 0}},
        {R"({"contrast": 1e300, "saturation": 1e300})", {31, 0, 0}, {1, 0, 0}},
        {R"({"contrast": -1e300})", {31, 31, 31}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto grade = json::fromJson<ColorGrade>(json::Json::parse(c.json));
        const auto cube = GradeBaker::cube(context, grade);
        ASSERT_TRUE(cube) << c.json;
        const auto e = entry(*cube, c.at[0], c.at[1], c.at[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(e[i], c.expected[i], 1e-5) << c.json << " at " << c.at[0] << "," << c.at[1] << "," << c.at[2]
                                                  << " channel " << i;
    }
}

TEST_F(Baking, ShadowsLevelLiftsBlackAndSparesWhite) {
    ColorGrade g;
    g.shadowsLevel = 100;
    auto cube = GradeBaker::cube(context, g);
    ASSERT_TRUE(cube);
    auto black = entry(*cube, 0, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(black[i], 0.2, 1e-6);
    auto white = entry(*cube, 31, 31, 31);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(white[i], 1.0f);
    // Levels beyond ±100 are clamped.
    ColorGrade more = g;
    more.shadowsLevel = 250;
    EXPECT_EQ(*GradeBaker::cube(context, more)->values, *cube->values);
}

TEST_F(Baking, MonoLookAndItsIntensity) {
    ColorGrade g;
    g.look = "Mono";
    auto cube = GradeBaker::cube(context, g);
    ASSERT_TRUE(cube);
    auto red = entry(*cube, 31, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(red[i], 0.1643, 5e-5);

    g.lookIntensity = 0;
    auto none = GradeBaker::cube(context, g);
    ASSERT_TRUE(none);  // a look is set, so not neutral
    expectIdentity(*none);

    // Intensity above 1 is cut to full strength, which gives the same cube as leaving it at its
    // default.
    g.lookIntensity = 1.7;
    EXPECT_EQ(*GradeBaker::cube(context, g)->values, *cube->values);
}

// A look that cannot be loaded still makes the grade non-neutral, so a cube comes back, but one
// that changes nothing.
TEST_F(Baking, MissingLookFileBakesTheIdentity) {
    ColorGrade g;
    g.look = "/nowhere/at/all.cube";
    EXPECT_FALSE(g.isNeutral());
    auto cube = GradeBaker::cube(context, g);
    ASSERT_TRUE(cube);
    expectIdentity(*cube);
}

TEST_F(Baking, WhiteBalanceOnlyWhenSet) {
    ColorGrade g;
    g.exposure = 0.0001;  // something to bake
    Rgb grey{0.5, 0.5, 0.5};
    GradeBaker::ResolvedLook none;
    Rgb plain = GradeBaker::gradeColor(g, none, grey);
    g.lightTint = 10;
    Rgb tinted = GradeBaker::gradeColor(g, none, grey);
    auto m = WhiteBalance::matrix(6500, 10);
    auto expected = WhiteBalance::applyKeepingWhite(m, {0.5, 0.5, 0.5});
    ColorGrade bare;
    bare.exposure = 0.0001;
    // Balancing the grey by hand and then grading with exposure alone must match grading with
    // lightTint set; 6500 takes the place of the unset kelvin.
    Rgb viaStep = GradeBaker::gradeColor(bare, none, {expected[0], expected[1], expected[2]});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(tinted[i], viaStep[i], 1e-12);
    EXPECT_NE(tinted, plain);
    // A warm light (3200 K) is corrected towards blue.
    ColorGrade warm;
    warm.kelvin = 3200;
    auto cube = GradeBaker::cube(context, warm);
    ASSERT_TRUE(cube);
    auto e = entry(*cube, 16, 16, 16);
    EXPECT_GT(e[2], e[0]);
}

TEST_F(Baking, CacheIsEmptiedPastTwoHundred) {
    // Emptying happens when a new grade finds more than 200 stored: the 201st still goes in beside
    // 200 others, the 202nd clears the lot and remains as the single entry.
    for (int i = 0; i < 202; ++i) {
        ColorGrade g;
        g.exposure = 0.001 * (i + 1);
        ASSERT_TRUE(GradeBaker::cube(context, g));
    }
    EXPECT_EQ(GradeBaker::cachedGrades(context), 1u);
    ColorGrade g;
    g.exposure = 0.202;
    auto a = GradeBaker::cube(context, g), b = GradeBaker::cube(context, g);
    EXPECT_EQ(a->values, b->values);  // served from the cache: same storage
}

TEST_F(Baking, EachRenderContextKeepsItsOwnCaches) {
    ColorGrade g;
    g.exposure = 0.5;
    auto a = GradeBaker::cube(context, g);
    {
        RenderContext other;
        EXPECT_EQ(GradeBaker::cachedGrades(other), 0u);
        auto b = GradeBaker::cube(other, g);
        EXPECT_EQ(GradeBaker::cachedGrades(other), 1u);
        // Here the storage is compared, on the next line the content: same grade, same numbers,
        // separate tables.
        EXPECT_NE(a->values, b->values);  // baked again, not shared
        EXPECT_EQ(*a, *b);
    }  // the other context's caches go with it
    EXPECT_EQ(GradeBaker::cachedGrades(context), 1u);
    EXPECT_EQ(GradeBaker::cube(context, g)->values, a->values);
}

TEST_F(Baking, CubeFileIsCachedUntilTheFileChanges) {
    qf::test::TempDir dir;
    QString path = dir.file("look.cube");
    qf::test::writeFile(path, QByteArray::fromStdString(identityCube2()));
    const std::size_t reads = GradeBaker::fileReads(context);
    auto first = GradeBaker::cubeFile(context, path.toStdString());
    auto second = GradeBaker::cubeFile(context, path.toStdString());
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GradeBaker::fileReads(context), reads + 1);

    // A changed file is read again, and grades that use it are baked again.
    ColorGrade g;
    g.look = path.toStdString();
    // Baked from the identity table and held while the file changes, to show below that a later
    // bake does not write into a cube already handed out.
    auto before = GradeBaker::cube(context, g);
    std::string inverted = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int gg = 0; gg < 2; ++gg)
            for (int r = 0; r < 2; ++r)
                inverted += std::to_string(1 - r) + " " + std::to_string(1 - gg) + " " + std::to_string(1 - b) + "\n";
    inverted += "# a longer file, so its stamp differs even within one clock tick\n";
    qf::test::writeFile(path, QByteArray::fromStdString(inverted));
    auto third = GradeBaker::cubeFile(context, path.toStdString());
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_NEAR(third->sample({0, 0, 0})[0], 1, 1e-9);
    // The grade itself is unchanged, so a cache that looked at the grade alone would still answer
    // 0 for black.
    auto after = GradeBaker::cube(context, g);
    EXPECT_NEAR(entry(*after, 0, 0, 0)[0], 1, 1e-6);
    EXPECT_NEAR(entry(*before, 0, 0, 0)[0], 0, 1e-6);

    // A file removed is no longer served from the cache.
    QFile::remove(path);
    EXPECT_FALSE(GradeBaker::cubeFile(context, path.toStdString()));
}

TEST_F(Baking, TableCacheStaysBounded) {
    qf::test::TempDir dir;
    std::size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        QString path = dir.file(QString("look%1.cube").arg(i));
        qf::test::writeFile(path, QByteArray::fromStdString(identityCube2()));
        ASSERT_TRUE(GradeBaker::cubeFile(context, path.toStdString()));
        // The peak is tracked after each load, since a cache that empties itself could be small
        // again by the end. Reaching 2 shows that more than the latest table is kept.
        most = std::max(most, GradeBaker::cachedTables(context));
    }
    EXPECT_GE(most, 2u);
    EXPECT_LE(most, 16u);
}

TEST_F(Baking, InvalidFileIsReadEachTime) {
    qf::test::TempDir dir;
    QString path = dir.file("bad.cube");
    // The header calls for 2 × 2 × 2 = 8 rows and there is one. A failure is not remembered, so
    // two calls cost two reads.
    qf::test::writeFile(path, "LUT_3D_SIZE 2\n0 0 0\n");
    const std::size_t reads = GradeBaker::fileReads(context);
    EXPECT_FALSE(GradeBaker::cubeFile(context, path.toStdString()));
    EXPECT_FALSE(GradeBaker::cubeFile(context, path.toStdString()));
    EXPECT_EQ(GradeBaker::fileReads(context), reads + 2);
}

TEST_F(Baking, SafeFromSeveralThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 30; ++i) {
                ColorGrade g;
                // Contrast runs over 0 to 6 plus the thread number, so the threads ask for many of
                // the same grades and meet in one cache, both baking and looking up.
                g.contrast = (i % 7) + t;
                g.look = "Film print";
                auto c = GradeBaker::cube(context, g);
                ASSERT_TRUE(c);
                ASSERT_TRUE(c->valid());
            }
        });
    // The threads use the fixture's context, so they must finish before the test ends; destroying
    // a std::thread that is still joinable would also terminate the program.
    for (auto& th : threads) th.join();
}

// The grade record and its coding belong to the model; these check what the
// renderer relies on: the written keys and the reading defaults.
TEST(GradeCoding, DefaultWritesThirteenKeysAndEmptyObjectReadsNeutral) {
    RenderContext context;
    auto json = json::toJson(ColorGrade{});
    // Counts the keys of an untouched grade; look, kelvin and lightTint are unset there and are
    // left out, not written as null.
    EXPECT_EQ(json.size(), 13u);
    EXPECT_FALSE(json.contains("look"));
    EXPECT_FALSE(json.contains("kelvin"));
    EXPECT_FALSE(json.contains("lightTint"));
    auto empty = json::fromJson<ColorGrade>(json::Json::object());
    EXPECT_EQ(empty, ColorGrade{});
    EXPECT_TRUE(empty.isNeutral());
    EXPECT_FALSE(GradeBaker::cube(context, empty));

    auto wheel = json::fromJson<ColorGrade>(json::Json::parse(R"({"shadows": {"x": 0.5, "y": 0}, "off": false})"));
    auto o = wheelOffset(wheel.shadows);
    EXPECT_NEAR(o[0], 0.11, 1e-12);
    // Half a point is an error, not a point with y 0, whereas null counts as absent and reads as
    // the centre.
    EXPECT_THROW(json::fromJson<ColorGrade>(json::Json::parse(R"({"shadows": {"x": 0.2}})")), json::CodingError);
    EXPECT_EQ(json::fromJson<ColorGrade>(json::Json::parse(R"({"shadows": null})")).shadows, (WheelPoint{0, 0}));
}
