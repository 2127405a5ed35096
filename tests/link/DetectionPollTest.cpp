// The detection poll: probe choice and timing, family recognition, plug-in and removal.

#include <gtest/gtest.h>

#include "params/ParamCodecs.h"
#include "params/ServoIdentity.h"
#include "sim/SimServos.h"
#include "sim/SimSetup.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServo.h"

using namespace servoprog;
using servoprog::testing::answerWith;
using servoprog::testing::ProgramFixture;
using servoprog::testing::ScriptedServo;

namespace {

using Lines = std::vector<std::string>;

class DetectionPollTest : public ProgramFixture {
  protected:
    // Length bytes of the probes written to the card, in order.
    std::vector<int> probeLengths() {
        // Probe reports carry command 0x8A; byte 4 holds their length.
        std::vector<int> out;
        for (const auto& r : wire())
            if (r[1] == 0x8A) out.push_back(r[4]);
        return out;
    }
    // Clock times at which the scripted servo answered a probe.
    std::vector<double> probeTimes;
    // A servo that answers every probe with `answer` and refuses everything else.
    std::shared_ptr<ScriptedServo> scripted(const Report& answer) {
        auto s = std::make_shared<ScriptedServo>();
        // Every probe gets `answer`; any other command gets makeAnswer(0, 0), which the tests
        // treat as a refusal.
        s->respond = [this, answer](const Report& r) -> std::optional<Report> {
            if (r[1] == 0x8A) {
                probeTimes.push_back(clock.nowMs());
                return answer;
            }
            return sim::makeAnswer(0, 0);
        };
        card().insertServo(s);
        return s;
    }
};

TEST_F(DetectionPollTest, ProbesAlternateWhileNoServoAndKeepAlternatingAcrossAttach) {
    start("none");
    connect();
    clearWire();
    run(600);
    // With no servo, probes of length 4 and 254 take turns every 150 ms: four in 600 ms.
    EXPECT_EQ(probeLengths(), (std::vector<int>{4, 254, 4, 254}));
    const Report& first = card().written().front();
    EXPECT_EQ(servoprog::testing::hexPrefix(first, 8), "04 8A 00 00 04 00 00 00");
    // Attaching again does not restart the alternation.
    simulation->unplugCard();
    run(10);
    simulation->plugCard();
    connect();
    clearWire();
    run(310);
    EXPECT_EQ(probeLengths(), (std::vector<int>{4, 254}));
}

TEST_F(DetectionPollTest, ATickWhoseElapsedMillisecondsAreBelowFiftyDoesNotProbe) {
    start("none");
    connect();
    // With the timer paused, each tick below is called by hand after setting LastPollTime and
    // advancing the clock.
    program->poll.pause();
    struct Case {
        double elapsed;
        bool probes;
    } cases[] = {{1020, false}, {150, true},   {1030, false}, {200, true},
                 {1200, true},  {2049, false}, {49, false}};
    for (const auto& c : cases) {
        clearWire();
        program->state.LastPollTime = clock.nowMs();
        clock.advance(c.elapsed);
        program->poll.tmr1Timer();
        EXPECT_EQ(probeLengths().size(), c.probes ? 1u : 0u) << c.elapsed;
        // Every tick moves LastPollTime to now, whether it probed or not.
        EXPECT_DOUBLE_EQ(program->state.LastPollTime, clock.nowMs());
    }
}

TEST_F(DetectionPollTest, AnswersDecideFamilyAndPage) {
    struct Case {
        std::initializer_list<std::uint8_t> answer;  // from byte 5
        std::uint8_t ack, err;
        ServoFamily family;
        int page;
    } cases[] = {
        {{0x03, 0x1A, 0x01, 0x03}, 1, 0, ServoFamily::Pavo, 1},
        {{0x33, 0x1A, 0x01, 0x03}, 1, 0, ServoFamily::Quill, 1},
        {{0x04, 0x1A, 0x01, 0x03}, 1, 0, ServoFamily::Rune, 4},
        {{0x03, 0x1A, 0x02, 0x03}, 1, 0, ServoFamily::None, 1},   // byte 7 must be 1
        {{0x02, 0x1A, 0x01, 0x03}, 1, 0, ServoFamily::None, 1},   // a Vexo is not recognised here
        {{0x04, 0x1A, 0x01, 0x03}, 1, 3, ServoFamily::Quill, 4},  // error answer: nothing changes
    };
    for (const auto& c : cases) {
        start("none");
        connect();
        // Starting from Quill on page 4 shows what each answer changes: a known family sets its
        // own page, an unrecognised answer sets family None and page 1, an error answer changes
        // neither.
        program->state.CurrentFamily = ServoFamily::Quill;
        program->window.cxpgcntrl1.setActivePage(4);
        scripted(answerWith(c.ack, c.err, c.answer));
        run(160);  // one standard probe
        EXPECT_EQ(program->state.CurrentFamily, c.family) << int(*c.answer.begin());
        EXPECT_EQ(program->window.cxpgcntrl1.activePage(), c.page) << int(*c.answer.begin());
        // A servo counts as present only for a known family in an answer without error.
        EXPECT_EQ(program->state.ServoPresent, c.family != ServoFamily::None && c.err == 0);
    }
}

TEST_F(DetectionPollTest, OrinIsRecognisedOnlyInAnswerToTheLegacyProbe) {
    start("none");
    connect();
    scripted(answerWith(1, 0, {0xA5, 0x01, 0x00, 0x00}));
    // 160 ms covers one length-4 probe; the next probe, at length 254, comes 150 ms later.
    run(160);  // standard probe: 0xA5 is no family then
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::None);
    run(150);  // legacy probe
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Orin);
    EXPECT_EQ(logLines().back(), "Servo plug-in!");  // the identity reads are refused here
    clearWire();
    run(450);
    // Once an Orin is found, every probe stays at length 254: three in 450 ms.
    EXPECT_EQ(probeLengths(), (std::vector<int>{254, 254, 254}));  // kept for the Orin
}

