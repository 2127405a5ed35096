/*
 * Reads, deciphers and writes the two firmware image files, and checks and seals images for the
 * maker's tools. A servo image is deciphered whole in memory and split into lines by
 * splitImageLines. A card image is padded to 64 KiB, deciphered with key and IV, and its header
 * area split into lines. Both Open functions run the file dialog first, then the read and decipher
 * through offTheLoop, and report read errors only after that work has returned. On the maker's
 * side, readIntelHex checks the HEX text, servoImageText builds the image text, and the two seal
 * functions encipher the result.
 */
#include "firmware/FirmwareFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "core/InputFile.h"

#include "core/MainWindowModel.h"
#include "firmware/BootProtocol.h"

namespace servoprog {

// The error text from readWholeInput is dropped, so callers see the same false for an unreadable
// file and for one above kMaxServoImageFile.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::string error;
    return readWholeInput(path, kMaxServoImageFile, out, error);
}

// The file is truncated, so no earlier content remains after the new bytes. close() flushes, so
// the fail check after it also catches a write that failed on flush.
bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// Each function that uses xs1 sets the key length first, so none depends on the state another call
// left in the shared TXAes object.
ServoImageFile decipherServoImage(const std::vector<std::uint8_t>& sealed, TXAes& xs1, const Keys& keys) {
    ServoImageFile file;
    std::vector<std::uint8_t> plain;
    const Keys::Key16 key = keys.servoFirmwareKey();
    xs1.SetKeyLen(16);
    // Deciphered in memory: a fixed name in the shared temporary folder could be read or
    // replaced by anyone on the machine while the update runs.
    if (xs1.AESDecBytes(sealed, plain, key.data()) != TXAes::kDecOk) return file;
    // Set only after a successful decipher. An empty plain text still counts as readable and
    // yields zero lines, which parseServoImage then refuses with line -1.
    file.readable = true;
    file.lines = splitImageLines(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    return file;
}

namespace {

// Runs work through the clock's runBlocking when there is a clock; false when it did not run.
bool offTheLoop(Clock* clock, const std::function<void()>& work) {
    // Without a clock the work runs inline on the caller's thread and always counts as having run.
    if (!clock) {
        work();
        return true;
    }
    return clock->runBlocking(work);
}

}  // namespace

std::optional<ServoImageFile> OpenServoFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys,
                                                     Clock* clock) {
    const auto path = user.chooseOpenFile(filter::kServoFirmware);
    if (!path) return std::nullopt;
    ServoImageFile file;
    // The result of offTheLoop is ignored here. When the work did not run, or the read failed,
    // file keeps readable false, and the caller reports an unreadable image rather than a cancel.
    offTheLoop(clock, [&] {
        std::vector<std::uint8_t> sealed;
        std::string error;
        if (readWholeInput(*path, kMaxServoImageFile, sealed, error))
            file = decipherServoImage(sealed, xs1, keys);
    });
    return file;
}

std::optional<AdapterFirmwareImage> decipherAdapterImage(const std::vector<std::uint8_t>& file, TXAes& xs1,
                                                         const Keys& keys) {
    // The size check comes before the copy, so resizing to kFlashSize only appends zeros. For
    // example, 1025 bytes gain 64511 zero bytes.
    if (file.size() < kCardImageMin || file.size() > kCardImageMax) return std::nullopt;
    const Keys::Key16 key = keys.cardFirmwareKey;
    const Keys::Key16 iv = keys.cardFirmwareIv;
    AdapterFirmwareImage image;
    image.size = file.size();
    std::vector<std::uint8_t> input = file;
    // Only image.size bytes are deciphered. The rest of image.bytes stays zero, so later reads of
    // body blocks past the file's end see zeros.
    input.resize(boot::kFlashSize, 0);
    image.bytes.assign(boot::kFlashSize, 0);
    xs1.SetKeyLen(16);
    // A size that is not a multiple of 16 deciphers nothing: the image stays all zero.
    xs1.AESDecBuf(input.data(), static_cast<unsigned>(image.size), image.bytes.data(), key.data(), iv.data());
    // cardHeaderLines looks only at the first 1024 bytes, and only up to the first zero byte among
    // them.
    image.header = cardHeaderLines(image.bytes);
    return image;
}

