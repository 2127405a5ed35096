#pragma once
// Parameter files (*.svo): the "Open" and "Save" buttons keep the parameter block of the
// current servo in a plain file. The file is the raw block and nothing else, so the servo in
// the card (CurrentFamily) decides its layout:
//
//   Orin                 22 bytes, ParamBlock 0..21
//   Pavo, Rune           95 bytes, ParamBlock 0..94
//   Quill                95 bytes, ParamBlock 0..94 with the mark 0x56 0x33 ("V3") at 93..94;
//                        a Pavo refuses a file that carries the mark, a Quill one that lacks it
//   Vexo, none           Open loads 95 bytes into ParamBlock and shows nothing; Save writes nothing

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/MessageLog.h"
#include "core/Outcome.h"
#include "core/ProgramState.h"
#include "ports/UserPorts.h"

namespace servoprog {

class Editor;

// How a file action ended: Done (loaded or written), Cancelled (the dialog was cancelled, or
// beforeSave ended the action), Refused (the file or the state did not fit: one line in the
// message log says why), Failed (the file could not be opened, read or written: an error box
// said so).
using FileOutcome = Outcome::Kind;

class ParameterFile {
  public:
    ParameterFile(ProgramState& state, Editor& editor, MessageLog& log, UserPorts& user);

    // "Open" (imgOpenClick): choose a *.svo file, load it into ParamBlock and show it.
    Outcome imgOpenClick();
    // "Save" (imgSaveClick): beforeSave first, then SaveParameterFile.
    Outcome imgSaveClick();
    // The save proper: choose a *.svo file, encode the editor over ParamBlock and write it.
    Outcome SaveParameterFile();

    // Open's steps after the file was read: `data` is the start of the file, `size` its length
    // (a caller reads at most one byte more than the largest layout, 96).
    Outcome openContent(const std::uint8_t* data, std::size_t size);

    // Runs at the start of Save (the maintenance keywords); false ends the action there.
    std::function<bool()> beforeSave;
    // Run once Open has loaded a file or Save has written one, with the file's path as chosen:
    // the window says in the log what was done and where (the command line prints its own).
    std::function<void(const std::string& path)> afterOpen;
    std::function<void(const std::string& path)> afterSave;

  private:
    ProgramState& state_;
    Editor& editor_;
    MessageLog& log_;
    UserPorts& user_;
};

// The size of a parameter file for the servo family in the card (22 for Orin, else 95).
std::size_t parameterFileSize(ServoFamily family);

inline constexpr std::size_t kQuillMarkAt = 93;  // bytes 93, 94 of a Quill file
inline constexpr std::uint8_t kQuillMark[2] = {0x56, 0x33};

namespace text {
inline constexpr const char* kIncorrectParameterFile = "Incorrect config file,please check it.";
inline constexpr const char* kNothingToSave =
    "Nothing to save: no servo with a parameter editor is in the card.";
inline constexpr const char* kFileErrorCaption = "Error";  // caption of the file error boxes
}  // namespace text

}  // namespace servoprog
