// The simulator's control window: its choices become simulator settings, its buttons act on the
// simulation, and the program sees the card and the servo come and go.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "app/LogMemo.h"
#include "app/MainWindow.h"
#include "app/SimulatorChoice.h"
#include "app/SimulatorWindow.h"

namespace servoprog::app {
namespace {

// Parses a simulator setting string, failing the test with the parser's message on bad text; the
// result is returned either way.
sim::SimSetup parse(const std::string& text) {
    sim::SimSetup s;
    std::string error;
    EXPECT_TRUE(sim::parseSimSetup(text, s, error)) << error;
    return s;
}

TEST(SimulatorChoice, BecomesTheSettingOfTheServoToInsert) {
    const sim::SimSetup base = parse("pavo,adapter=vrq,latency=2,bootver=V2.0");
    // The window's choice, and the name and Quill limits byte the setting should get from it.
    struct Case {
        ServoChoice choice;
        std::optional<std::string> name;
        std::optional<std::uint8_t> limits;
    };
    // An empty name leaves the name unset, a name over eight characters is cut to eight, a Quill
    // gets limits 5 with limits and 1 without, and another family gets no limits value.
    const Case cases[] = {
        {{ServoFamily::Quill, "Q-7", 2020, 4, 30, true}, "Q-7", 5},
        {{ServoFamily::Quill, "", 2020, 5, 1, false}, std::nullopt, 1},
        {{ServoFamily::Orin, "TOOLONGNAME", 2019, 1, 2, true}, "TOOLONGN", std::nullopt},
    };
    for (const Case& c : cases) {
        // servoSetup starts from the base setting and overwrites only the servo's fields, as the
        // checks below show.
        const sim::SimSetup s = servoSetup(base, c.choice);
        EXPECT_EQ(s.family, c.choice.family);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.quillLimits, c.limits);
        EXPECT_EQ(s.year, c.choice.year);
        EXPECT_EQ(s.month, c.choice.month);
        EXPECT_EQ(s.day, c.choice.day);
        // The card and boot-loader settings stay.
        EXPECT_EQ(s.adapter, sim::CardKind::Vrq);
        EXPECT_EQ(s.latencyMs, 2);
        EXPECT_EQ(s.bootVersion, "V2.0");
    }
    // What the servo then reports: a Quill without limits has a first version byte 0x1.
    auto servo = sim::makeServo(servoSetup(base, cases[1].choice));
    ASSERT_TRUE(servo);
    EXPECT_EQ(servo->identity().version >> 20, 1u);
    // With no name set, the servo reports its family's own name.
    EXPECT_EQ(servo->identity().name, "QUILL-Q3");

    // The reverse mapping: limits=1 reads back as a Quill without limits, a bare "quill" as one
    // with limits, and an Orin with no date gets year 2019.
    const ServoChoice start = initialChoice(parse("quill,name=AB,date=2019-02-03,limits=1"));
    EXPECT_EQ(start.family, ServoFamily::Quill);
    EXPECT_EQ(start.name, "AB");
    // The date is packed as yyyymmdd for one check: 2019*10000 + 2*100 + 3 = 20190203.
    EXPECT_EQ(start.year * 10000 + start.month * 100 + start.day, 20190203);
    EXPECT_FALSE(start.quillLimits);
    EXPECT_TRUE(initialChoice(parse("quill")).quillLimits);
    EXPECT_EQ(initialChoice(parse("orin")).year, 2019);
}

class SimulatorWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The card starts unplugged, so plugging is the first action, while the setting's Pavo is
        // already in the slot.
        session = testing::startSession("pavo,card=unplugged");
        window = session->simulatorWindow();
        ASSERT_NE(window, nullptr);
    }
    template <class T = QWidget>
    T* w(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool logShows(const char* line) {
        // Compares whole lines of the main window's log, so a line that only contains the text
        // does not count.
        return session->mainWindow().memo()->toPlainText().split('\n').contains(QString::fromLatin1(line));
    }

    std::unique_ptr<Session> session;
    SimulatorWindow* window = nullptr;
};

