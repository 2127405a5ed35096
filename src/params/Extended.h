#pragma once
// Extended: a binary floating-point number with a 64-bit significand whose operations round to
// nearest, halves to even: the arithmetic of the x87 80-bit extended format, computed with
// integers so that every computer gives the same bits (long double is 64 bits wide with MSVC,
// 128 bits on ARM64 Linux and 64 bits on Apple's ARM64).
//
// Only what the value conversions and the editor rules need is here: conversion from and to
// float and double, product, quotient, truncation and rounding to a whole number. The exponent
// is not limited to the x87 range: the values formed from doubles and floats stay far inside
// it, where the x87 never overflows or underflows and gives the same results.

#include <bit>
#include <cstdint>

namespace servoprog {

class Extended {
  public:
    constexpr Extended() = default;  // +0
    constexpr explicit Extended(double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        negative_ = (bits >> 63) != 0;
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        if (biased == 0x7FF) {
            kind_ = fraction != 0 ? Kind::NaN : Kind::Infinite;
        } else if (biased == 0) {
            if (fraction != 0) setMagnitude(fraction, -1074 + 63);  // subnormal: fraction x 2^-1074
        } else {
            kind_ = Kind::Finite;
            significand_ = (fraction | (std::uint64_t{1} << 52)) << 11;
            exponent_ = biased - 1023;
        }
    }
    constexpr explicit Extended(float v) : Extended(static_cast<double>(v)) {}

    // The value is (-1)^isNegative() x significand() x 2^(exponent() - 63); the significand's top
    // bit is set. Zero, infinities and NaN have neither.
    constexpr bool isNegative() const { return negative_; }
    constexpr bool isZero() const { return kind_ == Kind::Zero; }
    constexpr bool isFinite() const { return kind_ == Kind::Finite || kind_ == Kind::Zero; }
    constexpr bool isInfinite() const { return kind_ == Kind::Infinite; }
    constexpr bool isNaN() const { return kind_ == Kind::NaN; }
    constexpr std::uint64_t significand() const { return significand_; }
    constexpr int exponent() const { return exponent_; }

    // The same number (all NaNs count as one; +0 and -0 are two).
    friend constexpr bool operator==(const Extended& a, const Extended& b) {
        if (a.isNaN() || b.isNaN()) return a.isNaN() && b.isNaN();
        return a.kind_ == b.kind_ && a.negative_ == b.negative_ && a.exponent_ == b.exponent_ &&
               a.significand_ == b.significand_;
    }

    friend constexpr Extended operator*(const Extended& a, const Extended& b) {
        const bool negative = a.negative_ != b.negative_;
        if (a.isNaN() || b.isNaN()) return special(Kind::NaN, false);
        if (a.isInfinite() || b.isInfinite()) {
            if (a.isZero() || b.isZero()) return special(Kind::NaN, true);  // the x87's default NaN
            return special(Kind::Infinite, negative);
        }
        if (a.isZero() || b.isZero()) return special(Kind::Zero, negative);
        // The 128-bit product of the significands lies in [2^126, 2^128).
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        multiplyWide(a.significand_, b.significand_, high, low);
        int exponent = a.exponent_ + b.exponent_ + 1;
        if ((high >> 63) == 0) {
            high = (high << 1) | (low >> 63);
            low <<= 1;
            exponent -= 1;
        }
        const bool roundBit = (low >> 63) != 0;
        const bool sticky = (low << 1) != 0;
        return rounded(negative, exponent, high, roundBit, sticky);
    }

    friend constexpr Extended operator/(const Extended& a, const Extended& b) {
        const bool negative = a.negative_ != b.negative_;
        if (a.isNaN() || b.isNaN()) return special(Kind::NaN, false);
        if (a.isInfinite())
            return b.isInfinite() ? special(Kind::NaN, true) : special(Kind::Infinite, negative);
        if (b.isInfinite()) return special(Kind::Zero, negative);
        if (b.isZero()) return a.isZero() ? special(Kind::NaN, true) : special(Kind::Infinite, negative);
        if (a.isZero()) return special(Kind::Zero, negative);
        // Long division: 64 quotient bits and a round bit, then whether a remainder is left.
        int exponent = a.exponent_ - b.exponent_;
        const std::uint64_t divisor = b.significand_;
        std::uint64_t remainder = a.significand_;
        bool carry = false;  // bit 64 of the remainder after a shift
        if (remainder < divisor) {
            carry = (remainder >> 63) != 0;
            remainder <<= 1;
            exponent -= 1;
        }
        std::uint64_t quotient = 0;
        bool roundBit = false;
        for (int i = 0; i < 65; ++i) {
            const bool bit = carry || remainder >= divisor;
            if (bit) remainder -= divisor;  // modulo 2^64: with the carry the true difference fits
            if (i < 64) {
                quotient = (quotient << 1) | (bit ? 1 : 0);
            } else {
                roundBit = bit;
            }
            carry = (remainder >> 63) != 0;
            remainder <<= 1;
        }
        return rounded(negative, exponent, quotient, roundBit, carry || remainder != 0);
    }

