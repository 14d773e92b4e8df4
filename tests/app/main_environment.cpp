// One QApplication for every test, on the offscreen platform: the shell's
// widgets need it and the models post their results through its event queue.

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/c_numbers.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nothing a test does reaches the settings or files of the person running it.
        static QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        // The agent connections look for programs and write launchers under the home folder.
        qputenv("HOME", home.filePath("home").toUtf8());
        if (!QCoreApplication::instance()) app_ = new QApplication(argc, argv);
        qf::keepNumbersInCLocale();
    }

private:
    QApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
