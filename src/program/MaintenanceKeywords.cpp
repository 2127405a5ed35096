/*
 * Implements the maintenance keywords that run at the start of Save. With Shift held, beforeSave
 * walks a fixed table of keyword, action and whether the Save ends, running each action whose
 * keyword appears in the visible log. The page actions show a page and run a family's decoder over
 * a zeroed block. The other actions run a progress display, leave the boot loader, send fixed
 * payloads to the card and read and discard the reply, or dock the signal generator window.
 */
#include "program/MaintenanceKeywords.h"

#include <array>
#include <string>
#include <vector>

#include "firmware/ServoUpdate.h"
#include "link/CardCommands.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

// 99 steps of 20 ms each: the test takes about 1.98 s of clock time.
constexpr int kProgressSteps = 99;
constexpr int kProgressPauseMs = 20;
constexpr int kResultSignalCount = 22;
constexpr std::uint8_t kFailureForm[] = {0x72, 0x14, 0x14, 0x03};
// Only 5 bytes are copied into the 6-byte payload, so the last byte stays zero.
constexpr int kCardCommandCount = 6;
constexpr std::uint8_t kCardCommandBytes[] = {0x00, 0x17, 0x22, 0x17, 0x0D};
constexpr int kCardCommandPauseMs = 5;
// The window's left edge is the main window's right edge minus 10. For a main window at left 200
// with width 995, it is placed at 1185.
constexpr int kDockOverlap = 10;  // the signal generator overlaps the main window's right edge

}  // namespace

MaintenanceKeywords::MaintenanceKeywords(FlowContext& ctx, Editor& editor, ServoUpdate& servoUpdate)
    : ctx_(ctx), editor_(editor), servoUpdate_(servoUpdate) {}

bool MaintenanceKeywords::beforeSave() {
    // Without Shift the log is not searched and the Save goes on.
    if (!ctx_.user.shiftHeld()) return true;
    struct Entry {
        const char* word;
        void (MaintenanceKeywords::*action)();
        bool endsSave;
    };
    static constexpr Entry kTable[] = {
        {keyword::kOrinPage, &MaintenanceKeywords::showOrinPage, true},
        {keyword::kPavoPage, &MaintenanceKeywords::showPavoPage, true},
        {keyword::kQuillPage, &MaintenanceKeywords::showQuillPage, true},
        {keyword::kRunePage, &MaintenanceKeywords::showRunePage, true},
        {keyword::kProgressTest, &MaintenanceKeywords::progressTest, true},
        {keyword::kLeaveBootLoader, &MaintenanceKeywords::leaveBootLoader, true},
        {keyword::kFailureSignal, &MaintenanceKeywords::failureSignal, false},
        {keyword::kCardCommand, &MaintenanceKeywords::cardCommand, false},
        {keyword::kSignalGenerator, &MaintenanceKeywords::showSignalGenerator, false},
    };
    // Each keyword is looked for in the log as it stands after the previous one's action.
    for (const Entry& e : kTable) {
        // Every entry that ends the Save comes before every entry that goes on. So a log holding
        // both vk209 and vkzot shows only the Orin page and ends the Save.
        if (!ctx_.log.visibleContains(e.word)) continue;
        (this->*e.action)();
        // false stops the Save here: no dialog opens and no file is written.
        if (e.endsSave) return false;
    }
    // Reached when no keyword matched, or when only keywords that go on matched.
    return true;
}

void MaintenanceKeywords::decodeScratch(ServoFamily family) {
    // The zero-filled block has the size the family's codec expects.
    const std::vector<std::uint8_t> scratch(codecBlockSize(family), 0);
    decodeForFamily(editor_, family, scratch.data(), scratch.size());
}

void MaintenanceKeywords::showOrinPage() {
    ctx_.state.CurrentFamily = ServoFamily::Orin;
    decodeScratch(ServoFamily::Orin);
    ctx_.window.cxpgcntrl1.setActivePage(kPageOne);
}

void MaintenanceKeywords::showPavoPage() {
    ctx_.window.cxpgcntrl1.setActivePage(kPageOne);
    ctx_.state.CurrentFamily = ServoFamily::Pavo;
    decodeScratch(ServoFamily::Pavo);
}

void MaintenanceKeywords::showQuillPage() {
    ctx_.window.cxpgcntrl1.setActivePage(kPageOne);
    ctx_.state.CurrentFamily = ServoFamily::Quill;
    decodeScratch(ServoFamily::Quill);
}

// The Rune page shows without a change of family: a following Save keeps the family's layout.
void MaintenanceKeywords::showRunePage() {
    ctx_.window.cxpgcntrl1.setActivePage(kPageFour);
    // CurrentFamily stays as it was; only the page and the decoder change.
    decodeScratch(ServoFamily::Rune);
}

void MaintenanceKeywords::progressTest() {
    for (int i = 1; i <= kProgressSteps; ++i) {
        // Clearing before each append leaves only the current percentage in the log.
        ctx_.log.clearVisible();
        ctx_.log.appendVisible(std::to_string(i) + "%");
        // sleepMs runs no timers and no posted calls, so nothing else runs during the test;
        // repaintNow then shows each step.
        ctx_.clock.sleepMs(kProgressPauseMs);
        ctx_.user.repaintNow();
    }
}

void MaintenanceKeywords::leaveBootLoader() {
    servoUpdate_.ExitServoBootLoader();
}

// 0x9A count 22: @0 0x72, @1 0x14, @2 0x14, @3 0x03, @4..21 zero; a 1-byte reply.
void MaintenanceKeywords::failureSignal() {
    // Value-initialization zeroes the bytes that follow the copied form.
    std::array<std::uint8_t, kResultSignalCount> payload{};
    std::copy(std::begin(kFailureForm), std::end(kFailureForm), payload.begin());
    ctx_.channel.SendReport(card::kResultSignal, payload.data(), kResultSignalCount);
    std::uint8_t reply = 0;
    // The single reply byte is read and discarded.
    ctx_.channel.ReadReport(&reply, 1);
}

// 0xAC count 6: @0..4 00 17 22 17 0D, @5 zero; 5 ms, then a 6-byte reply.
void MaintenanceKeywords::cardCommand() {
    std::array<std::uint8_t, kCardCommandCount> payload{};
    std::copy(std::begin(kCardCommandBytes), std::end(kCardCommandBytes), payload.begin());
    ctx_.channel.SendReport(card::kSetSignalMode, payload.data(), kCardCommandCount);
    // The pause comes between the send and the read of the 6-byte reply.
    ctx_.clock.sleepMs(kCardCommandPauseMs);
    std::array<std::uint8_t, kCardCommandCount> reply{};
    ctx_.channel.ReadReport(reply.data(), kCardCommandCount);
}

void MaintenanceKeywords::showSignalGenerator() {
    const WindowModel& main = ctx_.window.Form1;
    ctx_.window.Form4.setPos(main.left() + main.width() - kDockOverlap, main.top());
    ctx_.window.Form4.setHeight(main.height());
    ctx_.window.Form4.show();
    ctx_.poll.setSlowPace(true);  // on or off as it was
}

}  // namespace servoprog