std::optional<AdapterFirmwareImage> OpenAdapterFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys,
                                                             Clock* clock) {
    const auto path = user.chooseOpenFile(filter::kCardFirmware);
    if (!path) return std::nullopt;
    std::vector<std::uint8_t> input;
    std::string error;
    InputRead read = InputRead::Failed;
    std::optional<AdapterFirmwareImage> image;
    // read, input and image are captured by reference and examined only after offTheLoop returns,
    // so the switch sees the final values the work left.
    if (!offTheLoop(clock, [&] {
            read = readInputFile(*path, kCardImageMax, input, error);
            if (read == InputRead::Ok) image = decipherAdapterImage(input, xs1, keys);
        }))
        return std::nullopt;  // the program is ending
    switch (read) {
        case InputRead::Failed:
            user.showError("Error", error);  // on the loop's thread: after the work above
            return std::nullopt;
        case InputRead::TooLarge:
            return std::nullopt;  // outside 1025..65535 bytes: silently, as a short file
        case InputRead::Ok:
            break;
    }
    // An Ok read of fewer than 1025 bytes already left image as nullopt in decipherAdapterImage,
    // so a short file also ends without a message.
    return image;
}

namespace {

// Checks one record line of an Intel HEX text. Empty when it is a record; else the problem.
std::string checkHexRecord(std::string_view line, std::uint8_t& type) {
    if (line.empty() || line[0] != ':') return "not an Intel HEX record (it does not begin with ':')";
    // A record is ':' followed by hex pairs, so its length is odd. Eleven characters is the
    // shortest possible record: ':' plus count, two address bytes, type and checksum, as in
    // ":00000001FF".
    if (line.size() < 11 || line.size() % 2 == 0) return "not an Intel HEX record (its length is wrong)";
    std::vector<std::uint8_t> bytes((line.size() - 1) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!hexByteAt(line, 1 + 2 * i, bytes[i]))
            return "not an Intel HEX record (a character is not a hex digit)";
    // The byte count plus 5 covers the count, the two address bytes, the type and the checksum.
    // For example, LL 0x10 needs 21 bytes, which is 43 characters.
    if (bytes.size() != bytes[0] + 5u) return "the record's byte count does not match the line";
    std::uint8_t sum = 0;
    // In a correct record, all bytes including the checksum add to 0 modulo 256.
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0) return "the record's checksum is wrong";
    type = bytes[3];
    switch (type) {
        case 0x00:
            if (bytes[0] > boot::kMaxRecordData) return "the record holds more than 17 data bytes";
            return {};
        case 0x01:
            return bytes[0] == 0 ? std::string() : "the end-of-file record holds data";
        case 0x02:
        case 0x04:
            // The update places records by their 16-bit address alone.
            if (bytes[0] != 2) return "the extended address record does not hold two bytes";
            if (bytes[4] != 0 || bytes[5] != 0)
                return "an extended address other than 0 cannot be placed in the servo";
            return {};
        case 0x03:
        case 0x05:
            // Start address records pass but are never sent, since only type 00 lines become
            // records.
            return bytes[0] == 4 ? std::string() : "the start address record does not hold four bytes";
        default:
            return "the record type is not one of Intel HEX";
    }
}

}  // namespace

bool readIntelHex(std::string_view text, std::vector<std::string>& records, std::vector<int>& lineIndex,
                  ImageProblem& problem) {
    records.clear();
    lineIndex.clear();
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        problem = {0, "the file is UTF-16 text; an Intel HEX file is ASCII"};
        return false;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // UTF-8 mark of Windows editors
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        const int line = static_cast<int>(splitImageLines(text.substr(0, nul)).size());
        const bool lineBroken = nul > 0 && (text[nul - 1] == '\r' || text[nul - 1] == '\n');
        problem = {lineBroken || nul == 0 ? line : line - 1,
                   "holds a NUL byte (UTF-16 text?); an Intel HEX file is ASCII"};
        return false;
    }
    const std::vector<std::string> lines = splitImageLines(text);
    bool ended = false, anyData = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty()) continue;
        // The index counts every line, empty ones included, so a reported problem matches the
        // text's own line numbering.
        const int index = static_cast<int>(i);
        // Blank lines after the end-of-file record pass, because they were skipped above.
        if (ended) {
            problem = {index, "the line follows the end-of-file record"};
            return false;
        }
        std::uint8_t type = 0;
        const std::string what = checkHexRecord(line, type);
        if (!what.empty()) {
            problem = {index, what};
            return false;
        }
        ended = type == 0x01;
        anyData = anyData || type == 0x00;
        records.emplace_back(line);
        lineIndex.push_back(index);
    }
    // A text whose records are only end-of-file or address records is refused here as a whole
    // (line -1).
    if (!anyData) {
        problem = {-1, "the file holds no Intel HEX data record"};
        return false;
    }
    return true;
}

