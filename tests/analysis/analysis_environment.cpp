// One GUI application for every test (the contact sheet draws text, the
// services post results through the event queue) and a private app data
// folder, so caches never touch the user's.

#include "analysis_environment.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/app_paths.h"
#include "platform/core/c_numbers.h"

namespace qf::test {

namespace {

QTemporaryDir& dataDir() {
    static QTemporaryDir dir;
    return dir;
}

class AnalysisEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_analysis";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
        qf::keepNumbersInCLocale();
        setAppDataDirForTesting(dataDir().path());
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new AnalysisEnvironment);

}  // namespace

QString analysisDataDir() { return dataDir().path(); }

}  // namespace qf::test
