/*
 * Compares a parameter file with what the editor shows, without changing the program's state.
 * compareWithFile reads the head of the file and hands it to compareWithFileContent, which applies
 * Open's size and mark checks for the card's family, turns the bytes into settings and diffs them
 * against the editor's settings. Both entry points first ask cannotCompareWithFile, so a family
 * without a codec block is refused before any file is read.
 */
#include "files/FileComparison.h"

#include "files/ParameterFile.h"
#include "files/SafeFile.h"
#include "params/Editor.h"
#include "params/Families.h"
#include "params/ParamCodecs.h"

namespace servoprog {

std::string cannotCompareWithFile(const ProgramState& state) {
    // A codec block size of zero means the family has no editor, so the reason is returned; the
    // empty string lets a comparison go ahead.
    return codecBlockSize(state.CurrentFamily) == 0 ? text::kNothingToCompare : std::string();
}

FileComparison compareWithFile(const std::string& path, const ProgramState& state, const Editor& editor) {
    if (const std::string why = cannotCompareWithFile(state); !why.empty())
        return {Outcome::refused(why), {}};
    std::vector<std::uint8_t> head;
    std::string error;
    // Reading kParamBlockSize + 1 bytes lets a file longer than any layout arrive one byte too
    // long and fail the size check, rather than be cut down into a fit.
    if (!readFileHead(path, kParamBlockSize + 1, head, error)) return {Outcome::failed(error), {}};
    return compareWithFileContent(head.data(), head.size(), state, editor);
}

FileComparison compareWithFileContent(const std::uint8_t* data, std::size_t size, const ProgramState& state,
                                      const Editor& editor) {
    // The check is repeated because content can be passed in directly, without compareWithFile.
    if (const std::string why = cannotCompareWithFile(state); !why.empty())
        return {Outcome::refused(why), {}};
    const ServoFamily family = state.CurrentFamily;
    const FamilyFacts& facts = *familyFacts(family);
    // Open's checks: the size, and the Quill mark that one family needs and another refuses.
    bool fits = size == facts.fileSize;
    if (fits && facts.fileMark != FamilyFacts::FileMark::None) {
        const bool marked = data[kQuillMarkAt] == kQuillMark[0] && data[kQuillMarkAt + 1] == kQuillMark[1];
        // For a Mark family a file without the mark gives false == true, so fits becomes false;
        // for RefuseMark a marked file gives true == false.
        fits = marked == (facts.fileMark == FamilyFacts::FileMark::Mark);
    }
    if (!fits) return {Outcome::refused(text::kIncorrectParameterFile), {}};
    const std::vector<ShownSetting> file =
        settingsOfBlock(family, data, size, editor.cxSpinEditTemp.enabled());
    return {Outcome::done(), settingsDiff(shownSettings(editor, family), file)};
}

}  // namespace servoprog
