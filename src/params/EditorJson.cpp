/*
 * Turns the editor into one JSON object and applies single key and value edits to it for the
 * command-line tool. editorStateJson chooses the Rune fields or the page one fields from the
 * family's page, and JsonObject joins key and raw-text pairs into the object's text. applyUserEdit
 * uses the same page test to choose a key table. Each entry runs an Edit helper that first checks
 * that the control can be reached, then parses the value and sets the visible control. Because the
 * value goes through the visible control, the editor rules update the holders and labels exactly
 * as they would for a click.
 */
#include "params/EditorJson.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "params/Editor.h"
#include "params/Families.h"
#include "params/NumberText.h"

namespace servoprog {

namespace {

// Builds the text one pair at a time. The first pair opens with "{" and each later pair is
// preceded by ", ". For example, add("a", "1") then add("b", "true") finishes as {"a": 1, "b":
// true}.
class JsonObject {
  public:
    void add(const char* key, const std::string& rawValue) {
        text_ += text_.empty() ? "{" : ", ";
        text_ += '"';
        text_ += key;
        text_ += "\": ";
        text_ += rawValue;
    }
    void number(const char* key, double v) { add(key, shortestNumber(v)); }
    void boolean(const char* key, bool v) { add(key, v ? "true" : "false"); }
    // Places the value between quotes exactly as given.
    void string(const char* key, std::string_view v) { add(key, "\"" + std::string(v) + "\""); }
    void null(const char* key) { add(key, "null"); }
    std::string finish() const { return text_ + "}"; }

  private:
    std::string text_;
};

// Travel_left comes from the holder and travel_right from the visible slider, because the right
// side has no holder. The three signal boxes are read from their visible boxes.
void addPageOne(JsonObject& j, const Editor& e) {
    j.number("travel_left", e.rztrAngle.position());
    j.number("travel_right", e.vgtrckbrTrackBar2.value());
    j.number("neutral", e.rztrNeutral.position());
    j.number("damping", e.rztrDamping.position());
    j.number("pwm_power", e.rztrPWM.position());
    j.number("sensitivity", e.rztrSensi.position());
    j.boolean("soft_start", e.ckSoftStart.checked());
    const int level = e.vghdcmbtxtbxSoftst.itemIndex();
    // An index of -1 means no entry is selected, and is written as null. Index 0 is written as
    // level 1.
    if (level < 0)
        j.null("soft_start_level");
    else
        j.number("soft_start_level", level + 1);
    j.boolean("inversion", e.ckInv.checked());
    j.boolean("futaba_sr", e.vgckNB.checked());
    j.boolean("sanwa_sr", e.vgckSSR.checked());
    j.boolean("futaba_ur", e.vgckUR.checked());
    // signal_loss keeps the 0-based index, so the three entries are written as 0, 1 and 2.
    const int loss = e.vghdcmbtxtbxHudComboTextBox1.itemIndex();
    if (loss < 0)
        j.null("signal_loss");
    else
        j.number("signal_loss", loss);
    j.boolean("overload_protection", e.ckOLpro.checked());
    const char* levelKeys[6] = {"level1_power", "level1_time",  "level2_power",
                                "level2_time",  "level3_power", "level3_time"};
    const auto edits = e.protectionEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) j.number(levelKeys[i], edits[i]->value());
    // The enabled state of the temperature edit decides both limits, which are written as null
    // while that edit is disabled.
    if (e.cxSpinEditTemp.enabled()) {
        j.number("temperature_limit", e.cxSpinEditTemp.value());
        j.number("current_limit", e.cxSpinEditCurr.value());
    } else {
        j.null("temperature_limit");
        j.null("current_limit");
    }
    j.number("min_power", e.powerTuning.tb_min.value());
    j.number("sys_amp", e.powerTuning.tb_samp.value());
}

}  // namespace

