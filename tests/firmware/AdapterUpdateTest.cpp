// The program card's firmware update against the simulated card and its boot loader device:
// the switch and the search, the forced path, the header and size checks, the reports sent to
// the boot loader, and the flash the card ends up with.

#include <gtest/gtest.h>

#include "FirmwareFixture.h"
#include "firmware/AdapterUpdate.h"
#include "firmware/BootProtocol.h"

using namespace servoprog;
using servoprog::testing::FirmwareFixture;
using servoprog::testing::hexPrefix;
using servoprog::testing::patternBytes;
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Expected log lines: the boot loader's line, the start notice, and the refusal of an image.
const std::string kBootLine = "boot:USB Servo Program Card Boot";
const std::string kStart = "Start updating firmware, please do not remove the USB.";
const std::string kIncorrect = "Incorrect firmware file, please check and try again";

class AdapterUpdateTest : public FirmwareFixture {
  protected:
    sim::SimCardBootLoader& bootDevice() { return simulation->cardBootLoader(); }
    // The boot loader's reports as "CMD LEN ADDR" prefixes (bytes 1..5).
    Lines bootWire() {
        Lines out;
        // hexPrefix gives each byte as two hex digits and a blank, so dropping the first three
        // characters leaves bytes 1..5 of each report.
        for (const auto& r : bootDevice().written()) out.push_back(hexPrefix(r, 6).substr(3));
        return out;
    }
    // The word must be in the log for the forced path to act; the "forced path without the word"
    // row shows that a click without it does nothing.
    void forcedClick() {
        program->log.setVisibleText(program->log.visibleText() + "\ngomwelt");
        program->window.imgNoConn.click();
    }
    // Checked after success and after failure alike: both boot flags are cleared, the boot device
    // is no longer checked out, and the progress bar is hidden.
    void expectReleased() {
        EXPECT_FALSE(program->state.BootDevice);
        EXPECT_FALSE(program->state.BootDeviceReady);
        EXPECT_FALSE(bootDevice().checkedOut());
        EXPECT_FALSE(program->window.firmwareProgress.visible());
    }
};

TEST_F(AdapterUpdateTest, SwitchesTheCardFindsItsBootLoaderAndWritesTheImage) {
    start("none");
    connect();
    const Bytes body = patternBytes(2048, 5);
    user.openAnswers.push_back(cardImageFile(cardPlain("@01\r\n$00\r\n$01\r\nnote $05\r\n", body)));
    const std::size_t from = logged.size(), wireFrom = card().written().size();
    const double t0 = clock.nowMs();
    program->window.imgConn.click();

    // 0xB1, count 0, and nothing more to the card: it left the bus.
    ASSERT_EQ(card().written().size(), wireFrom + 1);
    EXPECT_EQ(hexPrefix(card().written().back(), 3), "04 B1 00");
    // The boot device appears 1.5 s after the switch: found at the second one-second wait.
    EXPECT_GE(clock.nowMs() - t0, 2000);
    EXPECT_LT(clock.nowMs() - t0, 2100);
    EXPECT_EQ(linesFrom(from), (Lines{"Adapter remove!", kBootLine, kStart, "Done!"}));
    EXPECT_EQ(logLines(), (Lines{"66%", "Done!"}));
    EXPECT_EQ(user.repaints, 3);

    // "$00" and "$01" become erase reports at 0x0000 and 0x0400, one per header line starting with
    // '$'; "note $05" adds none. Each 1024-byte block goes as 17 pieces of 58 bytes at offsets
    // within the block (17 × 58 = 986) plus one of 38 at 986, then a commit of 0x0400 bytes at the
    // block's flash address.
    Lines expected = {"10 00 01 00 00", "10 00 01 04 00"};
    for (int block = 0; block < 2; ++block) {
        for (int piece = 0; piece < 17; ++piece) {
            char line[20];
            std::snprintf(line, sizeof line, "11 00 3A %02X %02X", (piece * 58) >> 8, (piece * 58) & 0xFF);
            expected.push_back(line);
        }
        expected.push_back("11 00 26 03 DA");  // 38 bytes at 986
        expected.push_back(block == 0 ? "12 04 00 00 00" : "12 04 00 04 00");
    }
    expected.push_back("12 00 00 08 00");  // the empty third block is still announced
    // The final report comes after the third, empty announcement.
    expected.push_back("15 04 00 00 00");
    EXPECT_EQ(bootWire(), expected);

    // The card's 64 KiB flash stays 0xFF everywhere except the 2048 bytes written from address 0.
    Bytes flash(65536, 0xFF);
    std::copy(body.begin(), body.end(), flash.begin());
    EXPECT_TRUE(bootDevice().flash() == flash);
    expectReleased();
    // The card comes back with its new firmware and is attached again.
    run(1500);
    EXPECT_TRUE(program->state.AdapterConnected);
    EXPECT_EQ(logged.back(), "Adapter plug-in!");
}

