#include "link/DetectionPoll.h"

#include <array>
#include <cmath>

#include "link/CardCommands.h"
#include "link/ServoIdentity.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {
constexpr int kPagePlain = 1;  // cxtbsht1
constexpr int kPageRune = 4;   // cxtbsht4

// Where a block keeps its name and production date (day, month, year - 2000).
struct IdentityPlace {
    int name;
    int day;
};
constexpr IdentityPlace kPavoPlace{64, 48};   // Pavo and Rune
constexpr IdentityPlace kQuillPlace{34, 31};

std::string dateText(const std::uint8_t* block, const IdentityPlace& at) {
    return formatProductionDate(block[at.day + 2] + 2000, block[at.day + 1], block[at.day]);
}
}  // namespace

DetectionPoll::DetectionPoll(ProgramState& state, ReportChannel& channel, Clock& clock, MessageLog& log,
                             MainWindowModel& window, Editor& editor, Timer& tmr1)
    : state_(state), channel_(channel), clock_(clock), log_(log), window_(window), editor_(editor), tmr1_(tmr1) {}

void DetectionPoll::CheckProductionDate(const std::uint8_t* block) {
    const IdentityPlace& at = state_.CurrentFamily == ServoFamily::Quill ? kQuillPlace : kPavoPlace;
    state_.ProducedSinceMay2020 = producedSinceMay2020(block[at.day + 2] + 2000, block[at.day + 1], block[at.day]);
}

bool DetectionPoll::timingAllowsProbe() {
    const double now = clock_.nowMs();
    const double elapsed = now - state_.LastPollTime;
    state_.LastPollTime = now;
    // Only the milliseconds part of the elapsed time is tested: 1.03 s ends the tick,
    // 0.2 s and 1.2 s do not.
    const long long ms = std::llround(elapsed) % 1000;
    return ms >= 50;
}

std::uint8_t DetectionPoll::chooseProbe() {
    if (!state_.ServoPresent) {
        const bool standard = !state_.StandardProbeLast;
        state_.StandardProbeLast = standard;
        return standard ? kStandardProbe : kLegacyProbe;
    }
    switch (state_.CurrentFamily) {
        case ServoFamily::Pavo:
        case ServoFamily::Rune:
        case ServoFamily::Quill: return kStandardProbe;
        default: return kLegacyProbe;
    }
}

void DetectionPoll::tmr1Timer() {
    if (!state_.AdapterConnected || !state_.AdapterDevice) {
        state_.PollBusy = false;
        return;
    }
    if (!timingAllowsProbe()) return;
    state_.PollBusy = true;

    Report probe{};
    probe[0] = 0x04;
    probe[1] = card::kIdentityProbe;
    probe[4] = chooseProbe();
    HidDevice& card = *state_.AdapterDevice;
    if (!channel_.writeReport(card, probe)) return;  // PollBusy stays set
    Report answer{};
    if (!channel_.readReport(card, answer)) return;

    evaluate(answer);
    if (!state_.ServoWasPresent && state_.ServoPresent) {
        if (answer[7] == 1)
            plugInStandard(answer);
        else if (answer[5] == 0xA5 && answer[6] == 1)
            plugInLegacy();
    }
    if (state_.ServoWasPresent && !state_.ServoPresent) removal();
    state_.ServoWasPresent = state_.ServoPresent;
    state_.PollBusy = false;
}

void DetectionPoll::evaluate(const Report& a) {
    if (a[1] != 1 || a[2] != 0) {
        state_.ServoPresent = false;  // family and page stay as they are
        return;
    }
    ServoFamily family = ServoFamily::None;
    if (a[5] == 0x03 && a[7] == 1)
        family = ServoFamily::Pavo;
    else if (a[5] == 0x33 && a[7] == 1)
        family = ServoFamily::Quill;
    else if (a[5] == 0x04 && a[7] == 1)
        family = ServoFamily::Rune;
    else if (a[5] == 0xA5 && !state_.StandardProbeLast)
        family = ServoFamily::Orin;
    state_.CurrentFamily = family;
    state_.ServoPresent = family != ServoFamily::None;
    window_.cxpgcntrl1.setActivePage(family == ServoFamily::Rune ? kPageRune : kPagePlain);
}

