// The settings as the editor shows them, their comparison between two blocks and the check of
// a write against the block read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "params/ParamCodecs.h"
#include "params/SettingsDiff.h"
#include "params/WriteCheck.h"
#include "sim/SimServos.h"

using namespace servoprog;

namespace {

using Block = std::vector<std::uint8_t>;

// The simulated servo's default block for the family, cut to the given size: 95 for a Pavo or
// Rune, 43 for a Quill and 22 for an Orin.
Block defaults(ServoFamily family, std::size_t size) {
    const auto b = sim::FamilyServo::defaultBlock(family, sim::defaultIdentity(family));
    return Block(b.begin(), b.begin() + static_cast<long>(size));
}

// Gives "label=value" for the first setting with this key, or "(absent)" when no setting has it.
std::string valueOf(const std::vector<ShownSetting>& settings, const std::string& key) {
    for (const auto& s : settings)
        if (s.key == key) return s.label + "=" + s.value;
    return "(absent)";
}

std::vector<std::string> keys(const std::vector<SettingChange>& changes) {
    std::vector<std::string> out;
    for (const auto& c : changes) out.push_back(c.key);
    return out;
}

TEST(SettingsDiffTest, SettingsShowCaptionsAndValuesWithTheirUnits) {
    const Block pavo = defaults(ServoFamily::Pavo, 95);
    const auto p = settingsOfBlock(ServoFamily::Pavo, pavo.data(), pavo.size(), false);
    EXPECT_EQ(valueOf(p, "travel_left"), "Travel Range L=100");
    EXPECT_EQ(valueOf(p, "pwm_power"), "PWM Power=78.4 %");  // byte 200 of 255
    EXPECT_EQ(valueOf(p, "level1_power"), "Level 1 power=60.4 %");
    EXPECT_EQ(valueOf(p, "soft_start_level"), "Soft Start level=Level 3");
    EXPECT_EQ(valueOf(p, "signal_loss"), "On signal loss=Release");
    EXPECT_EQ(valueOf(p, "temperature_limit"), "(absent)");  // a Pavo has no limits
    EXPECT_EQ(valueOf(p, "futaba_ur"), "FUTABA UR=off");

    const Block quill = defaults(ServoFamily::Quill, 43);
    const auto q = settingsOfBlock(ServoFamily::Quill, quill.data(), quill.size(), true);
    EXPECT_EQ(valueOf(q, "temperature_limit"), "OTP=80 C");
    // With limits asked for, a Quill also shows the current limit, and it is absent without them.
    EXPECT_EQ(valueOf(q, "current_limit"), "OCP=7.5 A");
    EXPECT_EQ(
        valueOf(settingsOfBlock(ServoFamily::Quill, quill.data(), quill.size(), false), "current_limit"),
        "(absent)");

    // An Orin hides the SANWA boxes and the level list: they are no settings of its own.
    const Block orin = defaults(ServoFamily::Orin, 22);
    const auto o = settingsOfBlock(ServoFamily::Orin, orin.data(), orin.size(), false);
    EXPECT_EQ(valueOf(o, "sanwa_sr"), "(absent)");
    EXPECT_EQ(valueOf(o, "soft_start_level"), "(absent)");
    EXPECT_EQ(valueOf(o, "soft_start"), "Soft Start=on");

    const Block rune = defaults(ServoFamily::Rune, 95);
    const auto r = settingsOfBlock(ServoFamily::Rune, rune.data(), rune.size(), false);
    // A Rune shows exactly three settings.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(valueOf(r, "pro_ptl"), "ProPTL=6.4 s");

    // A Vexo shows no settings from this block.
    EXPECT_TRUE(settingsOfBlock(ServoFamily::Vexo, rune.data(), rune.size(), false).empty());
    EXPECT_TRUE(settingsOfBlock(ServoFamily::Pavo, pavo.data(), 94, false).empty());  // too short
}

TEST(SettingsDiffTest, BlockDiffNamesTheSettingsABytesChangeShows) {
    struct Case {
        ServoFamily family;
        std::size_t size;
        bool limits;
        std::function<void(Block&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {ServoFamily::Pavo, 95, false, [](Block&) {}, {}},
        {ServoFamily::Pavo, 95, false, [](Block& b) { b[4] = b[5] = 80; }, {"travel_left", "travel_right"}},
        {ServoFamily::Pavo, 95, false, [](Block& b) { b[37] |= 0x02; }, {"inversion"}},
        {ServoFamily::Pavo, 95, false, [](Block& b) { b[37] |= 0x60; }, {"signal_loss"}},
        {ServoFamily::Pavo, 95, false, [](Block& b) { b[30] ^= 0xFF; }, {}},  // no setting shows byte 30
        // Protection off: its levels are not decoded, so their bytes show nothing.
        {ServoFamily::Pavo, 95, false, [](Block& b) { b[37] &= 0x7F; }, {"overload_protection"}},
        {ServoFamily::Quill, 43, true, [](Block& b) { b[24] = 90; }, {"temperature_limit"}},
        {ServoFamily::Quill, 43, false, [](Block& b) { b[24] = 90; }, {}},
        {ServoFamily::Quill, 43, false, [](Block& b) { b[8] = 150; }, {"travel_right"}},
        {ServoFamily::Orin, 22, false, [](Block& b) { b[20] |= 0x01; }, {"inversion"}},
        {ServoFamily::Orin, 22, false, [](Block& b) { b[21] ^= 0xFF; }, {}},  // never interpreted
        {ServoFamily::Rune, 95, false, [](Block& b) { b[54] = 10; }, {"pro_ptl"}},
    };
    for (const Case& c : cases) {
        const Block before = defaults(c.family, c.size);
        Block after = before;
        c.change(after);
        // The index of the case, found by pointer difference, names the failing case.
        EXPECT_EQ(keys(blockDiff(c.family, before, after, c.limits)), c.expected)
            << familyName(c.family) << " case " << (&c - cases.data());
    }
    Block pavo = defaults(ServoFamily::Pavo, 95), edited = pavo;
    // Bytes 18 and 19 both change but make one change, PWM Power. The default 200 of 255 is 78.4
    // %.
    edited[18] = edited[19] = 255;
    const auto changes = blockDiff(ServoFamily::Pavo, pavo, edited, false);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changeLine(changes[0]), "PWM Power: 78.4 % -> 100.0 %");
}

TEST(SettingsDiffTest, ASettingOnOneSideOnlyCountsAsChanged) {
    const std::vector<ShownSetting> before = {{"a", "A", "1"}, {"b", "B", "2"}};
    const std::vector<ShownSetting> after = {{"b", "B", "2"}, {"c", "C", "3"}};
    // Key "a" is only before and "c" is only after. The change lists "c" first, then "a", with "-"
    // for the side that lacks it.
    const auto changes = settingsDiff(before, after);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changeLine(changes[0]), "C: - -> 3");
    EXPECT_EQ(changeLine(changes[1]), "A: 1 -> -");
}

