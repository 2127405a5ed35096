#pragma once
// A user for runs of the program without a person: every dialog gets the answer set here
// beforehand (benchmarks, fuzz targets). Tests that need to see what was asked use
// tests/support/FakeUserPorts instead.

#include <optional>
#include <string>

#include "ports/UserPorts.h"

namespace servoprog::sim {

class SimUser : public UserPorts {
  public:
    std::optional<std::string> openFile;  // the open dialog's answer; nullopt: cancelled
    std::optional<std::string> saveFile;  // the save dialog's answer; nullopt: cancelled
    bool shift = false;                   // the Shift key
    bool modelAnswer = false;             // the firmware-model question: Yes or No

    std::optional<std::string> chooseOpenFile(int) override { return openFile; }
    std::optional<std::string> chooseSaveFile(int) override { return saveFile; }
    bool shiftHeld() override { return shift; }
    void showError(const std::string&, const std::string&) override {}
    void debugTrace(const std::string&) override {}
    void openDocument(const std::string&) override {}
    void repaintNow() override {}
    bool confirmFirmwareModel(const std::string&) override { return modelAnswer; }
};

}  // namespace servoprog::sim
