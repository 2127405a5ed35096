// Quill block (43 bytes read at address 0; files carry 95). Written back: bytes 0..23, or
// 0..27 when the servo has temperature and current limits (cxSpinEditTemp enabled).
//   @0 SysAmp   @1 damping   @2 sensitivity   @6 PWM power   @7 MinPower
//   @8 travel, right   @9 travel, left   @10 soft start level (above 10: the eleventh entry)
//   @12..14 protection power L1..L3   @15..17 protection time L1..L3 (unit 0.077 s)
//   @18 short-pulse code when @20 bit 7 is set: 220 SANWA SR, 143 FUTABA UR
//   @20 flags: bit 7 short pulse, bits 6/3 signal loss, bit 4 FUTABA SR, bit 0 inversion
//   @22 LE16 signed neutral   @24 temperature limit, C   @25 current limit, 0.1 A
//   @31..33 production date   @34..41 name

#include <algorithm>

#include "core/Bytes.h"
#include "params/CodecSteps.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

constexpr int kFlags = 20;
constexpr int kShortPulseBit = 7, kLossHoldBit = 6, kFutabaSrBit = 4, kLossNeutralBit = 3;
constexpr int kInversionBit = 0;
constexpr int kPulseCode = 18;
constexpr std::uint8_t kSanwaSrCode = 220, kFutabaUrCode = 143;
constexpr int kLastLevelEntry = 10;
// These values match the layout's @12..14 power bytes and @15..17 time bytes, one of each per
// level.
constexpr codec::ProtectionOffsets kProtection = {12, 15, 13, 16, 14, 17};
// Written to the limit bytes of a servo without limits (they only reach files).
constexpr std::uint8_t kNoTemperatureLimit = 50, kNoCurrentLimit = 77;

// Runs before any value is set in DecodeQuill. It fixes ranges, visibility and enabled states for
// this family, including a checked but disabled vgchckbxCheckBox1.
void decodeLayout(Editor& e) {
    using namespace codec;
    setRangePair(e.rztrNeutral, e.vgtrckbrNeutral, -25, 25);
    setRangePair(e.rztrDamping, e.vgtrckbrDamping, 1, 255);
    setTimeEditsMaximum(e, 18.0);
    setRangePair(e.rztrAngle, e.vgtrckbrAngle, 10, 255);
    e.vgtrckbrTrackBar2.setRange(10, 255);
    setMinimumPair(e.rztrPWM, e.vgtrckbrPWM, 25);

    setToolbarButtons(e, e.state.ProducedSinceMay2020);

    e.vgckSSR.setVisible(true);
    e.vgckUR.setVisible(true);
    e.vgchckbxCheckBox1.setChecked(true);
    e.vgchckbxCheckBox1.setVisible(true);
    e.vgchckbxCheckBox1.setEnabled(false);
    e.vglblLabel1SoftStart.setVisible(true);
    e.vghdcmbtxtbxSoftst.setVisible(true);
    e.vghdcmbtxtbxSoftst.setEnabled(true);
    e.lbl11.setVisible(true);
    e.vgtrckbrTrackBar2.setVisible(true);
    e.vgchckbxCheckBox5.setEnabled(false);
    e.ckOLpro.setEnabled(true);
}

// The FutabaSr bit wins over the short-pulse bit. A short pulse whose code byte is neither 220 nor
// 143 falls back to Standard. In Standard mode all three boxes stay enabled; otherwise only the
// box of the decoded mode is.
void decodeSignalMode(Editor& e, const std::uint8_t* b) {
    using codec::SignalMode;
    const std::uint8_t flags = b[kFlags];
    SignalMode mode = SignalMode::Standard;
    if (testBit(flags, kFutabaSrBit))
        mode = SignalMode::FutabaSr;
    else if (testBit(flags, kShortPulseBit) && b[kPulseCode] == kSanwaSrCode)
        mode = SignalMode::SanwaSr;
    else if (testBit(flags, kShortPulseBit) && b[kPulseCode] == kFutabaUrCode)
        mode = SignalMode::FutabaUr;
    codec::showSignalMode(e, mode, /*withHolders=*/false);
    const bool standard = mode == SignalMode::Standard;
    e.vgckNB.setEnabled(standard || mode == SignalMode::FutabaSr);
    e.vgckSSR.setEnabled(standard || mode == SignalMode::SanwaSr);
    e.vgckUR.setEnabled(standard || mode == SignalMode::FutabaUr);
}

}  // namespace

