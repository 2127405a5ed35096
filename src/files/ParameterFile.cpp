#include "files/ParameterFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/MainWindowModel.h"
#include "files/SafeFile.h"
#include "params/Editor.h"
#include "params/Families.h"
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
    const FamilyFacts* f = familyFacts(family);
    return f ? f->fileSize : kParamBlockSize;
}

ParameterFile::ParameterFile(ProgramState& state, Editor& editor, MessageLog& log, UserPorts& user)
    : state_(state), editor_(editor), log_(log), user_(user) {}

Outcome ParameterFile::imgOpenClick() {
    const auto path = user_.chooseOpenFile(filter::kParameterFile);
    if (!path) return Outcome::cancelled();
    // One byte more than the largest layout tells a file of the right size from a longer one.
    std::vector<std::uint8_t> head;
    std::string error;
    if (!readFileHead(*path, kParamBlockSize + 1, head, error)) {
        user_.showError(text::kFileErrorCaption, error);
        return Outcome::failed(error);
    }
    Outcome opened = openContent(head.data(), head.size());
    if (opened.ok() && afterOpen) afterOpen(*path);
    return opened;
}

Outcome ParameterFile::openContent(const std::uint8_t* data, std::size_t size) {
    // The family is read after the dialog: a poll during the dialog decides the layout.
    const ServoFamily family = state_.CurrentFamily;
    const std::size_t expected = parameterFileSize(family);
    if (size != expected) {
        log_.LogMessage(text::kIncorrectParameterFile);
        return Outcome::refused(text::kIncorrectParameterFile);
    }
    auto& block = state_.ParamBlock;
    std::copy(data, data + expected, block.begin());
    // A mismatched mark is refused after the copy: the bytes stay in ParamBlock, the editor
    // keeps showing what it showed.
    const FamilyFacts* facts = familyFacts(family);
    const auto mark = facts ? facts->fileMark : FamilyFacts::FileMark::None;
    if ((mark == FamilyFacts::FileMark::RefuseMark && hasQuillMark(block.data())) ||
        (mark == FamilyFacts::FileMark::Mark && !hasQuillMark(block.data()))) {
        log_.LogMessage(text::kIncorrectParameterFile);
        return Outcome::refused(text::kIncorrectParameterFile);
    }
    if (hasEditor(family)) decodeForFamily(editor_, family, block.data(), block.size());
    return Outcome::done();
}

Outcome ParameterFile::imgSaveClick() {
    if (beforeSave && !beforeSave()) return Outcome::cancelled();
    return SaveParameterFile();
}

Outcome ParameterFile::SaveParameterFile() {
    // Without a block the editor knows there is nothing to write: say so rather than leave an
    // empty file, and before the dialog rather than after it.
    if (!hasEditor(state_.CurrentFamily)) {
        log_.LogMessage(text::kNothingToSave);
        return Outcome::refused(text::kNothingToSave);
    }
    const auto path = user_.chooseSaveFile(filter::kParameterFile);
    if (!path) return Outcome::cancelled();
    const ServoFamily family = state_.CurrentFamily;  // the servo may have gone during the dialog
    if (!hasEditor(family)) {
        log_.LogMessage(text::kNothingToSave);
        return Outcome::refused(text::kNothingToSave);
    }
    // Encoded in a copy: ParamBlock takes the encoder's output only once the file holds it.
    auto block = state_.ParamBlock;
    encodeForFamily(editor_, family, block.data(), block.size());
    if (familyFacts(family)->fileMark == FamilyFacts::FileMark::Mark)
        std::copy(kQuillMark, kQuillMark + 2, block.begin() + kQuillMarkAt);
    std::string error;
    if (!writeFileReplacing(*path, block.data(), parameterFileSize(family), error)) {
        user_.showError(text::kFileErrorCaption, error);
        return Outcome::failed(error);
    }
    state_.ParamBlock = block;
    if (afterSave) afterSave(*path);
    return Outcome::done();
}

}  // namespace servoprog
