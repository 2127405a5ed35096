// The signal generator window's model against the simulated tester card, in virtual time:
// the reports on the wire, what the card was told, and the state of the controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "link/CardCommands.h"
#include "support/ProgramFixture.h"
#include "tester/SignalGenerator.h"

namespace servoprog::testing {
namespace {

using Lines = std::vector<std::string>;

// Drives the signal generator through its own controls, picks modes by their list text, and reads
// the wire as hex text. This keeps failures readable as whole reports.
class SignalGeneratorTest : public ProgramFixture {
  protected:
    // The program with a tester card connected, the wire and the traces cleared.
    void startTester(const std::string& setup = "none,adapter=vrq") {
        // Clearing the wire and the traces after the handshake leaves only what the test itself
        // causes.
        start(setup);
        connect();
        clearWire();
        user.traces.clear();
    }
    SignalGenerator& gen() { return program->signalGenerator; }
    Slider& bar() { return gen().vgtrckbrTrackBar1; }
    // The mode is looked up by its text, and the test fails if no list entry has it. Selection
    // then goes by index, as a user's pick would.
    void selectMode(const std::string& name) {
        const auto& items = gen().vghdcmbtxtbxHudComboTextBox1.items();
        const auto it = std::find(items.begin(), items.end(), name);
        ASSERT_NE(it, items.end()) << name;
        gen().vghdcmbtxtbxHudComboTextBox1.select(static_cast<int>(it - items.begin()));
    }
    // The first n bytes of every report written since the last clearWire().
    Lines sent(int n = 9) {
        Lines out;
        for (const Report& r : wire()) out.push_back(hexPrefix(r, n));
        return out;
    }
    // The program at a width in a mode, with the wire cleared.
    void at(const std::string& mode, int width, const std::string& step = "1us") {
        selectMode(mode);
        bar().setValue(width);
        gen().vghdtxtbxSkip.setText(step);
        clearWire();
    }
    std::vector<std::string> captions() {
        return {gen().vgbMin.caption(), gen().vgbMid.caption(), gen().vgbMax.caption()};
    }
};

// The window is created with no card plugged in. This checks its starting state, where no report
// can be sent.
TEST_F(SignalGeneratorTest, WindowCreationFillsTheModeListAndLeavesTheWidthControlsOff) {
    start("none,card=unplugged");
    auto& g = gen();
    ASSERT_EQ(g.vghdcmbtxtbxHudComboTextBox1.count(), 10);
    EXPECT_EQ(g.vghdcmbtxtbxHudComboTextBox1.items()[7], "FUTABA_UR");
    EXPECT_EQ(g.vghdcmbtxtbxHudComboTextBox1.itemIndex(), 0);
    EXPECT_EQ(user.traces, Lines{"SIGMOD=DISABLE"});  // no card yet: only the trace
    EXPECT_EQ(g.vghdlblHudLabel2.text(), "Disable singal output");
    EXPECT_EQ(g.vghdlblHudLabel1.text(), "Width");
    EXPECT_FALSE(bar().enabled());
    EXPECT_EQ(bar().min(), 500);
    EXPECT_EQ(bar().max(), 2500);
    EXPECT_EQ(bar().value(), 1500);
    EXPECT_EQ(g.vghdtxtbxPPM.text(), "1500us");
    EXPECT_TRUE(g.vghdtxtbxPPM.readOnly());
    EXPECT_EQ(g.vgnmbrbxMin.value(), 500);
    EXPECT_EQ(g.vgnmbrbxMid.value(), 1500);
    EXPECT_EQ(g.vgnmbrbxMax.value(), 2500);
    // The fixed-output buttons show 900/1500/2100 even though the number boxes hold the range
    // 500/1500/2500.
    EXPECT_EQ(captions(), (Lines{"900us", "1500us", "2100us"}));
    for (const Button* b : {&g.vgbMin, &g.vgbMid, &g.vgbMax, &g.vgbSub, &g.vgbAdd, &g.LRStart})
        EXPECT_FALSE(b->enabled()) << b->name();
    EXPECT_EQ(g.vgbSub.caption(), "-");
    EXPECT_EQ(g.vgbAdd.caption(), "+");
    EXPECT_EQ(g.vghdtxtbxSkip.text(), "1us");
    EXPECT_EQ(g.LRStart.caption(), "Start");
    EXPECT_EQ(g.GroupBox5.caption(), "Singnal Output Setup");
    // Timer1 stays off until a slow return starts. The sweep test shows one status request per 50
    // ms interval.
    EXPECT_FALSE(g.Timer1->enabled());
    EXPECT_EQ(g.Timer1->interval(), 50);
    EXPECT_EQ(g.CurrentWidth, 0);
}

TEST_F(SignalGeneratorTest, ModeSelectionSendsExactlyOneModeCommandAndSetsTheControls) {
    // Each case holds the single report the mode choice sends, the period line, the mode's range
    // and centre, the fixed-output captions, and which controls it enables.
    struct Case {
        const char* mode;
        const char* report;  // the one report sent, 9 bytes
        const char* line;    // vghdlblHudLabel2
        int min, centre, max;
        Lines buttons;
        bool widthControls, slowReturn;
    };
    const Case cases[] = {
        {"NORMAL",
         "04 AC 06 4E 20 05 DC 00 00",
         "Period: 20ms Frequency: 50Hz",
         500,
         1500,
         2500,
         {"900us", "1500us", "2100us"},
         true,
         true},
        {"DISABLE",
         "04 AC 06 00 00 00 00 00 00",
         "Disable singal output",
         500,
         1500,
         2500,
         {"900us", "1500us", "2100us"},
         false,
         false},
        {"SANWA_SHR",
         "04 AC 06 0A 28 05 DC 00 00",
         "Period: 2.6ms Frequency: 384Hz",
         900,
         1500,
         2100,
         {"900us", "1500us", "2100us"},
         true,
         true},
        {"FUTABA_UR",
         "04 AC 06 02 58 00 C8 00 00",
         "Period: 0.6ms Frequency: 1666Hz",
         40,
         200,
         360,
         {"40us", "200us", "360us"},
         true,
         false},
        {"FS_SR",
         "04 AC 06 05 14 02 F0 00 00",
         "Period: 1.3ms Frequency: 769Hz",
         450,
         752,
         1052,
         {"450us", "752us", "1052us"},
         true,
         false},
    };
    startTester();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Starting each case from NORMAL at 1700 makes the reset to the new mode's centre visible,
        // even for NORMAL itself.
        selectMode("NORMAL");  // from a known state, with a width of its own
        bar().setValue(1700);
        clearWire();
        user.traces.clear();
        selectMode(c.mode);
        // Only the mode command goes out. The bar moving to the centre does not add a separate
        // width command.
        EXPECT_EQ(sent(), Lines{c.report});
        EXPECT_EQ(user.traces.front(), std::string("SIGMOD=") + c.mode);
        auto& g = gen();
        EXPECT_EQ(g.vghdlblHudLabel2.text(), c.line);
        EXPECT_EQ(bar().min(), c.min);
        EXPECT_EQ(bar().max(), c.max);
        EXPECT_EQ(bar().value(), c.centre);
        EXPECT_EQ(bar().enabled(), c.widthControls);
        EXPECT_EQ(g.vghdtxtbxPPM.text(), std::to_string(c.centre) + "us");
        EXPECT_EQ(g.CurrentWidth, c.centre);
        EXPECT_EQ(g.vgnmbrbxMin.value(), c.min);
        EXPECT_EQ(g.vgnmbrbxMid.value(), c.centre);
        EXPECT_EQ(g.vgnmbrbxMax.value(), c.max);
        EXPECT_EQ(g.vgnmbrbxMax.max(), c.max);
        EXPECT_EQ(captions(), c.buttons);
        for (const Button* b : {&g.vgbMin, &g.vgbMid, &g.vgbMax, &g.vgbSub, &g.vgbAdd})
            EXPECT_EQ(b->enabled(), c.widthControls) << b->name();
        // Slow return is offered for NORMAL and SANWA_SHR but not for FUTABA_UR or FS_SR, which
        // still allow width changes. DISABLE turns everything off.
        EXPECT_EQ(g.LRStart.enabled(), c.slowReturn);
    }
}

TEST_F(SignalGeneratorTest, ChoosingANarrowModeAtAWideWidthSendsOnlyTheModeCommand) {
    startTester();
    at("NORMAL", 2400);
    EXPECT_EQ(card().pulseWidth(), 2400);
    // The width is 2400 when SANWA_SSR is chosen. That mode puts the bar at 300, and the card
    // takes both the period and that width from the mode command alone.
    selectMode("SANWA_SSR");
    EXPECT_EQ(sent(), Lines{"04 AC 06 0A 28 01 2C 00 00"});
    EXPECT_EQ(bar().value(), 300);
    EXPECT_EQ(card().signalPeriod(), 2600);
    EXPECT_EQ(card().pulseWidth(), 300);
    // Selecting the entry that is already selected runs the selection again.
    clearWire();
    selectMode("SANWA_SSR");
    EXPECT_EQ(sent(), Lines{"04 AC 06 0A 28 01 2C 00 00"});
}

// A width is sent only when it changes. Setting 1501 a second time adds nothing, and 1502 to 1510
// add nine, making ten.
TEST_F(SignalGeneratorTest, TheWidthRuleSendsEachNewWholeWidthOnce) {
    startTester();
    at("NORMAL", 1500);
    bar().setValue(1501);
    EXPECT_EQ(sent(), Lines{"04 AB 06 00 00 05 DD 00 00"});
    EXPECT_EQ(gen().vghdtxtbxPPM.text(), "1501us");
    EXPECT_EQ(user.traces.back(), "Bar change to 1501");
    bar().setValue(1501);
    EXPECT_EQ(wire().size(), 1u);
    // A drag: every new whole width is one command, and the card ends at the last.
    for (int w = 1502; w <= 1510; ++w) bar().setValue(w);
    EXPECT_EQ(wire().size(), 10u);
    EXPECT_EQ(card().pulseWidth(), 1510);
    EXPECT_EQ(card().widthCommands(), 10);
    // The track bar keeps its range.
    bar().setValue(9000);
    EXPECT_EQ(bar().value(), 2500);
    EXPECT_EQ(card().pulseWidth(), 2500);
}

TEST_F(SignalGeneratorTest, FixedOutputsStepsAndKeysMoveTheWidthWithinTheRange) {
    // Each case starts from a mode, a width and a step text, applies one action, and expects a
    // final width.
    struct Case {
        const char* mode;
        int from;
        const char* step;
        std::function<void(SignalGenerator&)> act;
        int to;
    };
    // Each key case becomes an action that sends that key to the track bar's key handler.
    auto key = [](TrackBarKey k) { return [k](SignalGenerator& g) { g.vgtrckbrTrackBar1KeyDown(k); }; };
    // Worked cases: 2495+10 is clamped to 2500, and 505-25 is clamped to 500 (a step without "us"
    // is accepted). Min, Mid and Max go to the captioned widths, not to the range ends. Right/Up
    // add the step and Left/Down subtract it. Home/End go to the range ends (45 and 555 in
    // SANWA_SSR). Any other key does nothing, and a negative step turns Add into a decrease.
    const Case cases[] = {
        {"NORMAL", 2495, "10us", [](SignalGenerator& g) { g.vgbAdd.click(); }, 2500},
        {"NORMAL", 1500, "10us", [](SignalGenerator& g) { g.vgbSub.click(); }, 1490},
        {"NORMAL", 505, "25", [](SignalGenerator& g) { g.vgbSub.click(); }, 500},
        {"NORMAL", 1700, "1us", [](SignalGenerator& g) { g.vgbMin.click(); }, 900},
        {"NORMAL", 1700, "1us", [](SignalGenerator& g) { g.vgbMid.click(); }, 1500},
        {"NORMAL", 1700, "1us", [](SignalGenerator& g) { g.vgbMax.click(); }, 2100},
        {"FUTABA_UR", 300, "1us", [](SignalGenerator& g) { g.vgbMin.click(); }, 40},
        {"FUTABA_UR", 100, "1us", [](SignalGenerator& g) { g.vgbMax.click(); }, 360},
        {"FS_SFR", 300, "1us", [](SignalGenerator& g) { g.vgbMid.click(); }, 500},
        {"NORMAL", 1500, "7us", key(TrackBarKey::Right), 1507},
        {"NORMAL", 1500, "7us", key(TrackBarKey::Up), 1507},
        {"NORMAL", 1500, "7us", key(TrackBarKey::Left), 1493},
        {"NORMAL", 1500, "7us", key(TrackBarKey::Down), 1493},
        {"NORMAL", 2498, "7us", key(TrackBarKey::Right), 2500},
        {"SANWA_SSR", 300, "7us", key(TrackBarKey::Home), 45},
        {"SANWA_SSR", 300, "7us", key(TrackBarKey::End), 555},
        {"NORMAL", 1500, "7us", key(TrackBarKey::Other), 1500},
        {"NORMAL", 1500, "-20us", [](SignalGenerator& g) { g.vgbAdd.click(); }, 1480},
    };
    startTester();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " from " + std::to_string(c.from) + " step " + c.step);
        at(c.mode, c.from, c.step);
        c.act(gen());
        EXPECT_EQ(bar().value(), c.to);
        EXPECT_EQ(gen().CurrentWidth, c.to);
        EXPECT_EQ(card().pulseWidth(), c.to);
        // One command is sent when the width moves, and none when the action leaves it where it
        // was.
        EXPECT_EQ(wire().size(), c.to == c.from ? 0u : 1u);
        EXPECT_TRUE(user.errors.empty());
    }
}

