#pragma once
// The parameter editor of the main window as a model: every control of page cxtbsht1
// (Orin, Pavo, Quill) and page cxtbsht4 (Rune), wired to the editor rules.
//
// Page one keeps each numeric setting twice: a hidden holder (rztr... track bar or ck... check
// box) and a visible control of the drawn scene (vg...). The rules keep the pair equal, write
// the value labels, make the three short-pulse signal boxes exclude one another and rescale
// the travel, tie the left and right travel together and let the overload protection box
// enable its six level edits. Every rule runs synchronously on its control's change event,
// nested, and only when a value or check state really changes, whoever changed it: the user,
// a decoder or another rule. The codecs (ParamCodecs.h) read and write these controls.

#include <array>
#include <cstdint>

#include "core/Controls.h"
#include "core/ProgramState.h"
#include "params/Conversions.h"
#include "params/EditorTexts.h"
#include "params/Extended.h"
#include "params/PendingChanges.h"
#include "params/PowerTuning.h"
#include "ports/UserPorts.h"

namespace servoprog {

class Editor {
  public:
    // `upf` and `defaultButton` are the toolbar buttons vgcrnrbtnCornerButton5 ("UPF") and
    // vgcrnrbtnCornerButton9 ("Default") of the main window; the decoders enable and disable
    // them. `power` is the power tuning dialog whose sliders the codecs share.
    Editor(ProgramState& state, UserPorts& ports, Button& upf, Button& defaultButton, PowerTuning& power);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // ---- page cxtbsht1: hidden holders ----
    TrackBar rztrAngle{"rztrAngle", 1, 255, 100};       // travel (left side), the value encoded
    TrackBar rztrNeutral{"rztrNeutral", -25, 25, 0};    // neutral offset
    TrackBar rztrDamping{"rztrDamping", 50, 600, 100};  // damping factor
    TrackBar rztrPWM{"rztrPWM", 1, 255, 100};           // PWM power, 255 = 100 %
    TrackBar rztrSensi{"rztrSensi", 5, 100, 5};         // sensitivity
    CheckBox ckSoftStart{"ckSoftStart"};                // soft start on
    CheckBox ckInv{"ckInv"};                            // inversion
    CheckBox ckNB{"ckNB"};                              // FUTABA SR signal mode
    CheckBox ckSSR{"ckSSR"};                            // SANWA SR signal mode
    CheckBox ckOLpro{"ckOLpro"};                        // overload protection on

    // ---- page cxtbsht1: visible controls ----
    // A window binds the user's clicks on these check boxes to CheckBox::userClick(), never
    // to setChecked(): the protection box's rule must run before the box flips.
    Slider vgtrckbrAngle{"vgtrckbrAngle", 1, 255, 1, 100};          // travel, left
    Slider vgtrckbrTrackBar2{"vgtrckbrTrackBar2", 1, 255, 1, 100};  // travel, right
    Slider vgtrckbrNeutral{"vgtrckbrNeutral", -25, 25, 1, 0};       // neutral
    Slider vgtrckbrDamping{"vgtrckbrDamping", 50, 600, 1, 100};     // damping
    Slider vgtrckbrPWM{"vgtrckbrPWM", 1, 255, 1, 100};              // PWM power
    Slider vgtrckbrSensi{"vgtrckbrSensi", 5, 100, 5, 5};            // sensitivity, steps of 5
    CheckBox vgchckbxCheckBox1{"vgchckbxCheckBox1"};                // soft start on
    CheckBox vgchckbxCheckBox2{"vgchckbxCheckBox2"};                // "Inversion"
    CheckBox vgckNB{"vgckNB"};                                      // "FUTABA SR"
    CheckBox vgckSSR{"vgckSSR"};                                    // "SANWA SR"
    CheckBox vgckUR{"vgckUR"};                                      // "FUTABA UR"
    CheckBox vgchckbxCheckBox5{"vgchckbxCheckBox5"};                // overload protection (user clicks only)
    ListBox vghdcmbtxtbxSoftst{"vghdcmbtxtbxSoftst"};               // soft start level, 11 entries
    ListBox vghdcmbtxtbxHudComboTextBox1{"vghdcmbtxtbxHudComboTextBox1"};  // on signal loss
    NumberEdit edtL1PWM{"edtL1PWM", 1,  100,
                        0.1,        60, editor_text::kPercentFormat};  // protection level 1 power
    NumberEdit edtL2PWM{"edtL2PWM", 1,  100,
                        0.1,        40, editor_text::kPercentFormat};  // protection level 2 power
    NumberEdit edtL3PWM{"edtL3PWM", 1,  100,
                        0.1,        29, editor_text::kPercentFormat};  // protection level 3 power
    NumberEdit edtL1Time{"edtL1Time", 0, 25.5, 0.2, 1.5, editor_text::kTimeFormat};   // level 1 time, seconds
    NumberEdit edtL2Time{"edtL2Time", 0, 25.5, 0.2, 5, editor_text::kTimeFormat};     // level 2 time
    NumberEdit edtL3Time{"edtL3Time", 0, 25.5, 0.2, 10.5, editor_text::kTimeFormat};  // level 3 time
    NumberEdit cxSpinEditTemp{
        "cxSpinEditTemp", 50, 100, 1, 50, editor_text::kTemperatureFormat};  // temperature limit (Quill)
    NumberEdit cxSpinEditCurr{"cxSpinEditCurr",           1, 20, 0.5, 5,
                              editor_text::kCurrentFormat};  // current limit (Quill)
    Label lbl2{"lbl2"};                                      // "Travel Range L: " value of rztrAngle
    Label lbl3{"lbl3"};                                      // "PWM Power: " percentage of rztrPWM
    Label lbl4{"lbl4"};                                      // "Damping Factor: " value of rztrDamping
    Label lbl5{"lbl5"};                                      // "Sensitivity: " value of rztrSensi
    Label lbl6{"lbl6"};                                      // "Servo Neutral: " value of rztrNeutral
    Label lbl7{"lbl7"};                                      // static caption of page one with no fixed text
    Label lbl8{"lbl8"};                                      // "Level 1: "
    Label lbl9{"lbl9"};                                      // "Level 2: "
    Label lbl10{"lbl10"};                                    // "Level 3: "
    Label lbl11{"lbl11"};                                    // "Travel Range R: " value of vgtrckbrTrackBar2
    Label lbOTP{"lbOTP"};                                    // "OTP", caption of the temperature limit
    Label lbOCV{"lbOCV"};                                    // "OCP", caption of the current limit
    // TForm1's vglblLabel1, the "Soft Start" caption of the level list (TForm3 has a label of
    // the same component name, PowerTuning::vglblLabel1).
    Label vglblLabel1SoftStart{"vglblLabel1"};

