#pragma once
// The servo's boot loader, behind the simulated card (commands 0x80..0x83, framing B).
//
//   0x80 count 4, the entry code     -> in the boot loader; reply @5..8 version text,
//                                       @9-10 identity bytes. Another code is refused.
//   0x81 count 22, challenge         -> update exchange opened; reply @5..26 22 fresh random
//                                       bytes: the mask is challenge XOR reply, new every time
//   0x82 count 22, masked record     -> unmasked with that mask:
//        erase @0 0x0A, @1 E1 first 1 KiB page, @2 E2 number of pages: pages set to 0xFF,
//              reply 0x55
//        data  @0 0x3A, @1 LL, @2-3 address, @4 type, @5.. data: programmed into flash (bits
//              only cleared, as flash does), reply the record's Intel HEX checksum
//   0x83 count 22, the leave code    -> back to the application; reply one byte
// Requests that do not fit the state (a record before 0x81, say) are refused (byte 1 = 0).

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/SimServo.h"

namespace servoprog::sim {

class SimServoBootLoader : public SimServo {
  public:
    enum class Mode { Application, BootLoader, Exchange };

    SimServoBootLoader(std::string version, std::uint16_t identity);

    std::optional<Report> answer(const Report& request) override;

    Mode mode() const { return mode_; }
    // The 64 KiB flash image: 0xFF where nothing was written.
    const std::vector<std::uint8_t>& flash() const { return flash_; }

    // Data record n (from 1, counted in each exchange) is answered with a wrong checksum.
    void setRecordFault(std::optional<int> n) { recordFault_ = n; }
    void seed(std::uint32_t seed) { random_.seed(seed); }

    // What happened so far (tests).
    int entries() const { return entries_; }
    int leaves() const { return leaves_; }
    int erases() const { return erases_; }
    int records() const { return records_; }
    // The mask of every exchange opened, in order.
    const std::vector<std::array<std::uint8_t, 22>>& masks() const { return masks_; }

  private:
    std::optional<Report> enter(const Report& request);
    std::optional<Report> open(const Report& request);
    std::optional<Report> record(const Report& request);
    std::optional<Report> leave(const Report& request);
    void erase(int firstPage, int pages);
    void program(std::uint16_t address, const std::uint8_t* data, int count);

    std::string version_;
    std::uint16_t identity_;
    Mode mode_ = Mode::Application;
    std::vector<std::uint8_t> flash_;
    std::array<std::uint8_t, 22> mask_{};
    std::mt19937 random_{0x5EED};
    std::optional<int> recordFault_;
    int recordInExchange_ = 0;
    int entries_ = 0, leaves_ = 0, erases_ = 0, records_ = 0;
    std::vector<std::array<std::uint8_t, 22>> masks_;
};

}  // namespace servoprog::sim
