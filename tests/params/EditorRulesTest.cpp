/*
 * Checks the editor's control rules directly on its widgets, without the text interface. Each
 * visible slider or box feeds a holder control and a label, and the two travel sides stay linked
 * except on a Quill. The three short-pulse boxes rescale the travel and lock each other, and the
 * overload protection box greys out the level edits. Events fire only when a value really changes.
 * On the protection box only userClick runs the rule, and a disabled box ignores it. The fixture's
 * fake ports collect the debug traces that the short-pulse rules emit.
 */
#include "EditorFixture.h"
#include "params/Conversions.h"
#include "params/NumberText.h"

using namespace servoprog;
using servoprog::params_test::EditorTest;

namespace {

using Strings = std::vector<std::string>;

TEST_F(EditorTest, StartupLabelsShowTheCreatedValues) {
    // Fills the labels and combo items from the controls' created values. The PWM label's 39.2 %
    // is 100 out of 255.
    editor.runStartupLabels();
    EXPECT_EQ(editor.lbl2.text(), "Travel Range L: 100");
    EXPECT_EQ(editor.lbl11.text(), "Travel Range R: 100");
    EXPECT_EQ(editor.lbl3.text(), "PWM Power: 39.2 %");
    EXPECT_EQ(editor.lbl4.text(), "Damping Factor: 100");
    EXPECT_EQ(editor.lbl5.text(), "Sensitivity: 5");
    EXPECT_EQ(editor.lbl6.text(), "Servo Neutral: 0");
    EXPECT_EQ(editor.lbl12.text(), "ProPTL: 6.4 s");
    EXPECT_EQ(editor.lbl13.text(), "PWM Power: 39.6 %");
    EXPECT_EQ(editor.lbl8.text(), "Level 1: ");
    EXPECT_EQ(editor.lbOTP.text(), "OTP");
    EXPECT_EQ(editor.lbOCV.text(), "OCP");
    EXPECT_EQ(editor.vglblLabel1SoftStart.text(), "Soft Start");
    EXPECT_EQ(editor.vghdcmbtxtbxSoftst.count(), 11);
    EXPECT_EQ(editor.vghdcmbtxtbxSoftst.items()[0], "  Level 1");
    EXPECT_EQ(editor.vghdcmbtxtbxSoftst.items()[9], "  Level 10");
    // The last item has two spaces before its number, unlike the others, and the test holds that
    // spacing.
    EXPECT_EQ(editor.vghdcmbtxtbxSoftst.items()[10], "  Level  11");
    EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.items(),
              (Strings{"  Release", "  Keep Position", "  Go Neutral Position"}));
    // After startup the holders rztrAngle and ckNB are not visible.
    EXPECT_FALSE(editor.rztrAngle.visible());
    EXPECT_FALSE(editor.ckNB.visible());
}

TEST_F(EditorTest, SlidersFeedTheirHoldersAndLabels) {
    editor.vgtrckbrNeutral.setValue(-14);
    EXPECT_EQ(editor.rztrNeutral.position(), -14);
    EXPECT_EQ(editor.lbl6.text(), "Servo Neutral: -14");
    // The label prints the value's share of 255 with one decimal, so 255 reads 100.0 %.
    editor.vgtrckbrPWM.setValue(255);
    EXPECT_EQ(editor.lbl3.text(), "PWM Power: 100.0 %");
    editor.vgtrckbrPWM.setValue(100);
    EXPECT_EQ(editor.lbl3.text(), "PWM Power: 39.2 %");
    editor.vgtrckbrDamping.setValue(321);
    EXPECT_EQ(editor.rztrDamping.position(), 321);
    EXPECT_EQ(editor.lbl4.text(), "Damping Factor: 321");
    editor.vgtrckbrSensi.setValue(37);  // steps of 5
    // 37 is snapped in the slider itself, before the holder and the label see it.
    EXPECT_EQ(editor.vgtrckbrSensi.value(), 35);
    EXPECT_EQ(editor.rztrSensi.position(), 35);
    EXPECT_EQ(editor.lbl5.text(), "Sensitivity: 35");
    editor.rztr2.setPosition(64);
    editor.rztr2.setPosition(7);
    // The holder counts tenths of a second, so 7 shows as 0.7 s.
    EXPECT_EQ(editor.lbl12.text(), "ProPTL: 0.7 s");
    editor.rztr3.setPosition(255);
    EXPECT_EQ(editor.lbl13.text(), "PWM Power: 100.0 %");

    // The visible boxes push their state into the holder boxes ckSoftStart and ckInv.
    editor.vgchckbxCheckBox1.setChecked(false);
    EXPECT_FALSE(editor.ckSoftStart.checked());
    editor.vgchckbxCheckBox2.setChecked(true);
    EXPECT_TRUE(editor.ckInv.checked());
}