// The family comes first, so the object is never empty. Both button states are added for every
// family.
std::string editorStateJson(const Editor& e, ServoFamily family) {
    JsonObject j;
    j.string("family", familyName(family));
    if (pageOf(family) == kPageFour) {
        j.number("pwm_power", e.rztr3.position());
        j.number("pro_ptl", e.rztr2.position());
        j.boolean("inversion", e.ck1.checked());
    } else {
        addPageOne(j, e);
    }
    j.boolean("upf_enabled", e.vgcrnrbtnCornerButton5.enabled());
    j.boolean("default_enabled", e.vgcrnrbtnCornerButton9.enabled());
    return j.finish();
}

namespace {

// The parse must use up the whole text. "1.5" gives 1.5, while "1.5x", "" and " 1" fail. Inf and
// NaN are rejected through isfinite.
std::optional<double> parseNumber(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, v);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The match is exact and case-sensitive, so "True" fails.
std::optional<bool> parseBool(const std::string& text) {
    if (text == "true" || text == "1" || text == "on" || text == "yes") return true;
    if (text == "false" || text == "0" || text == "off" || text == "no") return false;
    return std::nullopt;
}

// What one edit needs: the key, the value text, and where to report a failure.
struct Edit {
    const std::string& key;
    const std::string& value;
    std::string& error;

    // Stores the message "key: why" and returns false, so a helper can return the result directly.
    bool fail(const std::string& why) {
        error = key + ": " + why;
        return false;
    }
    // The message says "hidden" when the control is not visible and "disabled" otherwise.
    bool reachable(const Control& c) {
        if (c.visible() && c.enabled()) return true;
        return fail("cannot be changed for this servo (" + c.name() + " is " +
                    (c.visible() ? "disabled" : "hidden") + ")");
    }
    std::optional<double> number() {
        auto v = parseNumber(value);
        if (!v) fail("'" + value + "' is not a number");
        return v;
    }
    // "3.0" gives 3 and "3.5" fails. Values above 1e9 in size are refused, so the cast to int
    // stays in range.
    std::optional<int> whole() {
        auto v = number();
        if (v && *v != std::trunc(*v)) {
            fail("'" + value + "' is not a whole number");
            return std::nullopt;
        }
        if (v && std::fabs(*v) > 1e9) {
            fail("'" + value + "' is out of range");
            return std::nullopt;
        }
        return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
    }

