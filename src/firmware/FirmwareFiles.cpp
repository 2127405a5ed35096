#include "firmware/FirmwareFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/MainWindowModel.h"
#include "firmware/BootProtocol.h"

namespace servoprog {

namespace {

std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The size of a file, or -1 when it cannot be opened.
long long fileSize(const std::string& path) {
    std::ifstream in(pathOf(path), std::ios::binary | std::ios::ate);
    if (!in) return -1;
    return static_cast<long long>(in.tellg());
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(pathOf(path), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

std::optional<ServoImageFile> OpenServoFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys) {
    const auto path = user.chooseOpenFile(filter::kServoFirmware);
    if (!path) return std::nullopt;
    ServoImageFile file;
    std::vector<std::uint8_t> sealed, plain;
    if (!readWholeFile(*path, sealed)) return file;
    const Keys::Key16 key = keys.servoFirmwareKey();
    xs1.SetKeyLen(16);
    // Deciphered in memory: a fixed name in the shared temporary folder could be read or
    // replaced by anyone on the machine while the update runs.
    if (xs1.AESDecBytes(sealed, plain, key.data()) != TXAes::kDecOk) return file;
    file.readable = true;
    file.lines = splitImageLines(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    return file;
}

std::optional<AdapterFirmwareImage> OpenAdapterFirmwareImage(UserPorts& user, TXAes& xs1, const Keys& keys) {
    const Keys::Key16 key = keys.cardFirmwareKey;
    const Keys::Key16 iv = keys.cardFirmwareIv;
    const auto path = user.chooseOpenFile(filter::kCardFirmware);
    if (!path) return std::nullopt;
    const long long size = fileSize(*path);
    std::vector<std::uint8_t> input;
    if (size < 0 || !readWholeFile(*path, input)) {
        user.showError("Error", "Cannot open file \"" + *path + "\".");
        return std::nullopt;
    }
    if (size < static_cast<long long>(kCardImageMin) || size > static_cast<long long>(kCardImageMax))
        return std::nullopt;
    AdapterFirmwareImage image;
    image.size = input.size();
    input.resize(boot::kFlashSize, 0);
    image.bytes.assign(boot::kFlashSize, 0);
    xs1.SetKeyLen(16);
    // A size that is not a multiple of 16 deciphers nothing: the image stays all zero.
    xs1.AESDecBuf(input.data(), static_cast<unsigned>(image.size), image.bytes.data(), key.data(), iv.data());
    image.header = cardHeaderLines(image.bytes);
    return image;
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
    char head[8];
    std::snprintf(head, sizeof head, "@%04X", identity);
    text = head + model + std::string(8 - model.size(), ' ') + "\r\n";
    for (std::uint16_t e : erases) {
        char line[8];
        std::snprintf(line, sizeof line, "$%04X", e);
        text += std::string(line) + "\r\n";
    }
    for (const auto& l : hexLines) text += l + "\r\n";
    return true;
}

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
        if (p < 0 || p >= boot::kFlashSize / boot::kCardPage) {
            error = "erase page " + std::to_string(p) + " is outside 0..63";
            return false;
        }
        char line[8];
        std::snprintf(line, sizeof line, "$%02X\r\n", p);
        header += line;
    }
    if (header.size() >= kCardHeaderArea) {
        error = "too many erase pages for the 1024-byte header area";
        return false;
    }
    if (body.empty()) {
        error = "the firmware body is empty";
        return false;
    }
    std::vector<std::uint8_t> plain(kCardHeaderArea, 0);
    std::copy(header.begin(), header.end(), plain.begin());
    plain.insert(plain.end(), body.begin(), body.end());
    plain.resize((plain.size() + 15) / 16 * 16, 0);
    if (plain.size() > kCardImageMax) {
        error = "the firmware body is larger than " +
                std::to_string((kCardImageMax / 16 * 16) - kCardHeaderArea) + " bytes";
        return false;
    }
    file.assign(plain.size(), 0);
    xs1.SetKeyLen(16);
    xs1.AESEncBuf(plain.data(), static_cast<unsigned>(plain.size()), file.data(), keys.cardFirmwareKey.data(),
                  keys.cardFirmwareIv.data());
    return true;
}

}  // namespace servoprog