TEST_F(EditorTest, TravelSidesAreOneValueExceptForQuill) {
    family(ServoFamily::Pavo);
    editor.vgtrckbrTrackBar2.setValue(80);  // dragging the right slider
    EXPECT_EQ(editor.vgtrckbrAngle.value(), 80);
    EXPECT_EQ(editor.rztrAngle.position(), 80);
    EXPECT_EQ(editor.lbl2.text(), "Travel Range L: 80");
    EXPECT_EQ(editor.lbl11.text(), "Travel Range R: 80");
    editor.vgtrckbrAngle.setValue(90);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 90);
    EXPECT_EQ(editor.lbl11.text(), "Travel Range R: 90");

    // On a Quill the right slider moves alone. The left side keeps the 90 it was set to under
    // Pavo.
    family(ServoFamily::Quill);
    editor.vgtrckbrTrackBar2.setValue(60);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 60);
    EXPECT_EQ(editor.lbl11.text(), "Travel Range R: 60");
    EXPECT_EQ(editor.vgtrckbrAngle.value(), 90);
    EXPECT_EQ(editor.rztrAngle.position(), 90);
    EXPECT_EQ(editor.lbl2.text(), "Travel Range L: 90");
    editor.vgtrckbrAngle.setValue(120);
    EXPECT_EQ(editor.rztrAngle.position(), 120);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 60);
}

// Travel after checking or clearing a short-pulse box, for families with one travel.
TEST_F(EditorTest, ShortPulseBoxesRescaleTheTravel) {
    // box is a pointer to member, so one table covers all three boxes. From the cases, FUTABA SR
    // halves the travel when checked and doubles it when cleared. SANWA SR multiplies it by 0.405
    // when checked and by 2.47 when cleared. FUTABA UR divides it by 2.47 when checked and
    // multiplies it by 2.47 when cleared. Results round halves to even and stay within 1..255.
    struct Case {
        const char* what;
        int travel;
        CheckBox Editor::*box;
        bool check;  // false: check first (at `travel`), then clear
        int after;
    } cases[] = {
        {"FUTABA SR on 101", 101, &Editor::vgckNB, true, 50},  // 50.5 rounds to even
        {"FUTABA SR off", 50, &Editor::vgckNB, false, 100},
        {"SANWA SR on 100", 100, &Editor::vgckSSR, true, 40},
        {"SANWA SR off 40", 40, &Editor::vgckSSR, false, 99},   // 98.8
        {"SANWA SR on 1", 1, &Editor::vgckSSR, true, 1},        // 0.405 clamps to the minimum
        {"SANWA SR off 50", 50, &Editor::vgckSSR, false, 124},  // 123.5 rounds to even
        {"FUTABA UR on 100", 100, &Editor::vgckUR, true, 40},
        {"FUTABA UR on 250", 250, &Editor::vgckUR, true, 101},    // 101.21
        {"FUTABA UR off 120", 120, &Editor::vgckUR, false, 255},  // 296.4 clamps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        family(ServoFamily::Pavo);
        CheckBox& box = editor.*c.box;
        // For a clearing case the box is checked before the travel is set, so the clear is the
        // change being measured.
        if (!c.check) box.setChecked(true);
        editor.vgtrckbrAngle.setValue(c.travel);
        box.setChecked(c.check);
        EXPECT_EQ(editor.vgtrckbrAngle.value(), c.after);
        EXPECT_EQ(editor.rztrAngle.position(), c.after);
        EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), c.after);
        EXPECT_EQ(editor.lbl2.text(), "Travel Range L: " + std::to_string(c.after));
        // Clears the box for the next case, which sets its own travel again.
        box.setChecked(false);
    }
}

