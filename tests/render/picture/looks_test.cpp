/*
 * Pins the colour maths of the built-in looks to fixed numbers. One group of tests looks recipes
 * up by name and checks their settings, another feeds single colours straight into the LookMath
 * functions, and the last runs a recipe from lookup to final colour. The tests share no state,
 * only a helper that compares colours channel by channel within a tolerance.
 */
#include <gtest/gtest.h>

#include "render/looks.h"

using namespace qf;

namespace {

void expectNear(const Rgb& got, const Rgb& want, double tol) {
    // EXPECT rather than ASSERT lets the loop go on after a miss, so one run reports every channel
    // that is off.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "channel " << i;
}

}  // namespace

TEST(BuiltInLook, OffersEightLooksInMenuOrderAndFindsTheRetiredOne) {
    const auto& all = BuiltInLook::all();
    std::vector<std::string_view> names;
    for (const auto& e : all) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"Warm film", "Golden hour", "Film print", "Teal and orange",
                                                    "Pastel", "Bleach bypass", "Mono", "Cool night"}));
    // "Faded" is absent from the menu list above, yet lookup by name must still find it.
    auto faded = BuiltInLook::named("Faded");
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->contrast, -18);
    EXPECT_EQ(faded->saturation, -20);
    EXPECT_EQ(faded->fade, 0.07);
}

TEST(BuiltInLook, NamesMatchExactly) {
    auto mono = BuiltInLook::named("Mono");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->contrast, 14);
    EXPECT_EQ(mono->saturation, -100);
    EXPECT_FALSE(BuiltInLook::named("mono"));
    EXPECT_FALSE(BuiltInLook::named("Mono "));
    EXPECT_FALSE(BuiltInLook::named(""));
}

TEST(LookMath, FilmPrintMatchesItsReferenceColours) {
    struct Case {
        Rgb in, out;
    };
    const Case cases[] = {
        {{0.8, 0.55, 0.42}, {0.8603, 0.6593, 0.5182}}, {{0.7, 0.1, 0.12}, {0.6969, 0.1364, 0.1386}},
        {{0.2, 0.5, 0.25}, {0.3269, 0.5724, 0.336}},   {{0.5, 0.5, 0.5}, {0.6021, 0.5987, 0.5938}},
        {{0.1, 0.12, 0.2}, {0.1167, 0.1203, 0.1584}},  {{0.95, 0.93, 0.9}, {0.935, 0.98, 0.9546}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << "," << c.in[2]);
        expectNear(LookMath::filmPrint(c.in), c.out, 0.002);
    }
    // Black prints at 0.035, not at 0.
    expectNear(LookMath::filmPrint({0, 0, 0}), {0.035, 0.035, 0.035}, 1e-9);
}

TEST(LookMath, BleachBypassGoldenHourAndPastelEndPoints) {
    // The three results fit a shift of -0.01 in red and +0.008 in blue, held to 0…1: black keeps
    // red at 0 and white keeps blue at 1.
    expectNear(LookMath::bleachBypass({0.5, 0.5, 0.5}), {0.49, 0.5, 0.508}, 1e-9);
    expectNear(LookMath::bleachBypass({0, 0, 0}), {0, 0, 0.008}, 1e-9);
    expectNear(LookMath::bleachBypass({1, 1, 1}), {0.99, 1, 1}, 1e-9);
    // A tolerance of 5e-5 is half a unit in the fourth decimal, the precision of the expected
    // values.
    expectNear(LookMath::goldenHour({0, 0, 0}), {0, 0, 0.0275}, 5e-5);
    expectNear(LookMath::goldenHour({1, 1, 1}), {1, 1, 0.9441}, 5e-5);
    expectNear(LookMath::pastel({1, 1, 1}), {1, 1, 1}, 1e-9);
    expectNear(LookMath::pastel({0, 0, 0}), {0.1594, 0.1415, 0.1713}, 5e-5);
}

TEST(LookMath, HueBandNeverMovesGrey) {
    for (double v : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        expectNear(LookMath::hueBand({v, v, v}, 0, 60, 40, 2, 2), {v, v, v}, 1e-12);
        expectNear(LookMath::hueBand({v, v, v}, 356, 20, 0, 1.0324, 1.0304), {v, v, v}, 1e-12);
    }
}

TEST(LookMath, HsvRoundTrips) {
    // Red, green and blue each lead once. The fourth colour has red leading with blue above green,
    // so its hue must wrap: 60 * (0.1 - 0.8) / 0.8 = -52.5, or 307.5 degrees. The last ties red
    // with green.
    for (Rgb c : {Rgb{0.8, 0.2, 0.1}, Rgb{0.1, 0.7, 0.3}, Rgb{0.2, 0.3, 0.9}, Rgb{0.9, 0.1, 0.8}, Rgb{0.5, 0.5, 0.1}})
        expectNear(LookMath::fromHSV(LookMath::toHSV(c)), c, 1e-12);
    Rgb hsv = LookMath::toHSV({1, 0, 0});
    EXPECT_DOUBLE_EQ(hsv[0], 0);
    EXPECT_DOUBLE_EQ(LookMath::toHSV({0, 0, 1})[0], 240);
}

TEST(GradeRecipe, ToneStepOfMonoIsGreyAndNeutralRecipeIsIdentity) {
    GradeRecipe neutral;
    expectNear(neutral.toneStep({0.3, 0.6, 0.9}), {0.3, 0.6, 0.9}, 1e-12);
    auto mono = *BuiltInLook::named("Mono");
    Rgb out = mono.apply({1, 0, 0});
    EXPECT_NEAR(out[0], out[1], 1e-12);
    EXPECT_NEAR(out[1], out[2], 1e-12);
    // Pure red: contrast 14 around 0.5 of (1, 0, 0), then fully desaturated.
    EXPECT_NEAR(out[0], 0.1643, 5e-5);
}
