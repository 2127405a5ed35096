#include "firmware/ServoUpdate.h"
#include "core/Bytes.h"
#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "firmware/BootProtocol.h"
#include "firmware/FirmwareFiles.h"
#include "link/CardCommands.h"

namespace servoprog {

namespace {
constexpr int kVersionWaitMs = 5;
constexpr int kDialogLeft = 170, kDialogTop = 200;  // TForm2 from the main window's corner

}  // namespace

ServoUpdate::ServoUpdate(FlowContext& ctx, TXAes& aes, const Keys& keys)
    : ctx_(ctx), aes_(aes), keys_(keys) {}

Outcome ServoUpdate::imgUPFClick() {
    Outcome outcome = run();
    progress_.end();
    return outcome;
}

Outcome ServoUpdate::run() {
    ProgramState& state = ctx_.state;
    readBack_ = false;
    payload_.fill(0);
    ctx_.poll.pause();
    if (!state.AdapterConnected || state.PollBusy) {
        ctx_.log.LogMessage(text::kUpdateNoConnect);
        // A probe that failed leaves PollBusy set until a later one succeeds: without the poll
        // every servo operation would be refused until the card is plugged in again.
        if (state.AdapterConnected && state.CurrentAdapterKind != AdapterKind::Vrq) ctx_.poll.resume();
        return Outcome::refused(text::kUpdateNoConnect);
    }
    if (state.CurrentFamily == ServoFamily::None && state.AdapterDevice &&
        state.AdapterDevice->productString().find("1.2") != std::string::npos) {
        // Cards of this generation are told before and after an update: 04 90 00 / 04 90 01.
        tellCard(0x00);
        readBack_ = true;
        if (readParameters) readParameters();
    }
    if (Step end = enterBootLoader()) return *end;
    ServoFirmwareImage image;
    if (Step end = openImage(image)) return *end;
    if (Step end = openExchange()) return *end;
    if (Step end = imageFitsServo(image)) return *end;
    if (Step end = sendImage(image)) return *end;
    return finish();
}

void ServoUpdate::tellCard(std::uint8_t stage) {
    // @0 report ID, @1 0x90, @2 0 before and 1 after the update; the rest as OutReport holds it.
    Report& out = ctx_.channel.OutReport;
    out[0] = kReportId;
    out[1] = card::kInitialise;
    out[2] = stage;
    ctx_.channel.writeReport(*ctx_.state.AdapterDevice, out);
    ctx_.channel.readReport(*ctx_.state.AdapterDevice, ctx_.channel.InReport);
}

ServoUpdate::Step ServoUpdate::enterBootLoader() {
    if (disableSignalOutput) disableSignalOutput();  // no pulses during the update
    // SendReport sends count 5 as count byte 4 and payload bytes 1..4: the entry code.
    std::array<std::uint8_t, 5> entry{};
    std::copy(boot::kEntryCode.begin(), boot::kEntryCode.end(), entry.begin() + 1);
    ctx_.channel.SendReport(boot::kEnter, entry.data(), 5);
    ctx_.clock.sleepMs(kVersionWaitMs);
    std::array<std::uint8_t, 6> version{};
    ctx_.channel.ReadReport(version.data(), 6);
    if (version[0] != 'V') {
        ctx_.log.LogMessage(text::kBootVersionError);
        ctx_.link.SignalResult(false);
        refuse();
        return Outcome::failed(text::kBootVersionError);
    }
    ctx_.log.LogMessage(std::string(text::kBootVersionPrefix) +
                        std::string(version.begin(), version.begin() + 4));
    bootIdentity_ = {version[4], version[5]};
    if (version[3] == '2' && version[1] == '0') {
        ctx_.log.LogMessage(text::kBootTooOld);
        refuse();
        return Outcome::failed(text::kBootTooOld);
    }
    return std::nullopt;
}

ServoUpdate::Step ServoUpdate::openImage(ServoFirmwareImage& image) {
    const auto file = OpenServoFirmwareImage(ctx_.user, aes_, keys_, &ctx_.clock);
    if (!file) {
        Outcome end = failureExit(text::kUpdateFailed);
        end.kind = Outcome::Kind::Cancelled;
        return end;
    }
    ImageProblem problem;
    bool parsed = false;
    // Checking every line of a 64 KiB image takes a moment: away from a window's loop too.
    ctx_.clock.runBlocking([&] { parsed = file->readable && parseServoImage(file->lines, image, problem); });
    if (parsed) return std::nullopt;
    // Refused whole: a bad line found halfway would leave the servo with half an application.
    refuse();
    const std::string message =
        !file->readable || problem.line < 0
            ? std::string(text::kImageUnreadable)
            : text::kImageBadLine + std::to_string(problem.line) + ": " + problem.what + ".";
    ctx_.log.LogMessage(message);
    ctx_.link.SignalResult(false);
    return Outcome::failed(message);
}

ServoUpdate::Step ServoUpdate::openExchange() {
    std::array<std::uint8_t, boot::kRecordPayload> challenge{}, reply{};
    for (auto& b : challenge) b = randomByte();
    ctx_.channel.SendReport(boot::kOpen, challenge.data(), boot::kRecordPayload);
    if (ctx_.channel.ReadReport(reply.data(), boot::kRecordPayload) != boot::kRecordPayload) {
        refuse();
        ctx_.log.LogMessage(text::kUpdate01);
        return Outcome::failed(text::kUpdate01);
    }
    for (int i = 0; i < boot::kRecordPayload; ++i) recordMask_[i] = challenge[i] ^ reply[i];
    return std::nullopt;
}

ServoUpdate::Step ServoUpdate::imageFitsServo(const ServoFirmwareImage& image) {
    if (!image.headerMarked) {
        refuse();
        return Outcome::failed({});
    }
    if (image.identity != bootIdentity_) return refuseWith(text::kError1030, Outcome::Kind::Failed);
    const std::string servoModel = withoutBlanks(ctx_.state.ServoName);
    // The model is asked for whenever the program has no name for the servo: none identified,
    // or one whose name is never read (a Vexo), or the name of a servo since removed was cleared.
    const bool nameUnknown = ctx_.state.ServoName.empty() ||
                             (servoModel.size() < 2 && ctx_.state.CurrentFamily == ServoFamily::None);
    if (nameUnknown) {
        const WindowModel& main = ctx_.window.Form1;
        ctx_.window.Form2.setPos(main.left() + kDialogLeft, main.top() + kDialogTop);
        const std::string question = text::kModelQuestionHead + image.model + text::kModelQuestionTail;
        if (!ctx_.user.confirmFirmwareModel(question))
            return refuseWith(text::kError1032, Outcome::Kind::Cancelled);
    } else if (!equalIgnoringCase(image.model, servoModel)) {
        return refuseWith(text::kError1031, Outcome::Kind::Failed);
    }
    return std::nullopt;
}

Outcome ServoUpdate::refuseWith(const char* message, Outcome::Kind kind) {
    refuse();
    ctx_.log.LogMessage(message);
    ctx_.link.SignalResult(false);
    return {kind, message};
}

ServoUpdate::Step ServoUpdate::sendImage(const ServoFirmwareImage& image) {
    ctx_.log.LogMessage(text::kUpdating);
    ctx_.user.repaintNow();
    progress_.start();
    for (std::size_t j = 0; j < image.items.size(); ++j) {
        const ServoImageLine& item = image.items[j];
        if (item.erase)
            if (Step end = sendErase(*item.erase)) return end;
        if (item.record)
            if (Step end = sendRecord(*item.record, static_cast<int>(j))) return end;
        progress_.show(static_cast<int>(j * 100 / image.items.size()));
    }
    return std::nullopt;
}

ServoUpdate::Step ServoUpdate::sendErase(const std::array<std::uint8_t, 2>& erase) {
    payload_.fill(0xFF);
    payload_[0] = boot::kEraseOp;
    payload_[1] = erase[0];
    payload_[2] = erase[1];
    for (int i = 3; i < boot::kRecordPayload; ++i) payload_[i] = randomByte();
    const std::uint8_t reply = sendMasked();
    if (replyRead_ && reply == boot::kEraseDone) return std::nullopt;
    ctx_.log.LogMessage(text::kEraseError);
    ctx_.link.SignalResult(false);
    return failureExit(text::kEraseError);
}

ServoUpdate::Step ServoUpdate::sendRecord(const HexRecord& record, int line) {
    payload_.fill(0xFF);
    // The record bytes from byte 1: LL, address, type, data, CC; filler then covers CC.
    payload_[1] = record.count;
    writeBe16(&payload_[2], record.address);
    payload_[4] = 0x00;
    std::copy_n(record.data.begin(), record.count, payload_.begin() + 5);
    payload_[5 + record.count] = record.checksum;
    for (int i = 5 + record.count; i < boot::kRecordPayload; ++i) payload_[i] = randomByte();
    payload_[0] = boot::kDataOp;
    const std::uint8_t reply = sendMasked();
    // A reply that never came is a failure, also for a record whose checksum is 0x00.
    if (replyRead_ && reply == record.checksum) return std::nullopt;
    ctx_.log.LogMessage(text::kWriteError);
    ctx_.link.SignalResult(false);
    char where[40];
    std::snprintf(where, sizeof where, "-->0x%.2x at %d line", reply, line);
    ctx_.log.LogMessage(where);
    return failureExit(text::kWriteError);
}

std::uint8_t ServoUpdate::sendMasked() {
    for (int i = 0; i < boot::kRecordPayload; ++i) payload_[i] ^= recordMask_[i];
    ctx_.channel.SendReport(boot::kRecord, payload_.data(), boot::kRecordPayload);
    std::uint8_t reply = 0;
    replyRead_ = ctx_.channel.ReadReport(&reply, 1) == 1;
    return reply;
}

Outcome ServoUpdate::finish() {
    if (readBack_) tellCard(0x01);
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), payload_.begin());
    ctx_.channel.SendReport(boot::kLeave, payload_.data(), boot::kRecordPayload);
    std::uint8_t reply = 0;
    ctx_.channel.ReadReport(&reply, 1);
    ctx_.poll.restart();  // the next poll identifies the servo afresh
    ctx_.log.LogMessage(text::kSuccessUpdate);
    ctx_.link.SignalResult(true);
    return Outcome::done(text::kSuccessUpdate);
}

Outcome ServoUpdate::failureExit(std::string message) {
    // Unmasked; bytes 3..21 are what the payload buffer last held.
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), payload_.begin());
    ctx_.channel.SendReport(boot::kLeave, payload_.data(), boot::kRecordPayload);
    if (ctx_.state.AdapterConnected) {
        std::uint8_t reply = 0;
        ctx_.channel.ReadReport(&reply, 1);
    }
    ctx_.log.LogMessage(text::kUpdateFailed);
    ctx_.link.SignalResult(false);
    return Outcome::failed(std::move(message));
}

void ServoUpdate::refuse() {
    ExitServoBootLoader();
    ctx_.poll.resume();
}

void ServoUpdate::ExitServoBootLoader() {
    if (!ctx_.state.AdapterConnected) return;
    std::array<std::uint8_t, boot::kRecordPayload> leave{};
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), leave.begin());
    ctx_.channel.SendReport(boot::kLeave, leave.data(), boot::kRecordPayload);
    std::uint8_t reply = 0;
    ctx_.channel.ReadReport(&reply, 1);
}

}  // namespace servoprog