    bool slider(Slider& s) {
        if (!reachable(s)) return false;
        const auto v = number();
        if (!v) return false;
        s.setValue(*v);
        return true;
    }
    // Track bar positions are whole, so a fractional value fails instead of being truncated.
    bool trackBar(TrackBar& t) {
        if (!reachable(t)) return false;
        const auto v = whole();
        if (!v) return false;
        t.setPosition(*v);
        return true;
    }
    bool numberEdit(NumberEdit& n) {
        if (!reachable(n)) return false;
        const auto v = number();
        if (!v) return false;
        n.setValue(*v);
        return true;
    }
    // A click on the box when the wanted state differs from what it shows.
    bool checkBox(CheckBox& c) {
        if (!reachable(c)) return false;
        const auto want = parseBool(value);
        if (!want) return fail("'" + value + "' is not true or false");
        // Uses userClick rather than setChecked so that the protection rule runs before the box
        // flips. A box already in the wanted state gets no click.
        if (c.checked() != *want) c.userClick();
        return true;
    }
    bool listEntry(ListBox& l, int firstNumber) {
        if (!reachable(l)) return false;
        const auto v = whole();
        if (!v) return false;
        // For soft_start_level, with a first number of 1 and 11 entries, "11" gives index 10,
        // while "12" fails with "must be 1..11". For signal_loss, with a first number of 0 and 3
        // entries, the allowed range is 0..2.
        const int index = *v - firstNumber;
        if (index < 0 || index >= l.count())
            return fail("must be " + std::to_string(firstNumber) + ".." +
                        std::to_string(l.count() - 1 + firstNumber));
        l.select(index);
        return true;
    }
};

using EditAction = std::function<bool(Editor&, Edit&)>;

// Built once, on first use. The keys match the page one fields of editorStateJson, and min_power
// and sys_amp reach the power tuning dialog's sliders.
const std::map<std::string, EditAction>& pageOneEdits() {
    static const std::map<std::string, EditAction> edits = {
        {"travel_left", [](Editor& e, Edit& x) { return x.slider(e.vgtrckbrAngle); }},
        {"travel_right", [](Editor& e, Edit& x) { return x.slider(e.vgtrckbrTrackBar2); }},
        {"neutral", [](Editor& e, Edit& x) { return x.slider(e.vgtrckbrNeutral); }},
        {"damping", [](Editor& e, Edit& x) { return x.slider(e.vgtrckbrDamping); }},
        {"pwm_power", [](Editor& e, Edit& x) { return x.slider(e.vgtrckbrPWM); }},
        {"sensitivity", [](Editor& e, Edit& x) { return x.slider(e.vgtrckbrSensi); }},
        {"soft_start", [](Editor& e, Edit& x) { return x.checkBox(e.vgchckbxCheckBox1); }},
        {"soft_start_level", [](Editor& e, Edit& x) { return x.listEntry(e.vghdcmbtxtbxSoftst, 1); }},
        {"inversion", [](Editor& e, Edit& x) { return x.checkBox(e.vgchckbxCheckBox2); }},
        {"futaba_sr", [](Editor& e, Edit& x) { return x.checkBox(e.vgckNB); }},
        {"sanwa_sr", [](Editor& e, Edit& x) { return x.checkBox(e.vgckSSR); }},
        {"futaba_ur", [](Editor& e, Edit& x) { return x.checkBox(e.vgckUR); }},
        {"signal_loss", [](Editor& e, Edit& x) { return x.listEntry(e.vghdcmbtxtbxHudComboTextBox1, 0); }},
        {"overload_protection", [](Editor& e, Edit& x) { return x.checkBox(e.vgchckbxCheckBox5); }},
        {"level1_power", [](Editor& e, Edit& x) { return x.numberEdit(e.edtL1PWM); }},
        {"level1_time", [](Editor& e, Edit& x) { return x.numberEdit(e.edtL1Time); }},
        {"level2_power", [](Editor& e, Edit& x) { return x.numberEdit(e.edtL2PWM); }},
        {"level2_time", [](Editor& e, Edit& x) { return x.numberEdit(e.edtL2Time); }},
        {"level3_power", [](Editor& e, Edit& x) { return x.numberEdit(e.edtL3PWM); }},
        {"level3_time", [](Editor& e, Edit& x) { return x.numberEdit(e.edtL3Time); }},
        {"temperature_limit", [](Editor& e, Edit& x) { return x.numberEdit(e.cxSpinEditTemp); }},
        {"current_limit", [](Editor& e, Edit& x) { return x.numberEdit(e.cxSpinEditCurr); }},
        {"min_power", [](Editor& e, Edit& x) { return x.slider(e.powerTuning.tb_min); }},
        {"sys_amp", [](Editor& e, Edit& x) { return x.slider(e.powerTuning.tb_samp); }},
    };
    return edits;
}

// pwm_power and inversion here are the Rune controls rztr3 and ck1, not the page one ones.
const std::map<std::string, EditAction>& runeEdits() {
    static const std::map<std::string, EditAction> edits = {
        {"pwm_power", [](Editor& e, Edit& x) { return x.trackBar(e.rztr3); }},
        {"pro_ptl", [](Editor& e, Edit& x) { return x.trackBar(e.rztr2); }},
        {"inversion", [](Editor& e, Edit& x) { return x.checkBox(e.ck1); }},
    };
    return edits;
}

}  // namespace

bool applyUserEdit(Editor& editor, ServoFamily family, const std::string& key, const std::string& value,
                   std::string& error) {
    // The choice of page has to match editorStateJson, so that a key shown in the output can also
    // be edited.
    const auto& table = pageOf(family) == kPageFour ? runeEdits() : pageOneEdits();
    const auto it = table.find(key);
    if (it == table.end()) {
        error = "unknown setting '" + key + "' for a " + std::string(familyName(family)) + " servo";
        return false;
    }
    // Edit holds references to key, value and error, so it lives only for this call.
    Edit edit{key, value, error};
    return it->second(editor, edit);
}

}  // namespace servoprog
