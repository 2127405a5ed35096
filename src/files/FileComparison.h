#pragma once
// Comparing a parameter file with the editor instead of opening it: the file is read and
// checked as Open reads and checks it for the servo in the card, decoded in an editor of its
// own, and the settings that differ are listed. The program's editor, ParamBlock and the
// message log are left as they are.

#include <string>
#include <vector>

#include "core/Outcome.h"
#include "core/ProgramState.h"
#include "params/SettingsDiff.h"

namespace servoprog {

class Editor;

struct FileComparison {
    // Done: compared. Refused: nothing to compare with, or the file does not fit the servo in
    // the card (the message says which). Failed: the file could not be read (the message says why).
    Outcome outcome;
    // The settings that differ, in the order of the page: `before` the editor's value,
    // `after` the file's.
    std::vector<SettingChange> changes;
};

// Why no file can be compared now ("" when one can): the servo in the card has no editor.
std::string cannotCompareWithFile(const ProgramState& state);

FileComparison compareWithFile(const std::string& path, const ProgramState& state, const Editor& editor);

// The comparison of a file's content (at most one byte more than the largest layout, as Open
// reads it).
FileComparison compareWithFileContent(const std::uint8_t* data, std::size_t size, const ProgramState& state,
                                      const Editor& editor);

namespace text {
inline constexpr const char* kNothingToCompare =
    "No servo with a parameter editor is in the card: there is nothing to compare a file with.";
}  // namespace text

}  // namespace servoprog
