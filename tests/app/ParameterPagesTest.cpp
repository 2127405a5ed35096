// The parameter pages of the main window, bound both ways to the editor model: decodes move the
// widgets, and the user's moves, clicks and typing reach the model and run its rules.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <array>

#include "AppTestSupport.h"
#include "app/EditorWidgets.h"
#include "app/MainWindow.h"
#include "core/Bytes.h"
#include "params/ParamCodecs.h"
#include "sim/SimServos.h"

namespace servoprog::app {
namespace {

using Block = std::array<std::uint8_t, 95>;

Block defaultBlock(ServoFamily family) {
    return sim::FamilyServo::defaultBlock(family, sim::defaultIdentity(family));
}

class ParameterPages : public ::testing::Test {
  protected:
    void SetUp() override { session = testing::startSession(); }

    Editor& editor() { return session->program().editor; }
    template <class T = QWidget>
    T* w(const char* name, int page = 1) {
        T* found = session->form1().page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* label, int page = 1) { return w<QLabel>(label, page)->text(); }
    bool shown(const char* name) { return !w(name)->isHidden(); }

    void decode(ServoFamily family, const Block& block) {
        session->program().state.CurrentFamily = family;
        ASSERT_TRUE(decodeForFamily(editor(), family, block.data(), codecBlockSize(family)));
    }
    // The user drags a slider's handle to `position` (the model follows while dragging).
    static void drag(QSlider* slider, int position) {
        slider->setSliderDown(true);
        slider->setSliderPosition(position);
        slider->setSliderDown(false);
    }
    // The user clicks a check box on its box.
    static void click(QWidget* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // The user replaces an edit's text and presses Enter.
    static void type(NumberSpinBox* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<Session> session;
};

TEST_F(ParameterPages, EveryVisibleControlHasItsWidgetAndNoHolderHasOne) {
    for (const char* name : {"vgtrckbrAngle",
                             "vgtrckbrTrackBar2",
                             "vgtrckbrNeutral",
                             "vgtrckbrDamping",
                             "vgtrckbrPWM",
                             "vgtrckbrSensi",
                             "vgchckbxCheckBox1",
                             "vgchckbxCheckBox2",
                             "vgckNB",
                             "vgckSSR",
                             "vgckUR",
                             "vgchckbxCheckBox5",
                             "vghdcmbtxtbxSoftst",
                             "vghdcmbtxtbxHudComboTextBox1",
                             "edtL1PWM",
                             "edtL2PWM",
                             "edtL3PWM",
                             "edtL1Time",
                             "edtL2Time",
                             "edtL3Time",
                             "cxSpinEditTemp",
                             "cxSpinEditCurr",
                             "lbl2",
                             "lbl3",
                             "lbl4",
                             "lbl5",
                             "lbl6",
                             "lbl8",
                             "lbl9",
                             "lbl10",
                             "lbl11",
                             "lbOTP",
                             "lbOCV",
                             "vglblLabel1",
                             "img8",
                             "cxlblServoName"})
        w(name);
    for (const char* name : {"rztr3", "rztr2", "ck1", "lbl12", "lbl13", "cxlbl5"}) w(name, 4);
    for (const char* holder : {"rztrAngle", "rztrNeutral", "rztrPWM", "rztrDamping", "rztrSensi",
                               "ckSoftStart", "ckInv", "ckNB", "ckSSR", "ckOLpro"})
        EXPECT_EQ(session->form1().findChild<QWidget*>(QString::fromLatin1(holder)), nullptr) << holder;

    // The start-up state: the labels of FormCreate, the captions, the formats of the edits.
    EXPECT_EQ(text("lbl2"), "Travel Range L: 100");
    EXPECT_EQ(text("lbl11"), "Travel Range R: 100");
    EXPECT_EQ(text("lbl3"), "PWM Power: 39.2 %");
    EXPECT_EQ(text("lbl8"), "Level 1: ");
    EXPECT_EQ(text("lbOTP"), "OTP");
    EXPECT_EQ(text("lbOCV"), "OCP");
    EXPECT_EQ(text("vglblLabel1"), "Soft Start");
    EXPECT_EQ(text("lbl12", 4), "ProPTL: 6.4 s");
    EXPECT_EQ(w<QAbstractButton>("vgckNB")->text(), "FUTABA SR");
    EXPECT_EQ(w<QAbstractButton>("ck1", 4)->text(), "Inversion");
    EXPECT_EQ(w<NumberSpinBox>("edtL1PWM")->text(), "60.0 %");
    EXPECT_EQ(w<NumberSpinBox>("edtL3Time")->text(), "10.5 S");
    EXPECT_EQ(w<NumberSpinBox>("cxSpinEditTemp")->text(), "50 C");
    EXPECT_EQ(w<NumberSpinBox>("cxSpinEditCurr")->text(), "5.0 A");
    EXPECT_FALSE(w("edtL1PWM")->isEnabled());  // protection is off as created
    EXPECT_FALSE(w("cxSpinEditTemp")->isEnabled());
    EXPECT_EQ(w<QComboBox>("vghdcmbtxtbxSoftst")->count(), 11);
    EXPECT_EQ(w<QComboBox>("vghdcmbtxtbxSoftst")->itemText(10), "  Level  11");
}

TEST_F(ParameterPages, DecodesMoveTheWidgetsAndShowTheFamilysControls) {
    Block pavo = defaultBlock(ServoFamily::Pavo);
    pavo[4] = 120;              // travel
    pavo[6] = 128 + 10;         // neutral +10
    pavo[12] = 37;              // sensitivity: the slider's steps of 5 make it 35
    pavo[18] = 255;             // PWM power 100 %
    writeBe16(&pavo[10], 250);  // damping
    pavo[37] = 0x88;            // protection on, FUTABA SR, soft start off ("  Level  11")
    pavo[53] = 154;             // level 1 power 60.39 %
    pavo[54] = 14;              // level 1 time 1.428 s
    decode(ServoFamily::Pavo, pavo);

    auto* angle = w<QSlider>("vgtrckbrAngle");
    EXPECT_EQ(angle->value(), 120);
    EXPECT_EQ(w<QSlider>("vgtrckbrTrackBar2")->value(), 120);
    EXPECT_EQ(text("lbl2"), "Travel Range L: 120");
    EXPECT_EQ(text("lbl11"), "Travel Range R: 120");
    auto* neutral = w<QSlider>("vgtrckbrNeutral");
    EXPECT_EQ(neutral->value(), 10);
    EXPECT_EQ(neutral->minimum(), -25);
    EXPECT_EQ(neutral->maximum(), 25);
    EXPECT_EQ(text("lbl6"), "Servo Neutral: 10");
    auto* sensi = w<QSlider>("vgtrckbrSensi");  // counts steps of 5: 5..100 is 1..20
    EXPECT_EQ(sensi->minimum(), 1);
    EXPECT_EQ(sensi->maximum(), 20);
    EXPECT_EQ(sensi->value(), 7);
    EXPECT_EQ(text("lbl5"), "Sensitivity: 35");
    EXPECT_EQ(text("lbl3"), "PWM Power: 100.0 %");
    EXPECT_EQ(w<QSlider>("vgtrckbrDamping")->value(), 250);
    EXPECT_EQ(text("lbl4"), "Damping Factor: 250");
    EXPECT_EQ(w<QSlider>("vgtrckbrPWM")->minimum(), 25);

    EXPECT_TRUE(w<QAbstractButton>("vgckNB")->isChecked());
    EXPECT_FALSE(w<QAbstractButton>("vgckSSR")->isChecked());
    EXPECT_FALSE(w("vgckSSR")->isEnabled());
    EXPECT_FALSE(w("vgckUR")->isEnabled());
    EXPECT_TRUE(shown("vgckSSR") && shown("vgckUR") && shown("vglblLabel1") && shown("vghdcmbtxtbxSoftst"));
    EXPECT_EQ(w<QComboBox>("vghdcmbtxtbxSoftst")->currentText(), "  Level  11");
    EXPECT_TRUE(w<QAbstractButton>("vgchckbxCheckBox5")->isChecked());
    EXPECT_TRUE(w("edtL1PWM")->isEnabled());
    EXPECT_EQ(w<NumberSpinBox>("edtL1PWM")->text(), "60.4 %");
    EXPECT_EQ(w<NumberSpinBox>("edtL1Time")->text(), "1.4 S");
    EXPECT_EQ(w<QComboBox>("vghdcmbtxtbxHudComboTextBox1")->count(), 3);

    // Orin: narrower ranges, no SANWA SR or FUTABA UR, no soft start level, two signal-loss entries.
    decode(ServoFamily::Orin, defaultBlock(ServoFamily::Orin));
    EXPECT_FALSE(shown("vgckSSR"));
    EXPECT_FALSE(shown("vgckUR"));
    EXPECT_FALSE(shown("vglblLabel1"));
    EXPECT_FALSE(shown("vghdcmbtxtbxSoftst"));
    EXPECT_TRUE(shown("vgchckbxCheckBox1"));
    EXPECT_TRUE(w("vgchckbxCheckBox1")->isEnabled());
    EXPECT_EQ(neutral->minimum(), -14);
    EXPECT_EQ(neutral->maximum(), 14);
    EXPECT_EQ(angle->minimum(), 130);
    EXPECT_EQ(angle->value(), 200);
    EXPECT_EQ(w<QComboBox>("vghdcmbtxtbxHudComboTextBox1")->count(), 2);
    EXPECT_FALSE(w("vgchckbxCheckBox5")->isEnabled());

    // Quill with limits: the two sides of the travel apart, the limits in their formats.
    editor().cxSpinEditTemp.setEnabled(true);
    editor().cxSpinEditCurr.setEnabled(true);
    Block quill = defaultBlock(ServoFamily::Quill);
    quill[8] = 80;   // right
    quill[9] = 150;  // left
    quill[24] = 85;
    quill[25] = 75;
    decode(ServoFamily::Quill, quill);
    EXPECT_TRUE(shown("vgckSSR") && shown("vgckUR") && shown("vghdcmbtxtbxSoftst"));
    EXPECT_EQ(angle->value(), 150);
    EXPECT_EQ(w<QSlider>("vgtrckbrTrackBar2")->value(), 80);
    EXPECT_EQ(text("lbl2"), "Travel Range L: 150");
    EXPECT_EQ(text("lbl11"), "Travel Range R: 80");
    EXPECT_EQ(w<NumberSpinBox>("cxSpinEditTemp")->text(), "85 C");
    EXPECT_EQ(w<NumberSpinBox>("cxSpinEditCurr")->text(), "7.5 A");
    EXPECT_TRUE(w("cxSpinEditTemp")->isEnabled());
    EXPECT_EQ(w<QComboBox>("vghdcmbtxtbxHudComboTextBox1")->count(), 3);
}

TEST_F(ParameterPages, SlidersReachTheModelWhileDraggedAndRunTheRules) {
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));
    auto* right = w<QSlider>("vgtrckbrTrackBar2");
    right->setSliderDown(true);
    right->setSliderPosition(80);
    // Still held: the right travel has moved the left one through the travel rule.
    EXPECT_EQ(editor().vgtrckbrTrackBar2.value(), 80);
    EXPECT_EQ(editor().rztrAngle.position(), 80);
    EXPECT_EQ(w<QSlider>("vgtrckbrAngle")->value(), 80);
    EXPECT_EQ(text("lbl2"), "Travel Range L: 80");
    EXPECT_EQ(text("lbl11"), "Travel Range R: 80");
    right->setSliderDown(false);

