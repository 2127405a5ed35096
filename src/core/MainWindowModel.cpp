/*
 * Sets up the main window model and keeps its link icons, identity captions and toolbar in fixed
 * places. The constructor shows Form1 and captions the toolbar buttons. The show methods pick a
 * page's three captions through identityCaptions and put the fixed prefix before each value.
 */
#include "core/MainWindowModel.h"

namespace servoprog {

MainWindowModel::MainWindowModel() {
    Form1.show();
    vgcrnrbtnCornerButton1.setCaption("Read");
    vgcrnrbtnCornerButton2.setCaption("Write");
    vgcrnrbtnCornerButton3.setCaption("Open");
    vgcrnrbtnCornerButton4.setCaption("Save");
    vgcrnrbtnCornerButton5.setCaption("UPF");
    vgcrnrbtnCornerButton9.setCaption("Default");
    vgcrnrbtnCornerButton6.setCaption("Exit");
}

void MainWindowModel::ShowLinkState(bool connected) {
    // Hiding also disables the other icon, so its click() does nothing. The shown one is moved to
    // left 16, where imgNoConn does not start (it starts at 40).
    Icon& shown = connected ? imgConn : imgNoConn;
    Icon& hidden = connected ? imgNoConn : imgConn;
    shown.setVisible(true);
    shown.setEnabled(true);
    hidden.setVisible(false);
    hidden.setEnabled(false);
    shown.setLeft(16);
}

void MainWindowModel::resetIdentityCaptions() {
    cxlblServoName.setText(text::kServoNamePrefix);
    cxlbl5.setText(text::kServoNamePrefix);
    cxlblManuf.setText(text::kManufacturePrefix);
    cxlbl6.setText(text::kManufacturePrefix);
    cxlblFirm.setText(text::kFirmwarePrefix);
    cxlbl7.setText(text::kFirmwarePrefix);
}

MainWindowModel::IdentityCaptions MainWindowModel::identityCaptions(int page) {
    // Only page four has its own copies; any other page number gets page one's captions.
    if (page == kPageFour) return {cxlbl5, cxlbl6, cxlbl7};
    return {cxlblServoName, cxlblManuf, cxlblFirm};
}

void MainWindowModel::showServoName(int page, const std::string& name) {
    identityCaptions(page).name.setText(text::kServoNamePrefix + name);
}

void MainWindowModel::showProductionDate(int page, const std::string& date) {
    identityCaptions(page).date.setText(text::kManufacturePrefix + date);
}

void MainWindowModel::showFirmware(int page, const std::string& version) {
    identityCaptions(page).firmware.setText(text::kFirmwarePrefix + version);
}

void MainWindowModel::layOutToolbar() {
    Button* order[7] = {&vgcrnrbtnCornerButton1, &vgcrnrbtnCornerButton2, &vgcrnrbtnCornerButton3,
                        &vgcrnrbtnCornerButton4, &vgcrnrbtnCornerButton5, &vgcrnrbtnCornerButton9,
                        &vgcrnrbtnCornerButton6};
    constexpr int kFirstLeft = 213, kTop = 7, kWidth = 104;
    int left = kFirstLeft;
    for (int i = 0; i < 7; ++i) {
        toolbar[i] = {order[i], left, kTop};
        // Buttons are 104 pixels wide with one pixel between them, so the lefts run 213, 318, 423
        // and so on up to 843 for Exit.
        left += kWidth + 1;
    }
}

}  // namespace servoprog
