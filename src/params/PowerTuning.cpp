/*
 * Wires the power tuning dialog: the constructor writes the captions and binds both sliders and
 * the OK button. Each slider change rewrites its label as a prefix plus the value's shortest
 * number text. showBeside places the window, then shows it.
 */
#include "params/PowerTuning.h"

#include "params/EditorTexts.h"
#include "params/NumberText.h"

namespace servoprog {

PowerTuning::PowerTuning(WindowModel& form3) : form3_(form3) {
    vglblLabel1.setText(editor_text::kMinPowerCaption);
    vglblLabel2.setText(editor_text::kSysAmpCaption);
    vgcrnrbtnCornerButton1.setCaption(editor_text::kOk);
    tb_min.onChange = [this] { tb_minChange(); };
    tb_samp.onChange = [this] { tb_sampChange(); };
    vgcrnrbtnCornerButton1.onClick = [this] { vgcrnrbtnCornerButton1Click(); };
}

void PowerTuning::tb_minChange() {
    vglblLabel1.setText(editor_text::kMinPowerPrefix + shortestNumber(tb_min.value()));
}

void PowerTuning::tb_sampChange() {
    vglblLabel2.setText(editor_text::kSysAmpPrefix + shortestNumber(tb_samp.value()));
}

void PowerTuning::vgcrnrbtnCornerButton1Click() {
    form3_.hide();
}

void PowerTuning::showBeside(const WindowModel& mainWindow) {
    // Without a callback this is treated as no room. A main window at 200,100 then puts the dialog
    // at 250,150.
    const auto beside = besideMainWindow ? besideMainWindow() : std::nullopt;
    if (beside)
        form3_.setPos(beside->first, beside->second);
    else
        form3_.setPos(mainWindow.left() + 50, mainWindow.top() + 50);
    form3_.show();
}

}  // namespace servoprog
