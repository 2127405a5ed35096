/*
 * Attaches and detaches the program card. An arrival with the card's vendor and product IDs checks
 * the device out of the controller. On that device it runs the status handshake; when the
 * handshake passes, it logs the arrival, resumes the detection poll and derives the card's kind
 * from its vendor text. A failed checkout or an unplug pauses the poll and resets the link state
 * in ProgramState, which the poll also reads. onCardChanged is told after each passed handshake
 * and on every detach.
 */
#include "link/AdapterLink.h"

#include <array>

#include "link/CardCommands.h"

namespace servoprog {

namespace {
// Length of both the status block read and the block written back during initialisation.
constexpr int kStatusLength = 32;
}  // namespace

AdapterLink::AdapterLink(ProgramState& state, ReportChannel& channel, HidController& hid, MessageLog& log,
                         MainWindowModel& window, Clock& clock, DetectionPoll& poll)
    : state_(state), channel_(channel), hid_(hid), log_(log), window_(window), clock_(clock), poll_(poll) {}

// Tested in this order, so a vendor text containing both VRQ and STM32 counts as Vrq; neither
// gives None.
AdapterKind AdapterLink::kindFromVendor(const std::string& vendor) {
    if (vendor.find("VRQ") != std::string::npos) return AdapterKind::Vrq;
    if (vendor.find("STM32") != std::string::npos) return AdapterKind::Stm32;
    return AdapterKind::None;
}

void AdapterLink::jv1Arrival(HidDevice& device) {
    if (device.vendorId() != kCardVendorId || device.productId() != kCardProductId) return;
    // A device already held is reused; a failed checkout leaves it empty and takes the else
    // branch.
    if (!state_.AdapterDevice) state_.AdapterDevice = hid_.checkOut(kCardVendorId, kCardProductId);
    if (state_.AdapterDevice) {
        state_.AdapterCheckedOut = true;
        AdapterAttach();
        // A servo already in the card is reported as newly plugged in by the next poll.
        poll_.forgetServo();
    } else {
        state_.AdapterCheckedOut = false;
        AdapterDetach();
        poll_.pause();
    }
}

bool AdapterLink::AdapterHandshake() {
    std::array<std::uint8_t, kStatusLength> status{};
    // A first status read that fails leaves no status byte to judge: that is a failed handshake.
    if (!channel_.ReadBlock(card::kStatus, 0, status.data(), kStatusLength)) return false;
    // Status 1 is ready at once, and any other nonzero byte fails without initialising. Only 0
    // goes on: the status bytes just read are written back, and the card must then report 1.
    if (status[0] != 0) return status[0] == 1;
    channel_.WriteBlock(card::kInitialise, card::kInitialiseAddress, status.data(), kStatusLength);
    channel_.ReadBlock(card::kStatus, 0, status.data(), kStatusLength);
    if (status[0] != 1) return false;
    log_.LogMessage(text::kInitialRead);
    return true;
}

void AdapterLink::AdapterAttach() {
    // A failed handshake returns before AdapterConnected, the link icon or the poll are touched.
    if (!AdapterHandshake()) {
        state_.HandshakeDone = false;
        return;
    }
    HidDevice& device = *state_.AdapterDevice;
    state_.HandshakeDone = true;
    state_.AdapterConnected = true;
    log_.ClearLog();
    log_.LogMessage(std::string(text::kInfoPrefix) + device.productString());
    log_.LogMessage(text::kAdapterPlugIn);
    state_.AdapterVendor = device.vendorString();
    window_.ShowLinkState(true);
    poll_.resume();
    state_.LastPollTime = clock_.nowMs();
    state_.CurrentAdapterKind = kindFromVendor(state_.AdapterVendor);
    if (state_.CurrentAdapterKind == AdapterKind::Vrq) {
        // The tester card drives the signal generator window instead of the detection poll.
        const WindowModel& main = window_.Form1;
        // Form4 is placed at the main window's right edge, 10 units inside it, with the same top
        // and height.
        window_.Form4.setPos(main.left() + main.width() - 10, main.top());
        window_.Form4.setHeight(main.height());
        window_.Form4.show();
        poll_.setSlowPace(true);
        poll_.pause();
    }
    if (onCardChanged) onCardChanged();
}

void AdapterLink::AdapterDetach() {
    state_.AdapterConnected = false;
    window_.ShowLinkState(false);
    // The removal line is logged only for a card whose handshake passed.
    if (state_.HandshakeDone) log_.LogMessage(text::kAdapterRemove);
    poll_.forgetServo();
    state_.ServoName.clear();  // the servo went with the card
    state_.AdapterVendor.clear();
    window_.resetIdentityCaptions();
    state_.CurrentAdapterKind = AdapterKind::None;
    if (onCardChanged) onCardChanged();
}

void AdapterLink::jv1DeviceUnplug(HidDevice& device) {
    // Any device other than the held card is ignored.
    if (!state_.AdapterDevice || state_.AdapterDevice.get() != &device) return;
    state_.AdapterConnected = false;
    poll_.pause();
    state_.AdapterCheckedOut = false;
    hid_.release(state_.AdapterDevice);
    AdapterDetach();
    state_.AdapterDevice.reset();
}

void AdapterLink::SignalResult(bool ok) {
    // A card whose vendor text lacks STM32 gets no signal at all.
    if (state_.AdapterVendor.find("STM32") == std::string::npos) return;
    // @0 0x67 success / 0x72 failure, @1-2 0x14 (20), @3 0x03, @4..21 zero
    std::array<std::uint8_t, 22> payload{};
    payload[0] = ok ? 0x67 : 0x72;
    payload[1] = 0x14;
    payload[2] = 0x14;
    payload[3] = 0x03;
    channel_.SendReport(card::kResultSignal, payload.data(), static_cast<int>(payload.size()));
    std::uint8_t reply = 0;
    // The one reply byte is read and not examined.
    channel_.ReadReport(&reply, 1);
}

}  // namespace servoprog
