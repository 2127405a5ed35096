#include "params/EditorView.h"

#include "params/Editor.h"
#include "params/Families.h"
#include "params/NumberText.h"

namespace servoprog {

namespace {

// Captions of controls whose caption is the window's own (a group title, not a model label).
constexpr const char* kSoftStartEnabled = "Soft Start Enabled: ";
constexpr const char* kSignalLoss = "On Signal Loss: ";
constexpr const char* kProtection = "Overload Protection: ";
constexpr const char* kDisabled = " (disabled)";

class Lines {
  public:
    // One line for a control the window shows; greyed ones are marked.
    void add(const Control& control, std::string text) {
        if (!control.visible()) return;
        if (!control.enabled()) text += kDisabled;
        lines_.push_back(std::move(text));
    }
    void label(const Control& control, const Label& label) { add(control, label.text()); }
    void checkBox(const CheckBox& box, const std::string& caption) {
        add(box, caption + (box.checked() ? "on" : "off"));
    }
    std::vector<std::string> take() { return std::move(lines_); }

  private:
    std::vector<std::string> lines_;
};

// A list entry as the user reads it: without the blanks that indent it in the list.
std::string entryText(const ListBox& list) {
    const int index = list.itemIndex();
    if (index < 0 || index >= list.count()) return "none";
    std::string text = list.items()[static_cast<std::size_t>(index)];
    const auto first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    // "Level  11": the list's own double blank is kept out of the value.
    std::string single;
    for (char c : text)
        if (c != ' ' || single.empty() || single.back() != ' ') single += c;
    return single;
}

void pageOne(Lines& out, const Editor& e) {
    out.label(e.vgtrckbrAngle, e.lbl2);
    out.label(e.vgtrckbrTrackBar2, e.lbl11);
    out.label(e.vgtrckbrNeutral, e.lbl6);
    out.checkBox(e.vgchckbxCheckBox2, std::string(editor_text::kInversion) + ": ");
    out.label(e.vgtrckbrPWM, e.lbl3);
    out.label(e.vgtrckbrDamping, e.lbl4);
    out.label(e.vgtrckbrSensi, e.lbl5);
    out.checkBox(e.vgchckbxCheckBox1, kSoftStartEnabled);
    out.add(e.vghdcmbtxtbxSoftst, e.vglblLabel1SoftStart.text() + ": " + entryText(e.vghdcmbtxtbxSoftst));
    for (const CheckBox* box : {&e.vgckNB, &e.vgckSSR, &e.vgckUR}) out.checkBox(*box, box->caption() + ": ");
    out.add(e.vghdcmbtxtbxHudComboTextBox1, kSignalLoss + entryText(e.vghdcmbtxtbxHudComboTextBox1));
    out.checkBox(e.vgchckbxCheckBox5, kProtection);
    const Label* captions[3] = {&e.lbl8, &e.lbl9, &e.lbl10};
    const auto edits = e.protectionEdits();  // L1 power, L1 time, L2 power, ...
    for (std::size_t level = 0; level < 3; ++level) {
        const NumberEdit& power = *edits[2 * level];
        const NumberEdit& time = *edits[2 * level + 1];
        out.add(power, captions[level]->text() + formatEditValue(power) + " " + formatEditValue(time));
    }
    out.add(e.cxSpinEditTemp, e.lbOTP.text() + ": " + formatEditValue(e.cxSpinEditTemp));
    out.add(e.cxSpinEditCurr, e.lbOCV.text() + ": " + formatEditValue(e.cxSpinEditCurr));
    // The power tuning dialog: its labels show a value only once a slider has moved.
    const PowerTuning& tuning = e.powerTuning;
    out.add(tuning.tb_min, editor_text::kMinPowerPrefix + shortestNumber(tuning.tb_min.value()));
    out.add(tuning.tb_samp, editor_text::kSysAmpPrefix + shortestNumber(tuning.tb_samp.value()));
}

void pageFour(Lines& out, const Editor& e) {
    out.label(e.rztr3, e.lbl13);
    out.label(e.rztr2, e.lbl12);
    out.checkBox(e.ck1, e.ck1.caption() + ": ");
}

}  // namespace

std::vector<std::string> editorStateLines(const Editor& editor, ServoFamily family) {
    Lines out;
    if (pageOf(family) == kPageFour)
        pageFour(out, editor);
    else
        pageOne(out, editor);
    return out.take();
}

}  // namespace servoprog
