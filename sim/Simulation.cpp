#include "sim/Simulation.h"

namespace servoprog::sim {

Simulation::Simulation(Clock& clock, const SimSetup& setup)
    : clock_(clock), setup_(setup), bus_(clock), card_(std::make_shared<SimCard>(clock, setup.adapter, setup.product)) {
    card_->setStatus(setup.status);
    card_->setLatencyMs(setup.latencyMs);
    for (const auto& f : setup.cardFaults) card_->addFault(f);
    if (setup.cardPlugged) plugCard();
}

}  // namespace servoprog::sim
