/*
 * Implements the detection watcher: recognise maps a probe answer to a family and selects that
 * family's page. pluggedIn picks a standard or legacy path from the answer bytes. Each path waits,
 * logs, reads blocks over the card channel, shows name, firmware and date, and hands the parameter
 * block to the family's decoder before telling the editor the values came from the servo. removed
 * clears the identity and the limit edits.
 */
#include "params/ServoIdentification.h"

#include <array>

#include "link/CardCommands.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"
#include "params/ServoIdentity.h"

namespace servoprog {

namespace {
constexpr int kStandardPlugInWaitMs = 70;
constexpr int kLegacyPlugInWaitMs = 25;
constexpr int kPavoDayAt = 48;  // where the date is looked for when the family names none

// @dayAt day, @+1 month, @+2 year - 2000.
std::string dateText(const std::uint8_t* block, int dayAt) {
    // Bytes 5, 3, 21 at dayAt, dayAt+1 and dayAt+2 give "2021/3/5".
    return formatProductionDate(block[dayAt + 2] + 2000, block[dayAt + 1], block[dayAt]);
}
}  // namespace

ServoIdentification::ServoIdentification(FlowContext& ctx, Editor& editor) : ctx_(ctx), editor_(editor) {}

ServoFamily ServoIdentification::recognise(const Report& answer, bool afterLegacyProbe) {
    const FamilyFacts* f = familyOfProbeAnswer(answer, afterLegacyProbe);
    const ServoFamily family = f ? f->family : ServoFamily::None;
    // Falls back to kPageOne when no family matches or the family's page is zero.
    ctx_.window.cxpgcntrl1.setActivePage(f && f->page ? f->page : kPageOne);
    return family;
}

bool ServoIdentification::answersStandardProbe(ServoFamily family) {
    return servoprog::answersStandardProbe(family);
}

void ServoIdentification::CheckProductionDate(const std::uint8_t* block) {
    const FamilyFacts* f = familyFacts(ctx_.state.CurrentFamily);
    // An unknown family, or one with a negative dayAt, reads the date at offset 48.
    const int at = f && f->dayAt >= 0 ? f->dayAt : kPavoDayAt;
    ctx_.state.ProducedSinceMay2020 = producedSinceMay2020(block[at + 2] + 2000, block[at + 1], block[at]);
}

void ServoIdentification::takeIdentity(const FamilyFacts& family, const std::uint8_t* block, bool captions) {
    ProgramState& state = ctx_.state;
    state.ServoName = servoNameFrom(block + family.nameAt);
    if (captions) {
        ctx_.window.showServoName(family.page, state.ServoName);
        ctx_.window.showProductionDate(family.page, dateText(block, family.dayAt));
    }
    // A family without the date check counts as not produced since May 2020, and its "Default"
    // button is disabled.
    if (family.checksProductionDate) {
        CheckProductionDate(block);
    } else {
        state.ProducedSinceMay2020 = false;
        ctx_.window.vgcrnrbtnCornerButton9.setEnabled(false);  // "Default"
    }
}

void ServoIdentification::setLimitEditsEnabled(bool on) {
    editor_.cxSpinEditTemp.setEnabled(on);
    editor_.cxSpinEditCurr.setEnabled(on);
}

void ServoIdentification::pluggedIn(const Report& answer) {
    const FamilyFacts* family = familyFacts(ctx_.state.CurrentFamily);
    // Byte 7 equal to 1 selects the standard path. The legacy path needs a legacy-only family,
    // byte 5 equal to its probe identity and byte 6 equal to 1.
    if (answer[7] == 1) {
        if (family) plugInStandard(*family, answer);
    } else if (family && family->legacyOnly && answer[5] == family->probeIdentity && answer[6] == 1) {
        plugInLegacy(*family);
    }
    // Any other answer of a present servo is neither standard nor legacy: nothing to show.
}

void ServoIdentification::plugInStandard(const FamilyFacts& family, const Report& a) {
    ctx_.clock.sleepMs(kStandardPlugInWaitMs);
    ctx_.log.LogMessage(text::kServoPlugIn);
    // A legacy-only family reaching this path still gets the wait and the log line, but nothing is
    // read.
    if (family.legacyOnly || !family.decode) return;  // nothing more for such an answer
    const std::uint8_t limits = a[6] & 0xF0;
    // The upper nibble of byte 6 decides whether limits exist: 0x5A gives 0x50 and enables them.
    // This must happen before decode, since DecodeQuill reads the limits only when the edits are
    // enabled.
    setLimitEditsEnabled(family.limitEditsByVersion && (limits == 0x50 || limits == 0x60));
    ctx_.window.showFirmware(family.page, formatProbeVersion(a[6], a[7], a[8]));
    // The buffer is zeroed at full block size and the decoder is given that size, so bytes past a
    // shorter read are zero.
    std::array<std::uint8_t, kParamBlockSize> block{};
    // On a failed read the firmware caption is already shown, but identity and editor stay
    // unchanged.
    if (!ctx_.channel.ReadBlock(card::kReadMemory, family.block.address, block.data(), family.block.length))
        return;
    takeIdentity(family, block.data(), true);
    family.decode(editor_, block.data(), block.size());
    editor_.valuesFromServo(ctx_.state.ServoName);
    if (family.slowPoll) ctx_.poll.setSlowPace(true);
}

void ServoIdentification::plugInLegacy(const FamilyFacts& family) {
    ctx_.clock.sleepMs(kLegacyPlugInWaitMs);
    ctx_.log.LogMessage(text::kServoPlugIn);
    std::array<std::uint8_t, kParamBlockSize> block{};
    // Identity block: @0..7 name, @8..9 packed date, @10 major, @11 minor version.
    const BlockPlace& id = family.identityBlock;
    // A failed identity read shows nothing. The parameter block then reuses the same buffer; if
    // that read fails, the identity stays shown but nothing is decoded. This path never runs the
    // production date check.
    if (!ctx_.channel.ReadBlock(card::kReadMemory, id.address, block.data(), id.length)) return;
    setLimitEditsEnabled(false);
    ctx_.state.ServoName = servoNameFrom(block.data() + family.nameAt);
    ctx_.window.showServoName(family.page, ctx_.state.ServoName);
    ctx_.window.showFirmware(family.page, formatOrinVersion(block[10], block[11]));
    const PackedDate d = unpackOrinDate(block[8], block[9]);
    ctx_.window.showProductionDate(family.page, formatProductionDate(d.year, d.month, d.day));
    if (ctx_.channel.ReadBlock(card::kReadMemory, family.block.address, block.data(), family.block.length)) {
        family.decode(editor_, block.data(), block.size());
        editor_.valuesFromServo(ctx_.state.ServoName);
    }
}

// The log line comes first, then identity, editor ownership and limit edits are cleared.
void ServoIdentification::removed() {
    ctx_.log.LogMessage(text::kServoRemove);
    forgetIdentity();
    editor_.valuesOwnerGone();
    setLimitEditsEnabled(false);
}

void ServoIdentification::forgetIdentity() {
    // What belonged to the servo goes with it: a name left behind would be taken for the next
    // servo's (a firmware update checks it).
    ctx_.state.ServoName.clear();
    ctx_.state.ProducedSinceMay2020 = false;
    ctx_.window.resetIdentityCaptions();
}

}  // namespace servoprog
