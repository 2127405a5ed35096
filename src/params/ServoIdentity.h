#pragma once
// How a servo's identity reads: its name, production date and firmware version.

#include <cstdint>
#include <string>

namespace servoprog {

// A name is 8 bytes; every '*' shows as a blank; it ends at the first zero byte.
std::string servoNameFrom(const std::uint8_t* eightBytes);

// "%d/%d/%d", year first: 2021/3/5.
std::string formatProductionDate(int year, int month, int day);

// "V%.2X%.2X%.2X" of the probe answer's three version bytes: V1A0103.
std::string formatProbeVersion(std::uint8_t b6, std::uint8_t b7, std::uint8_t b8);

// "V%.2d%.2d" of an Orin identity's major and minor bytes: V0209.
std::string formatOrinVersion(std::uint8_t major, std::uint8_t minor);

// An Orin date is 16 bits, high byte first: bits 15..9 year - 2000, 8..5 month, 4..0 day.
struct PackedDate {
    int year, month, day;
};
PackedDate unpackOrinDate(std::uint8_t high, std::uint8_t low);

// Is year/month/day a calendar date on or after 2020/5/1? A triple that is no calendar date
// (month 0 or above 12, day 0 or past the month's end) is not.
bool producedSinceMay2020(int year, int month, int day);

}  // namespace servoprog