TEST_F(DetectionPollTest, PavoPlugInShowsIdentityAndDecodesItsBlock) {
    // Each '*' in the name is shown as a space; the date and version text come from the setup
    // string.
    start("pavo,name=A*B*,date=2020-05-01,version=1A0103");
    connect();
    clearWire();
    run(160);
    EXPECT_EQ(logLines(), (Lines{"Info:USB Servo Program Card V2.1u", "Adapter plug-in!", "Servo plug-in!"}));
    const auto& w = program->window;
    EXPECT_EQ(w.cxlblServoName.text(), "Servo Name: A B ");
    EXPECT_EQ(program->state.ServoName, "A B ");
    EXPECT_EQ(w.cxlblManuf.text(), "Manufacture: 2020/5/1");
    EXPECT_EQ(w.cxlblFirm.text(), "Firmware: V1A0103");
    EXPECT_TRUE(program->state.ProducedSinceMay2020);
    // The update control depends on the production date; the default control is off after any
    // decode.
    EXPECT_TRUE(upfEnabled());       // made after May 2020
    EXPECT_FALSE(defaultEnabled());  // off after any decode
    EXPECT_EQ(program->editor.rztrAngle.position(), 100);
    // The block read: 70 ms after the probe, 59 + 36 bytes at address 0, each after 25 ms.
    const auto& written = card().written();
    ASSERT_EQ(written.size(), 3u);
    // 0x3B is 59 bytes at address 0, and the next read takes 0x24, 36 bytes, at address 0x3B, so
    // 95 bytes in all.
    EXPECT_EQ(servoprog::testing::hexPrefix(written[1], 5), "04 CD 00 00 3B");
    EXPECT_EQ(servoprog::testing::hexPrefix(written[2], 5), "04 CD 00 3B 24");
}

TEST_F(DetectionPollTest, QuillIsPolledEvery1200msUntilRemoved) {
    struct Case {
        std::string limits;
        bool enabled;
    } cases[] = {{"5", true}, {"6", true}, {"4", false}, {"7", false}};
    for (const auto& c : cases) {
        start("quill,limits=" + c.limits);
        connect();
        run(160);
        EXPECT_EQ(program->editor.cxSpinEditTemp.enabled(), c.enabled) << c.limits;
        EXPECT_EQ(program->editor.cxSpinEditCurr.enabled(), c.enabled) << c.limits;
        EXPECT_EQ(program->poll.intervalMs(), 1200);
    }
    clearWire();
    probeTimes.clear();
    run(2400);
    // At the 1200 ms interval, 2400 ms holds two probes, both of length 4.
    EXPECT_EQ(probeLengths(), (std::vector<int>{4, 4}));
    simulation->removeServo();
    run(1200);
    EXPECT_EQ(logLines().back(), "Servo remove!");
    // Removal puts the poll back to 150 ms and clears the captions and spins.
    EXPECT_EQ(program->poll.intervalMs(), 150);
    EXPECT_EQ(program->window.cxlblServoName.text(), "Servo Name: ");
    EXPECT_EQ(program->window.cxlblFirm.text(), "Firmware: ");
    EXPECT_FALSE(program->editor.cxSpinEditTemp.enabled());
}

