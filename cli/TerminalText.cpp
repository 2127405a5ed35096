/*
 * Rewrites text byte by byte so that terminal control bytes appear as \xNN escapes while
 * well-formed UTF-8 passes through. terminalText walks the input and hands each non-ASCII lead
 * byte to utf8SequenceLength, which checks the lead byte's range and the second byte's bounds;
 * those bounds rule out overlong forms, surrogates and code points above U+10FFFF. escapeByte
 * appends the four-character escape. A sequence that fails the check costs one escaped byte, and
 * scanning resumes at the following byte.
 */
#include "cli/TerminalText.h"

#include <cstdio>

namespace servoprog::cli {

namespace {

void escapeByte(std::string& out, unsigned char byte) {
    // Four characters plus the terminator; snprintf with sizeof keeps the write in bounds. For
    // example, 0x1B becomes "\x1b" in lowercase hex.
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    out += code;
}

// Length of the well-formed UTF-8 sequence of two or more bytes at the start of `s`, or 0.
std::size_t utf8SequenceLength(std::string_view s) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The bounds test guards the third and fourth bytes; the second byte is guarded by the size
    // check before it is read.
    const auto continuation = [&](std::size_t i) { return i < s.size() && (at(i) & 0xC0) == 0x80; };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size is tested before at(1), so a truncated sequence never reads past the view. For
    // example, E0 80 80 fails because 0x80 is below the raised low bound 0xA0.
    if (s.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(i)) return 0;
    return length;
}

}  // namespace

std::string terminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            escapeByte(out, byte);
            ++i;
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
        } else if (const std::size_t length = utf8SequenceLength(text.substr(i)); length == 0) {
            escapeByte(out, byte);
            ++i;
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F, the C1 controls: both bytes escaped.
            escapeByte(out, byte);
            // text[i + 1] exists here because a two-byte sequence was just confirmed.
            escapeByte(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            // The whole validated sequence is copied at once, so its continuation bytes are never
            // looked at alone.
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace servoprog::cli
