#pragma once
// What the simulator's control window lets a person choose about the next servo to insert,
// and the simulator setting it turns into (no Qt here: the tests check it directly).

#include <string>

#include "core/Types.h"
#include "sim/SimSetup.h"

namespace servoprog::app {

struct ServoChoice {
    ServoFamily family = ServoFamily::Pavo;
    std::string name;                     // at most 8 characters; empty: the family's own name
    int year = 2021, month = 3, day = 5;  // production date
    bool quillLimits = true;              // Quill: has the temperature and current limits
};

// The choice that shows the servo a --simulate setting put into the card.
ServoChoice initialChoice(const sim::SimSetup& setup);

// The family's own name and production date, as a choice (limits on).
ServoChoice familyDefaults(ServoFamily family);

// The setting sim::makeServo needs for a choice: the card and boot-loader settings of `base`
// with the choice's family, name, date and, for a Quill, the limits (the high nibble of the
// first version byte: 5 with limits, 1 without).
sim::SimSetup servoSetup(const sim::SimSetup& base, const ServoChoice& choice);

}  // namespace servoprog::app