TEST_F(DetectionPollTest, OrinLegacyPlugInReadsIdentityAtItsOwnAddress) {
    start("orin,name=OR*1,date=2021-03-05,version=000209");
    connect();
    // 320 ms covers a length-4 probe and then the length-254 probe that recognises the Orin.
    run(320);
    const auto& w = program->window;
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Orin);
    EXPECT_EQ(w.cxlblServoName.text(), "Servo Name: OR 1");
    EXPECT_EQ(w.cxlblManuf.text(), "Manufacture: 2021/3/5");
    EXPECT_EQ(w.cxlblFirm.text(), "Firmware: V0209");
    std::vector<std::string> reads;
    for (const auto& r : wire())
        if (r[1] == 0xCD) reads.push_back(servoprog::testing::hexPrefix(r, 5));
    // 0x0D is 13 bytes read at 55 AA, and 0x16 is 22 bytes at 55 A7.
    EXPECT_EQ(reads, (std::vector<std::string>{"04 CD 55 AA 0D", "04 CD 55 A7 16"}));
    // The angle slider is at 200 for the Orin, against 100 for the Pavo.
    EXPECT_EQ(program->editor.rztrAngle.position(), 200);
}

TEST_F(DetectionPollTest, OrinAnswerWithAStandardVersionByteLogsPlugInAndNothingElse) {
    start("none");
    connect();
    scripted(answerWith(1, 0, {0xA5, 0x07, 0x01, 0x00}));
    // The second answer byte 0x07 still gives an Orin, but no identity is shown.
    run(310);
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Orin);
    EXPECT_EQ(logLines().back(), "Servo plug-in!");
    EXPECT_EQ(program->window.cxlblServoName.text(), "Servo Name: ");
}

TEST_F(DetectionPollTest, RunePlugInUsesPageFourCaptions) {
    start("rune,name=RN,date=2022-12-31");
    connect();
    run(160);
    const auto& w = program->window;
    EXPECT_EQ(w.cxpgcntrl1.activePage(), 4);
    // A Rune's identity goes to the page-four labels, and the main name label stays empty.
    EXPECT_EQ(w.cxlbl5.text(), "Servo Name: RN");
    EXPECT_EQ(w.cxlbl6.text(), "Manufacture: 2022/12/31");
    EXPECT_EQ(w.cxlbl7.text(), "Firmware: V1A0103");
    EXPECT_EQ(w.cxlblServoName.text(), "Servo Name: ");
    // For the Rune the flag stays false even with a 2022 date.
    EXPECT_FALSE(program->state.ProducedSinceMay2020);
    EXPECT_FALSE(defaultEnabled());
}

TEST_F(DetectionPollTest, AFailedProbeLeavesThePollBusyUntilALaterCycleCompletes) {
    start("pavo");
    connect();
    run(400);  // plugged in and settled
    const int next = card().exchangeCount() + 1;
    // The next exchange gets no reply, so the probe after it fails.
    card().addFault({sim::Fault::Kind::NoReply, next});
    run(150);
    EXPECT_TRUE(program->state.PollBusy);
    program->parameters.ReadParameters();
    // A read started while the poll is still busy gives the connection error.
    EXPECT_EQ(logLines().back(), "Error 01:Please check connect of module!");
    run(1200);
    // A later full cycle clears the busy flag.
    EXPECT_FALSE(program->state.PollBusy);
}