TEST_F(SignalGeneratorTest, ACommittedStepTextEndsInOneUs) {
    // The cases expect each "us" found in one pass to be removed and a single "us" appended. For
    // example, "us10usus" becomes "10us". In "1uuss", only the middle "us" goes, leaving "1us",
    // which becomes "1usus". An empty or non-numeric text still gets the suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"10", "10us"},     {"10us", "10us"}, {"us10usus", "10us"},
        {"1uuss", "1usus"}, {"", "us"},       {"abc", "abcus"},
    };
    start("none,card=unplugged");
    for (const auto& [typed, shown] : cases) {
        gen().vghdtxtbxSkip.setText(typed);
        gen().vghdtxtbxSkipChange();
        EXPECT_EQ(gen().vghdtxtbxSkip.text(), shown) << typed;
    }
    // stepFromText accepts surrounding spaces, a trailing "us" and a minus sign, up to the largest
    // int. It rejects empty or unit-only text, decimals, trailing junk, a lone sign, and anything
    // past the int range.
    EXPECT_EQ(stepFromText("1usus"), 1);
    EXPECT_EQ(stepFromText(" 25 us"), 25);
    EXPECT_EQ(stepFromText("-3"), -3);
    EXPECT_EQ(stepFromText("2147483647"), 2147483647);
    for (const char* bad : {"", "us", "abc", "1.5", "12x", "+", "2147483648", "99999999999999999999"})
        EXPECT_EQ(stepFromText(bad), std::nullopt) << bad;
}