TEST_F(AdapterUpdateTest, SmallestImageIsOneBlockOfSixteenBytes) {
    start("none");
    connect();
    user.openAnswers.push_back(cardImageFile(cardPlain("@01", patternBytes(16))));
    const std::size_t from = logged.size();
    program->window.imgConn.click();
    // 16 bytes make one piece and one commit of length 0x10 at address 0. The header has no '$'
    // lines, so no erase report comes first.
    EXPECT_EQ(bootWire(), (Lines{"11 00 10 00 00", "12 00 10 00 00", "15 04 00 00 00"}));
    EXPECT_EQ(linesFrom(from).back(), "Done!");
    EXPECT_EQ(logLines(), (Lines{"0%", "Done!"}));
}

// Each row starts a fresh program, and a click that does nothing must log nothing, write nothing
// to the card or the boot loader, and leave the clock unmoved, which shows that no wait ran.
TEST_F(AdapterUpdateTest, ClicksThatDoNothing) {
    struct Row {
        const char* name;
        std::string setup;
        bool typeWord;
        bool forcedIcon;
    } rows[] = {
        {"product string ends in upper-case U", "none,product=Card V2.1U", false, false},
        {"empty product string", "none,product=", false, false},
        {"forced path without the word", "none,card=boot", false, true},
        {"forced path while a card is checked out", "none", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.setup);
        run(200);
        const std::size_t from = logged.size(), wireFrom = card().written().size();
        const double t0 = clock.nowMs();
        if (row.typeWord) program->log.setVisibleText("gomwelt");
        // The icons are clicked through the flows: the window shows only one of them.
        if (row.forcedIcon)
            program->adapterUpdate.imgNoConnClick();
        else
            program->adapterUpdate.imgConnClick();
        EXPECT_EQ(logged.size(), from);
        EXPECT_EQ(card().written().size(), wireFrom);
        EXPECT_TRUE(bootDevice().written().empty());
        EXPECT_EQ(clock.nowMs(), t0);
    }
}

// With no switch the boot device never appears, so six one-second waits pass. No file dialog is
// opened, as the empty filter list shows.
TEST_F(AdapterUpdateTest, NoBootDeviceAfterSixWaits) {
    start("none");
    connect();
    card().onBootSwitch = nullptr;  // a card that does not switch
    const std::size_t from = logged.size();
    const double t0 = clock.nowMs();
    program->window.imgConn.click();
    EXPECT_EQ(linesFrom(from), Lines{"Error! Can't entry upgrade mode!"});
    EXPECT_GE(clock.nowMs() - t0, 6000);
    EXPECT_LT(clock.nowMs() - t0, 6100);
    EXPECT_TRUE(user.openFilters.empty());
}

// The card is already in its boot loader, so there is no "Adapter remove!" line. "@02" passes here
// although the connected path refuses it, and "$03" becomes an erase at 3 × 0x0400 = 0x0C00.
TEST_F(AdapterUpdateTest, ForcedPathAcceptsAnyHeaderWithAtAndClearsTheFlagAfterwards) {
    start("none,card=boot");
    run(200);
    user.openAnswers.push_back(cardImageFile(cardPlain("@02\r\n$03\r\n", patternBytes(1024, 8))));
    std::vector<bool> forcedWhileShown;
    // Records the forced flag each time the progress bar changes, to show that it is set while the
    // bar is shown and cleared only after the update.
    program->window.firmwareProgress.watch(
        [&] { forcedWhileShown.push_back(program->state.ForcedAdapterUpdate); });
    const std::size_t from = logged.size();
    forcedClick();
    EXPECT_EQ(linesFrom(from), (Lines{kBootLine, kStart, "Done!"}));
    // The forced path opens one file dialog, with filter 4.
    EXPECT_EQ(user.openFilters, std::vector<int>{4});
    ASSERT_FALSE(forcedWhileShown.empty());
    EXPECT_TRUE(forcedWhileShown.front());
    EXPECT_FALSE(program->state.ForcedAdapterUpdate);
    EXPECT_EQ(bootWire().front(), "10 00 01 0C 00");
    expectReleased();
    run(1500);  // the card's application comes back
    EXPECT_TRUE(program->state.AdapterConnected);
}

