#pragma once

// The file scenarios (import, captions, hand-off) on a tab with a manual
// clock and the real media store: real files made with ffmpeg, lines recorded
// with the clock time they were written at, and helpers that let the media
// store's workers report back while the clock stands or moves.

#include <functional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "chain_fixture.h"

namespace qf::test {

class ScenarioMediaFixture : public ChainFixture {
protected:
    // A context whose lines also note the clock time they were written at.
    scenarios::ContextPtr context(EditorModel& model, const QStringList& arguments) {
        auto c = contextFor(model, arguments);
        c->line = [this](const QString& text) {
            lines << text;
            lineTimes.push_back(clock.mediaTime());
        };
        return c;
    }
    // Lets workers report back without moving the clock, until `enough` or
    // a minute of real time.
    bool settleUntil(const std::function<bool()>& enough) {
        QDeadlineTimer deadline(60'000);
        while (!enough() && !deadline.hasExpired()) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        return enough();
    }
    // Moves the clock `seconds` in steps of `step`, letting workers report
    // back between the steps.
    void pass(double seconds, double step = 0.01) {
        for (double gone = 0; gone < seconds - 1e-9; gone += step) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            clock.advance(step);
        }
    }
    // Moves the clock in steps until `enough`, at most `seconds`.
    bool passUntil(const std::function<bool()>& enough, double seconds, double step = 0.01) {
        QDeadlineTimer deadline(120'000);
        for (double gone = 0; !enough() && gone < seconds && !deadline.hasExpired(); gone += step) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(200);
            clock.advance(step);
        }
        return enough();
    }

    std::vector<double> lineTimes;
};

}  // namespace qf::test
