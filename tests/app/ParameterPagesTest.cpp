// The parameter pages of the main window, bound both ways to the editor model: decodes move the
// widgets, and the user's moves, clicks and typing reach the model and run its rules.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <array>
#include <vector>

#include "AppTestSupport.h"
#include "app/ChangeMarks.h"
#include "app/EditorWidgets.h"
#include "app/MainWindow.h"
#include "app/ParameterPages.h"
#include "core/Bytes.h"
#include "params/Families.h"
#include "params/ParamCodecs.h"
#include "params/SettingsDiff.h"
#include "sim/SimServos.h"

namespace servoprog::app {
namespace {

using Block = std::array<std::uint8_t, 95>;

// The protection level's edit: edtL1PWM .. edtL3Time.
std::string levelEdit(int level, const char* what) {
    return "edtL" + std::to_string(level) + what;
}

std::string widgetName(const QWidget* widget) {
    return widget->objectName().toStdString();
}

Block defaultBlock(ServoFamily family) {
    return sim::FamilyServo::defaultBlock(family, sim::defaultIdentity(family));
}

class ParameterPages : public ::testing::Test {
  protected:
    void SetUp() override { session = testing::startSession(); }

    Editor& editor() { return session->program().editor; }
    template <class T = QWidget>
    T* w(const char* name, int page = 1) {
        T* found = session->mainWindow().page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* label, int page = 1) { return w<QLabel>(label, page)->text(); }
    static bool shown(QWidget* widget) { return !widget->isHidden(); }

    // Page one's widgets by the setting they show.
    QSlider* travelLeft() { return w<QSlider>("vgtrckbrAngle"); }
    QSlider* travelRight() { return w<QSlider>("vgtrckbrTrackBar2"); }
    QSlider* neutral() { return w<QSlider>("vgtrckbrNeutral"); }
    QSlider* damping() { return w<QSlider>("vgtrckbrDamping"); }
    QSlider* pwmPower() { return w<QSlider>("vgtrckbrPWM"); }
    QSlider* sensitivity() { return w<QSlider>("vgtrckbrSensi"); }
    QAbstractButton* softStart() { return w<QAbstractButton>("vgchckbxCheckBox1"); }
    QComboBox* softStartLevel() { return w<QComboBox>("vghdcmbtxtbxSoftst"); }
    QLabel* softStartCaption() { return w<QLabel>("vglblLabel1"); }
    QAbstractButton* inversion() { return w<QAbstractButton>("vgchckbxCheckBox2"); }
    QAbstractButton* futabaSr() { return w<QAbstractButton>("vgckNB"); }
    QAbstractButton* sanwaSr() { return w<QAbstractButton>("vgckSSR"); }
    QAbstractButton* futabaUr() { return w<QAbstractButton>("vgckUR"); }
    QComboBox* signalLoss() { return w<QComboBox>("vghdcmbtxtbxHudComboTextBox1"); }
    QAbstractButton* protection() { return w<QAbstractButton>("vgchckbxCheckBox5"); }
    NumberSpinBox* levelPower(int level) { return w<NumberSpinBox>(levelEdit(level, "PWM").c_str()); }
    NumberSpinBox* levelTime(int level) { return w<NumberSpinBox>(levelEdit(level, "Time").c_str()); }
    NumberSpinBox* temperatureLimit() { return w<NumberSpinBox>("cxSpinEditTemp"); }
    NumberSpinBox* currentLimit() { return w<NumberSpinBox>("cxSpinEditCurr"); }
    // What page one's labels show.
    QString travelLeftText() { return text("lbl2"); }
    QString travelRightText() { return text("lbl11"); }
    QString neutralText() { return text("lbl6"); }
    QString pwmPowerText() { return text("lbl3"); }
    QString dampingText() { return text("lbl4"); }
    QString sensitivityText() { return text("lbl5"); }
    QString levelCaption(int level) { return text(("lbl" + std::to_string(7 + level)).c_str()); }
    QString temperatureLimitCaption() { return text("lbOTP"); }
    QString currentLimitCaption() { return text("lbOCV"); }
    // The Rune page.
    QSlider* runePower() { return w<QSlider>("rztr3", 4); }
    QSlider* proPtl() { return w<QSlider>("rztr2", 4); }
    QAbstractButton* runeInversion() { return w<QAbstractButton>("ck1", 4); }
    QString runePowerText() { return text("lbl13", 4); }
    QString proPtlText() { return text("lbl12", 4); }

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
        EXPECT_EQ(session->mainWindow().findChild<QWidget*>(QString::fromLatin1(holder)), nullptr) << holder;

