// The window tests need the application object before any test runs.

#include <gtest/gtest.h>

#include "app/Application.h"

int main(int argc, char** argv) {
    // Test discovery runs this program at build time, with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    servoprog::app::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
