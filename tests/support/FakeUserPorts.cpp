/*
 * Plays back the scripted answers of FakeUserPorts. Each dialog call first records its argument,
 * then takes the front of its answer queue. An empty queue answers as a cancel (no file) or as No,
 * and error boxes are kept as "caption: text" strings in the order shown.
 */
#include "support/FakeUserPorts.h"

namespace servoprog::testing {

std::optional<std::string> FakeUserPorts::chooseOpenFile(int filterEntry) {
    openFilters.push_back(filterEntry);
    if (openAnswers.empty()) return std::nullopt;
    auto answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakeUserPorts::chooseSaveFile(int filterEntry) {
    saveFilters.push_back(filterEntry);
    if (saveAnswers.empty()) return std::nullopt;
    auto answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

void FakeUserPorts::showError(const std::string& caption, const std::string& text) {
    errors.push_back(caption + ": " + text);
}

bool FakeUserPorts::confirmFirmwareModel(const std::string& text) {
    modelTexts.push_back(text);
    if (modelAnswers.empty()) return false;
    bool yes = modelAnswers.front();
    modelAnswers.pop_front();
    return yes;
}

}  // namespace servoprog::testing