TEST_F(SignalGeneratorTest, AStepTextThatIsNoNumberShowsAnErrorAndChangesNothing) {
    startTester();
    // Each of the four step-using actions is tried with text that is not a number.
    for (const char* text : {"", "us", "ten", "1.5us"}) {
        SCOPED_TRACE(text);
        at("NORMAL", 1600, text);
        user.errors.clear();
        gen().vgbAdd.click();
        gen().vgbSub.click();
        gen().vgtrckbrTrackBar1KeyDown(TrackBarKey::Right);
        gen().LRStart.click();
        // Each of the four actions raises one error box, and the width, the wire, Start and the
        // sweep all stay untouched.
        EXPECT_EQ(user.errors.size(), 4u);
        EXPECT_EQ(bar().value(), 1600);
        EXPECT_TRUE(wire().empty());
        EXPECT_TRUE(gen().LRStart.enabled());
        EXPECT_FALSE(gen().sweepRunning());
    }
    // The message quotes the text without its "us" suffix.
    EXPECT_EQ(user.errors.back(), "Error: '1.5' is not a valid integer value.");
}

TEST_F(SignalGeneratorTest, SlowReturnSendsBothEndsWithinTheRange) {
    struct Case {
        int width;
        const char* step;
        int upper, lower;
    };
    // Ends are the width plus and minus the step, each clamped to the range. For example, 520
    // gives 620 and 420→500. A step of 3000 gives 4500→2500 and -1500→500. A negative step swaps
    // which end is higher, so -200 gives 1300 and 1700.
    const Case cases[] = {
        {1500, "100us", 1600, 1400}, {520, "100us", 620, 500},     {2450, "100us", 2500, 2350},
        {1500, "3000", 2500, 500},   {1500, "-200us", 1300, 1700}, {1500, "-5000", 500, 2500},
    };
    startTester();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " step " + c.step);
        at("NORMAL", c.width, c.step);
        gen().LRStart.click();
        ASSERT_EQ(wire().size(), 1u);
        const auto& s = card().lastSlowReturn();
        EXPECT_EQ(s.upper, c.upper);
        EXPECT_EQ(s.present, c.width);
        EXPECT_EQ(s.lower, c.lower);
        // Letting the sweep finish keeps it from running into the next case.
        run(5000);  // to its end
        EXPECT_FALSE(gen().sweepRunning());
    }
}

