// The level meter: its cells from known readings (count, positions, which
// are lit and in which tone), the reading each meter picks, the colours of
// each look, and the widget's painting and tooltip.

#include <QImage>
#include <gtest/gtest.h>

#include "ui/look/theme.h"
#include "playback/meter_state.h"
#include "ui/timeline/level_meter.h"

namespace qf::test {
namespace {

// Drops the rectangles and keeps the tones in cell order, top cell first, so a whole meter can be
// compared with a literal list in one expectation.
std::vector<MeterTone> tones(const std::vector<MeterCell>& cells) {
    std::vector<MeterTone> out;
    for (const MeterCell& c : cells) out.push_back(c.tone);
    return out;
}

// The meter's cells, from the worked example of a 120-point meter.
TEST(LevelMeterCells, LightFromTheBottomWithOnePeakCell) {
    // The 60 dB range is spread over 39 steps. The level gives 54 / 60 × 39 = 35.1, so 35 steps
    // light; the peak gives 58.5 / 60 × 39 = 38.03, so it lands on step 38. Step s is cell 40 − s.
    MeterReading reading{.level = -6, .peak = -1.5, .clipped = false};
    auto cells = meterCells(4, 120, reading);
    // Cells 2 points high at a pitch of 3 take 3n − 1 points, so 40 cells use 119 of the 120
    // points and the spare one is left at the top.
    ASSERT_EQ(cells.size(), 40u);
    EXPECT_DOUBLE_EQ(cells[0].rect.top(), 1);  // the stack starts 1 pt below the top
    EXPECT_DOUBLE_EQ(cells[39].rect.bottom(), 120);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_DOUBLE_EQ(cells[k].rect.height(), 2) << k;
        EXPECT_DOUBLE_EQ(cells[k].rect.width(), 4) << k;
        if (k > 0) {
            EXPECT_DOUBLE_EQ(cells[k].rect.top() - cells[k - 1].rect.top(), 3) << k;
        }
    }
    EXPECT_EQ(cells[0].tone, MeterTone::well);  // not clipped
    // Steps 1…35 lit (cells 39…5); step 35 (≈ −6.2 dB) in the snap colour.
    EXPECT_EQ(cells[5].tone, MeterTone::snap);
    EXPECT_EQ(cells[4].tone, MeterTone::well);
    EXPECT_EQ(cells[39].tone, MeterTone::low);
    // The held peak at −1.5 dB lights step 38 alone, in the alert colour.
    EXPECT_EQ(cells[2].tone, MeterTone::alert);
    // Step 39 above the peak and step 37 between the column and the peak both stay dark: the peak
    // is a single cell, not an extension of the column.
    EXPECT_EQ(cells[1].tone, MeterTone::well);
    EXPECT_EQ(cells[3].tone, MeterTone::well);
}

// Fractions of a step are dropped: on three steps −30 dB comes to 1.5 and lights step 1, and a
// peak at −1 dB comes to 2.95 and lights step 2. Readings above 0 dB stop at the top step. The
// clip cell follows the clipped flag alone, so it lights during silence and stays dark at an
// unclipped 0 dB.
TEST(LevelMeterCells, KnownReadings) {
    using T = MeterTone;
    const T W = T::well, L = T::low, A = T::alert;
    // An 11-point meter: n = 4 (clip cell and steps 3, 2, 1 standing for
    // 0, −20 and −40 dB).
    struct Case {
        const char* name;
        MeterReading reading;
        // Runs from the clip cell at the top down to step 1 at the bottom.
        std::vector<MeterTone> want;
    } cases[] = {
        {"silence", {-60, -60, false}, {W, W, W, W}},
        {"silence, clipped", {-60, -60, true}, {A, W, W, W}},
        {"full scale lights every level cell", {0, 0, false}, {W, A, L, L}},
        {"above full scale", {6, 6, true}, {A, A, L, L}},
        {"half way", {-30, -30, false}, {W, W, W, L}},
        {"peak cell alone above the column", {-60, -1, false}, {W, W, L, W}},
        {"peak at the floor's edge lights nothing", {-60, -59.5, false}, {W, W, W, W}},
        {"not a number reads as silence", {NAN, NAN, false}, {W, W, W, W}},
    };
    for (const Case& c : cases) EXPECT_EQ(tones(meterCells(6, 11, c.reading)), c.want) << c.name;
}

TEST(LevelMeterCells, PeakAtTheFloorNeverLightsOnATallMeter) {
    // 600 points: o = 199 steps, so p(−59.5) = 1.66 rounds down onto step 1.
    for (double peak : {-59.5, -59.9, -60.0}) {
        // The level stays at the floor, so a lit cell here could come from nothing but the peak.
        const auto cells = meterCells(6, 600, {.level = -60, .peak = peak, .clipped = false});
        for (const MeterCell& c : cells) EXPECT_EQ(c.tone, MeterTone::well) << peak;
    }
    // Just above −59.5 dB the peak does show: 0.6 / 60 × 199 = 1.99 drops to step 1, the bottom
    // cell.
    const auto cells = meterCells(6, 600, {.level = -60, .peak = -59.4, .clipped = false});
    EXPECT_EQ(cells.back().tone, MeterTone::low);
}

// The values sit on both sides of each limit. −3 dB itself is already snap and −12 dB itself is
// already low, so both limits belong to the quieter tone.
TEST(LevelMeterCells, TonesFollowEachCellsOwnStep) {
    struct Case {
        double dB;
        MeterTone tone;
    } cases[] = {{0, MeterTone::alert},  {-2.9, MeterTone::alert}, {-3, MeterTone::snap},
                 {-11.9, MeterTone::snap}, {-12, MeterTone::low},    {-60, MeterTone::low}};
    for (const Case& c : cases) EXPECT_EQ(litTone(c.dB), c.tone) << c.dB;
}

// Four cells take 4 × 3 − 1 = 11 points. A lower meter keeps them and stays anchored at its
// bottom, so the first cell starts above the widget, at −9 for a height of 2.
TEST(LevelMeterCells, ShortMetersKeepFourCellsAboveTheTop) {
    for (double h : {2.0, 6.0, 10.0}) {
        const auto cells = meterCells(4, h, MeterReading::silent());
        ASSERT_EQ(cells.size(), 4u) << h;
        EXPECT_DOUBLE_EQ(cells.back().rect.bottom(), h);
        EXPECT_DOUBLE_EQ(cells.front().rect.top(), h - 11);
    }
    // A fifth cell needs 5 × 3 − 1 = 14 points, exactly this height.
    EXPECT_EQ(meterCells(4, 14, MeterReading::silent()).size(), 5u);
}

TEST(LevelMeterReading, TrackMetersIgnoreTheSide) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    const MeterReading loud{.level = -3, .peak = -1, .clipped = true};
    const MeterReading master{.level = -10, .peak = -8, .clipped = false};
    const MeterReading left{.level = -20, .peak = -18, .clipped = false};
    const MeterReading right{.level = -30, .peak = -28, .clipped = false};
    // Track b has no entry on purpose: a track without a reading must show silence, not fall back
    // to the master.
    const std::map<Uuid, MeterReading> tracks{{a, loud}};
    using Side = LevelMeter::Side;
    for (Side side : {Side::both, Side::left, Side::right}) {
        EXPECT_EQ(meterReading(tracks, master, left, right, a, side), loud);
        EXPECT_EQ(meterReading(tracks, master, left, right, b, side), MeterReading::silent());
    }
    // Without a track id the side decides which of the three output readings is shown.
    EXPECT_EQ(meterReading(tracks, master, left, right, std::nullopt, Side::both), master);
    EXPECT_EQ(meterReading(tracks, master, left, right, std::nullopt, Side::left), left);
    EXPECT_EQ(meterReading(tracks, master, left, right, std::nullopt, Side::right), right);
}

