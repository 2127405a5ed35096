/*
 * Turns an editor's controls into key, caption and shown-value settings, lists the settings that
 * differ between two such lists, and compares two parameter blocks by decoding each into a private
 * editor. shownSettings gives page four's three settings or page one's list from addPageOne.
 * settingsOfBlock builds a DetachedEditor, sets its family and limit enables, pads a copy of the
 * block, decodes it and reads it back through shownSettings. blockDiff passes two such lists to
 * settingsDiff, and changeLine formats one change.
 */
#include "params/SettingsDiff.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/MainWindowModel.h"
#include "core/ProgramState.h"
#include "params/Editor.h"
#include "params/EditorTexts.h"
#include "params/Families.h"
#include "params/NumberText.h"
#include "params/ParamCodecs.h"
#include "params/PowerTuning.h"

namespace servoprog {

namespace {

// A caption without the ": " a value label puts before its value.
std::string caption(const char* prefix) {
    std::string text = prefix;
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
    return text;
}

std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string percentOf255(int v) {
    // Maps a 0..255 position to a percent with one decimal, then the suffix: 200 gives 200*100/255
    // = 78.43, shown "78.4".
    return fixedNumber(v * 100.0 / 255.0, 1) + editor_text::kPercentSuffix;
}

// The selected entry of a list as it reads ("Level 3", "Keep Position"), or "none".
std::string entryText(const ListBox& list) {
    const int i = list.itemIndex();
    // An index out of range, including a negative one for no selection, reads "none".
    if (i < 0 || i >= list.count()) return "none";
    const std::string& item = list.items()[static_cast<std::size_t>(i)];
    // A space is kept only after a character other than a space, so leading spaces are dropped and
    // each run of spaces shrinks to one.
    std::string text;
    for (char c : item)  // "  Level  11" reads "Level 11"
        if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    return text;
}

// Page one's settings in page order. Controls the page hides for the family are skipped through
// visible(). The two limits appear only when the temperature edit is enabled, which
// settingsOfBlock sets from `limits`.
void addPageOne(std::vector<ShownSetting>& s, const Editor& e) {
    using namespace editor_text;
    s.push_back({"travel_left", caption(kTravelLeft), std::to_string(e.rztrAngle.position())});
    // Unlike the left travel's integer position, the right travel is a trackbar value written with
    // shortestNumber.
    if (e.vgtrckbrTrackBar2.visible())
        s.push_back({"travel_right", caption(kTravelRight), shortestNumber(e.vgtrckbrTrackBar2.value())});
    s.push_back({"neutral", caption(kNeutral), std::to_string(e.rztrNeutral.position())});
    s.push_back({"damping", caption(kDamping), std::to_string(e.rztrDamping.position())});
    s.push_back({"pwm_power", caption(kPwmPower), percentOf255(e.rztrPWM.position())});
    s.push_back({"sensitivity", caption(kSensitivity), std::to_string(e.rztrSensi.position())});
    if (e.vgchckbxCheckBox1.visible())
        s.push_back({"soft_start", kSoftStart, onOff(e.vgchckbxCheckBox1.checked())});
    if (e.vghdcmbtxtbxSoftst.visible())
        s.push_back(
            {"soft_start_level", std::string(kSoftStart) + " level", entryText(e.vghdcmbtxtbxSoftst)});
    s.push_back({"inversion", kInversion, onOff(e.vgchckbxCheckBox2.checked())});
    s.push_back({"futaba_sr", kFutabaSr, onOff(e.vgckNB.checked())});
    if (e.vgckSSR.visible()) s.push_back({"sanwa_sr", kSanwaSr, onOff(e.vgckSSR.checked())});
    if (e.vgckUR.visible()) s.push_back({"futaba_ur", kFutabaUr, onOff(e.vgckUR.checked())});
    s.push_back({"signal_loss", "On signal loss", entryText(e.vghdcmbtxtbxHudComboTextBox1)});
    s.push_back({"overload_protection", "Overload protection", onOff(e.vgchckbxCheckBox5.checked())});
    // Indexed with the same i as protectionEdits(): even i is a level's power, odd i its time.
    const char* levelKeys[6] = {"level1_power", "level1_time",  "level2_power",
                                "level2_time",  "level3_power", "level3_time"};
    const auto edits = e.protectionEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // i 0 and 1 give level 1, 2 and 3 level 2, the rest level 3: i = 3 gives "Level 2" plus "
        // time". inForce comes from the edit's enabled(), so settingsDiff skips a greyed level.
        const std::string level = caption(i < 2 ? kLevel1 : i < 4 ? kLevel2 : kLevel3);
        s.push_back({levelKeys[i], level + (i % 2 == 0 ? " power" : " time"), formatEditValue(*edits[i]),
                     edits[i]->enabled()});
    }
    // Both limits are gated by the temperature edit's enable alone.
    if (e.cxSpinEditTemp.enabled()) {
        s.push_back({"temperature_limit", kOtp, formatEditValue(e.cxSpinEditTemp)});
        s.push_back({"current_limit", kOcp, formatEditValue(e.cxSpinEditCurr)});
    }
    s.push_back({"min_power", caption(kMinPowerCaption), shortestNumber(e.powerTuning.tb_min.value())});
    s.push_back({"sys_amp", caption(kSysAmpCaption), shortestNumber(e.powerTuning.tb_samp.value())});
}

// The program's parts an editor needs, without a window: decodes never reach the program's
// own editor, state or toolbar.
class NoUser final : public UserPorts {
  public:
    // Every answer is no: no file is chosen, shift is never held, no firmware model is confirmed,
    // and errors, traces, documents and repaints are dropped.
    std::optional<std::string> chooseOpenFile(int) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(int) override { return std::nullopt; }
    bool shiftHeld() override { return false; }
    void showError(const std::string&, const std::string&) override {}
    void debugTrace(const std::string&) override {}
    void openDocument(const std::string&) override {}
    void repaintNow() override {}
    bool confirmFirmwareModel(const std::string&) override { return false; }
};

// Members are built in declaration order: form3 before power, which takes it, and state, user, the
// two buttons and power before editor, which takes them all.
struct DetachedEditor {
    ProgramState state;
    NoUser user;
    Button upf{"vgcrnrbtnCornerButton5"};
    Button defaults{"vgcrnrbtnCornerButton9"};
    WindowModel form3{"Form3", 0, 0};
    PowerTuning power{form3};
    Editor editor{state, user, upf, defaults, power};
};

}  // namespace

