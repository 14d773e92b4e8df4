#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/core/c_numbers.h"

namespace qf::test {

// One application object for the tests that deliver results through the
// event loop.
inline QCoreApplication& testApp() {
    static int argc = 1;
    static char name[] = "test_playback_gate";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    qf::keepNumbersInCLocale();
    return *app;
}

// Processes events until the condition holds or the time-out passes; the
// time-out only ends a hang, so it leaves room for a busy machine.
template <class F>
bool processEventsUntil(F done, int timeoutMs = 120000) {
    testApp();
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace qf::test
