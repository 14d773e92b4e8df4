#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/core/c_numbers.h"

// Titles are drawn with the GUI's fonts, and the exporter reports through
// the main loop; the offscreen platform needs no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qf::keepNumbersInCLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
