#include "firmware/ServoUpdate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "firmware/BootProtocol.h"
#include "firmware/FirmwareFiles.h"
#include "link/CardCommands.h"
#include "params/ParameterFlows.h"
#include "tester/SignalGenerator.h"

namespace servoprog {

namespace {
constexpr int kVersionWaitMs = 5;
constexpr int kPollIntervalMs = 150;
constexpr int kDialogLeft = 170, kDialogTop = 200;  // TForm2 from the main window's corner

std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

ServoUpdate::ServoUpdate(ProgramState& state, ReportChannel& channel, Clock& clock, MessageLog& log,
                         MainWindowModel& window, UserPorts& user, AdapterLink& link, TXAes& xs1,
                         const Keys& keys, SignalGenerator& signalGenerator, ParameterFlows& parameters,
                         Timer& tmr1)
    : state_(state),
      channel_(channel),
      clock_(clock),
      log_(log),
      window_(window),
      user_(user),
      link_(link),
      xs1_(xs1),
      keys_(keys),
      signalGenerator_(signalGenerator),
      parameters_(parameters),
      tmr1_(tmr1) {}

void ServoUpdate::imgUPFClick() {
    run();
    window_.firmwareProgress.setVisible(false);
}

void ServoUpdate::run() {
    readBack_ = false;
    payload_.fill(0);
    shownPercent_ = -1;
    tmr1_.setEnabled(false);
    if (!state_.AdapterConnected || state_.PollBusy) {
        log_.LogMessage(text::kUpdateNoConnect);
        // A probe that failed leaves PollBusy set until a later one succeeds: without the poll
        // every servo operation would be refused until the card is plugged in again.
        if (state_.AdapterConnected && state_.CurrentAdapterKind != AdapterKind::Vrq) tmr1_.setEnabled(true);
        return;
    }
    if (state_.CurrentFamily == ServoFamily::None && state_.AdapterDevice &&
        state_.AdapterDevice->productString().find("1.2") != std::string::npos) {
        // Cards of this generation are told before and after an update: 04 90 00 / 04 90 01.
        channel_.OutReport[0] = 0x04;
        channel_.OutReport[1] = card::kInitialise;
        channel_.OutReport[2] = 0x00;
        channel_.writeReport(*state_.AdapterDevice, channel_.OutReport);
        channel_.readReport(*state_.AdapterDevice, channel_.InReport);
        readBack_ = true;
        parameters_.ReadParameters();
    }
    if (!enterBootLoader()) return;
    ServoFirmwareImage image;
    if (!openImage(image)) return;
    if (!openExchange()) return;
    if (!imageFitsServo(image)) return;
    if (!sendImage(image)) return;
    finish();
}

bool ServoUpdate::enterBootLoader() {
    signalGenerator_.vghdcmbtxtbxHudComboTextBox1.select(0);  // DISABLE: no pulses during the update
    // SendReport sends count 5 as count byte 4 and payload bytes 1..4: the entry code.
    std::array<std::uint8_t, 5> entry{};
    std::copy(boot::kEntryCode.begin(), boot::kEntryCode.end(), entry.begin() + 1);
    channel_.SendReport(boot::kEnter, entry.data(), 5);
    clock_.sleepMs(kVersionWaitMs);
    std::array<std::uint8_t, 6> version{};
    channel_.ReadReport(version.data(), 6);
    if (version[0] != 'V') {
        log_.LogMessage(text::kBootVersionError);
        link_.SignalResult(false);
        refuse();
        return false;
    }
    log_.LogMessage(std::string(text::kBootVersionPrefix) +
                    std::string(version.begin(), version.begin() + 4));
    bootIdentity_ = {version[4], version[5]};
    if (version[3] == '2' && version[1] == '0') {
        log_.LogMessage(text::kBootTooOld);
        refuse();
        return false;
    }
    return true;
}

bool ServoUpdate::openImage(ServoFirmwareImage& image) {
    const auto file = OpenServoFirmwareImage(user_, xs1_, keys_);
    if (!file) {
        failureExit();
        return false;
    }
    ImageProblem problem;
    if (file->readable && parseServoImage(file->lines, image, problem)) return true;
    // Refused whole: a bad line found halfway would leave the servo with half an application.
    refuse();
    if (!file->readable || problem.line < 0)
        log_.LogMessage(text::kImageUnreadable);
    else
        log_.LogMessage(text::kImageBadLine + std::to_string(problem.line) + ": " + problem.what + ".");
    link_.SignalResult(false);
    return false;
}

bool ServoUpdate::openExchange() {
    std::array<std::uint8_t, boot::kRecordPayload> challenge{}, reply{};
    for (auto& b : challenge) b = randomByte();
    channel_.SendReport(boot::kOpen, challenge.data(), boot::kRecordPayload);
    if (channel_.ReadReport(reply.data(), boot::kRecordPayload) != boot::kRecordPayload) {
        refuse();
        log_.LogMessage(text::kUpdate01);
        return false;
    }
    for (int i = 0; i < boot::kRecordPayload; ++i) recordMask_[i] = challenge[i] ^ reply[i];
    return true;
}

bool ServoUpdate::imageFitsServo(const ServoFirmwareImage& image) {
    if (!image.headerMarked) {
        refuse();
        return false;
    }
    if (image.identity != bootIdentity_) {
        refuse();
        log_.LogMessage(text::kError1030);
        link_.SignalResult(false);
        return false;
    }
    const std::string servoModel = withoutBlanks(state_.ServoName);
    if (servoModel.size() < 2 && state_.CurrentFamily == ServoFamily::None) {
        const WindowModel& main = window_.Form1;
        window_.Form2.setPos(main.left() + kDialogLeft, main.top() + kDialogTop);
        const std::string question = text::kModelQuestionHead + image.model + text::kModelQuestionTail;
        if (!user_.confirmFirmwareModel(question)) {
            refuse();
            log_.LogMessage(text::kError1032);
            link_.SignalResult(false);
            return false;
        }
    } else if (!sameIgnoringCase(image.model, servoModel)) {
        refuse();
        log_.LogMessage(text::kError1031);
        link_.SignalResult(false);
        return false;
    }
    return true;
}

bool ServoUpdate::sendImage(const ServoFirmwareImage& image) {
    log_.LogMessage(text::kUpdating);
    user_.repaintNow();
    window_.firmwareProgress.setPercent(0);
    window_.firmwareProgress.setVisible(true);
    for (std::size_t j = 0; j < image.items.size(); ++j) {
        const ServoImageLine& item = image.items[j];
        if (item.erase && !sendErase(*item.erase)) return false;
        if (item.record && !sendRecord(*item.record, static_cast<int>(j))) return false;
        showProgress(j, image.items.size());
    }
    return true;
}

bool ServoUpdate::sendErase(const std::array<std::uint8_t, 2>& erase) {
    payload_.fill(0xFF);
    payload_[0] = boot::kEraseOp;
    payload_[1] = erase[0];
    payload_[2] = erase[1];
    for (int i = 3; i < boot::kRecordPayload; ++i) payload_[i] = randomByte();
    const std::uint8_t reply = sendMasked();
    if (replyRead_ && reply == boot::kEraseDone) return true;
    log_.LogMessage(text::kEraseError);
    link_.SignalResult(false);
    failureExit();
    return false;
}

bool ServoUpdate::sendRecord(const HexRecord& record, int line) {
    payload_.fill(0xFF);
    // The record bytes from byte 1: LL, address, type, data, CC; filler then covers CC.
    payload_[1] = record.count;
    payload_[2] = static_cast<std::uint8_t>(record.address >> 8);
    payload_[3] = static_cast<std::uint8_t>(record.address & 0xFF);
    payload_[4] = 0x00;
    std::copy_n(record.data.begin(), record.count, payload_.begin() + 5);
    payload_[5 + record.count] = record.checksum;
    for (int i = 5 + record.count; i < boot::kRecordPayload; ++i) payload_[i] = randomByte();
    payload_[0] = boot::kDataOp;
    const std::uint8_t reply = sendMasked();
    // A reply that never came is a failure, also for a record whose checksum is 0x00.
    if (replyRead_ && reply == record.checksum) return true;
    log_.LogMessage(text::kWriteError);
    link_.SignalResult(false);
    char where[40];
    std::snprintf(where, sizeof where, "-->0x%.2x at %d line", reply, line);
    log_.LogMessage(where);
    failureExit();
    return false;
}

std::uint8_t ServoUpdate::sendMasked() {
    for (int i = 0; i < boot::kRecordPayload; ++i) payload_[i] ^= recordMask_[i];
    channel_.SendReport(boot::kRecord, payload_.data(), boot::kRecordPayload);
    std::uint8_t reply = 0;
    replyRead_ = channel_.ReadReport(&reply, 1) == 1;
    return reply;
}

void ServoUpdate::showProgress(std::size_t line, std::size_t lines) {
    const int p = static_cast<int>(line * 100 / lines);
    log_.clearVisible();
    log_.LogMessage(std::to_string(p) + "%");
    window_.firmwareProgress.setPercent(p);
    // The text is the same until the percentage moves: repainting it again would only cost time.
    if (p != shownPercent_) {
        shownPercent_ = p;
        user_.repaintNow();
    }
}

void ServoUpdate::finish() {
    if (readBack_) {
        channel_.OutReport[0] = 0x04;
        channel_.OutReport[1] = card::kInitialise;
        channel_.OutReport[2] = 0x01;
        channel_.writeReport(*state_.AdapterDevice, channel_.OutReport);
        channel_.readReport(*state_.AdapterDevice, channel_.InReport);
    }
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), payload_.begin());
    channel_.SendReport(boot::kLeave, payload_.data(), boot::kRecordPayload);
    std::uint8_t reply = 0;
    channel_.ReadReport(&reply, 1);
    // The next poll identifies the servo afresh.
    state_.PollBusy = false;
    state_.ServoPresent = false;
    state_.ServoWasPresent = false;
    state_.CurrentFamily = ServoFamily::None;
    tmr1_.setInterval(kPollIntervalMs);
    tmr1_.setEnabled(true);
    log_.LogMessage(text::kSuccessUpdate);
    link_.SignalResult(true);
}

void ServoUpdate::failureExit() {
    // Unmasked; bytes 3..21 are what the payload buffer last held.
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), payload_.begin());
    channel_.SendReport(boot::kLeave, payload_.data(), boot::kRecordPayload);
    if (state_.AdapterConnected) {
        std::uint8_t reply = 0;
        channel_.ReadReport(&reply, 1);
    }
    log_.LogMessage(text::kUpdateFailed);
    link_.SignalResult(false);
}

void ServoUpdate::refuse() {
    ExitServoBootLoader();
    tmr1_.setEnabled(true);
}

void ServoUpdate::ExitServoBootLoader() {
    if (!state_.AdapterConnected) return;
    std::array<std::uint8_t, boot::kRecordPayload> leave{};
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), leave.begin());
    channel_.SendReport(boot::kLeave, leave.data(), boot::kRecordPayload);
    std::uint8_t reply = 0;
    channel_.ReadReport(&reply, 1);
}

}  // namespace servoprog
