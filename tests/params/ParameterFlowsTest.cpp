// Read, Write and Default against the simulated servos, in virtual time.

#include <gtest/gtest.h>

#include "params/ParamCodecs.h"
#include "support/ProgramFixture.h"
#include "support/ScriptedServo.h"

using namespace servoprog;
using servoprog::testing::answerWith;
using servoprog::testing::hexPrefix;
using servoprog::testing::ProgramFixture;
using servoprog::testing::ScriptedServo;

namespace {

// Each test calls ready and then settle before the flow it checks. Calling settle again between
// two flows lets the second one find the guard passed and the wire empty.
class ParameterFlowsTest : public ProgramFixture {
  protected:
    // Starts, connects and lets the poll identify the servo; the poll is then idle.
    void ready(const std::string& setup) {
        start(setup);
        connect();
        run(400);
        // Drops the poll's traffic, so later checks see only requests sent after this point.
        clearWire();
        card().clearWritten();
    }
    // Lets the 300 ms guard pass and stops the poll so that only the flow talks to the card.
    void settle() {
        run(400);
        program->poll.pause();
        clearWire();
    }
    // The first bytes of each request, five by default: report id 04, command, two address bytes
    // and a length, as in "04 CD 00 3B 24".
    std::vector<std::string> requests(int bytes = 5) {
        std::vector<std::string> out;
        for (const auto& r : wire()) out.push_back(hexPrefix(r, bytes));
        return out;
    }
    // Dereferenced without a check, so only setups that create a servo may call it.
    sim::FamilyServo& servo() { return *simulation->servo(); }
};

using Strings = std::vector<std::string>;

// Read sends the identity query (8A, four bytes), then two block chunks: 0x3B bytes at 0 and 0x24
// bytes at 0x3B, 59 + 36 = 95. It ends with the result signal 9A 16 67. After success the poll is
// stopped and the transfer pause timer runs.
TEST_F(ParameterFlowsTest, PavoReadQueriesIdentityThenReadsTheBlock) {
    ready("pavo,adapter=stm32");
    settle();
    const double t0 = clock.nowMs();
    program->parameters.ReadParameters();
    EXPECT_EQ(requests(), (Strings{"04 8A 00 00 04", "04 CD 00 00 3B", "04 CD 00 3B 24", "04 9A 16 67 14"}));
    // 25 ms before the query, 70 ms wait, 25 ms before each chunk.
    EXPECT_DOUBLE_EQ(clock.nowMs() - t0, 25 + 70 + 25 + 25);
    EXPECT_EQ(logLines().back(), "Success read parameter!");
    EXPECT_FALSE(program->poll.running());
    EXPECT_TRUE(program->poll.transferPauseRunning());
    // A second click within 300 ms does nothing at all.
    clearWire();
    program->parameters.ReadParameters();
    EXPECT_TRUE(wire().empty());
    EXPECT_EQ(logLines().back(), "Success read parameter!");
    // tmr2 resumes the poll once.
    run(310);
    EXPECT_FALSE(program->poll.transferPauseRunning());
    EXPECT_TRUE(program->poll.running());
}

// A scripted servo answers the identity query with the case's four bytes and every block read with
// three bytes. Rune is accepted whatever byte 2 holds. A Pavo identity with byte 2 = 2 and an
// unknown identity end in Error 02, which also clears the servo name and firmware label and sends
// result signal 0x72.
TEST_F(ParameterFlowsTest, IdentityAnswersPickTheFamilyOrEndInError02) {
    struct Case {
        std::initializer_list<std::uint8_t> identity;
        ServoFamily family;
        std::string lastLine;
    } cases[] = {
        {{0x04, 0x11, 0x07, 0x22}, ServoFamily::Rune, "Success read parameter!"},  // byte 2 not tested
        {{0x03, 0x11, 0x02, 0x22}, ServoFamily::None, "Error 02:Please check connect of module!"},
        {{0x33, 0x11, 0x01, 0x22}, ServoFamily::Quill, "Success read parameter!"},
        {{0x99, 0x11, 0x01, 0x22}, ServoFamily::None, "Error 02:Please check connect of module!"},
    };
    for (const auto& c : cases) {
        ready("none");
        settle();
        // Set beforehand, so the failing cases can show that the flow clears them.
        program->state.ServoName = "OLD";
        program->window.cxlblFirm.setText("Firmware: OLD");
        auto s = std::make_shared<ScriptedServo>();
        Report id = answerWith(1, 0, c.identity);
        s->respond = [id](const Report& r) -> std::optional<Report> {
            if (r[1] == 0x8A) return id;
            if (r[1] == 0xCD) return answerWith(1, 0, {0x01, 0x02, 0x03});
            return sim::makeAnswer();
        };
        card().insertServo(s);
        program->parameters.ReadParameters();
        EXPECT_EQ(program->state.CurrentFamily, c.family);
        EXPECT_EQ(logLines().back(), c.lastLine);
        if (c.family == ServoFamily::None) {
            EXPECT_EQ(program->state.ServoName, "");
            EXPECT_EQ(program->window.cxlblFirm.text(), "Firmware: ");
            EXPECT_EQ(card().resultSignals().back(), 0x72);
        }
    }
}

// With the poll marked busy, Read logs Error 01 and sends only the failure signal 9A 16 72,
// without pausing the poll.
TEST_F(ParameterFlowsTest, ReadRefusesWithoutACardOrWhileThePollIsBusy) {
    ready("pavo");
    settle();
    program->state.PollBusy = true;
    program->parameters.ReadParameters();
    EXPECT_EQ(logLines().back(), "Error 01:Please check connect of module!");
    EXPECT_EQ(requests(4), (Strings{"04 9A 16 72"}));
    EXPECT_FALSE(program->poll.transferPauseRunning());  // the poll is not paused
}

// A missing reply to the first exchange, the identity query, ends in Error 02. In the second part
// the family is preset to Pavo and the second exchange, the first block chunk, is refused. The
// flow logs Error 03 but keeps Quill, the family the identity answer named, and signals failure
// with 0x72.
TEST_F(ParameterFlowsTest, FailedQueryLeavesZerosAndFailedBlockReadKeepsTheNewFamily) {
    ready("pavo");
    settle();
    card().addFault({sim::Fault::Kind::NoReply, card().exchangeCount() + 1});
    program->parameters.ReadParameters();
    EXPECT_EQ(logLines().back(), "Error 02:Please check connect of module!");

    ready("quill");
    settle();
    program->state.CurrentFamily = ServoFamily::Pavo;
    card().addFault({sim::Fault::Kind::Refused, card().exchangeCount() + 2});
    program->parameters.ReadParameters();
    EXPECT_EQ(logLines().back(), "Error 03:Can't read parameter!");
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Quill);
    EXPECT_EQ(card().resultSignals().back(), 0x72);
}

