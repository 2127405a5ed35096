/*
 * Simulates the servo's boot loader as a small state machine: enter moves it into BootLoader, open
 * starts an update exchange with a fresh mask, record unmasks erase or data records and applies
 * them to the flash image, and leave takes it back to Application. answer dispatches on request
 * byte 1 and refuses commands it does not know. The flash starts erased to 0xFF, and erase and
 * program change it only as real flash would. The counters and masks_ let tests see what happened.
 */
#include "sim/SimServoBootLoader.h"

#include <algorithm>

#include "firmware/BootProtocol.h"
#include "firmware/FirmwareImage.h"
#include "sim/SimDevice.h"

namespace servoprog::sim {

namespace {
constexpr int kPage = 1024;
constexpr int kPayloadAt = 3;  // framing B: payload from report byte 3
}  // namespace

SimServoBootLoader::SimServoBootLoader(std::string version, std::uint16_t identity)
    : version_(std::move(version)), identity_(identity), flash_(boot::kFlashSize, 0xFF) {
    // Padded with spaces or cut to exactly 4 characters, because enter copies version_ into reply
    // bytes 5..8.
    version_.resize(4, ' ');
}

std::optional<Report> SimServoBootLoader::answer(const Report& request) {
    switch (request[1]) {
        case boot::kEnter:
            return enter(request);
        case boot::kOpen:
            return open(request);
        case boot::kRecord:
            return record(request);
        case boot::kLeave:
            return leave(request);
        default:
            return makeAnswer(0, 0);
    }
}

std::optional<Report> SimServoBootLoader::enter(const Report& request) {
    // The count byte has to equal the entry code's length and the payload has to match it byte for
    // byte; enter is accepted in any mode, and it drops an open exchange.
    if (static_cast<std::size_t>(request[2]) != boot::kEntryCode.size() ||
        !std::equal(boot::kEntryCode.begin(), boot::kEntryCode.end(), &request[kPayloadAt]))
        return makeAnswer(0, 0);
    ++entries_;
    mode_ = Mode::BootLoader;
    Report a = makeAnswer();
    std::copy(version_.begin(), version_.end(), &a[5]);
    // Identity is sent big-endian: 0x1234 gives a[9] = 0x12 and a[10] = 0x34.
    a[9] = static_cast<std::uint8_t>(identity_ >> 8);
    a[10] = static_cast<std::uint8_t>(identity_ & 0xFF);
    return a;
}

std::optional<Report> SimServoBootLoader::open(const Report& request) {
    // Allowed from BootLoader and from Exchange, so a second open replaces the mask of the
    // exchange in progress.
    if (mode_ == Mode::Application || request[2] != boot::kRecordPayload) return makeAnswer(0, 0);
    Report a = makeAnswer();
    for (int i = 0; i < boot::kRecordPayload; ++i) {
        a[5 + i] = static_cast<std::uint8_t>(random_());
        // Each mask byte is the challenge byte XOR the random reply byte; challenge 0x0F and reply
        // 0x3C give 0x33.
        mask_[i] = request[kPayloadAt + i] ^ a[5 + i];
    }
    masks_.push_back(mask_);
    // Resetting this makes the record-fault number count from the start of each exchange.
    recordInExchange_ = 0;
    mode_ = Mode::Exchange;
    return a;
}

std::optional<Report> SimServoBootLoader::record(const Report& request) {
    if (mode_ != Mode::Exchange || request[2] != boot::kRecordPayload) return makeAnswer(0, 0);
    std::array<std::uint8_t, 22> p{};
    // XOR with the same mask again gives back the client's plain record.
    for (int i = 0; i < boot::kRecordPayload; ++i) p[i] = request[kPayloadAt + i] ^ mask_[i];
    Report a = makeAnswer();
    if (p[0] == boot::kEraseOp) {
        ++erases_;
        erase(p[1], p[2]);
        a[5] = boot::kEraseDone;
    } else if (p[0] == boot::kDataOp) {
        ++records_;
        // count is capped at kMaxRecordData, so a larger length byte programs and checksums fewer
        // bytes.
        const int count = std::min<int>(p[1], boot::kMaxRecordData);
        // Bytes 0x12 and 0x34 give address 0x1234.
        const auto address = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
        program(address, &p[5], count);
        a[5] = hexChecksum(static_cast<std::uint8_t>(count), address, p[4], &p[5]);
        // Only data records count toward the fault, and the counter goes up only while a fault
        // number is set.
        if (recordFault_ && ++recordInExchange_ == *recordFault_) a[5] = static_cast<std::uint8_t>(~a[5]);
    } else {
        a[5] = 0x00;  // not a record this boot loader knows
    }
    return a;
}

std::optional<Report> SimServoBootLoader::leave(const Report& request) {
    if (mode_ == Mode::Application ||
        !std::equal(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), &request[kPayloadAt]))
        return makeAnswer(0, 0);
    ++leaves_;
    mode_ = Mode::Application;
    return makeAnswer();
}

void SimServoBootLoader::erase(int firstPage, int pages) {
    // The end is clamped to the flash's page count: with 64 pages, first page 62 and 5 pages erase
    // only pages 62 and 63, and a first page past the end erases nothing.
    const int end = std::min(firstPage + pages, boot::kFlashSize / kPage);
    for (int page = firstPage; page < end; ++page)
        std::fill_n(flash_.begin() + page * kPage, kPage, std::uint8_t{0xFF});
}

void SimServoBootLoader::program(std::uint16_t address, const std::uint8_t* data, int count) {
    // AND only clears bits, as real flash does: 0xF0 written over 0x0F leaves 0x00 until an erase.
    // The address wraps at 0xFFFF.
    for (int i = 0; i < count; ++i) flash_[(address + i) & 0xFFFF] &= data[i];
}

}  // namespace servoprog::sim
