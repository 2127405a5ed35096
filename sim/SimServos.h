#pragma once
// The simulated servos of the five families, as the card's slot sees them.
//
//   0x8A  identity probe (framing A, address 0, length 4 or 254): answer @5 identity byte,
//         @6..8 version bytes (byte 7 is 1 in every standard answer). An Orin answers only the
//         254-length probe, with @5 0xA5 and @6 1.
//   0xCD  read of parameter memory (framing A): the bytes at the address.
//   0xCB  write of parameter memory (framing A). An Orin takes only its 23-byte frame at
//         0x55A9 (0xA9, block bytes 0..20, their sum) and refuses a frame whose sum is wrong.
//   0x5A  factory defaults (read of 1 byte at 0): answer 0xAA, the defaults are restored.
// Commands 0x80..0x83 go to the servo's boot loader when one is attached.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "sim/SimServo.h"

namespace servoprog::sim {

struct SimSetup;

// What a servo says about itself; each family has its defaults.
struct ServoIdentity {
    std::string name;  // at most 8 characters ('*' shows as a blank)
    int year = 2021, month = 3, day = 5;
    std::uint32_t version = 0x1A0103;           // the three version bytes of the probe answer
    std::uint8_t orinMajor = 2, orinMinor = 9;  // Orin: firmware version in its identity block
};

class FamilyServo : public SimServo {
  public:
    FamilyServo(ServoFamily family, const ServoIdentity& identity);

    std::optional<Report> answer(const Report& request) override;

    ServoFamily family() const { return family_; }
    const ServoIdentity& identity() const { return identity_; }

    // Parameter memory as the program reads it (95 bytes; an Orin uses the first 22).
    std::array<std::uint8_t, 95>& memory() { return memory_; }
    const std::array<std::uint8_t, 95>& factoryDefaults() const { return defaults_; }
    // Number of writes the servo accepted, and of factory-defaults requests.
    int writes() const { return writes_; }
    int defaultsRequests() const { return defaultsRequests_; }
    // Answer byte of the defaults request (0xAA: done).
    void setDefaultsAnswer(std::uint8_t b) { defaultsAnswer_ = b; }
    // A servo that acknowledges every write and keeps its memory as it was (a worn or
    // write-protected part): what a verifying write must catch.
    void setIgnoresWrites(bool on) { ignoresWrites_ = on; }

    // The servo's boot loader (firmware updates): commands 0x80..0x83 go to it, if any.
    void attachBootLoader(std::shared_ptr<SimServo> boot) { boot_ = std::move(boot); }
    SimServo* bootLoader() { return boot_.get(); }

    // The standard family defaults with the identity written in.
    static std::array<std::uint8_t, 95> defaultBlock(ServoFamily family, const ServoIdentity& identity);

  private:
    std::optional<Report> probe(const Report& request) const;
    std::optional<Report> read(const Report& request) const;
    std::optional<Report> write(const Report& request);
    std::array<std::uint8_t, 13> orinIdentityBlock() const;

    ServoFamily family_;
    ServoIdentity identity_;
    std::array<std::uint8_t, 95> memory_{};
    std::array<std::uint8_t, 95> defaults_{};
    std::uint8_t defaultsAnswer_ = 0xAA;
    bool ignoresWrites_ = false;
    int writes_ = 0;
    int defaultsRequests_ = 0;
    std::shared_ptr<SimServo> boot_;
};

// The servo that a --simulate setting describes (nullptr for family none).
std::shared_ptr<FamilyServo> makeServo(const SimSetup& setup);

// A family's identity defaults (name and so on) before the setting overrides them.
ServoIdentity defaultIdentity(ServoFamily family);

}  // namespace servoprog::sim