bool DecodeQuill(Editor& e, const std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kQuillBlockSize) return false;
    const std::uint8_t flags = b[kFlags];
    decodeLayout(e);
    codec::restoreGoNeutralEntry(e);
    // Bytes 1..10 select entries 0..9, and anything above 10 selects entry 10. A zero byte gives
    // index -1.
    e.vghdcmbtxtbxSoftst.setItemIndex(b[10] > 10 ? kLastLevelEntry : b[10] - 1);

    decodeSignalMode(e, b);
    e.ckInv.setChecked(testBit(flags, kInversionBit));
    e.vgchckbxCheckBox2.setChecked(testBit(flags, kInversionBit));

    // Protection is always on for this family; its box stays disabled.
    e.ckOLpro.setChecked(true);
    e.vgchckbxCheckBox5.setChecked(true);
    e.setProtectionEditsEnabled(true);
    codec::decodeProtection(e, b, kProtection, TimeRule::Quill);

    // Hold bit clear gives 0 whatever the neutral bit. Hold set with neutral set gives 2, and hold
    // alone gives 1. The encoder below writes the inverse.
    const int loss = !testBit(flags, kLossHoldBit) ? 0 : testBit(flags, kLossNeutralBit) ? 2 : 1;
    e.vghdcmbtxtbxHudComboTextBox1.setItemIndex(loss);

    codec::setHolderAndSlider(e.rztrAngle, e.vgtrckbrAngle, b[9]);
    e.vgtrckbrTrackBar2.setValue(b[8]);
    // The two bytes are read as a signed value, so FB FF gives -5.
    codec::setHolderAndSlider(e.rztrNeutral, e.vgtrckbrNeutral, static_cast<std::int16_t>(readLe16(b + 22)));
    codec::setSensitivity(e, b[2]);
    codec::setHolderAndSlider(e.rztrPWM, e.vgtrckbrPWM, b[6]);
    codec::setHolderAndSlider(e.rztrDamping, e.vgtrckbrDamping, b[1]);
    e.powerTuning.tb_min.setValue(b[7]);
    e.powerTuning.tb_samp.setValue(b[0]);
    e.rztrAngleChange();

    // The limits are read only when the edits are enabled. Plug-in enables them before calling the
    // decoder, for firmware that reports limits.
    if (e.cxSpinEditTemp.enabled()) {
        e.cxSpinEditTemp.setValue(temperatureFromByte(b[24]));
        e.cxSpinEditCurr.setValue(currentFromByte(b[25]));
    }
    return true;
}

// Writes into a block that already holds the servo's bytes. Anything not assigned here keeps its
// read value, such as the flag bits this code does not handle, or byte 18 when no short pulse is
// chosen.
bool EncodeQuill(const Editor& e, std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kQuillBlockSize) return false;
    std::uint8_t& flags = b[kFlags];

    const int level = e.vghdcmbtxtbxSoftst.itemIndex();
    // This is the inverse of the decode. Entries 0..9 write 1..10, and entry 10 writes 255, which
    // decodes back to entry 10.
    b[10] = level > 9 ? 255 : static_cast<std::uint8_t>(level + 1);

    b[9] = truncToByte(e.vgtrckbrAngle.value());
    b[8] = truncToByte(e.vgtrckbrTrackBar2.value());
    // Clamping first keeps the conversion to a 16-bit signed value in range; -5 is written as FB
    // FF.
    const double neutral = std::clamp(e.vgtrckbrNeutral.value(), -32768.0, 32767.0);
    writeLe16(b + 22, static_cast<std::uint16_t>(static_cast<std::int16_t>(neutral)));
    b[1] = truncToByte(e.vgtrckbrDamping.value());
    b[6] = truncToByte(e.vgtrckbrPWM.value());
    b[2] = clampToByte(e.rztrSensi.position());

    setBit(flags, kInversionBit, e.vgchckbxCheckBox2.checked());
    // The short-pulse block runs after this one, so if SSR or UR is checked it clears the FutabaSr
    // bit even when NB is checked. With both SSR and UR checked, UR's code 143 is written last.
    if (e.vgckNB.checked()) {
        setBit(flags, kFutabaSrBit, true);
        setBit(flags, kShortPulseBit, false);
    } else {
        setBit(flags, kFutabaSrBit, false);
    }
    if (e.vgckSSR.checked() || e.vgckUR.checked()) {
        setBit(flags, kShortPulseBit, true);
        setBit(flags, kFutabaSrBit, false);
        if (e.vgckSSR.checked()) b[kPulseCode] = kSanwaSrCode;
        if (e.vgckUR.checked()) b[kPulseCode] = kFutabaUrCode;
    } else {
        setBit(flags, kShortPulseBit, false);
    }

    codec::encodeProtection(e, b, kProtection, TimeRule::Quill);

    // Index 0 clears both bits, 1 sets only the hold bit, and 2 or more sets both.
    const int loss = e.vghdcmbtxtbxHudComboTextBox1.itemIndex();
    setBit(flags, kLossHoldBit, loss != 0);
    setBit(flags, kLossNeutralBit, loss != 0 && loss != 1);

    if (e.cxSpinEditTemp.enabled()) {
        b[24] = temperatureToByte(e.cxSpinEditTemp.value());
        b[25] = currentToByte(e.cxSpinEditCurr.value());
    } else {
        // Without limit edits, the fixed values 50 and 77 are written instead.
        b[24] = kNoTemperatureLimit;
        b[25] = kNoCurrentLimit;
    }

    // These come from the dialog's sliders whether or not the dialog is showing.
    b[7] = truncToByte(e.powerTuning.tb_min.value());
    b[0] = truncToByte(e.powerTuning.tb_samp.value());
    return true;
}

}  // namespace servoprog
