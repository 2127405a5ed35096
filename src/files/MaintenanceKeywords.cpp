/*
 * Before a save, when the user holds Shift, beforeSave walks a fixed table of keywords in order
 * and runs the action of each one found in the visible message log. The page actions switch the
 * main window's page and decode an all-zero block of a family into the editor. Others run a
 * progress display, leave the servo's boot loader, send fixed reports to the card or dock the
 * signal generator window. An action flagged as ending the save makes beforeSave return false,
 * which stops both the walk and the save; the others let later keywords and the save go on.
 */
#include "files/MaintenanceKeywords.h"

#include <array>
#include <string>
#include <vector>

#include "firmware/ServoUpdate.h"
#include "link/CardCommands.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

// With 99 steps and a 20 ms pause each, the progress test sleeps about two seconds in all, plus
// the repaints.
constexpr int kProgressSteps = 99;
constexpr int kProgressPauseMs = 20;
constexpr int kResultSignalCount = 22;
constexpr std::uint8_t kFailureForm[] = {0x72, 0x14, 0x14, 0x03};
constexpr int kCardCommandCount = 6;
constexpr std::uint8_t kCardCommandBytes[] = {0x00, 0x17, 0x22, 0x17, 0x0D};
constexpr int kCardCommandPauseMs = 5;
constexpr int kTesterPollMs = 1200;
constexpr int kDockOverlap = 10;  // the signal generator overlaps the main window's right edge

constexpr int kPageOne = 1;   // cxtbsht1: Orin, Pavo, Quill
constexpr int kPageFour = 4;  // cxtbsht4: Rune

}  // namespace

MaintenanceKeywords::MaintenanceKeywords(ProgramState& state, ReportChannel& channel, Clock& clock,
                                         MessageLog& log, MainWindowModel& window, Editor& editor,
                                         UserPorts& user, ServoUpdate& servoUpdate, Timer& tmr1)
    : state_(state),
      channel_(channel),
      clock_(clock),
      log_(log),
      window_(window),
      editor_(editor),
      user_(user),
      servoUpdate_(servoUpdate),
      tmr1_(tmr1) {}

bool MaintenanceKeywords::beforeSave() {
    // Without Shift the log is not searched and the save goes ahead.
    if (!user_.shiftHeld()) return true;
    struct Entry {
        const char* word;
        void (MaintenanceKeywords::*action)();
        bool endsSave;
    };
    // The order decides what runs: the first ending entry found stops the walk, so with both the
    // Pavo page and failure-signal words in view only the Pavo page is shown, while every
    // non-ending entry found runs in turn.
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
        if (!log_.visibleContains(e.word)) continue;
        (this->*e.action)();
        if (e.endsSave) return false;
    }
    return true;
}

void MaintenanceKeywords::decodeScratch(ServoFamily family) {
    // A zero-filled block of the family's codec size is decoded into the editor; ParamBlock is
    // left as it is.
    const std::vector<std::uint8_t> scratch(codecBlockSize(family), 0);
    decodeForFamily(editor_, family, scratch.data(), scratch.size());
}

void MaintenanceKeywords::showOrinPage() {
    state_.CurrentFamily = ServoFamily::Orin;
    decodeScratch(ServoFamily::Orin);
    window_.cxpgcntrl1.setActivePage(kPageOne);
}

void MaintenanceKeywords::showPavoPage() {
    window_.cxpgcntrl1.setActivePage(kPageOne);
    state_.CurrentFamily = ServoFamily::Pavo;
    decodeScratch(ServoFamily::Pavo);
}

void MaintenanceKeywords::showQuillPage() {
    window_.cxpgcntrl1.setActivePage(kPageOne);
    state_.CurrentFamily = ServoFamily::Quill;
    decodeScratch(ServoFamily::Quill);
}

// The Rune page shows without a change of family: a following Save keeps the family's layout.
void MaintenanceKeywords::showRunePage() {
    window_.cxpgcntrl1.setActivePage(kPageFour);
    decodeScratch(ServoFamily::Rune);
}

void MaintenanceKeywords::progressTest() {
    for (int i = 1; i <= kProgressSteps; ++i) {
        // Clearing before each append leaves one line, from 1% to 99%, in view, and repaintNow
        // shows each step while the loop runs.
        log_.clearVisible();
        log_.appendVisible(std::to_string(i) + "%");
        clock_.sleepMs(kProgressPauseMs);
        user_.repaintNow();
    }
}

void MaintenanceKeywords::leaveBootLoader() {
    servoUpdate_.ExitServoBootLoader();
}

// 0x9A count 22: @0 0x72, @1 0x14, @2 0x14, @3 0x03, @4..21 zero; a 1-byte reply.
void MaintenanceKeywords::failureSignal() {
    // The value-initialized array is all zeros, so after the four form bytes are copied in, the
    // rest of the 22 stays zero.
    std::array<std::uint8_t, kResultSignalCount> payload{};
    std::copy(std::begin(kFailureForm), std::end(kFailureForm), payload.begin());
    channel_.SendReport(card::kResultSignal, payload.data(), kResultSignalCount);
    std::uint8_t reply = 0;
    channel_.ReadReport(&reply, 1);
}

// 0xAC count 6: @0..4 00 17 22 17 0D, @5 zero; 5 ms, then a 6-byte reply.
void MaintenanceKeywords::cardCommand() {
    std::array<std::uint8_t, kCardCommandCount> payload{};
    std::copy(std::begin(kCardCommandBytes), std::end(kCardCommandBytes), payload.begin());
    channel_.SendReport(card::kSetSignalMode, payload.data(), kCardCommandCount);
    clock_.sleepMs(kCardCommandPauseMs);
    std::array<std::uint8_t, kCardCommandCount> reply{};
    channel_.ReadReport(reply.data(), kCardCommandCount);
}

void MaintenanceKeywords::showSignalGenerator() {
    const WindowModel& main = window_.Form1;
    // Form4 starts at the main window's right edge less kDockOverlap, at the same top and with the
    // same height: a main window at left 100 and width 800 puts it at left 890.
    window_.Form4.setPos(main.left() + main.width() - kDockOverlap, main.top());
    window_.Form4.setHeight(main.height());
    window_.Form4.show();
    tmr1_.setInterval(kTesterPollMs);  // on or off as it was
}

}  // namespace servoprog
