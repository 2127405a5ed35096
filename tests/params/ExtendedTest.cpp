// The extended-precision arithmetic on its own: the cases where rounding decides, on every
// computer. tests/params/ExtendedX87Test.cpp compares it with the x87 itself where there is one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "params/Extended.h"
#include "params/ExtendedConstants.h"

using namespace servoprog;

namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

}  // namespace

// The constants' bits: the same on every computer as the x87 forms them from the decimals.
TEST(Extended, ConstantsAreTheDecimalsRoundedOnce) {
    struct Case {
        const char* name;
        Extended value;
        std::uint64_t significand;
        int exponent;
    };
    const Case cases[] = {
        {"0.102", extended::kPavoUnit, 0xD0E5604189374BC7u, -4},
        {"0.077", extended::kQuillUnit, 0x9DB22D0E56041893u, -4},
        {"1 / 0.102", extended::kPerPavoUnit, 0x9CDCDCDCDCDCDCDDu, 3},
        {"1 / 0.077", extended::kPerQuillUnit, 0xCFCACE213F2B3886u, 3},
        {"0.4048582995951417", extended::kShortPulseOn, 0xCF4996488CF49956u, -2},
        {"2.47", extended::kShortPulseOff, 0x9E147AE147AE147Bu, 1},
        {"0.5", extended::kFutabaSrOn, kTop, -1},
        {"2", extended::kFutabaSrOff, kTop, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.value.isNegative()) << c.name;
        EXPECT_EQ(c.value.significand(), c.significand)
            << c.name << std::hex << " got " << c.value.significand();
        EXPECT_EQ(c.value.exponent(), c.exponent) << c.name;
    }
}

// Products and quotients whose exact result lies on or beside a rounding boundary.
TEST(Extended, ProductsAndQuotientsRoundToNearestEven) {
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits: the dropped 1 is exactly half a unit and the
    // kept last bit is even, so it rounds down to 2^64 + 2^33 (significand 2^63 + 2^32).
    const Extended a(4294967297.0);
    EXPECT_EQ((a * a).significand(), kTop + (std::uint64_t{1} << 32));
    EXPECT_EQ((a * a).exponent(), 64);
    // (2^33 + 3)(2^31 + 1) = 2^64 + 2^33 + 3 x 2^31 + 3: a half below an odd last bit rounds up.
    const Extended b = Extended(8589934595.0) * Extended(2147483649.0);
    EXPECT_EQ(b.exponent(), 64);
    EXPECT_EQ(b.significand(), kTop + (std::uint64_t{1} << 32) + (std::uint64_t{3} << 30) + 2);

    // 1 / 3 = 0.010101...: the 64 kept bits are 0xAAAA...AAAA, the rest (0.1010...) rounds up.
    const Extended third = Extended(1.0) / Extended(3.0);
    EXPECT_EQ(third.significand(), 0xAAAAAAAAAAAAAAABu);
    EXPECT_EQ(third.exponent(), -2);
    // 5 / 7 = 0.(101): the rest after 64 bits is 0.01101... and rounds down; 6 / 7 = 0.(110):
    // the rest is 0.10110... and rounds up.
    EXPECT_EQ((Extended(5.0) / Extended(7.0)).significand(), 0xB6DB6DB6DB6DB6DBu);
    EXPECT_EQ((Extended(6.0) / Extended(7.0)).significand(), 0xDB6DB6DB6DB6DB6Eu);
    EXPECT_EQ((Extended(6.0) / Extended(7.0)).exponent(), -1);
    // Exact quotients stay exact; signs combine.
    const Extended q = Extended(-7.5) / Extended(2.5);
    EXPECT_TRUE(q == Extended(-3.0));
    EXPECT_TRUE(Extended(-3.0) * Extended(-0.5) == Extended(1.5));
}

TEST(Extended, ZerosInfinitiesAndNaNs) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE((Extended(0.0) * Extended(-2.0)).isZero());
    EXPECT_TRUE((Extended(0.0) * Extended(-2.0)).isNegative());
    EXPECT_TRUE((Extended(inf) * Extended(0.0)).isNaN());
    EXPECT_TRUE((Extended(inf) * Extended(-3.0)).isInfinite());
    EXPECT_TRUE((Extended(nan) * Extended(1.0)).isNaN());
    EXPECT_TRUE((Extended(1.0) / Extended(0.0)).isInfinite());
    EXPECT_TRUE((Extended(0.0) / Extended(0.0)).isNaN());
    EXPECT_TRUE((Extended(1.0) / Extended(inf)).isZero());
    EXPECT_TRUE(std::isnan(Extended(nan).toFloat()));
    EXPECT_EQ(Extended(-inf).toDouble(), -inf);
    EXPECT_TRUE(std::signbit(Extended(-0.0).toFloat()));
}

