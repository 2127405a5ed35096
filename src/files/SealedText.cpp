/*
 * Converts between a parameter block and the line-based plain text of a sealed config.
 * sealedTextLines cuts the deciphered buffer into lines up to the first zero byte. parseSealedText
 * walks those lines in order (header word, version, servo name, count, then one hex byte per line)
 * and stops at the first line that fails, so the earliest problem decides the status.
 * buildSealedText writes the same layout with CR LF endings and zero fill.
 */
#include "files/SealedText.h"
#include "core/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace servoprog {

namespace {

constexpr std::string_view kHeaderWord = "SUCESS";
constexpr int kVersion = 1;

// A decimal integer: an optional sign and at least one digit, nothing else, within 32 bits.
std::optional<long long> decimal(std::string_view s) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) i = 1;
    if (i == s.size()) return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // Checked at every digit, so a long run of digits cannot overflow v; 0x80000000 itself is
        // let through for the negative limit.
        if (v > 0x80000000LL) return std::nullopt;
    }
    if (negative) v = -v;
    // Example: "-2147483648" passes because its magnitude equals 0x80000000, while "2147483648" is
    // refused here.
    if (v > 0x7FFFFFFFLL) return std::nullopt;
    return v;
}

// A hexadecimal number of at most 32 bits (leading zeros aside); its low 8 bits.
std::optional<std::uint8_t> hexByte(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        const int d = hexDigitValue(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint64_t>(d);
        // Leading zeros keep v small, so "0000000001" passes; "1FF" gives 0x1FF and returns 0xFF.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint8_t>(v & 0xFF);
}

SealedContent damaged(std::size_t line, const char* what) {
    SealedContent c;
    c.status = SealedContent::Status::Damaged;
    c.problem = "line " + std::to_string(line) + " " + what;
    return c;
}

SealedContent refused(SealedContent::Status status) {
    SealedContent c;
    c.status = status;
    return c;
}

}  // namespace

std::vector<std::string_view> sealedTextLines(const std::uint8_t* plain, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(plain);
    // The text ends at the first zero byte; with none, the whole size is text.
    const std::size_t length = std::find(plain, plain + size, 0) - plain;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text + start, i - start);
        // CR LF counts as one line end, while two line ends in a row, as in "A\r\rB", give an
        // empty line between "A" and "B".
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line without a line end is still kept, and a line end at the very end adds no empty
    // line.
    if (start < length) lines.emplace_back(text + start, length - start);
    return lines;
}

SealedContent parseSealedText(const std::uint8_t* plain, std::size_t size, std::string_view servoName) {
    using Status = SealedContent::Status;
    const auto lines = sealedTextLines(plain, size);
    // Line n (counted from 1), or nothing when the text is shorter.
    auto line = [&](std::size_t n) -> std::optional<std::string_view> {
        if (n > lines.size()) return std::nullopt;
        return lines[n - 1];
    };
    // The header is checked first, so a buffer deciphered with another key fails here as NotSealed
    // rather than Damaged.
    if (!line(1) || !equalIgnoringCase(*line(1), kHeaderWord)) return refused(Status::NotSealed);
    if (!line(2)) return damaged(2, "is missing");
    const auto version = decimal(*line(2));
    if (!version) return damaged(2, "is not a decimal number");
    // A version that converts but differs from 1 is OtherServo, not Damaged.
    if (*version != kVersion) return refused(Status::OtherServo);
    if (!line(3)) return damaged(3, "is missing");
    if (!equalIgnoringCase(*line(3), servoName)) return refused(Status::OtherServo);
    if (!line(4)) return damaged(4, "is missing");
    const auto count = decimal(*line(4));
    if (!count) return damaged(4, "is not a decimal number");
    // The destination holds one parameter block: a larger count is not a file for this servo.
    if (*count < 0 || *count > static_cast<long long>(kSealedConfigMaxBytes))
        return refused(Status::OtherServo);

    SealedContent c;
    c.count = static_cast<std::size_t>(*count);
    for (std::size_t i = 0; i < c.count; ++i) {
        const std::size_t n = 5 + i;
        if (!line(n)) return damaged(n, "is missing");
        const auto byte = hexByte(*line(n));
        if (!byte) return damaged(n, "is not a hexadecimal number");
        c.bytes[i] = *byte;
    }
    c.status = Status::Ok;
    return c;
}

bool buildSealedText(std::string_view name, const std::uint8_t* bytes, std::size_t count,
                     std::array<std::uint8_t, kSealedConfigSize>& plain, std::string& error) {
    // The three-byte string_view includes the zero byte, which a plain literal would end before.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        error = "the servo name must not hold a line break or a zero byte";
        return false;
    }
    if (count > kSealedConfigMaxBytes) {
        error = "a sealed config carries at most " + std::to_string(kSealedConfigMaxBytes) + " bytes, not " +
                std::to_string(count);
        return false;
    }
    std::string text;
    text.append(kHeaderWord).append("\r\n");
    text.append(std::to_string(kVersion)).append("\r\n");
    text.append(name).append("\r\n");
    text.append(std::to_string(count)).append("\r\n");
    for (std::size_t i = 0; i < count; ++i) {
        char hex[3];
        // hex holds two digits and the terminating zero; a byte always prints as exactly two
        // digits, e.g. 10 as "0A".
        std::snprintf(hex, sizeof hex, "%.2X", static_cast<unsigned>(bytes[i]));
        text.append(hex).append("\r\n");
    }
    // With count 95 the fixed lines take 17 bytes plus the name and the bytes take 380, so the
    // name may be at most 114 bytes before the 511-byte limit is passed.
    if (text.size() > kSealedConfigSize - 1) {
        error = "the text would be " + std::to_string(text.size()) + " bytes; at most " +
                std::to_string(kSealedConfigSize - 1) + " fit (the servo name is too long)";
        return false;
    }
    // The zero fill after the text is what sealedTextLines uses to find where the text ends.
    plain.fill(0);
    std::memcpy(plain.data(), text.data(), text.size());
    return true;
}

}  // namespace servoprog
