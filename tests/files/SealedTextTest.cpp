// The text inside a sealed configuration: the reader's checks on plain buffers, and the
// maker's layout.

#include "files/SealedText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace servoprog;
using Status = SealedContent::Status;

namespace {

// The 512-byte plain buffer holding `text` and zeros after it.
std::array<std::uint8_t, kSealedConfigSize> plainOf(const std::string& text) {
    // Value-initialisation zeroes all 512 bytes, and the copy is clipped to the buffer size, so
    // text longer than 512 bytes is cut and shorter text is followed by zeros.
    std::array<std::uint8_t, kSealedConfigSize> plain{};
    std::memcpy(plain.data(), text.data(), std::min(text.size(), plain.size()));
    return plain;
}

// Every case's third line is compared against this name, so "MG-91" or a different version gives
// OtherServo, while "mg-90" still matches.
SealedContent parse(const std::string& text, const std::string& name = "MG-90") {
    const auto plain = plainOf(text);
    return parseSealedText(plain.data(), plain.size(), name);
}

// Each case gives the text, the status it must get, and, only for Ok, the bytes or, only for
// Damaged, the problem text; the other fields are left empty and never looked at.
TEST(SealedTextTest, ReaderChecksEveryLine) {
    struct Case {
        const char* what;
        std::string text;
        Status status;
        std::vector<std::uint8_t> bytes;  // for Ok
        std::string problem;              // for Damaged
    };
    const Case cases[] = {
        {"CR LF", "SUCESS\r\n1\r\nMG-90\r\n3\r\n0A\r\nFF\r\n00\r\n", Status::Ok, {0x0A, 0xFF, 0x00}, ""},
        {"LF only", "SUCESS\n1\nMG-90\n3\n0A\nFF\n00\n", Status::Ok, {0x0A, 0xFF, 0x00}, ""},
        {"CR only, no last line end", "SUCESS\r1\rMG-90\r2\r0A\rFF", Status::Ok, {0x0A, 0xFF}, ""},
        {"lower-case header", "sucess\r\n1\r\nMG-90\r\n1\r\n7F\r\n", Status::Ok, {0x7F}, ""},
        {"name in other case", "SUCESS\r\n1\r\nmg-90\r\n1\r\n7F\r\n", Status::Ok, {0x7F}, ""},
        {"N = 0", "SUCESS\r\n1\r\nMG-90\r\n0\r\n", Status::Ok, {}, ""},
        {"0, 1FF, lower case, leading zeros",
         "SUCESS\r\n1\r\nMG-90\r\n4\r\n0\r\n1FF\r\nab\r\n000000C3\r\n",
         Status::Ok,
         {0x00, 0xFF, 0xAB, 0xC3},
         ""},
        {"lines after the count ignored",
         "SUCESS\r\n1\r\nMG-90\r\n1\r\n01\r\nZZ\r\n",
         Status::Ok,
         {0x01},
         ""},
        {"empty", "", Status::NotSealed, {}, ""},
        {"misspelt the other way", "SUCCESS\r\n1\r\nMG-90\r\n0\r\n", Status::NotSealed, {}, ""},
        {"header with a blank", "SUCESS \r\n1\r\nMG-90\r\n0\r\n", Status::NotSealed, {}, ""},
        {"version 2", "SUCESS\r\n2\r\nMG-90\r\n0\r\n", Status::OtherServo, {}, ""},
        {"other servo", "SUCESS\r\n1\r\nMG-91\r\n0\r\n", Status::OtherServo, {}, ""},
        {"count above a block", "SUCESS\r\n1\r\nMG-90\r\n96\r\n", Status::OtherServo, {}, ""},
        {"negative count", "SUCESS\r\n1\r\nMG-90\r\n-1\r\n", Status::OtherServo, {}, ""},
        {"version not a number",
         "SUCESS\r\nx\r\nMG-90\r\n0\r\n",
         Status::Damaged,
         {},
         "line 2 is not a decimal number"},
        {"count not a number",
         "SUCESS\r\n1\r\nMG-90\r\n3a\r\n",
         Status::Damaged,
         {},
         "line 4 is not a decimal number"},
        {"huge count",
         "SUCESS\r\n1\r\nMG-90\r\n99999999999\r\n",
         Status::Damaged,
         {},
         "line 4 is not a decimal number"},
        {"byte not hex",
         "SUCESS\r\n1\r\nMG-90\r\n2\r\n01\r\nG1\r\n",
         Status::Damaged,
         {},
         "line 6 is not a hexadecimal number"},
        {"empty byte line",
         "SUCESS\r\n1\r\nMG-90\r\n1\r\n\r\n",
         Status::Damaged,
         {},
         "line 5 is not a hexadecimal number"},
        {"byte beyond 32 bits",
         "SUCESS\r\n1\r\nMG-90\r\n1\r\n100000000\r\n",
         Status::Damaged,
         {},
         "line 5 is not a hexadecimal number"},
        {"missing byte line",
         "SUCESS\r\n1\r\nMG-90\r\n3\r\n01\r\n02\r\n",
         Status::Damaged,
         {},
         "line 7 is missing"},
        {"no name", "SUCESS\r\n1\r\n", Status::Damaged, {}, "line 3 is missing"},
        {"text ends at the first zero",
         std::string("SUCESS\r\n1\r\nMG-90\r\n1\r\n\0"
                     "01\r\n",
                     24),
         Status::Damaged,
         {},
         "line 5 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SealedContent got = parse(c.text);
        EXPECT_EQ(got.status, c.status);
        if (c.status == Status::Ok) {
            // Asserted before the byte compare so that a wrong count cannot make the range below
            // run past what the reader filled.
            ASSERT_EQ(got.count, c.bytes.size());
            EXPECT_EQ(std::vector<std::uint8_t>(got.bytes.begin(), got.bytes.begin() + got.count), c.bytes);
        }
        if (c.status == Status::Damaged) {
            EXPECT_EQ(got.problem, c.problem);
        }
    }
}

// The header takes 8 + 3 + 7 + 4 = 22 bytes and the 95 byte lines take 4 × 95 = 380, giving 402.
// The 110 'x' bytes then fill the buffer with no zero and no line end, so the reader must stop at
// the buffer's end. That last line comes after the count and is ignored, so the status stays Ok.
TEST(SealedTextTest, AFullBufferWithoutAZeroIsReadToItsEnd) {
    std::string text = "SUCESS\r\n1\r\nMG-90\r\n95\r\n";
    for (int i = 0; i < 95; ++i) text += "5A\r\n";
    ASSERT_EQ(text.size(), 402u);
    text.resize(kSealedConfigSize, 'x');  // the last line runs to the end of the buffer
    const SealedContent got = parse(text);
    ASSERT_EQ(got.status, Status::Ok);
    EXPECT_EQ(got.count, 95u);
    EXPECT_EQ(got.bytes[94], 0x5A);
    const auto plain = plainOf(text);
    // The splitter gives the 4 header lines, the 95 byte lines and the unterminated 'x' line: 100
    // lines in all.
    const auto lines = sealedTextLines(plain.data(), plain.size());
    ASSERT_EQ(lines.size(), 4u + 95u + 1u);
    EXPECT_EQ(lines.back(), std::string(kSealedConfigSize - 402, 'x'));
}

TEST(SealedTextTest, MakerWritesTheLayoutTheReaderExpects) {
    std::array<std::uint8_t, kSealedConfigSize> plain{};
    // Filled with 0x77 so the check below proves the maker zeroes every byte after its text rather
    // than relying on a zeroed buffer.
    plain.fill(0x77);
    std::string error;
    const std::uint8_t two[] = {0x0A, 0xFF};
    ASSERT_TRUE(buildSealedText("AB", two, 2, plain, error)) << error;
    // The maker writes CR LF after every line and writes each byte as two upper-case hex digits.
    const std::string text = "SUCESS\r\n1\r\nAB\r\n2\r\n0A\r\nFF\r\n";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), text.size()), text);
    EXPECT_TRUE(std::all_of(plain.begin() + text.size(), plain.end(), [](std::uint8_t b) { return b == 0; }));

    std::vector<std::uint8_t> block(95);
    // i × 7 wraps past 255, for example 94 × 7 = 658 gives 0x92, so the round trip covers many
    // byte values. n = 0 also checks a text with a count line and no byte lines.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    for (const std::size_t n : {0u, 21u, 95u}) {
        ASSERT_TRUE(buildSealedText("MG-90", block.data(), n, plain, error)) << error;
        const SealedContent got = parseSealedText(plain.data(), plain.size(), "MG-90");
        ASSERT_EQ(got.status, Status::Ok) << n;
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + n, got.bytes.begin())) << n;
        EXPECT_EQ(got.count, n);
    }
}

