#pragma once

// A Qt main loop for the store's results, a private app data folder and
// settings file for each test, and a helper that spins the loop until a
// condition holds.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf::test {

class SpeechFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setAppDataDirForTesting(temp.file("data"));
        savedDefaults_ = Defaults::shared().filePath();
        Defaults::shared().setFilePath(temp.file("defaults.json"));
        Defaults::shared().set("speechLanguage", "en_US");
    }
    void TearDown() override {
        Defaults::shared().setFilePath(savedDefaults_);
        setAppDataDirForTesting(QString());
    }

    // Runs the main loop until `done` or `seconds` pass; true when done.
    static bool spinUntil(const std::function<bool()>& done, double seconds = 60) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > seconds * 1000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    TempDir temp;

private:
    QString savedDefaults_;
};

}  // namespace qf::test