TEST_F(SimulatorWindowTest, PlugsTheCardAndSwapsTheServoAsAPersonWould) {
    sim::Simulation& simulation = *session->simulation();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Simulator");
    EXPECT_TRUE(w("plugCard")->isEnabled());
    EXPECT_FALSE(w("unplugCard")->isEnabled());
    EXPECT_FALSE(w("insertServo")->isEnabled());  // the setting's Pavo is in the slot

    QTest::mouseClick(w("plugCard"), Qt::LeftButton);
    EXPECT_TRUE(simulation.card().present());
    EXPECT_FALSE(w("plugCard")->isEnabled());
    // The log lines come through the program's handling after the click returns, so they are
    // waited for rather than checked at once.
    ASSERT_TRUE(testing::waitFor([&] { return logShows("Adapter plug-in!"); }));
    ASSERT_TRUE(testing::waitFor([&] { return logShows("Servo plug-in!"); }));

    // The simulation drops the servo during the click; the slot label follows at once and the log
    // line later.
    QTest::mouseClick(w("removeServo"), Qt::LeftButton);
    EXPECT_EQ(simulation.servo(), nullptr);
    EXPECT_EQ(w<QLabel>("slotStatus")->text(), "The slot is empty");
    ASSERT_TRUE(testing::waitFor([&] { return logShows("Servo remove!"); }));

    // A Quill without limits, with its own name and date.
    window->setChoice({ServoFamily::Quill, "Q-TEST", 2020, 4, 30, false});
    QTest::mouseClick(w("insertServo"), Qt::LeftButton);
    ASSERT_NE(simulation.servo(), nullptr);
    EXPECT_EQ(simulation.servo()->family(), ServoFamily::Quill);
    EXPECT_EQ(simulation.servo()->identity().name, "Q-TEST");
    EXPECT_EQ(simulation.servo()->identity().year, 2020);
    // With the slot filled again, inserting is disabled.
    EXPECT_FALSE(w("insertServo")->isEnabled());
    Programmer& program = session->program();
    // Waits until the program has read the new servo and shows its name.
    ASSERT_TRUE(
        testing::waitFor([&] { return program.window.cxlblServoName.text() == "Servo Name: Q-TEST"; }));
    EXPECT_EQ(program.state.CurrentFamily, ServoFamily::Quill);
    EXPECT_FALSE(program.editor.cxSpinEditTemp.enabled());  // no limits reported

    QTest::mouseClick(w("unplugCard"), Qt::LeftButton);
    EXPECT_FALSE(simulation.card().present());
    ASSERT_TRUE(testing::waitFor([&] { return logShows("Adapter remove!"); }));
}

TEST_F(SimulatorWindowTest, ChoosingAFamilyBringsItsNameAndDate) {
    auto* family = w<QComboBox>("family");
    family->setFocus();
    QTest::keyClick(family, Qt::Key_Up);  // pavo -> orin
    EXPECT_EQ(window->choice().family, ServoFamily::Orin);
    EXPECT_EQ(w<QLineEdit>("name")->placeholderText(), "ORIN-209");
    EXPECT_EQ(w<QDateEdit>("date")->date(), QDate(2019, 3, 5));
    EXPECT_FALSE(w("limits")->isEnabled());  // only a Quill has limits to choose
    QTest::keyClick(family, Qt::Key_Up);     // none: nothing to insert
    EXPECT_EQ(window->choice().family, ServoFamily::None);
    // The slot must be empty for the insert button to become enabled below.
    session->simulation()->removeServo();
    // The list runs none, orin, pavo, quill, so three steps down from none reach quill.
    QTest::keyClick(family, Qt::Key_Down);
    QTest::keyClick(family, Qt::Key_Down);
    QTest::keyClick(family, Qt::Key_Down);  // quill
    EXPECT_TRUE(w("limits")->isEnabled());
    EXPECT_TRUE(w("insertServo")->isEnabled());
}

TEST_F(SimulatorWindowTest, StandsBesideTheMainWindowWhereTheScreenHasRoom) {
    // Positions are taken within the screen's available area, so the room checks match what
    // placeBeside sees.
    const QRect screen = window->screen()->availableGeometry();
    QWidget main;
    // Placed 400 pixels in from the screen's left edge, leaving room for the window on the left.
    main.setGeometry(screen.left() + 400, screen.top() + 40, 200, 100);
    window->placeBeside(main);
    // The window ends at or before the main window's left edge and shares its top.
    EXPECT_LE(window->frameGeometry().right(), main.frameGeometry().left());
    EXPECT_EQ(window->y(), main.y());

    main.move(screen.left(), screen.top() + 10);  // no room on the left: below it
    window->placeBeside(main);
    EXPECT_GE(window->y(), main.frameGeometry().bottom());
    // Below the main window, the two frames do not overlap.
    EXPECT_FALSE(window->frameGeometry().intersects(main.frameGeometry()));
}

}  // namespace
}  // namespace servoprog::app
