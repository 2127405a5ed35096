#include "params/Conversions.h"

#include <algorithm>
#include <cmath>

namespace servoprog {

namespace {

// Reciprocals of the time units, formed in extended precision (1 / 0.102 = 9.8039215686...,
// 1 / 0.077 = 12.987012987...). The quotient, not a rounded decimal literal, is what the
// servos' byte sets were made with.
constexpr long double kPerPavoUnit = 1.0L / 0.102L;
constexpr long double kPerQuillUnit = 1.0L / 0.077L;

constexpr double kPavoUnit = 0.102;
constexpr double kQuillUnit = 0.077;
constexpr double kOrinEncodeOffset = 0.001;

// Truncates toward zero into 0..255; NaN counts as 0.
std::uint8_t saturateTrunc(long double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

double percentFromByte(std::uint8_t b) {
    return static_cast<float>(b * 100) / 255.0f;
}

std::uint8_t percentToByte(double v) {
    const long double scaled = std::nearbyint(static_cast<long double>(v) * 255.0L);
    if (!(scaled > 0)) return 0;
    const long double whole = std::min(scaled, 25500.0L);
    return static_cast<std::uint8_t>(static_cast<int>(whole) / 100);
}

double timeFromByte(TimeRule rule, std::uint8_t b) {
    return b * (rule == TimeRule::Pavo ? kPavoUnit : kQuillUnit);
}

std::uint8_t timeToByte(TimeRule rule, double seconds) {
    if (rule == TimeRule::Orin) seconds += kOrinEncodeOffset;
    const float t = static_cast<float>(seconds);
    const long double per = rule == TimeRule::Pavo ? kPerPavoUnit : kPerQuillUnit;
    const float q = static_cast<float>(static_cast<long double>(t) * per);
    return saturateTrunc(q);
}

double currentFromByte(std::uint8_t b) {
    return b * 0.1;
}

std::uint8_t currentToByte(double amperes) {
    const float a = static_cast<float>(amperes);
    const float tenths = a * 10.0f;
    return saturateTrunc(tenths);
}

double temperatureFromByte(std::uint8_t b) {
    return b;
}

std::uint8_t temperatureToByte(double celsius) {
    return saturateTrunc(celsius);
}

std::uint8_t truncToByte(double v) {
    return saturateTrunc(v);
}

std::uint8_t clampToByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

std::uint16_t truncToWord(double v) {
    if (!(v > 0)) return 0;
    if (v >= 65535) return 65535;
    return static_cast<std::uint16_t>(v);
}

}  // namespace servoprog
