// The window while device work runs, against the simulator in real time with 1 ms per exchange:
// the event loop keeps handling events during every long flow, what would conflict with a flow
// is disabled rather than queued, the simulator's controls act during an update, and closing
// the window during a firmware update asks first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "TourSession.h"
#include "UpdateBench.h"
#include "app/MainWindow.h"
#include "app/SignalGeneratorWindow.h"
#include "app/SimulatorWindow.h"
#include "files/SealedConfig.h"

namespace servoprog::app {
namespace {

namespace fs = std::filesystem;
using testing::whenModal;
using tour::TourSession;
using tour::waitUntil;

// One directory per process under the system temp dir, so concurrent test processes do not share
// files. Each test removes it at its end.
fs::path scratch() {
    fs::path dir = fs::temp_directory_path() / ("servoprog-device-work-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Covers both kinds of long work, so one check serves every entry of kLongFlows, the sweep
// included.
bool working(TourSession& s) {
    return s.program().window.deviceWork.running() || s.program().signalGenerator.sweepRunning();
}

// Runs the loop until the flow the click started has begun: a poll tick may hold the program's
// line of work for a moment first.
bool begun(TourSession& s) {
    return waitUntil([&] { return working(s); }, 5000);
}

// One long flow: its simulator setup, how to make it ready, the click that starts it, and how to
// tell it ended well.
struct LongFlow {
    const char* name;
    const char* setup;
    std::function<bool(TourSession&, const fs::path&)> prepare;  // until the flow can start
    std::function<void(TourSession&)> start;
    // Asked only once working() has turned false.
    std::function<bool(TourSession&)> succeeded;
};

// Waits up to 5 s for the simulated servo to settle. The directory is unused and only fits the
// prepare signature.
bool servoReady(TourSession& s, const fs::path&) {
    return waitUntil([&] { return s.servoSettled(); }, 5000);
}

// A Pavo firmware image of `bytes` bytes, chosen in the open dialog, and the servo recognised.
bool servoImageChosen(TourSession& s, const fs::path& dir, std::size_t bytes) {
    const std::string image = (dir / "flow.sfw").string();
    // The open dialog will answer with this path, which is set before the file exists.
    s.ports().openFile = image;
    return bench::writeServoImage(image, bench::firmwareBody(bytes)) && servoReady(s, dir);
}

const LongFlow kLongFlows[] = {
    {"read", "pavo,adapter=stm32,latency=1", servoReady,
     [](TourSession& s) { s.program().window.vgcrnrbtnCornerButton1.click(); },
     [](TourSession& s) { return s.logShows(text::kSuccessRead); }},
    {"write", "pavo,adapter=stm32,latency=1", servoReady,
     [](TourSession& s) { s.program().window.vgcrnrbtnCornerButton2.click(); },
     [](TourSession& s) { return s.logShows(text::kSuccessWrite); }},
    {"high-level write", "pavo,adapter=stm32,latency=1",
     [](TourSession& s, const fs::path& dir) {
         // A 95-byte zero block is sealed for PAVO-S1 with the program's own AES object and
         // sealed-config key, then written as the chosen file.
         Programmer& p = s.program();
         std::vector<std::uint8_t> block(95, 0);
         SealedConfigBuffer sealed{};
         std::string error;
         const std::string config = (dir / "flow.svc").string();
         if (!sealConfig(p.aes, p.keys.sealedConfigKey, "PAVO-S1", block.data(), block.size(), sealed,
                         error) ||
             !writeWholeFile(config, std::vector<std::uint8_t>(sealed.begin(), sealed.end())))
             return false;
         s.ports().openFile = config;
         // The shift flag and the sealed file make this the high-level case, though the click is
         // the same Write button as the plain write.
         s.ports().shift = true;
         return servoReady(s, dir);
     },
     [](TourSession& s) { s.program().window.vgcrnrbtnCornerButton2.click(); },
     [](TourSession& s) { return s.logShows(text::kSuccessWrite); }},
    {"servo update", "pavo,adapter=stm32,latency=1",
     [](TourSession& s, const fs::path& dir) { return servoImageChosen(s, dir, 2048); },
     [](TourSession& s) { s.program().window.vgcrnrbtnCornerButton5.click(); },
     [](TourSession& s) { return s.logShows(text::kSuccessUpdate); }},
    {"card update", "none,card=boot,latency=1",
     [](TourSession& s, const fs::path& dir) {
         const std::string image = (dir / "flow.pcf").string();
         s.ports().openFile = image;
         s.program().log.setVisibleText("gomwelt");  // the forced update's word
         // The card image has a 4096-byte body, twice the servo update's 2048.
         return bench::writeCardImage(image, bench::firmwareBody(4096));
     },
     [](TourSession& s) { s.program().window.imgNoConn.click(); },
     [](TourSession& s) { return s.logShows(text::kCardUpdateDone); }},
    {"signal generator sweep", "none,adapter=vrq,latency=1",
     [](TourSession& s, const fs::path&) {
         // The sweep needs the tester adapter recognised before its controls mean anything.
         if (!waitUntil([&] { return s.program().state.AdapterConnected; }, 5000)) return false;
         SignalGenerator& g = s.program().signalGenerator;
         g.vghdcmbtxtbxHudComboTextBox1.select(1);  // NORMAL: told to the card, then Start is enabled
         g.vghdtxtbxSkip.setText("200us");
         return waitUntil([&] { return g.LRStart.enabled(); }, 5000);
     },
     [](TourSession& s) { s.program().signalGenerator.LRStart.click(); },
     [](TourSession& s) { return !s.program().signalGenerator.sweepRunning(); }},
};

TEST(DeviceWork, AnEventPostedWhileEachLongFlowRunsIsHandledBeforeTheFlowEnds) {
    const fs::path dir = scratch();
    for (const LongFlow& flow : kLongFlows) {
        SCOPED_TRACE(flow.name);
        // A fresh session per flow, so no state carries from one flow to the next.
        TourSession s(flow.setup, (dir / "backups").string());
        ASSERT_TRUE(flow.prepare(s, dir));
        flow.start(s);
        ASSERT_TRUE(begun(s));

        bool handled = false;
        bool flowRanMeanwhile = false;
        // Queued, so it runs from the event loop. If the flow blocked the loop, it would run only
        // after the flow ended, and flowRanMeanwhile would be false.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                handled = true;
                flowRanMeanwhile = working(s);
            },
            Qt::QueuedConnection);
        // 60 s bounds each wait, so a hung flow fails the test instead of stalling it.
        EXPECT_TRUE(waitUntil([&] { return handled; }, 60000));
        EXPECT_TRUE(flowRanMeanwhile);
        EXPECT_TRUE(waitUntil([&] { return !working(s); }, 60000));
        EXPECT_TRUE(flow.succeeded(s));
    }
    fs::remove_all(dir);
}

TEST(DeviceWork, ActionsThatWouldConflictAreDisabledWhileAFlowRunsAndNotQueued) {
    const fs::path dir = scratch();
    TourSession s("pavo,adapter=stm32,latency=1", (dir / "backups").string());
    ASSERT_TRUE(servoReady(s, dir));
    TForm1& window = s.mainWindow();
    QPushButton* read = window.toolbarButton(0);
    QPushButton* write = window.toolbarButton(1);
    // Toolbar index 6 is Exit, the one button left enabled during a flow.
    QPushButton* exit = window.toolbarButton(6);
    auto* signalGenerator = s.signalGeneratorWindow().findChild<QWidget*>(QStringLiteral("content"));
    ASSERT_NE(signalGenerator, nullptr);
    ASSERT_TRUE(read->isEnabled());

    read->click();
    ASSERT_TRUE(begun(s));
    EXPECT_FALSE(read->isEnabled());
    EXPECT_FALSE(write->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    // The parameter page is disabled too, so edits cannot reach the servo mid-read.
    EXPECT_FALSE(window.page(1)->isEnabled());
    EXPECT_FALSE(signalGenerator->isEnabled());
    write->click();  // does nothing: no write follows the read
    // Write's key is pressed as well; neither it nor the click may queue a write for after the
    // read.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);

    ASSERT_TRUE(waitUntil([&] { return !working(s); }, 10000));
    EXPECT_TRUE(read->isEnabled());
    EXPECT_TRUE(write->isEnabled());
    EXPECT_TRUE(window.page(1)->isEnabled());
    EXPECT_TRUE(signalGenerator->isEnabled());
    // Gives any late queued work 300 ms before checking that no write success was logged.
    tour::settle(300);
    EXPECT_TRUE(s.logShows(text::kSuccessRead));
    EXPECT_FALSE(s.logShows(text::kSuccessWrite));
    fs::remove_all(dir);
}

TEST(DeviceWork, UnpluggingTheCardInTheSimulatorWindowDuringAnUpdateFailsThatUpdate) {
    const fs::path dir = scratch();
    TourSession s("pavo,adapter=stm32,latency=1", (dir / "backups").string());
    // 16384 bytes make the update long enough to unplug mid-way. Waiting for 10 % shows that data
    // is already flowing.
    ASSERT_TRUE(servoImageChosen(s, dir, 16384));
    s.program().window.vgcrnrbtnCornerButton5.click();
    ASSERT_TRUE(begun(s));
    ASSERT_TRUE(waitUntil([&] { return s.program().window.firmwareProgress.percent() >= 10; }, 20000));

    // The simulator window's own button, found by object name, so the unplug goes through the
    // control a user would press.
    auto* unplug = s.simulatorWindow().findChild<QPushButton*>(QStringLiteral("unplugCard"));
    ASSERT_NE(unplug, nullptr);
    unplug->click();
    EXPECT_TRUE(waitUntil([&] { return !working(s); }, 20000));
    EXPECT_TRUE(s.logShows(text::kUpdateFailed));
    EXPECT_FALSE(s.logShows(text::kSuccessUpdate));
    fs::remove_all(dir);
}

TEST(DeviceWork, ClosingTheWindowDuringAFirmwareUpdateAsksFirst) {
    const fs::path dir = scratch();
    TourSession s("pavo,adapter=stm32,latency=1", (dir / "backups").string());
    ASSERT_TRUE(servoImageChosen(s, dir, 8192));
    TForm1& window = s.mainWindow();
    // Shown so that close() goes through the window's close handling as a user's close would.
    window.show();
    bool closed = false;
    QObject::connect(&window, &TForm1::closed, [&] { closed = true; });

    // Outside an update the window closes without a question (Exit is its button).
    s.program().window.vgcrnrbtnCornerButton5.click();
    ASSERT_TRUE(begun(s));
    QString asked;
    // No keeps the update going and the window open.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    // close() opens the question modally and returns after the handler above answers it.
    window.close();
    EXPECT_TRUE(asked.contains(QStringLiteral("unusable")));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(working(s));

    ASSERT_TRUE(waitUntil([&] { return !working(s); }, 30000));
    EXPECT_TRUE(s.logShows(text::kSuccessUpdate));
    // With the update over, closing asks nothing and emits closed.
    window.close();
    EXPECT_TRUE(closed);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace servoprog::app
