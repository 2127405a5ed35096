#include "sim/SimCard.h"

#include <cstring>

namespace servoprog::sim {

namespace {
constexpr std::uint8_t kStatusRead = 0x91;
constexpr std::uint8_t kInitialise = 0x90;
constexpr std::uint8_t kResultSignal = 0x9A;
constexpr std::uint8_t kBootSwitch = 0xB1;
}  // namespace

SimCard::SimCard(Clock& clock, CardKind kind, std::string product)
    : SimDevice(clock, kCardVendorId, kCardProductId, vendorFor(kind), std::move(product)), kind_(kind) {
    // A plausible status block: ready, then firmware and hardware bytes nobody reads.
    status_[0] = 1;
    status_[1] = 0x02;
    status_[2] = 0x01;
    status_[3] = 0x36;
}

std::string SimCard::vendorFor(CardKind kind) {
    switch (kind) {
        case CardKind::Stm32: return "STM32 Servo Program Card";
        case CardKind::Vrq: return "VRQ Servo Tester Card";
        case CardKind::Plain: return "Servo Program Card";
    }
    return {};
}

std::optional<Report> SimCard::answer(const Report& request) {
    Report reply = makeAnswer();
    switch (request[1]) {
        case kStatusRead:  // framing A: @4 length (32)
            std::memcpy(&reply[5], status_, sizeof status_);
            return reply;
        case kInitialise:  // framing A at 0x0100: @5.. the 32 status bytes
            ++initialisations_;
            if (status_[0] == 0) status_[0] = statusAfterInit_;
            return reply;
        case kResultSignal:  // framing B: @3 payload byte 0 = 0x67 ok / 0x72 failed
            results_.push_back(request[3]);
            return reply;
        case kBootSwitch:  // framing B, count 0: the card leaves the bus without answering
            if (!onBootSwitch) break;
            onBootSwitch();
            return std::nullopt;
        default:
            break;
    }
    if (servo_) return servo_->answer(request);
    // No servo in the slot: the card refuses what it would pass on.
    return makeAnswer(0, 0);
}

}  // namespace servoprog::sim
