/*
 * Runs the program card's firmware update in a fixed order. A click handler guards against a
 * second run, and updateFoundCard waits for the boot device and marks it ready. runUpdate then
 * opens and checks the image, erases its pages, and loads and programs each block through
 * SendBootCommand. UpdateAdapterFirmware ends the progress display and releases the boot device on
 * every outcome. BootDevice, BootDeviceReady and ForcedAdapterUpdate in the shared ProgramState
 * are set for one update and cleared afterwards.
 */
#include "firmware/AdapterUpdate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Bytes.h"
#include "firmware/BootProtocol.h"
#include "firmware/FirmwareFiles.h"
#include "link/CardCommands.h"

namespace servoprog {

AdapterUpdate::AdapterUpdate(FlowContext& ctx, HidController& hid, TXAes& aes, const Keys& keys)
    : ctx_(ctx), hid_(hid), aes_(aes), keys_(keys) {}

Outcome AdapterUpdate::imgConnClick() {
    const ProgramState& state = ctx_.state;
    // running_ matters because WaitMs lets events run, so another click can arrive while an update
    // is under way.
    if (running_ || !state.AdapterDevice || !state.AdapterCheckedOut) return Outcome::refused();
    const std::string product = state.AdapterDevice->productString();
    if (product.empty() || product.back() != 'u') return Outcome::refused();
    running_ = true;
    // Nothing is read back because the card leaves the bus; findBootDevice then waits for it to
    // return as the boot device.
    ctx_.channel.SendReport(card::kBootSwitch, nullptr, 0);  // no reply: the card leaves the bus
    Outcome outcome = updateFoundCard(false);
    running_ = false;
    return outcome;
}

Outcome AdapterUpdate::imgNoConnClick() {
    // The forced path needs no card checked out and the forced word visible in the log.
    if (running_ || ctx_.state.AdapterCheckedOut) return Outcome::refused();
    if (!ctx_.log.visibleContains(text::kForcedUpdateWord)) return Outcome::refused();
    running_ = true;
    Outcome outcome = updateFoundCard(true);
    running_ = false;
    return outcome;
}

Outcome AdapterUpdate::updateFoundCard(bool forced) {
    ProgramState& state = ctx_.state;
    if (!findBootDevice()) {
        ctx_.log.LogMessage(text::kNoUpgradeMode);
        return Outcome::failed(text::kNoUpgradeMode);
    }
    ctx_.log.LogMessage(text::kBootPrefix + state.BootDevice->productString());
    // BootDeviceReady must be set before any SendBootCommand, which refuses otherwise;
    // ForcedAdapterUpdate is read by the header check in runUpdate and cleared again on every
    // outcome.
    state.BootDeviceReady = true;
    state.ForcedAdapterUpdate = forced;
    Outcome outcome = UpdateAdapterFirmware();
    state.ForcedAdapterUpdate = false;
    return outcome;
}

bool AdapterUpdate::findBootDevice() {
    // At most six checks, each after a 1 s wait, so a card that never appears costs about six
    // seconds.
    for (int i = 0; i < kSearchTries; ++i) {
        WaitMs(kSearchWaitMs);
        ctx_.state.BootDevice = hid_.checkOut(kBootVendorId, kCardProductId);
        if (ctx_.state.BootDevice) return true;
    }
    return false;
}

Outcome AdapterUpdate::UpdateAdapterFirmware() {
    Outcome outcome = runUpdate();
    progress_.end();
    // Released on every end, so that a second attempt can check the boot device out again.
    releaseBootDevice();
    return outcome;
}

Outcome AdapterUpdate::runUpdate() {
    const auto image = OpenAdapterFirmwareImage(ctx_.user, aes_, keys_, &ctx_.clock);
    if (!image) return Outcome::cancelled();  // no file chosen, or none of a card image's size
    std::vector<std::uint16_t> erases;
    int badLine = 0;
    // A refused header or bad erase lines stop the update before the card is touched; the forced
    // flag loosens only the header check.
    if (!cardHeaderAccepted(image->header, ctx_.state.ForcedAdapterUpdate) ||
        !cardErasePages(image->header, erases, badLine)) {
        ctx_.log.LogMessage(text::kIncorrectCardImage);
        return Outcome::failed(text::kIncorrectCardImage);
    }
    ctx_.log.LogMessage(text::kCardUpdateStart);
    progress_.start();
    // All pages are erased before any block is sent. The first failed erase stops the update and
    // leaves the card in its boot loader.
    for (std::uint16_t address : erases) {
        if (!SendBootCommand(boot::kCardErase, nullptr, 1, address)) {
            ctx_.log.LogMessage(text::kCardUpdateFailed);
            return Outcome::failed(text::kCardUpdateFailed);
        }
    }
    if (!sendBlocks(*image)) {
        ctx_.log.LogMessage(text::kCardUpdateFailed);
        return Outcome::failed(text::kCardUpdateFailed);
    }
    ctx_.log.LogMessage(text::kCardUpdateDone);
    // Done is logged first because the end request gets no reply and its result is not checked.
    SendBootCommand(boot::kCardEnd, nullptr, boot::kCardPage, 0);
    return Outcome::done(text::kCardUpdateDone);
}

bool AdapterUpdate::sendBlocks(const AdapterFirmwareImage& image) {
    const auto blocks = cardBlocks(image.size);
    // Block offsets count from the end of the header area, not from the start of the image.
    const std::uint8_t* body = image.bytes.data() + kCardHeaderArea;
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        const CardBlock& b = blocks[n];
        const auto length = static_cast<std::uint16_t>(b.length);
        // Each block is first loaded into the boot loader at offset 0, then programmed at its own
        // address with the same length.
        if (!SendBootCommand(boot::kCardLoad, body + b.offset, length, 0)) return false;
        if (!SendBootCommand(boot::kCardProgram, nullptr, length, b.address)) return false;
        // Shown after each block: four blocks give 0, 25, 50 and 75, and an empty list means no
        // division.
        progress_.show(static_cast<int>(n * 100 / blocks.size()));
    }
    return true;
}

