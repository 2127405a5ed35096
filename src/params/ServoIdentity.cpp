/*
 * Turns raw identity bytes into display text and checks the production date against May 2020. The
 * name and version formatters read fixed byte counts, and the Orin date is unpacked from two bytes
 * by bit fields.
 */
#include "params/ServoIdentity.h"

#include <cstdio>

namespace servoprog {

std::string servoNameFrom(const std::uint8_t* bytes) {
    std::string name;
    // The loop stops after 8 bytes even when no zero byte appears.
    for (int i = 0; i < 8 && bytes[i] != 0; ++i) name += bytes[i] == 0x2A ? ' ' : static_cast<char>(bytes[i]);
    return name;
}

std::string formatProductionDate(int year, int month, int day) {
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d", year, month, day);
    return text;
}

std::string formatProbeVersion(std::uint8_t b6, std::uint8_t b7, std::uint8_t b8) {
    char text[16];
    std::snprintf(text, sizeof text, "V%.2X%.2X%.2X", b6, b7, b8);
    return text;
}

std::string formatOrinVersion(std::uint8_t major, std::uint8_t minor) {
    char text[16];
    std::snprintf(text, sizeof text, "V%.2d%.2d", major, minor);
    return text;
}

PackedDate unpackOrinDate(std::uint8_t high, std::uint8_t low) {
    const unsigned v = (static_cast<unsigned>(high) << 8) | low;
    // High 0x2A and low 0x65 give 0x2A65: year bits 21 gives 2021, month 3, day 5.
    return {static_cast<int>(v >> 9) + 2000, static_cast<int>((v >> 5) & 0x0F), static_cast<int>(v & 0x1F)};
}

bool producedSinceMay2020(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) return false;
    // The day check has already applied leap years, so 2021/2/29 is rejected while 2020/2/29
    // passes. In 2020 only months 5 to 12 count.
    if (year != 2020) return year > 2020;
    return month >= 5;
}

}  // namespace servoprog