    // Rounded once to the nearest float or double, halves to even, subnormals included.
    constexpr float toFloat() const {
        return std::bit_cast<float>(static_cast<std::uint32_t>(pack(23, 127, 8)));
    }
    constexpr double toDouble() const { return std::bit_cast<double>(pack(52, 1023, 11)); }

    // The whole number toward zero.
    constexpr Extended trunc() const {
        if (kind_ != Kind::Finite || exponent_ >= 63) return *this;
        if (exponent_ < 0) return special(Kind::Zero, negative_);
        return wholeNumber(negative_, significand_ >> (63 - exponent_));
    }
    // The nearest whole number, halves to even.
    constexpr Extended nearbyint() const {
        if (kind_ != Kind::Finite || exponent_ >= 63) return *this;
        return wholeNumber(negative_, roundToBits(significand_, exponent_ + 1));
    }

  private:
    enum class Kind : std::uint8_t { Zero, Finite, Infinite, NaN };

    static constexpr Extended special(Kind kind, bool negative) {
        Extended e;
        e.kind_ = kind;
        e.negative_ = negative;
        return e;
    }

    // magnitude x 2^(exponent - 63), magnitude not zero.
    constexpr void setMagnitude(std::uint64_t magnitude, int exponent) {
        const int shift = std::countl_zero(magnitude);
        kind_ = Kind::Finite;
        significand_ = magnitude << shift;
        exponent_ = exponent - shift;
    }

    static constexpr Extended wholeNumber(bool negative, std::uint64_t magnitude) {
        Extended e = special(Kind::Zero, negative);
        if (magnitude != 0) e.setMagnitude(magnitude, 63);
        return e;
    }

    // significand x 2^(exponent - 63) rounded at the round bit and the sticky bit below it.
    static constexpr Extended rounded(bool negative, int exponent, std::uint64_t significand, bool roundBit,
                                      bool sticky) {
        Extended e = special(Kind::Finite, negative);
        if (roundBit && (sticky || (significand & 1) != 0)) {
            ++significand;
            if (significand == 0) {  // carried out of the top bit
                significand = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
        e.significand_ = significand;
        e.exponent_ = exponent;
        return e;
    }

    // The full product of two 64-bit numbers from 32-bit halves (no 128-bit integer type needed).
    static constexpr void multiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                       std::uint64_t& low) {
        const std::uint64_t a0 = a & 0xFFFFFFFFu;
        const std::uint64_t a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFFu;
        const std::uint64_t b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0;
        const std::uint64_t p01 = a0 * b1;
        const std::uint64_t p10 = a1 * b0;
        const std::uint64_t p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        low = (middle << 32) | (p00 & 0xFFFFFFFFu);
        high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    }

    // The leading `keep` bits of a 64-bit significand (top bit set) rounded to a whole number,
    // halves to even: round(significand / 2^(64 - keep)). keep may be 0 or below.
    static constexpr std::uint64_t roundToBits(std::uint64_t significand, int keep) {
        if (keep >= 64) return significand;
        if (keep < 0) return 0;                                                // below a quarter unit
        if (keep == 0) return significand > (std::uint64_t{1} << 63) ? 1 : 0;  // a half rounds to 0
        const int drop = 64 - keep;
        std::uint64_t whole = significand >> drop;
        const bool roundBit = ((significand >> (drop - 1)) & 1) != 0;
        const bool sticky = (significand & ((std::uint64_t{1} << (drop - 1)) - 1)) != 0;
        if (roundBit && (sticky || (whole & 1) != 0)) ++whole;
        return whole;
    }

    // The bits of the nearest IEEE binary number with `fractionBits` stored fraction bits,
    // exponent bias `bias` and `exponentBits` exponent bits.
    constexpr std::uint64_t pack(int fractionBits, int bias, int exponentBits) const {
        const std::uint64_t sign = negative_ ? std::uint64_t{1} << (fractionBits + exponentBits) : 0;
        const std::uint64_t allOnes = (std::uint64_t{1} << exponentBits) - 1;
        const std::uint64_t infinity = allOnes << fractionBits;
        switch (kind_) {
            case Kind::Zero:
                return sign;
            case Kind::Infinite:
                return sign | infinity;
            case Kind::NaN:
                return sign | infinity | (std::uint64_t{1} << (fractionBits - 1));
            case Kind::Finite:
                break;
        }
        const int minExponent = 1 - bias;
        if (exponent_ >= minExponent) {
            std::uint64_t whole = roundToBits(significand_, fractionBits + 1);
            int exponent = exponent_;
            if (whole == std::uint64_t{1} << (fractionBits + 1)) {
                whole >>= 1;
                ++exponent;
            }
            if (exponent > bias) return sign | infinity;
            const auto biased = static_cast<std::uint64_t>(exponent + bias);
            return sign | (biased << fractionBits) | (whole & ((std::uint64_t{1} << fractionBits) - 1));
        }
        // Subnormal: fewer bits are kept; a carry into the lowest exponent is the right encoding.
        const int keep = exponent_ - minExponent + fractionBits + 1;
        return sign | roundToBits(significand_, keep < -1 ? -1 : keep);
    }

    Kind kind_ = Kind::Zero;
    bool negative_ = false;
    int exponent_ = 0;
    std::uint64_t significand_ = 0;
};

}  // namespace servoprog
