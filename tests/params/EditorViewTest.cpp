// The editor as `read` prints it: one line per setting the window shows, with its label, value
// and unit, following the editor rules as the user edits.

#include "EditorFixture.h"
#include "params/EditorJson.h"
#include "params/EditorView.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;

namespace {

using Strings = std::vector<std::string>;

class EditorViewTest : public EditorTest {
  protected:
    // Decodes a random block from a fixed seed with the family's codec, so every run sees the same
    // settings. The same kParamBlockSize is used for every family.
    void decode(ServoFamily f, unsigned seed) {
        family(f);
        Block block = servoprog::params_test::randomBlock(kParamBlockSize, seed);
        ASSERT_TRUE(decodeForFamily(editor, f, block.data(), block.size()));
    }
    // Edits go through applyUserEdit as in the JSON tests, so the editor rules run. The ASSERTs in
    // these void helpers end only the helper, not the test.
    void edit(ServoFamily f, const std::string& key, const std::string& value) {
        std::string error;
        ASSERT_TRUE(applyUserEdit(editor, f, key, value, error)) << key << ": " << error;
    }
    bool hasLine(ServoFamily f, const std::string& line) {
        const Strings lines = editorStateLines(editor, f);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The line that starts with `prefix` ("<none>" when there is none).
    std::string lineOf(ServoFamily f, const std::string& prefix) {
        // Returns the first line with the prefix, so each prefix must be specific enough to pick
        // out one line.
        for (const std::string& line : editorStateLines(editor, f))
            if (line.rfind(prefix, 0) == 0) return line;
        return "<none>";
    }
};

TEST_F(EditorViewTest, PavoLinesFollowTheEditsWithLabelsAndUnits) {
    // Seed 7 fixes the remaining Pavo settings; the edits below set every value that the expected
    // lines check.
    decode(ServoFamily::Pavo, 7);
    edit(ServoFamily::Pavo, "travel_left", "101");
    // pwm_power takes a byte, and 100 out of 255 shows as 39.2 %.
    edit(ServoFamily::Pavo, "pwm_power", "100");
    edit(ServoFamily::Pavo, "neutral", "-3");
    edit(ServoFamily::Pavo, "overload_protection", "true");
    edit(ServoFamily::Pavo, "level1_power", "60.4");
    edit(ServoFamily::Pavo, "level1_time", "1.6");
    edit(ServoFamily::Pavo, "signal_loss", "1");
    edit(ServoFamily::Pavo, "futaba_sr", "true");  // halves the travel: 50.5 rounds to 50
    struct Case {
        const char* prefix;
        const char* line;
    } cases[] = {
        {"Travel Range L: ", "Travel Range L: 50"},
        {"Travel Range R: ", "Travel Range R: 50"},
        {"Servo Neutral: ", "Servo Neutral: -3"},
        {"PWM Power: ", "PWM Power: 39.2 %"},
        {"Level 1: ", "Level 1: 60.4 % 1.6 S"},
        {"FUTABA SR: ", "FUTABA SR: on"},
        {"SANWA SR: ", "SANWA SR: off (disabled)"},  // excluded while FUTABA SR is on
        {"On Signal Loss: ", "On Signal Loss: Keep Position"},
        {"Overload Protection: ", "Overload Protection: on"},
        {"OTP", "OTP: 50 C (disabled)"},  // a Pavo has no temperature limit
    };
    for (const Case& c : cases) EXPECT_EQ(lineOf(ServoFamily::Pavo, c.prefix), c.line);
    // The label lines are the window's own labels.
    EXPECT_TRUE(hasLine(ServoFamily::Pavo, editor.lbl2.text()));
    EXPECT_TRUE(hasLine(ServoFamily::Pavo, editor.lbl4.text()));
    EXPECT_TRUE(hasLine(ServoFamily::Pavo, editor.lbl5.text()));

    edit(ServoFamily::Pavo, "overload_protection", "false");  // the level edits grey out, keep values
    EXPECT_EQ(lineOf(ServoFamily::Pavo, "Level 1: "), "Level 1: 60.4 % 1.6 S (disabled)");
    edit(ServoFamily::Pavo, "min_power", "120");
    // The line is the dialog label's own text, with its two spaces after the colon.
    EXPECT_EQ(lineOf(ServoFamily::Pavo, "MinPower:"), "MinPower:  120");
}

// Each family's page decides which lines appear. An Orin shows a soft start on/off line and no
// soft start level, a Quill shows the level, and a Rune shows no travel.
TEST_F(EditorViewTest, EachFamilyShowsWhatItsPageShows) {
    struct Case {
        ServoFamily family;
        Strings present;  // line prefixes
        Strings absent;
    } cases[] = {
        {ServoFamily::Orin,
         {"Travel Range R: ", "FUTABA SR: ", "Soft Start Enabled: "},
         {"SANWA SR: ", "FUTABA UR: ", "Soft Start: ", "ProPTL: "}},
        {ServoFamily::Quill, {"SANWA SR: ", "FUTABA UR: ", "Soft Start: Level ", "OTP: "}, {"ProPTL: "}},
        {ServoFamily::Rune,
         {"PWM Power: ", "ProPTL: ", "Inversion: "},
         {"Travel Range L: ", "Level 1: ", "OTP"}},
    };
    for (const Case& c : cases) {
        decode(c.family, 3);
        for (const auto& p : c.present)
            EXPECT_NE(lineOf(c.family, p), "<none>") << familyName(c.family) << " " << p;
        for (const auto& p : c.absent)
            EXPECT_EQ(lineOf(c.family, p), "<none>") << familyName(c.family) << " " << p;
    }
    // After these edits a Rune prints exactly three lines, in this order. pro_ptl 64 reads 6.4 s
    // and pwm_power 255 reads 100.0 %.
    decode(ServoFamily::Rune, 3);
    edit(ServoFamily::Rune, "pro_ptl", "64");
    edit(ServoFamily::Rune, "pwm_power", "255");
    edit(ServoFamily::Rune, "inversion", "true");
    EXPECT_EQ(editorStateLines(editor, ServoFamily::Rune),
              (Strings{"PWM Power: 100.0 %", "ProPTL: 6.4 s", "Inversion: on"}));
}

}  // namespace
