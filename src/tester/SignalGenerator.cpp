/*
 * Implements the mode and width half of the signal generator model. The constructor sets the
 * controls' first texts and routes every card-touching event through clock_.runFlow. Choosing a
 * mode sends SetSignalMode, then showMode refills the track bar, number boxes and fixed-output
 * captions from the mode's row. Moving the track bar sends SetPulseWidth only when the tester card
 * is attached and the width differs from CurrentWidth. The fixed-output buttons only set the track
 * bar, so the width rule does their sending. cardChanged disables and re-enables the controls as a
 * tester card leaves and returns.
 */
#include "tester/SignalGenerator.h"

#include <array>
#include <cmath>

#include "core/Bytes.h"
#include "link/CardCommands.h"

namespace servoprog {

namespace {

// Gives the width with "us" and no space, e.g. 1500 becomes "1500us".
std::string usText(std::int64_t width) {
    return std::to_string(width) + text::kMicroseconds;
}

}  // namespace

SignalGenerator::SignalGenerator(ProgramState& state, ReportChannel& channel, Clock& clock, UserPorts& user,
                                 DetectionPoll& poll)
    : Timer1(clock.createTimer()), state_(state), channel_(channel), clock_(clock), user_(user), poll_(poll) {
    vghdlblHudLabel1.setText(text::kWidth);
    vghdtxtbxPPM.setReadOnly(true);
    vghdtxtbxPPM.setText(usText(1500));
    vghdtxtbxSkip.setText(text::kInitialStep);
    vgbSub.setCaption("-");
    vgbAdd.setCaption("+");
    LRStart.setCaption(text::kStart);
    Timer1->setInterval(tester::kTimer1IntervalMs);
    Timer1->setHandler([this] { Timer1Timer(); });

    // Each talks to the card: on the clock's line of program work, after what holds it.
    auto onCard = [this](void (SignalGenerator::*handler)()) {
        // The handler is not run when the event fires; it is queued on the clock as a flow.
        return [this, handler] { clock_.runFlow([this, handler] { (this->*handler)(); }); };
    };
    vghdcmbtxtbxHudComboTextBox1.onChange = onCard(&SignalGenerator::vghdcmbtxtbxHudComboTextBox1Change);
    vgtrckbrTrackBar1.onChange = onCard(&SignalGenerator::vgtrckbrTrackBar1Change);
    vgbMin.onClick = onCard(&SignalGenerator::vgbMinClick);
    vgbMid.onClick = onCard(&SignalGenerator::vgbMidClick);
    vgbMax.onClick = onCard(&SignalGenerator::vgbMaxClick);
    vgbAdd.onClick = onCard(&SignalGenerator::vgbAddClick);
    vgbSub.onClick = onCard(&SignalGenerator::vgbSubClick);
    LRStart.onClick = onCard(&SignalGenerator::LRStartClick);
    // Stays hidden until cardChanged sees a tester card leave.
    cardNotice.setText(text::kTesterCardGone);
    cardNotice.setVisible(false);
}

// The notice appears only after a tester card has been attached once. A non-tester card present
// from the start leaves the controls alone, because hadTesterCard_ stays false. cardGone_ makes
// repeated calls while the card is away, or while it stays attached, do nothing.
void SignalGenerator::cardChanged() {
    if (testerCard()) {
        hadTesterCard_ = true;
        if (!cardGone_) return;
        cardGone_ = false;
        cardNotice.setVisible(false);
        setControlsEnabled(true);
    } else if (hadTesterCard_ && !cardGone_) {
        cardGone_ = true;
        // endSweep only resets the window: the timer stops and the caption returns, and nothing is
        // sent to the card.
        if (sweepRunning()) endSweep();
        cardNotice.setVisible(true);
        setControlsEnabled(false);
    }
}

// With the card back, each control is enabled as the selected mode has it.
void SignalGenerator::setControlsEnabled(bool on) {
    const SignalMode* r = selectedMode();
    // With `on` false everything is disabled. With it true, no selection or DISABLE keeps the
    // width controls off.
    const bool mode = on && r != nullptr && r != &SignalModeTable[kDisableMode];
    vghdcmbtxtbxHudComboTextBox1.setEnabled(on);
    vgtrckbrTrackBar1.setEnabled(mode);
    for (Button* b : {&vgbMin, &vgbMid, &vgbMax, &vgbSub, &vgbAdd}) b->setEnabled(mode);
    vghdtxtbxSkip.setEnabled(on);
    // r is dereferenced only when mode is true, which requires r to be non-null.
    LRStart.setEnabled(mode && r->CentreWidth == kSlowReturnCentre);
}

void SignalGenerator::FormCreate() {
    std::vector<std::string> names;
    for (const auto& m : SignalModeTable) names.emplace_back(m.Name);
    vghdcmbtxtbxHudComboTextBox1.setItems(names);
    // No card is known yet: this selection only leaves its trace line.
    vghdcmbtxtbxHudComboTextBox1.select(kDisableMode);
    showMode(SignalModeTable[kDisableMode], false);
}

const SignalMode* SignalGenerator::selectedMode() const {
    const int i = vghdcmbtxtbxHudComboTextBox1.itemIndex();
    // itemIndex is negative before the list is filled or while nothing is selected.
    if (i < 0 || i >= static_cast<int>(SignalModeTable.size())) return nullptr;
    return &SignalModeTable[static_cast<std::size_t>(i)];
}

void SignalGenerator::vghdcmbtxtbxHudComboTextBox1Change() {
    const SignalMode* r = selectedMode();
    if (r == nullptr) return;
    user_.debugTrace(std::string(text::kSignalModeTrace) + r->Name);
    // Without a tester card, only the trace is written. No command is sent and showMode is not
    // rerun, so the controls keep their previous state.
    if (!testerCard()) return;
    // Must come before showMode: its setValue to the centre then matches CurrentWidth.
    CurrentWidth = r->CentreWidth;
    // SetSignalMode: @0-1 period, @2-3 start width, @4-5 zero
    std::array<std::uint8_t, tester::kModeCount> payload{};
    // NORMAL gives payload 4E 20 05 DC 00 00 (20000 = 0x4E20, 1500 = 0x05DC).
    writeBe16(&payload[0], static_cast<std::uint16_t>(r->Period & 0xFFFF));
    writeBe16(&payload[2], static_cast<std::uint16_t>(r->StartWidth & 0xFFFF));
    channel_.SendReport(card::kSetSignalMode, payload.data(), tester::kModeCount);
    std::array<std::uint8_t, tester::kModeCount> reply{};
    // The reply is read and discarded; its length is not checked.
    channel_.ReadReport(reply.data(), tester::kModeCount);
    showMode(*r, vghdcmbtxtbxHudComboTextBox1.itemIndex() != kDisableMode);
}

// The controls for a mode: `enabled` for every mode but DISABLE. Setting the value to the centre
// runs the width rule, which sends nothing: CurrentWidth already holds the centre.
void SignalGenerator::showMode(const SignalMode& r, bool enabled) {
    vghdlblHudLabel2.setText(enabled ? std::string(text::kPeriodPrefix) + r.PeriodText +
                                           text::kFrequencyPrefix + r.FreqText
                                     : std::string(text::kDisableSignalOutput));
    vgtrckbrTrackBar1.setEnabled(enabled);
    // The range is set before the value. SANWA_SSR's centre 300 would otherwise be clamped to the
    // old minimum of 500.
    setWidthRange(r.MinWidth, r.MaxWidth);
    vgtrckbrTrackBar1.setValue(r.CentreWidth);
    vghdtxtbxPPM.setText(usText(r.CentreWidth));
    // Ranges come before values here for the same clamping reason.
    for (NumberEdit* box : {&vgnmbrbxMin, &vgnmbrbxMid, &vgnmbrbxMax}) box->setRange(r.MinWidth, r.MaxWidth);
    vgnmbrbxMin.setValue(r.MinWidth);
    vgnmbrbxMid.setValue(r.CentreWidth);
    vgnmbrbxMax.setValue(r.MaxWidth);
    for (Button* b : {&vgbMin, &vgbMid, &vgbMax, &vgbSub, &vgbAdd}) b->setEnabled(enabled);
    // DISABLE and NORMAL show NORMAL's fixed outputs; the others their own range.
    const bool normalCaptions = &r == &SignalModeTable[kDisableMode] || &r == &SignalModeTable[kNormalMode];
    vgbMin.setCaption(usText(normalCaptions ? kNormalFixedMin : r.MinWidth));
    vgbMid.setCaption(usText(normalCaptions ? kNormalFixedMid : r.CentreWidth));
    vgbMax.setCaption(usText(normalCaptions ? kNormalFixedMax : r.MaxWidth));
    // With the table's rows this offers the sweep only in NORMAL and SANWA_SHR, since DISABLE
    // arrives with `enabled` false.
    LRStart.setEnabled(enabled && r.CentreWidth == kSlowReturnCentre);
}

// A new range clamps the value; that clamp is no choice of the user and sends nothing.
void SignalGenerator::setWidthRange(std::int32_t min, std::int32_t max) {
    changingRange_ = true;
    vgtrckbrTrackBar1.setRange(min, max);
    changingRange_ = false;
}

void SignalGenerator::vgtrckbrTrackBar1Change() {
    if (changingRange_) return;
    // The slider value is truncated, e.g. 1500.7 becomes 1500. The text and trace update even
    // without a card.
    const auto w = static_cast<std::int32_t>(std::trunc(vgtrckbrTrackBar1.value()));
    vghdtxtbxPPM.setText(usText(w));
    user_.debugTrace(text::kBarChangeTrace + std::to_string(w));
    // CurrentWidth changes only when a command is actually sent, so a repeated value sends
    // nothing.
    if (w != CurrentWidth && testerCard()) {
        CurrentWidth = w;
        sendPulseWidth(w);
    }
}

void SignalGenerator::sendPulseWidth(std::int32_t width) {
    // SetPulseWidth: @0-1 zero, @2-3 width, @4-5 zero
    std::array<std::uint8_t, tester::kModeCount> payload{};
    // For example, 2100 gives payload 00 00 08 34 00 00.
    writeBe16(&payload[2], static_cast<std::uint16_t>(width & 0xFFFF));
    channel_.SendReport(card::kSetPulseWidth, payload.data(), tester::kModeCount);
    std::array<std::uint8_t, tester::kModeCount> reply{};
    channel_.ReadReport(reply.data(), tester::kModeCount);
}

void SignalGenerator::vgbMinClick() {
    const SignalMode* r = selectedMode();
    if (r == nullptr) return;
    // NORMAL jumps to 900/1500/2100 rather than its row's 500/1500/2500; every other mode uses its
    // own row.
    const bool normal = r == &SignalModeTable[kNormalMode];
    vgtrckbrTrackBar1.setValue(normal ? kNormalFixedMin : r->MinWidth);
}

void SignalGenerator::vgbMidClick() {
    const SignalMode* r = selectedMode();
    if (r == nullptr) return;
    const bool normal = r == &SignalModeTable[kNormalMode];
    vgtrckbrTrackBar1.setValue(normal ? kNormalFixedMid : r->CentreWidth);
}

void SignalGenerator::vgbMaxClick() {
    const SignalMode* r = selectedMode();
    if (r == nullptr) return;
    const bool normal = r == &SignalModeTable[kNormalMode];
    vgtrckbrTrackBar1.setValue(normal ? kNormalFixedMax : r->MaxWidth);
}

}  // namespace servoprog