// A family whose codec block size is 0 shows nothing. Page four shows PWM power, pro_ptl in tenths
// of a second (a position of 14 shows "1.4" plus the seconds suffix) and inversion.
std::vector<ShownSetting> shownSettings(const Editor& e, ServoFamily family) {
    std::vector<ShownSetting> s;
    if (codecBlockSize(family) == 0) return s;
    if (pageOf(family) == kPageFour) {
        s.push_back({"pwm_power", caption(editor_text::kPwmPower), percentOf255(e.rztr3.position())});
        s.push_back({"pro_ptl", caption(editor_text::kProPtl),
                     fixedNumber(e.rztr2.position() * 0.1, 1) + editor_text::kSecondsSuffix});
        s.push_back({"inversion", editor_text::kInversion, onOff(e.ck1.checked())});
        return s;
    }
    addPageOne(s, e);
    return s;
}

std::vector<SettingChange> settingsDiff(const std::vector<ShownSetting>& before,
                                        const std::vector<ShownSetting>& after) {
    std::vector<SettingChange> changes;
    // Linear search by key; the first match wins.
    auto find = [](const std::vector<ShownSetting>& in, const std::string& key) {
        return std::find_if(in.begin(), in.end(), [&key](const ShownSetting& s) { return s.key == key; });
    };
    for (const ShownSetting& a : after) {
        const auto b = find(before, a.key);
        const std::string old = b == before.end() ? std::string() : b->value;
        // A key on both sides is skipped when either side is not in force, even if its value
        // differs.
        if (b != before.end() && (!a.inForce || !b->inForce)) continue;
        // A key missing from `before` is always reported, with "" as its old value.
        if (b == before.end() || old != a.value) changes.push_back({a.key, a.label, old, a.value});
    }
    for (const ShownSetting& b : before)
        if (find(after, b.key) == after.end()) changes.push_back({b.key, b.label, b.value, ""});
    return changes;
}

std::vector<ShownSetting> settingsOfBlock(ServoFamily family, const std::uint8_t* block, std::size_t size,
                                          bool limits) {
    const std::size_t need = codecBlockSize(family);
    // An empty result makes settingsDiff report every setting of the other side: blockDiff of a
    // short `before` and a valid `after` lists every setting of `after` as new.
    if (need == 0 || block == nullptr || size < need) return {};
    auto detached = std::make_unique<DetachedEditor>();
    Editor& e = detached->editor;
    detached->state.CurrentFamily = family;
    const FamilyFacts* facts = familyFacts(family);
    // The enables must be in place before shownSettings runs, since addPageOne reads them. They
    // need `limits` and family facts with limitEditsByVersion.
    e.cxSpinEditTemp.setEnabled(limits && facts && facts->limitEditsByVersion);
    e.cxSpinEditCurr.setEnabled(limits && facts && facts->limitEditsByVersion);
    std::vector<std::uint8_t> copy(block, block + size);
    // The copy is only ever lengthened, to at least kParamBlockSize: bytes past `size` decode as
    // zero.
    copy.resize(std::max(copy.size(), kParamBlockSize), 0);
    // A failed decode gives no settings.
    if (!decodeForFamily(e, family, copy.data(), copy.size())) return {};
    return shownSettings(e, family);
}

std::vector<SettingChange> blockDiff(ServoFamily family, const std::vector<std::uint8_t>& before,
                                     const std::vector<std::uint8_t>& after, bool limits) {
    return settingsDiff(settingsOfBlock(family, before.data(), before.size(), limits),
                        settingsOfBlock(family, after.data(), after.size(), limits));
}

std::string changeLine(const SettingChange& c) {
    // An empty side is shown as "-": before "" and after "80" give "Travel Range L: - -> 80".
    return c.label + ": " + (c.before.empty() ? "-" : c.before) + " -> " + (c.after.empty() ? "-" : c.after);
}

}  // namespace servoprog
