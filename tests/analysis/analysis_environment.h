#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

namespace qf::test {

// The app data folder every analysis test writes its caches to (fresh per run).
QString analysisDataDir();

// Processes events until the condition holds or the time-out passes; the
// time-out only ends a hang, so it leaves room for a busy machine.
template <class F>
bool processEventsUntil(F done, int timeoutMs = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace qf::test
