// Where windows go on screens of different sizes: the main window fitted into the free area,
// a dialog beside the main window.

#include <gtest/gtest.h>

#include "app/WindowPlacement.h"

namespace servoprog::app {
namespace {

// Numbers for a window of 995 x 720 at (200, 200): on the laptop it would end at y 920, past 768,
// so it moves up to 768 - 720 = 48, while x stays because 1195 fits. When the area is smaller than
// the window, the window becomes the area. On the second screen x moves to 1920, the area's left
// edge. An empty area leaves it as designed.
TEST(WindowPlacement, TheMainWindowFitsTheFreeAreaOfWideAndNarrowScreens) {
    const QRect designed(200, 200, 995, 720);
    struct Case {
        const char* screen;
        QRect area;
        QRect fitted;
    } cases[] = {
        {"desktop", {0, 0, 1920, 1080}, designed},
        {"laptop", {0, 0, 1366, 768}, {200, 48, 995, 720}},
        {"laptop at 200 %", {0, 0, 683, 384}, {0, 0, 683, 384}},
        {"desktop at 200 % with a panel on top", {0, 32, 960, 508}, {0, 32, 960, 508}},
        {"second screen to the right", {1920, 0, 1280, 1024}, {1920, 200, 995, 720}},
        {"no screen", {}, designed},
    };
    for (const Case& c : cases) EXPECT_EQ(fitIntoArea(designed, c.area), c.fitted) << c.screen;
}

// The gap is 4. Right is 200 + 995 + 4 = 1199. Left is 800 - 4 - 536 = 260. On the narrow screen,
// 1199 + 536 passes 1280 and 200 - 540 is negative, so neither side fits. At the bottom y is
// clamped to 1080 - 269. A dialog of 269, taller than an area of 200, never fits.
TEST(WindowPlacement, ADialogGoesRightOfTheMainWindowElseLeftElseNowhere) {
    const QSize dialog(536, 269);
    const QRect wide(0, 0, 1920, 1080);
    const QRect narrow(0, 0, 1280, 800);
    struct Case {
        const char* what;
        QRect area;
        QRect main;
        std::optional<QPoint> at;
    } cases[] = {
        {"wide: right", wide, {200, 200, 995, 720}, QPoint(1199, 200)},
        {"wide: left", wide, {800, 100, 995, 720}, QPoint(260, 100)},
        {"narrow: neither side", narrow, {200, 50, 995, 720}, std::nullopt},
        {"narrow: left", narrow, {540, 50, 740, 720}, QPoint(0, 50)},
        {"raised at the bottom", wide, {0, 900, 995, 720}, QPoint(999, 1080 - 269)},
        {"taller than the screen", {0, 0, 1920, 200}, {0, 0, 995, 180}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(besideWindow(c.main, dialog, c.area, 4), c.at) << c.what;
}

}  // namespace
}  // namespace servoprog::app
