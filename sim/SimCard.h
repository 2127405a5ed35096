#pragma once
// The simulated program card (vendor 0x0471, product 0x13AA): the status block and its
// initialisation, the result signal, and the servo slot that the other commands go to.
//
// Status read 0x91 (framing A, 32 bytes at 0): answer payload = status block; byte 0 is
// 1 ready, 0 not initialised (until the initialisation 0x90), anything else unusable.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimDevice.h"
#include "sim/SimServo.h"

namespace servoprog::sim {

enum class CardKind { Stm32, Vrq, Plain };

class SimCard : public SimDevice {
public:
    SimCard(Clock& clock, CardKind kind, std::string product);

    static std::string vendorFor(CardKind kind);
    CardKind kind() const { return kind_; }

    // Status byte 0 as the card starts: 0 waits for the initialisation, 1 ready, other unusable.
    void setStatus(std::uint8_t status) { status_[0] = status; }
    std::uint8_t status() const { return status_[0]; }
    // Status byte 0 after an initialisation (1 normally; 0 for a card that stays unready).
    void setStatusAfterInit(std::uint8_t status) { statusAfterInit_ = status; }
    int initialisations() const { return initialisations_; }

    // Payload byte 0 of every result signal received (0x67 success, 0x72 failure).
    const std::vector<std::uint8_t>& resultSignals() const { return results_; }

    // Run when 0xB1 (switch to the boot loader) arrives; no reply is sent. The simulation
    // takes the card off the bus and brings its boot loader device in.
    std::function<void()> onBootSwitch;

    void insertServo(std::shared_ptr<SimServo> servo) { servo_ = std::move(servo); }
    void removeServo() { servo_.reset(); }
    const std::shared_ptr<SimServo>& servo() const { return servo_; }

protected:
    std::optional<Report> answer(const Report& request) override;

private:
    CardKind kind_;
    std::uint8_t status_[32]{};
    std::uint8_t statusAfterInit_ = 1;
    int initialisations_ = 0;
    std::vector<std::uint8_t> results_;
    std::shared_ptr<SimServo> servo_;
};

}  // namespace servoprog::sim