    drag(w<QSlider>("vgtrckbrSensi"), 7);
    EXPECT_EQ(editor().vgtrckbrSensi.value(), 35);
    EXPECT_EQ(editor().rztrSensi.position(), 35);
    EXPECT_EQ(text("lbl5"), "Sensitivity: 35");

    // The keyboard moves a slider by one step of its model.
    auto* pwm = w<QSlider>("vgtrckbrPWM");
    pwm->setFocus();
    QTest::keyClick(pwm, Qt::Key_Right);
    EXPECT_EQ(editor().rztrPWM.position(), 201);
    EXPECT_EQ(text("lbl3"), "PWM Power: 78.8 %");

    drag(w<QSlider>("vgtrckbrNeutral"), -7);
    EXPECT_EQ(editor().rztrNeutral.position(), -7);
    EXPECT_EQ(text("lbl6"), "Servo Neutral: -7");
}

TEST_F(ParameterPages, CheckBoxClicksGoThroughTheModelsRules) {
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));  // travel 100, protection on
    auto* ssr = w<QAbstractButton>("vgckSSR");
    click(ssr);
    EXPECT_TRUE(editor().vgckSSR.checked());
    EXPECT_TRUE(ssr->isChecked());
    EXPECT_EQ(w<QSlider>("vgtrckbrAngle")->value(), 40);  // 100 x 100/247
    EXPECT_FALSE(w("vgckNB")->isEnabled());
    click(ssr);
    EXPECT_FALSE(ssr->isChecked());
    EXPECT_EQ(text("lbl2"), "Travel Range L: 99");  // 40 x 2.47 = 98.8
    EXPECT_TRUE(w("vgckNB")->isEnabled());

