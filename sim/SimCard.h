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

    // --- the tester card (Vrq): signal mode, pulse width and the slow-return sweep ---
    // Commands 0xAB..0xAE. A Vrq card carries them out; every other card refuses them
    // (acknowledgement 0) without passing them to the servo.
    //   0xAC  @3-4 period, @5-6 start width (high first): the mode; the output takes the start width
    //   0xAB  @5-6 width: the pulse width
    //   0xAD  @3-5 settings, @6-7 upper, @8-9 present, @10-11 lower: the sweep starts; it runs
    //         from present out to upper, down to lower and back to present at sweepRate() us/ms
    //   0xAE  reply @5 1 while the sweep runs (else 0), @6-7 the width being output
    // A mode or width command during a sweep ends it: the card follows the last command.
    struct SlowReturn {
        int upper = 0, present = 0, lower = 0;
        std::uint8_t settings[3]{};  // the three fixed bytes as received
        double startMs = 0;
    };
    static constexpr double kSweepUsPerMs = 1.0;
    int signalPeriod() const { return period_; }  // of the last mode command (-1: none yet)
    int signalStartWidth() const { return startWidth_; }
    int pulseWidth() const { return pulseWidth_; }  // last width sent: by 0xAB, or 0xAC's start width
    int modeCommands() const { return modeCommands_; }
    int widthCommands() const { return widthCommands_; }
    int sweepStarts() const { return sweepStarts_; }
    const SlowReturn& lastSlowReturn() const { return sweep_; }
    bool sweepRunning() const;
    // The width the card outputs now: the sweep's position while it runs.
    int outputWidth() const;
    void setSweepRate(double usPerMs) { sweepRate_ = usPerMs; }
    double sweepRate() const { return sweepRate_; }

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

    std::optional<Report> answerTester(const Report& request);
    // The sweep's width at `nowMs`; `running` tells whether it still runs then.
    int sweepWidthAt(double nowMs, bool& running) const;
    int period_ = -1, startWidth_ = 0, pulseWidth_ = 0;
    int modeCommands_ = 0, widthCommands_ = 0, sweepStarts_ = 0;
    bool sweeping_ = false;
    SlowReturn sweep_;
    double sweepRate_ = kSweepUsPerMs;
};

}  // namespace servoprog::sim