TEST_F(EditorTest, QuillAndOrinKeepTheTravelWhenShortPulseBoxesChange) {
    // On a Quill, toggling each short-pulse box leaves both travel sides as they were.
    family(ServoFamily::Quill);
    editor.vgtrckbrAngle.setValue(120);
    editor.vgtrckbrTrackBar2.setValue(80);
    for (CheckBox* box : {&editor.vgckNB, &editor.vgckSSR, &editor.vgckUR}) {
        box->setChecked(true);
        box->setChecked(false);
    }
    EXPECT_EQ(editor.vgtrckbrAngle.value(), 120);
    EXPECT_EQ(editor.rztrAngle.position(), 120);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 80);

    family(ServoFamily::Orin);
    editor.vgtrckbrAngle.setValue(150);
    editor.vgckNB.setChecked(true);
    EXPECT_EQ(editor.rztrAngle.position(), 150);
    EXPECT_TRUE(editor.vgckSSR.enabled());  // the rule stops before the interlock
    editor.vgckNB.setChecked(false);
    EXPECT_EQ(editor.vgtrckbrAngle.value(), 150);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 150);
}

TEST_F(EditorTest, FutabaSrLocksTheOtherBoxesAndUrComesBackOnlyForQuill) {
    for (ServoFamily f : {ServoFamily::Pavo, ServoFamily::Quill}) {
        SCOPED_TRACE(std::string(familyName(f)));
        family(f);
        // userClick toggles the box as a user would. Checking FUTABA SR disables the other two
        // boxes. Clearing it re-enables SANWA SR on both families, but FUTABA UR only on a Quill.
        editor.vgckNB.userClick();
        EXPECT_TRUE(editor.vgckNB.checked());
        EXPECT_FALSE(editor.vgckSSR.enabled());
        EXPECT_FALSE(editor.vgckUR.enabled());
        editor.vgckNB.userClick();
        EXPECT_TRUE(editor.vgckSSR.enabled());
        EXPECT_EQ(editor.vgckUR.enabled(), f == ServoFamily::Quill);
    }
}

TEST_F(EditorTest, SanwaAndUrLockAsTheirFamilyDemands) {
    family(ServoFamily::Quill);
    editor.vgckUR.setChecked(true);
    EXPECT_FALSE(editor.vgckNB.enabled());
    EXPECT_FALSE(editor.vgckSSR.enabled());  // Quill only
    editor.vgckUR.setChecked(false);
    EXPECT_TRUE(editor.vgckNB.enabled());
    EXPECT_TRUE(editor.vgckSSR.enabled());

    family(ServoFamily::Pavo);
    // Both boxes are enabled by hand, since on a Pavo the rules do not re-enable FUTABA UR.
    editor.vgckSSR.setEnabled(true);
    editor.vgckUR.setEnabled(true);
    editor.vgckUR.setChecked(true);
    EXPECT_FALSE(editor.vgckNB.enabled());
    EXPECT_TRUE(editor.vgckSSR.enabled());  // not Quill: SANWA SR stays as it was
    editor.vgckUR.setChecked(false);

    // On a Pavo, SANWA SR locks both of the other boxes.
    editor.vgckSSR.setChecked(true);
    EXPECT_FALSE(editor.vgckNB.enabled());
    EXPECT_FALSE(editor.vgckUR.enabled());
}

TEST_F(EditorTest, ShortPulseBoxesExcludeEachOther) {
    family(ServoFamily::Pavo);
    editor.vgckSSR.setChecked(true);
    editor.vgckNB.setChecked(true);  // set by a program while SANWA SR is on: refused
    EXPECT_FALSE(editor.vgckNB.checked());
    EXPECT_TRUE(editor.vgckSSR.checked());
    editor.vgckSSR.setChecked(false);

    editor.vgckNB.setChecked(true);
    editor.vgckSSR.setChecked(true);  // FUTABA SR on: SANWA SR and FUTABA UR clear
    EXPECT_FALSE(editor.vgckSSR.checked());
    editor.vgckUR.setChecked(true);
    EXPECT_FALSE(editor.vgckUR.checked());
    EXPECT_TRUE(editor.vgckNB.checked());
}

