// Both firmware updates of a 64 KiB image through the window program, offscreen, with its
// progress display: the log memo, the progress bar and their repaints. Against the simulator in
// real time with 1 ms per exchange; the floor is exchanges x 1 ms plus the fixed waits.
// Goal: measured / floor at most 1.05. Printed, never asserted.

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "TourSession.h"
#include "UpdateBench.h"

using namespace servoprog;
using namespace servoprog::bench;

namespace {

void servoUpdate(const std::filesystem::path& dir) {
    const auto data = firmwareBody(65536);
    const std::string image = (dir / "bench.sfw").string();
    writeServoImage(image, data);
    tour::TourSession s("pavo,adapter=stm32,latency=" + std::to_string(latencyMs),
                        (dir / "backups").string());
    if (!tour::waitUntil([&] { return s.servoSettled(); })) {
        std::printf("RESULT|servo update through the window|<= 1.05|no servo|NO\n");
        return;
    }
    s.ports().openFile = image;
    const int before = s.simulation().card().exchangeCount();
    const auto t0 = std::chrono::steady_clock::now();
    s.runToEnd(s.program().window.vgcrnrbtnCornerButton5);  // "UPF"
    const double ms = msSince(t0);
    const double paused = hostPauses().pausedMs(t0, std::chrono::steady_clock::now());
    const bool ok = s.simulation().servoFlash() == data;
    reportUpdate("servo update through the window", ok, ms, paused,
                 s.simulation().card().exchangeCount() - before, 5.0);
}

void cardUpdate(const std::filesystem::path& dir) {
    const auto data = cardBody();
    const std::string image = (dir / "bench.pcf").string();
    writeCardImage(image, data);
    tour::TourSession s("none,card=boot,latency=" + std::to_string(latencyMs), (dir / "backups").string());
    tour::settle(50);
    s.ports().openFile = image;
    s.program().log.setVisibleText("gomwelt");
    const auto t0 = std::chrono::steady_clock::now();
    s.runToEnd(s.program().window.imgNoConn);  // the forced path: the card is in its boot loader
    const double ms = msSince(t0);
    const double paused = hostPauses().pausedMs(t0, std::chrono::steady_clock::now());
    const auto& flash = s.simulation().cardFlash();
    const bool ok = std::equal(data.begin(), data.end(), flash.begin());
    reportUpdate("card update through the window", ok, ms, paused,
                 s.simulation().cardBootLoader().exchangeCount(), 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc > 1) latencyMs = std::atof(argv[1]);
    const auto dir = std::filesystem::temp_directory_path() / "servoprog-gui-update-bench";
    std::filesystem::create_directories(dir);
    hostPauses();  // watched from here on
    sleepBaseline(1000);
    servoUpdate(dir);
    cardUpdate(dir);
    std::filesystem::remove_all(dir);
    return 0;
}