    // The start-up state: the labels of FormCreate, the captions, the formats of the edits.
    EXPECT_EQ(travelLeftText(), "Travel Range L: 100");
    EXPECT_EQ(travelRightText(), "Travel Range R: 100");
    EXPECT_EQ(pwmPowerText(), "PWM Power: 39.2 %");
    EXPECT_EQ(levelCaption(1), "Level 1: ");
    EXPECT_EQ(temperatureLimitCaption(), "OTP");
    EXPECT_EQ(currentLimitCaption(), "OCP");
    EXPECT_EQ(softStartCaption()->text(), "Soft Start");
    EXPECT_EQ(proPtlText(), "ProPTL: 6.4 s");
    EXPECT_EQ(futabaSr()->text(), "FUTABA SR");
    EXPECT_EQ(runeInversion()->text(), "Inversion");
    EXPECT_EQ(levelPower(1)->text(), "60.0 %");
    EXPECT_EQ(levelTime(3)->text(), "10.5 S");
    EXPECT_EQ(temperatureLimit()->text(), "50 C");
    EXPECT_EQ(currentLimit()->text(), "5.0 A");
    EXPECT_FALSE(levelPower(1)->isEnabled());  // protection is off as created
    EXPECT_FALSE(temperatureLimit()->isEnabled());
    EXPECT_EQ(softStartLevel()->count(), 11);
    EXPECT_EQ(softStartLevel()->itemText(10), "  Level  11");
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

    auto* angle = travelLeft();
    EXPECT_EQ(angle->value(), 120);
    EXPECT_EQ(travelRight()->value(), 120);
    EXPECT_EQ(travelLeftText(), "Travel Range L: 120");
    EXPECT_EQ(travelRightText(), "Travel Range R: 120");
    auto* neutralSlider = neutral();
    EXPECT_EQ(neutralSlider->value(), 10);
    EXPECT_EQ(neutralSlider->minimum(), -25);
    EXPECT_EQ(neutralSlider->maximum(), 25);
    EXPECT_EQ(neutralText(), "Servo Neutral: 10");
    auto* sensi = sensitivity();  // counts steps of 5: 5..100 is 1..20
    EXPECT_EQ(sensi->minimum(), 1);
    EXPECT_EQ(sensi->maximum(), 20);
    EXPECT_EQ(sensi->value(), 7);
    EXPECT_EQ(sensitivityText(), "Sensitivity: 35");
    EXPECT_EQ(pwmPowerText(), "PWM Power: 100.0 %");
    EXPECT_EQ(damping()->value(), 250);
    EXPECT_EQ(dampingText(), "Damping Factor: 250");
    EXPECT_EQ(pwmPower()->minimum(), 25);

    EXPECT_TRUE(futabaSr()->isChecked());
    EXPECT_FALSE(sanwaSr()->isChecked());
    EXPECT_FALSE(sanwaSr()->isEnabled());
    EXPECT_FALSE(futabaUr()->isEnabled());
    EXPECT_TRUE(shown(sanwaSr()) && shown(futabaUr()) && shown(softStartCaption()) &&
                shown(softStartLevel()));
    EXPECT_EQ(softStartLevel()->currentText(), "  Level  11");
    EXPECT_TRUE(protection()->isChecked());
    EXPECT_TRUE(levelPower(1)->isEnabled());
    EXPECT_EQ(levelPower(1)->text(), "60.4 %");
    EXPECT_EQ(levelTime(1)->text(), "1.4 S");
    EXPECT_EQ(signalLoss()->count(), 3);

    // Orin: narrower ranges, no SANWA SR or FUTABA UR, no soft start level, two signal-loss entries.
    decode(ServoFamily::Orin, defaultBlock(ServoFamily::Orin));
    EXPECT_FALSE(shown(sanwaSr()));
    EXPECT_FALSE(shown(futabaUr()));
    EXPECT_FALSE(shown(softStartCaption()));
    EXPECT_FALSE(shown(softStartLevel()));
    EXPECT_TRUE(shown(softStart()));
    EXPECT_TRUE(softStart()->isEnabled());
    EXPECT_EQ(neutralSlider->minimum(), -14);
    EXPECT_EQ(neutralSlider->maximum(), 14);
    EXPECT_EQ(angle->minimum(), 130);
    EXPECT_EQ(angle->value(), 200);
    EXPECT_EQ(signalLoss()->count(), 2);
    EXPECT_FALSE(protection()->isEnabled());

