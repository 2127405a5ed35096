#include "sim/Simulation.h"

namespace servoprog::sim {

Simulation::Simulation(Clock& clock, const SimSetup& setup)
    : clock_(clock), setup_(setup), bus_(clock), card_(std::make_shared<SimCard>(clock, setup.adapter, setup.product)) {
    card_->setStatus(setup.status);
    card_->setLatencyMs(setup.latencyMs);
    for (const auto& f : setup.cardFaults) card_->addFault(f);
    insertServo(makeServo(setup));
    if (setup.cardPlugged) plugCard();
}

void Simulation::insertServo(std::shared_ptr<FamilyServo> servo) {
    servo_ = std::move(servo);
    if (servo_)
        card_->insertServo(servo_);
    else
        card_->removeServo();
}

void Simulation::removeServo() { insertServo(nullptr); }

}  // namespace servoprog::sim
