#pragma once
// The program card in its boot loader: another USB device (vendor 0x0472, product 0x13AA) with
// a 64 KiB flash image and a 1024-byte load buffer.
//
//   0x10 length 1, address A       erase the 1024-byte page holding A          reply
//   0x11 length n (1..58), offset  @6.. n bytes into the load buffer at offset  reply
//   0x12 length L, address A       program the buffer's first L bytes at A     reply
//                                  (bits only cleared, as flash does)
//   0x15 length 1024, address 0    end: the boot device leaves the bus and the card's
//                                  application comes back                      no reply
// Anything else is refused (byte 1 = 0).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimDevice.h"

namespace servoprog::sim {

class SimCardBootLoader : public SimDevice {
  public:
    SimCardBootLoader(Clock& clock, std::string vendor, std::string product);

    // The 64 KiB flash image: 0xFF where nothing was written.
    const std::vector<std::uint8_t>& flash() const { return flash_; }

    // Run when 0x15 arrives (the simulation takes the boot device off the bus and brings the
    // card back).
    std::function<void()> onEnd;

    // What happened so far (tests).
    int erases() const { return erases_; }
    int pieces() const { return pieces_; }
    int programs() const { return programs_; }
    int ends() const { return ends_; }

  protected:
    std::optional<Report> answer(const Report& request) override;

  private:
    std::vector<std::uint8_t> flash_;
    std::array<std::uint8_t, 1024> load_{};
    int erases_ = 0, pieces_ = 0, programs_ = 0, ends_ = 0;
};

}  // namespace servoprog::sim