// Conversions to float and double round once; subnormals and overflow included.
TEST(Extended, ToFloatAndToDouble) {
    // Every double comes back unchanged (a subnormal too).
    for (const double d : {0.1, -1.0 / 3, 1e308, 5e-324, 2.2250738585072009e-308, 25.5})
        EXPECT_EQ(Extended(d).toDouble(), d) << d;
    // 1 + 2^-24 lies halfway between two floats: to even (1); 1 + 3 x 2^-24 rounds up.
    EXPECT_EQ(Extended(1.0 + std::ldexp(1.0, -24)).toFloat(), 1.0f);
    EXPECT_EQ(Extended(1.0 + 3 * std::ldexp(1.0, -24)).toFloat(), 1.0f + std::ldexp(1.0f, -22));
    // A half ulp above the greatest float overflows; just below it does not.
    const double maxFloat = std::numeric_limits<float>::max();
    EXPECT_EQ(Extended(maxFloat + std::ldexp(1.0, 103)).toFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Extended(maxFloat + std::ldexp(1.0, 102)).toFloat(), std::numeric_limits<float>::max());
    // Float subnormals: 1.5 x 2^-149 rounds to 2 x 2^-149, 0.5 x 2^-149 to zero, 0.75 x 2^-149 up.
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(Extended(1.5 * std::ldexp(1.0, -149)).toFloat(), 2 * tiny);
    EXPECT_EQ(Extended(0.5 * std::ldexp(1.0, -149)).toFloat(), 0.0f);
    EXPECT_EQ(Extended(0.75 * std::ldexp(1.0, -149)).toFloat(), tiny);
    EXPECT_EQ(Extended(-0.25 * std::ldexp(1.0, -149)).toFloat(), -0.0f);
    // Rounding up out of the subnormals gives the least normal float.
    const double justBelowNormal = std::numeric_limits<float>::min() - std::ldexp(1.0, -151);
    EXPECT_EQ(Extended(justBelowNormal).toFloat(), std::numeric_limits<float>::min());
    // A significand of 64 bits rounds to the double's 53 once (not through a float).
    const Extended third = Extended(1.0) / Extended(3.0);
    EXPECT_EQ(third.toDouble(), 1.0 / 3);
    EXPECT_EQ(third.toFloat(), 1.0f / 3);
}

TEST(Extended, WholeNumbers) {
    struct Case {
        double value;
        double truncated;
        double nearest;
    };
    const Case cases[] = {
        {0.5, 0, 0},
        {1.5, 1, 2},
        {2.5, 2, 2},
        {-2.5, -2, -2},
        {-0.4, -0.0, -0.0},
        {0.75, 0, 1},
        {3.25, 3, 3},
        {1e20 + 65536, 1e20 + 65536, 1e20 + 65536},
        {38250.5, 38250, 38250},
        {4503599627370495.5, 4503599627370495, 4503599627370496},
    };
    for (const Case& c : cases) {
        const Extended x(c.value);
        EXPECT_EQ(x.trunc().toDouble(), c.truncated) << c.value;
        EXPECT_EQ(x.nearbyint().toDouble(), c.nearest) << c.value;
        EXPECT_EQ(std::signbit(x.trunc().toDouble()), std::signbit(c.value)) << c.value;
    }
    EXPECT_TRUE(Extended(std::numeric_limits<double>::quiet_NaN()).nearbyint().isNaN());
    // Halves beyond a double's 53 bits: (2^31 + 1)^2 / 2 = 2^61 + 2^31 + 0.5 rounds to the even
    // 2^61 + 2^31; (2^31 + 1)(2^31 + 3) / 2 = 2^61 + 2^32 + 1.5 rounds up to 2^61 + 2^32 + 2.
    const Extended p = Extended(2147483649.0) * Extended(2147483649.0) * Extended(0.5);
    EXPECT_EQ(p.nearbyint().significand(), (std::uint64_t{1} << 63) + (std::uint64_t{1} << 33));
    EXPECT_EQ(p.trunc().significand(), (std::uint64_t{1} << 63) + (std::uint64_t{1} << 33));
    const Extended r = Extended(2147483649.0) * Extended(2147483651.0) * Extended(0.5);
    EXPECT_EQ(r.nearbyint().significand(), (std::uint64_t{1} << 63) + (std::uint64_t{1} << 34) + 8);
    EXPECT_EQ(r.nearbyint().exponent(), 61);
    EXPECT_EQ(r.trunc().significand(), (std::uint64_t{1} << 63) + (std::uint64_t{1} << 34) + 4);
}
