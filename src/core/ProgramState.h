#pragma once
// Program-wide state, one object owned by the application and passed by reference.
// The names are those of the behaviour; each carries a one-line gloss.

#include <array>
#include <cstdint>
#include <string>

#include "core/Types.h"
#include "ports/Hid.h"

namespace servoprog {

inline constexpr std::size_t kParamBlockSize = 95;

struct ProgramState {
    // --- adapter link ---
    HidDevicePtr AdapterDevice;      // the program card, checked out from the controller
    bool AdapterConnected = false;   // the card has passed its handshake
    bool AdapterCheckedOut = false;  // the card device is taken from the controller
    bool HandshakeDone = false;      // the last handshake succeeded (decides "Adapter remove!")
    std::string AdapterVendor;       // the card's USB vendor string
    AdapterKind CurrentAdapterKind = AdapterKind::None;  // from the vendor string

    // --- servo detection ---
    ServoFamily CurrentFamily = ServoFamily::None;  // family of the servo last recognised
    bool ServoPresent = false;                      // the latest probe answer came from a recognised servo
    bool ServoWasPresent = false;                   // ServoPresent at the end of the previous completed poll
    bool PollBusy = false;                          // a poll cycle runs (stays set after a failed probe)
    bool StandardProbeLast = false;                 // with no servo: the last probe was the standard one
    double LastPollTime = 0;                        // clock reading (ms) of the previous tick that was timed
    std::string ServoName;                          // name of the servo last identified
    bool ProducedSinceMay2020 = false;              // the identified servo was made on/after 2020-05-01

    // --- parameters ---
    std::array<std::uint8_t, kParamBlockSize> ParamBlock{};  // the one parameter block buffer

    // --- program card boot loader ---
    HidDevicePtr BootDevice;           // the card in its boot loader (vendor 0x0472)
    bool BootDeviceReady = false;      // BootDevice is checked out
    bool ForcedAdapterUpdate = false;  // the forced path runs the card update
};

}  // namespace servoprog
