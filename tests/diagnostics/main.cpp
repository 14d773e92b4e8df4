#include <gtest/gtest.h>

#include <QApplication>

#include "platform/core/c_numbers.h"

// The checks' waits run the main loop; the offscreen platform needs no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qf::keepNumbersInCLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