TEST_F(EditorTest, ShortPulseRulesTraceToTheDebugOutputOnlyOnRealChanges) {
    family(ServoFamily::Orin);
    // The repeated set to true is no change and adds no trace. Setting the holder ckNB runs the
    // same rule and traces a second time.
    editor.vgckNB.setChecked(true);
    editor.vgckNB.setChecked(true);  // no change, no event
    editor.ckNB.setChecked(true);    // the holder's click event runs the same rule
    EXPECT_EQ(ports.traces, (Strings{"ck nb on change", "ck nb on change"}));
    ports.traces.clear();
    family(ServoFamily::Pavo);
    editor.vgckNB.setChecked(false);
    editor.vgckSSR.setChecked(true);
    editor.vgckSSR.setChecked(false);
    editor.vgckUR.setEnabled(true);
    // Each real change on a Pavo adds one trace, in order, whether the box turns on or off.
    editor.vgckUR.setChecked(true);
    EXPECT_EQ(ports.traces,
              (Strings{"ck nb on change", "ck ssr on change", "ck ssr on change", "ck UR on change"}));
}

TEST_F(EditorTest, OverloadProtectionClickTogglesTheLevelEditsAndKeepsTheirValues) {
    // Takes the list of level edits once; the same pointers are checked after each click.
    const auto edits = editor.protectionEdits();
    editor.vgchckbxCheckBox5.userClick();  // off -> on
    EXPECT_TRUE(editor.vgchckbxCheckBox5.checked());
    EXPECT_TRUE(editor.ckOLpro.checked());
    for (auto* e : edits) EXPECT_TRUE(e->enabled()) << e->name();
    editor.edtL2Time.setValue(7.3);

    editor.vgchckbxCheckBox5.userClick();  // a click on a checked box turns protection off
    EXPECT_FALSE(editor.vgchckbxCheckBox5.checked());
    EXPECT_FALSE(editor.ckOLpro.checked());
    for (auto* e : edits) EXPECT_FALSE(e->enabled()) << e->name();
    // Greying out keeps the typed 7.3. edtL1PWM also keeps its created value of 60.
    EXPECT_EQ(editor.edtL2Time.value(), 7.3);
    EXPECT_EQ(editor.edtL1PWM.value(), 60);

    editor.vgchckbxCheckBox5.userClick();
    for (auto* e : edits) EXPECT_TRUE(e->enabled()) << e->name();
    EXPECT_EQ(editor.edtL2Time.value(), 7.3);

    // A program setting the box alone runs no rule; the disabled box takes no click.
    editor.vgchckbxCheckBox5.setChecked(false);
    EXPECT_TRUE(editor.ckOLpro.checked());
    editor.vgchckbxCheckBox5.setEnabled(false);
    editor.vgchckbxCheckBox5.userClick();
    EXPECT_FALSE(editor.vgchckbxCheckBox5.checked());
}

TEST_F(EditorTest, ProtectionHolderTakesTheOppositeOfTheBox) {
    // The holder's click event reads the visible box as it stands.
    editor.ckOLpro.setChecked(true);  // box clear: protection on
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(editor.edtL1PWM.enabled());
    editor.ckOLpro.setChecked(false);  // box still clear: protection goes straight back on
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(editor.edtL1PWM.enabled());
    editor.vgchckbxCheckBox5.setChecked(true);
    editor.ckOLpro.setChecked(false);  // box checked: protection off
    EXPECT_FALSE(editor.ckOLpro.checked());
    EXPECT_FALSE(editor.edtL1PWM.enabled());
}

}  // namespace

namespace {

// formatEditValue gives each edit one decimal and its unit. edtL3Time shows its created value. 14
// Pavo steps make 1.428 s, shown as 1.4 S.
TEST_F(EditorTest, EditsShowTheirDisplayFormats) {
    editor.edtL1PWM.setValue(percentFromByte(154));
    editor.edtL1Time.setValue(timeFromByte(TimeRule::Pavo, 14));
    editor.cxSpinEditTemp.setValue(85);
    editor.cxSpinEditCurr.setValue(7.5);
    EXPECT_EQ(formatEditValue(editor.edtL1PWM), "60.4 %");
    EXPECT_EQ(formatEditValue(editor.edtL1Time), "1.4 S");
    EXPECT_EQ(formatEditValue(editor.edtL3Time), "10.5 S");
    EXPECT_EQ(formatEditValue(editor.cxSpinEditTemp), "85 C");
    EXPECT_EQ(formatEditValue(editor.cxSpinEditCurr), "7.5 A");
    // Negative zero prints without a sign, both when -0.04 is rounded to one decimal and in the
    // shortest form.
    EXPECT_EQ(fixedNumber(-0.04, 1), "0.0");
    EXPECT_EQ(shortestNumber(-0.0), "0");
    EXPECT_EQ(shortestNumber(0.1), "0.1");
}

}  // namespace
