#pragma once
// The signal generator window (TForm4) as a model: with the tester card (AdapterKind Vrq) the
// card drives a servo with a pulse train of the chosen mode and width.

#include <array>
#include <cstdint>
#include <string>

#include "core/Controls.h"
#include "core/ProgramState.h"
#include "core/UserPorts.h"
#include "link/ReportChannel.h"

namespace servoprog {

// One signal mode: a pulse repetition period and the width range that goes with it (us).
struct SignalMode {
    const char* Name;      // shown in the mode list
    std::int32_t Period;   // sent to the card; 0 switches the output off
    std::int32_t StartWidth;
    std::int32_t MaxWidth;
    std::int32_t MinWidth;
    std::int32_t CentreWidth;  // track bar value after the mode is chosen, the Mid width
    const char* FreqText;      // as shown, not computed
    const char* PeriodText;
};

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

class SignalGenerator {
public:
    SignalGenerator(ProgramState& state, ReportChannel& channel, UserPorts& user);

    // The mode list (GroupBox5 "Singnal Output Setup"): the ten mode names.
    ListBox vghdcmbtxtbxHudComboTextBox1{"vghdcmbtxtbxHudComboTextBox1"};

    std::int32_t CurrentWidth = 0;  // the pulse width last sent (or implied by the mode)

    // Window creation: fills the mode list and selects DISABLE.
    void FormCreate();
    // A mode was selected (also when the selected entry is selected again).
    void vghdcmbtxtbxHudComboTextBox1Change();

private:
    ProgramState& state_;
    ReportChannel& channel_;
    UserPorts& user_;
};

}  // namespace servoprog
