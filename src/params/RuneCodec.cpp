// Rune block (95 bytes):
//   @18 PWM power (255 = 100 %)          rztr3
//   @37 flags: bit 1 inversion, bit 0 flips with every change of bit 1   ck1
//   @54 ProPTL in tenths of a second     rztr2
//   @64..71 servo name; everything else untouched.

#include "core/Bytes.h"
#include "params/Conversions.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {
constexpr int kFlags = 37;
constexpr int kInversionBit = 1;
constexpr int kInversionToggleBit = 0;
}  // namespace

bool DecodeRune(Editor& e, const std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kRuneBlockSize) return false;
    e.vgcrnrbtnCornerButton5.setEnabled(true);
    e.vgcrnrbtnCornerButton9.setEnabled(false);
    e.ck1.setChecked(testBit(b[kFlags], kInversionBit));
    e.rztr3.setPosition(b[18]);
    e.rztr2.setPosition(b[54]);
    return true;
}

bool EncodeRune(const Editor& e, std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kRuneBlockSize) return false;
    // The servo expects bit 0 to flip whenever the inversion bit changes.
    if (e.ck1.checked() != testBit(b[kFlags], kInversionBit)) {
        setBit(b[kFlags], kInversionBit, e.ck1.checked());
        flipBit(b[kFlags], kInversionToggleBit);
    }
    b[18] = clampToByte(e.rztr3.position());
    b[54] = clampToByte(e.rztr2.position());
    return true;
}

}  // namespace servoprog
