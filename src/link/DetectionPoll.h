#pragma once
// The servo detection poll (tmr1Timer): while a card is connected it asks, every 150 ms, whether
// a servo is plugged in and which one; at plug-in it reads the servo's identity and hands its
// parameter block to the family's decoder; at removal it resets the identity display.
//
// Probe (framing A in a zero-filled buffer of its own, no pause, no chunking):
//   04 8A 00 00 04 (standard probe) or 04 8A 00 00 FE (legacy probe), then zeros
// Answer: @1 1 and @2 0 when a servo answered; @5 identity byte; @6..8 version bytes
//   (byte 7 is 1 in every standard answer; a legacy Orin answer has @5 0xA5 and @6 1).

#include <cstdint>

#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "link/ReportChannel.h"
#include "platform/Clock.h"

namespace servoprog {

class Editor;

class DetectionPoll {
public:
    static constexpr int kIntervalMs = 150;        // the poll's period
    static constexpr int kQuillIntervalMs = 1200;  // while a Quill is present
    static constexpr std::uint8_t kStandardProbe = 4;
    static constexpr std::uint8_t kLegacyProbe = 254;

    DetectionPoll(ProgramState& state, ReportChannel& channel, Clock& clock, MessageLog& log,
                  MainWindowModel& window, Editor& editor, Timer& tmr1);

    // One poll tick.
    void tmr1Timer();

    // Sets ProducedSinceMay2020 from the production date in a parameter block (the Quill date
    // bytes when the current family is Quill, the Pavo ones otherwise).
    void CheckProductionDate(const std::uint8_t* block);

private:
    bool timingAllowsProbe();
    std::uint8_t chooseProbe();
    void evaluate(const Report& answer);
    void plugInStandard(const Report& answer);
    void plugInLegacy();
    void removal();
    void setLimitEditsEnabled(bool on);

    ProgramState& state_;
    ReportChannel& channel_;
    Clock& clock_;
    MessageLog& log_;
    MainWindowModel& window_;
    Editor& editor_;
    Timer& tmr1_;
};

namespace text {
inline constexpr const char* kServoPlugIn = "Servo plug-in!";
inline constexpr const char* kServoRemove = "Servo remove!";
}  // namespace text

}  // namespace servoprog
