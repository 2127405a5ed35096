#pragma once
// A scripted stand-in for the person at the computer.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ports/UserPorts.h"

namespace servoprog::testing {

class FakeUserPorts : public UserPorts {
  public:
    // Answers of the file dialogs, taken in order; an empty queue means "cancel".
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<int> openFilters;  // filter entry of every open dialog shown
    std::vector<int> saveFilters;
    bool shift = false;
    std::deque<bool> modelAnswers;  // firmware-model dialog answers; empty: No
    std::vector<std::string> modelTexts;
    std::vector<std::string> errors;  // "caption: text" of every error box
    std::vector<std::string> traces;  // debug trace lines
    std::vector<std::string> documents;
    int repaints = 0;

    std::optional<std::string> chooseOpenFile(int filterEntry) override;
    std::optional<std::string> chooseSaveFile(int filterEntry) override;
    bool shiftHeld() override { return shift; }
    void showError(const std::string& caption, const std::string& text) override;
    void debugTrace(const std::string& line) override { traces.push_back(line); }
    void openDocument(const std::string& address) override { documents.push_back(address); }
    void repaintNow() override { ++repaints; }
    bool confirmFirmwareModel(const std::string& text) override;
};

}  // namespace servoprog::testing
