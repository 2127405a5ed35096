#pragma once
// The power tuning dialog TForm3: two sliders for settings that have no control on the main
// window (MinPower and SysAmp). The family decoders set them and the encoders read them
// whether or not the dialog is showing. Its geometry and visibility are
// MainWindowModel::Form3.

#include <functional>
#include <optional>
#include <utility>

#include "core/Controls.h"

namespace servoprog {

class PowerTuning {
  public:
    explicit PowerTuning(WindowModel& form3);
    PowerTuning(const PowerTuning&) = delete;
    PowerTuning& operator=(const PowerTuning&) = delete;

    Slider tb_min{"tb_min", 1, 255, 1, 1};                    // MinPower, 1..255
    Slider tb_samp{"tb_samp", 6, 255, 1, 6};                  // SysAmp, 6..255
    Label vglblLabel1{"vglblLabel1"};                         // TForm3's label of tb_min ("MinPower:  120")
    Label vglblLabel2{"vglblLabel2"};                         // TForm3's label of tb_samp ("SysAmp:  6")
    Button vgcrnrbtnCornerButton1{"vgcrnrbtnCornerButton1"};  // TForm3's "OK": hides the dialog

    void tb_minChange();                 // change of tb_min: writes vglblLabel1
    void tb_sampChange();                // change of tb_samp: writes vglblLabel2
    void vgcrnrbtnCornerButton1Click();  // "OK": hides the dialog; nothing is sent

    // Shows the dialog (not modal) beside the main window where the front end finds room for
    // it (besideMainWindow), else with its top-left corner 50 pixels right of and below the
    // main window's top-left corner.
    void showBeside(const WindowModel& mainWindow);

    // The front end's place for the dialog beside the main window, so that it does not cover
    // the toolbar: its top-left corner, or nothing where the screen has no room.
    std::function<std::optional<std::pair<int, int>>()> besideMainWindow;

    WindowModel& window() { return form3_; }

  private:
    WindowModel& form3_;
};

}  // namespace servoprog
