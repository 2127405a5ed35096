// The power tuning dialog (TForm3): its sliders and labels follow PowerTuning and move it.

#include <gtest/gtest.h>

#include <QApplication>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"

namespace servoprog::app {
namespace {

class PowerTuningDialog : public ::testing::Test {
  protected:
    void SetUp() override { session = testing::startSession(); }

    PowerTuning& model() { return session->program().powerTuning; }
    template <class T = QWidget>
    T* w(const char* name) {
        T* found = session->powerTuningDialog().scene()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QSlider* minPower() { return w<QSlider>("tb_min"); }
    QSlider* sysAmp() { return w<QSlider>("tb_samp"); }
    QLabel* minPowerLabel() { return w<QLabel>("vglblLabel1"); }
    QLabel* sysAmpLabel() { return w<QLabel>("vglblLabel2"); }
    QPushButton* okButton() { return w<QPushButton>("vgcrnrbtnCornerButton1"); }
    QWidget& dialog() { return session->powerTuningDialog(); }

    std::unique_ptr<Session> session;
};

TEST_F(PowerTuningDialog, LaysOutItsControlsAndShowsTheCaptionsUntilTheFirstChange) {
    QSlider* minSlider = minPower();
    QSlider* ampSlider = sysAmp();
    QLabel* minLabel = minPowerLabel();
    QLabel* ampLabel = sysAmpLabel();
    EXPECT_EQ(minSlider->width(), 273);
    EXPECT_EQ(minSlider->orientation(), Qt::Horizontal);
    EXPECT_EQ(minSlider->minimum(), 1);
    EXPECT_EQ(minSlider->maximum(), 255);
    EXPECT_EQ(minSlider->value(), 1);
    EXPECT_EQ(ampSlider->minimum(), 6);
    EXPECT_EQ(ampSlider->value(), 6);
    EXPECT_TRUE(minSlider->hasTracking() && ampSlider->hasTracking());
    EXPECT_EQ(minLabel->text(), "MinPower:");
    EXPECT_EQ(ampLabel->text(), "SysAmp:");
    EXPECT_TRUE(minLabel->font().bold() && ampLabel->font().bold());
    // Each label sits on the left of its slider, on the same row.
    EXPECT_LE(minLabel->geometry().right(), minSlider->geometry().left());
    EXPECT_EQ(minLabel->geometry().center().y(), minSlider->geometry().center().y());
    EXPECT_LE(ampLabel->geometry().right(), ampSlider->geometry().left());
    EXPECT_EQ(okButton()->text(), "OK");
    EXPECT_TRUE(dialog().rect().contains(okButton()->geometry()));
}

TEST_F(PowerTuningDialog, SlidersFollowTheModelAndMoveIt) {
    QSlider* minSlider = minPower();
    minSlider->setSliderDown(true);
    minSlider->setSliderPosition(120);  // while the handle is held
    EXPECT_EQ(model().tb_min.value(), 120);
    EXPECT_EQ(minPowerLabel()->text(), "MinPower:  120");
    minSlider->setSliderDown(false);

    // A decode sets the model: the slider and the label follow, shown or hidden.
    model().tb_samp.setValue(300);  // clamped to 255
    EXPECT_EQ(sysAmp()->value(), 255);
    EXPECT_EQ(sysAmpLabel()->text(), "SysAmp:  255");

    QSlider* ampSlider = sysAmp();
    ampSlider->setFocus();
    QTest::keyClick(ampSlider, Qt::Key_Left);
    EXPECT_EQ(model().tb_samp.value(), 254);
    EXPECT_EQ(sysAmpLabel()->text(), "SysAmp:  254");
}

TEST_F(PowerTuningDialog, OkHidesTheDialogAndReopeningShowsTheSameValues) {
    model().showBeside(session->program().window.Form1);
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().pos(), QPoint(200 + 995 + 8, 200));  // right of the main window at 200,200
    model().tb_min.setValue(40);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_FALSE(session->program().window.Form3.visible());
    model().showBeside(session->program().window.Form1);
    EXPECT_EQ(minPower()->value(), 40);
    EXPECT_EQ(minPowerLabel()->text(), "MinPower:  40");
}

TEST_F(PowerTuningDialog, EscapeClosesItAsOkDoesAndItsTitleSaysWhatItIs) {
    model().showBeside(session->program().window.Form1);
    ASSERT_TRUE(dialog().isVisible());
    QApplication::setActiveWindow(&dialog());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
    QTest::keyClick(&dialog(), Qt::Key_Escape);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_FALSE(session->program().window.Form3.visible());
    EXPECT_TRUE(dialog().windowTitle().startsWith("Power tuning"));
    EXPECT_NE(dialog().windowTitle().toStdString(), text::kApplicationTitle);
}

// On the 1920 x 1080 test screen the dialog opens right of the main window (995 x 720) where it
// has room, else left of it, else where it always opened: 50 pixels in from the window's corner.
TEST_F(PowerTuningDialog, OpensBesideTheMainWindowWhereTheScreenHasRoom) {
    WindowModel& main = session->program().window.Form1;
    struct Case {
        QPoint mainAt;
        QPoint dialogAt;
    } cases[] = {
        {{200, 200}, {200 + 995 + 8, 200}},         // right of it
        {{900, 100}, {900 - 8 - 536, 100}},         // no room on the right: left of it
        {{400, 100}, {450, 150}},                   // no room on either side: over it, as before
        {{100, 900}, {100 + 995 + 8, 1080 - 269}},  // right of it, raised onto the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainAt.x());
        main.setPos(c.mainAt.x(), c.mainAt.y());
        ASSERT_EQ(session->mainWindow().pos(), c.mainAt);
        model().showBeside(main);
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(dialog().pos(), c.dialogAt);
        EXPECT_EQ(session->program().window.Form3.left(), c.dialogAt.x());  // the model knows the place
        EXPECT_EQ(session->program().window.Form3.top(), c.dialogAt.y());
        okButton()->click();
        EXPECT_FALSE(dialog().isVisible());
    }
}

}  // namespace
}  // namespace servoprog::app
