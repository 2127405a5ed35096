// The signal generator window on Qt's offscreen platform: its widgets follow the model, and
// the user's clicks, drags, keys and typing reach the model (and through it the card).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/EditorWidgets.h"
#include "app/SignalGeneratorWindow.h"
#include "support/ProgramFixture.h"

namespace servoprog::testing {
namespace {

// Each test gets a fresh signal generator window over a simulated tester card, and the tests check
// three things: the layout, widgets following changes made in the model, and user input reaching
// the model and the card. SetUp brings the program up and connects before it builds a TForm4 bound
// to the program's Form4 state and its signal generator model. TearDown destroys that window
// first. The helpers find the window's children by object name, and the tests drive the model
// either directly through gen() or through the widgets with Qt signals and QTest events.
class SignalGeneratorWindowTest : public ProgramFixture {
  protected:
    void SetUp() override {
        start("none,adapter=vrq");
        connect();
        clearWire();
        // The window is built but not shown, and only the layout test shows it, because only that
        // test needs real geometry.
        window = std::make_unique<app::TForm4>(program->window.Form4, program->signalGenerator);
    }
    // The window goes before the fixture tears down the program it is bound to.
    void TearDown() override { window.reset(); }
    // Lets the style sheet's sizes reach the layouts.
    void settle() {
        // The loop runs several passes because handling one batch of events can post more, such as
        // layout requests after a style change.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    template <class T = QWidget>
    T* child(const std::string& name) {
        T* w = window->findChild<T*>(QString::fromStdString(name));
        // This is EXPECT, not ASSERT: a missing widget is reported under its name, the test goes
        // on, and the caller gets null back.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    SignalGenerator& gen() { return program->signalGenerator; }
    // This selects in the model rather than the combo box, so checks made after it show that the
    // widgets follow the model.
    void selectMode(int index) { gen().vghdcmbtxtbxHudComboTextBox1.select(index); }

    // The window's controls by what they are for the user.
    QComboBox* modeList() { return child<QComboBox>("vghdcmbtxtbxHudComboTextBox1"); }
    QLabel* periodLabel() { return child<QLabel>("vghdlblHudLabel2"); }
    QLabel* widthCaption() { return child<QLabel>("vghdlblHudLabel1"); }
    QSlider* widthSlider() { return child<QSlider>("vgtrckbrTrackBar1"); }
    QLineEdit* widthText() { return child<QLineEdit>("vghdtxtbxPPM"); }
    app::NumberSpinBox* maxWidthBox() { return child<app::NumberSpinBox>("vgnmbrbxMax"); }
    QPushButton* minButton() { return child<QPushButton>("vgbMin"); }
    QPushButton* midButton() { return child<QPushButton>("vgbMid"); }
    QPushButton* maxButton() { return child<QPushButton>("vgbMax"); }
    QPushButton* minusStepButton() { return child<QPushButton>("vgbSub"); }
    QPushButton* plusStepButton() { return child<QPushButton>("vgbAdd"); }
    QLineEdit* stepEdit() { return child<QLineEdit>("vghdtxtbxSkip"); }
    QPushButton* slowReturnButton() { return child<QPushButton>("LRStart"); }
    QString text(QWidget* w) {
        if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        // Only buttons, labels and line edits are handled, because for any other widget this cast
        // yields null.
        return qobject_cast<QLineEdit*>(w)->text();
    }

    std::unique_ptr<app::TForm4> window;
};

TEST_F(SignalGeneratorWindowTest, FiveGroupBoxesStackedFromTheTopAndNothingClipped) {
    ASSERT_TRUE(program->window.Form4.visible());  // the tester card showed it
    window->show();
    settle();
    EXPECT_EQ(window->size(), QSize(384, 720));  // docked: the main window's height
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::black));
    const std::pair<const char*, const char*> boxes[] = {{"GroupBox5", "Singnal Output Setup"},
                                                         {"GroupBox1", "Fixed Output"},
                                                         {"GroupBox2", "Stepping"},
                                                         {"GroupBox4", "Slow Return"},
                                                         {"GroupBox6", "Signal Test"}};
    // Each box must start at or below the previous box's last row, which keeps the boxes in the
    // listed order from top to bottom.
    int below = 0;
    for (const auto& [name, title] : boxes) {
        auto* box = child<QGroupBox>(name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), title);
        EXPECT_EQ(box->width(), 337) << name;
        EXPECT_GE(box->y(), below) << name;
        below = box->geometry().bottom();
    }
    EXPECT_LE(below, 720);
    // The longest period line and every caption fit their widgets.
    selectMode(5);  // SANWA_SXR
    settle();
    for (QWidget* w :
         std::initializer_list<QWidget*>{periodLabel(), widthCaption(), minButton(), midButton(), maxButton(),
                                         minusStepButton(), plusStepButton(), slowReturnButton()}) {
        const std::string name = w->objectName().toStdString();
        // The widget must be at least as wide as its text drawn in the widget's own font, and
        // padding is not counted.
        EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text(w))) << name;
        // mapTo gives the widget's origin in window coordinates, so a widget that fits its parent
        // but hangs past the window's edge still fails.
        EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()))) << name;
    }
}

