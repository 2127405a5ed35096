// The extended-precision arithmetic against the x87 itself: built only where long double is the
// x87 80-bit format (x86-64 with GCC or clang). Every rule that uses the type is run over all its
// bytes and a large set of random typed values, and the operations over random operands.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include "params/Conversions.h"
#include "params/Extended.h"
#include "params/ExtendedConstants.h"

static_assert(LDBL_MANT_DIG == 64, "this test compares with the x87 80-bit long double");

using namespace servoprog;

namespace {

long double toLongDouble(const Extended& e) {
    if (e.isNaN()) return NAN;
    if (e.isInfinite()) return e.isNegative() ? -HUGE_VALL : HUGE_VALL;
    const long double magnitude =
        e.isZero() ? 0.0L : std::ldexp(static_cast<long double>(e.significand()), e.exponent() - 63);
    return e.isNegative() ? -magnitude : magnitude;
}

// Same value and sign (all NaNs are one).
::testing::AssertionResult same(long double expected, const Extended& got) {
    const long double g = toLongDouble(got);
    if (std::isnan(expected) && std::isnan(g)) return ::testing::AssertionSuccess();
    if (expected == g && std::signbit(expected) == std::signbit(g)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "x87 " << static_cast<double>(expected) << " (" << std::hexfloat << expected << "), got " << g;
}

template <typename T>
bool sameBits(T a, T b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The conversions as long double computes them on the x87.
std::uint8_t x87SaturateTrunc(long double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}
std::uint8_t x87TimeToByte(TimeRule rule, double seconds) {
    if (rule == TimeRule::Orin) seconds += 0.001;
    const float t = static_cast<float>(seconds);
    const long double per = rule == TimeRule::Pavo ? 1.0L / 0.102L : 1.0L / 0.077L;
    return x87SaturateTrunc(static_cast<float>(static_cast<long double>(t) * per));
}
std::uint8_t x87PercentToByte(double v) {
    const long double scaled = std::nearbyint(static_cast<long double>(v) * 255.0L);
    if (!(scaled > 0)) return 0;
    return static_cast<std::uint8_t>(static_cast<int>(std::min(scaled, 25500.0L)) / 100);
}

// Random doubles of every kind: any bit pattern (NaNs, infinities, subnormals included), values
// typed into the editor (tenths, fifths, hundredths in the edits' ranges) and plain uniform ones.
class RandomValues {
  public:
    double any() { return std::bit_cast<double>(bits_(rng_)); }
    double typed() {
        switch (std::uniform_int_distribution<int>(0, 3)(rng_)) {
            case 0:
                return std::uniform_int_distribution<int>(0, 400)(rng_) * 0.1;
            case 1:
                return std::uniform_int_distribution<int>(0, 200)(rng_) * 0.2;
            case 2:
                return std::uniform_int_distribution<int>(0, 40000)(rng_) / 100.0;
            default:
                return std::uniform_real_distribution<double>(-5.0, 400.0)(rng_);
        }
    }
    // A double near 1 (so that products and quotients stay normal), a whole number of 32 to 34
    // bits (their products of 64 to 68 bits round on ties), or anything.
    double operand() {
        const int kind = std::uniform_int_distribution<int>(0, 9)(rng_);
        if (kind == 0) return any();
        if (kind < 4)
            return static_cast<double>(
                std::uniform_int_distribution<std::uint64_t>(1u << 31, 1ull << 34)(rng_));
        return std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(rng_),
                          std::uniform_int_distribution<int>(-60, 60)(rng_));
    }

  private:
    std::mt19937_64 rng_{20240615};
    std::uniform_int_distribution<std::uint64_t> bits_;
};

constexpr int kRandomCases = 300000;
constexpr TimeRule kTimeRules[] = {TimeRule::Pavo, TimeRule::Quill, TimeRule::Orin};

}  // namespace

TEST(ExtendedAgainstX87, ConstantsAreTheHardwaresOwn) {
    EXPECT_TRUE(same(0.102L, extended::kPavoUnit));
    EXPECT_TRUE(same(0.077L, extended::kQuillUnit));
    EXPECT_TRUE(same(1.0L / 0.102L, extended::kPerPavoUnit));
    EXPECT_TRUE(same(1.0L / 0.077L, extended::kPerQuillUnit));
    EXPECT_TRUE(same(0.5L, extended::kFutabaSrOn));
    EXPECT_TRUE(same(2.0L, extended::kFutabaSrOff));
    EXPECT_TRUE(same(0.4048582995951417L, extended::kShortPulseOn));
    EXPECT_TRUE(same(2.47L, extended::kShortPulseOff));
}

TEST(ExtendedAgainstX87, TimeRulesOverEveryByteAndRandomTypedTimes) {
    for (const TimeRule rule : kTimeRules) {
        for (int b = 0; b < 256; ++b) {
            const double shown = timeFromByte(rule, static_cast<std::uint8_t>(b));
            ASSERT_EQ(timeToByte(rule, shown), x87TimeToByte(rule, shown)) << "byte " << b;
        }
    }
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i) {
        const double v = i % 8 == 0 ? random.any() : random.typed();
        for (const TimeRule rule : kTimeRules) ASSERT_EQ(timeToByte(rule, v), x87TimeToByte(rule, v)) << v;
    }
}

