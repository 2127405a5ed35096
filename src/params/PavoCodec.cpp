// Pavo block (95 bytes at address 0). The power settings are kept four times, as sets 0..3;
// the editor shows set 0 or set 1 (byte 38 bit 6) and the encoder writes all four.
//   @0  BE16 maximum input pulse, unit 8/49 us     @2  BE16 minimum input pulse
//   @4  travel            @5  copy of the travel   @6  neutral + 128
//   @7  soft start level 1..10 (255: off)          @8  BE16 set 0 SysAmp
//   @10 BE16 set 0 damping                         @12 sensitivity
//   @15 set 3 PWM - 20    @17 set 2 PWM    @18 set 0 PWM    @19 set 1 PWM
//   @20 set 0 MinPower + 8   @21 set 1 MinPower   @22 set 2 MinPower - 4   @23 set 3 MinPower - 8
//   @25, @27, @29 BE16 SysAmp of sets 1..3
//   @37 flags (below)     @38 bit 6: the editor shows set 1 (never written)
//   @39, @41, @43 BE16 damping of sets 1..3
//   @48..50 production date   @53..58 protection levels (power, time) x 3   @64..71 name
// Flags @37: bit 7 protection, bits 6/5 signal loss, bit 4 soft start, bit 3 FUTABA SR,
// bit 2 SANWA SR, bit 1 inversion, bit 0 flipped with every change of bit 1.

#include <algorithm>

#include "core/Bytes.h"
#include "params/CodecSteps.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

constexpr int kFlags = 37;
constexpr int kProtectionBit = 7, kLossHoldBit = 6, kLossNeutralBit = 5, kSoftStartBit = 4;
constexpr int kFutabaSrBit = 3, kSanwaSrBit = 2, kInversionBit = 1, kInversionToggleBit = 0;
constexpr int kSetSelect = 38, kSetOneBit = 6;
constexpr int kLastLevelEntry = 10;  // "  Level  11": soft start off
constexpr codec::ProtectionOffsets kProtection = {53, 54, 55, 56, 57, 58};

// Pulse width pairs (maximum, minimum) in units of 8/49 us, written at bytes 0..3.
constexpr std::uint16_t kFutabaSrPulses[2] = {0x191F, 0x0AC4};  // 1050 us, 450 us
constexpr std::uint16_t kSanwaSrPulses[2] = {0x0B3E, 0x031C};   // 470 us, 130 us
constexpr std::uint16_t kStandardPulses[2] = {0x3BD0, 0x0BF6};  // 2500 us, 500 us
constexpr float kStandardMinimumUs = 490.0f;

void writePulses(std::uint8_t* b, const std::uint16_t (&pulses)[2]) {
    writeBe16(b + 0, pulses[0]);
    writeBe16(b + 2, pulses[1]);
}

void decodeLayout(Editor& e) {
    using namespace codec;
    setRangePair(e.rztrNeutral, e.vgtrckbrNeutral, -25, 25);
    setRangePair(e.rztrDamping, e.vgtrckbrDamping, 50, 600);
    setTimeEditsMaximum(e, 25.5);
    setRangePair(e.rztrAngle, e.vgtrckbrAngle, 1, 255);
    e.vgtrckbrTrackBar2.setRange(1, 255);
    setMinimumPair(e.rztrPWM, e.vgtrckbrPWM, 25);

    setToolbarButtons(e, e.state.ProducedSinceMay2020);

    e.vgckSSR.setVisible(true);
    e.vgckUR.setVisible(true);
    e.vgckUR.setEnabled(false);
    e.vglblLabel1SoftStart.setVisible(true);
    e.vghdcmbtxtbxSoftst.setVisible(true);
    e.vghdcmbtxtbxSoftst.setEnabled(true);
    e.vgchckbxCheckBox1.setVisible(true);
    e.vgchckbxCheckBox1.setEnabled(false);
    e.lbl11.setVisible(true);
    e.vgtrckbrTrackBar2.setVisible(true);
    e.vgchckbxCheckBox5.setEnabled(true);
    e.ckOLpro.setEnabled(true);
}

void decodeSignalMode(Editor& e, std::uint8_t flags) {
    using codec::SignalMode;
    const SignalMode mode = testBit(flags, kFutabaSrBit)  ? SignalMode::FutabaSr
                            : testBit(flags, kSanwaSrBit) ? SignalMode::SanwaSr
                                                          : SignalMode::Standard;
    codec::showSignalMode(e, mode, /*withHolders=*/true);
    // The end state of the three boxes for this family, whatever an earlier family left.
    e.vgckNB.setEnabled(mode != SignalMode::SanwaSr);
    e.vgckSSR.setEnabled(mode != SignalMode::FutabaSr);
    e.vgckUR.setEnabled(false);
}

}  // namespace

