/*
 * Simulates how the program card answers the host's reports. answer() handles the card's own
 * commands (status, initialisation, result signal, boot switch) and sends the tester commands to
 * answerTester(). Anything else goes to the inserted servo, or is refused when the slot is empty.
 * The sweep is never advanced on a timer: its width is worked out from the clock whenever a
 * command, sweepRunning() or outputWidth() asks for it.
 */
#include "sim/SimCard.h"

#include <cstring>

#include "core/Bytes.h"
#include "link/CardCommands.h"

namespace servoprog::sim {

namespace {

int be16(const Report& r, std::size_t at) {
    return readBe16(&r[at]);
}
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
        case CardKind::Stm32:
            return "STM32 Servo Program Card";
        case CardKind::Vrq:
            return "VRQ Servo Tester Card";
        case CardKind::Plain:
            return "Servo Program Card";
    }
    return {};
}

std::optional<Report> SimCard::answer(const Report& request) {
    Report reply = makeAnswer();
    // Byte 1 of the request is the command. Cases that break out of the switch fall through to the
    // servo slot below.
    switch (request[1]) {
        case card::kStatus:  // framing A: @4 length (32)
            std::memcpy(&reply[5], status_, sizeof status_);
            return reply;
        case card::kInitialise:  // framing A at 0x0100: @5.. the 32 status bytes
            ++initialisations_;
            // Only a waiting card (byte 0 is 0) takes statusAfterInit_. A card set to an unusable
            // value keeps that value, and with statusAfterInit_ at 0 it stays unready however
            // often it is initialised.
            if (status_[0] == 0) status_[0] = statusAfterInit_;
            return reply;
        case card::kResultSignal:  // framing B: @3 payload byte 0 = 0x67 ok / 0x72 failed
            results_.push_back(request[3]);
            return reply;
        case card::kSetPulseWidth:
        case card::kSetSignalMode:
        case card::kStartSlowReturn:
        case card::kQuerySlowReturn:
            return answerTester(request);
        case card::kBootSwitch:  // framing B, count 0: the card leaves the bus without answering
            // Without a handler the boot switch is not consumed here: it falls through to the
            // servo, or to the refusal.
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

std::optional<Report> SimCard::answerTester(const Report& request) {
    // Other card kinds refuse here, so these commands never reach the servo.
    if (kind_ != CardKind::Vrq) return makeAnswer(0, 0);
    Report reply = makeAnswer();
    bool running = false;
    // The width is taken before the command acts, so a query reports the output up to this moment.
    // A sweep found finished is settled to its present width, so later commands and accessors see
    // a fixed width.
    const int now = sweeping_ ? sweepWidthAt(clock_.nowMs(), running) : pulseWidth_;
    if (sweeping_ && !running) {
        sweeping_ = false;
        pulseWidth_ = sweep_.present;
    }
    switch (request[1]) {
        case card::kSetSignalMode:  // @3-4 period, @5-6 start width
            ++modeCommands_;
            sweeping_ = false;
            period_ = be16(request, 3);
            startWidth_ = be16(request, 5);
            pulseWidth_ = startWidth_;
            break;
        case card::kSetPulseWidth:  // @5-6 width
            ++widthCommands_;
            sweeping_ = false;
            pulseWidth_ = be16(request, 5);
            break;
        case card::kStartSlowReturn:  // @3-5 settings, @6-7 upper, @8-9 present, @10-11 lower
            ++sweepStarts_;
            sweep_ = SlowReturn{be16(request, 6),
                                be16(request, 8),
                                be16(request, 10),
                                {request[3], request[4], request[5]},
                                clock_.nowMs()};
            sweeping_ = true;
            pulseWidth_ = sweep_.present;
            break;
        // The query changes no state; it reports the running flag and width computed above.
        case card::kQuerySlowReturn:  // reply @5 running, @6-7 width
            reply[5] = running ? 1 : 0;
            reply[6] = static_cast<std::uint8_t>((now >> 8) & 0xFF);
            reply[7] = static_cast<std::uint8_t>(now & 0xFF);
            break;
        default:
            break;
    }
    return reply;
}

int SimCard::sweepWidthAt(double nowMs, bool& running) const {
    const int points[] = {sweep_.present, sweep_.upper, sweep_.lower, sweep_.present};
    // Elapsed milliseconds times the rate in us/ms gives microseconds of width travelled. For
    // example, with present 1500, upper 1600, lower 1400 and rate 1, 150 ms gives 150. The first
    // leg (100) is passed and 50 is left on the second, so the width is 1600 - 50 = 1550. The
    // whole sweep ends at 400 ms.
    double travelled = (nowMs - sweep_.startMs) * sweepRate_;
    for (int k = 0; k < 3; ++k) {
        const int from = points[k], to = points[k + 1];
        const int length = to > from ? to - from : from - to;
        if (travelled < length) {
            running = true;
            // Truncated toward zero, so the width moves in whole microseconds.
            const int moved = static_cast<int>(travelled);
            return to > from ? from + moved : from - moved;
        }
        travelled -= length;
    }
    // Past all three legs: the sweep is back at its present width.
    running = false;
    return sweep_.present;
}

bool SimCard::sweepRunning() const {
    bool running = false;
    if (sweeping_) sweepWidthAt(clock_.nowMs(), running);
    return running;
}

int SimCard::outputWidth() const {
    bool running = false;
    return sweeping_ ? sweepWidthAt(clock_.nowMs(), running) : pulseWidth_;
}

}  // namespace servoprog::sim
