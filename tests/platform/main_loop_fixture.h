#pragma once

// Tests of what reaches the main loop: each test gets an application object
// (made here when none exists, gone after the test) and a way to run the loop
// until what it waits for has happened.

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "platform/core/c_numbers.h"

namespace qf {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_platform";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QCoreApplication>(argc, argv);
            qf::keepNumbersInCLocale();
        }
    }
    void TearDown() override { app_.reset(); }

    // Runs the main loop until `done` holds (false after a generous deadline).
    template <class F>
    static bool runUntil(F done) {
        QDeadlineTimer deadline(20'000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

private:
    std::unique_ptr<QCoreApplication> app_;
};

}  // namespace qf
