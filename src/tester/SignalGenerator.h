#pragma once
// The signal generator window (TForm4) as a model: with the tester card (AdapterKind Vrq) the
// card drives a servo with a pulse train of the chosen mode and width, and runs a slow-return
// sweep on its own while the window shows its progress. The window only sends commands; with
// any other card it changes nothing outside itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Controls.h"
#include "core/ProgramState.h"
#include "link/DetectionPoll.h"
#include "link/ReportChannel.h"
#include "ports/Clock.h"
#include "ports/UserPorts.h"
#include "tester/SignalModes.h"

namespace servoprog {

// A titled frame around related controls.
class GroupBox : public Control {
  public:
    GroupBox(std::string name, std::string caption)
        : Control(std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }

  private:
    std::string caption_;
};

// Keys that the focused track bar handles itself.
enum class TrackBarKey { Left, Right, Up, Down, Home, End, Other };

class SignalGenerator {
  public:
    // `poll` is the main window's detection poll, which a slow return stops.
    SignalGenerator(ProgramState& state, ReportChannel& channel, Clock& clock, UserPorts& user,
                    DetectionPoll& poll);

    // --- GroupBox5 "Singnal Output Setup" ---
    GroupBox GroupBox5{"GroupBox5", text::kSignalOutputSetup};
    ListBox vghdcmbtxtbxHudComboTextBox1{"vghdcmbtxtbxHudComboTextBox1"};  // the mode list
    Label vghdlblHudLabel2{"vghdlblHudLabel2"};  // "Period: .. Frequency: .." or "Disable singal output"
    Label vghdlblHudLabel1{"vghdlblHudLabel1"};  // caption "Width"
    Slider vgtrckbrTrackBar1{"vgtrckbrTrackBar1", 500, 2500, 1, 1500};  // the pulse width (tracking)
    TextBox vghdtxtbxPPM{"vghdtxtbxPPM"};                           // the width as text, read-only ("1500us")
    NumberEdit vgnmbrbxMin{"vgnmbrbxMin", 500, 2500, 1, 500, "0"};  // the mode's minimum (shown only)
    NumberEdit vgnmbrbxMid{"vgnmbrbxMid", 500, 2500, 1, 1500, "0"};  // the mode's centre (shown only)
    NumberEdit vgnmbrbxMax{"vgnmbrbxMax", 500, 2500, 1, 2500, "0"};  // the mode's maximum (shown only)

    // --- GroupBox1 "Fixed Output" ---
    GroupBox GroupBox1{"GroupBox1", text::kFixedOutput};
    Button vgbMin{"vgbMin"};  // jump to the fixed minimum ("900us" in NORMAL)
    Button vgbMid{"vgbMid"};  // jump to the centre
    Button vgbMax{"vgbMax"};  // jump to the fixed maximum

    // --- GroupBox2 "Stepping" ---
    GroupBox GroupBox2{"GroupBox2", text::kStepping};
    Button vgbSub{"vgbSub"};                 // "-": the width minus the step
    TextBox vghdtxtbxSkip{"vghdtxtbxSkip"};  // the step, "1us"
    Button vgbAdd{"vgbAdd"};                 // "+": the width plus the step

    // --- GroupBox4 "Slow Return" ---
    GroupBox GroupBox4{"GroupBox4", text::kSlowReturn};
    Button LRStart{"LRStart"};  // "Start": starts the card's sweep; shows its width while it runs

    // --- GroupBox6 "Signal Test" (an empty frame) ---
    GroupBox GroupBox6{"GroupBox6", text::kSignalTest};

    std::unique_ptr<Timer> Timer1;  // 50 ms, runs only while a slow return runs: polls its progress

    std::int32_t CurrentWidth = 0;  // the pulse width last sent (or implied by the mode)

    // Shown while the tester card that drove this window is gone; its controls are then disabled
    // until a tester card is back (the program's own addition to the window).
    Label cardNotice{"cardNotice"};
    // The card's link attached or detached a card.
    void cardChanged();

    // Window creation: fills the mode list, selects DISABLE and sets the controls' first state.
    void FormCreate();
    // A mode was selected (also when the selected entry is selected again).
    void vghdcmbtxtbxHudComboTextBox1Change();
    // The width rule: runs on every change of the track bar's value.
    void vgtrckbrTrackBar1Change();
    // The fixed outputs: set the track bar to the mode's minimum, centre or maximum.
    void vgbMinClick();
    void vgbMidClick();
    void vgbMaxClick();
    // An edit of the step text was committed (Enter, or the box lost the focus after a change):
    // every "us" goes and one is appended ("10" becomes "10us").
    void vghdtxtbxSkipChange();
    // "+" and "-": the track bar's value plus or minus the step.
    void vgbAddClick();
    void vgbSubClick();
    // A key on the focused track bar: Right/Up +step, Left/Down -step, Home minimum, End maximum.
    void vgtrckbrTrackBar1KeyDown(TrackBarKey key);
    // "Start": the card sweeps from the present width out to width + step, back to width - step
    // and home again (both ends kept within the track bar's range).
    void LRStartClick();
    // Every 50 ms of a sweep: asks the card for its progress and shows it on LRStart.
    void Timer1Timer();

    // The selected mode's row, or nullptr before the mode list is filled.
    const SignalMode* selectedMode() const;
    // Is a slow return being polled?
    bool sweepRunning() const { return Timer1->enabled(); }

  private:
    // The step the step text holds, or nothing (an error box said why).
    std::optional<std::int32_t> readStep();
    void moveWidthBy(std::int64_t delta);
    void showMode(const SignalMode& r, bool enabled);
    void setWidthRange(std::int32_t min, std::int32_t max);
    void sendPulseWidth(std::int32_t width);
    void endSweep();
    bool testerCard() const { return state_.CurrentAdapterKind == AdapterKind::Vrq; }

    ProgramState& state_;
    ReportChannel& channel_;
    Clock& clock_;
    UserPorts& user_;
    DetectionPoll& poll_;
    bool changingRange_ = false;  // a range change clamps the track bar: no width command for it
    bool hadTesterCard_ = false;  // a tester card has driven the window
    bool cardGone_ = false;       // ...and has gone: the controls wait for one to come back
    void setControlsEnabled(bool on);
};

// The step of a step text: its digits once every "us" is removed, as a whole decimal number
// (an optional sign, blanks around it allowed). Nothing for any other text or a value beyond 32 bits.
std::optional<std::int32_t> stepFromText(const std::string& text);
// The step text as shown once its edit is committed: every "us" removed, one appended.
std::string committedStepText(const std::string& text);

}  // namespace servoprog