void AdapterUpdate::releaseBootDevice() {
    if (ctx_.state.BootDevice) hid_.release(ctx_.state.BootDevice);
    // The device is reset and the flag cleared whether or not a device was held, so
    // SendBootCommand refuses until the next updateFoundCard.
    ctx_.state.BootDevice.reset();
    ctx_.state.BootDeviceReady = false;
}

bool AdapterUpdate::SendBootCommand(std::uint8_t command, const std::uint8_t* data, std::uint16_t length,
                                    std::uint16_t address) {
    if (!ctx_.state.BootDeviceReady || !ctx_.state.BootDevice) return false;
    HidDevice& device = *ctx_.state.BootDevice;
    Report& out = ctx_.channel.OutReport;
    if (command == boot::kCardLoad) {
        // For a load, address is the starting offset, and each piece carries the offset reached so
        // far in its low 16 bits. With 58-byte pieces, 130 bytes from 0 go as 58 at 0, 58 at 58
        // and 14 at 116.
        unsigned remaining = length, offset = address;
        while (remaining > 0) {
            const unsigned piece = std::min<unsigned>(remaining, boot::kCardPiece);
            out[0] = kReportId;
            out[1] = command;
            writeBe16(&out[2], static_cast<std::uint16_t>(piece));
            writeBe16(&out[4], static_cast<std::uint16_t>(offset & 0xFFFF));
            std::memcpy(&out[6], data, piece);
            if (!ctx_.channel.writeReport(device, out)) return false;
            // Each piece waits for its answer before the next is written; the answer's content is
            // not checked.
            if (!ctx_.channel.readReport(device, ctx_.channel.InReport)) return false;
            data += piece;
            offset += piece;
            remaining -= piece;
        }
        return true;
    }
    // Other requests carry no data: data is not copied, and only length and address describe them.
    out[0] = kReportId;
    out[1] = command;
    writeBe16(&out[2], length);
    writeBe16(&out[4], address);
    if (!ctx_.channel.writeReport(device, out)) return false;
    // The end request is not answered, so no report is read for it.
    if (command == boot::kCardEnd) return true;
    return ctx_.channel.readReport(device, ctx_.channel.InReport);
}

void AdapterUpdate::WaitMs(unsigned ms) {
    // Tick counts wrap; their unsigned difference does not care.
    const auto start = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ctx_.clock.nowMs()));
    while (static_cast<std::uint32_t>(static_cast<std::uint64_t>(ctx_.clock.nowMs())) - start < ms) {
        // Each 1 ms step lets the program's events run, including the boot device's arrival and
        // further clicks.
        ctx_.clock.sleepWithEvents(1);
    }
}

}  // namespace servoprog
