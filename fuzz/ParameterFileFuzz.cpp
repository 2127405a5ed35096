// Opening a parameter file on any bytes: the first byte picks the servo family in the card (and
// whether it was made after May 2020), the rest is the file's content as Open read it. An
// accepted file is then encoded over ParamBlock as Save would do.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "files/ParameterFile.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"
#include "params/PowerTuning.h"

using namespace servoprog;

namespace {

using fuzz::check;
using fuzz::NoUser;  // never asked: Open is given its content directly

constexpr ServoFamily kFamilies[] = {ServoFamily::None,  ServoFamily::Orin, ServoFamily::Pavo,
                                     ServoFamily::Quill, ServoFamily::Rune, ServoFamily::Vexo};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ProgramState state;
    state.CurrentFamily = kFamilies[data[0] % std::size(kFamilies)];
    state.ProducedSinceMay2020 = (data[0] & 0x80) != 0;
    MainWindowModel window;
    PowerTuning power(window.Form3);
    NoUser user;
    Editor editor(state, user, window.vgcrnrbtnCornerButton5, window.vgcrnrbtnCornerButton9, power);
    MessageLog log;
    ParameterFile files(state, editor, log, user);

    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;
    const Outcome outcome = files.openContent(file, fileSize);
    if (outcome != FileOutcome::Done) {
        check(outcome == FileOutcome::Refused && log.visibleLines().size() == 1);
        return 0;
    }
    check(log.visibleLines().empty() && fileSize == parameterFileSize(state.CurrentFamily));
    check(std::equal(file, file + fileSize, state.ParamBlock.begin()));
    encodeForFamily(editor, state.CurrentFamily, state.ParamBlock.data(), state.ParamBlock.size());
    return 0;
}
