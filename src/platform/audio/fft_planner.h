#pragma once

#include <mutex>

namespace qf {

// FFTW's planner keeps global state and is not thread-safe, while executing a
// finished plan is. Every plan of the program, made or destroyed, is made
// under this one lock, whichever library makes it.
std::mutex& fftPlannerLock();

}  // namespace qf
