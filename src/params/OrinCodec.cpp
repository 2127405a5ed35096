// Orin block (22 bytes read at address 0x55A7; a file stores the same 22 bytes):
//   @0 SysAmp   @1 damping 5..100   @2 sensitivity (read as a level 0..3)
//   @4 neutral + 240   @5 neutral + 47 (both modulo 256)   @6 PWM power   @7 MinPower
//   @8 copy of the travel   @9 travel 130..255   @10 soft start: 10 or less on, above 10 off
//   @12/@13, @14/@15, @16/@17 protection level 1..3 power and time (unit 0.077 s)
//   @20 flags: bit 5 keep position on signal loss, bit 4 FUTABA SR, bit 0 inversion
//   @21 not interpreted and never sent: the write frame carries bytes 0..20 only.
// Write frame (23 bytes at 0x55A9): @0 0xA9, @1..21 block bytes 0..20, @22 their 8-bit sum.

#include "core/Bytes.h"
#include "params/CodecSteps.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

constexpr int kFlags = 20;
constexpr int kKeepPositionBit = 5, kFutabaSrBit = 4, kInversionBit = 0;
constexpr int kNeutralCentre = 240, kNeutralCopyOffset = 47;
constexpr std::uint8_t kSoftStartOn = 10, kSoftStartOff = 255;
constexpr codec::ProtectionOffsets kProtection = {12, 13, 14, 15, 16, 17};
constexpr std::uint8_t kFrameMarker = 0xA9;
constexpr std::size_t kFramedBytes = 21;  // block bytes 0..20

void decodeLayout(Editor& e) {
    using namespace codec;
    setRangePair(e.rztrNeutral, e.vgtrckbrNeutral, -14, 14);
    setRangePair(e.rztrDamping, e.vgtrckbrDamping, 5, 100);
    setTimeEditsMaximum(e, 19.6);
    setRangePair(e.rztrAngle, e.vgtrckbrAngle, 130, 255);
    e.vgtrckbrTrackBar2.setRange(130, 255);
    setMinimumPair(e.rztrPWM, e.vgtrckbrPWM, 1);

    e.vgckSSR.setVisible(false);
    e.vgckUR.setVisible(false);
    e.ckOLpro.setEnabled(false);
    setToolbarButtons(e, false);
    // Only "  Release" and "  Keep Position" are offered.
    if (e.vghdcmbtxtbxHudComboTextBox1.count() == 3) e.vghdcmbtxtbxHudComboTextBox1.deleteItem(2);
}

// The servo reports its sensitivity in four levels; the holder's range shows each as 5.
int sensitivityLevel(std::uint8_t byte) {
    if (byte <= 14) return 0;
    if (byte <= 28) return 1;
    if (byte <= 52) return 2;
    return 3;
}

}  // namespace

bool DecodeOrin(Editor& e, const std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kOrinBlockSize) return false;
    const std::uint8_t flags = b[kFlags];
    decodeLayout(e);

    codec::setHolderAndSlider(e.rztrNeutral, e.vgtrckbrNeutral, b[4] - kNeutralCentre);
    codec::setJoinedTravel(e, b[9]);
    codec::setHolderAndSlider(e.rztrDamping, e.vgtrckbrDamping, b[1]);

    e.vglblLabel1SoftStart.setVisible(false);
    e.vghdcmbtxtbxSoftst.setVisible(false);
    e.vgchckbxCheckBox1.setVisible(true);
    e.vgchckbxCheckBox1.setEnabled(true);
    e.vgckNB.setEnabled(true);
    e.lbl11.setVisible(true);
    e.vgtrckbrTrackBar2.setVisible(true);
    e.vgchckbxCheckBox5.setEnabled(true);

    codec::setHolderAndSlider(e.rztrPWM, e.vgtrckbrPWM, b[6]);
    codec::setSensitivity(e, sensitivityLevel(b[2]));
    const bool softStart = b[10] <= 10;
    e.ckSoftStart.setChecked(softStart);
    e.vgchckbxCheckBox1.setChecked(softStart);
    e.ckInv.setChecked(testBit(flags, kInversionBit));
    e.vgchckbxCheckBox2.setChecked(testBit(flags, kInversionBit));
    e.ckNB.setChecked(testBit(flags, kFutabaSrBit));
    e.vgckNB.setChecked(testBit(flags, kFutabaSrBit));
    e.vghdcmbtxtbxHudComboTextBox1.setItemIndex(testBit(flags, kKeepPositionBit) ? 1 : 0);

    // Protection is always on for this family: both boxes checked, then locked.
    e.ckOLpro.setChecked(true);
    e.vgchckbxCheckBox5.setChecked(true);
    e.vgchckbxCheckBox5.setEnabled(false);
    e.ckOLpro.setEnabled(false);

    const auto edits = e.protectionEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::uint8_t byte = b[kProtection[i]];
        edits[i]->setValue(i % 2 == 0 ? percentFromByte(byte) : timeFromByte(TimeRule::Orin, byte));
        edits[i]->setEnabled(true);
        // Noted like the other families' times: a byte above the edits' maximum goes back as it was.
        if (i % 2 == 1) e.decodedTimes[i / 2] = {true, TimeRule::Orin, byte, edits[i]->value()};
    }

    e.powerTuning.tb_min.setValue(b[7]);
    e.powerTuning.tb_samp.setValue(b[0]);
    return true;
}

bool EncodeOrin(Editor& e, std::uint8_t* b, std::size_t size) {
    if (b == nullptr || size < kOrinBlockSize) return false;
    std::uint8_t& flags = b[kFlags];

    b[9] = b[8] = clampToByte(e.rztrAngle.position());
    const unsigned neutral = static_cast<unsigned>(e.rztrNeutral.position());
    b[4] = lowByte(neutral + kNeutralCentre);
    b[5] = lowByte(neutral + kNeutralCopyOffset);
    b[0] = truncToByte(e.powerTuning.tb_samp.value());
    b[1] = clampToByte(e.rztrDamping.position());
    b[6] = clampToByte(e.rztrPWM.position());
    b[7] = truncToByte(e.powerTuning.tb_min.value());
    b[2] = clampToByte(e.rztrSensi.position());
    b[10] = e.ckSoftStart.checked() ? kSoftStartOn : kSoftStartOff;
    setBit(flags, kInversionBit, e.ckInv.checked());
    e.ckNB.setChecked(e.vgckNB.checked());
    setBit(flags, kFutabaSrBit, e.ckNB.checked());
    setBit(flags, kKeepPositionBit, e.vghdcmbtxtbxHudComboTextBox1.itemIndex() == 1);
    codec::encodeProtection(e, b, kProtection, TimeRule::Orin);
    return true;
}

bool BuildOrinWriteFrame(std::uint8_t* buffer, std::size_t size) {
    if (buffer == nullptr || size < kOrinWriteFrameSize) return false;
    std::uint8_t sum = 0;
    // From the top down, so each byte moves up one place before it is overwritten.
    for (int i = static_cast<int>(kFramedBytes) - 1; i >= 0; --i) {
        sum = static_cast<std::uint8_t>(sum + buffer[i]);
        buffer[i + 1] = buffer[i];
    }
    buffer[0] = kFrameMarker;
    buffer[kFramedBytes + 1] = sum;
    return true;
}

}  // namespace servoprog