    // Quill with limits: the two sides of the travel apart, the limits in their formats.
    editor().cxSpinEditTemp.setEnabled(true);
    editor().cxSpinEditCurr.setEnabled(true);
    Block quill = defaultBlock(ServoFamily::Quill);
    quill[8] = 80;   // right
    quill[9] = 150;  // left
    quill[24] = 85;
    quill[25] = 75;
    decode(ServoFamily::Quill, quill);
    EXPECT_TRUE(shown(sanwaSr()) && shown(futabaUr()) && shown(softStartLevel()));
    EXPECT_EQ(angle->value(), 150);
    EXPECT_EQ(travelRight()->value(), 80);
    EXPECT_EQ(travelLeftText(), "Travel Range L: 150");
    EXPECT_EQ(travelRightText(), "Travel Range R: 80");
    EXPECT_EQ(temperatureLimit()->text(), "85 C");
    EXPECT_EQ(currentLimit()->text(), "7.5 A");
    EXPECT_TRUE(temperatureLimit()->isEnabled());
    EXPECT_EQ(signalLoss()->count(), 3);
}

TEST_F(ParameterPages, SlidersReachTheModelWhileDraggedAndRunTheRules) {
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));
    auto* right = travelRight();
    right->setSliderDown(true);
    right->setSliderPosition(80);
    // Still held: the right travel has moved the left one through the travel rule.
    EXPECT_EQ(editor().vgtrckbrTrackBar2.value(), 80);
    EXPECT_EQ(editor().rztrAngle.position(), 80);
    EXPECT_EQ(travelLeft()->value(), 80);
    EXPECT_EQ(travelLeftText(), "Travel Range L: 80");
    EXPECT_EQ(travelRightText(), "Travel Range R: 80");
    right->setSliderDown(false);

    drag(sensitivity(), 7);
    EXPECT_EQ(editor().vgtrckbrSensi.value(), 35);
    EXPECT_EQ(editor().rztrSensi.position(), 35);
    EXPECT_EQ(sensitivityText(), "Sensitivity: 35");

    // The keyboard moves a slider by one step of its model.
    auto* pwm = pwmPower();
    pwm->setFocus();
    QTest::keyClick(pwm, Qt::Key_Right);
    EXPECT_EQ(editor().rztrPWM.position(), 201);
    EXPECT_EQ(pwmPowerText(), "PWM Power: 78.8 %");

    drag(neutral(), -7);
    EXPECT_EQ(editor().rztrNeutral.position(), -7);
    EXPECT_EQ(neutralText(), "Servo Neutral: -7");
}

TEST_F(ParameterPages, CheckBoxClicksGoThroughTheModelsRules) {
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));  // travel 100, protection on
    auto* ssr = sanwaSr();
    click(ssr);
    EXPECT_TRUE(editor().vgckSSR.checked());
    EXPECT_TRUE(ssr->isChecked());
    EXPECT_EQ(travelLeft()->value(), 40);  // 100 x 100/247
    EXPECT_FALSE(futabaSr()->isEnabled());
    click(ssr);
    EXPECT_FALSE(ssr->isChecked());
    EXPECT_EQ(travelLeftText(), "Travel Range L: 99");  // 40 x 2.47 = 98.8
    EXPECT_TRUE(futabaSr()->isEnabled());

    // The protection box: its rule runs before the box flips; the edits keep their values.
    std::vector<NumberSpinBox*> edits;
    for (int level = 1; level <= 3; ++level) edits.insert(edits.end(), {levelPower(level), levelTime(level)});
    std::vector<QString> before;
    for (NumberSpinBox* e : edits) before.push_back(e->text());
    auto* protectionBox = protection();
    ASSERT_TRUE(protectionBox->isChecked());
    click(protectionBox);
    EXPECT_FALSE(protectionBox->isChecked());
    EXPECT_FALSE(editor().ckOLpro.checked());
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(edits[i]->isEnabled()) << widgetName(edits[i]);
        EXPECT_EQ(edits[i]->text(), before[i]) << widgetName(edits[i]);
    }
    click(protectionBox);
    EXPECT_TRUE(editor().ckOLpro.checked());
    for (NumberSpinBox* e : edits) EXPECT_TRUE(e->isEnabled()) << widgetName(e);

    // A disabled box ignores the click (Pavo locks soft start on).
    click(softStart());
    EXPECT_TRUE(editor().vgchckbxCheckBox1.checked());
    click(inversion());
    EXPECT_TRUE(editor().ckInv.checked());
}

