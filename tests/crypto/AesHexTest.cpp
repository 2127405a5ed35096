// Bytes <-> hexadecimal text.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/Aes.h"

namespace servoprog {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(AesHex, HexToStrWritesUpperCaseDigitsAndANul) {
    struct Case {
        Bytes data;
        const char* text;
    };
    const Case cases[] = {
        {{0x0A, 0xBC}, "0ABC"},
        {{0x00, 0xFF, 0x5a, 0x09}, "00FF5A09"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // 2n digits plus a NUL need 2n + 1 characters, and the '#' at index 2n + 1 catches any
        // write past the NUL. An empty input yields just the NUL.
        std::string buffer(2 * c.data.size() + 2, '#');
        const int count = static_cast<int>(c.data.size());
        char* result = TXAes::HexToStr(c.data.data(), buffer.data(), count);
        // The returned pointer is the buffer that was passed in.
        EXPECT_EQ(result, buffer.data());
        EXPECT_STREQ(result, c.text);
        EXPECT_EQ(buffer[2 * c.data.size() + 1], '#');  // nothing past the NUL
    }
}

TEST(AesHex, StrToHexReadsRightAlignedDigits) {
    struct Case {
        const char* text;
        int count;
        bool ok;
        Bytes out;  // expected when ok
    };
    // Digits fill count bytes from the right, so "ABC" with count 2 gives 0A BC, and shorter text
    // leaves leading zero bytes.
    const Case cases[] = {
        {"ABC", 2, true, {0x0A, 0xBC}},   // odd length: a leading zero is assumed
        {"0abc", 2, true, {0x0A, 0xBC}},  // lower case
        {"", 2, true, {0x00, 0x00}},      // nothing: all zeros
        {"7", 1, true, {0x07}},
        {"FFee01", 3, true, {0xFF, 0xEE, 0x01}},
        {"12345", 2, false, {}},  // too long
        {"zz", 1, false, {}},
        {"0x", 1, false, {}},
        {"1 2", 2, false, {}},
        {"G0", 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Four 0xAA bytes show what was written: the first count bytes on success, nothing on
        // failure.
        Bytes out(4, 0xAA);
        EXPECT_EQ(TXAes::StrToHex(c.text, static_cast<int>(std::strlen(c.text)), out.data(), c.count), c.ok);
        Bytes expected = c.ok ? c.out : Bytes{};
        expected.resize(4, 0xAA);  // bytes past count, and all of them on failure, stay untouched
        EXPECT_EQ(out, expected);
    }
}

TEST(AesHex, RoundTrip) {
    Bytes data(40);
    // i * 37 + 11 wraps modulo 256 and spreads over many byte values: 11, 48, 85 and so on.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // Room for 2n digits and the NUL.
    std::string text(2 * data.size() + 1, '\0');
    TXAes::HexToStr(data.data(), text.data(), static_cast<int>(data.size()));
    Bytes back(data.size());
    ASSERT_TRUE(TXAes::StrToHex(text.c_str(), static_cast<int>(2 * data.size()), back.data(),
                                static_cast<int>(back.size())));
    EXPECT_EQ(back, data);
}

}  // namespace
}  // namespace servoprog
