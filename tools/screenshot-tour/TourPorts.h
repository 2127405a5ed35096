#pragma once
// The user ports of the screenshot tour: the dialogs are answered from the tour's script
// instead of by a person (a file name, the Shift key, the firmware-model answer), and the
// repaints of long flows give the tour a moment to take its picture. Repaints, traces and the
// rest go to the window program's own ports.

#include <functional>
#include <optional>
#include <string>

#include "app/QtUserPorts.h"
#include "ports/UserPorts.h"

namespace servoprog::tour {

class TourPorts final : public UserPorts {
  public:
    app::QtUserPorts& qt() { return qt_; }

    std::optional<std::string> openFile;  // the open dialog's answer (nullopt: cancelled)
    bool shift = false;                   // the Shift key
    // Shows the firmware-model question and returns the answer; without it the answer is No.
    std::function<bool(const std::string&)> onModelQuestion;
    // Runs after every immediate repaint (the firmware progress).
    std::function<void()> afterRepaint;

    std::optional<std::string> chooseOpenFile(int) override { return openFile; }
    std::optional<std::string> chooseSaveFile(int) override { return std::nullopt; }
    bool shiftHeld() override { return shift; }
    void showError(const std::string& caption, const std::string& text) override;
    void debugTrace(const std::string&) override {}
    void openDocument(const std::string&) override {}
    void repaintNow() override;
    bool confirmFirmwareModel(const std::string& text) override;

  private:
    app::QtUserPorts qt_;
};

}  // namespace servoprog::tour