void DetectionPoll::setLimitEditsEnabled(bool on) {
    editor_.cxSpinEditTemp.setEnabled(on);
    editor_.cxSpinEditCurr.setEnabled(on);
}

void DetectionPoll::plugInStandard(const Report& a) {
    clock_.sleepMs(70);
    log_.LogMessage(text::kServoPlugIn);
    const std::string version = text::kFirmwarePrefix + formatProbeVersion(a[6], a[7], a[8]);
    std::array<std::uint8_t, kParamBlockSize> block{};
    switch (state_.CurrentFamily) {
        case ServoFamily::Pavo:
            setLimitEditsEnabled(false);
            window_.cxlblFirm.setText(version);
            if (!channel_.ReadBlock(card::kReadMemory, 0, block.data(), kPavoBlockSize)) return;
            state_.ServoName = servoNameFrom(&block[kPavoPlace.name]);
            window_.cxlblServoName.setText(text::kServoNamePrefix + state_.ServoName);
            window_.cxlblManuf.setText(text::kManufacturePrefix + dateText(block.data(), kPavoPlace));
            CheckProductionDate(block.data());
            DecodePavo(editor_, block.data(), block.size());
            break;
        case ServoFamily::Rune:
            setLimitEditsEnabled(false);
            window_.cxlbl7.setText(version);
            if (!channel_.ReadBlock(card::kReadMemory, 0, block.data(), kRuneBlockSize)) return;
            state_.ServoName = servoNameFrom(&block[kPavoPlace.name]);
            window_.cxlbl5.setText(text::kServoNamePrefix + state_.ServoName);
            window_.cxlbl6.setText(text::kManufacturePrefix + dateText(block.data(), kPavoPlace));
            state_.ProducedSinceMay2020 = false;
            window_.vgcrnrbtnCornerButton9.setEnabled(false);
            DecodeRune(editor_, block.data(), block.size());
            break;
        case ServoFamily::Quill: {
            const std::uint8_t limits = a[6] & 0xF0;
            setLimitEditsEnabled(limits == 0x50 || limits == 0x60);
            window_.cxlblFirm.setText(version);
            if (!channel_.ReadBlock(card::kReadMemory, 0, block.data(), kQuillBlockSize)) return;
            state_.ServoName = servoNameFrom(&block[kQuillPlace.name]);
            window_.cxlblServoName.setText(text::kServoNamePrefix + state_.ServoName);
            window_.cxlblManuf.setText(text::kManufacturePrefix + dateText(block.data(), kQuillPlace));
            CheckProductionDate(block.data());
            DecodeQuill(editor_, block.data(), block.size());
            tmr1_.setInterval(kQuillIntervalMs);
            break;
        }
        default: break;
    }
}

void DetectionPoll::plugInLegacy() {
    clock_.sleepMs(25);
    log_.LogMessage(text::kServoPlugIn);
    std::array<std::uint8_t, kParamBlockSize> block{};
    // Identity block: @0..7 name, @8..9 packed date, @10 major, @11 minor version.
    if (!channel_.ReadBlock(card::kReadMemory, card::kOrinIdentity, block.data(), 13)) return;
    setLimitEditsEnabled(false);
    state_.ServoName = servoNameFrom(block.data());
    window_.cxlblServoName.setText(text::kServoNamePrefix + state_.ServoName);
    window_.cxlblFirm.setText(text::kFirmwarePrefix + formatOrinVersion(block[10], block[11]));
    const PackedDate d = unpackOrinDate(block[8], block[9]);
    window_.cxlblManuf.setText(text::kManufacturePrefix + formatProductionDate(d.year, d.month, d.day));
    if (channel_.ReadBlock(card::kReadMemory, card::kOrinParams, block.data(), kOrinBlockSize))
        DecodeOrin(editor_, block.data(), block.size());
}

void DetectionPoll::removal() {
    log_.LogMessage(text::kServoRemove);
    window_.resetIdentityCaptions();
    tmr1_.setInterval(kIntervalMs);
    setLimitEditsEnabled(false);
}

}  // namespace servoprog
