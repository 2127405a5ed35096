/*
 * Pins the editor's byte-to-value rules in both directions. Each rule is decoded and encoded again
 * over all 256 bytes, and typed values are checked at known points, at the ends of the byte range
 * and past them. The time rules may bring a byte back one lower. The percent, current and
 * temperature rules must bring every byte back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "params/Conversions.h"

using namespace servoprog;

namespace {

// Bytes that an unedited decode + encode turns into the byte one lower.
std::set<int> bytesComingBackLower(TimeRule rule) {
    // Walks every byte 0..255, decodes it with the rule and encodes the result again. A byte that
    // comes back as anything other than itself or one lower fails the test, and only the one-lower
    // bytes are collected.
    std::set<int> lower;
    for (int b = 0; b < 256; ++b) {
        const int back = timeToByte(rule, timeFromByte(rule, static_cast<std::uint8_t>(b)));
        EXPECT_TRUE(back == b || back == b - 1) << "byte " << b << " came back as " << back;
        if (back == b - 1) lower.insert(b);
    }
    return lower;
}

}  // namespace

// The sets are compared exactly, so a missing or an extra byte fails. Any change to a time rule's
// rounding shows up here.
TEST(TimeRules, PavoAndQuillLoseExactlyTheirKnownBytesOrinLosesNone) {
    const std::set<int> pavo = {83,  87,  91,  95,  99,  103, 107, 111, 115, 119, 123,
                                166, 174, 182, 190, 198, 206, 214, 222, 230, 238, 246};
    const std::set<int> quill = {7,   14,  28,  53,  56,  63,  106, 109, 112, 115,
                                 126, 212, 213, 218, 224, 230, 235, 241, 247, 252};
    EXPECT_EQ(bytesComingBackLower(TimeRule::Pavo), pavo);
    EXPECT_EQ(bytesComingBackLower(TimeRule::Quill), quill);
    EXPECT_EQ(bytesComingBackLower(TimeRule::Orin), std::set<int>{});
}

TEST(TimeRules, TypedTimesAndUnits) {
    // 1.5 s is 14 steps at the Pavo unit and 19 at the Quill unit. Decoding multiplies the byte by
    // the unit: 0.102 s for a Pavo, and 0.077 s for both Quill and Orin.
    EXPECT_EQ(timeToByte(TimeRule::Pavo, 1.5), 14);
    EXPECT_EQ(timeToByte(TimeRule::Quill, 1.5), 19);
    EXPECT_DOUBLE_EQ(timeFromByte(TimeRule::Pavo, 14), 14 * 0.102);
    EXPECT_DOUBLE_EQ(timeFromByte(TimeRule::Quill, 19), 19 * 0.077);
    EXPECT_DOUBLE_EQ(timeFromByte(TimeRule::Orin, 19), 19 * 0.077);
    EXPECT_EQ(timeToByte(TimeRule::Pavo, 25.5), 250);  // the Pavo edits' maximum
    EXPECT_EQ(timeToByte(TimeRule::Quill, 18.0), 233);
    EXPECT_EQ(timeToByte(TimeRule::Orin, 19.6), 254);
    EXPECT_EQ(timeToByte(TimeRule::Pavo, 0), 0);
}

TEST(TimeRules, ValuesBeyondAByteSaturateInsteadOfWrapping) {
    // 25.5 s left in an edit by a Pavo decode, encoded with the Quill unit: 331 steps.
    EXPECT_EQ(timeToByte(TimeRule::Quill, 25.5), 255);
    // A negative time and a NaN both encode as 0 instead of wrapping.
    EXPECT_EQ(timeToByte(TimeRule::Pavo, -1), 0);
    EXPECT_EQ(timeToByte(TimeRule::Pavo, std::nan("")), 0);
}

TEST(PercentRule, EveryByteSurvivesAndKnownValues) {
    // Unlike the time rules, every byte survives a percent round trip.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(percentToByte(percentFromByte(static_cast<std::uint8_t>(b))), b) << "byte " << b;
    EXPECT_NEAR(percentFromByte(154), 60.3921, 1e-4);
    EXPECT_EQ(percentFromByte(154), static_cast<double>(154 * 100 / 255.0f));  // single precision
    EXPECT_EQ(percentToByte(60), 153);                                         // 15300 / 100
    EXPECT_EQ(percentToByte(100), 255);
    EXPECT_EQ(percentToByte(1), 2);      // 255 / 100, remainder dropped
    EXPECT_EQ(percentToByte(0.2), 0);    // 51 / 100
    EXPECT_EQ(percentToByte(500), 255);  // saturates
}

TEST(CurrentAndTemperatureRules, EveryByteSurvivesAndTruncation) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(currentToByte(currentFromByte(byte)), b) << "byte " << b;
        EXPECT_EQ(temperatureToByte(temperatureFromByte(byte)), b);
    }
    // Current encodes at ten steps per ampere, so 7.5 A is 75.
    EXPECT_EQ(currentToByte(7.5), 75);
    EXPECT_EQ(currentToByte(0.7), 7);  // 0.7f x 10 rounds to 7.0f in single precision
    EXPECT_EQ(temperatureToByte(85.9), 85);
    // truncToByte drops the fraction and saturates above 255. clampToByte lifts negatives to 0.
    // truncToWord keeps values above a byte.
    EXPECT_EQ(truncToByte(254.99), 254);
    EXPECT_EQ(truncToByte(600), 255);
    EXPECT_EQ(clampToByte(-3), 0);
    EXPECT_EQ(truncToWord(300.7), 300);
}
