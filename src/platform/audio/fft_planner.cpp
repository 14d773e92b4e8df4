/*
 * Hands out one mutex for the whole program, made on first use.
 */
#include "platform/audio/fft_planner.h"

namespace qf {

std::mutex& fftPlannerLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace qf