bool servoImageText(std::uint16_t identity, const std::string& model,
                    const std::vector<std::uint16_t>& erases, const std::vector<std::string>& hexLines,
                    std::string& text, std::string& error) {
    if (model.size() > 8) {
        error = "the model name has more than 8 characters";
        return false;
    }
    if (model.find_first_of("$:\r\n") != std::string::npos) {
        error = "the model name may not hold '$', ':' or a line break";
        return false;
    }
    // "@" plus four hex digits plus the terminator fit in 8 bytes. Identity 0x1A2B with model "AB"
    // gives "@1A2BAB" followed by six blanks. parseServoImage reads this back as identity bytes
    // 0x1A and 0x2B at positions 1 and 3, and the model from position 5.
    char head[8];
    std::snprintf(head, sizeof head, "@%04X", identity);
    text = head + model + std::string(8 - model.size(), ' ') + "\r\n";
    for (std::uint16_t e : erases) {
        char line[8];
        // The high byte becomes E1 and the low byte E2. For example, 0x0C40 is written as "$0C40",
        // which parseLine reads as E1 0x0C and E2 0x40.
        std::snprintf(line, sizeof line, "$%04X", e);
        text += std::string(line) + "\r\n";
    }
    for (const auto& l : hexLines) text += l + "\r\n";
    return true;
}

// The text's bytes are sealed as they are, with no terminator, and decipherServoImage with the
// same key reverses this.
std::vector<std::uint8_t> sealServoImage(TXAes& xs1, const Keys& keys, const std::string& text) {
    const Keys::Key16 key = keys.servoFirmwareKey();
    xs1.SetKeyLen(16);
    return xs1.AESEncBytes(std::vector<std::uint8_t>(text.begin(), text.end()), key.data());
}

bool sealAdapterImage(TXAes& xs1, const Keys& keys, const std::vector<int>& pages,
                      const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& file,
                      std::string& error) {
    std::string header = "@01\r\n";
    for (int p : pages) {
        // The range 0..63 comes from 65536 / 1024. cardErasePages refuses the same pages when the
        // update reads them back.
        if (p < 0 || p >= boot::kFlashSize / boot::kCardPage) {
            error = "erase page " + std::to_string(p) + " is outside 0..63";
            return false;
        }
        char line[8];
        std::snprintf(line, sizeof line, "$%02X\r\n", p);
        header += line;
    }
    // Using >= keeps at least one zero byte after the header inside the area, which is where
    // cardHeaderLines stops reading.
    if (header.size() >= kCardHeaderArea) {
        error = "too many erase pages for the 1024-byte header area";
        return false;
    }
    if (body.empty()) {
        error = "the firmware body is empty";
        return false;
    }
    // Sized once: the header area, then the body padded to 16. Plain copies into it, since
    // g++ 12 takes the inlined vector insert for a copy out of bounds (-Warray-bounds).
    std::vector<std::uint8_t> plain((kCardHeaderArea + body.size() + 15) / 16 * 16, 0);
    // For example, a 100-byte body gives (1024 + 100 + 15) / 16 * 16 = 1136 bytes.
    std::memcpy(plain.data(), header.data(), header.size());
    std::memcpy(plain.data() + kCardHeaderArea, body.data(), body.size());
    // The largest body that passes is 65520 - 1024 = 64496 bytes.
    if (plain.size() > kCardImageMax) {
        error = "the firmware body is larger than " +
                std::to_string((kCardImageMax / 16 * 16) - kCardHeaderArea) + " bytes";
        return false;
    }
    // The ciphertext has the plain text's length: a multiple of 16 and at least 1040 bytes. That
    // length lies within the 1025..65535 sizes decipherAdapterImage accepts.
    file.assign(plain.size(), 0);
    xs1.SetKeyLen(16);
    xs1.AESEncBuf(plain.data(), static_cast<unsigned>(plain.size()), file.data(), keys.cardFirmwareKey.data(),
                  keys.cardFirmwareIv.data());
    return true;
}

}  // namespace servoprog
