// The window tests need the application object before any test runs.

#include <gtest/gtest.h>

#include "app/Application.h"

int main(int argc, char** argv) {
    // Test discovery runs this program at build time, with no display. Offscreen, the screen is
    // a desktop's (1920 x 1080), so that the main window has room for its designed size.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" SERVOPROG_TEST_SOURCE_DIR "/tests/app/screen-1920x1080.json");
    servoprog::app::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
