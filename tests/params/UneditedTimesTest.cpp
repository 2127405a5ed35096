// Protection times that the user has not touched go back to the servo as the bytes they came
// from. The Pavo and Quill time rules lose some bytes on a decode and encode (10.5 s, byte 103 on
// a Pavo, comes back as 102), so without this every Read and Write of an unchanged editor would
// lower those times a step. Values the user sets still encode by the rule.

#include <array>

#include "EditorFixture.h"
#include "params/Conversions.h"
#include "params/ParamCodecs.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;

namespace {

// Where each family keeps its three protection times, and what makes its decoder show them.
struct FamilyTimes {
    ServoFamily family;
    TimeRule rule;
    std::size_t size;
    std::array<int, 3> at;  // level 1, 2, 3 time
    int flagsAt;            // a flags byte to set, or -1
    std::uint8_t flags;
};

const FamilyTimes kFamilies[] = {
    {ServoFamily::Pavo, TimeRule::Pavo, kPavoBlockSize, {54, 56, 58}, 37, 0x80},  // protection on
    {ServoFamily::Quill, TimeRule::Quill, kQuillBlockSize, {15, 16, 17}, -1, 0},
    {ServoFamily::Orin, TimeRule::Orin, kOrinBlockSize, {13, 15, 17}, -1, 0},
};

class UneditedTimesTest : public EditorTest {
  protected:
    // A block of the family whose three times are `t1`, `t2`, `t3`.
    static Block block(const FamilyTimes& f, std::uint8_t t1, std::uint8_t t2, std::uint8_t t3) {
        Block b(f.size, 0);
        if (f.flagsAt >= 0) b[static_cast<std::size_t>(f.flagsAt)] = f.flags;
        b[0] = 100;  // a SysAmp / pulse byte that is no time
        const std::uint8_t times[] = {t1, t2, t3};
        for (int i = 0; i < 3; ++i) b[static_cast<std::size_t>(f.at[static_cast<std::size_t>(i)])] = times[i];
        return b;
    }
    void decode(const FamilyTimes& f, const Block& b) {
        family(f.family);
        ASSERT_TRUE(decodeForFamily(editor, f.family, b.data(), b.size()));
    }
    std::array<int, 3> encodedTimes(const FamilyTimes& f, Block b) {
        family(f.family);
        EXPECT_TRUE(encodeForFamily(editor, f.family, b.data(), b.size()));
        std::array<int, 3> out{};
        for (int i = 0; i < 3; ++i)
            out[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(f.at[static_cast<std::size_t>(i)])];
        return out;
    }
};

// Every byte, in each of the three places, also those above the edits' maximum (a Pavo's 251..255
// and a Quill's 234..255 show the maximum): an unedited encode writes it back.
TEST_F(UneditedTimesTest, EveryByteOfEveryTimeRuleComesBackUnedited) {
    for (const FamilyTimes& f : kFamilies) {
        SCOPED_TRACE(familyName(f.family));
        for (int v = 0; v < 256; ++v) {
            const auto t1 = static_cast<std::uint8_t>(v), t2 = static_cast<std::uint8_t>(v + 85),
                       t3 = static_cast<std::uint8_t>(v + 170);
            const Block b = block(f, t1, t2, t3);
            decode(f, b);
            EXPECT_EQ(encodedTimes(f, b), (std::array<int, 3>{t1, t2, t3})) << "byte " << v;
            // The same again after a second decode of what was written: nothing drifts.
            decode(f, b);
            EXPECT_EQ(encodedTimes(f, b), (std::array<int, 3>{t1, t2, t3})) << "byte " << v;
        }
    }
}

// A value set after the decode encodes by the rule; setting the value the decode left (as typing
// the shown text again does) counts as no change.
TEST_F(UneditedTimesTest, ValuesTheUserSetsEncodeByTheRule) {
    const FamilyTimes& pavo = kFamilies[0];
    const FamilyTimes& quill = kFamilies[1];
    struct Case {
        const char* what;
        const FamilyTimes& f;
        std::uint8_t decoded;     // level 1 time byte decoded first
        std::vector<double> set;  // values set on edtL1Time in turn, after the decode
        int expected;             // level 1 time byte encoded
    };
    const Case cases[] = {
        {"Pavo, 1.5 s typed", pavo, 103, {1.5}, 14},
        {"Quill, 1.5 s typed", quill, 7, {1.5}, 19},
        {"Pavo, 10.5 s typed over 10.506 s", pavo, 103, {10.5}, timeToByte(TimeRule::Pavo, 10.5)},
        {"Pavo, the decoded value set again", pavo, 103, {timeFromByte(TimeRule::Pavo, 103)}, 103},
        {"Pavo, changed and changed back", pavo, 103, {2.0, timeFromByte(TimeRule::Pavo, 103)}, 103},
        {"Pavo, stepped up and back down",
         pavo,
         103,
         {timeFromByte(TimeRule::Pavo, 103) + 0.2, timeFromByte(TimeRule::Pavo, 103) + 0.2 - 0.2},
         103},
        // 7 x 0.077 s + 0.2 - 0.2 lands a rounding error above where it started.
        {"Quill, stepped up and back down",
         quill,
         7,
         {timeFromByte(TimeRule::Quill, 7) + 0.2, timeFromByte(TimeRule::Quill, 7) + 0.2 - 0.2},
         7},
        {"Pavo, a thousandth of a second away",
         pavo,
         103,
         {timeFromByte(TimeRule::Pavo, 103) - 0.001},
         timeToByte(TimeRule::Pavo, timeFromByte(TimeRule::Pavo, 103) - 0.001)},
        {"Pavo, the byte's own value typed on another byte",
         pavo,
         99,
         {timeFromByte(TimeRule::Pavo, 103)},
         timeToByte(TimeRule::Pavo, timeFromByte(TimeRule::Pavo, 103))},
        {"Quill, 16.3 s typed over byte 212", quill, 212, {16.3}, timeToByte(TimeRule::Quill, 16.3)},
        {"Pavo, a value above the maximum typed", pavo, 103, {30.0}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Block b = block(c.f, c.decoded, 20, 30);
        decode(c.f, b);
        for (double v : c.set) editor.edtL1Time.setValue(v);
        const std::array<int, 3> out = encodedTimes(c.f, b);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[1], 20);  // the untouched levels stay
        EXPECT_EQ(out[2], 30);
    }
    // The bytes by the rule, as the servos and existing files know them.
    EXPECT_EQ(timeToByte(TimeRule::Pavo, 10.5), 102);
    EXPECT_EQ(timeToByte(TimeRule::Pavo, timeFromByte(TimeRule::Pavo, 103)), 102);
}

// A time decoded under one family's rule is encoded by another family's rule (the editor is
// shared): the noted byte belongs to the first rule and is not used.
TEST_F(UneditedTimesTest, ANotedByteServesOnlyItsOwnRule) {
    const FamilyTimes& pavo = kFamilies[0];
    const FamilyTimes& quill = kFamilies[1];
    decode(pavo, block(pavo, 103, 103, 103));
    const double shown = editor.edtL1Time.value();
    const std::array<int, 3> out = encodedTimes(quill, block(quill, 0, 0, 0));
    EXPECT_EQ(out[0], timeToByte(TimeRule::Quill, shown));
}

// Read, then Write with nothing changed, three times over: the servo's times stay as they were.
class UneditedWriteTest : public servoprog::testing::ProgramFixture {};

TEST_F(UneditedWriteTest, RepeatedReadAndWriteLeaveTheServosTimesAlone) {
    struct Case {
        const char* setup;
        std::array<int, 3> at;
        std::array<std::uint8_t, 3> times;  // bytes the time rule loses
    };
    const Case cases[] = {
        {"pavo", {54, 56, 58}, {83, 166, 103}},
        {"quill,limits=5", {15, 16, 17}, {7, 212, 53}},
        {"quill,limits=1", {15, 16, 17}, {14, 28, 252}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        start(c.setup);
        auto& memory = simulation->servo()->memory();
        for (int i = 0; i < 3; ++i)
            memory[static_cast<std::size_t>(c.at[i])] = c.times[static_cast<std::size_t>(i)];
        const auto before = memory;
        connect();
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(clock.runUntil(
                [this] { return !program->poll.transferPauseRunning() && !program->state.PollBusy; }, 2000));
            program->parameters.ReadParameters();
            ASSERT_EQ(logged.back(), "Success read parameter!");
            ASSERT_TRUE(clock.runUntil(
                [this] { return !program->poll.transferPauseRunning() && !program->state.PollBusy; }, 2000));
            program->parameters.WriteParameters();
            ASSERT_EQ(logged.back(), "Success write parameter!");
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(memory[static_cast<std::size_t>(c.at[i])], c.times[static_cast<std::size_t>(i)])
                    << "round " << round << ", level " << i + 1;
        }
        EXPECT_EQ(memory, before);  // the simulated servos hold blocks that encode unchanged
    }
}

}  // namespace