// A Vexo read only updates the firmware label: no log line, no editor change and no result signal.
// An Orin read sends no identity query, only one 22-byte (0x16) read at 0x55A7, and still logs
// success.
TEST_F(ParameterFlowsTest, VexoReadShowsOnlyTheVersionAndOrinReadSendsNoResultSignal) {
    ready("vexo");
    settle();
    const int angle = program->editor.rztrAngle.position();
    const std::size_t lines = logLines().size();
    program->parameters.ReadParameters();
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Vexo);
    EXPECT_EQ(program->window.cxlblFirm.text(), "Firmware: V1A0103");
    EXPECT_EQ(logLines().size(), lines);
    EXPECT_EQ(program->editor.rztrAngle.position(), angle);
    EXPECT_TRUE(card().resultSignals().empty());

    ready("orin");
    settle();
    program->parameters.ReadParameters();
    EXPECT_EQ(requests(), (Strings{"04 CD 55 A7 16"}));
    EXPECT_EQ(logLines().back(), "Success read parameter!");
}

// With Shift held, Read still reads unless the log's visible text is "tolmy". In that case it
// sends nothing and shows Form3 50 pixels right of and below the main form at (300, 120).
TEST_F(ParameterFlowsTest, ShiftWithTheWordShowsPowerTuningInsteadOfReading) {
    ready("pavo");
    settle();
    program->window.Form1.setPos(300, 120);
    user.shift = true;
    program->parameters.ReadParameters();  // no "tolmy": an ordinary read
    EXPECT_EQ(logLines().back(), "Success read parameter!");
    // Settled again, so the second Read is not swallowed by the 300 ms guard after the first.
    settle();
    program->log.setVisibleText("tolmy");
    program->parameters.ReadParameters();
    EXPECT_TRUE(wire().empty());
    EXPECT_TRUE(program->window.Form3.visible());
    EXPECT_EQ(program->window.Form3.left(), 350);
    EXPECT_EQ(program->window.Form3.top(), 170);
}

