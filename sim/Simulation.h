#pragma once
// A whole simulated setup: the bus with the program card and, in its slot, the servo that the
// setting names. Front ends create one for `--simulate`; tests create them directly.

#include <memory>

#include "sim/SimCard.h"
#include "sim/SimCardBootLoader.h"
#include "sim/SimController.h"
#include "sim/SimServoBootLoader.h"
#include "sim/SimServos.h"
#include "sim/SimSetup.h"

namespace servoprog::sim {

class Simulation {
  public:
    // The card's boot loader device appears this long after 0xB1; the card comes back this
    // long after its boot loader ended.
    static constexpr int kBootAppearMs = 1500;
    static constexpr int kCardReturnMs = 1000;

    Simulation(Clock& clock, const SimSetup& setup);
    ~Simulation();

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
    // The servos of the plug-in script (plugins=...) put into the slot so far.
    int plugInsDone() const { return plugInsDone_; }

    // The card in its boot loader (on the bus after 0xB1, or from the start with card=boot).
    SimCardBootLoader& cardBootLoader() { return *cardBoot_; }
    void plugCardBootLoader() { bus_.plug(cardBoot_); }
    // The boot loader of the servo in the slot (nullptr when the slot is empty).
    SimServoBootLoader* servoBootLoader();
    // The two flash images (64 KiB each, 0xFF where nothing was written; the servo's is all
    // 0xFF when the slot is empty).
    std::vector<std::uint8_t> servoFlash();
    const std::vector<std::uint8_t>& cardFlash() const { return cardBoot_->flash(); }

  private:
    SimSetup setup_;
    SimController bus_;
    std::shared_ptr<SimCard> card_;
    std::shared_ptr<FamilyServo> servo_;
    std::shared_ptr<SimCardBootLoader> cardBoot_;
    // The plug-in script: takes the servo out after hold, puts the next one in after gap.
    void plugInStep();
    std::unique_ptr<Timer> plugInTimer_;
    int plugInsDone_ = 0;
};

}  // namespace servoprog::sim
