/*
 * Builds the inputs and reads the outputs of the firmware-update tests: hand-written Intel HEX
 * records, repeatable byte bodies, servo image text and card image bytes, enciphered with the keys
 * in `keys` and written to a per-test folder. tempPath creates that folder on first use and
 * TearDown deletes it, ignoring errors. commandsFrom and linesFrom turn the card's written reports
 * and the logged lines into lists that start from an index noted before a click.
 */
#include "FirmwareFixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "crypto/Aes.h"

namespace servoprog::testing {

// Lays out the count, the address high and low bytes, type 00 and the data, then appends the two's
// complement of their byte sum. Example: address 0x10 with the byte 0xAA sums 01+00+10+00+AA =
// 0xBB, which gives checksum 0x45 and the line ":01001000AA45". The final & 0xFF turns a sum whose
// low byte is 00 into checksum 00.
std::string hexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    // Written from the Intel HEX definition, independently of the program's parser.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                       static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address & 0xFF), 0x00};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (auto b : bytes) sum += b;
    bytes.push_back(static_cast<std::uint8_t>((0x100 - (sum & 0xFF)) & 0xFF));
    std::string line = ":";
    char hex[3];
    for (auto b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line;
}

// Each record holds perLine bytes at consecutive addresses, and the last one is shorter when
// needed. 48 bytes from 0x0400 give records at 0x0400, 0x0410 and 0x0420, then the end-of-file
// line. Empty data gives only that line.
std::vector<std::string> intelHexLines(const std::vector<std::uint8_t>& data, std::uint16_t base,
                                       int perLine) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(perLine)) {
        const std::size_t n = std::min(data.size() - at, static_cast<std::size_t>(perLine));
        lines.push_back(
            hexRecord(static_cast<std::uint16_t>(base + at),
                      std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                                data.begin() + static_cast<std::ptrdiff_t>(at + n))));
    }
    lines.push_back(":00000001FF");
    return lines;
}

// A linear congruential sequence in which each byte is bits 16 to 23 of the next state. The same n
// and seed always give the same bytes.
std::vector<std::uint8_t> patternBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> out(n);
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return out;
}

void FirmwareFixture::TearDown() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

// On the first call of a test, creates a folder named by process id, suite and test name, so
// concurrent runs and different tests do not share it. Later calls reuse it.
std::string FirmwareFixture::tempPath(const std::string& name) {
    if (dir_.empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / ("servoprog-fw-" + std::to_string(::getpid()) + "-" +
                                                         info->test_suite_name() + "-" + info->name());
        std::filesystem::create_directories(dir_);
    }
    return (dir_ / name).string();
}

std::string FirmwareFixture::writeTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = tempPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string FirmwareFixture::servoImageFile(const std::string& text) {
    TXAes aes;
    const auto key = keys.servoFirmwareKey();
    return writeTemp("image.sfw",
                     aes.AESEncBytes(std::vector<std::uint8_t>(text.begin(), text.end()), key.data()));
}

// The header is '@', the identity as four upper-case hex digits, then the model left-aligned in
// eight columns. For example, 0x0102 and "Y" give "@0102Y" followed by seven blanks. The 16-byte
// buffer cuts any model longer than ten characters.
std::string FirmwareFixture::servoImageText(std::uint16_t identity, const std::string& model,
                                            const std::vector<std::string>& lines) {
    char head[16];
    std::snprintf(head, sizeof head, "@%04X%-8s", identity, model.c_str());
    std::string text = std::string(head) + "\r\n";
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

std::vector<std::uint8_t> FirmwareFixture::cardPlain(const std::string& header,
                                                     const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> plain(1024, 0);
    std::copy(header.begin(), header.end(), plain.begin());
    plain.insert(plain.end(), body.begin(), body.end());
    return plain;
}

std::string FirmwareFixture::cardImageFile(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> file(plain.size(), 0);
    TXAes aes;
    if (plain.size() % 16 == 0)
        aes.AESEncBuf(plain.data(), static_cast<unsigned>(plain.size()), file.data(),
                      keys.cardFirmwareKey.data(), keys.cardFirmwareIv.data());
    else
        file = plain;  // cannot be enciphered; the program must refuse it anyway
    return writeTemp("image.pcf", file);
}

// Gives the poll up to 2000 ms of simulated time. An ASSERT failure here only leaves this helper,
// so the calling test carries on.
void FirmwareFixture::identify() {
    connect();
    ASSERT_TRUE(clock.runUntil(
        [this] { return program->state.ServoPresent && program->state.CurrentFamily != ServoFamily::None; },
        2000));
}

std::vector<std::uint8_t> FirmwareFixture::commandsFrom(std::size_t from) {
    std::vector<std::uint8_t> out;
    const auto& w = card().written();
    for (std::size_t i = from; i < w.size(); ++i) out.push_back(w[i][1]);
    return out;
}

std::vector<std::string> FirmwareFixture::linesFrom(std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < logged.size(); ++i) {
        const std::string& l = logged[i];
        // Progress lines end in '%'. They are dropped so that expected line lists do not depend on
        // the image size.
        if (!l.empty() && l.back() == '%') continue;
        out.push_back(l);
    }
    return out;
}

}  // namespace servoprog::testing
