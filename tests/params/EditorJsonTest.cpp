/*
 * Drives the editor through its text interface. editorStateJson prints one family's settings as a
 * flat JSON object. applyUserEdit sets one key from a string through the same controls a user
 * works, so interlocks, slider steps and clamps all apply. Most tests first decode a zeroed block
 * with the family's codec, then edit and read back either the controls or the printed values. A
 * refused edit returns false and leaves its reason in the fixture's error string.
 */
#include <regex>

#include "EditorFixture.h"
#include "params/EditorJson.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;

namespace {

using Strings = std::vector<std::string>;

// Collects, in order of appearance, every quoted lower-case key followed by a colon and a space.
// String values such as the family name have no colon after them, so they are not taken as keys.
Strings keysOf(const std::string& json) {
    Strings keys;
    const std::regex key("\"([a-z0-9_]+)\": ");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), key); it != std::sregex_iterator(); ++it)
        keys.push_back((*it)[1]);
    return keys;
}

// The raw text of one value in the object.
std::string valueOf(const std::string& json, const std::string& key) {
    // Finds the key together with its quotes, colon and space, then skips the key plus those four
    // characters. It takes the text up to the next comma or closing brace, so it reads only flat
    // values.
    const auto at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) return "<missing>";
    const auto start = at + key.size() + 4;
    return json.substr(start, json.find_first_of(",}", start) - start);
}

class EditorJsonTest : public EditorTest {
  protected:
    std::string error;
    bool edit(ServoFamily f, const std::string& key, const std::string& value) {
        // Cleared first, so a later check on `error` sees only this edit's reason.
        error.clear();
        return applyUserEdit(editor, f, key, value, error);
    }
    std::string json(ServoFamily f) { return editorStateJson(editor, f); }
};

TEST_F(EditorJsonTest, KeysOfEachPage) {
    const Strings pageOne = {"family",           "travel_left",       "travel_right",        "neutral",
                             "damping",          "pwm_power",         "sensitivity",         "soft_start",
                             "soft_start_level", "inversion",         "futaba_sr",           "sanwa_sr",
                             "futaba_ur",        "signal_loss",       "overload_protection", "level1_power",
                             "level1_time",      "level2_power",      "level2_time",         "level3_power",
                             "level3_time",      "temperature_limit", "current_limit",       "min_power",
                             "sys_amp",          "upf_enabled",       "default_enabled"};
    // Pavo, Quill and Orin print the same key list in the same order; a Rune prints only its six
    // keys.
    for (ServoFamily f : {ServoFamily::Pavo, ServoFamily::Quill, ServoFamily::Orin})
        EXPECT_EQ(keysOf(json(f)), pageOne) << familyName(f);
    EXPECT_EQ(keysOf(json(ServoFamily::Rune)),
              (Strings{"family", "pwm_power", "pro_ptl", "inversion", "upf_enabled", "default_enabled"}));
    const std::string text = json(ServoFamily::Pavo);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
}

TEST_F(EditorJsonTest, ValuesAsDecoded) {
    family(ServoFamily::Quill);
    // Both limit edits are enabled before decoding; a disabled limit edit prints null.
    editor.cxSpinEditTemp.setEnabled(true);
    editor.cxSpinEditCurr.setEnabled(true);
    Block b(kQuillBlockSize, 0);
    b[9] = 120;
    b[8] = 80;
    // Byte 37 prints as sensitivity 35, the step of 5 below it.
    b[2] = 37;
    b[10] = 0;     // no level selected
    b[12] = 154;   // 60.392... %
    b[15] = 19;    // 19 x 0.077 s
    b[20] = 0x49;  // inversion, go neutral
    b[24] = 85;
    b[25] = 75;
    b[7] = 40;
    ASSERT_TRUE(DecodeQuill(editor, b.data(), b.size()));
    const std::string text = json(ServoFamily::Quill);
    EXPECT_EQ(valueOf(text, "family"), "\"quill\"");
    EXPECT_EQ(valueOf(text, "travel_left"), "120");
    EXPECT_EQ(valueOf(text, "travel_right"), "80");
    EXPECT_EQ(valueOf(text, "sensitivity"), "35");
    EXPECT_EQ(valueOf(text, "soft_start_level"), "null");
    EXPECT_EQ(valueOf(text, "inversion"), "true");
    EXPECT_EQ(valueOf(text, "signal_loss"), "2");
    EXPECT_EQ(valueOf(text, "overload_protection"), "true");
    EXPECT_EQ(valueOf(text, "level1_power"), "60.39215850830078");  // single precision, widened
    EXPECT_EQ(valueOf(text, "level1_time"), "1.463");
    EXPECT_EQ(valueOf(text, "temperature_limit"), "85");
    EXPECT_EQ(valueOf(text, "current_limit"), "7.5");
    EXPECT_EQ(valueOf(text, "min_power"), "40");
    EXPECT_EQ(valueOf(text, "default_enabled"), "false");

    // Disabling only the temperature edit turns both limits to null. The current limit's printing
    // therefore follows the temperature edit's state.
    editor.cxSpinEditTemp.setEnabled(false);
    EXPECT_EQ(valueOf(json(ServoFamily::Quill), "temperature_limit"), "null");
    EXPECT_EQ(valueOf(json(ServoFamily::Quill), "current_limit"), "null");
}

