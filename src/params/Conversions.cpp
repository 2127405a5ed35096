/*
 * Pure conversions from block bytes to shown values and back. The encoders saturate to the byte or
 * word range instead of wrapping, through saturateTrunc or an equivalent clamp.
 */
#include "params/Conversions.h"

#include <algorithm>
#include <cmath>

#include "params/Extended.h"
#include "params/ExtendedConstants.h"

namespace servoprog {

namespace {

constexpr double kPavoUnit = 0.102;
constexpr double kQuillUnit = 0.077;
constexpr double kOrinEncodeOffset = 0.001;

// Truncates toward zero into 0..255; NaN counts as 0.
std::uint8_t saturateTrunc(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

double percentFromByte(std::uint8_t b) {
    // Example: b 128 gives 12800 / 255, about 50.196; b 255 gives exactly 100.
    return static_cast<float>(b * 100) / 255.0f;
}

std::uint8_t percentToByte(double v) {
    // v x 255 is exact in extended precision; the whole number is exact in double up to 2^53.
    const double scaled = (Extended(v) * Extended(255.0)).nearbyint().toDouble();
    if (!(scaled > 0)) return 0;
    // The cap at 25500 keeps the quotient at most 255. For example, v 100 gives 25500 and byte
    // 255.
    const double whole = std::min(scaled, 25500.0);
    return static_cast<std::uint8_t>(static_cast<int>(whole) / 100);
}

double timeFromByte(TimeRule rule, std::uint8_t b) {
    // Orin is not Pavo, so it decodes with the Quill unit.
    return b * (rule == TimeRule::Pavo ? kPavoUnit : kQuillUnit);
}

std::uint8_t timeToByte(TimeRule rule, double seconds) {
    // The offset applies to encoding only; decoding subtracts nothing.
    if (rule == TimeRule::Orin) seconds += kOrinEncodeOffset;
    const float t = static_cast<float>(seconds);
    const Extended per = rule == TimeRule::Pavo ? extended::kPerPavoUnit : extended::kPerQuillUnit;
    const float q = (Extended(t) * per).toFloat();
    return saturateTrunc(q);
}

double currentFromByte(std::uint8_t b) {
    return b * 0.1;
}

std::uint8_t currentToByte(double amperes) {
    const float a = static_cast<float>(amperes);
    const float tenths = a * 10.0f;
    // Example: 2.5 A gives 25; a negative value or NaN gives 0.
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
    // Example: -5 gives 0 and 300 gives 255.
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

std::uint16_t truncToWord(double v) {
    if (!(v > 0)) return 0;
    if (v >= 65535) return 65535;
    return static_cast<std::uint16_t>(v);
}

}  // namespace servoprog
