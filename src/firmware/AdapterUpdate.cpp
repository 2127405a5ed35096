#include "firmware/AdapterUpdate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Bytes.h"
#include "firmware/BootProtocol.h"
#include "firmware/FirmwareFiles.h"

namespace servoprog {

AdapterUpdate::AdapterUpdate(ProgramState& state, ReportChannel& channel, HidController& jv1, Clock& clock,
                             MessageLog& log, MainWindowModel& window, UserPorts& user, TXAes& xs1,
                             const Keys& keys)
    : state_(state),
      channel_(channel),
      jv1_(jv1),
      clock_(clock),
      log_(log),
      window_(window),
      user_(user),
      xs1_(xs1),
      keys_(keys) {}

void AdapterUpdate::imgConnClick() {
    if (running_ || !state_.AdapterDevice || !state_.AdapterCheckedOut) return;
    const std::string product = state_.AdapterDevice->productString();
    if (product.empty() || product.back() != 'u') return;
    running_ = true;
    channel_.SendReport(boot::kCardSwitch, nullptr, 0);  // no reply: the card leaves the bus
    if (findBootDevice()) {
        log_.LogMessage(text::kBootPrefix + state_.BootDevice->productString());
        state_.BootDeviceReady = true;
        UpdateAdapterFirmware();
    } else {
        log_.LogMessage(text::kNoUpgradeMode);
    }
    running_ = false;
}

void AdapterUpdate::imgNoConnClick() {
    if (running_ || state_.AdapterCheckedOut) return;
    if (!log_.visibleContains(text::kForcedUpdateWord)) return;
    running_ = true;
    if (findBootDevice()) {
        log_.LogMessage(text::kBootPrefix + state_.BootDevice->productString());
        state_.BootDeviceReady = true;
        state_.ForcedAdapterUpdate = true;
        UpdateAdapterFirmware();
        state_.ForcedAdapterUpdate = false;
    } else {
        log_.LogMessage(text::kNoUpgradeMode);
    }
    running_ = false;
}

bool AdapterUpdate::findBootDevice() {
    for (int i = 0; i < kSearchTries; ++i) {
        WaitMs(kSearchWaitMs);
        state_.BootDevice = jv1_.checkOut(kBootVendorId, kCardProductId);
        if (state_.BootDevice) return true;
    }
    return false;
}

void AdapterUpdate::UpdateAdapterFirmware() {
    shownPercent_ = -1;
    runUpdate();
    window_.firmwareProgress.setVisible(false);
    // Released on every end, so that a second attempt can check the boot device out again.
    releaseBootDevice();
}

void AdapterUpdate::runUpdate() {
    const auto image = OpenAdapterFirmwareImage(user_, xs1_, keys_);
    if (!image) return;
    std::vector<std::uint16_t> erases;
    int badLine = 0;
    if (!cardHeaderAccepted(image->header, state_.ForcedAdapterUpdate) ||
        !cardErasePages(image->header, erases, badLine)) {
        log_.LogMessage(text::kIncorrectCardImage);
        return;
    }
    log_.LogMessage(text::kCardUpdateStart);
    window_.firmwareProgress.setPercent(0);
    window_.firmwareProgress.setVisible(true);
    for (std::uint16_t address : erases) {
        if (!SendBootCommand(boot::kCardErase, nullptr, 1, address)) {
            log_.LogMessage(text::kCardUpdateFailed);
            return;
        }
    }
    if (!sendBlocks(*image)) {
        log_.LogMessage(text::kCardUpdateFailed);
        return;
    }
    log_.LogMessage(text::kCardUpdateDone);
    SendBootCommand(boot::kCardEnd, nullptr, boot::kCardPage, 0);
}

bool AdapterUpdate::sendBlocks(const AdapterFirmwareImage& image) {
    const auto blocks = cardBlocks(image.size);
    const std::uint8_t* body = image.bytes.data() + kCardHeaderArea;
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        const CardBlock& b = blocks[n];
        const auto length = static_cast<std::uint16_t>(b.length);
        if (!SendBootCommand(boot::kCardLoad, body + b.offset, length, 0)) return false;
        if (!SendBootCommand(boot::kCardProgram, nullptr, length, b.address)) return false;
        showProgress(static_cast<int>(n * 100 / blocks.size()));
    }
    return true;
}

void AdapterUpdate::showProgress(int percent) {
    log_.clearVisible();
    log_.appendVisible(std::to_string(percent) + "%");
    window_.firmwareProgress.setPercent(percent);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        user_.repaintNow();
    }
}

void AdapterUpdate::releaseBootDevice() {
    if (state_.BootDevice) jv1_.release(state_.BootDevice);
    state_.BootDevice.reset();
    state_.BootDeviceReady = false;
}

bool AdapterUpdate::SendBootCommand(std::uint8_t command, const std::uint8_t* data, std::uint16_t length,
                                    std::uint16_t address) {
    if (!state_.BootDeviceReady || !state_.BootDevice) return false;
    HidDevice& device = *state_.BootDevice;
    Report& out = channel_.OutReport;
    if (command == boot::kCardLoad) {
        unsigned remaining = length, offset = address;
        while (remaining > 0) {
            const unsigned piece = std::min<unsigned>(remaining, boot::kCardPiece);
            out[0] = 0x04;
            out[1] = command;
            writeBe16(&out[2], static_cast<std::uint16_t>(piece));
            writeBe16(&out[4], static_cast<std::uint16_t>(offset & 0xFFFF));
            std::memcpy(&out[6], data, piece);
            if (!channel_.writeReport(device, out)) return false;
            if (!channel_.readReport(device, channel_.InReport)) return false;
            data += piece;
            offset += piece;
            remaining -= piece;
        }
        return true;
    }
    out[0] = 0x04;
    out[1] = command;
    writeBe16(&out[2], length);
    writeBe16(&out[4], address);
    if (!channel_.writeReport(device, out)) return false;
    if (command == boot::kCardEnd) return true;
    return channel_.readReport(device, channel_.InReport);
}

void AdapterUpdate::WaitMs(unsigned ms) {
    // Tick counts wrap; their unsigned difference does not care.
    const auto start = static_cast<std::uint32_t>(static_cast<std::uint64_t>(clock_.nowMs()));
    while (static_cast<std::uint32_t>(static_cast<std::uint64_t>(clock_.nowMs())) - start < ms) {
        clock_.processEvents();
        clock_.sleepMs(1);
    }
}

}  // namespace servoprog
