#include "files/ParameterFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/MainWindowModel.h"
#include "files/SafeFile.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

bool hasQuillMark(const std::uint8_t* block) {
    return block[kQuillMarkAt] == kQuillMark[0] && block[kQuillMarkAt + 1] == kQuillMark[1];
}

// Families whose block the editor shows; only these are saved.
bool hasEditor(ServoFamily family) {
    return codecBlockSize(family) != 0;
}

}  // namespace

std::size_t parameterFileSize(ServoFamily family) {
    return family == ServoFamily::Orin ? kOrinBlockSize : kParamBlockSize;
}

ParameterFile::ParameterFile(ProgramState& state, Editor& editor, MessageLog& log, UserPorts& user)
    : state_(state), editor_(editor), log_(log), user_(user) {}

FileOutcome ParameterFile::imgOpenClick() {
    const auto path = user_.chooseOpenFile(filter::kParameterFile);
    if (!path) return FileOutcome::Cancelled;
    // One byte more than the largest layout tells a file of the right size from a longer one.
    std::vector<std::uint8_t> head;
    std::string error;
    if (!readFileHead(*path, kParamBlockSize + 1, head, error)) {
        user_.showError(text::kFileErrorCaption, error);
        return FileOutcome::Failed;
    }
    return openContent(head.data(), head.size());
}

FileOutcome ParameterFile::openContent(const std::uint8_t* data, std::size_t size) {
    // The family is read after the dialog: a poll during the dialog decides the layout.
    const ServoFamily family = state_.CurrentFamily;
    const std::size_t expected = parameterFileSize(family);
    if (size != expected) {
        log_.LogMessage(text::kIncorrectParameterFile);
        return FileOutcome::Refused;
    }
    auto& block = state_.ParamBlock;
    std::copy(data, data + expected, block.begin());
    // A mismatched mark is refused after the copy: the bytes stay in ParamBlock, the editor
    // keeps showing what it showed.
    if ((family == ServoFamily::Pavo && hasQuillMark(block.data())) ||
        (family == ServoFamily::Quill && !hasQuillMark(block.data()))) {
        log_.LogMessage(text::kIncorrectParameterFile);
        return FileOutcome::Refused;
    }
    if (hasEditor(family)) decodeForFamily(editor_, family, block.data(), block.size());
    return FileOutcome::Done;
}

FileOutcome ParameterFile::imgSaveClick() {
    if (beforeSave && !beforeSave()) return FileOutcome::Cancelled;
    return SaveParameterFile();
}

FileOutcome ParameterFile::SaveParameterFile() {
    // Without a block the editor knows there is nothing to write: say so rather than leave an
    // empty file, and before the dialog rather than after it.
    if (!hasEditor(state_.CurrentFamily)) {
        log_.LogMessage(text::kNothingToSave);
        return FileOutcome::Refused;
    }
    const auto path = user_.chooseSaveFile(filter::kParameterFile);
    if (!path) return FileOutcome::Cancelled;
    const ServoFamily family = state_.CurrentFamily;  // the servo may have gone during the dialog
    if (!hasEditor(family)) {
        log_.LogMessage(text::kNothingToSave);
        return FileOutcome::Refused;
    }
    // Encoded in a copy: ParamBlock takes the encoder's output only once the file holds it.
    auto block = state_.ParamBlock;
    encodeForFamily(editor_, family, block.data(), block.size());
    if (family == ServoFamily::Quill) std::copy(kQuillMark, kQuillMark + 2, block.begin() + kQuillMarkAt);
    std::string error;
    if (!writeFileReplacing(*path, block.data(), parameterFileSize(family), error)) {
        user_.showError(text::kFileErrorCaption, error);
        return FileOutcome::Failed;
    }
    state_.ParamBlock = block;
    return FileOutcome::Done;
}

}  // namespace servoprog