TEST(SealedTextTest, MakerRefusesWhatTheReaderCouldNotTake) {
    std::array<std::uint8_t, kSealedConfigSize> plain{};
    std::vector<std::uint8_t> block(96, 0x42);
    std::string error;
    // 95 bytes take 8 + 3 + 4 + 4 × 95 = 395 bytes of text: a name of 114 letters fills 511.
    EXPECT_TRUE(buildSealedText(std::string(114, 'N'), block.data(), 95, plain, error)) << error;
    // 395 bytes plus 114 letters and "\r\n" give 511, so the last line end lands at index 510 and
    // index 511 stays zero.
    EXPECT_EQ(plain[510], '\n');
    EXPECT_EQ(plain[511], 0);
    // One more letter makes the text 512 bytes with no zero after it, and the maker refuses it.
    EXPECT_FALSE(buildSealedText(std::string(115, 'N'), block.data(), 95, plain, error));
    // 96 is the smallest count the reader turns away as OtherServo.
    EXPECT_FALSE(buildSealedText("MG-90", block.data(), 96, plain, error));
    // A name holding a line end would split into two lines, and a name holding a zero would end
    // the text early, so both are refused.
    EXPECT_FALSE(buildSealedText("MG\r\n90", block.data(), 1, plain, error));
    EXPECT_FALSE(buildSealedText(std::string("MG\0"
                                             "90",
                                             5),
                                 block.data(), 1, plain, error));
    // Only the last refusal's error is checked, and it must not be empty.
    EXPECT_FALSE(error.empty());
}

}  // namespace
