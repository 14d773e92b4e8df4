// One QCoreApplication for every test, and settings in a scratch folder so no
// test reads or writes the user's own.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/app_paths.h"
#include "platform/core/c_numbers.h"
#include "platform/core/defaults.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_mcp";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        qf::keepNumbersInCLocale();
        qf::setAppDataDirForTesting(dir_.filePath("data"));
        qf::setAppConfigDirForTesting(dir_.filePath("config"));
        qf::Defaults::shared().setFilePath(dir_.filePath("defaults.json"));
    }

private:
    QTemporaryDir dir_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
