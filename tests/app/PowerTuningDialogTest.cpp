// The power tuning dialog TForm3: its sliders and labels follow PowerTuning and move it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "AppTestSupport.h"
#include "app/PowerTuningDialog.h"

namespace servoprog::app {
namespace {

class PowerTuningDialog : public ::testing::Test {
  protected:
    void SetUp() override { session = testing::startSession(); }

    PowerTuning& model() { return session->program().powerTuning; }
    template <class T = QWidget>
    T* w(const char* name) {
        T* found = session->form3().scene()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<Session> session;
};

TEST_F(PowerTuningDialog, LaysOutItsControlsAndShowsTheCaptionsUntilTheFirstChange) {
    auto* tbMin = w<QSlider>("tb_min");
    auto* tbSamp = w<QSlider>("tb_samp");
    auto* label1 = w<QLabel>("vglblLabel1");
    auto* label2 = w<QLabel>("vglblLabel2");
    EXPECT_EQ(tbMin->width(), 273);
    EXPECT_EQ(tbMin->orientation(), Qt::Horizontal);
    EXPECT_EQ(tbMin->minimum(), 1);
    EXPECT_EQ(tbMin->maximum(), 255);
    EXPECT_EQ(tbMin->value(), 1);
    EXPECT_EQ(tbSamp->minimum(), 6);
    EXPECT_EQ(tbSamp->value(), 6);
    EXPECT_TRUE(tbMin->hasTracking() && tbSamp->hasTracking());
    EXPECT_EQ(label1->text(), "MinPower:");
    EXPECT_EQ(label2->text(), "SysAmp:");
    EXPECT_TRUE(label1->font().bold() && label2->font().bold());
    // Each label sits on the left of its slider, on the same row.
    EXPECT_LE(label1->geometry().right(), tbMin->geometry().left());
    EXPECT_EQ(label1->geometry().center().y(), tbMin->geometry().center().y());
    EXPECT_LE(label2->geometry().right(), tbSamp->geometry().left());
    EXPECT_EQ(w<QPushButton>("vgcrnrbtnCornerButton1")->text(), "OK");
    EXPECT_TRUE(session->form3().rect().contains(w("vgcrnrbtnCornerButton1")->geometry()));
}

TEST_F(PowerTuningDialog, SlidersFollowTheModelAndMoveIt) {
    auto* tbMin = w<QSlider>("tb_min");
    tbMin->setSliderDown(true);
    tbMin->setSliderPosition(120);  // while the handle is held
    EXPECT_EQ(model().tb_min.value(), 120);
    EXPECT_EQ(w<QLabel>("vglblLabel1")->text(), "MinPower:  120");
    tbMin->setSliderDown(false);

    // A decode sets the model: the slider and the label follow, shown or hidden.
    model().tb_samp.setValue(300);  // clamped to 255
    EXPECT_EQ(w<QSlider>("tb_samp")->value(), 255);
    EXPECT_EQ(w<QLabel>("vglblLabel2")->text(), "SysAmp:  255");

    auto* tbSamp = w<QSlider>("tb_samp");
    tbSamp->setFocus();
    QTest::keyClick(tbSamp, Qt::Key_Left);
    EXPECT_EQ(model().tb_samp.value(), 254);
    EXPECT_EQ(w<QLabel>("vglblLabel2")->text(), "SysAmp:  254");
}

TEST_F(PowerTuningDialog, OkHidesTheDialogAndReopeningShowsTheSameValues) {
    model().showBeside(session->program().window.Form1);
    ASSERT_TRUE(session->form3().isVisible());
    EXPECT_EQ(session->form3().pos(), QPoint(250, 250));
    model().tb_min.setValue(40);
    QTest::mouseClick(w("vgcrnrbtnCornerButton1"), Qt::LeftButton);
    EXPECT_FALSE(session->form3().isVisible());
    EXPECT_FALSE(session->program().window.Form3.visible());
    model().showBeside(session->program().window.Form1);
    EXPECT_EQ(w<QSlider>("tb_min")->value(), 40);
    EXPECT_EQ(w<QLabel>("vglblLabel1")->text(), "MinPower:  40");
}

}  // namespace
}  // namespace servoprog::app