TEST_F(SignalGeneratorWindowTest, WidgetsFollowTheModel) {
    selectMode(7);  // FUTABA_UR
    QSlider* slider = widthSlider();
    EXPECT_EQ(modeList()->currentIndex(), 7);
    EXPECT_EQ(modeList()->count(), 10);
    EXPECT_EQ(periodLabel()->text(), "Period: 0.6ms Frequency: 1666Hz");
    EXPECT_TRUE(slider->isEnabled());
    // In mode 7 the range is 40 to 360 us and the start is its midpoint: (40 + 360) / 2 = 200.
    EXPECT_EQ(slider->minimum(), 40);
    EXPECT_EQ(slider->maximum(), 360);
    EXPECT_EQ(slider->value(), 200);
    EXPECT_EQ(widthText()->text(), "200us");
    EXPECT_TRUE(widthText()->isReadOnly());
    EXPECT_EQ(minButton()->text(), "40us");
    EXPECT_EQ(maxButton()->text(), "360us");
    EXPECT_FALSE(slowReturnButton()->isEnabled());
    EXPECT_EQ(maxWidthBox()->value(), 360);

    // The sweep starts from NORMAL's 1500 us.
    selectMode(1);  // NORMAL, and a sweep
    gen().vghdtxtbxSkip.setText("100us");
    EXPECT_EQ(stepEdit()->text(), "100us");
    gen().LRStart.click();
    run(50);
    // While the sweep runs, the button shows the current width, which here is 1500 plus half of
    // the 100 us step, giving 1550, and the button is disabled.
    EXPECT_EQ(slowReturnButton()->text(), "1550 us");
    EXPECT_FALSE(slowReturnButton()->isEnabled());
    run(1000);
    // Once the sweep ends, the button's caption and enabled state come back.
    EXPECT_EQ(slowReturnButton()->text(), "Start");
    EXPECT_TRUE(slowReturnButton()->isEnabled());
}

TEST_F(SignalGeneratorWindowTest, TheUsersChoicesReachTheModelAndTheCard) {
    QComboBox* modes = modeList();
    emit modes->activated(1);  // NORMAL
    EXPECT_EQ(gen().vghdcmbtxtbxHudComboTextBox1.itemIndex(), 1);
    // This is NORMAL's 20 ms period, expressed in microseconds.
    EXPECT_EQ(card().signalPeriod(), 20000);
    emit modes->activated(1);  // the same entry again: the mode command again
    // The count includes the first activation, so re-picking the current entry is not swallowed.
    EXPECT_EQ(card().modeCommands(), 2);

    // Dragging with tracking: every new width goes to the card as it happens.
    QSlider* slider = widthSlider();
    // A held-down slider with tracking emits valueChanged on each setValue, so the card sees all
    // three widths.
    slider->setSliderDown(true);
    for (int w : {1510, 1520, 1530}) {
        slider->setValue(w);
        EXPECT_EQ(card().pulseWidth(), w);
    }
    slider->setSliderDown(false);
    // Releasing the slider adds no fourth width command.
    EXPECT_EQ(card().widthCommands(), 3);
    EXPECT_EQ(widthText()->text(), "1530us");

    // Typing a step and pressing Enter commits it; the keys on the track bar step by it.
    QLineEdit* step = stepEdit();
    step->selectAll();
    QTest::keyClicks(step, "25");
    // Before Enter, the model holds the raw typed text.
    EXPECT_EQ(gen().vghdtxtbxSkip.text(), "25");
    QTest::keyClick(step, Qt::Key_Return);
    // Enter commits the step and appends the unit.
    EXPECT_EQ(step->text(), "25us");
    QTest::keyClick(slider, Qt::Key_Right);
    // Right steps by the committed 25 us: 1530 + 25 = 1555.
    EXPECT_EQ(card().pulseWidth(), 1555);
    QTest::keyClick(slider, Qt::Key_Down);
    QTest::keyClick(slider, Qt::Key_Down);
    // Two Down presses step down twice: 1555 − 2 × 25 = 1505.
    EXPECT_EQ(card().pulseWidth(), 1505);
    QTest::keyClick(slider, Qt::Key_End);
    // End jumps to NORMAL's top of 2500.
    EXPECT_EQ(slider->value(), 2500);

    QTest::mouseClick(minButton(), Qt::LeftButton);
    EXPECT_EQ(card().pulseWidth(), 900);
    QTest::mouseClick(plusStepButton(), Qt::LeftButton);
    // From NORMAL's minimum of 900, one step gives 900 + 25 = 925.
    EXPECT_EQ(slider->value(), 925);
    QTest::mouseClick(slowReturnButton(), Qt::LeftButton);
    // The slow return spans one step either side of 925, so the upper bound is 950 and the lower
    // bound is 900.
    EXPECT_EQ(card().lastSlowReturn().upper, 950);
    EXPECT_EQ(card().lastSlowReturn().lower, 900);
}

}  // namespace
}  // namespace servoprog::testing

int main(int argc, char** argv) {
    // Test discovery runs this program at build time, with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is read when QApplication is constructed, so the variable must be set before
    // this line, and the widgets in every test need this application.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