// What a write sent, as the Write flow records it.
ParameterFlows::WriteRecord recordOf(ServoFamily family, const Block& before, Block patched,
                                     std::size_t length) {
    // An Orin block is padded to 95 bytes and built into its write frame first. Then the first
    // `length` bytes are recorded as sent.
    ParameterFlows::WriteRecord r;
    r.before = before;
    if (family == ServoFamily::Orin) {
        patched.resize(95);
        BuildOrinWriteFrame(patched.data(), patched.size());
    }
    r.sent.assign(patched.begin(), patched.begin() + static_cast<long>(length));
    return r;
}

TEST(SettingsDiffTest, AWriteIsComparedOnTheBytesItSent) {
    // Orin: the frame carries block bytes 0..20; byte 21 is not sent and not compared.
    const Block orin = defaults(ServoFamily::Orin, 22);
    Block patched = orin;
    patched[9] = patched[8] = 180;
    // The Orin frame sent here is 23 bytes long.
    const auto orinWrite = recordOf(ServoFamily::Orin, orin, patched, 23);
    // The block rebuilt from the frame equals the patched 22-byte block.
    EXPECT_EQ(blockAfterWrite(ServoFamily::Orin, orinWrite), patched);
    Block readBack = patched;
    // Byte 21 is outside the frame, so this difference still passes.
    readBack[21] ^= 0xFF;
    EXPECT_TRUE(compareWritten(ServoFamily::Orin, orinWrite, readBack, false).ok());
    const WriteCheck ignored = compareWritten(ServoFamily::Orin, orinWrite, orin, false);
    EXPECT_FALSE(ignored.ok());
    // Reading back the unpatched block shows bytes 8 and 9 as different. The first change runs
    // from the written value to the one read back.
    EXPECT_EQ(ignored.differingBytes, (std::vector<int>{8, 9}));
    ASSERT_FALSE(ignored.settings.empty());
    EXPECT_EQ(changeLine(ignored.settings[0]), "Travel Range L: 180 -> 200");  // written -> read back

    // Quill: 24 bytes sent; what lies beyond them may differ.
    const Block quill = defaults(ServoFamily::Quill, 43);
    Block q = quill;
    q[1] = 70;
    const auto quillWrite = recordOf(ServoFamily::Quill, quill, q, 24);
    readBack = q;
    // Only bytes 0..23 were sent, so byte 24 is not compared.
    readBack[24] = 99;
    EXPECT_TRUE(compareWritten(ServoFamily::Quill, quillWrite, readBack, false).ok());
    // Byte 1 is shown as the damping setting.
    readBack[1] = 60;
    EXPECT_EQ(keys(compareWritten(ServoFamily::Quill, quillWrite, readBack, false).settings),
              std::vector<std::string>{"damping"});

    // A byte no setting shows is still a failed check, named by its place.
    const Block pavo = defaults(ServoFamily::Pavo, 95);
    const auto pavoWrite = recordOf(ServoFamily::Pavo, pavo, pavo, 95);
    readBack = pavo;
    // No setting shows byte 30, yet changing it fails the check.
    readBack[30] ^= 1;
    const WriteCheck odd = compareWritten(ServoFamily::Pavo, pavoWrite, readBack, false);
    EXPECT_FALSE(odd.ok());
    EXPECT_TRUE(odd.settings.empty());
    EXPECT_EQ(odd.differingBytes, std::vector<int>{30});
    // A short read-back counts as different from the first missing byte on.
    EXPECT_FALSE(
        compareWritten(ServoFamily::Pavo, pavoWrite, Block(pavo.begin(), pavo.begin() + 50), false).ok());
}

}  // namespace
