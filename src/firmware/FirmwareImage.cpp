/*
 * Turns deciphered image contents into the items the updates send. Each servo image line goes
 * through parseLine: a '$' anywhere yields an erase pair, and a ':' with "00" at the type position
 * yields a data record, which parseRecord converts and checks. parseServoImage does this for every
 * line before the image is returned, so nothing is left to convert while it is being sent. For
 * card images, the header area is split into lines and checked, its "$PP" lines become erase
 * addresses, and cardBlocks cuts the body into 1024-byte blocks.
 */
#include "firmware/FirmwareImage.h"
#include "core/Text.h"

#include <algorithm>

#include "firmware/BootProtocol.h"

namespace servoprog {

namespace {

bool isDataRecord(std::string_view line) {
    // The ':' may stand anywhere, but the type digits are read at the fixed positions 7 and 8, as
    // in ":10010000...".
    return line.find(':') != std::string_view::npos && line.size() >= 9 && line[7] == '0' && line[8] == '0';
}

// Converts the pairs from position 2 on, (length - 1) / 2 of them, and checks the record.
bool parseRecord(std::string_view line, HexRecord& record, std::string& what) {
    // Pairs are read from position 1 on. If the line length is even, its last character stays
    // unread, and the length check below then refuses the line.
    const std::size_t pairs = (line.size() - 1) / 2;
    std::vector<std::uint8_t> bytes(pairs);
    for (std::size_t i = 0; i < pairs; ++i)
        if (!hexByteAt(line, 1 + 2 * i, bytes[i])) {
            what = "a hexadecimal field does not convert";
            return false;
        }
    const std::size_t count = bytes[0];
    // The fixed part is 11 characters (':' plus count, address, type and checksum), plus two
    // characters per data byte. For example, count 16 needs 43 characters.
    if (line.size() != 2 * count + 11) {
        what = "the record's byte count does not match the line";
        return false;
    }
    if (count > boot::kMaxRecordData) {
        what = "the record holds more than 17 data bytes";
        return false;
    }
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0) {
        what = "the record's checksum is wrong";
        return false;
    }
    record.count = static_cast<std::uint8_t>(count);
    record.address = static_cast<std::uint16_t>((bytes[1] << 8) | bytes[2]);
    // The length check guarantees count + 5 bytes, so the data and the checksum at 4 + count lie
    // inside bytes.
    std::copy_n(bytes.begin() + 4, count, record.data.begin());
    record.checksum = bytes[4 + count];
    return true;
}

bool parseLine(std::string_view line, ServoImageLine& item, std::string& what) {
    if (line.find('$') != std::string_view::npos) {
        std::array<std::uint8_t, 2> e{};
        // E1 and E2 are read at fixed positions 1 and 3, whatever position the '$' stands at.
        if (!hexByteAt(line, 1, e[0]) || !hexByteAt(line, 3, e[1])) {
            what = "the erase arguments do not convert";
            return false;
        }
        item.erase = e;
    }
    if (isDataRecord(line)) {
        HexRecord r;
        if (!parseRecord(line, r, what)) return false;
        item.record = r;
    }
    return true;
}

}  // namespace

std::vector<std::string> splitImageLines(std::string_view text) {
    // Text after the first zero byte is ignored.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one break, while CR CR counts as two. For example, "a\r\n\r\nb" splits
        // into "a", "" and "b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

bool hexByteAt(std::string_view line, std::size_t at, std::uint8_t& out) {
    if (at + 2 > line.size()) return false;
    const int hi = hexDigitValue(line[at]), lo = hexDigitValue(line[at + 1]);
    if (hi < 0 || lo < 0) return false;
    out = static_cast<std::uint8_t>(hi * 16 + lo);
    return true;
}

std::uint8_t hexChecksum(std::uint8_t count, std::uint16_t address, std::uint8_t type,
                         const std::uint8_t* data) {
    // For ":00000001FF", the sum is 1, and -1 & 0xFF gives 0xFF.
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    for (int i = 0; i < count; ++i) sum += data[i];
    return static_cast<std::uint8_t>(-sum & 0xFF);
}

bool parseServoImage(std::vector<std::string> lines, ServoFirmwareImage& out, ImageProblem& problem) {
    ServoFirmwareImage image;
    if (lines.empty()) {
        problem = {-1, "the file holds no firmware"};
        return false;
    }
    const std::string& header = lines[0];
    // An '@' anywhere marks the header, yet the identity is still read at positions 1 and 3.
    image.headerMarked = header.find('@') != std::string::npos;
    if (image.headerMarked) {
        if (!hexByteAt(header, 1, image.identity[0]) || !hexByteAt(header, 3, image.identity[1])) {
            problem = {0, "the identity bytes do not convert"};
            return false;
        }
        image.model = withoutBlanks(header.size() > 5 ? std::string_view(header).substr(5, 8) : "");
    }
    // There is one item per line, index-aligned with lines, and the header line is parsed like any
    // other.
    image.items.resize(lines.size());
    for (std::size_t j = 0; j < lines.size(); ++j) {
        std::string what;
        if (!parseLine(lines[j], image.items[j], what)) {
            problem = {static_cast<int>(j), what};
            return false;
        }
    }
    // Lines move in only after every line has parsed, and out is left untouched on failure.
    image.lines = std::move(lines);
    out = std::move(image);
    return true;
}

std::vector<std::string> cardHeaderLines(const std::vector<std::uint8_t>& bytes) {
    const std::size_t area = std::min(bytes.size(), kCardHeaderArea);
    const std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(area));
    return splitImageLines(text);
}

bool cardHeaderAccepted(const std::vector<std::string>& header, bool forced) {
    if (header.empty()) return false;
    const std::string& first = header[0];
    if (first.size() == 3 && first[0] == '@' && first[1] == '0' && first[2] == '1') return true;
    return forced && first.find('@') != std::string::npos;
}

bool cardErasePages(const std::vector<std::string>& header, std::vector<std::uint16_t>& addresses,
                    int& badLine) {
    constexpr int kPages = boot::kFlashSize / boot::kCardPage;
    addresses.clear();
    for (std::size_t i = 1; i < header.size(); ++i) {
        if (header[i].empty() || header[i][0] != '$') continue;
        std::uint8_t page = 0;
        // Page 0x3F gives address 64512. Page 0x40 would give 65536, which does not fit 16 bits.
        if (!hexByteAt(header[i], 1, page) || page >= kPages) {
            badLine = static_cast<int>(i);
            return false;
        }
        addresses.push_back(static_cast<std::uint16_t>(page * boot::kCardPage));
    }
    return true;
}

std::vector<CardBlock> cardBlocks(std::size_t fileSize) {
    std::vector<CardBlock> blocks;
    if (fileSize < kCardHeaderArea) return blocks;
    const std::size_t body = fileSize - kCardHeaderArea;
    const std::size_t page = boot::kCardPage;
    const std::size_t last = body / page;
    for (std::size_t n = 0; n <= last; ++n) {
        std::size_t length = page;
        // For example, fileSize 3000 leaves a body of 1976 bytes: block 0 is 1024 long, and block
        // 1 rounds 952 up to 960. For fileSize 2048, block 1 has length 0.
        if (n == last) length = std::min((body - n * page + 15) / 16 * 16, page);
        blocks.push_back({n * page, length, static_cast<std::uint16_t>((n * page) & 0xFFFF)});
    }
    return blocks;
}

}  // namespace servoprog