bool DecodePavo(Editor& e, const std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kPavoBlockSize) return false;
    const std::uint8_t flags = b[kFlags];
    decodeLayout(e);

    if (testBit(flags, kSoftStartBit))
        e.vghdcmbtxtbxSoftst.setItemIndex(b[7] > 10 ? kLastLevelEntry : b[7] - 1);
    else
        e.vghdcmbtxtbxSoftst.setItemIndex(kLastLevelEntry);
    codec::restoreGoNeutralEntry(e);
    e.ckSoftStart.setChecked(true);
    e.vgchckbxCheckBox1.setChecked(true);

    decodeSignalMode(e, flags);
    e.ckInv.setChecked(testBit(flags, kInversionBit));
    e.vgchckbxCheckBox2.setChecked(testBit(flags, kInversionBit));

    if (testBit(flags, kProtectionBit)) {
        e.ckOLpro.setChecked(true);
        e.vgchckbxCheckBox5.setChecked(true);
        e.setProtectionEditsEnabled(true);
        codec::decodeProtection(e, b, kProtection, TimeRule::Pavo);
    } else {
        // The holder first: its click event reads the box as it still stands.
        e.ckOLpro.setChecked(false);
        e.vgchckbxCheckBox5.setChecked(false);
        e.setProtectionEditsEnabled(false);
    }

    const int loss = !testBit(flags, kLossHoldBit) ? 0 : testBit(flags, kLossNeutralBit) ? 2 : 1;
    e.vghdcmbtxtbxHudComboTextBox1.setItemIndex(loss);

    codec::setJoinedTravel(e, b[4]);
    codec::setHolderAndSlider(e.rztrNeutral, e.vgtrckbrNeutral, b[6] - 128);
    codec::setSensitivity(e, b[12]);
    const bool setOne = testBit(b[kSetSelect], kSetOneBit);
    codec::setHolderAndSlider(e.rztrPWM, e.vgtrckbrPWM, setOne ? b[19] : b[18]);
    codec::setHolderAndSlider(e.rztrDamping, e.vgtrckbrDamping, readBe16(b + (setOne ? 39 : 10)));
    e.powerTuning.tb_min.setValue(b[21]);
    e.powerTuning.tb_samp.setValue(readBe16(b + 25));
    e.rztrAngleChange();
    return true;
}

bool EncodePavo(const Editor& e, std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kPavoBlockSize) return false;
    std::uint8_t& flags = b[kFlags];

    const int level = e.vghdcmbtxtbxSoftst.itemIndex();
    if (level > 9) {
        b[7] = 255;
        setBit(flags, kSoftStartBit, false);
    } else {
        b[7] = static_cast<std::uint8_t>(level + 1);  // no entry selected gives 0
        setBit(flags, kSoftStartBit, true);
    }

    if (e.vgckNB.checked()) {
        setBit(flags, kFutabaSrBit, true);
        setBit(flags, kSanwaSrBit, false);
        writePulses(b, kFutabaSrPulses);
    } else if (e.vgckSSR.checked()) {
        setBit(flags, kSanwaSrBit, true);
        setBit(flags, kFutabaSrBit, false);
        writePulses(b, kSanwaSrPulses);
    } else {
        setBit(flags, kFutabaSrBit, false);
        setBit(flags, kSanwaSrBit, false);
        // A minimum pulse left short by a short-pulse mode goes back to the standard pair.
        const float minimumUs = static_cast<float>(readBe16(b + 2)) * 8.0f / 49.0f;
        if (minimumUs < kStandardMinimumUs) writePulses(b, kStandardPulses);
    }
    b[4] = b[5] = clampToByte(e.rztrAngle.position());

    if (e.ckInv.checked() != testBit(flags, kInversionBit)) {
        setBit(flags, kInversionBit, e.ckInv.checked());
        flipBit(flags, kInversionToggleBit);
    }

    if (e.ckOLpro.checked()) {
        setBit(flags, kProtectionBit, true);
        codec::encodeProtection(e, b, kProtection, TimeRule::Pavo);
    } else {
        setBit(flags, kProtectionBit, false);
    }

    const int loss = e.vghdcmbtxtbxHudComboTextBox1.itemIndex();
    setBit(flags, kLossHoldBit, loss != 0);
    setBit(flags, kLossNeutralBit, loss != 0 && loss != 1);

    b[6] = lowByte(static_cast<unsigned>(e.rztrNeutral.position() + 128));
    b[12] = clampToByte(e.rztrSensi.position());

    const int pwm = e.rztrPWM.position();
    b[18] = b[19] = b[17] = clampToByte(pwm);
    b[15] = lowByte(static_cast<unsigned>(pwm - 20));

    const double minPower = e.powerTuning.tb_min.value();
    const int m = truncToByte(minPower);
    b[20] = lowByte(static_cast<unsigned>(m + 8));
    b[21] = static_cast<std::uint8_t>(m);
    b[22] = minPower > 4 ? static_cast<std::uint8_t>(m - 4) : 1;
    b[23] = minPower > 8 ? static_cast<std::uint8_t>(m - 8) : 1;

    const std::uint16_t sysAmp = truncToWord(e.powerTuning.tb_samp.value());
    for (int at : {8, 25, 27, 29}) writeBe16(b + at, sysAmp);
    const std::uint16_t damping = static_cast<std::uint16_t>(std::max(0, e.rztrDamping.position()));
    for (int at : {10, 39, 41, 43}) writeBe16(b + at, damping);
    return true;
}

}  // namespace servoprog