TEST_F(EditorJsonTest, EditsGoThroughTheVisibleControlsSoTheRulesRun) {
    family(ServoFamily::Pavo);
    Block b(kPavoBlockSize, 0);
    b[4] = 100;
    b[37] = 0x10;
    ASSERT_TRUE(DecodePavo(editor, b.data(), b.size()));

    // On a Pavo the left travel also sets the right one, so both sides read 80.
    EXPECT_TRUE(edit(ServoFamily::Pavo, "travel_left", "80"));
    EXPECT_EQ(valueOf(json(ServoFamily::Pavo), "travel_right"), "80");
    EXPECT_TRUE(edit(ServoFamily::Pavo, "sanwa_sr", "true"));  // rescales the travel
    // Under SANWA SR the travel is scaled by 0.405: 80 x 0.405 = 32.4, which rounds to 32.
    EXPECT_EQ(editor.rztrAngle.position(), 32);
    EXPECT_FALSE(edit(ServoFamily::Pavo, "futaba_sr", "true"));  // locked by SANWA SR
    EXPECT_NE(error.find("vgckNB is disabled"), std::string::npos) << error;
    // 37 is snapped to the sensitivity slider's step of 5, so the holder reads 35.
    EXPECT_TRUE(edit(ServoFamily::Pavo, "sensitivity", "37"));
    EXPECT_EQ(editor.rztrSensi.position(), 35);
    EXPECT_TRUE(edit(ServoFamily::Pavo, "inversion", "on"));
    EXPECT_TRUE(editor.ckInv.checked());
    EXPECT_TRUE(edit(ServoFamily::Pavo, "overload_protection", "true"));
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(editor.edtL1Time.enabled());
    EXPECT_TRUE(edit(ServoFamily::Pavo, "overload_protection", "true"));  // already on: no click
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(edit(ServoFamily::Pavo, "level2_time", "1.5"));
    EXPECT_EQ(editor.edtL2Time.value(), 1.5);
    EXPECT_TRUE(edit(ServoFamily::Pavo, "level1_power", "500"));  // clamped as the edit does
    EXPECT_EQ(editor.edtL1PWM.value(), 100);
    // soft_start_level counts from 1 while the combo box index counts from 0, so level 11 is item
    // 10.
    EXPECT_TRUE(edit(ServoFamily::Pavo, "soft_start_level", "11"));
    EXPECT_EQ(editor.vghdcmbtxtbxSoftst.itemIndex(), 10);
    EXPECT_TRUE(edit(ServoFamily::Pavo, "signal_loss", "1"));
    EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.itemIndex(), 1);
    EXPECT_TRUE(edit(ServoFamily::Pavo, "min_power", "40"));
    // min_power reaches the power tuning dialog, and the test reads it back from that dialog's
    // label.
    EXPECT_EQ(power.vglblLabel1.text(), "MinPower:  40");
    EXPECT_TRUE(edit(ServoFamily::Pavo, "sys_amp", "7"));
    EXPECT_EQ(power.tb_samp.value(), 7);
    // The holder ends at -25, not at the -30 given.
    EXPECT_TRUE(edit(ServoFamily::Pavo, "neutral", "-30"));
    EXPECT_EQ(editor.rztrNeutral.position(), -25);
}

