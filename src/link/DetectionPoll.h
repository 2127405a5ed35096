#pragma once
// The servo detection poll (tmr1Timer): while a card is connected it asks, every 150 ms, whether
// a servo is plugged in, and reports what it finds — a servo plugged in, the same servo still
// there, a servo removed — to the watcher that knows the families (the parameter layer). The
// poll owns its two timers: tmr1 (the poll's period) and tmr2 (one tick 300 ms after a read or
// write paused the poll: it resumes it). Nothing else starts, stops or paces them.
//
// Probe (framing A in a zero-filled buffer of its own, no pause, no chunking):
//   04 8A 00 00 04 (standard probe) or 04 8A 00 00 FE (legacy probe), then zeros
// Answer: @1 1 and @2 0 when a servo answered; @5 identity byte; @6..8 version bytes
//   (byte 7 is 1 in every standard answer; a legacy Orin answer has @5 0xA5 and @6 1).

#include <cstdint>
#include <memory>

#include "core/ProgramState.h"
#include "link/ReportChannel.h"
#include "ports/Clock.h"

namespace servoprog {

// What the poll reports, and what it asks of whoever knows the servo families.
class ServoWatcher {
  public:
    virtual ~ServoWatcher() = default;
    // An answer from a servo (@1 1, @2 0): the family it names (None for none). A family that
    // only the legacy probe finds counts when `afterLegacyProbe` (StandardProbeLast is clear).
    // Sets the editor page the family shows.
    virtual ServoFamily recognise(const Report& answer, bool afterLegacyProbe) = 0;
    // Does a present servo of this family keep answering the standard probe?
    virtual bool answersStandardProbe(ServoFamily family) = 0;
    // The servo has just been plugged in: read, show and decode its identity and block.
    virtual void pluggedIn(const Report& answer) = 0;
    // The servo has gone.
    virtual void removed() = 0;
};

class DetectionPoll {
  public:
    static constexpr int kIntervalMs = 150;       // the poll's period
    static constexpr int kSlowIntervalMs = 1200;  // with a Quill, or with the tester card
    static constexpr int kResumeMs = 300;         // tmr2: after a read or write
    static constexpr std::uint8_t kStandardProbe = 4;
    static constexpr std::uint8_t kLegacyProbe = 254;

    DetectionPoll(ProgramState& state, ReportChannel& channel, Clock& clock);
    DetectionPoll(const DetectionPoll&) = delete;
    DetectionPoll& operator=(const DetectionPoll&) = delete;

    void setWatcher(ServoWatcher* watcher) { watcher_ = watcher; }

    // One poll tick (tmr1Timer).
    void tmr1Timer();
    // The resume timer's tick (tmr2Timer): tmr2 off, the poll on.
    void tmr2Timer();

    // The poll's period and on/off state.
    void resume();  // tmr1 on
    void pause();   // tmr1 off
    bool running() const { return tmr1_->enabled(); }
    void setSlowPace(bool slow);  // 1200 ms or 150 ms
    int intervalMs() const { return tmr1_->interval(); }

    // A read or write pauses the poll: tmr2 on, tmr1 off; tmr2's tick resumes it.
    void pauseForTransfer();
    // Is the pause of a read or write still running (less than 300 ms ago)?
    bool transferPauseRunning() const { return tmr2_->enabled(); }

    // After a servo firmware update: the next tick identifies the servo afresh (PollBusy,
    // ServoPresent and ServoWasPresent cleared, no family), at the normal pace, running.
    void restart();
    // A card was attached or detached: a servo in it is reported as newly plugged in.
    void forgetServo();
    // Both timers off (the program ends).
    void stopAll();

    // The timers themselves, for tests that watch the schedule.
    const Timer& tmr1() const { return *tmr1_; }
    const Timer& tmr2() const { return *tmr2_; }

  private:
    bool timingAllowsProbe();
    std::uint8_t chooseProbe();
    void evaluate(const Report& answer, bool afterLegacyProbe);

    ProgramState& state_;
    ReportChannel& channel_;
    Clock& clock_;
    std::unique_ptr<Timer> tmr1_;  // the poll, 150 ms (1200 ms with a Quill or a tester card)
    std::unique_ptr<Timer> tmr2_;  // one tick 300 ms after a read or write: resumes the poll
    ServoWatcher* watcher_ = nullptr;
};

}  // namespace servoprog
