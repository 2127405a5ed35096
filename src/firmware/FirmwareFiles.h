#pragma once
// Opening the two firmware image files through the open dialog, and the maker's side: sealing
// an image so that the program accepts it.
//
// *.sfw: the sealed container of TXAes (servo firmware key), holding the image text.
// *.pcf: the whole file is AES-128 CBC ciphertext under the card key and IV; 1025..65535 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareImage.h"
#include "ports/Clock.h"
#include "ports/UserPorts.h"

namespace servoprog {

// Reads a whole file (UTF-8 path) of at most kMaxServoImageFile bytes. False when it cannot be
// opened or read, or is larger.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);
// Writes a whole file (created or truncated). False when it cannot be written.
bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A servo image file as opened: its lines, or readable false when the file could not be read
// or did not decipher (wrong key, not a sealed file, cut short).
struct ServoImageFile {
    bool readable = false;
    std::vector<std::string> lines;
};

// The lines of a sealed servo image (the bytes of a *.sfw file); readable false when it does
// not decipher.
ServoImageFile decipherServoImage(const std::vector<std::uint8_t>& sealed, TXAes& xs1, const Keys& keys);

// OpenServoFirmwareImage: the open dialog with filter entry 2, then the chosen file deciphered
// in memory (no temporary file). nullopt when the user cancelled; a file larger than
// kMaxServoImageFile is not read (readable false).
// With a clock, reading and deciphering run through its runBlocking (away from a window's loop).
std::optional<ServoImageFile> OpenServoFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys,
                                                     Clock* clock = nullptr);

// A card image deciphered from the bytes of a *.pcf file: nullopt when their number lies outside
// 1025..65535.
std::optional<AdapterFirmwareImage> decipherAdapterImage(const std::vector<std::uint8_t>& file, TXAes& xs1,
                                                         const Keys& keys);

// OpenAdapterFirmwareImage: the open dialog with filter entry 4, then the chosen file
// deciphered with the card key and IV. nullopt when the user cancelled, the size lies outside
// 1025..65535 bytes, or the file cannot be read (then an error box says so). A size that is
// not a multiple of 16 deciphers to all zero bytes (the header check then refuses it). Never
// reads more than 65536 bytes of the file.
std::optional<AdapterFirmwareImage> OpenAdapterFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys,
                                                             Clock* clock = nullptr);

// --- the maker's tools ---

// The records of an Intel HEX text (the file given to the sealing tool), checked so that none
// is lost on the way into an image: the update sends type 00 records by their 16-bit address
// and skips every other line. A UTF-8 byte-order mark is skipped, blanks at the end of a line
// and empty lines are dropped. Refused, with the line's index (from 0) in `problem`: a NUL
// byte, UTF-16 text, a line that is not a record (":" then pairs of hex digits, the byte count
// matching the line, a correct checksum), a data record of more than 17 bytes, an extended
// address other than 0 (the servo's addresses have 16 bits), a record type that Intel HEX does
// not define, anything after the end-of-file record, and a text without a data record.
// `lineIndex` gives each returned record's line index in the text.
bool readIntelHex(std::string_view text, std::vector<std::string>& records, std::vector<int>& lineIndex,
                  ImageProblem& problem);

// The text of a servo image: the header line "@" + identity (4 hex digits) + the model padded
// to 8 characters, one "$E1E2" line per erase argument pair, then the Intel HEX lines as
// given; lines end with CR LF. False with a message when the model is longer than 8
// characters or holds "$" or ":" (which would make the header an erase line or a record).
bool servoImageText(std::uint16_t identity, const std::string& model,
                    const std::vector<std::uint16_t>& erases, const std::vector<std::string>& hexLines,
                    std::string& text, std::string& error);

// Seals image text with the servo firmware key: the bytes of a *.sfw file.
std::vector<std::uint8_t> sealServoImage(TXAes& xs1, const Keys& keys, const std::string& text);

// A *.pcf file: the header area ("@01", one "$PP" line per page, zero-filled to 1024 bytes),
// the body zero-padded to a multiple of 16, all enciphered with the card key and IV. False
// with a message when a page exceeds 63, the body is empty or the file would pass 65535 bytes.
bool sealAdapterImage(TXAes& xs1, const Keys& keys, const std::vector<int>& pages,
                      const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& file,
                      std::string& error);

}  // namespace servoprog
