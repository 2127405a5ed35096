#include "params/ParameterFlows.h"

#include <array>

#include "link/CardCommands.h"
#include "link/ServoIdentity.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {
constexpr int kQuillShortWrite = 24;
constexpr int kQuillLimitsWrite = 28;

// The identity answer to the query: @0 family identity, @1..3 version bytes.
struct IdentityRow {
    std::uint8_t identity;
    bool needsByte2IsOne;
    ServoFamily family;
    std::uint16_t length;
};
constexpr IdentityRow kIdentityRows[] = {
    {0x03, true, ServoFamily::Pavo, 95},
    {0x02, true, ServoFamily::Vexo, 95},
    {0x33, true, ServoFamily::Quill, 43},
    {0x04, false, ServoFamily::Rune, 95},
};

const IdentityRow* lookUp(const std::uint8_t* answer) {
    for (const auto& row : kIdentityRows)
        if (answer[0] == row.identity && (!row.needsByte2IsOne || answer[2] == 1)) return &row;
    return nullptr;
}

// Block bytes read before a normal write, by family.
struct Transfer {
    std::uint16_t address;
    std::uint16_t length;
};
Transfer readBeforeWrite(ServoFamily f) {
    switch (f) {
        case ServoFamily::Quill: return {0, kQuillBlockSize};
        case ServoFamily::Orin: return {card::kOrinParams, kOrinBlockSize};
        default: return {0, kPavoBlockSize};
    }
}

}  // namespace

ParameterFlows::ParameterFlows(ProgramState& state, ReportChannel& channel, Clock& clock, MessageLog& log,
                               MainWindowModel& window, Editor& editor, UserPorts& user, AdapterLink& link,
                               DetectionPoll& poll, Timer& tmr1, Timer& tmr2)
    : state_(state),
      channel_(channel),
      clock_(clock),
      log_(log),
      window_(window),
      editor_(editor),
      user_(user),
      link_(link),
      poll_(poll),
      tmr1_(tmr1),
      tmr2_(tmr2) {}

void ParameterFlows::resetIdentityAfterFailedQuery() {
    state_.CurrentFamily = ServoFamily::None;
    state_.ServoName.clear();
    window_.resetIdentityCaptions();
}

void ParameterFlows::ReadParameters() {
    if (user_.shiftHeld() && log_.visibleContains(text::kPowerTuningWord)) {
        editor_.powerTuning.showBeside(window_.Form1);
        return;
    }
    if (!state_.AdapterConnected || state_.PollBusy) {
        log_.LogMessage(text::kError01);
        link_.SignalResult(false);
        return;
    }
    if (tmr2_.enabled()) return;  // a read or write started less than 300 ms ago
    tmr2_.setEnabled(true);
    tmr1_.setEnabled(false);

    std::array<std::uint8_t, kParamBlockSize> buffer{};
    if (state_.CurrentFamily == ServoFamily::Orin) {
        // Only the poll can recognise an Orin: no identity query, no result signal.
        if (channel_.ReadBlock(card::kReadMemory, card::kOrinParams, buffer.data(), kOrinBlockSize)) {
            lastRead_.assign(buffer.begin(), buffer.begin() + kOrinBlockSize);
            DecodeOrin(editor_, buffer.data(), buffer.size());
            log_.LogMessage(text::kSuccessRead);
        } else {
            log_.LogMessage(text::kError03);
        }
        return;
    }

    channel_.ReadBlock(card::kIdentityProbe, 0, buffer.data(), 4);  // a failed query leaves zeros
    const IdentityRow* row = lookUp(buffer.data());
    if (!row) {
        log_.LogMessage(text::kError02);
        link_.SignalResult(false);
        resetIdentityAfterFailedQuery();
        return;
    }
    state_.CurrentFamily = row->family;
    window_.cxlblFirm.setText(text::kFirmwarePrefix + formatProbeVersion(buffer[1], buffer[2], buffer[3]));
    clock_.sleepMs(70);
    if (!channel_.ReadBlock(card::kReadMemory, 0, buffer.data(), row->length)) {
        log_.LogMessage(text::kError03);
        link_.SignalResult(false);
        return;
    }
    lastRead_.assign(buffer.begin(), buffer.begin() + row->length);
    const std::uint8_t* b = buffer.data();
    switch (state_.CurrentFamily) {
        case ServoFamily::Pavo:
        case ServoFamily::Quill: {
            const bool quill = state_.CurrentFamily == ServoFamily::Quill;
            const int nameAt = quill ? 34 : 64, dayAt = quill ? 31 : 48;
            state_.ServoName = servoNameFrom(b + nameAt);
            window_.cxlblServoName.setText(text::kServoNamePrefix + state_.ServoName);
            window_.cxlblManuf.setText(text::kManufacturePrefix +
                                       formatProductionDate(b[dayAt + 2] + 2000, b[dayAt + 1], b[dayAt]));
            poll_.CheckProductionDate(b);
            if (quill)
                DecodeQuill(editor_, b, buffer.size());
            else
                DecodePavo(editor_, b, buffer.size());
            log_.LogMessage(text::kSuccessRead);
            link_.SignalResult(true);
            break;
        }
        case ServoFamily::Rune:
            state_.ServoName = servoNameFrom(b + 64);  // the captions stay as the poll set them
            state_.ProducedSinceMay2020 = false;
            window_.vgcrnrbtnCornerButton9.setEnabled(false);
            DecodeRune(editor_, b, buffer.size());
            log_.LogMessage(text::kSuccessRead);
            link_.SignalResult(true);
            break;
        default:  // Vexo: identity only
            break;
    }
}