TEST_F(ParameterPages, EditsAndListsReachTheModel) {
    decode(ServoFamily::Pavo, defaultBlock(ServoFamily::Pavo));  // level 1 time byte 15: 1.53 s
    auto* power = levelPower(2);
    type(power, "55.5");
    EXPECT_DOUBLE_EQ(editor().edtL2PWM.value(), 55.5);
    EXPECT_EQ(power->text(), "55.5 %");
    // The model's own changes replace what the edit shows.
    editor().edtL2PWM.setValue(12.34);
    EXPECT_EQ(power->text(), "12.3 %");

    // Enter on the shown text leaves the exact value alone: "1.5 S" is 15 x 0.102 s.
    auto* time = levelTime(1);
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
    auto* temperature = temperatureLimit();
    temperature->setFocus();
    QTest::keyClick(temperature, Qt::Key_PageUp);
    QTest::keyClick(temperature, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(editor().cxSpinEditTemp.value(), 56);
    EXPECT_EQ(temperature->text(), "56 C");

    // A list choice by the user; a decode then moves the list back.
    auto* loss = signalLoss();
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
    auto* power = runePower();
    EXPECT_EQ(power->minimum(), 2);
    EXPECT_EQ(power->value(), 255);
    EXPECT_EQ(runePowerText(), "PWM Power: 100.0 %");
    EXPECT_EQ(proPtlText(), "ProPTL: 10.0 s");
    EXPECT_TRUE(runeInversion()->isChecked());

    drag(proPtl(), 64);
    EXPECT_EQ(editor().rztr2.position(), 64);
    EXPECT_EQ(proPtlText(), "ProPTL: 6.4 s");
    session->program().window.cxpgcntrl1.setActivePage(4);
    click(runeInversion());
    EXPECT_FALSE(editor().ck1.checked());
}

// Tab walks each page as it reads: down the left column of groups, then down the next. Within
// the overload protection table it goes level by level (power, then time). Controls that are
// off for the servo shown are passed over.
TEST_F(ParameterPages, TabWalksEachPageColumnByColumn) {
    const std::vector<const char*> pageOne = {"vgtrckbrAngle",
                                              "vgtrckbrTrackBar2",
                                              "vgtrckbrNeutral",
                                              "vgchckbxCheckBox2",
                                              "vgtrckbrPWM",
                                              "vgtrckbrDamping",
                                              "vgtrckbrSensi",  // left column
                                              "vgchckbxCheckBox1",
                                              "vghdcmbtxtbxSoftst",
                                              "vgckNB",
                                              "vgckSSR",
                                              "vgckUR",
                                              "vghdcmbtxtbxHudComboTextBox1",  // middle column
                                              "vgchckbxCheckBox5",
                                              "edtL1PWM",
                                              "edtL1Time",
                                              "edtL2PWM",
                                              "edtL2Time",
                                              "edtL3PWM",
                                              "edtL3Time",
                                              "cxSpinEditTemp",
                                              "cxSpinEditCurr"};  // right column
    struct Page {
        ServoFamily family;  // decides which controls are on
        int page;
        std::vector<const char*> order;
    } pages[] = {
        {ServoFamily::Pavo, 1, pageOne},
        {ServoFamily::Quill, 1, pageOne},
        {ServoFamily::Rune, 4, {"rztr3", "rztr2", "ck1"}},
    };
    // The window's own focus: offscreen, no window is active to type into.
    QWidget& window = session->mainWindow();
    for (const Page& p : pages) {
        SCOPED_TRACE(p.page);
        decode(p.family, defaultBlock(p.family));
        session->program().window.cxpgcntrl1.setActivePage(p.page);
        QWidget* page = session->mainWindow().page(p.page);
        std::vector<std::string> expected;
        for (const char* name : p.order) {
            QWidget* control = w(name, p.page);
            if (control && control->isEnabled() && control->isVisibleTo(&window)) expected.push_back(name);
        }
        ASSERT_GE(expected.size(), p.order.size() / 2);  // most of the page takes the keyboard

        w(p.order.front(), p.page)->setFocus();
        std::vector<std::string> walked{widgetName(window.focusWidget())};
        while (walked.size() < expected.size() + 2) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            QWidget* now = window.focusWidget();
            if (!now || !page->isAncestorOf(now)) break;  // off the page
            // A list's line edit or a spin box's inner edit belongs to its control.
            while (now->parentWidget() != page && !now->parentWidget()->objectName().isEmpty() &&
                   now->objectName().isEmpty())
                now = now->parentWidget();
            walked.push_back(widgetName(now));
        }
        EXPECT_EQ(walked, expected);
    }
}

}  // namespace
}  // namespace servoprog::app

