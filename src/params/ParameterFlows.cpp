#include "params/ParameterFlows.h"

#include <algorithm>
#include <array>

#include "link/CardCommands.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"
#include "params/ServoIdentification.h"
#include "params/ServoIdentity.h"
#include "params/WriteCheck.h"

namespace servoprog {

namespace {
constexpr int kIdentityQueryLength = 4;  // @0 identity, @1..3 version bytes
constexpr int kReadWaitMs = 70;          // between the identity query and the block read
constexpr int kHighLevelResumeMs = 100;  // the poll's short stop after a high-level write
}  // namespace

ParameterFlows::ParameterFlows(FlowContext& ctx, Editor& editor, ServoIdentification& identification)
    : ctx_(ctx), editor_(editor), identification_(identification) {}

Outcome ParameterFlows::fail(const char* message) {
    ctx_.log.LogMessage(message);
    ctx_.link.SignalResult(false);
    return Outcome::failed(message);
}

void ParameterFlows::resetIdentityAfterFailedQuery() {
    editor_.pendingChanges.servoUnknown();  // no servo answered: what one holds is not known
    ctx_.state.CurrentFamily = ServoFamily::None;
    ctx_.state.ServoName.clear();
    ctx_.window.resetIdentityCaptions();
}

Outcome ParameterFlows::ReadParameters() {
    ProgramState& state = ctx_.state;
    if (ctx_.user.shiftHeld() && ctx_.log.visibleContains(text::kPowerTuningWord)) {
        editor_.powerTuning.showBeside(ctx_.window.Form1);
        return Outcome::done();
    }
    if (!state.AdapterConnected || state.PollBusy) {
        ctx_.log.LogMessage(text::kError01);
        ctx_.link.SignalResult(false);
        return Outcome::refused(text::kError01);
    }
    if (ctx_.poll.transferPauseRunning()) return Outcome::refused();  // a read or write < 300 ms ago
    ctx_.poll.pauseForTransfer();

    std::array<std::uint8_t, kParamBlockSize> buffer{};
    if (const FamilyFacts* f = familyFacts(state.CurrentFamily); f && f->legacyOnly) {
        // Only the poll can recognise such a servo: no identity query, no result signal.
        if (!ctx_.channel.ReadBlock(card::kReadMemory, f->block.address, buffer.data(), f->block.length)) {
            ctx_.log.LogMessage(text::kError03);
            return Outcome::failed(text::kError03);
        }
        lastRead_.assign(buffer.begin(), buffer.begin() + f->block.length);
        f->decode(editor_, buffer.data(), buffer.size());
        editor_.valuesFromServo(state.ServoName);
        ctx_.log.LogMessage(text::kSuccessRead);
        return Outcome::done(text::kSuccessRead);
    }

    // A failed query leaves zeros, which name no family.
    ctx_.channel.ReadBlock(card::kIdentityProbe, 0, buffer.data(), kIdentityQueryLength);
    const FamilyFacts* family = familyOfIdentityQuery(buffer.data());
    if (!family) {
        const Outcome failed = fail(text::kError02);
        resetIdentityAfterFailedQuery();
        return failed;
    }
    if (family->family != state.CurrentFamily) identification_.forgetIdentity();  // another servo
    state.CurrentFamily = family->family;
    ctx_.window.showFirmware(kPageOne, formatProbeVersion(buffer[1], buffer[2], buffer[3]));
    ctx_.clock.sleepMs(kReadWaitMs);
    if (!ctx_.channel.ReadBlock(card::kReadMemory, family->block.address, buffer.data(),
                                family->block.length))
        return fail(text::kError03);
    lastRead_.assign(buffer.begin(), buffer.begin() + family->block.length);
    if (!family->decode) {  // a Vexo: its identity only
        editor_.valuesOwnerNotPresent();
        return Outcome::done();
    }
    // Read leaves page four's captions as the poll set them.
    identification_.takeIdentity(*family, buffer.data(), family->page == kPageOne);
    family->decode(editor_, buffer.data(), buffer.size());
    editor_.valuesFromServo(state.ServoName);
    ctx_.log.LogMessage(text::kSuccessRead);
    ctx_.link.SignalResult(true);
    return Outcome::done(text::kSuccessRead);
}

Outcome ParameterFlows::WriteParameters() {
    const ProgramState& state = ctx_.state;
    if (!state.AdapterConnected || state.CurrentFamily == ServoFamily::None || state.PollBusy) {
        ctx_.log.LogMessage(text::kError05);
        ctx_.link.SignalResult(false);
        return Outcome::refused(text::kError05);
    }
    if (ctx_.poll.transferPauseRunning()) return Outcome::refused();
    ctx_.poll.pauseForTransfer();
    return ctx_.user.shiftHeld() ? highLevelWrite() : normalWrite();
}

Outcome ParameterFlows::PreviewWrite() {
    previewOnly_ = true;
    const Outcome outcome = WriteParameters();
    previewOnly_ = false;
    return outcome;
}

bool ParameterFlows::readCurrentBlock(const BlockPlace& place, std::uint8_t* block) {
    if (ctx_.channel.ReadBlock(card::kReadMemory, place.address, block, place.length)) return true;
    fail(text::kError04);
    return false;
}

Outcome ParameterFlows::writeOutcome(bool written, const char* failure) {
    if (!written) return fail(failure);
    ctx_.log.LogMessage(text::kSuccessWrite);
    ctx_.link.SignalResult(true);
    return Outcome::done(text::kSuccessWrite);
}

namespace {
// Where a family's block goes back and how many bytes of it.
BlockPlace writePlace(const FamilyFacts& family, std::uint16_t length) {
    return {family.writesOrinFrame ? card::kOrinFrame : std::uint16_t{0}, length};
}
}  // namespace

Outcome ParameterFlows::normalWrite() {
    const FamilyFacts& family = *familyFacts(ctx_.state.CurrentFamily);
    std::array<std::uint8_t, kParamBlockSize> current{};
    if (!readCurrentBlock(family.block, current.data())) return Outcome::failed(text::kError04);
    if (beforeWrite && !previewOnly_) beforeWrite(current.data(), family.block.length);
    // A preview leaves ParamBlock as it was: a later Save still writes what it holds.
    std::array<std::uint8_t, kParamBlockSize> previewBlock = ctx_.state.ParamBlock;
    auto& block = previewOnly_ ? previewBlock : ctx_.state.ParamBlock;
    std::copy(current.begin(), current.begin() + family.block.length, block.begin());
    std::uint16_t length = family.written;
    if (family.encode) {  // a Vexo's block goes back as it was read
        family.encode(editor_, block.data(), block.size());
        if (family.writtenWithLimits && editor_.cxSpinEditTemp.enabled()) length = family.writtenWithLimits;
        if (family.writesOrinFrame) BuildOrinWriteFrame(block.data(), block.size());
    }
    const Outcome outcome = sendWrite(family, current.data(), block.data(), length, text::kError06);
    if (!previewOnly_) noteServoAfterWrite(outcome, true);
    return outcome;
}

void ParameterFlows::noteServoAfterWrite(const Outcome& outcome, bool fromEditor) {
    PendingChanges& pending = editor_.pendingChanges;
    if (!outcome.ok()) {  // some chunks may have gone: what the servo holds is not known
        pending.servoUnknown();
        return;
    }
    // The editor's settings are what the encoder wrote. Taken from the editor rather than from
    // the bytes: a value the servo keeps in coarser steps (a time of 1.5 s kept as 1.428 s)
    // would otherwise stay marked, although writing it again changes nothing.
    if (fromEditor) {
        pending.servoHoldsEditor();
        return;
    }
    const ServoFamily family = ctx_.state.CurrentFamily;
    const std::vector<std::uint8_t> held = blockAfterWrite(family, lastWrite_);
    pending.servoHolds(settingsOfBlock(family, held.data(), held.size(), editor_.cxSpinEditTemp.enabled()));
}

Outcome ParameterFlows::sendWrite(const FamilyFacts& family, const std::uint8_t* current,
                                  const std::uint8_t* block, std::uint16_t length, const char* failure) {
    const BlockPlace to = writePlace(family, length);
    lastWrite_ = {{current, current + family.block.length}, {block, block + to.length}, to};
    if (previewOnly_) return Outcome::done();
    return writeOutcome(ctx_.channel.WriteBlock(card::kWriteMemory, to.address, block, to.length), failure);
}

Outcome ParameterFlows::highLevelWrite() {
    ctx_.log.LogMessage(text::kHighLevelMode);
    const FamilyFacts& family = *familyFacts(ctx_.state.CurrentFamily);
    // The file may carry fewer bytes than the family writes: start from the servo's current
    // block, so that no stale bytes of an earlier file or edit are sent.
    std::array<std::uint8_t, kParamBlockSize> current{};
    if (!readCurrentBlock(family.block, current.data())) return Outcome::failed(text::kError04);
    std::array<std::uint8_t, kParamBlockSize> loaded = current;
    const SealedLoad result = loadSealedConfig ? loadSealedConfig(loaded.data()) : SealedLoad::Refused;
    if (result != SealedLoad::Loaded) {
        // After an error box the box is the one report; the card still gets the failure signal.
        if (result == SealedLoad::Refused) return fail(text::kError506);
        ctx_.link.SignalResult(false);
        return Outcome::failed({});
    }
    if (beforeWrite && !previewOnly_) beforeWrite(current.data(), family.block.length);
    std::array<std::uint8_t, kParamBlockSize> previewBlock{};
    auto& block = previewOnly_ ? previewBlock : ctx_.state.ParamBlock;
    block = loaded;
    // As the normal write for a Quill: the first 24 bytes, 28 with the temperature and current limits.
    std::uint16_t length = family.highLevelWritten;
    if (family.writtenWithLimits && editor_.cxSpinEditTemp.enabled()) length = family.writtenWithLimits;
    if (family.writesOrinFrame) BuildOrinWriteFrame(block.data(), block.size());
    const Outcome outcome = sendWrite(family, current.data(), block.data(), length, text::kError507);
    if (!previewOnly_) noteServoAfterWrite(outcome, false);
    if (outcome.ok() && !previewOnly_) {
        ctx_.poll.pause();
        ctx_.clock.sleepMs(kHighLevelResumeMs);
        ctx_.poll.resume();
    }
    return outcome;
}

Outcome ParameterFlows::RestoreDefaults() {
    if (!ctx_.state.AdapterConnected || ctx_.state.PollBusy) return Outcome::refused();
    std::uint8_t answer = 0;  // cleared: a failed request leaves no 0xAA behind
    ctx_.channel.ReadBlock(card::kFactoryDefaults, 0, &answer, 1);
    if (answer != 0xAA) {
        ctx_.log.LogMessage(text::kErrorDefault);
        return Outcome::failed(text::kErrorDefault);
    }
    ctx_.log.LogMessage(text::kSuccessDefault);
    editor_.pendingChanges.servoUnknown();  // the servo's own defaults, which it does not tell
    return Outcome::done(text::kSuccessDefault);
}

}  // namespace servoprog
