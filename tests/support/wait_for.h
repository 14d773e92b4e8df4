#pragma once

// Turns the event loop until `done` holds or the deadline passes: for tests
// that wait on work handed back from the worker pool through the main loop.

#include <chrono>
#include <thread>

#include <QCoreApplication>

namespace qf::test {

template <class F>
bool waitFor(F done, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qf::test
