// One QCoreApplication for every test: models post their background results
// to the main thread through Qt's event queue.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/core/c_numbers.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_editor";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
        qf::keepNumbersInCLocale();
    }

private:
    QCoreApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
