/*
 * Tests the power tuning dialog in its own window and its link to the Quill decoder. Each label
 * shows only its caption until its slider's value changes, and then shows the caption, two spaces
 * and the value. Slider values are held inside their range. showBeside shows the window beside the
 * main window, OK hides it, and the values survive a reopen. The second test checks that a Quill
 * decode updates the sliders while the dialog is shown.
 */
#include "EditorFixture.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;

namespace {

TEST(PowerTuning, LabelsChangeOnTheFirstChangeAndOkHides) {
    WindowModel form3("TForm3", 536, 269);
    PowerTuning dialog(form3);
    EXPECT_EQ(dialog.vglblLabel1.text(), "MinPower:");
    EXPECT_EQ(dialog.vglblLabel2.text(), "SysAmp:");
    EXPECT_EQ(dialog.vgcrnrbtnCornerButton1.caption(), "OK");
    EXPECT_FALSE(form3.visible());

    dialog.tb_samp.setValue(3);  // clamps to the minimum 6, which it already holds
    EXPECT_EQ(dialog.vglblLabel2.text(), "SysAmp:");
    dialog.tb_min.setValue(120);
    EXPECT_EQ(dialog.vglblLabel1.text(), "MinPower:  120");
    // 300 is above the range: the label shows 255, so the value is held at that maximum.
    dialog.tb_samp.setValue(300);
    EXPECT_EQ(dialog.vglblLabel2.text(), "SysAmp:  255");

    WindowModel mainWindow("TForm1", 995, 720);
    mainWindow.setPos(200, 150);
    dialog.showBeside(mainWindow);
    EXPECT_TRUE(form3.visible());
    // The main window sits at 200,150 and the dialog opens at 250,200.
    EXPECT_EQ(form3.left(), 250);
    EXPECT_EQ(form3.top(), 200);
    dialog.vgcrnrbtnCornerButton1.click();
    EXPECT_FALSE(form3.visible());
    // Reopening after OK keeps the value and the label set before.
    dialog.showBeside(mainWindow);
    EXPECT_EQ(dialog.tb_min.value(), 120);
    EXPECT_EQ(dialog.vglblLabel1.text(), "MinPower:  120");
}

TEST_F(EditorTest, ADecodeWhileTheDialogShowsUpdatesItsSliders) {
    power.showBeside(window.Form1);
    family(ServoFamily::Quill);
    Block b(kQuillBlockSize, 0);
    // Going by the checks below, byte 7 fills MinPower and byte 0 fills SysAmp.
    b[7] = 77;
    b[0] = 90;
    ASSERT_TRUE(DecodeQuill(editor, b.data(), b.size()));
    EXPECT_EQ(power.vglblLabel1.text(), "MinPower:  77");
    EXPECT_EQ(power.vglblLabel2.text(), "SysAmp:  90");
    EXPECT_TRUE(window.Form3.visible());
}

}  // namespace
