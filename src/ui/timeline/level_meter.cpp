/*
 * Turns a level reading into a column of coloured cells and paints it. The widget keeps no reading
 * of its own: a change signal from the shared MeterState calls refresh(), which schedules a
 * repaint, and paintEvent() then fetches the reading again, lays it out with meterCells() and
 * fills each cell. Layout, tone and choice of reading are free functions that need no widget.
 */
#include "ui/timeline/level_meter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/look/theme.h"

namespace qf {

namespace {

constexpr double kCell = 2;
// A cell and the one-point gap after it, so n cells take 3n − 1 points: the last has no gap.
constexpr double kPitch = 3;
constexpr double kFloor = -60;

// The scale position of a level: 0 at the floor, `steps` at 0 dB.
double scalePosition(double dB, int steps) { return std::clamp((dB - kFloor) / -kFloor * steps, 0.0, double(steps)); }

}  // namespace

QColor meterColor(MeterTone tone) {
    switch (tone) {
        case MeterTone::alert: return Theme::alert();
        case MeterTone::snap: return Theme::snap();
        case MeterTone::low: return colorOf(Theme::palette().meterLow);
        case MeterTone::well: break;
    }
    return Theme::well();
}

// The bounds are strict: exactly −3 dB is still snap and exactly −12 dB is still low.
MeterTone litTone(double dB) {
    if (dB > -3) return MeterTone::alert;
    if (dB > -12) return MeterTone::snap;
    return MeterTone::low;
}

std::vector<MeterCell> meterCells(double width, double height, const MeterReading& reading) {
    // A height of 30 gives floor(31 / 3) = 10 cells, the first at y = 1 and the last ending at 30.
    // Below 11 points four cells are kept all the same, so y0 turns negative and the column starts
    // above the widget.
    const int n = std::max(static_cast<int>(std::floor((height + 1) / kPitch)), 4);
    const int o = n - 1;
    const double y0 = height - (kPitch * n - 1);
    // NaN readings count as silence rather than lighting the column.
    const double level = std::isnan(reading.level) ? kFloor : reading.level;
    const double peak = std::isnan(reading.peak) ? kFloor : reading.peak;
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
        const int m = n - k;
        // m counts from 1 at the bottom. With 9 level cells, −30 dB gives lit = 4 and lights m = 1
        // to 4; a held peak of −10 dB gives pk = 7 and lights m = 7 as well.
        const bool on = m - 1 < lit || (m == pk && peak > -59.5);
        const double stands = -60.0 * (1.0 - double(m) / o);
        cells.push_back({rect, on ? litTone(stands) : MeterTone::well});
    }
    return cells;
}

LevelMeter::LevelMeter(MeterState& meters, std::optional<Uuid> track, Side side, QWidget* parent)
    : QWidget(parent), meters_(meters), track_(track), side_(side) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto changed = [this] { refresh(); };
    // A track takes precedence over the side, and only the signal that matches the chosen reading
    // is connected.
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

MeterReading meterReading(const std::map<Uuid, MeterReading>& tracks, const MeterReading& master,
                          const MeterReading& left, const MeterReading& right, const std::optional<Uuid>& track,
                          LevelMeter::Side side) {
    if (track) {
        auto it = tracks.find(*track);
        return it == tracks.end() ? MeterReading::silent() : it->second;
    }
    switch (side) {
        case LevelMeter::Side::left: return left;
        case LevelMeter::Side::right: return right;
        case LevelMeter::Side::both: break;
    }
    return master;
}

MeterReading LevelMeter::reading() const {
    return meterReading(meters_.tracks(), meters_.master(), meters_.masterLeft(), meters_.masterRight(), track_,
                        side_);
}

void LevelMeter::refresh() {
    const QString help = reading().clipped ? tr("Clipping") : tr("Level");
    if (toolTip() != help) setToolTip(help);
    update();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const MeterCell& cell : meterCells(width(), height(), reading())) p.fillRect(cell.rect, meterColor(cell.tone));
}

}  // namespace qf
