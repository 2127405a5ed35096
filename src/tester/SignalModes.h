#pragma once
// The signal modes of the tester card, the commands that drive it and the texts of the signal
// generator window. Widths and periods are whole microseconds, sent as their low 16 bits with
// the high byte first.
//
// Commands (framing B: @0 0x04, @1 command, @2 count, @3.. payload; undefined bytes are 0):
//   SetSignalMode   0xAC count 6   @0-1 period, @2-3 start width           reply 6 bytes, ignored
//   SetPulseWidth   0xAB count 6   @0-1 0x0000, @2-3 width                 reply 6 bytes, ignored
//   StartSlowReturn 0xAD count 15  @0 0xC8, @1 0x96, @2 0xC8 (the card's own settings),
//                                  @3-4 upper, @5-6 present, @7-8 lower    reply 6 bytes, ignored
//   QuerySlowReturn 0xAE count 15  all 0                                   reply 15 bytes: @0 1 while
//                                                                          the sweep runs, @1-2 width

#include <array>
#include <cstdint>

namespace servoprog {

// One signal mode: a pulse repetition period and the width range that goes with it (us).
struct SignalMode {
    const char* Name;          // shown in the mode list
    std::int32_t Period;       // sent to the card; 0 switches the output off
    std::int32_t StartWidth;   // sent with the mode command
    std::int32_t MaxWidth;     // upper end of the width range
    std::int32_t MinWidth;     // lower end of the width range
    std::int32_t CentreWidth;  // track bar value after the mode is chosen, the Mid width
    const char* FreqText;      // as shown, not computed
    const char* PeriodText;
};

// The mode list's entries, in its order (the entry index is the row index).
inline constexpr std::array<SignalMode, 10> SignalModeTable{{
    {"DISABLE", 0, 0, 2500, 500, 1500, "0Hz", "0ms"},
    {"NORMAL", 20000, 1500, 2500, 500, 1500, "50Hz", "20ms"},
    {"SANWA_SHR", 2600, 1500, 2100, 900, 1500, "384Hz", "2.6ms"},
    {"SANWA_SSR", 2600, 300, 555, 45, 300, "384Hz", "2.6ms"},
    {"SANWA_SUR", 1300, 300, 555, 45, 300, "769Hz", "1.3ms"},
    {"SANWA_SXR", 650, 300, 555, 45, 300, "1538Hz", "0.65ms"},
    {"FUTABA_SR", 1200, 760, 1076, 446, 760, "833Hz", "1.2ms"},
    {"FUTABA_UR", 600, 200, 360, 40, 200, "1666Hz", "0.6ms"},
    {"FS_SFR", 1000, 500, 800, 200, 500, "1000Hz", "1ms"},
    {"FS_SR", 1300, 752, 1052, 450, 752, "769Hz", "1.3ms"},
}};

inline constexpr int kDisableMode = 0;  // "DISABLE": the output off
inline constexpr int kNormalMode = 1;   // "NORMAL": the 50 Hz frame, fixed outputs 900/1500/2100

// The fixed outputs of NORMAL (every other mode uses its row's minimum, centre and maximum).
inline constexpr std::int32_t kNormalFixedMin = 900;
inline constexpr std::int32_t kNormalFixedMid = 1500;
inline constexpr std::int32_t kNormalFixedMax = 2100;
// Only the modes centred here offer the slow return.
inline constexpr std::int32_t kSlowReturnCentre = 1500;

namespace tester {
inline constexpr int kModeCount = 6;    // count byte (and reply length) of 0xAC and 0xAB
inline constexpr int kSweepCount = 15;  // count byte of 0xAD and 0xAE, reply length of 0xAE
inline constexpr int kSweepReplyCount = 6;
inline constexpr std::array<std::uint8_t, 3> kSweepSettings{0xC8, 0x96, 0xC8};  // 200, 150, 200
inline constexpr int kTimer1IntervalMs = 50;
}  // namespace tester

// Texts of the signal generator window, as the user sees them.
namespace text {
inline constexpr const char* kSignalOutputSetup = "Singnal Output Setup";  // GroupBox5
inline constexpr const char* kTesterCardGone = "The tester card is gone: plug it in again to drive a servo.";
inline constexpr const char* kFixedOutput = "Fixed Output";  // GroupBox1
inline constexpr const char* kStepping = "Stepping";         // GroupBox2
inline constexpr const char* kSlowReturn = "Slow Return";    // GroupBox4
inline constexpr const char* kSignalTest = "Signal Test";    // GroupBox6
inline constexpr const char* kDisableSignalOutput = "Disable singal output";
inline constexpr const char* kWidth = "Width";
inline constexpr const char* kStart = "Start";
inline constexpr const char* kPeriodPrefix = "Period: ";
inline constexpr const char* kFrequencyPrefix = " Frequency: ";
inline constexpr const char* kMicroseconds = "us";
inline constexpr const char* kInitialStep = "1us";
inline constexpr const char* kSignalModeTrace = "SIGMOD=";
inline constexpr const char* kBarChangeTrace = "Bar change to ";
inline constexpr const char* kConversionErrorCaption = "Error";
}  // namespace text

}  // namespace servoprog
