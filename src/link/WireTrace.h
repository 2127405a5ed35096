#pragma once
// The wire trace (--trace FILE): one line per report written or read, so that a session can be
// checked report by report:
//   <time> <device> <dir> <b0> <b1> ... <b63>
// time: the program clock in milliseconds with one decimal; device: "card" (vendor 0x0471) or
// "boot" (vendor 0x0472); dir: W written, R read; bytes: two upper-case hex digits each.
// A read that failed or timed out is "<time> <device> R FAIL".

#include <ostream>

#include "ports/Clock.h"
#include "ports/Hid.h"

namespace servoprog {

class WireTrace {
  public:
    WireTrace(std::ostream& out, const Clock& clock) : out_(out), clock_(clock) {}
    void written(const HidDevice& device, const Report& report);
    void read(const HidDevice& device, const Report& report);
    void readFailed(const HidDevice& device);

  private:
    void line(const HidDevice& device, char dir, const Report* report);
    std::ostream& out_;
    const Clock& clock_;
};

}  // namespace servoprog
