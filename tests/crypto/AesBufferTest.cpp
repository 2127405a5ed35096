// CBC over memory buffers, checked against OpenSSL's libcrypto and on its edge cases.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <random>

#include "AesTestSupport.h"
#include "crypto/Aes.h"

namespace servoprog {
namespace {

using Bytes = std::vector<std::uint8_t>;

// CBC without padding through OpenSSL's EVP interface.
Bytes opensslCbc(bool encrypt, int keyLen, const Bytes& key, const Bytes& iv, const Bytes& in) {
    // Any length other than 16 or 24 picks AES-256; the tests here pass only 16, 24 or 32.
    const EVP_CIPHER* cipher = keyLen == 16   ? EVP_aes_128_cbc()
                               : keyLen == 24 ? EVP_aes_192_cbc()
                                              : EVP_aes_256_cbc();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // One spare block of room, since EVP_CipherUpdate may write up to a block more than its input.
    // With padding off and whole-block input, Final adds nothing, and the result is resized to n +
    // tail.
    Bytes out(in.size() + 16);
    int n = 0, tail = 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) {
        // Any failure records a test failure and returns an empty vector, so the caller's
        // comparison fails as well.
        ADD_FAILURE() << "OpenSSL refused the operation";
        return {};
    }
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

Bytes randomBytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    // Each byte is the low 8 bits of one 32-bit draw.
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

TEST(AesBuffer, AgreesWithOpenSslOnRandomData) {
    // A fixed seed keeps the random cases the same on every run.
    std::mt19937 rng(20240611);
    for (int keyLen : {16, 24, 32}) {
        TXAes aes;
        aes.SetKeyLen(keyLen);
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(::testing::Message() << "KeyLen " << keyLen << " round " << round);
            const Bytes key = randomBytes(rng, static_cast<std::size_t>(keyLen));
            const Bytes iv = randomBytes(rng, 16);
            // 1 + rng() % 64 gives 1 to 64 blocks, so lengths run from 16 to 1024 bytes.
            const Bytes plain = randomBytes(rng, 16 * (1 + rng() % 64));
            const auto len = static_cast<unsigned>(plain.size());

            Bytes cipher(len);
            ASSERT_TRUE(aes.AESEncBuf(plain.data(), len, cipher.data(), key.data(), iv.data()));
            EXPECT_EQ(cipher, opensslCbc(true, keyLen, key, iv, plain));

            // Decipher an independent cipher text (OpenSSL's encipherment of other data).
            const Bytes other = randomBytes(rng, len);
            // OpenSSL enciphers separate data here, so AESDecBuf is checked on its own rather than
            // only as the inverse of AESEncBuf.
            const Bytes otherCipher = opensslCbc(true, keyLen, key, iv, other);
            Bytes back(len);
            ASSERT_TRUE(aes.AESDecBuf(otherCipher.data(), len, back.data(), key.data(), iv.data()));
            EXPECT_EQ(back, other);
        }
    }
}

TEST(AesBuffer, RefusesLengthsThatAreNotWholeBlocksAndLeavesOutAlone) {
    const Bytes key(16, 0x11), iv(16, 0x22), in(48, 0x33);
    TXAes aes;
    // Both directions refuse 0 and any length that is not a multiple of 16.
    for (unsigned len : {0u, 15u, 17u, 33u}) {
        SCOPED_TRACE(len);
        Bytes out(48, 0xAA);
        EXPECT_FALSE(aes.AESEncBuf(in.data(), len, out.data(), key.data(), iv.data()));
        EXPECT_EQ(out, Bytes(48, 0xAA));
        EXPECT_FALSE(aes.AESDecBuf(in.data(), len, out.data(), key.data(), iv.data()));
        EXPECT_EQ(out, Bytes(48, 0xAA));
    }
}

TEST(AesBuffer, InPlaceGivesTheSameResultAndTheIvIsKept) {
    std::mt19937 rng(7);
    const Bytes key = randomBytes(rng, 16);
    const Bytes iv = randomBytes(rng, 16);
    const Bytes plain = randomBytes(rng, 96);
    TXAes aes;

    // ivCopy is reused by every call below. That works only because the calls leave it unchanged,
    // which the last check confirms.
    Bytes ivCopy = iv;
    Bytes separate(plain.size());
    ASSERT_TRUE(aes.AESEncBuf(plain.data(), 96, separate.data(), key.data(), ivCopy.data()));
    Bytes inPlace = plain;
    // Same key, IV and input, but the output is written over the input.
    ASSERT_TRUE(aes.AESEncBuf(inPlace.data(), 96, inPlace.data(), key.data(), ivCopy.data()));
    EXPECT_EQ(inPlace, separate);
    EXPECT_EQ(ivCopy, iv);

    Bytes back(plain.size());
    ASSERT_TRUE(aes.AESDecBuf(separate.data(), 96, back.data(), key.data(), ivCopy.data()));
    EXPECT_EQ(back, plain);
    ASSERT_TRUE(aes.AESDecBuf(inPlace.data(), 96, inPlace.data(), key.data(), ivCopy.data()));
    EXPECT_EQ(inPlace, plain);
    EXPECT_EQ(ivCopy, iv);
}

TEST(AesBuffer, ChainsEachBlockToThePreviousCipherBlock) {
    std::mt19937 rng(3);
    const Bytes key = randomBytes(rng, 16);
    const Bytes plain = randomBytes(rng, 32);
    const Bytes zeroIv(16, 0);
    TXAes aes;

    Bytes cbc(32);
    ASSERT_TRUE(aes.AESEncBuf(plain.data(), 32, cbc.data(), key.data(), zeroIv.data()));
    std::array<std::uint8_t, 16> first{}, second{};
    aes.AESEncBlk(plain.data(), first.data(), key.data());  // zero IV: the first block is plain AES
    EXPECT_TRUE(std::equal(first.begin(), first.end(), cbc.begin()));
    std::array<std::uint8_t, 16> mixed{};
    // In CBC the second block enciphers plain block 2 XOR cipher block 1.
    for (int i = 0; i < 16; ++i) mixed[i] = static_cast<std::uint8_t>(plain[16 + i] ^ cbc[i]);
    aes.AESEncBlk(mixed.data(), second.data(), key.data());
    EXPECT_TRUE(std::equal(second.begin(), second.end(), cbc.begin() + 16));
}

}  // namespace
}  // namespace servoprog