TEST_F(SignalGeneratorTest, SlowReturnRunsOnTheCardAndTheWindowFollowsItsProgress) {
    startTester();
    at("NORMAL", 1500, "100us");
    // The poll is resumed so the test can check that starting the sweep stops it.
    program->poll.resume();
    gen().LRStart.click();
    EXPECT_EQ(sent(18), Lines{"04 AD 0F C8 96 C8 06 40 05 DC 05 78 00 00 00 00 00 00"});
    EXPECT_FALSE(gen().LRStart.enabled());
    EXPECT_TRUE(gen().Timer1->enabled());
    EXPECT_FALSE(program->poll.running());

    // The card sweeps 1500 -> 1600 -> 1400 -> 1500 at 1 us per ms: 400 ms, one status per 50 ms.
    Lines shown;
    // The watcher records each new caption, which turns the sweep's progress into a list that can
    // be compared.
    const int id = gen().LRStart.watch([&] {
        if (shown.empty() || shown.back() != gen().LRStart.caption())
            shown.push_back(gen().LRStart.caption());
    });
    clearWire();
    run(1000);
    gen().LRStart.unwatch(id);
    // The sweep takes 400 ms. Seven status reads show widths, and the eighth, after the sweep
    // ends, puts "Start" back.
    EXPECT_EQ(shown,
              (Lines{"1550 us", "1600 us", "1550 us", "1500 us", "1450 us", "1400 us", "1450 us", "Start"}));
    // The eight status requests are the only reports on the wire after the start.
    EXPECT_EQ(sent(18), Lines(8, "04 AE 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(gen().LRStart.caption(), "Start");
    EXPECT_TRUE(gen().LRStart.enabled());
    EXPECT_FALSE(gen().Timer1->enabled());
    EXPECT_FALSE(program->poll.running());  // the poll stays off
    EXPECT_EQ(card().outputWidth(), 1500);
}

TEST_F(SignalGeneratorTest, TheStatusWidthIsShownHighByteFirst) {
    startTester();
    at("NORMAL", 1500, "200us");
    // At 0.8 us per ms, 150 ms moves the width 120 us, so the caption shows 1500+120=1620.
    card().setSweepRate(0.8);  // 120 us in the first 150 ms
    gen().LRStart.click();
    run(150);
    EXPECT_EQ(gen().LRStart.caption(), "1620 us");
    // The caption's 1620 comes from the last two bytes of the read report, taken high byte first.
    EXPECT_EQ(hexPrefix(program->channel.InReport, 8), "04 01 00 00 00 01 06 54");
}

TEST_F(SignalGeneratorTest, AFailedStatusReadEndsTheSweepDisplay) {
    const sim::Fault::Kind faults[] = {sim::Fault::Kind::NoReply, sim::Fault::Kind::Refused,
                                       sim::Fault::Kind::ErrorCode};
    startTester();
    // Whatever kind of failure hits the first status read, the window should return to its idle
    // state at once.
    for (const auto kind : faults) {
        SCOPED_TRACE(sim::faultKindName(kind));
        at("NORMAL", 1500, "100us");
        // The start is the next exchange, the first status request the one after it.
        card().addFault({kind, card().exchangeCount() + 2, false, 5});
        gen().LRStart.click();
        run(60);
        // Two reports are on the wire: the start, and the status request that failed.
        EXPECT_EQ(wire().size(), 2u);
        EXPECT_EQ(gen().LRStart.caption(), "Start");
        EXPECT_TRUE(gen().LRStart.enabled());
        EXPECT_FALSE(gen().Timer1->enabled());
        card().clearFaults();
        // With the faults cleared, the card's own sweep is left to end before the next case
        // starts.
        run(2000);  // the card's sweep ends on its own
    }
}

TEST_F(SignalGeneratorTest, AModeChosenDuringTheSweepDecidesWhetherStartComesBack) {
    startTester();
    at("NORMAL", 1500, "100us");
    gen().LRStart.click();
    run(60);
    // FUTABA_UR has no slow return, so after the sweep ends Start stays disabled, and the width is
    // the mode's centre of 200.
    selectMode("FUTABA_UR");  // the card follows the mode; its sweep ends
    run(100);
    EXPECT_FALSE(gen().sweepRunning());
    EXPECT_EQ(gen().LRStart.caption(), "Start");
    EXPECT_FALSE(gen().LRStart.enabled());
    EXPECT_EQ(card().pulseWidth(), 200);
}

TEST_F(SignalGeneratorTest, WithACardThatIsNoTesterOnlyTheTraceChanges) {
    // Both adapters connect but are not tester cards. Mode choices only write the trace, and the
    // controls stay as they were when the window was created.
    for (const char* setup : {"none,adapter=stm32", "none,adapter=plain"}) {
        SCOPED_TRACE(setup);
        startTester(setup);
        selectMode("NORMAL");
        EXPECT_EQ(user.traces, Lines{"SIGMOD=NORMAL"});
        EXPECT_TRUE(wire().empty());
        EXPECT_EQ(gen().vghdlblHudLabel2.text(), "Disable singal output");
        EXPECT_FALSE(bar().enabled());
        EXPECT_FALSE(gen().vgbAdd.enabled());
        EXPECT_EQ(gen().CurrentWidth, 0);
        // A width change shows in the window but goes nowhere.
        bar().setValue(1800);
        EXPECT_EQ(gen().vghdtxtbxPPM.text(), "1800us");
        EXPECT_TRUE(wire().empty());
        // The card refuses the tester's commands.
        const std::uint8_t payload[6] = {0x4E, 0x20, 0x05, 0xDC, 0, 0};
        program->channel.SendReport(card::kSetSignalMode, payload, 6);
        std::uint8_t reply[6];
        // Reading a reply to a tester command sent straight through the channel yields zero bytes,
        // and the card counts no mode command.
        EXPECT_EQ(program->channel.ReadReport(reply, 6), 0);
        EXPECT_EQ(card().modeCommands(), 0);
    }
}

// Without a card nothing is sent: a sweep running when the card goes ends, and the controls,
// disabled until a tester card is back, move nothing.
TEST_F(SignalGeneratorTest, WithoutACardNothingIsSent) {
    startTester();
    at("NORMAL", 1500, "100us");
    gen().LRStart.click();
    ASSERT_TRUE(gen().sweepRunning());
    clearWire();
    // The card is unplugged in the middle of a sweep. The following run delivers the disconnect,
    // which ends the sweep.
    simulation->unplugCard();
    run(10);
    ASSERT_FALSE(program->state.AdapterConnected);
    EXPECT_FALSE(gen().sweepRunning());
    EXPECT_EQ(gen().LRStart.caption(), "Start");
    // With the card gone, Add and Start act on nothing. The width stays at 1500, no sweep begins
    // and the wire stays empty.
    gen().vgbAdd.click();
    EXPECT_EQ(bar().value(), 1500);
    gen().LRStart.click();
    run(60);
    EXPECT_FALSE(gen().sweepRunning());
    EXPECT_TRUE(wire().empty());
}

// When the tester card that drove the window goes, the window says so and its controls wait for
// a tester card to come back; they come back as the selected mode has them, with nothing sent.
TEST_F(SignalGeneratorTest, AGoneTesterCardIsShownAndItsControlsWaitForItsReturn) {
    startTester();
    selectMode("NORMAL");
    EXPECT_FALSE(gen().cardNotice.visible());
    simulation->unplugCard();
    run(50);
    EXPECT_TRUE(gen().cardNotice.visible());
    EXPECT_EQ(gen().cardNotice.text(), "The tester card is gone: plug it in again to drive a servo.");
    for (const Control* c : std::initializer_list<const Control*>{
             &gen().vghdcmbtxtbxHudComboTextBox1, &bar(), &gen().vgbMin, &gen().vgbMid, &gen().vgbMax,
             &gen().vgbSub, &gen().vgbAdd, &gen().LRStart})
        EXPECT_FALSE(c->enabled()) << c->name();

    // After the card comes back, the controls return as NORMAL has them, and no report goes out.
    simulation->plugCard();
    connect();
    clearWire();
    run(10);
    EXPECT_FALSE(gen().cardNotice.visible());
    for (const Control* c : std::initializer_list<const Control*>{
             &gen().vghdcmbtxtbxHudComboTextBox1, &bar(), &gen().vgbMin, &gen().vgbAdd, &gen().LRStart})
        EXPECT_TRUE(c->enabled()) << c->name();
    EXPECT_TRUE(wire().empty());
}

// A window shown for another card (the maintenance keyword) never was a tester card's: no notice.
TEST_F(SignalGeneratorTest, AWindowThatNeverHadATesterCardShowsNoNotice) {
    start("none,adapter=stm32");
    connect();
    // This window was never driven by a tester card. Losing the card shows no notice and leaves
    // the mode list enabled.
    simulation->unplugCard();
    run(50);
    EXPECT_FALSE(gen().cardNotice.visible());
    EXPECT_TRUE(gen().vghdcmbtxtbxHudComboTextBox1.enabled());
}

}  // namespace
}  // namespace servoprog::testing
