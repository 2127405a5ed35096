#pragma once
// What the simulated card forwards to the servo plugged into it. The servo families and the
// servo's boot loader implement it.

#include <optional>

#include "ports/Hid.h"

namespace servoprog::sim {

class SimServo {
  public:
    virtual ~SimServo() = default;
    // The answer to one request that the card passes on to the servo (every command the card
    // does not handle itself), or nullopt when the servo stays silent.
    virtual std::optional<Report> answer(const Report& request) = 0;
};

}  // namespace servoprog::sim
