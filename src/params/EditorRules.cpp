// The editor rules: the change handlers of page one and page four.

#include <cmath>

#include "params/Editor.h"
#include "params/EditorTexts.h"
#include "params/ExtendedConstants.h"
#include "params/Families.h"
#include "params/NumberText.h"

namespace servoprog {

namespace {

using extended::kFutabaSrOff;
using extended::kFutabaSrOn;
using extended::kShortPulseOff;
using extended::kShortPulseOn;

// Truncates toward zero, so 12.9 gives 12 and -3.7 gives -3.
int truncated(double v) {
    return static_cast<int>(std::trunc(v));
}

// For example, 255 gives 100.0 and 128 gives 50.2 (12800 / 255 = 50.196), followed by the percent
// suffix.
std::string percentOf255(int v) {
    return fixedNumber(v * 100.0 / 255.0, 1) + editor_text::kPercentSuffix;
}

}  // namespace

// ---- holder rules: the hidden holder takes the visible slider's value ----

void Editor::vgtrckbrNeutralChange() {
    // Setting the holder's position fires its own label rule, so the label follows the slider.
    rztrNeutral.setPosition(truncated(vgtrckbrNeutral.value()));
}
void Editor::vgtrckbrDampingChange() {
    rztrDamping.setPosition(truncated(vgtrckbrDamping.value()));
}
void Editor::vgtrckbrPWMChange() {
    rztrPWM.setPosition(truncated(vgtrckbrPWM.value()));
}
void Editor::vgtrckbrSensiChange() {
    rztrSensi.setPosition(truncated(vgtrckbrSensi.value()));
}

// ---- travel rule: one travel for every family but Quill, whose sides are independent ----

void Editor::vgtrckbrAngleChange(const Slider& sender) {
    // Quill's two travel sides are independent. For other families, moving the left slider copies
    // its value to the right slider. Moving the right slider sets the left one, which runs this
    // rule again with the left slider as sender: the holder takes the value, and copying it back
    // to the right slider changes nothing, so the nesting stops.
    const bool independent = independentTravel(state.CurrentFamily);
    if (&sender == &vgtrckbrAngle) {
        rztrAngle.setPosition(truncated(vgtrckbrAngle.value()));
        if (independent) return;
        vgtrckbrTrackBar2.setValue(vgtrckbrAngle.value());
        writeTravelRightLabel();
        return;
    }
    if (independent) {
        writeTravelRightLabel();
        return;
    }
    vgtrckbrAngle.setValue(vgtrckbrTrackBar2.value());
    writeTravelRightLabel();
}

void Editor::writeTravelRightLabel() {
    lbl11.setText(editor_text::kTravelRight + shortestNumber(vgtrckbrTrackBar2.value()));
}

// ---- label rules ----

void Editor::rztrAngleChange() {
    lbl2.setText(editor_text::kTravelLeft + std::to_string(rztrAngle.position()));
}
void Editor::rztrNeutralChange() {
    lbl6.setText(editor_text::kNeutral + std::to_string(rztrNeutral.position()));
}
void Editor::rztrPWMChange() {
    lbl3.setText(editor_text::kPwmPower + percentOf255(rztrPWM.position()));
}
void Editor::rztrDampingChange() {
    lbl4.setText(editor_text::kDamping + std::to_string(rztrDamping.position()));
}
void Editor::rztrSensiChange() {
    lbl5.setText(editor_text::kSensitivity + std::to_string(rztrSensi.position()));
}
void Editor::rztr3Change() {
    lbl13.setText(editor_text::kPwmPower + percentOf255(rztr3.position()));
}
// Tenths of a second, so the starting position 64 shows as 6.4 plus the seconds suffix.
void Editor::rztr2Change() {
    lbl12.setText(editor_text::kProPtl + fixedNumber(rztr2.position() * 0.1, 1) +
                  editor_text::kSecondsSuffix);
}

// ---- check box followers ----

void Editor::vgchckbxCheckBox1Change() {
    ckSoftStart.setChecked(vgchckbxCheckBox1.checked());
}
void Editor::vgchckbxCheckBox2Change() {
    ckInv.setChecked(vgchckbxCheckBox2.checked());
}

// ---- short-pulse signal boxes ----

void Editor::ckNBClick() {
    ports_.debugTrace(editor_text::kTraceFutabaSr);
    const ServoFamily family = state.CurrentFamily;
    // Families without the interlock leave the other boxes and the travel alone.
    if (!futabaSrInterlock(family)) return;
    if (vgckSSR.checked() || vgckUR.checked()) {
        // Clearing vgckNB fires this rule again. The other box is still checked, so the second
        // call ends here as well.
        vgckNB.setChecked(false);
        return;
    }
    Extended factor;
    if (vgckNB.checked()) {
        vgckSSR.setEnabled(false);
        vgckUR.setEnabled(false);
        factor = kFutabaSrOn;
    } else {
        vgckSSR.setEnabled(true);
        // FUTABA UR is enabled again only where the travel is independent.
        vgckUR.setEnabled(independentTravel(family));
        factor = kFutabaSrOff;
    }
    rescaleTravel(factor);
}

void Editor::ckSSRClick() {
    ports_.debugTrace(editor_text::kTraceSanwaSr);
    if (vgckNB.checked()) {
        // Under FUTABA SR, any attempt to check the other two boxes is undone at once.
        vgckSSR.setChecked(false);
        vgckUR.setChecked(false);
        return;
    }
    Extended factor;
    if (vgckSSR.checked()) {
        vgckNB.setEnabled(false);
        vgckUR.setEnabled(false);
        factor = kShortPulseOn;
    } else {
        vgckNB.setEnabled(true);
        vgckUR.setEnabled(independentTravel(state.CurrentFamily));
        factor = kShortPulseOff;
    }
    rescaleTravel(factor);
}

void Editor::vgckURChange() {
    ports_.debugTrace(editor_text::kTraceFutabaUr);
    if (vgckNB.checked()) {
        vgckSSR.setChecked(false);
        vgckUR.setChecked(false);
        return;
    }
    const bool independent = independentTravel(state.CurrentFamily);
    Extended factor;
    if (vgckUR.checked()) {
        vgckNB.setEnabled(false);
        // For families without independent travel, the SANWA SR box keeps its enabled state.
        if (independent) vgckSSR.setEnabled(false);
        factor = kShortPulseOn;
    } else {
        vgckNB.setEnabled(true);
        if (independent) vgckSSR.setEnabled(true);
        factor = kShortPulseOff;
    }
    rescaleTravel(factor);
}

// The factor always multiplies the holder's position, not the slider's current value. Setting the
// left slider runs the travel rule, which truncates the result into the holder and copies it to
// the right side.
void Editor::rescaleTravel(const Extended& factor) {
    if (independentTravel(state.CurrentFamily)) return;
    const Extended product = Extended(static_cast<double>(rztrAngle.position())) * factor;
    vgtrckbrAngle.setValue(product.toFloat());
}

// ---- overload protection ----

void Editor::ckOLproClick() {
    // This runs on the user's click before vgchckbxCheckBox5 flips, so protection takes the state
    // the box is about to show.
    const bool on = !vgchckbxCheckBox5.checked();
    setProtectionEditsEnabled(on);
    // Setting ckOLpro fires this rule once more. The second call computes the same state, so that
    // setChecked changes nothing and the nesting stops.
    ckOLpro.setChecked(on);
}

}  // namespace servoprog
