// One QCoreApplication for every test: the transcript store posts its
// results to the main thread through Qt's event queue.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/core/c_numbers.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_speech";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        qf::keepNumbersInCLocale();
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
