/*
 * Builds a whole simulated bench from a parsed setup: a card and the card's boot loader on a
 * simulated bus, and a servo in the card's slot. The constructor wires two callbacks that swap the
 * card and its boot loader on the bus, and the destructor clears them. An optional timer runs the
 * plug-in script by alternately taking the servo out and putting the next one in. Each servo put
 * in through insertServo gets a servo boot loader built from the setup if it has none.
 */
#include "sim/Simulation.h"

namespace servoprog::sim {

Simulation::Simulation(Clock& clock, const SimSetup& setup)
    : setup_(setup), bus_(clock), card_(std::make_shared<SimCard>(clock, setup.adapter, setup.product)) {
    card_->setStatus(setup.status);
    card_->setLatencyMs(setup.latencyMs);
    for (const auto& f : setup.cardFaults) card_->addFault(f);
    cardBoot_ =
        std::make_shared<SimCardBootLoader>(clock, card_->vendorString(), "USB Servo Program Card Boot");
    cardBoot_->setLatencyMs(setup.latencyMs);
    // The callbacks capture this, so they must not outlive the simulation. The destructor clears
    // them because the devices can stay alive longer.
    card_->onBootSwitch = [this] {
        bus_.unplug(*card_);
        bus_.plugAfter(cardBoot_, kBootAppearMs);
    };
    // The setup's starting status is not restored here. A card that comes back from its boot
    // loader always starts with status 1, so it needs no init.
    cardBoot_->onEnd = [this] {
        bus_.unplug(*cardBoot_);
        card_->setStatus(1);  // the new firmware starts ready
        bus_.plugAfter(card_, kCardReturnMs);
    };
    insertServo(makeServo(setup));
    if (setup.cardPlugged) plugCard();
    if (setup.cardInBootLoader) plugCardBootLoader();
    if (!setup.plugIns.empty()) {
        plugInTimer_ = clock.createTimer();
        plugInTimer_->setHandler([this] { plugInStep(); });
        // If the setup's own servo is in the slot, it stays holdMs before the first removal. With
        // an empty slot, the first plug-in comes after gapMs.
        plugInTimer_->setInterval(servo_ ? setup.holdMs : setup.gapMs);
        plugInTimer_->setEnabled(true);
    }
}

// Each tick either removes the servo or inserts the next plug-in. With the setup's servo, two
// plug-ins and the defaults, the ticks go: removal at 3000 ms, first plug-in at 4000, removal at
// 7000, second at 8000, and a last removal at 11000, after which the timer stops.
void Simulation::plugInStep() {
    if (servo_) {
        removeServo();
        if (plugInsDone_ >= static_cast<int>(setup_.plugIns.size()))
            plugInTimer_->setEnabled(false);
        else
            plugInTimer_->setInterval(setup_.gapMs);
        return;
    }
    const PlugIn& next = setup_.plugIns[static_cast<std::size_t>(plugInsDone_++)];
    // A copy of the whole setup, so each plug-in servo keeps the setup's other settings. The name
    // falls back to the setup's name only when the plug-in gives none.
    SimSetup one = setup_;
    one.family = next.family;
    if (next.name) one.name = next.name;
    one.ignoresWrites = next.ignoresWrites;
    insertServo(makeServo(one));
    plugInTimer_->setInterval(setup_.holdMs);
}

Simulation::~Simulation() {
    // The program may hold the devices a little longer than the simulation lives.
    card_->onBootSwitch = nullptr;
    cardBoot_->onEnd = nullptr;
}

SimServoBootLoader* Simulation::servoBootLoader() {
    // This is nullptr both for an empty slot and for a servo whose boot loader is not a
    // SimServoBootLoader.
    return servo_ ? dynamic_cast<SimServoBootLoader*>(servo_->bootLoader()) : nullptr;
}

std::vector<std::uint8_t> Simulation::servoFlash() {
    if (SimServoBootLoader* boot = servoBootLoader()) return boot->flash();
    // With no servo boot loader, this returns an erased 64 KiB image.
    return std::vector<std::uint8_t>(65536, 0xFF);
}

void Simulation::insertServo(std::shared_ptr<FamilyServo> servo) {
    servo_ = std::move(servo);
    // A servo that already has a boot loader keeps it. Otherwise it gets one with boot version
    // V1.3 and identity 0x0102 unless the setup gives others.
    if (servo_ && !servo_->bootLoader()) {
        auto boot = std::make_shared<SimServoBootLoader>(setup_.bootVersion.value_or("V1.3"),
                                                         setup_.bootId.value_or(0x0102));
        boot->setRecordFault(setup_.recordFault);
        servo_->attachBootLoader(boot);
    }
    if (servo_)
        card_->insertServo(servo_);
    else
        card_->removeServo();
}

void Simulation::removeServo() {
    // A null servo goes through insertServo's empty-slot path, which empties the card's slot.
    insertServo(nullptr);
}

}  // namespace servoprog::sim
