/*
 * Sets up the parameter editor's controls and ties each control's change event to its editor rule.
 * The constructor hides the page one holders and the notice and sets the starting checks,
 * captions, list entries and enabled states. Only after that does wireEvents bind the handlers,
 * and the two page four label rules then run by hand. runStartupLabels writes the page one labels.
 * The valuesFrom and valuesOwner calls record which servo the shown values came from, show or hide
 * valuesNotice to match, and tell pendingChanges whether that servo is still present.
 */
#include "params/Editor.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "params/EditorTexts.h"
#include "params/NumberText.h"

namespace servoprog {

Editor::Editor(ProgramState& programState, UserPorts& ports, Button& upf, Button& defaultButton,
               PowerTuning& power)
    : state(programState),
      vgcrnrbtnCornerButton5(upf),
      vgcrnrbtnCornerButton9(defaultButton),
      powerTuning(power),
      ports_(ports) {
    // Hidden holders: the visible controls show their values.
    for (Control* holder :
         std::initializer_list<Control*>{&rztrAngle, &rztrNeutral, &rztrDamping, &rztrPWM, &rztrSensi,
                                         &ckSoftStart, &ckInv, &ckNB, &ckSSR, &ckOLpro})
        holder->setVisible(false);
    valuesNotice.setVisible(false);

    // ckSoftStart and vgchckbxCheckBox1 are both set here, before the rules are wired, so that the
    // holder and its visible box start equal.
    ckSoftStart.setChecked(true);
    vgchckbxCheckBox1.setChecked(true);
    vgchckbxCheckBox2.setCaption(editor_text::kInversion);
    vgckNB.setCaption(editor_text::kFutabaSr);
    vgckSSR.setCaption(editor_text::kSanwaSr);
    vgckUR.setCaption(editor_text::kFutabaUr);
    ck1.setCaption(editor_text::kInversion);

    std::vector<std::string> levels;
    // Builds entries for levels 1 to 10, then the eleventh entry, 11 in all, so index 0 means
    // level 1.
    for (int i = 1; i <= 10; ++i) levels.push_back(editor_text::kLevelEntryPrefix + std::to_string(i));
    levels.push_back(editor_text::kLevel11Entry);
    vghdcmbtxtbxSoftst.setItems(std::move(levels));
    vghdcmbtxtbxSoftst.setItemIndex(0);
    // Three entries, indexes 0 to 2, in this order.
    vghdcmbtxtbxHudComboTextBox1.setItems(
        {editor_text::kRelease, editor_text::kKeepPosition, editor_text::kGoNeutral});
    vghdcmbtxtbxHudComboTextBox1.setItemIndex(0);

    // Protection is off as created, so its level edits start disabled; the limits of the
    // Quill servos are enabled by the detection poll.
    setProtectionEditsEnabled(false);
    cxSpinEditTemp.setEnabled(false);
    cxSpinEditCurr.setEnabled(false);

    lbl8.setText(editor_text::kLevel1);
    lbl9.setText(editor_text::kLevel2);
    lbl10.setText(editor_text::kLevel3);
    lbOTP.setText(editor_text::kOtp);
    lbOCV.setText(editor_text::kOcp);
    vglblLabel1SoftStart.setText(editor_text::kSoftStart);

    // Comes after every default above, so that the set-up writes states directly instead of
    // through the rules.
    wireEvents();
    // Page four has no start-up step of its own: its labels show the created positions.
    rztr3Change();
    rztr2Change();
}

void Editor::wireEvents() {
    vgtrckbrNeutral.onChange = [this] { vgtrckbrNeutralChange(); };
    vgtrckbrDamping.onChange = [this] { vgtrckbrDampingChange(); };
    vgtrckbrPWM.onChange = [this] { vgtrckbrPWMChange(); };
    vgtrckbrSensi.onChange = [this] { vgtrckbrSensiChange(); };
    // Both travel sliders share one rule, and the slider passed in tells it which side moved.
    vgtrckbrAngle.onChange = [this] { vgtrckbrAngleChange(vgtrckbrAngle); };
    vgtrckbrTrackBar2.onChange = [this] { vgtrckbrAngleChange(vgtrckbrTrackBar2); };

    rztrAngle.onChange = [this] { rztrAngleChange(); };
    rztrNeutral.onChange = [this] { rztrNeutralChange(); };
    rztrPWM.onChange = [this] { rztrPWMChange(); };
    rztrDamping.onChange = [this] { rztrDampingChange(); };
    rztrSensi.onChange = [this] { rztrSensiChange(); };
    rztr3.onChange = [this] { rztr3Change(); };
    rztr2.onChange = [this] { rztr2Change(); };

    vgchckbxCheckBox1.onChange = [this] { vgchckbxCheckBox1Change(); };
    vgchckbxCheckBox2.onChange = [this] { vgchckbxCheckBox2Change(); };
    // A hidden holder's click event comes with every change of its checked state.
    vgckNB.onChange = [this] { ckNBClick(); };
    ckNB.onChange = [this] { ckNBClick(); };
    vgckSSR.onChange = [this] { ckSSRClick(); };
    ckSSR.onChange = [this] { ckSSRClick(); };
    // vgckUR has no hidden holder, so only the visible box is wired.
    vgckUR.onChange = [this] { vgckURChange(); };
    // The protection box has a click event only for the user's click, before it flips.
    vgchckbxCheckBox5.onUserClick = [this] { ckOLproClick(); };
    ckOLpro.onChange = [this] { ckOLproClick(); };
}

void Editor::runStartupLabels() {
    rztrAngleChange();
    rztrPWMChange();
    rztrDampingChange();
    rztrSensiChange();
    rztrNeutralChange();
    const std::string travel = shortestNumber(vgtrckbrAngle.value());
    lbl11.setText(editor_text::kTravelRight + travel);
    lbl2.setText(editor_text::kTravelLeft + travel);
}

void Editor::setProtectionEditsEnabled(bool on) {
    for (NumberEdit* edit : protectionEdits()) edit->setEnabled(on);
}

// The order here is the block order, which EditorJson pairs with its level1_power .. level3_time
// keys.
std::array<NumberEdit*, 6> Editor::protectionEdits() {
    return {&edtL1PWM, &edtL1Time, &edtL2PWM, &edtL2Time, &edtL3PWM, &edtL3Time};
}

std::array<const NumberEdit*, 6> Editor::protectionEdits() const {
    return {&edtL1PWM, &edtL1Time, &edtL2PWM, &edtL2Time, &edtL3PWM, &edtL3Time};
}

// Clears the notice and records the servo's name, so that a later valuesOwnerGone can name it.
void Editor::valuesFromServo(const std::string& name) {
    valuesOwner = name;
    valuesNotice.setVisible(false);
    pendingChanges.servoHoldsEditor();
}

// Clears the owner so that the notices no longer name a servo; pendingChanges is left untouched.
void Editor::valuesFromElsewhere() {
    valuesOwner.clear();
    valuesNotice.setVisible(false);
}

// When there is no owner and no notice is shown, there is nothing to report. With no owner but a
// notice already visible, the notice keeps its text. With an owner such as "X", the text becomes
// kValuesOf + "X" + kNoLongerInTheCard.
void Editor::valuesOwnerGone() {
    pendingChanges.servoUnknown();
    if (valuesOwner.empty() && !valuesNotice.visible()) return;
    if (!valuesOwner.empty())
        valuesNotice.setText(editor_text::kValuesOf + valuesOwner + editor_text::kNoLongerInTheCard);
    valuesNotice.setVisible(true);
}

// Always shows the notice, and adds the owner's name only when a servo block was the last one
// decoded.
void Editor::valuesOwnerNotPresent() {
    pendingChanges.servoUnknown();
    std::string text = editor_text::kServoWithoutSettings;
    if (!valuesOwner.empty()) text += editor_text::kTheseWereReadFrom + valuesOwner + ".";
    valuesNotice.setText(text);
    valuesNotice.setVisible(true);
}

}  // namespace servoprog
