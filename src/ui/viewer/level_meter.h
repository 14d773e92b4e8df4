#pragma once

// A thin vertical meter of 2-point cells: a clip cell on top and level cells
// lit from the bottom up to the level, one held-peak cell, and warning
// colours near full scale. Shows one track's reading or the program output.

#include <optional>
#include <vector>

#include <QRectF>
#include <QWidget>

#include "platform/core/uuid.h"
#include "playback/meter_state.h"

namespace qf::viewer {

// ---- pure cell layout ------------------------------------------------------------------

enum class MeterTone { well, low, snap, alert };

struct MeterCell {
    QRectF rect;
    MeterTone tone;
};

// The cells of a meter `width` × `height` points showing `reading`, top
// (clip cell) first.
std::vector<MeterCell> meterCells(double width, double height, const MeterReading& reading);
// The tone of a lit level cell standing for `dB`.
MeterTone litTone(double dB);

// ---- widget --------------------------------------------------------------------------------

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    enum class Side { both, left, right };

    LevelMeter(MeterState& meters, std::optional<Uuid> track, Side side, QWidget* parent = nullptr);

    // The reading shown now.
    MeterReading reading() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    MeterState& meters_;
    std::optional<Uuid> track_;
    Side side_;
};

}  // namespace qf::viewer