// The single-precision quotient itself, not only its byte: any float times each reciprocal.
TEST(ExtendedAgainstX87, TimeProductsRoundToTheSameFloat) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < kRandomCases; ++i) {
        const float t = i < 65536 ? static_cast<float>(i) * 0.0625f : std::bit_cast<float>(bits(rng));
        const float pavo = static_cast<float>(static_cast<long double>(t) * (1.0L / 0.102L));
        const float quill = static_cast<float>(static_cast<long double>(t) * (1.0L / 0.077L));
        ASSERT_TRUE(sameBits(pavo, (Extended(t) * extended::kPerPavoUnit).toFloat())) << t;
        ASSERT_TRUE(sameBits(quill, (Extended(t) * extended::kPerQuillUnit).toFloat())) << t;
    }
}

TEST(ExtendedAgainstX87, PercentRuleOverEveryByteAndRandomTypedValues) {
    for (int b = 0; b < 256; ++b) {
        const double shown = percentFromByte(static_cast<std::uint8_t>(b));
        ASSERT_EQ(percentToByte(shown), x87PercentToByte(shown)) << "byte " << b;
    }
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i) {
        const double v = i % 8 == 0 ? random.any() : random.typed() / 4;
        ASSERT_EQ(percentToByte(v), x87PercentToByte(v)) << v;
        // Values on the half hundredths, where the rounding to a whole number decides.
        const double half = (std::floor(v * 255) + 0.5) / 255;
        ASSERT_EQ(percentToByte(half), x87PercentToByte(half)) << half;
    }
}

// The travel rule: every holder position times each factor, as the float the slider receives.
TEST(ExtendedAgainstX87, TravelFactorsOverEveryPosition) {
    const struct {
        long double x87;
        Extended factor;
    } factors[] = {{0.5L, extended::kFutabaSrOn},
                   {2.0L, extended::kFutabaSrOff},
                   {0.4048582995951417L, extended::kShortPulseOn},
                   {2.47L, extended::kShortPulseOff}};
    for (const auto& f : factors) {
        for (int position = -1000; position <= 1000; ++position) {
            const float expected = static_cast<float>(static_cast<long double>(position) * f.x87);
            const float got = (Extended(static_cast<double>(position)) * f.factor).toFloat();
            ASSERT_TRUE(sameBits(expected, got)) << position << " x " << static_cast<double>(f.x87);
        }
    }
}

// The operations one by one over random operands: product, quotient and every conversion of
// the results.
TEST(ExtendedAgainstX87, OperationsOverRandomOperands) {
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i) {
        const double a = random.operand();
        const double b = random.operand();
        const long double product = static_cast<long double>(a) * b;
        const long double quotient = static_cast<long double>(a) / b;
        const Extended p = Extended(a) * Extended(b);
        const Extended q = Extended(a) / Extended(b);
        ASSERT_TRUE(same(product, p)) << a << " x " << b;
        ASSERT_TRUE(same(quotient, q)) << a << " / " << b;
        for (const auto& [x87, e] : {std::pair{product, p}, std::pair{quotient, q}}) {
            ASSERT_TRUE(sameBits(static_cast<float>(x87), e.toFloat())) << a << ", " << b;
            ASSERT_TRUE(sameBits(static_cast<double>(x87), e.toDouble())) << a << ", " << b;
            ASSERT_TRUE(same(std::trunc(x87), e.trunc())) << a << ", " << b;
            ASSERT_TRUE(same(std::nearbyint(x87), e.nearbyint())) << a << ", " << b;
        }
    }
}

// Products that land among the float and double subnormals, and whole numbers near halves.
TEST(ExtendedAgainstX87, SubnormalResultsAndHalves) {
    RandomValues random;
    std::mt19937 rng(11);
    for (int i = 0; i < kRandomCases / 4; ++i) {
        const double a = std::ldexp(random.operand(), -100);
        const double b = std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(rng),
                                    std::uniform_int_distribution<int>(-1000, -20)(rng));
        const long double product = static_cast<long double>(a) * b;
        const Extended p = Extended(a) * Extended(b);
        ASSERT_TRUE(sameBits(static_cast<float>(product), p.toFloat())) << a << " x " << b;
        ASSERT_TRUE(sameBits(static_cast<double>(product), p.toDouble())) << a << " x " << b;
        const double half = std::uniform_int_distribution<int>(-100000, 100000)(rng) + 0.5;
        const long double h = static_cast<long double>(half) * 3;
        ASSERT_TRUE(same(std::nearbyint(h), (Extended(half) * Extended(3.0)).nearbyint())) << half;
    }
}