TEST_F(EditorJsonTest, RefusedEdits) {
    family(ServoFamily::Pavo);
    Block b(kPavoBlockSize, 0);
    ASSERT_TRUE(DecodePavo(editor, b.data(), b.size()));
    // Each case gives the key, the text given for it and a fragment the error message must
    // contain.
    const struct {
        const char* key;
        const char* value;
        const char* says;
    } cases[] = {
        {"travel", "80", "unknown setting 'travel'"},
        {"travel_left", "eighty", "'eighty' is not a number"},
        {"travel_left", "80x", "is not a number"},
        {"travel_left", "", "is not a number"},
        {"inversion", "maybe", "is not true or false"},
        {"soft_start", "false", "vgchckbxCheckBox1 is disabled"},
        {"soft_start_level", "12", "must be 1..11"},
        {"soft_start_level", "0", "must be 1..11"},
        {"soft_start_level", "2.5", "is not a whole number"},
        {"signal_loss", "3", "must be 0..2"},
        {"temperature_limit", "80", "cxSpinEditTemp is disabled"},
        {"current_limit", "5", "cxSpinEditCurr is disabled"},
        {"level1_time", "2", "edtL1Time is disabled"},  // protection off
        {"pro_ptl", "5", "unknown setting"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(edit(ServoFamily::Pavo, c.key, c.value)) << c.key << "=" << c.value;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.key << ": " << error;
    }

    // On an Orin the SANWA SR box is hidden, and signal loss and overload protection are refused.
    // Soft start can still be turned off, which reaches the holder ckSoftStart.
    family(ServoFamily::Orin);
    Block o(kOrinBlockSize, 0);
    ASSERT_TRUE(DecodeOrin(editor, o.data(), o.size()));
    EXPECT_FALSE(edit(ServoFamily::Orin, "sanwa_sr", "true"));
    EXPECT_NE(error.find("vgckSSR is hidden"), std::string::npos) << error;
    EXPECT_FALSE(edit(ServoFamily::Orin, "signal_loss", "2"));
    EXPECT_FALSE(edit(ServoFamily::Orin, "overload_protection", "false"));
    EXPECT_TRUE(edit(ServoFamily::Orin, "soft_start", "false"));
    EXPECT_FALSE(editor.ckSoftStart.checked());
}

TEST_F(EditorJsonTest, RuneEdits) {
    family(ServoFamily::Rune);
    // No block is decoded for the Rune. A pwm_power of 1 lands on the slider as 2.
    EXPECT_TRUE(edit(ServoFamily::Rune, "pwm_power", "1"));
    EXPECT_EQ(editor.rztr3.position(), 2);
    // pro_ptl counts tenths of a second, so 30 shows as 3.0 s.
    EXPECT_TRUE(edit(ServoFamily::Rune, "pro_ptl", "30"));
    EXPECT_EQ(editor.lbl12.text(), "ProPTL: 3.0 s");
    EXPECT_TRUE(edit(ServoFamily::Rune, "inversion", "true"));
    const std::string text = json(ServoFamily::Rune);
    EXPECT_EQ(valueOf(text, "pwm_power"), "2");
    EXPECT_EQ(valueOf(text, "pro_ptl"), "30");
    EXPECT_EQ(valueOf(text, "inversion"), "true");
    // A fraction is rounded as a slider rounds it (halves to even); a text is refused.
    EXPECT_TRUE(edit(ServoFamily::Rune, "pro_ptl", "3.5"));
    EXPECT_EQ(editor.rztr2.position(), 4);
    EXPECT_TRUE(edit(ServoFamily::Rune, "pro_ptl", "30.5"));
    EXPECT_EQ(editor.rztr2.position(), 30);
    // A comma decimal is refused, not read as 3.5.
    EXPECT_FALSE(edit(ServoFamily::Rune, "pro_ptl", "3,5"));
    EXPECT_NE(error.find("is not a number"), std::string::npos);
    // A Rune has no travel key, so travel_left is refused.
    EXPECT_FALSE(edit(ServoFamily::Rune, "travel_left", "100"));
}

}  // namespace