TEST(ServoIdentity, NamesDatesAndVersions) {
    const std::uint8_t star[8] = {0x41, 0x2A, 0x42, 0x2A, 0, 0, 0, 0};
    // Each '*' becomes a space, and the name ends at the first zero byte, so "XYZW" after it is
    // dropped; eight non-zero bytes are kept whole.
    EXPECT_EQ(servoNameFrom(star), "A B ");
    const std::uint8_t full[8] = {'M', '*', '9', 0, 'X', 'Y', 'Z', 'W'};
    EXPECT_EQ(servoNameFrom(full), "M 9");
    const std::uint8_t eight[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(servoNameFrom(eight), "12345678");
    const PackedDate d = unpackOrinDate(0x2A, 0x65);
    EXPECT_EQ(formatProductionDate(d.year, d.month, d.day), "2021/3/5");
    EXPECT_EQ(formatProbeVersion(0x1A, 0x01, 0x03), "V1A0103");
    EXPECT_EQ(formatOrinVersion(2, 9), "V0209");
    // Each part is printed as two digits: 12, and 345 % 256 = 89, give "V1289".
    EXPECT_EQ(formatOrinVersion(12, 345 % 256), "V1289");
}

TEST(ServoIdentity, ProductionDateCutOffAndImpossibleDates) {
    struct Case {
        int y, m, d;
        bool since;
    } cases[] = {{2020, 4, 30, false}, {2020, 5, 1, true},   {2019, 12, 31, false}, {2021, 1, 1, true},
                 {2021, 0, 5, false},  {2021, 13, 5, false}, {2021, 2, 29, false},  {2024, 2, 29, true},
                 {2021, 4, 31, false}, {2021, 6, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(producedSinceMay2020(c.y, c.m, c.d), c.since) << c.y << "/" << c.m << "/" << c.d;
}

}  // namespace

namespace {

// A servo swapped for one of another family between two polls is reported as removed and the new
// one as plugged in: the first one's name and captions never stand for the second.
TEST_F(DetectionPollTest, AServoSwappedBetweenTwoPollsIsRemovedAndTheNewOnePluggedIn) {
    start("rune");
    connect();
    // runUntil advances the virtual clock until the condition holds, for at most 2000 ms.
    ASSERT_TRUE(clock.runUntil([this] { return program->state.ServoName == "RUNE-R4"; }, 2000));
    sim::SimSetup pavo;
    std::string error;
    ASSERT_TRUE(sim::parseSimSetup("pavo", pavo, error)) << error;
    // Marks where the log stands, so only lines logged after the swap are compared.
    const std::size_t from = logged.size();
    simulation->insertServo(sim::makeServo(pavo));  // replaces the Rune at once
    ASSERT_TRUE(clock.runUntil([this] { return program->state.ServoName == "PAVO-S1"; }, 2000));
    EXPECT_EQ(Lines(logged.begin() + static_cast<std::ptrdiff_t>(from), logged.end()),
              (Lines{"Servo remove!", "Servo plug-in!"}));
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Pavo);
    // The Rune's page-four caption is cleared once the Pavo arrives.
    EXPECT_EQ(program->window.cxlbl5.text(), "Servo Name: ");  // the Rune's page-four caption
    EXPECT_EQ(program->window.cxlblServoName.text(), "Servo Name: PAVO-S1");
}

}  // namespace

namespace {

// The pages say whose values they show when those are not the present servo's, and keep them.
TEST_F(DetectionPollTest, ThePagesSayWhoseValuesTheyShowOnceTheirServoHasGone) {
    start("pavo");
    connect();
    ASSERT_TRUE(clock.runUntil([this] { return program->state.ServoName == "PAVO-S1"; }, 2000));
    const Label& notice = program->editor.valuesNotice;
    EXPECT_FALSE(notice.visible());
    // The value shown before removal, so the test can check that removal keeps it.
    const double travel = program->editor.vgtrckbrAngle.value();

    simulation->removeServo();
    run(400);
    EXPECT_TRUE(notice.visible());
    // Removal keeps the values and shows a notice naming the servo they were read from.
    EXPECT_EQ(notice.text(), "These settings were read from PAVO-S1, which is no longer in the card.");
    EXPECT_EQ(program->editor.vgtrckbrAngle.value(), travel);  // the values stay

    sim::SimSetup vexo;
    std::string error;
    ASSERT_TRUE(sim::parseSimSetup("vexo", vexo, error)) << error;
    simulation->insertServo(sim::makeServo(vexo));
    run(400);
    // The read succeeds but the Vexo has no settings, so the notice changes text and still names
    // the Pavo.
    ASSERT_TRUE(program->parameters.ReadParameters().ok());
    EXPECT_TRUE(notice.visible());
    EXPECT_EQ(notice.text(), "The servo in the card has no settings to show. These were read from PAVO-S1.");

    // A block from elsewhere (a file, a keyword) is what the user asked to see.
    std::vector<std::uint8_t> block(kParamBlockSize, 0);
    // Decoding a block given directly, here all zeros, hides the notice.
    ASSERT_TRUE(decodeForFamily(program->editor, ServoFamily::Pavo, block.data(), block.size()));
    EXPECT_FALSE(notice.visible());

    // The card unplugged with a servo that was shown, and a servo plugged in again.
    sim::SimSetup pavo;
    ASSERT_TRUE(sim::parseSimSetup("pavo", pavo, error)) << error;
    simulation->insertServo(sim::makeServo(pavo));
    run(400);
    ASSERT_TRUE(clock.runUntil([this] { return program->state.ServoName == "PAVO-S1"; }, 2000));
    // Once the same servo is read again, the notice is hidden.
    EXPECT_FALSE(notice.visible());
    simulation->unplugCard();
    run(50);
    // Unplugging the card while a servo is shown brings the notice back.
    EXPECT_TRUE(notice.visible());
    simulation->plugCard();
    connect();
    ASSERT_TRUE(clock.runUntil([this] { return program->state.ServoName == "PAVO-S1"; }, 2000));
    // Plugging the card back in and reading the same servo again hides it.
    EXPECT_FALSE(notice.visible());
}

}  // namespace
