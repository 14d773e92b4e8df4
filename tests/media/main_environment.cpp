// One QGuiApplication (offscreen) for every test: the store hands its
// background results to the main thread through Qt's event queue, and still
// pictures are read by Qt's image plugins.

#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/core/c_numbers.h"
#include "platform/core/worker_pool.h"
#include "source/gate/blocking_work.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_media";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QGuiApplication(argc, argv);
        qf::keepNumbersInCLocale();
    }
    // The application object is never deleted, so nothing else waits for the
    // shared workers (sound jobs, waveform reads) before the process exits.
    void TearDown() override {
        qf::backgroundWork().waitForIdle();
        qf::BlockingWork::queue().waitForIdle();
    }

private:
    QGuiApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