TEST_F(AdapterUpdateTest, ImagesThatAreRefused) {
    struct Row {
        const char* name;
        bool forced;
        std::function<std::optional<std::string>()> file;
        Lines log;  // after the boot line
    };
    // The boot line is always logged, then at most the refusal. Files of 1024 or 65536 bytes are
    // turned down with no line at all, as is a cancelled dialog. Page $40 is 64, one past the last
    // page 63.
    const Bytes body = patternBytes(1024);
    const Row rows[] = {
        {"@02 on the connected path",
         false,
         [&] { return cardImageFile(cardPlain("@02", body)); },
         {kIncorrect}},
        {"@01 followed by a blank",
         false,
         [&] { return cardImageFile(cardPlain("@01 ", body)); },
         {kIncorrect}},
        {"no header text on the forced path",
         true,
         [&] { return cardImageFile(cardPlain("", body)); },
         {kIncorrect}},
        {"size not a multiple of 16",
         false,
         [&] { return cardImageFile(cardPlain("@01", patternBytes(6))); },
         {kIncorrect}},
        {"erase page past 63",
         false,
         [&] { return cardImageFile(cardPlain("@01\r\n$40", body)); },
         {kIncorrect}},
        {"1024 bytes", false, [&] { return writeTemp("small.pcf", Bytes(1024, 0)); }, {}},
        {"65536 bytes", false, [&] { return writeTemp("large.pcf", Bytes(65536, 0)); }, {}},
        {"dialog cancelled", false, [] { return std::nullopt; }, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.forced ? "none,card=boot" : "none");
        run(200);
        // The cancelled row queues no answer, so the dialog returns nothing.
        if (auto f = row.file()) user.openAnswers.push_back(*f);
        const std::size_t from = logged.size();
        if (row.forced)
            forcedClick();
        else
            program->window.imgConn.click();
        Lines lines = linesFrom(from);
        // The connected path logs the card's removal first; dropping it lets both paths share one
        // expectation.
        if (!row.forced) lines.erase(lines.begin());  // "Adapter remove!"
        Lines expected = {kBootLine};
        expected.insert(expected.end(), row.log.begin(), row.log.end());
        EXPECT_EQ(lines, expected);
        EXPECT_TRUE(bootWire().empty());
        // Released, so that the next attempt can check the boot device out again.
        expectReleased();
        // Clears any answer a row left unused so that it cannot reach the next row's dialog.
        user.openAnswers.clear();
    }
}

TEST_F(AdapterUpdateTest, AFailedExchangeStopsTheUpdateAndASecondAttemptFinishesIt) {
    start("none");
    connect();
    // 2992 bytes fill two blocks and most of a third, and the header erases pages 0, 1 and 2.
    const Bytes body = patternBytes(2992, 2);
    const std::string file = cardImageFile(cardPlain("@01\r\n$00\r\n$01\r\n$02", body));
    user.openAnswers.push_back(file);
    bootDevice().addFault({sim::Fault::Kind::NoReply, 10, false, 5});
    std::size_t from = logged.size();
    program->window.imgConn.click();
    EXPECT_EQ(linesFrom(from),
              (Lines{"Adapter remove!", kBootLine, kStart, "Error! Update failed, please try again."}));
    // Ten reports reached the boot loader before it stopped answering, and the update went no
    // further.
    EXPECT_EQ(bootWire().size(), 10u);  // nothing after the exchange that failed, no 0x15
    expectReleased();
    // The card is not left checked out either, so the forced path can claim the boot device again.
    EXPECT_FALSE(program->state.AdapterCheckedOut);

    // The card is still in its boot loader: the forced path finds it and completes the update.
    user.openAnswers.push_back(file);
    from = logged.size();
    forcedClick();
    EXPECT_EQ(linesFrom(from), (Lines{kBootLine, kStart, "Done!"}));
    Bytes flash(65536, 0xFF);
    std::copy(body.begin(), body.end(), flash.begin());
    EXPECT_TRUE(bootDevice().flash() == flash);
    expectReleased();
}

TEST_F(AdapterUpdateTest, WaitMsKeepsEventsFlowingAndSurvivesTheTickWrap) {
    start("none,card=unplugged");
    bool posted = false;
    clock.post([&] { posted = true; });
    // 4294967296 is 2^32, so a 32-bit millisecond count wraps 300 ms into the 1000 ms wait, which
    // must still last about 1000 ms rather than end at once or run on.
    clock.advance(4294967296.0 - 300);  // the 32-bit tick count wraps during the wait
    const double t0 = clock.nowMs();
    program->adapterUpdate.WaitMs(1000);
    // The event posted before the wait runs during it, which shows the wait keeps handling events.
    EXPECT_TRUE(posted);
    EXPECT_GE(clock.nowMs() - t0, 1000);
    EXPECT_LT(clock.nowMs() - t0, 1002);
}

}  // namespace
