// The grading checks of the picture family: the levels adjustment and its
// midtone handle, the ".cube" reader on the file variants met in practice,
// the grade's shadow and highlight levels with its off switch, and the
// film-print look against its reference colours.

#include <cmath>
#include <exception>
#include <functional>

#include <QDir>
#include <QFile>

#include "diagnostics/colour_tables.h"
#include "diagnostics/log.h"
#include "diagnostics/measures.h"
#include "diagnostics/picture_checks.h"
#include "diagnostics/picture_checks_parts.h"
#include "diagnostics/result_line.h"
#include "render/clip_effects.h"
#include "render/grade_baking.h"
#include "render/looks.h"
#include "render/lut_file.h"

namespace qf::diagnostics {

namespace {

// The gamma-2 lift of the grey 16/31: its square root.
constexpr double kLiftedGrey = 0.7184212081070996;

// Bad JSON syntax and a value the type refuses both end as nullopt, so a check reports a failed
// decode as a false field instead of letting the exception out.
template <class T>
std::optional<T> decoded(const std::string& text) {
    try {
        return json::fromJson<T>(json::Json::parse(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

LevelsAdjust levelsOf(double black, double white, std::optional<double> midtones) {
    return LevelsAdjust{.on = true, .black = black, .white = white, .midtones = midtones};
}

// Six independent parts feed one verdict: the baked table, the gamma-to-handle conversion, an old
// file, neutrality, dragging the handle, and the handle's end stops. Each has its own field, so a
// failing line tells which part broke.
void levelsMidtones(SelfTestRun& run) {
    RenderContext context;
    const LevelsAdjust a = levelsOf(0, 255, 2.0);
    std::vector<float> table;
    if (const auto cube = ClipEffects::adjustTable(context, std::nullopt, a); cube && cube->valid())
        table.assign(cube->data(), cube->data() + cube->values->size());
    // Entry (16, 16, 16) of the 32-point cube, red; the darkest and brightest entries' red.
    const double shown = table.size() > 67648 ? table[67648] : -1.0;
    // An entry is four floats with red varying fastest, so 67648 is 4 × (16 + 16 × 32 + 16 × 1024)
    // and 131068 is 4 × 32767, the last entry. The size test has to come before the direct reads.
    // When no valid cube came back the table is empty, shown stays -1 and the part fails.
    const bool lifted = std::abs(shown - kLiftedGrey) < 0.002 && table.size() > 131068 && table[0] < 0.001 &&
                        table[131068] > 0.999;

    // There and back: the handle position for gamma 0.6 between 20 and 220 has to convert to 0.6
    // again.
    const LevelsAdjust b = levelsOf(20, 220, 0.6);
    const auto back = b.midtonesAt(b.midPoint());
    const bool line = back && std::abs(*back - 0.6) < 0.001;

    // The text has no midtones key. It may decode to no value or to exactly 1.0; any other number
    // would change how an old project looks.
    const auto old = decoded<LevelsAdjust>(R"({"on":true,"black":10,"white":240})");
    const bool oldOK =
        old && (!old->midtones || (*old->midtones > 0.01 && std::min(*old->midtones, 9.99) == 1.0));

    // n and a share the full 0 to 255 range and differ only in midtones, so isNeutral has to look
    // at the gamma as well as at the two ends.
    const LevelsAdjust n = levelsOf(0, 255, std::nullopt);
    const bool neutral = n.isNeutral() && !a.isNeutral();

    // Without a gamma the handle rests at 127.5, the middle of the range. Position 128, half a
    // level away, has to give no value, so a handle put back at the centre leaves the adjustment
    // neutral.
    bool slider = std::abs(n.midPoint() - 127.5) < 0.01 && !n.midtonesAt(128);
    if (slider) {
        // Handle and gamma are tied by gamma = ln(position) / ln(0.5), with the position as a
        // fraction of the range: 64 / 255 is 0.251, which gives 1.994. Converting back has to land
        // on 64 again.
        const LevelsAdjust dragged = levelsOf(0, 255, n.midtonesAt(64));
        slider = std::abs(dragged.gamma() - 1.994) < 0.01 && std::abs(dragged.midPoint() - 64) < 0.01;
    }

    // Positions 0 and 255 lie outside the range 30 to 200. The handle has to stop two levels
    // inside each end, at 32 and 198.
    const LevelsAdjust r = levelsOf(30, 200, std::nullopt);
    const bool reach = std::abs(levelsOf(30, 200, r.midtonesAt(0)).midPoint() - 32) < 0.01 &&
                       std::abs(levelsOf(30, 200, r.midtonesAt(255)).midPoint() - 198) < 0.01;

    const bool ok = lifted && line && oldOK && neutral && slider && reach;
    SelfTest::log(ResultLine("LEVELS MIDTONES", ok)
                      .field("lifted", lifted)
                      .text(formatted(" (%.3f want %.3f)", shown, kLiftedGrey))
                      .field("line", line)
                      .field("old", oldOK)
                      .field("neutral", neutral)
                      .field("slider", slider)
                      .field("reach", reach)
                      .str());
    run.verdict.join(ok);
}

// A null table is how the reader refuses a text, so a refusal reads as false here.
bool sizeTwo(const std::shared_ptr<const CubeLUT>& table) { return table && table->size() == 2; }

void cubeFiles(SelfTestRun& run) {
    const QString folder = run.out("luts");
    QDir().mkpath(folder);  // a failure shows as latin=false
    const QString latinPath = folder + "/latin.cube";
    {
        // The inner scope matters: QFile closes and flushes when it ends, before fromFile opens
        // the same path below. Without the Text flag the bytes reach the disk unchanged.
        const std::string bytes = latin1Cube();
        QFile file(latinPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    const auto dji = CubeLUT::fromText(cameraMakerCube());
    const bool djiOK = sizeTwo(dji);
    const bool tabs = sizeTwo(CubeLUT::fromText(tabbedCube()));
    const bool latin = sizeTwo(CubeLUT::fromFile(latinPath.toStdString()));
    // Size 2 needs 2 × 2 × 2 = 8 rows and this text has one, so the reader has to return null.
    const bool broken = !CubeLUT::fromText("LUT_3D_SIZE 2\n0 0 0\n");
    bool identity = false;
    if (dji) {
        // The point lies between the table's corners and has three different values, so it tests
        // both interpolation and axis order: with red and blue swapped the error would be 0.5 + 0
        // + 0.5 = 1.
        const auto c = dji->sample({0.25, 0.5, 0.75});
        identity = std::abs(c[0] - 0.25) + std::abs(c[1] - 0.5) + std::abs(c[2] - 0.75) < 1e-6;
    }
    const bool ok = djiOK && tabs && latin && broken && identity;
    SelfTest::log(ResultLine("CUBE FILES", ok)
                      .field("dji", djiOK)
                      .field("tabs", tabs)
                      .field("latin", latin)
                      .field("broken", broken)
                      .field("identity", identity)
                      .str());
    run.verdict.join(ok);
}

void gradeLevels(SelfTestRun& run) {
    RenderContext context;
    // The text has neither level, and both have to read as 0.
    const auto old = decoded<ColorGrade>(R"({"exposure":0.5,"lookIntensity":1})");
    const bool opens = old && old->exposure == 0.5 && old->shadowsLevel == 0 && old->highlightsLevel == 0;

    const ColorGrade g0;
    ColorGrade g1 = g0;
    g1.shadowsLevel = 60;
    ColorGrade g2 = g0;
    g2.highlightsLevel = -60;
    ColorGrade g3 = g1;
    g3.off = true;

    // The first letter names the grade (l for g1, p for g2, n for the untouched g0), the second
    // the grey: d for 4, b for 28.
    const float ld = grey(context, g1, 4), nd = grey(context, g0, 4);
    const float lb = grey(context, g1, 28), nb = grey(context, g0, 28);
    const float pb = grey(context, g2, 28), pd = grey(context, g2, 4);

    const auto keptBack = roundTrip(g1);
    const bool kept = keptBack && keptBack->shadowsLevel == 60;

    // These steps run as a chain, each only while the earlier ones hold. A grade switched off
    // bakes nothing, yet is not neutral, because it still carries its settings.
    bool off = old && !old->off;
    off = off && !gradeBakes(context, g3);
    off = off && !g3.isNeutral();
    if (off) {
        const auto back = roundTrip(g3);
        off = back && back->off;
    }
    if (off) {
        // The same values switched on have to bake, which shows that the switch alone stopped g3.
        ColorGrade on = g3;
        on.off = false;
        off = gradeBakes(context, on);
    }

    // Each level has to move its own end of the scale more than the other, by over 0.01. If the
    // dark grey rises 0.08 and the bright one 0.02, 0.03 < 0.08 passes; a level that moves nothing
    // fails, as 0.01 < 0 is false.
    const float margin = 0.01f;
    const bool lifted = (lb - nb) + margin < (ld - nd);
    const bool pulled = (nd - pd) + margin < (nb - pb);

    const bool ok = opens && lifted && pulled && kept && off;
    SelfTest::log(ResultLine("GRADE LEVELS", ok)
                      .field("opens", opens)
                      .field("lifted", lifted)
                      .field("pulled", pulled)
                      .field("kept", kept)
                      .field("off", off)
                      .str());
    run.verdict.join(ok);
}

void filmPrint(SelfTestRun& run) {
    const double worst = filmPrintWorst();
    // The name is asked only of a colour function that holds.
    const bool ok = worst < 0.002 && BuiltInLook::named("Film print").has_value();
    SelfTest::log(std::string("FILM PRINT ") + (ok ? "OK" : "FAIL") + formatted(" worst=%.4f", worst));
    run.verdict.join(ok);
}

}  // namespace

// Red is the innermost loop because .cube rows run with red fastest. Each of the eight rows holds
// its own position, so the table returns its input.
std::string identityCubeBody() {
    std::string body;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) body += formatted("%d.0 %d.0 %d.0\n", r, g, b);
    return body;
}

std::string cameraMakerCube() { return "# Created by DJI\n# D-Log M to Rec.709\n\nLUT_3D_SIZE\t2\n" + identityCubeBody(); }

// Only the rows are rewritten, for example to "1.0\t0.0\t0.0 # row\r\n"; the header keeps plain
// line feeds, so the text mixes both line ends.
std::string tabbedCube() {
    std::string body;
    for (char c : identityCubeBody()) {
        if (c == ' ') body += '\t';
        else if (c == '\n') body += " # row\r\n";
        else body += c;
    }
    return "TITLE \"Tabs\"\nDOMAIN_MIN 0 0 0\nLUT_3D_SIZE 2\n" + body;
}

std::string latin1Cube() { return std::string("# \xA9 2019\n") + "LUT_3D_SIZE 2\n" + identityCubeBody(); }

double filmPrintWorst() {
    struct Reference {
        Rgb in, out;
    };
    static const Reference references[] = {
        {{0.8, 0.55, 0.42}, {0.8603, 0.6593, 0.5182}}, {{0.7, 0.1, 0.12}, {0.6969, 0.1364, 0.1386}},
        {{0.2, 0.5, 0.25}, {0.3269, 0.5724, 0.336}},    {{0.5, 0.5, 0.5}, {0.6021, 0.5987, 0.5938}},
        {{0.1, 0.12, 0.2}, {0.1167, 0.1203, 0.1584}},   {{0.95, 0.93, 0.9}, {0.935, 0.98, 0.9546}},
    };
    double worst = 0;
    for (const Reference& r : references) {
        const Rgb got = LookMath::filmPrint(r.in);
        for (int c = 0; c < 3; ++c) {
            // A colour that is not a number stays the worst, so it can never pass.
            const double error = std::abs(got[c] - r.out[c]);
            // std::max(worst, NaN) would return worst and lose the failure, since comparisons with
            // NaN are false. The sum is NaN as soon as either side is, and stays so to the end;
            // the caller's "worst < 0.002" is then false.
            worst = std::isnan(error) || std::isnan(worst) ? error + worst : std::max(worst, error);
        }
    }
    return worst;
}

void addGradingChecks(CheckTable& table) {
    table.add({"LEVELS MIDTONES", "LEVELS MIDTONES",
               "the levels table lifts midtones by the gamma; handle and gamma convert; old files open neutral", {},
               inOneTurn(levelsMidtones)});
    table.add({"CUBE FILES", "CUBE FILES",
               "the .cube reader takes a camera header, tabs with comments and CRLF, Latin-1; refuses a short table",
               {}, inOneTurn(cubeFiles)});
    table.add({"GRADE LEVELS", "GRADE LEVELS",
               "shadow and highlight levels move the right tones; old grades open; off bakes nothing", {},
               inOneTurn(gradeLevels)});
    table.add({"FILM PRINT", "FILM PRINT", "the film-print look meets its six reference colours and is offered", {},
               inOneTurn(filmPrint)});
}

}  // namespace qf::diagnostics
