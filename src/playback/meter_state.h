#pragma once

// The level meters: per-track and master readings with peak hold and release.

#include <map>

#include <QObject>

#include "platform/core/uuid.h"

namespace qf {

struct Project;
class MediaStore;

class MeterState : public QObject {
    Q_OBJECT
public:
    MeterState() = default;

    // Recomputes the readings for `time` from the waveforms of the clips under
    // it. `quickRelease` has no effect.
    virtual void update(const Project& project, MediaStore& media, double time, bool playing, bool quickRelease);

    // Last readings in dB, by audio track id, and the master.
    const std::map<Uuid, double>& levels() const { return levels_; }
    double master() const { return master_; }
    double lastTime() const { return lastTime_; }

signals:
    void changed();

protected:
    std::map<Uuid, double> levels_;
    double master_ = -120;
    double lastTime_ = 0;
};

}  // namespace qf