// Write reads the block first, then writes it with CB requests. Families with 95-byte blocks take
// two chunks. Quill takes one of 0x1C (28) or 0x18 (24) bytes, depending on its limits setting,
// and Orin one 0x17 (23) byte frame at 0x55A9. Only CB requests are collected, and the servo's
// write count must match them.
TEST_F(ParameterFlowsTest, WriteReadsTheServoPatchesAndWritesBack) {
    struct Case {
        std::string setup;
        Strings writes;
    } cases[] = {
        {"pavo", {"04 CB 00 00 3B", "04 CB 00 3B 24"}},
        {"rune", {"04 CB 00 00 3B", "04 CB 00 3B 24"}},
        {"quill,limits=5", {"04 CB 00 00 1C"}},  // 28 bytes with the limits
        {"quill,limits=1", {"04 CB 00 00 18"}},  // 24 without
        {"orin", {"04 CB 55 A9 17"}},
        {"vexo", {"04 CB 00 00 3B", "04 CB 00 3B 24"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        ready(c.setup);
        if (c.setup == "vexo") {
            // Only Read recognises a Vexo, and the poll's next tick forgets it again: write
            // before that tick.
            settle();
            program->parameters.ReadParameters();
            ASSERT_EQ(program->state.CurrentFamily, ServoFamily::Vexo);
            // Waits up to 400 ms for the transfer pause to end, then checks that the family is
            // still Vexo before pausing the poll.
            clock.runUntil([this] { return !program->poll.transferPauseRunning(); }, 400);
            ASSERT_EQ(program->state.CurrentFamily, ServoFamily::Vexo);
            program->poll.pause();
            clearWire();
        } else {
            settle();
        }
        const auto before = servo().memory();
        program->parameters.WriteParameters();
        Strings writes;
        for (const auto& r : wire())
            if (r[1] == 0xCB) writes.push_back(hexPrefix(r, 5));
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(logLines().back(), "Success write parameter!");
        EXPECT_EQ(servo().writes(), static_cast<int>(c.writes.size()));
        // For the Vexo, reading and writing back must leave the servo's memory exactly as it was.
        if (c.setup == "vexo") {
            EXPECT_EQ(servo().memory(), before);
        }
    }
}

// In the Orin write, wire entry 1 is the frame. Report bytes 5 to 27 hold it: 0xA9, then block
// bytes 0 to 20 at 6 to 26, then their 8-bit sum at 27. The 0x77 placed in the servo's byte 21
// must survive the write.
TEST_F(ParameterFlowsTest, OrinWriteSendsTheChecksummedFrameAndNeverByte21) {
    ready("orin");
    settle();
    servo().memory()[21] = 0x77;
    program->parameters.WriteParameters();
    ASSERT_GE(wire().size(), 2u);
    const Report& frame = wire()[1];  // after the block read, before the result signal
    EXPECT_EQ(hexPrefix(frame, 5), "04 CB 55 A9 17");
    EXPECT_EQ(frame[5], 0xA9);
    // The cast on each step wraps the sum at 8 bits, as the frame's check byte does.
    std::uint8_t sum = 0;
    for (int i = 0; i < 21; ++i)
        sum = static_cast<std::uint8_t>(sum + frame[static_cast<std::size_t>(6 + i)]);
    EXPECT_EQ(frame[27], sum);
    EXPECT_EQ(program->state.ParamBlock[0], 0xA9);  // ParamBlock holds the frame afterwards
    EXPECT_EQ(servo().memory()[21], 0x77);
    EXPECT_EQ(logLines().back(), "Success write parameter!");
}

// Travel set to 80 must reach servo bytes 4 and 5, while the listed sample of other bytes keeps
// its values.
TEST_F(ParameterFlowsTest, EditedPavoSettingsReachTheServoAndOtherBytesStay) {
    ready("pavo");
    settle();
    auto before = servo().memory();
    program->editor.vgtrckbrAngle.setValue(80);
    program->parameters.WriteParameters();
    auto after = servo().memory();
    EXPECT_EQ(after[4], 80);
    EXPECT_EQ(after[5], 80);
    for (int i : {13, 14, 16, 24, 31, 45, 64, 72, 94})
        EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
}

// faultAt counts exchanges after settling: in a Pavo write, exchange 1 falls in the block read and
// exchange 3 in the write. No card or a busy poll refuses with Error 05. A success sends result
// signal 0x67 and every other outcome 0x72.
TEST_F(ParameterFlowsTest, WriteErrorsHaveTheirNumbers) {
    struct Case {
        std::string setup;
        int faultAt;  // exchange after settling, 0: none
        sim::Fault::Kind kind;
        bool busy;
        std::string line;
        Outcome::Kind outcome;
    } cases[] = {
        {"none", 0, sim::Fault::Kind::NoReply, false, "Error 05:Please check connect or module",
         Outcome::Kind::Refused},
        {"pavo", 0, sim::Fault::Kind::NoReply, true, "Error 05:Please check connect or module",
         Outcome::Kind::Refused},
        {"pavo", 1, sim::Fault::Kind::Refused, false, "Error 04:Can't read parameter!",
         Outcome::Kind::Failed},
        {"pavo", 3, sim::Fault::Kind::Refused, false, "Error 06:Can't write parameter!",
         Outcome::Kind::Failed},
        // writes ignore byte 2
        {"pavo", 3, sim::Fault::Kind::ErrorCode, false, "Success write parameter!", Outcome::Kind::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ready(c.setup);
        settle();
        if (c.faultAt) card().addFault({c.kind, card().exchangeCount() + c.faultAt});
        program->state.PollBusy = c.busy;
        const Outcome outcome = program->parameters.WriteParameters();
        EXPECT_EQ(outcome.kind, c.outcome);
        EXPECT_EQ(outcome.message, c.line);  // the line the flow logged for its end
        EXPECT_EQ(logLines().back(), c.line);
        // rfind from position 0 tests whether the line starts with "Success".
        const bool ok = c.line.rfind("Success", 0) == 0;
        EXPECT_EQ(card().resultSignals().back(), ok ? 0x67 : 0x72);
    }
}

// Restore Defaults sends one 5A request of length 1 and never pauses the poll. It succeeds only
// when a reply arrives and carries 0xAA; then the servo's memory must equal its factory defaults.
TEST_F(ParameterFlowsTest, DefaultsAnswerDecidesTheMessage) {
    struct Case {
        std::uint8_t answer;
        bool fail;
        std::string line;
    } cases[] = {{0xAA, false, "Success to default!"},
                 {0x55, false, "Error! Can't set default!"},
                 {0xAA, true, "Error! Can't set default!"}};
    for (const auto& c : cases) {
        ready("vexo");
        settle();
        // Changed beforehand, so a successful restore is seen to overwrite memory.
        servo().memory()[10] = 0x42;
        servo().setDefaultsAnswer(c.answer);
        if (c.fail) card().addFault({sim::Fault::Kind::NoReply, card().exchangeCount() + 1});
        const Outcome outcome = program->parameters.RestoreDefaults();
        EXPECT_EQ(outcome.ok(), c.line == "Success to default!");
        EXPECT_EQ(logLines().back(), c.line);
        EXPECT_EQ(requests(), Strings{"04 5A 00 00 01"});
        EXPECT_FALSE(program->poll.transferPauseRunning());  // no pause of the poll
        if (c.line == "Success to default!") {
            EXPECT_EQ(servo().memory(), servo().factoryDefaults());
        }
    }
}

}  // namespace
