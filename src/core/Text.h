#pragma once
// Small text helpers, written once for every layer: hexadecimal digits, letter case and blanks.
// Letter case means the 26 Latin letters only: names and keywords are 8-bit texts in no known
// code page, and the result must not depend on the computer's locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace servoprog {

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
int hexDigitValue(char c);
// The upper-case digit of the low four bits of v.
char upperHexDigit(unsigned v);
// Appends the byte as two upper-case hexadecimal digits.
void appendHexByte(std::string& text, std::uint8_t byte);

char upperAscii(char c);
std::string upperAscii(std::string_view text);
// Equal, with letter case ignored.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The text with every blank (' ') removed.
std::string withoutBlanks(std::string_view text);

}  // namespace servoprog
