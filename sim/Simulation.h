#pragma once
// A whole simulated setup: the bus with the program card and, in its slot, the servo that the
// setting names. Front ends create one for `--simulate`; tests create them directly.

#include <memory>

#include "sim/SimCard.h"
#include "sim/SimController.h"
#include "sim/SimServos.h"
#include "sim/SimSetup.h"

namespace servoprog::sim {

class Simulation {
public:
    Simulation(Clock& clock, const SimSetup& setup);

    SimController& bus() { return bus_; }
    SimCard& card() { return *card_; }
    const std::shared_ptr<SimCard>& cardPtr() const { return card_; }
    const SimSetup& setup() const { return setup_; }

    // Plugs the card in (its arrival reaches the program on the event loop).
    void plugCard() { bus_.plug(card_); }
    void unplugCard() { bus_.unplug(*card_); }

    // The servo in the card's slot (nullptr when the slot is empty).
    FamilyServo* servo() { return servo_.get(); }
    const std::shared_ptr<FamilyServo>& servoPtr() const { return servo_; }
    // Puts a servo of this setting's kind (or the given one) into the slot / takes it out.
    void insertServo(std::shared_ptr<FamilyServo> servo);
    void removeServo();

private:
    Clock& clock_;
    SimSetup setup_;
    SimController bus_;
    std::shared_ptr<SimCard> card_;
    std::shared_ptr<FamilyServo> servo_;
};

}  // namespace servoprog::sim
