#include "platform/widgets/FontRegistry.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Shared entry point of the test programs: widgets run headless unless a display is asked for, with the
// screens' design faces.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::widgets::FontRegistry::registerFonts(); // the screens' faces, as the library registers them
    return RUN_ALL_TESTS();
}