namespace servoprog::app {
namespace {

// A servo in the simulated card, shown by the poll: the marks compare against its values.
class ChangeMarksOnPages : public ParameterPages {
  protected:
    void SetUp() override {
        session = testing::startSession("pavo");
        ASSERT_TRUE(testing::waitFor([this] { return editor().pendingChanges.servoKnown(); }));
    }
    static bool marked(QWidget* widget) { return widget->property(ChangeMarks::kProperty).toBool(); }
    QString countLine(int page = 1) { return text("changesLine", page); }
    // The marks follow once the event loop has run.
    static void settle() { QCoreApplication::processEvents(); }
};

TEST_F(ChangeMarksOnPages, EditsAreMarkedAndCountedUntilTheServosValuesAreShownAgain) {
    EXPECT_EQ(countLine(), "");
    drag(neutral(), 6);
    type(levelTime(2), "4");
    settle();
    EXPECT_TRUE(marked(w("lbl6")));
    EXPECT_TRUE(marked(levelTime(2)));
    EXPECT_FALSE(marked(w("lbl4")));
    EXPECT_FALSE(marked(levelPower(2)));
    EXPECT_EQ(w("lbl6")->toolTip(), "The servo holds 0");
    EXPECT_EQ(levelTime(2)->toolTip(), "The servo holds 5.0 S");
    EXPECT_EQ(countLine(), QString::fromUtf8("\u25CF  2 settings will change"));

    // Back to the servo's value: that mark goes.
    drag(neutral(), 0);
    settle();
    EXPECT_FALSE(marked(w("lbl6")));
    EXPECT_EQ(w("lbl6")->toolTip(), "");
    EXPECT_EQ(countLine(), QString::fromUtf8("\u25CF  1 setting will change"));

    // A Read shows the servo's values again: nothing is left to change.
    QTest::qWait(400);  // the 300 ms guard after the plug-in's read
    session->program().window.vgcrnrbtnCornerButton1.click();
    ASSERT_TRUE(testing::waitFor(
        [this] { return session->program().log.visibleContains("Success read parameter!"); }));
    settle();
    EXPECT_FALSE(marked(levelTime(2)));
    EXPECT_EQ(countLine(), "");
}

TEST_F(ChangeMarksOnPages, EverySettingOnThePagesHasAControlToMark) {
    const ChangeMarks& marks = session->mainWindow().parameterPages().changeMarks();
    Programmer& program = session->program();
    for (ServoFamily family : {ServoFamily::Pavo, ServoFamily::Quill, ServoFamily::Orin, ServoFamily::Rune}) {
        SCOPED_TRACE(familyName(family));
        program.state.CurrentFamily = family;
        program.editor.cxSpinEditTemp.setEnabled(true);  // the limits shown too
        decode(family, defaultBlock(family));
        for (const ShownSetting& s : shownSettings(program.editor, family)) {
            if (s.key == "min_power" || s.key == "sys_amp") continue;  // in the power tuning dialog
            const auto widgets = marks.widgetsOf(s.key);
            EXPECT_FALSE(widgets.empty()) << s.key;
            const int page = pageOf(family) == kPageFour ? 4 : 1;
            const bool onPage = std::any_of(widgets.begin(), widgets.end(), [&](QWidget* widget) {
                return session->mainWindow().page(page)->isAncestorOf(widget);
            });
            EXPECT_TRUE(onPage) << s.key;
        }
    }
}

TEST_F(ChangeMarksOnPages, TheChartBesideTheLevelsFollowsThem) {
    QWidget* chart = w("protectionChart");
    // In the protection group, below the three levels.
    EXPECT_EQ(chart->parentWidget(), levelTime(3)->parentWidget());
    EXPECT_GT(chart->y(), levelTime(3)->geometry().bottom());
    EXPECT_EQ(
        chart->accessibleDescription().toStdString(),
        "Full power, level 1 60.4 % after 1.5 s, level 2 40.0 % after 5.0 s, level 3 29.0 % after 10.5 s");
    type(levelPower(3), "20");
    EXPECT_EQ(
        chart->accessibleDescription().toStdString(),
        "Full power, level 1 60.4 % after 1.5 s, level 2 40.0 % after 5.0 s, level 3 20.0 % after 10.5 s");
    click(protection());
    EXPECT_EQ(chart->accessibleDescription(), "Off: full power");
    chart->repaint();  // draws either state without trouble
}

}  // namespace
}  // namespace servoprog::app
