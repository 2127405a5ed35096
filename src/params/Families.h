#pragma once
// The servo families as the program knows them: one row per family with how it is recognised,
// where its parameter block lies, how much of it goes back, where its name and production date
// sit, its codec and its editor page. A new family is one more row.

#include <cstddef>
#include <cstdint>

#include "core/MainWindowModel.h"
#include "core/Types.h"
#include "ports/Hid.h"

namespace servoprog {

class Editor;

// A run of servo memory: 16-bit address and length.
struct BlockPlace {
    std::uint16_t address = 0;
    std::uint16_t length = 0;
};

using BlockDecoder = bool (*)(Editor& editor, const std::uint8_t* block, std::size_t size);
using BlockEncoder = bool (*)(Editor& editor, std::uint8_t* block, std::size_t size);

struct FamilyFacts {
    ServoFamily family;

    // Recognition by the detection poll: probe answer byte 5, with byte 7 = 1 (a standard
    // answer) or, for a family only the legacy probe finds, in answer to the legacy probe.
    std::uint8_t probeIdentity;
    bool legacyOnly;  // recognised only in answer to the legacy probe (and polled with it)
    // Recognition by the Read button's identity query: answer byte 0 (0: the query never names
    // it), and whether answer byte 2 must be 1.
    std::uint8_t queryIdentity;
    bool queryNeedsVersionOne;

    BlockPlace identityBlock;         // an identity block of its own (length 0: the parameter block has it)
    BlockPlace block;                 // read from the servo: at plug-in, by Read, before a write
    std::uint16_t written;            // bytes of the block written back by a normal write
    std::uint16_t writtenWithLimits;  // with the temperature and current limits enabled (0: same)
    bool writesOrinFrame;             // written as the 23-byte Orin frame at 0x55A9
    std::uint16_t highLevelWritten;   // bytes of a sealed configuration written back

    // Identity fields in the block read at plug-in and by Read (-1: none there).
    int nameAt;                 // 8 bytes
    int dayAt;                  // day, month, year - 2000
    bool checksProductionDate;  // the date decides "UPF" (else ProducedSinceMay2020 is cleared)
    bool slowPoll;              // polled every 1200 ms while present
    // The temperature and current limit edits take part when the high nibble of probe answer
    // byte 6 is 5 or 6 (else they are disabled for every family).
    bool limitEditsByVersion;

    BlockDecoder decode;  // nullptr: no editor for this family
    BlockEncoder encode;
    std::size_t codecSize;  // the block size the codec needs (0: no codec)
    std::size_t fileSize;   // bytes of a parameter file (*.svo)
    // The mark 0x56 0x33 ("V3") at bytes 93..94 of a parameter file: Mark, a file of this family
    // carries it (and must, to be opened); RefuseMark, a file that carries it is refused.
    enum class FileMark { None, Mark, RefuseMark } fileMark;
    int page;  // editor page shown while it is present (0: left as it is)

    // The editor rules: independent left and right travel that no signal mode rescales, with
    // the three short-pulse modes selectable (else one travel, FUTABA UR disabled); and whether
    // the FUTABA SR box takes part in the short-pulse interlock at all.
    bool independentTravel;
    bool futabaSrInterlock;
};

// What the editor rules need of the current family (the defaults when it is None or Vexo).
bool independentTravel(ServoFamily family);
bool futabaSrInterlock(ServoFamily family);

// The row of a family, or nullptr for None.
const FamilyFacts* familyFacts(ServoFamily family);

// The family a probe answer names (byte 1 = 1 and byte 2 = 0 already checked), or nullptr.
// `afterLegacyProbe`: the probe just sent was the legacy one.
const FamilyFacts* familyOfProbeAnswer(const Report& answer, bool afterLegacyProbe);

// The family the identity query's four bytes name (@0 identity, @1..3 version), or nullptr.
const FamilyFacts* familyOfIdentityQuery(const std::uint8_t* answer);

// The editor page a family shows (page one for a family without a page of its own).
int pageOf(ServoFamily family);

// Does a present servo of this family keep answering the standard probe?
bool answersStandardProbe(ServoFamily family);

}  // namespace servoprog
