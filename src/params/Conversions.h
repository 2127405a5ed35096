#pragma once
// Value conversions between parameter block bytes and the values the editor shows: the
// percent rule, the per-family time rules, the current and temperature rules.
//
// The time rules reproduce the servo maker's arithmetic bit for bit: the shown time is
// rounded to single precision, multiplied by the reciprocal of the unit in x87 extended
// precision, rounded to single precision again and truncated. That is why some Pavo and Quill
// bytes come back one lower after an unedited round trip; the servos and existing files rely
// on exactly these bytes. The extended arithmetic is params/Extended.h, the same on every
// computer.

#include <cstdint>

namespace servoprog {

// Time unit of a family's protection times.
enum class TimeRule {
    Pavo,   // 0.102 s per step
    Quill,  // 0.077 s per step
    Orin,   // 0.077 s per step, 0.001 s added before encoding so that every byte survives
};

// Protection level power: b x 100 / 255 in single precision.
double percentFromByte(std::uint8_t b);
// round(v x 255) (halves to even) / 100, dropping the remainder.
std::uint8_t percentToByte(double v);

// Protection time in seconds: b x unit in double precision.
double timeFromByte(TimeRule rule, std::uint8_t b);
std::uint8_t timeToByte(TimeRule rule, double seconds);

// Quill current limit: b x 0.1 A; encoding goes through single precision and truncates.
double currentFromByte(std::uint8_t b);
std::uint8_t currentToByte(double amperes);

// Quill temperature limit in degrees Celsius; encoding truncates.
double temperatureFromByte(std::uint8_t b);
std::uint8_t temperatureToByte(double celsius);

// A slider value written as one byte: truncated toward zero. Values outside 0..255 (a range
// left behind by another family's decoder) saturate instead of wrapping.
std::uint8_t truncToByte(double v);
// A whole-number setting written as one byte, saturating like truncToByte.
std::uint8_t clampToByte(int v);
// A slider value written as a BE16 field: truncated, saturating to 0..65535.
std::uint16_t truncToWord(double v);

}  // namespace servoprog
