// The write's preview and its read-back check, against the simulated servos in virtual time.

#include <gtest/gtest.h>

#include <algorithm>

#include "params/WriteCheck.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using servoprog::testing::hexPrefix;
using servoprog::testing::ProgramFixture;

namespace {

class WritePreviewTest : public ProgramFixture {
  protected:
    void ready(const std::string& setup) {
        startWithServoShown(setup);
        clearWire();
    }
    bool wroteAnything() {
        return std::any_of(wire().begin(), wire().end(), [](const Report& r) { return r[1] == 0xCB; });
    }
    sim::FamilyServo& servo() { return *simulation->servo(); }
};

TEST_F(WritePreviewTest, APreviewSendsNothingAndRecordsWhatTheWriteThenSends) {
    for (const char* setup : {"pavo", "orin", "quill", "rune"}) {
        SCOPED_TRACE(setup);
        ready(setup);
        int backups = 0;
        program->parameters.beforeWrite = [&backups](const std::uint8_t*, std::size_t) { ++backups; };
        const bool rune = std::string(setup) == "rune";
        if (rune)
            program->editor.rztr3.setPosition(150);
        else
            program->editor.vgtrckbrPWM.setValue(150);
        const auto before = servo().memory();
        program->state.ParamBlock.fill(0x5A);
        ASSERT_TRUE(program->parameters.PreviewWrite().ok());
        EXPECT_FALSE(wroteAnything());
        EXPECT_EQ(backups, 0);
        EXPECT_EQ(servo().memory(), before);
        // A later Save still writes what ParamBlock held.
        EXPECT_EQ(program->state.ParamBlock[0], 0x5A);
        EXPECT_EQ(program->state.ParamBlock[94], 0x5A);
        const auto preview = program->parameters.lastWrite();
        // The PWM power alone: a time left as decoded goes back as the byte it came from.
        std::vector<std::string> lines;
        for (const auto& c : changesOfWrite(program->state.CurrentFamily, preview, false))
            lines.push_back(changeLine(c));
        EXPECT_EQ(lines, std::vector<std::string>{"PWM Power: 78.4 % -> 58.8 %"});

        run(400);
        ASSERT_TRUE(program->parameters.WriteParameters().ok());
        EXPECT_EQ(backups, 1);
        EXPECT_EQ(program->parameters.lastWrite().sent, preview.sent);
        EXPECT_TRUE(verifyWrite(program->context, program->state.CurrentFamily, preview, false).ok());
    }
}

TEST_F(WritePreviewTest, AServoThatIgnoresWritesFailsTheCheckWithTheSettingNamed) {
    ready("pavo,writes=ignored");
    program->editor.vgtrckbrNeutral.setValue(7);
    ASSERT_TRUE(program->parameters.WriteParameters().ok());  // the servo acknowledged it
    clearWire();
    const WriteCheck check =
        verifyWrite(program->context, ServoFamily::Pavo, program->parameters.lastWrite(), false);
    // One block read, as the write's own first step reads it: two chunks at address 0.
    ASSERT_EQ(wire().size(), 2u);
    EXPECT_EQ(hexPrefix(wire()[0], 5), "04 CD 00 00 3B");
    EXPECT_FALSE(check.ok());
    ASSERT_EQ(check.settings.size(), 1u);
    EXPECT_EQ(changeLine(check.settings[0]), "Servo Neutral: 7 -> 0");  // written -> read back

    // A read-back that fails is a failed check, not a pass.
    card().addFault({sim::Fault::Kind::NoReply, card().exchangeCount() + 1});
    const WriteCheck unread =
        verifyWrite(program->context, ServoFamily::Pavo, program->parameters.lastWrite(), false);
    EXPECT_FALSE(unread.readBack);
    EXPECT_FALSE(unread.ok());
}

}  // namespace
