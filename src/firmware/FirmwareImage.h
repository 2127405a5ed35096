#pragma once
// The deciphered content of the two firmware image files and the items the updates send.
//
// Servo image (*.sfw, text, lines numbered from 0, positions counted from 1):
//   line 0    header: @2-3, @4-5 the two identity bytes (hex), @6-13 the model name (blanks
//             removed); an "@" anywhere marks it as a header
//   "$E1E2"   erase line: any line holding "$"; @2-3 E1, @4-5 E2
//   ":LLAAAA00DD..CC"  data record: any line holding ":" with "00" at @8-9 (Intel HEX type 00)
// A line may be both (erase first) or neither (skipped: other record types, blank lines).
//
// Card image (*.pcf, binary, size S): @0 a 1024-byte header area holding text up to its first
// zero byte ("@01", then "$PP" lines naming 1024-byte pages to erase); @1024 the body, sent in
// 1024-byte blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace servoprog {

// Splits text into lines as the image files are read: a line ends at CR, LF or CR LF, a zero
// byte ends the text, and a final line break does not start another (empty) line.
std::vector<std::string> splitImageLines(std::string_view text);

// Two hexadecimal digits (either case) at `at` (0-based) of `line`. False when the line is too
// short or a character is not a hex digit.
bool hexByteAt(std::string_view line, std::size_t at, std::uint8_t& out);

// --- servo image ---

// One Intel HEX data record: LL, address, type 00, LL data bytes, checksum CC.
struct HexRecord {
    std::uint8_t count = 0;
    std::uint16_t address = 0;
    std::array<std::uint8_t, 17> data{};  // the first `count` bytes are used
    std::uint8_t checksum = 0;            // CC as written in the line
};

// What one line of the image asks the update to send.
struct ServoImageLine {
    std::optional<std::array<std::uint8_t, 2>> erase;  // E1, E2
    std::optional<HexRecord> record;
};

struct ServoFirmwareImage {
    std::vector<std::string> lines;
    std::vector<ServoImageLine> items;       // one per line, in file order
    bool headerMarked = false;               // line 0 holds "@"
    std::array<std::uint8_t, 2> identity{};  // from the header (when marked)
    std::string model;                       // from the header, blanks removed
};

// Why a servo image is refused, and where (line index from 0, -1 for the whole file).
struct ImageProblem {
    int line = -1;
    std::string what;
};

// Classifies and converts every line, and checks every data record (byte count at most 17
// and matching the line, Intel HEX checksum) and the header's identity field. A file with no
// line at all is refused. On success the image is complete: nothing more can fail to convert
// while it is sent.
bool parseServoImage(std::vector<std::string> lines, ServoFirmwareImage& out, ImageProblem& problem);

// The Intel HEX checksum of a record: two's complement of the sum of LL, address, type, data.
std::uint8_t hexChecksum(std::uint8_t count, std::uint16_t address, std::uint8_t type,
                         const std::uint8_t* data);

// --- card image ---

inline constexpr std::size_t kCardHeaderArea = 1024;
inline constexpr std::size_t kCardImageMin = 1025;   // smallest accepted file
inline constexpr std::size_t kCardImageMax = 65535;  // largest accepted file

// A deciphered card image.
struct AdapterFirmwareImage {
    std::size_t size = 0;             // S, the file size
    std::vector<std::uint8_t> bytes;  // the deciphered file, zero-filled to 64 KiB
    std::vector<std::string> header;  // the header area's lines
};

// The header area's text (up to its first zero byte) as lines.
std::vector<std::string> cardHeaderLines(const std::vector<std::uint8_t>& bytes);

// Line 0 is "@01" (any letter case); on the forced path any line 0 holding "@" passes.
bool cardHeaderAccepted(const std::vector<std::string>& header, bool forced);

// The erase addresses (P × 1024) of the header lines after line 0 that begin with "$". False
// with the line index in badLine when a page number does not convert or exceeds 63 (the
// address would wrap).
bool cardErasePages(const std::vector<std::string>& header, std::vector<std::uint16_t>& addresses,
                    int& badLine);

// One body block: where it starts in the body and how long it is, and its flash address.
struct CardBlock {
    std::size_t offset = 0;  // from the start of the body
    std::size_t length = 0;  // 0..1024
    std::uint16_t address = 0;
};

// Blocks 0..floor(B/1024) of a body of B bytes: all 1024 long except the last, whose rest is
// rounded up to 16 and limited to 1024 (and is 0, still announced, when B is a multiple of 1024).
std::vector<CardBlock> cardBlocks(std::size_t fileSize);

}  // namespace servoprog
