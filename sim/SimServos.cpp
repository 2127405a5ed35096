/*
 * Models the servos of the five families behind the card's slot. Each FamilyServo builds a 95-byte
 * parameter block from its family's defaults, with the identity written in. It keeps that block as
 * defaults_ and works on a copy, memory_. answer sends boot-loader commands on to an attached boot
 * loader and handles probe, read, write and factory defaults itself, answering unknown or
 * out-of-range requests with a refusal. An Orin differs in every path: it answers only the
 * 254-length probe, reads through an identity block and a 22-byte parameter window, and takes
 * writes only as a checksummed frame. makeServo turns a parsed simulator setting into a servo.
 */
#include "sim/SimServos.h"

#include <cstring>

#include "core/Bytes.h"
#include "link/CardCommands.h"
#include "sim/SimDevice.h"
#include "sim/SimSetup.h"

namespace servoprog::sim {

namespace {
constexpr std::size_t kOrinBlock = 22;

// The byte a probe answer carries at @5; family None has none and gets 0.
std::uint8_t identityByte(ServoFamily f) {
    switch (f) {
        case ServoFamily::Pavo:
            return 0x03;
        case ServoFamily::Quill:
            return 0x33;
        case ServoFamily::Rune:
            return 0x04;
        case ServoFamily::Vexo:
            return 0x02;
        case ServoFamily::Orin:
            return 0xA5;
        case ServoFamily::None:
            break;
    }
    return 0;
}

void putName(std::uint8_t* at, const std::string& name) {
    // Zero-fills all 8 bytes first, so a short name is padded with zeros; an 8-character name
    // fills the field with no terminator.
    std::memset(at, 0, 8);
    std::memcpy(at, name.data(), std::min<std::size_t>(name.size(), 8));
}

void putDate(std::uint8_t* dayMonthYear, const ServoIdentity& id) {
    dayMonthYear[0] = static_cast<std::uint8_t>(id.day);
    dayMonthYear[1] = static_cast<std::uint8_t>(id.month);
    // The year is stored as its offset from 2000 in one byte.
    dayMonthYear[2] = static_cast<std::uint8_t>(id.year - 2000);
}

// Fills the bytes no editor control covers with a recognisable pattern, so that a test can see
// that they come back unchanged.
void fillPattern(std::array<std::uint8_t, 95>& b) {
    // For example i = 1 gives 0xA7 and i = 2 gives 0xAE; the product is cut to a byte.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA0 ^ (i * 7));
}

}  // namespace

ServoIdentity defaultIdentity(ServoFamily family) {
    ServoIdentity id;
    // Only Quill overrides the version, and only Orin overrides the year; every other field keeps
    // the ServoIdentity defaults.
    switch (family) {
        case ServoFamily::Pavo:
            id.name = "PAVO-S1";
            break;
        case ServoFamily::Quill:
            id.name = "QUILL-Q3";
            id.version = 0x510103;
            break;
        case ServoFamily::Rune:
            id.name = "RUNE-R4";
            break;
        case ServoFamily::Orin:
            id.name = "ORIN-209";
            id.year = 2019;
            break;
        case ServoFamily::Vexo:
            id.name = "VEXO-V2";
            break;
        case ServoFamily::None:
            break;
    }
    return id;
}

std::array<std::uint8_t, 95> FamilyServo::defaultBlock(ServoFamily family, const ServoIdentity& id) {
    std::array<std::uint8_t, 95> b{};
    // The pattern goes in first, so every byte that a case below does not set keeps it; family
    // None gets only the pattern.
    fillPattern(b);
    std::uint8_t* p = b.data();
    switch (family) {
        case ServoFamily::Pavo:
            writeBe16(p + 0, 0x3BD0);  // standard pulse range 500..2500 us
            writeBe16(p + 2, 0x0BF6);
            p[4] = p[5] = 100;                                       // travel
            p[6] = 128;                                              // neutral centre
            p[7] = 3;                                                // soft start level
            for (int at : {8, 25, 27, 29}) writeBe16(p + at, 200);   // SysAmp, four sets
            for (int at : {10, 39, 41, 43}) writeBe16(p + at, 300);  // damping, four sets
            p[12] = 20;                                              // sensitivity
            p[15] = 180;
            p[17] = p[18] = p[19] = 200;                     // PWM power
            p[20] = 48, p[21] = 40, p[22] = 36, p[23] = 32;  // MinPower
            p[37] = 0x90;  // protection on, soft start on, release on signal loss
            p[38] = 0;
            putDate(p + 48, id);
            p[53] = 154, p[54] = 15, p[55] = 102, p[56] = 49, p[57] = 74, p[58] = 103;
            putName(p + 64, id.name);
            break;
        case ServoFamily::Quill:
            p[0] = 120, p[1] = 60, p[2] = 20, p[6] = 200, p[7] = 30;
            p[8] = p[9] = 120;  // travel right and left
            p[10] = 3;          // soft start level
            p[12] = 154, p[13] = 102, p[14] = 74;
            p[15] = 19, p[16] = 65, p[17] = 136;
            p[18] = 0, p[20] = 0x00;
            writeLe16(p + 22, 0);    // neutral
            p[24] = 80, p[25] = 75;  // 80 C, 7.5 A
            putDate(p + 31, id);
            putName(p + 34, id.name);
            break;
        case ServoFamily::Rune:
            p[18] = 200, p[37] = 0x00, p[54] = 64;
            putDate(p + 48, id);
            putName(p + 64, id.name);
            break;
        case ServoFamily::Orin:
            p[0] = 120, p[1] = 50, p[2] = 20, p[4] = 240, p[5] = 47, p[6] = 200, p[7] = 30;
            p[8] = p[9] = 200;
            p[10] = 10;  // soft start on
            p[12] = 154, p[13] = 19, p[14] = 102, p[15] = 65, p[16] = 74, p[17] = 136;
            p[20] = 0x00;
            break;
        case ServoFamily::Vexo:
            putDate(p + 48, id);
            putName(p + 64, id.name);
            break;
        case ServoFamily::None:
            break;
    }
    return b;
}

FamilyServo::FamilyServo(ServoFamily family, const ServoIdentity& identity)
    : family_(family), identity_(identity), defaults_(defaultBlock(family, identity)) {
    // memory_ starts as a copy, and defaults_ is kept apart so that a factory-defaults request can
    // restore it.
    memory_ = defaults_;
}

std::array<std::uint8_t, 13> FamilyServo::orinIdentityBlock() const {
    // @0..7 name, @8..9 BE16 date (bits 15..9 year-2000, 8..5 month, 4..0 day), @10-11 version
    std::array<std::uint8_t, 13> b{};
    putName(b.data(), identity_.name);
    // With year 2019, month 3 and day 5 this is (19 << 9) | (3 << 5) | 5 = 0x2665, written as
    // 0x26, 0x65.
    const unsigned packed = (static_cast<unsigned>(identity_.year - 2000) << 9) |
                            (static_cast<unsigned>(identity_.month & 0xF) << 5) |
                            static_cast<unsigned>(identity_.day & 0x1F);
    writeBe16(b.data() + 8, static_cast<std::uint16_t>(packed));
    b[10] = identity_.orinMajor;
    b[11] = identity_.orinMinor;
    return b;
}

std::optional<Report> FamilyServo::probe(const Report& request) const {
    Report a = makeAnswer();
    if (family_ == ServoFamily::Orin) {
        // Request byte 4 is the probe's length field; any other probe gets a refusal.
        if (request[4] != 254) return makeAnswer(0, 0);  // silent to the standard probe
        a[5] = 0xA5;
        a[6] = 1;
        return a;
    }
    a[5] = identityByte(family_);
    // The 24-bit version goes out high byte first: 0x1A0103 gives 0x1A, 0x01, 0x03.
    a[6] = static_cast<std::uint8_t>(identity_.version >> 16);
    a[7] = static_cast<std::uint8_t>(identity_.version >> 8);
    a[8] = static_cast<std::uint8_t>(identity_.version);
    return a;
}

std::optional<Report> FamilyServo::read(const Report& request) const {
    // Address from bytes 2-3 big-endian, length from byte 4: address 0x0030 with length 8 reads
    // block bytes 48..55.
    const unsigned address = readBe16(&request[2]);
    const unsigned length = request[4];
    Report a = makeAnswer();
    // Lengths over 59 are refused before any copy into the answer from byte 5.
    if (length > 59) return makeAnswer(0, 0);
    if (family_ == ServoFamily::Orin) {
        // Reads of the identity block start at its first byte and are capped at its 13 bytes.
        if (address == card::kOrinIdentity && length <= 13) {
            const auto id = orinIdentityBlock();
            std::memcpy(&a[5], id.data(), length);
            return a;
        }
        // The parameter window is the first 22 bytes of memory_, taken relative to kOrinParams; a
        // read that runs past its end is refused whole.
        if (address >= card::kOrinParams && address + length <= card::kOrinParams + kOrinBlock) {
            std::memcpy(&a[5], &memory_[address - card::kOrinParams], length);
            return a;
        }
        return makeAnswer(0, 0);
    }
    // Reads or writes that run past the 95 bytes are refused whole, never cut short.
    if (address + length > memory_.size()) return makeAnswer(0, 0);
    std::memcpy(&a[5], &memory_[address], length);
    return a;
}

std::optional<Report> FamilyServo::write(const Report& request) {
    const unsigned address = readBe16(&request[2]);
    const unsigned length = request[4];
    if (length > 59) return makeAnswer(0, 0);
    if (family_ == ServoFamily::Orin) {
        // The 23-byte frame: 0xA9, block bytes 0..20, their sum.
        if (address != card::kOrinFrame || length != 23 || request[5] != 0xA9) return makeAnswer(0, 0);
        std::uint8_t sum = 0;
        // The sum is taken modulo 256 over block bytes 0..20 at request bytes 6..26 and has to
        // equal request byte 27.
        for (int i = 0; i < 21; ++i) sum = static_cast<std::uint8_t>(sum + request[6 + i]);
        if (sum != request[27]) return makeAnswer(0, 0);
        // Only 21 bytes go into memory, though reads can see 22.
        if (!ignoresWrites_) std::memcpy(memory_.data(), &request[6], 21);
        // An ignoring servo still counts the write and acknowledges it, which is what a verifying
        // write has to catch.
        ++writes_;
        return makeAnswer();
    }
    if (address + length > memory_.size()) return makeAnswer(0, 0);
    if (!ignoresWrites_) std::memcpy(&memory_[address], &request[5], length);
    ++writes_;
    return makeAnswer();
}

std::optional<Report> FamilyServo::answer(const Report& request) {
    const std::uint8_t command = request[1];
    // The whole boot-loader range is handled here, before the switch, and refused when no boot
    // loader is attached.
    if (command >= 0x80 && command <= 0x83) {
        if (boot_) return boot_->answer(request);
        return makeAnswer(0, 0);
    }
    switch (command) {
        case card::kIdentityProbe:
            return probe(request);
        case card::kReadMemory:
            return read(request);
        case card::kWriteMemory:
            return write(request);
        case card::kFactoryDefaults: {
            ++defaultsRequests_;
            Report a = makeAnswer();
            a[5] = defaultsAnswer_;
            // The request is always counted, but memory is restored only when the configured
            // answer is 0xAA.
            if (defaultsAnswer_ == 0xAA) memory_ = defaults_;
            return a;
        }
        default:
            return makeAnswer(0, 0);
    }
}

std::shared_ptr<FamilyServo> makeServo(const SimSetup& setup) {
    if (setup.family == ServoFamily::None) return nullptr;
    ServoIdentity id = defaultIdentity(setup.family);
    if (setup.name) id.name = *setup.name;
    // The parser sets year, month and day together, so month and day are present whenever year is.
    if (setup.year) {
        id.year = *setup.year;
        id.month = *setup.month;
        id.day = *setup.day;
    }
    if (setup.version) {
        id.version = *setup.version;
        // The low two version bytes also serve as the Orin firmware version: 0x000209 gives major
        // 2 and minor 9.
        id.orinMajor = static_cast<std::uint8_t>((*setup.version >> 8) & 0xFF);
        id.orinMinor = static_cast<std::uint8_t>(*setup.version & 0xFF);
    }
    if (setup.quillLimits)
        id.version = (id.version & 0x0FFFFu) | (static_cast<std::uint32_t>(*setup.quillLimits) << 20) |
                     (id.version & 0x0F0000u);
    auto servo = std::make_shared<FamilyServo>(setup.family, id);
    servo->setIgnoresWrites(setup.ignoresWrites);
    return servo;
}

}  // namespace servoprog::sim
