#pragma once
// The plain text inside a sealed configuration file (*.svc): 512 bytes, text lines followed by
// zero bytes to the end. Each line ends with CR LF (the reader also takes CR or LF alone):
//
//   1      "SUCESS"
//   2      "1"
//   3      the name of the servo the file is for (as the servo reports it)
//   4      N, the number of parameter bytes, decimal, at most 95
//   5..4+N parameter byte 0..N-1, two upper-case hex digits ("%.2X")
//
// The text must leave at least one zero byte, so it is at most 511 bytes long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramState.h"

namespace servoprog {

inline constexpr std::size_t kSealedConfigSize = 512;                  // the file and its plain buffer
inline constexpr std::size_t kSealedConfigMaxFile = 1024;              // larger files are refused
inline constexpr std::size_t kSealedConfigMaxBytes = kParamBlockSize;  // the largest N

// What the parser made of a deciphered buffer.
struct SealedContent {
    enum class Status {
        Ok,          // bytes[0..count-1] hold the parameter bytes
        NotSealed,   // line 1 is not "SUCESS": another key, or not a sealed config at all
        OtherServo,  // line 2 is not 1, line 3 is not the servo's name, or N is out of range
        Damaged,     // a number that does not convert or a missing line: `problem` says which
    };
    Status status = Status::Damaged;
    std::size_t count = 0;
    std::array<std::uint8_t, kSealedConfigMaxBytes> bytes{};
    std::string problem;  // for Damaged: "line 7 is missing", "line 5 is not a hexadecimal number"
};

// The lines of the text: up to the first zero byte (or the whole buffer), split at CR LF, CR
// or LF. A line end at the very end of the text does not start another line.
std::vector<std::string_view> sealedTextLines(const std::uint8_t* plain, std::size_t size);

// Reads the deciphered buffer for the servo called `servoName`. The header word and the name
// are compared without regard to letter case; lines after line 4+N are ignored.
SealedContent parseSealedText(const std::uint8_t* plain, std::size_t size, std::string_view servoName);

// The maker's side: the 512-byte plain buffer for `name` and the first `count` bytes of
// `bytes`. False, with `error` saying why, when the name holds a line break or a zero byte,
// count is above 95 or the text would not leave a zero byte at the end.
bool buildSealedText(std::string_view name, const std::uint8_t* bytes, std::size_t count,
                     std::array<std::uint8_t, kSealedConfigSize>& plain, std::string& error);

}  // namespace servoprog
