#pragma once
// The simulator's setting, from `--simulate SETUP`: a servo family (none, orin, pavo, quill,
// rune, vexo) optionally followed by comma-separated key=value settings, for example
//   pavo,adapter=stm32,name=MG-90,date=2021-03-05,latency=1
// An unknown family or key, or a value that does not fit its key, is an error naming it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "sim/SimCard.h"
#include "sim/SimDevice.h"

namespace servoprog::sim {

// One servo of a plug-in script: put into the slot, left there for a while, taken out.
struct PlugIn {
    ServoFamily family = ServoFamily::Pavo;
    std::optional<std::string> name;  // else the setup's name, else the family's
    bool ignoresWrites = false;
};

struct SimSetup {
    ServoFamily family = ServoFamily::Pavo;  // the servo in the card (None: empty slot)
    CardKind adapter = CardKind::Stm32;
    std::string product = "USB Servo Program Card V2.1u";  // the card's USB product string
    std::optional<std::string> name;                       // servo name (at most 8 characters)
    std::optional<int> year, month, day;                   // production date
    std::optional<std::uint32_t> version;                  // three version bytes, e.g. 0x1A0103
    std::optional<std::uint8_t> quillLimits;               // Quill: high nibble of the first version byte
    double latencyMs = 0;                                  // per exchange
    std::uint8_t status = 1;                               // card status byte at start (0: needs init)
    std::optional<std::string> bootVersion;                // servo boot loader version text, e.g. V1.3
    std::optional<std::uint16_t> bootId;                   // servo boot loader identity bytes, e.g. 0x0102
    std::vector<Fault> cardFaults;                         // faults on the card's exchanges
    std::optional<int> recordFault;                        // boot loader: answer record N wrongly
    bool cardPlugged = true;                               // the card is on the bus at start
    bool cardInBootLoader = false;                         // card=boot: its boot loader is on the bus instead
    bool ignoresWrites = false;  // writes=ignored: the servo acknowledges writes, keeps its memory
    // plugins=...: servos put into the slot one after the other, after the setup's own servo
    // (if any). Each stays holdMs in the slot; the slot stays empty gapMs between two.
    std::vector<PlugIn> plugIns;
    int holdMs = 3000;
    int gapMs = 1000;
};

// Parses SETUP into `out`. Returns false with a message naming the bad part.
bool parseSimSetup(const std::string& text, SimSetup& out, std::string& error);

// The keys parseSimSetup knows, for help texts.
std::string simSetupHelp();

}  // namespace servoprog::sim
