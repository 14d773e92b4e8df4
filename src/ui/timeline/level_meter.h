#pragma once

// A thin vertical meter of 2-point cells: a clip cell on top and level cells
// lit from the bottom up to the level, one held-peak cell, and warning
// colours near full scale. Shows one track's reading (in the track headers)
// or one side of the program output (in the viewer's transport bar).

#include <map>
#include <optional>
#include <vector>

#include <QColor>
#include <QRectF>
#include <QWidget>

#include "platform/core/uuid.h"
#include "playback/meter_state.h"

namespace qf {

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
// The colour a tone is drawn in, in the look in force.
QColor meterColor(MeterTone tone);

// ---- widget --------------------------------------------------------------------------------

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    enum class Side { both, left, right };

    LevelMeter(MeterState& meters, std::optional<Uuid> track, Side side, QWidget* parent = nullptr);

    // The reading shown now.
    MeterReading reading() const;
    const std::optional<Uuid>& track() const { return track_; }
    Side side() const { return side_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    MeterState& meters_;
    std::optional<Uuid> track_;
    Side side_;
};

// The reading a meter shows: with a track, that track's (silent while it
// has none yet, whatever the side); without, the output's side.
MeterReading meterReading(const std::map<Uuid, MeterReading>& tracks, const MeterReading& master,
                          const MeterReading& left, const MeterReading& right, const std::optional<Uuid>& track,
                          LevelMeter::Side side);

}  // namespace qf