TEST(LevelMeterLook, ColoursOfEachLook) {
    // The theme is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const AppTheme before = Theme::current();
    struct Case {
        AppTheme theme;
        QRgb low, well;
    } cases[] = {{AppTheme::dark, 0xD9D9D6, 0x262626},
                 {AppTheme::grey, 0xD9D9D6, 0x383838},
                 {AppTheme::amber, 0xE6D6BD, 0x352816},
                 {AppTheme::light, 0x8C8C87, 0xD5D5D1}};
    for (const Case& c : cases) {
        Theme::setCurrent(c.theme);
        // QColor::rgb() carries an opaque alpha in its top byte; the mask leaves the colour to
        // compare.
        EXPECT_EQ(meterColor(MeterTone::low).rgb() & 0xFFFFFF, c.low) << AppThemes::name(c.theme);
        EXPECT_EQ(meterColor(MeterTone::well).rgb() & 0xFFFFFF, c.well) << AppThemes::name(c.theme);
        EXPECT_EQ(meterColor(MeterTone::snap), QColor(242, 193, 78));
        EXPECT_EQ(meterColor(MeterTone::alert), QColor(255, 74, 28));
    }
    Theme::setCurrent(before);
}

TEST(LevelMeterWidget, UnknownTrackPaintsSilenceWithTheLevelTip) {
    const AppTheme before = Theme::current();
    Theme::setCurrent(AppTheme::dark);
    MeterState meters;
    // A fresh random id cannot match a track in the new meter state, which gives the unknown-track
    // case.
    LevelMeter meter(meters, Uuid::random(), LevelMeter::Side::right);
    meter.resize(6, 44);
    EXPECT_EQ(meter.reading(), MeterReading::silent());
    EXPECT_EQ(meter.toolTip(), "Level");
    // A transparent image, rendered without the DrawWindowBackground flag, leaves the gaps
    // untouched, so their alpha shows that the meter paints its cells and nothing between them.
    QImage shot(meter.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    meter.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // 15 cells filling the 44 points exactly: cells at y 0, 3, … 42.
    for (int y = 0; y < 44; y += 3) EXPECT_EQ(shot.pixelColor(3, y).rgb() & 0xFFFFFF, 0x262626u) << y;
    // The gaps stay clear.
    EXPECT_EQ(shot.pixelColor(3, 2).alpha(), 0);
    // Row 41 is the gap above the last cell, which covers rows 42 and 43.
    EXPECT_EQ(shot.pixelColor(3, 41).alpha(), 0);
    Theme::setCurrent(before);
}

}  // namespace
}  // namespace qf::test