    // The protection box: its rule runs before the box flips; the edits keep their values.
    const char* edits[] = {"edtL1PWM", "edtL1Time", "edtL2PWM", "edtL2Time", "edtL3PWM", "edtL3Time"};
    std::vector<QString> before;
    for (const char* e : edits) before.push_back(w<NumberSpinBox>(e)->text());
    auto* protection = w<QAbstractButton>("vgchckbxCheckBox5");
    ASSERT_TRUE(protection->isChecked());
    click(protection);
    EXPECT_FALSE(protection->isChecked());
    EXPECT_FALSE(editor().ckOLpro.checked());
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(w(edits[i])->isEnabled()) << edits[i];
        EXPECT_EQ(w<NumberSpinBox>(edits[i])->text(), before[i]) << edits[i];
    }
    click(protection);
    EXPECT_TRUE(editor().ckOLpro.checked());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(w(edits[i])->isEnabled()) << edits[i];

    // A disabled box ignores the click (Pavo locks soft start on).
    click(w("vgchckbxCheckBox1"));
    EXPECT_TRUE(editor().vgchckbxCheckBox1.checked());
    click(w("vgchckbxCheckBox2"));
    EXPECT_TRUE(editor().ckInv.checked());
}

TEST_F(ParameterPages, EditsAndListsReachTheModel) {
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));  // level 1 time byte 15: 1.53 s
    auto* power = w<NumberSpinBox>("edtL2PWM");
    type(power, "55.5");
    EXPECT_DOUBLE_EQ(editor().edtL2PWM.value(), 55.5);
    EXPECT_EQ(power->text(), "55.5 %");
    // The model's own changes replace what the edit shows.
    editor().edtL2PWM.setValue(12.34);
    EXPECT_EQ(power->text(), "12.3 %");

    // Enter on the shown text leaves the exact value alone: "1.5 S" is 15 x 0.102 s.
    auto* time = w<NumberSpinBox>("edtL1Time");
    const double exact = editor().edtL1Time.value();
    ASSERT_EQ(time->text(), "1.5 S");
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(editor().edtL1Time.value(), exact);
    // The arrows add the increment to the exact value.
    QTest::keyClick(time, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(editor().edtL1Time.value(), exact + 0.2);
    EXPECT_EQ(time->text(), "1.7 S");
    // So do the drawn arrows at the right edge: the lower one steps down.
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(time->width() - 6, time->height() - 5));
    EXPECT_DOUBLE_EQ(editor().edtL1Time.value(), exact + 0.2 - 0.2);

    // The limits have a large step for Page Up and Page Down.
    editor().cxSpinEditTemp.setEnabled(true);
    auto* temperature = w<NumberSpinBox>("cxSpinEditTemp");
    temperature->setFocus();
    QTest::keyClick(temperature, Qt::Key_PageUp);
    QTest::keyClick(temperature, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(editor().cxSpinEditTemp.value(), 56);
    EXPECT_EQ(temperature->text(), "56 C");

    // A list choice by the user; a decode then moves the list back.
    auto* loss = w<QComboBox>("vghdcmbtxtbxHudComboTextBox1");
    loss->setFocus();
    QTest::keyClick(loss, Qt::Key_Down);
    EXPECT_EQ(editor().vghdcmbtxtbxHudComboTextBox1.itemIndex(), 1);
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));
    EXPECT_EQ(loss->currentIndex(), 0);
}

TEST_F(ParameterPages, RunePageFollowsItsModelBothWays) {
    Block rune = defaultBlock(ServoFamily::Rune);
    rune[18] = 255;
    rune[37] = 0x02;  // inversion
    rune[54] = 100;
    decode(ServoFamily::Rune, rune);
    auto* power = w<QSlider>("rztr3", 4);
    EXPECT_EQ(power->minimum(), 2);
    EXPECT_EQ(power->value(), 255);
    EXPECT_EQ(text("lbl13", 4), "PWM Power: 100.0 %");
    EXPECT_EQ(text("lbl12", 4), "ProPTL: 10.0 s");
    EXPECT_TRUE(w<QAbstractButton>("ck1", 4)->isChecked());

    drag(w<QSlider>("rztr2", 4), 64);
    EXPECT_EQ(editor().rztr2.position(), 64);
    EXPECT_EQ(text("lbl12", 4), "ProPTL: 6.4 s");
    session->program().window.cxpgcntrl1.setActivePage(4);
    click(w("ck1", 4));
    EXPECT_FALSE(editor().ck1.checked());
}

}  // namespace
}  // namespace servoprog::app