    // ---- page cxtbsht4 (Rune) ----
    TrackBar rztr3{"rztr3", 2, 255, 101};  // PWM power, 255 = 100 %
    TrackBar rztr2{"rztr2", 0, 255, 64};   // ProPTL in tenths of a second
    CheckBox ck1{"ck1"};                   // "Inversion"
    Label lbl12{"lbl12"};                  // "ProPTL: " value of rztr2
    Label lbl13{"lbl13"};                  // "PWM Power: " percentage of rztr3

    // ---- whose values the pages show (the program's own addition) ----
    // Shown while the values are not the present servo's: the servo they were read from has
    // gone, or the servo in the card is a Vexo. The values stay as they are and keep working
    // for Save, Open and Write.
    Label valuesNotice{"valuesNotice"};
    std::string valuesOwner;  // the servo whose block was last decoded ("" for a file or none)
    // A servo's block was just decoded into the editor, or another block (a file, a keyword).
    void valuesFromServo(const std::string& name);
    void valuesFromElsewhere();
    // The servo the values came from has gone (removed, or the card with it).
    void valuesOwnerGone();
    // The servo in the card has no editor (a Vexo).
    void valuesOwnerNotPresent();

    // ---- shared with the main window ----
    ProgramState& state;             // CurrentFamily, ProducedSinceMay2020
    Button& vgcrnrbtnCornerButton5;  // "UPF" (servo firmware update)
    Button& vgcrnrbtnCornerButton9;  // "Default" (factory settings)
    PowerTuning& powerTuning;        // TForm3: tb_min, tb_samp

    // ---- the editor rules, named after the control and event they serve ----
    void vgtrckbrNeutralChange();  // holder rule: rztrNeutral takes the slider
    void vgtrckbrDampingChange();  // holder rule: rztrDamping
    void vgtrckbrPWMChange();      // holder rule: rztrPWM
    void vgtrckbrSensiChange();    // holder rule: rztrSensi
    // Travel rule, for a change of vgtrckbrAngle or of vgtrckbrTrackBar2 (the sender).
    void vgtrckbrAngleChange(const Slider& sender);
    void rztrAngleChange();          // label rule: lbl2
    void rztrNeutralChange();        // label rule: lbl6
    void rztrPWMChange();            // label rule: lbl3
    void rztrDampingChange();        // label rule: lbl4
    void rztrSensiChange();          // label rule: lbl5
    void rztr3Change();              // label rule: lbl13
    void rztr2Change();              // label rule: lbl12
    void vgchckbxCheckBox1Change();  // ckSoftStart takes the soft start box's state
    void vgchckbxCheckBox2Change();  // ckInv takes the inversion box's state
    void ckNBClick();                // FUTABA SR rule (change of vgckNB, click event of ckNB)
    void ckSSRClick();               // SANWA SR rule (change of vgckSSR, click event of ckSSR)
    void vgckURChange();             // FUTABA UR rule (change of vgckUR)
    // Overload protection rule (user click on vgchckbxCheckBox5 before it flips, click event
    // of ckOLpro): protection becomes the opposite of what vgchckbxCheckBox5 shows.
    void ckOLproClick();

    // The main window's FormCreate: the five label rules, then lbl11 and lbl2 from
    // vgtrckbrAngle.
    void runStartupLabels();

    // Writes lbl11 from the right travel slider.
    void writeTravelRightLabel();
    // Enables or disables the six protection level edits.
    void setProtectionEditsEnabled(bool on);
    // The six protection edits in block order: L1 power, L1 time, L2 power, L2 time, ...
    std::array<NumberEdit*, 6> protectionEdits();
    std::array<const NumberEdit*, 6> protectionEdits() const;

    // The byte a protection time edit (edtL1Time, edtL2Time, edtL3Time) was last decoded from,
    // with the rule and the value the decode left in the edit. The Pavo and Quill time rules do
    // not give every byte back, so an encode by the same rule writes this byte again while the
    // edit still holds that value: a write that changes nothing leaves the times as they were.
    struct DecodedTime {
        bool valid = false;
        TimeRule rule = TimeRule::Pavo;
        std::uint8_t byte = 0;
        double value = 0;
    };
    std::array<DecodedTime, 3> decodedTimes;

    // The settings shown against what the servo in the card holds (what a write would change).
    // Declared last: it watches the controls above.
    PendingChanges pendingChanges{*this};

  private:
    void wireEvents();
    // Unless the family is Quill: vgtrckbrAngle = rztrAngle x factor, formed in extended
    // precision and handed over in single precision.
    void rescaleTravel(const Extended& factor);

    UserPorts& ports_;
};

}  // namespace servoprog