void ParameterFlows::WriteParameters() {
    if (!state_.AdapterConnected || state_.CurrentFamily == ServoFamily::None || state_.PollBusy) {
        log_.LogMessage(text::kError05);
        link_.SignalResult(false);
        return;
    }
    if (tmr2_.enabled()) return;
    tmr2_.setEnabled(true);
    tmr1_.setEnabled(false);
    if (user_.shiftHeld())
        highLevelWrite();
    else
        normalWrite();
}

bool ParameterFlows::readCurrentBlock(std::uint16_t address, std::uint16_t length, std::uint8_t* block) {
    if (channel_.ReadBlock(card::kReadMemory, address, block, length)) return true;
    log_.LogMessage(text::kError04);
    link_.SignalResult(false);
    return false;
}

void ParameterFlows::normalWrite() {
    const Transfer read = readBeforeWrite(state_.CurrentFamily);
    std::array<std::uint8_t, kParamBlockSize> current{};
    if (!readCurrentBlock(read.address, read.length, current.data())) return;
    if (beforeWrite) beforeWrite(current.data(), read.length);
    auto& block = state_.ParamBlock;
    std::copy(current.begin(), current.begin() + read.length, block.begin());
    std::uint16_t address = 0, length = read.length;
    switch (state_.CurrentFamily) {
        case ServoFamily::Pavo: EncodePavo(editor_, block.data(), block.size()); break;
        case ServoFamily::Rune: EncodeRune(editor_, block.data(), block.size()); break;
        case ServoFamily::Quill:
            EncodeQuill(editor_, block.data(), block.size());
            length = editor_.cxSpinEditTemp.enabled() ? kQuillLimitsWrite : kQuillShortWrite;
            break;
        case ServoFamily::Orin:
            EncodeOrin(editor_, block.data(), block.size());
            BuildOrinWriteFrame(block.data(), block.size());
            address = card::kOrinFrame;
            length = kOrinWriteFrameSize;
            break;
        default: break;  // Vexo: the block goes back as it was read
    }
    if (channel_.WriteBlock(card::kWriteMemory, address, block.data(), length)) {
        log_.LogMessage(text::kSuccessWrite);
        link_.SignalResult(true);
    } else {
        log_.LogMessage(text::kError06);
        link_.SignalResult(false);
    }
}

void ParameterFlows::highLevelWrite() {
    log_.LogMessage(text::kHighLevelMode);
    auto& block = state_.ParamBlock;
    // The file may carry fewer bytes than the family writes: start from the servo's current
    // block, so that no stale bytes of an earlier file or edit are sent.
    const Transfer read = readBeforeWrite(state_.CurrentFamily);
    std::array<std::uint8_t, kParamBlockSize> current{};
    if (!readCurrentBlock(read.address, read.length, current.data())) return;
    std::array<std::uint8_t, kParamBlockSize> loaded = current;
    const SealedLoad result = loadSealedConfig ? loadSealedConfig(loaded.data()) : SealedLoad::Refused;
    if (result != SealedLoad::Loaded) {
        // After an error box the box is the one report; the card still gets the failure signal.
        if (result == SealedLoad::Refused) log_.LogMessage(text::kError506);
        link_.SignalResult(false);
        return;
    }
    if (beforeWrite) beforeWrite(current.data(), read.length);
    block = loaded;
    std::uint16_t address = 0, length = kPavoBlockSize;
    if (state_.CurrentFamily == ServoFamily::Orin) {
        BuildOrinWriteFrame(block.data(), block.size());
        address = card::kOrinFrame;
        length = kOrinWriteFrameSize;
    } else if (state_.CurrentFamily == ServoFamily::Quill) {
        // As the normal write: the first 24 bytes, 28 with the temperature and current limits.
        length = editor_.cxSpinEditTemp.enabled() ? kQuillLimitsWrite : kQuillShortWrite;
    }
    if (channel_.WriteBlock(card::kWriteMemory, address, block.data(), length)) {
        log_.LogMessage(text::kSuccessWrite);
        link_.SignalResult(true);
        tmr1_.setEnabled(false);
        clock_.sleepMs(100);
        tmr1_.setEnabled(true);
    } else {
        log_.LogMessage(text::kError507);
        link_.SignalResult(false);
    }
}

void ParameterFlows::RestoreDefaults() {
    if (!state_.AdapterConnected || state_.PollBusy) return;
    std::uint8_t answer = 0;  // cleared: a failed request leaves no 0xAA behind
    channel_.ReadBlock(card::kFactoryDefaults, 0, &answer, 1);
    log_.LogMessage(answer == 0xAA ? text::kSuccessDefault : text::kErrorDefault);
}

}  // namespace servoprog
