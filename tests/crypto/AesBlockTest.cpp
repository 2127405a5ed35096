// Single blocks: the FIPS-197 known answers, the schedule marks and the key length property.

#include <gtest/gtest.h>

#include <array>

#include "AesTestSupport.h"
#include "crypto/Aes.h"
#include "crypto/AesCore.h"
#include "support/FakeUserPorts.h"

namespace servoprog {
namespace {

using testing::hexBytes;

// One known-answer vector: the key length in bytes, and the key, plain block and cipher block as
// hex text.
struct KnownAnswer {
    const char* name;
    int keyLen;
    const char* key;
    const char* plain;
    const char* cipher;
};

// Tests below index this table, with entry 1 as C.1 and entry 3 as C.3, so its order matters.
const KnownAnswer kKnownAnswers[] = {
    // FIPS-197 Appendix B (worked example) and C.1, C.2, C.3.
    {"B", 16, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"C1", 16, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C2", 24, "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C3", 32, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(AesBlock, KnownAnswersBothWays) {
    for (const auto& ka : kKnownAnswers) {
        SCOPED_TRACE(ka.name);
        TXAes aes;
        // The block calls take only a key pointer, so the length must be set first; the KeyLen
        // test shows it decides how many key bytes are read.
        aes.SetKeyLen(ka.keyLen);
        ASSERT_EQ(aes.KeyLen(), ka.keyLen);
        const auto key = hexBytes(ka.key);
        const auto plain = hexBytes(ka.plain);
        const auto cipher = hexBytes(ka.cipher);
        std::array<std::uint8_t, 16> out{};
        EXPECT_EQ(aes.AESEncBlk(plain.data(), out.data(), key.data()), 1);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), cipher);
        // Clearing out ensures the decipher result is not left over from the encipher step.
        out.fill(0);
        EXPECT_EQ(aes.AESDecBlk(cipher.data(), out.data(), key.data()), 1);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), plain);
    }
}

TEST(AesBlock, KeyLenDecidesHowMuchKeyIsUsed) {
    // The C.3 key with KeyLen 16 is the C.1 key: its last 16 bytes must be ignored.
    const auto key = hexBytes(kKnownAnswers[3].key);
    const auto plain = hexBytes(kKnownAnswers[1].plain);
    // A new TXAes starts at length 16, so this test needs no SetKeyLen call.
    TXAes aes;
    std::array<std::uint8_t, 16> out{};
    aes.AESEncBlk(plain.data(), out.data(), key.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), hexBytes(kKnownAnswers[1].cipher));
}

TEST(AesCore, BlockOperationsRefuseTheWrongKindOfSchedule) {
    const auto key = hexBytes(kKnownAnswers[1].key);
    const std::array<std::uint8_t, 16> in{};
    std::array<std::uint8_t, 16> out;

    aes_ctx fresh;  // never built
    aes_ctx enc;
    aes_ctx dec;
    aes_ctx badLength;
    // Only 16, 24 or 32 are accepted. Length 20 returns 0, and badLength then refuses block
    // operations like a schedule that was never built.
    ASSERT_EQ(aes_enc_key(key.data(), 16, enc), 1);
    ASSERT_EQ(aes_dec_key(key.data(), 16, dec), 1);
    EXPECT_EQ(aes_enc_key(key.data(), 20, badLength), 0);

    struct Case {
        const char* name;
        int (*op)(const std::uint8_t*, std::uint8_t*, const aes_ctx&);
        const aes_ctx* ctx;
    };
    // Each refused call must return 0 and leave the 0xAA-filled output untouched.
    const Case refused[] = {
        {"encipher with decryption schedule", aes_enc_blk, &dec},
        {"decipher with encryption schedule", aes_dec_blk, &enc},
        {"encipher with no schedule", aes_enc_blk, &fresh},
        {"decipher with no schedule", aes_dec_blk, &fresh},
        {"encipher after a bad key length", aes_enc_blk, &badLength},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        out.fill(0xAA);
        EXPECT_EQ(c.op(in.data(), out.data(), *c.ctx), 0);
        EXPECT_EQ(out, (std::array<std::uint8_t, 16>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                                                     0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    }
    EXPECT_EQ(aes_enc_blk(in.data(), out.data(), enc), 1);
    // Input and output may be the same buffer. Enciphering with enc and then deciphering with dec
    // restores the zero block.
    EXPECT_EQ(aes_dec_blk(out.data(), out.data(), dec), 1);  // in place
    EXPECT_EQ(out, in);
}

TEST(AesKeyLen, StartsAt16AndAcceptsOnly16_24_32) {
    testing::FakeUserPorts ports;
    TXAes aes(&ports);
    EXPECT_EQ(aes.KeyLen(), 16);
    for (int n : {24, 32, 16}) {
        aes.SetKeyLen(n);
        EXPECT_EQ(aes.KeyLen(), n);
    }
    EXPECT_TRUE(ports.errors.empty());

    aes.SetKeyLen(24);
    // Each bad length keeps the previous one, here 24, and reports one error, so five bad values
    // give five errors.
    for (int bad : {20, 0, -16, 17, 64}) {
        aes.SetKeyLen(bad);
        EXPECT_EQ(aes.KeyLen(), 24) << bad;
    }
    ASSERT_EQ(ports.errors.size(), 5u);
    // The first reported error must match this text exactly.
    EXPECT_EQ(ports.errors[0], "Error: 密钥长度只能为16，24，32");
}

TEST(AesKeyLen, WithoutPortsABadLengthIsStillRefused) {
    // With no ports there is nowhere to report, yet 20 is still refused and the length stays 16.
    TXAes aes;
    aes.SetKeyLen(20);
    EXPECT_EQ(aes.KeyLen(), 16);
}

}  // namespace
}  // namespace servoprog
