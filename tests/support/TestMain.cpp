#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Shared entry point of the test programs: widgets run headless unless a display is asked for.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
