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
#include "ports/UserPorts.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareImage.h"

namespace servoprog {

// Reads a whole file (UTF-8 path). False when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out);
// Writes a whole file (created or truncated). False when it cannot be written.
bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A servo image file as opened: its lines, or readable false when the file could not be read
// or did not decipher (wrong key, not a sealed file, cut short).
struct ServoImageFile {
    bool readable = false;
    std::vector<std::string> lines;
};

// OpenServoFirmwareImage: the open dialog with filter entry 2, then the chosen file deciphered
// in memory (no temporary file). nullopt when the user cancelled.
std::optional<ServoImageFile> OpenServoFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys);

// OpenAdapterFirmwareImage: the open dialog with filter entry 4, then the chosen file
// deciphered with the card key and IV. nullopt when the user cancelled, the size lies outside
// 1025..65535 bytes, or the file cannot be read (then an error box says so). A size that is
// not a multiple of 16 deciphers to all zero bytes (the header check then refuses it).
std::optional<AdapterFirmwareImage> OpenAdapterFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys);

// --- the maker's tools ---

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
