/*
 * Paints a level as a column of small cells. A signal from MeterState leads to refresh(), which
 * asks for a repaint; paintEvent then takes the current reading, has meterCells lay out the cells
 * and tones, and fills them in theme colours. The widget stores no reading, so each paint shows
 * what MeterState holds at that moment.
 */
#include "ui/viewer/level_meter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "app/theme.h"

namespace qf::viewer {

namespace {

// A cell of 2 in a pitch of 3 leaves a gap of 1 between cells.
constexpr double kCell = 2;
constexpr double kPitch = 3;
constexpr double kFloor = -60;

// The scale position of a level: 0 at the floor, `steps` at 0 dB.
double scalePosition(double dB, int steps) { return std::clamp((dB - kFloor) / -kFloor * steps, 0.0, double(steps)); }

QColor colorOf(MeterTone tone) {
    switch (tone) {
        case MeterTone::alert: return Theme::alert();
        case MeterTone::snap: return Theme::snap();
        // Qualified because the function being defined hides the outer one of the same name.
        case MeterTone::low: return qf::colorOf(Theme::palette().meterLow);
        case MeterTone::well: break;
    }
    return Theme::well();
}

}  // namespace

// The bounds belong to the calmer tone: exactly −3 is still `snap` and exactly −12 still `low`.
MeterTone litTone(double dB) {
    if (dB > -3) return MeterTone::alert;
    if (dB > -12) return MeterTone::snap;
    return MeterTone::low;
}

std::vector<MeterCell> meterCells(double width, double height, const MeterReading& reading) {
    // The added 1 is the gap the last cell does not need: a height of 59 holds 20 cells, not 19.
    // At least 4 are made, the clip cell and three levels.
    const int n = std::max(static_cast<int>(std::floor((height + 1) / kPitch)), 4);
    const int o = n - 1;
    // The stack stands on the bottom edge, so spare height is left at the top.
    const double y0 = height - (kPitch * n - 1);
    // NaN readings count as silence rather than lighting the column.
    const double level = std::isnan(reading.level) ? kFloor : reading.level;
    const double peak = std::isnan(reading.peak) ? kFloor : reading.peak;
    // Whole steps only: −30 dB on 19 level cells is 9.5, which lights 9.
    const int lit = static_cast<int>(std::floor(scalePosition(level, o)));
    const int pk = static_cast<int>(std::floor(scalePosition(peak, o)));
    std::vector<MeterCell> cells;
    cells.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const QRectF rect(0, y0 + kPitch * k, width, kCell);
        if (k == 0) {
            cells.push_back({rect, reading.clipped ? MeterTone::alert : MeterTone::well});
            continue;
        }
        // Counts level cells from the bottom, 1 to `o`. A peak that floors to 0 therefore matches
        // none.
        const int m = n - k;
        const bool on = m - 1 < lit || (m == pk && peak > -59.5);
        // The cell's own place sets its tone, not the level. With 19 cells the top one stands for
        // 0 dB and is `alert`, 16 to 18 are `snap`, and the rest `low`.
        const double stands = -60.0 * (1.0 - double(m) / o);
        cells.push_back({rect, on ? litTone(stands) : MeterTone::well});
    }
    return cells;
}

LevelMeter::LevelMeter(MeterState& meters, std::optional<Uuid> track, Side side, QWidget* parent)
    : QWidget(parent), meters_(meters), track_(track), side_(side) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto changed = [this] { refresh(); };
    // Each meter listens to the one signal for what it shows, so a change elsewhere does not
    // repaint it.
    if (track_) {
        connect(&meters_, &MeterState::tracksChanged, this, changed);
    } else if (side_ == Side::left) {
        connect(&meters_, &MeterState::masterLeftChanged, this, changed);
    } else if (side_ == Side::right) {
        connect(&meters_, &MeterState::masterRightChanged, this, changed);
    } else {
        connect(&meters_, &MeterState::masterChanged, this, changed);
    }
    refresh();
}

MeterReading LevelMeter::reading() const {
    if (track_) {
        auto it = meters_.tracks().find(*track_);
        // A track without an entry reads as silence.
        return it == meters_.tracks().end() ? MeterReading::silent() : it->second;
    }
    switch (side_) {
        case Side::left: return meters_.masterLeft();
        case Side::right: return meters_.masterRight();
        case Side::both: break;
    }
    return meters_.master();
}

void LevelMeter::refresh() {
    const QString help = reading().clipped ? tr("Clipping") : tr("Level");
    // This runs on every meter change, so the tooltip is set just when its text differs.
    if (toolTip() != help) setToolTip(help);
    update();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const MeterCell& cell : meterCells(width(), height(), reading())) p.fillRect(cell.rect, colorOf(cell.tone));
}

}  // namespace qf::viewer
