#pragma once

// The level meters of one editor tab: a reading per audio track and three for
// the mix, from the cached waveform peaks of the audio clips under the
// playhead (no sound is read), weighted by clip gain, fade, track gain, mute
// and solo, with a 4 dB-per-update release, a peak held for 0.5 s that then
// falls 2 dB per update, and a clip mark at −0.1 dB.

#include <functional>
#include <map>

#include <QObject>

#include "platform/core/uuid.h"

namespace qf {

struct Project;
class MediaStore;

// One meter value: level and held peak in dB, −60 being silence.
struct MeterReading {
    double level = -60;
    double peak = -60;
    bool clipped = false;
    static MeterReading silent() { return {}; }
    friend bool operator==(const MeterReading&, const MeterReading&) = default;
};

// dB of a linear peak, floored at −60 (0 and below are −60).
double meterDB(double linear);
// A linear gain from dB: 0 at or below −59.5 dB.
double meterGain(double dB);

class MeterState : public QObject {
    Q_OBJECT
public:
    static constexpr double kFloor = -60;
    static constexpr double kSilentGainDB = -59.5;
    static constexpr double kRelease = 4.0;
    static constexpr double kPeakHold = 0.5;
    static constexpr double kPeakFall = 2.0;
    static constexpr double kClipDB = -0.1;
    static constexpr double kWindow = 0.03;       // seconds of timeline a reading covers
    static constexpr double kPublishStep = 0.2;   // smaller changes are not published on their own

    MeterState() = default;

    // Recomputes the readings at `time` (timeline seconds); `playing` is true
    // while the viewer plays or scrubs with sound. `quickRelease` changes
    // nothing. Main thread, on every display refresh.
    virtual void update(const Project& project, MediaStore& media, double time, bool playing, bool quickRelease);

    const std::map<Uuid, MeterReading>& tracks() const { return tracks_; }
    const MeterReading& master() const { return master_; }
    const MeterReading& masterLeft() const { return masterLeft_; }
    const MeterReading& masterRight() const { return masterRight_; }
    // The time of the last update.
    double lastTime() const { return lastTime_; }

    // The clock of peak holds, in seconds (tests step it).
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

signals:
    // Published in this order within one update, each only when it changed.
    void masterLeftChanged();
    void masterRightChanged();
    void tracksChanged();
    void masterChanged();

private:
    MeterReading step(const MeterReading& previous, double x, double& hold, double now) const;

    std::map<Uuid, MeterReading> tracks_;
    MeterReading master_, masterLeft_, masterRight_;
    double release_ = kRelease;
    double peakHold_ = kPeakHold;
    double peakFall_ = kPeakFall;
    std::map<Uuid, double> holdUntil_;
    double masterHold_ = 0, leftHold_ = 0, rightHold_ = 0;
    bool idleZeroed_ = true;
    bool stopped_ = false;
    double lastTime_ = 0;
    std::function<double()> clock_;
};

}  // namespace qf
