#pragma once
// A servo whose answers a test writes itself: each request goes to `respond`.

#include <functional>

#include "sim/SimDevice.h"
#include "sim/SimServo.h"

namespace servoprog::testing {

class ScriptedServo : public sim::SimServo {
  public:
    std::function<std::optional<Report>(const Report&)> respond;
    std::optional<Report> answer(const Report& request) override {
        return respond ? respond(request) : std::optional<Report>(sim::makeAnswer(0, 0));
    }
};

// An answer report with the given acknowledgement, error and payload bytes from byte 5 on.
inline Report answerWith(std::uint8_t ack, std::uint8_t error, std::initializer_list<std::uint8_t> payload) {
    Report r = sim::makeAnswer(ack, error);
    std::size_t i = 5;
    for (std::uint8_t b : payload) r[i++] = b;
    return r;
}

}  // namespace servoprog::testing
