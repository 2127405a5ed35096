/*
 * Converts between a simulator setup and the choice the simulator window shows. initialChoice
 * reads a setup into a choice, starting from the family's defaults. servoSetup writes a choice
 * back over a base setup, keeping the base's card settings.
 */
#include "app/SimulatorChoice.h"

#include "sim/SimServos.h"

namespace servoprog::app {

namespace {
constexpr std::uint8_t kWithLimits = 5;     // a first version byte 0x5. reports the limits
constexpr std::uint8_t kWithoutLimits = 1;  // any nibble but 5 and 6 reports none

bool reportsLimits(std::uint8_t nibble) {
    return nibble == 5 || nibble == 6;
}
}  // namespace

ServoChoice familyDefaults(ServoFamily family) {
    const sim::ServoIdentity id = sim::defaultIdentity(family);
    ServoChoice c;
    c.family = family;
    c.year = id.year;
    c.month = id.month;
    c.day = id.day;
    return c;
}

ServoChoice initialChoice(const sim::SimSetup& setup) {
    ServoChoice c = familyDefaults(setup.family);
    c.name = setup.name.value_or("");
    if (setup.year) {
        c.year = *setup.year;
        c.month = setup.month.value_or(1);
        c.day = setup.day.value_or(1);
    }
    // With no version in the setup, the Quill's default version is used. When quillLimits is
    // unset, that version's bits from 20 up, cut to a byte, decide the limits.
    const std::uint32_t version = setup.version.value_or(sim::defaultIdentity(ServoFamily::Quill).version);
    c.quillLimits = reportsLimits(setup.quillLimits.value_or(static_cast<std::uint8_t>(version >> 20)));
    return c;
}

sim::SimSetup servoSetup(const sim::SimSetup& base, const ServoChoice& choice) {
    sim::SimSetup s = base;
    s.family = choice.family;
    s.name.reset();
    if (!choice.name.empty()) s.name = choice.name.substr(0, 8);
    s.year = choice.year;
    s.month = choice.month;
    s.day = choice.day;
    if (choice.family == ServoFamily::Quill) {
        // A base value that already reports limits (5 or 6) is kept when limits stay on, so a 6
        // stays 6. Families other than Quill leave quillLimits as it was in base.
        const bool baseHasLimits = base.quillLimits && reportsLimits(*base.quillLimits);
        s.quillLimits =
            choice.quillLimits ? (baseHasLimits ? *base.quillLimits : kWithLimits) : kWithoutLimits;
    }
    return s;
}

}  // namespace servoprog::app
