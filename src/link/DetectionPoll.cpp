#include "link/DetectionPoll.h"

#include <cmath>

#include "link/CardCommands.h"

namespace servoprog {

DetectionPoll::DetectionPoll(ProgramState& state, ReportChannel& channel, Clock& clock)
    : state_(state),
      channel_(channel),
      clock_(clock),
      tmr1_(clock.createTimer()),
      tmr2_(clock.createTimer()) {
    tmr1_->setInterval(kIntervalMs);
    tmr1_->setHandler([this] { tmr1Timer(); });
    tmr2_->setInterval(kResumeMs);
    tmr2_->setHandler([this] { tmr2Timer(); });
}

void DetectionPoll::resume() {
    tmr1_->setEnabled(true);
}
void DetectionPoll::pause() {
    tmr1_->setEnabled(false);
}
void DetectionPoll::setSlowPace(bool slow) {
    tmr1_->setInterval(slow ? kSlowIntervalMs : kIntervalMs);
}

void DetectionPoll::pauseForTransfer() {
    tmr2_->setEnabled(true);
    tmr1_->setEnabled(false);
}

void DetectionPoll::tmr2Timer() {
    tmr2_->setEnabled(false);
    tmr1_->setEnabled(true);
}

void DetectionPoll::restart() {
    state_.PollBusy = false;
    state_.ServoPresent = false;
    state_.ServoWasPresent = false;
    state_.CurrentFamily = ServoFamily::None;
    setSlowPace(false);
    resume();
}

void DetectionPoll::forgetServo() {
    state_.ServoWasPresent = false;
    state_.ServoPresent = false;
}

void DetectionPoll::stopAll() {
    tmr1_->setEnabled(false);
    tmr2_->setEnabled(false);
}

bool DetectionPoll::timingAllowsProbe() {
    const double now = clock_.nowMs();
    const double elapsed = now - state_.LastPollTime;
    state_.LastPollTime = now;
    // Only the milliseconds part of the elapsed time is tested: 1.03 s ends the tick,
    // 0.2 s and 1.2 s do not.
    const long long ms = std::llround(elapsed) % 1000;
    return ms >= 50;
}

std::uint8_t DetectionPoll::chooseProbe() {
    if (!state_.ServoPresent) {
        const bool standard = !state_.StandardProbeLast;
        state_.StandardProbeLast = standard;
        return standard ? kStandardProbe : kLegacyProbe;
    }
    const bool standard = watcher_ && watcher_->answersStandardProbe(state_.CurrentFamily);
    return standard ? kStandardProbe : kLegacyProbe;
}

void DetectionPoll::tmr1Timer() {
    if (!state_.AdapterConnected || !state_.AdapterDevice) {
        state_.PollBusy = false;
        return;
    }
    if (!timingAllowsProbe()) return;
    state_.PollBusy = true;

    Report probe{};
    probe[0] = kReportId;
    probe[1] = card::kIdentityProbe;
    probe[4] = chooseProbe();
    HidDevice& card = *state_.AdapterDevice;
    if (!channel_.writeReport(card, probe)) return;  // PollBusy stays set
    Report answer{};
    if (!channel_.readReport(card, answer)) return;

    // A legacy-only family counts while StandardProbeLast is clear: in answer to the legacy
    // probe of the alternation, or to the legacy probe that keeps being sent for it.
    const ServoFamily before = state_.CurrentFamily;
    evaluate(answer, !state_.StandardProbeLast);
    if (state_.ServoWasPresent && state_.ServoPresent && state_.CurrentFamily != before) {
        // Another family answered between two polls: the servo was swapped. The first one's
        // identity must not stay on show as the second one's.
        if (watcher_) watcher_->removed();
        setSlowPace(false);
        state_.ServoWasPresent = false;
    }
    if (!state_.ServoWasPresent && state_.ServoPresent && watcher_) watcher_->pluggedIn(answer);
    if (state_.ServoWasPresent && !state_.ServoPresent) {
        if (watcher_) watcher_->removed();
        setSlowPace(false);
    }
    state_.ServoWasPresent = state_.ServoPresent;
    state_.PollBusy = false;
}

void DetectionPoll::evaluate(const Report& a, bool afterLegacyProbe) {
    if (a[1] != 1 || a[2] != 0) {
        state_.ServoPresent = false;  // family and page stay as they are
        return;
    }
    const ServoFamily family = watcher_ ? watcher_->recognise(a, afterLegacyProbe) : ServoFamily::None;
    state_.CurrentFamily = family;
    state_.ServoPresent = family != ServoFamily::None;
}

}  // namespace servoprog
