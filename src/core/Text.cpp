/*
 * Implements the hex-digit, letter-case and blank helpers with plain character-range tests, so no
 * result depends on the locale; the text forms build on the one-character forms, with upperAscii
 * of a text mapping upperAscii over a copy and equalIgnoringCase comparing upper-cased pairs.
 */
#include "core/Text.h"

#include <algorithm>

namespace servoprog {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char upperHexDigit(unsigned v) {
    // Masking with 0x0F keeps the index within the 16 digits, which lets appendHexByte pass the
    // whole byte for its low digit: 0xA7 gives '7'.
    return "0123456789ABCDEF"[v & 0x0F];
}

void appendHexByte(std::string& text, std::uint8_t byte) {
    text += upperHexDigit(byte >> 4);
    text += upperHexDigit(byte);
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAscii(c);
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first: three-iterator std::equal reads as many characters of b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

}  // namespace servoprog
