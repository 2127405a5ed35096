// The sealed container: layout, round trips through files and memory, and every refusal.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "AesTestSupport.h"
#include "crypto/Aes.h"

namespace servoprog {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Both keys are 16 bytes, matching the KeyLen a new TXAes starts with.
const Bytes kKey = testing::hexBytes("5f2a91c07be34d18a6e0f94c3b7d2e81");
const Bytes kOtherKey = testing::hexBytes("00112233445566778899aabbccddeeff");

// Byte i is i * 7 + 1 modulo 256, giving 1, 8, 15 and so on.
Bytes counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

// Deciphers the single 16-byte block at offset with kKey and no chaining, so tests can look inside
// the sealed layout.
Bytes decipherBlock(TXAes& aes, const Bytes& data, std::size_t offset) {
    Bytes out(16);
    aes.AESDecBlk(data.data() + offset, out.data(), kKey.data());
    return out;
}

// Each test gets its own temporary folder and a fresh TXAes.
class AesSealedFile : public ::testing::Test {
  protected:
    testing::TempDir dir;
    TXAes aes;
    std::string path(const std::string& name) const { return dir.file(name).string(); }

    // Seals `plain` through a file and returns the sealed bytes.
    Bytes sealThroughFile(const Bytes& plain) {
        testing::writeFileBytes(dir.file("plain.bin"), plain);
        // The fixed names plain.bin and sealed.bin are overwritten by each call.
        EXPECT_TRUE(aes.AESEncFile(path("plain.bin").c_str(), path("sealed.bin").c_str(), kKey.data()));
        return testing::readFileBytes(dir.file("sealed.bin"));
    }

    int unsealThroughFile(const Bytes& sealed, Bytes& plain, const Bytes& key = kKey) {
        testing::writeFileBytes(dir.file("in.bin"), sealed);
        // Returns AESDecFile's result unchanged: 1 on success, 0 when a file cannot be opened, -1
        // when the header check fails, -2 for a size error, -3 when the body is cut short.
        const int result = aes.AESDecFile(path("in.bin").c_str(), path("out.bin").c_str(), key.data());
        EXPECT_TRUE(fs::exists(dir.file("out.bin")));  // created even when refused
        plain = testing::readFileBytes(dir.file("out.bin"));
        return result;
    }
};

TEST_F(AesSealedFile, EmptyInputIsTheHeaderAlone) {
    const Bytes sealed = sealThroughFile({});
    // 0 bytes seal to 16, the header alone, whose plain text is length 0 followed by twelve 0x78
    // bytes.
    ASSERT_EQ(sealed.size(), 16u);
    EXPECT_EQ(decipherBlock(aes, sealed, 0), testing::hexBytes("00000000787878787878787878787878"));
    // plain starts non-empty to show that the call replaces it.
    Bytes plain{1, 2, 3};
    EXPECT_EQ(unsealThroughFile(sealed, plain), 1);
    EXPECT_TRUE(plain.empty());
}

TEST_F(AesSealedFile, TwentyBytesMakeHeaderAndTwoZeroPaddedBlocks) {
    const Bytes plain = counting(20);
    const Bytes sealed = sealThroughFile(plain);
    // 20 bytes round up to two body blocks, so 16 + 32 = 48.
    ASSERT_EQ(sealed.size(), 48u);
    // Header: L = 20 little-endian, then twelve 'x'.
    EXPECT_EQ(decipherBlock(aes, sealed, 0), testing::hexBytes("14000000787878787878787878787878"));
    // The first body block is chained to a zero IV, not to the header block.
    EXPECT_EQ(decipherBlock(aes, sealed, 16), Bytes(plain.begin(), plain.begin() + 16));
    Bytes last = decipherBlock(aes, sealed, 32);
    // XOR with the previous cipher block undoes the chaining, and the last 12 bytes come back as
    // zero padding.
    for (int i = 0; i < 16; ++i) last[i] ^= sealed[16 + i];
    Bytes expected(plain.begin() + 16, plain.end());
    expected.resize(16, 0);
    EXPECT_EQ(last, expected);

    Bytes back;
    EXPECT_EQ(unsealThroughFile(sealed, back), 1);
    EXPECT_EQ(back, plain);
}

TEST_F(AesSealedFile, FilesAndMemoryGiveTheSameBytesAndRoundTrip) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 32u, 1000u, 4099u}) {
        SCOPED_TRACE(n);
        const Bytes plain = counting(n);
        const Bytes sealed = sealThroughFile(plain);
        // 16 for the header plus n rounded up to whole blocks: n = 17 gives 48, and n = 4099 gives
        // 4128.
        EXPECT_EQ(sealed.size(), 16 + (n + 15) / 16 * 16);
        EXPECT_EQ(aes.AESEncBytes(plain, kKey.data()), sealed);

        // viaMemory starts with one stray byte to show that AESDecBytes replaces the vector.
        Bytes viaFile, viaMemory{9};
        EXPECT_EQ(unsealThroughFile(sealed, viaFile), 1);
        EXPECT_EQ(viaFile, plain);
        EXPECT_EQ(aes.AESDecBytes(sealed, viaMemory, kKey.data()), 1);
        EXPECT_EQ(viaMemory, plain);
    }
}

TEST_F(AesSealedFile, CuttingPartOfABlockIsASizeError) {
    // 40 bytes seal to 16 + 48 = 64.
    const Bytes sealed = sealThroughFile(counting(40));
    ASSERT_EQ(sealed.size(), 64u);
    // Any size that is not a whole number of blocks returns -2 with no output, by file and by
    // memory alike.
    for (std::size_t cut = 1; cut <= 15; ++cut) {
        SCOPED_TRACE(cut);
        const Bytes shortened(sealed.begin(), sealed.end() - static_cast<std::ptrdiff_t>(cut));
        Bytes plain;
        EXPECT_EQ(unsealThroughFile(shortened, plain), -2);
        EXPECT_TRUE(plain.empty());
        EXPECT_EQ(aes.AESDecBytes(shortened, plain, kKey.data()), -2);
        EXPECT_TRUE(plain.empty());
    }
}

TEST_F(AesSealedFile, CuttingTheLastBlockLeavesTheBlocksBefore) {
    const Bytes original = counting(40);
    const Bytes sealed = sealThroughFile(original);
    // 48 bytes remain and the header still declares 40, but only two body blocks are left. Both
    // ways return -3 with those 32 bytes written.
    const Bytes shortened(sealed.begin(), sealed.end() - 16);
    const Bytes firstTwoBlocks(original.begin(), original.begin() + 32);
    Bytes plain;
    EXPECT_EQ(unsealThroughFile(shortened, plain), -3);
    EXPECT_EQ(plain, firstTwoBlocks);
    EXPECT_EQ(aes.AESDecBytes(shortened, plain, kKey.data()), -3);
    EXPECT_EQ(plain, firstTwoBlocks);
}

TEST_F(AesSealedFile, WrongKeyOrForeignDataFailsTheHeaderCheck) {
    const Bytes sealed = sealThroughFile(counting(20));
    Bytes plain;
    EXPECT_EQ(unsealThroughFile(sealed, plain, kOtherKey), -1);
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(aes.AESDecBytes(sealed, plain, kOtherKey.data()), -1);

    // Not sealed at all, and too short to hold a header.
    EXPECT_EQ(unsealThroughFile(counting(64), plain), -1);
    EXPECT_EQ(unsealThroughFile(counting(5), plain), -1);
    EXPECT_EQ(aes.AESDecBytes({}, plain, kKey.data()), -1);
}

// A header that passes the 'x' check but declares an impossible length.
Bytes headerOnly(TXAes& aes, const char* plainHeaderHex, std::size_t bodyBlocks) {
    // Only the header is enciphered; the body blocks stay as raw zero bytes.
    const Bytes header = testing::hexBytes(plainHeaderHex);
    Bytes sealed(16 + 16 * bodyBlocks, 0);
    aes.AESEncBlk(header.data(), sealed.data(), kKey.data());
    return sealed;
}

TEST_F(AesSealedFile, ImpossibleDeclaredLengthsAreSizeErrors) {
    // The third header declares 0 bytes and has no body, so it unseals as an empty success.
    Bytes plain;
    // 100 bytes declared in a 32-byte file.
    EXPECT_EQ(unsealThroughFile(headerOnly(aes, "64000000787878787878787878787878", 1), plain), -2);
    // A negative length would otherwise pass as an empty success.
    EXPECT_EQ(unsealThroughFile(headerOnly(aes, "ffffffff787878787878787878787878", 1), plain), -2);
    // Only bytes 4 and 5 of the header are examined.
    EXPECT_EQ(unsealThroughFile(headerOnly(aes, "00000000787800000000000000000000", 0), plain), 1);
}

TEST_F(AesSealedFile, FilesThatCannotBeOpened) {
    const std::string missing = path("missing.bin");
    const std::string noFolder = path("no/such/folder/out.bin");
    testing::writeFileBytes(dir.file("plain.bin"), counting(20));

    // A missing input fails before any output file is made.
    EXPECT_FALSE(aes.AESEncFile(missing.c_str(), path("out.bin").c_str(), kKey.data()));
    EXPECT_FALSE(fs::exists(dir.file("out.bin")));
    // An output path in a folder that does not exist fails as well.
    EXPECT_FALSE(aes.AESEncFile(path("plain.bin").c_str(), noFolder.c_str(), kKey.data()));
    // When unsealing, either open failure returns 0.
    EXPECT_EQ(aes.AESDecFile(missing.c_str(), path("out.bin").c_str(), kKey.data()), 0);
    EXPECT_EQ(aes.AESDecFile(path("plain.bin").c_str(), noFolder.c_str(), kKey.data()), 0);
}

TEST_F(AesSealedFile, AReadOnlyFileCanBeSealed) {
    const Bytes plain = counting(33);
    testing::writeFileBytes(dir.file("plain.bin"), plain);
    // Sealing must succeed with read access to the input alone.
    fs::permissions(dir.file("plain.bin"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(aes.AESEncFile(path("plain.bin").c_str(), path("sealed.bin").c_str(), kKey.data()));
    EXPECT_EQ(testing::readFileBytes(dir.file("sealed.bin")), aes.AESEncBytes(plain, kKey.data()));
    // Write access is given back at the end of the test.
    fs::permissions(dir.file("plain.bin"), fs::perms::owner_all);
}

TEST_F(AesSealedFile, TheOutputFileIsTruncatedFirst) {
    // The 500-byte leftover must be replaced, not partly overwritten: 3 bytes seal to 16 + 16 =
    // 32.
    testing::writeFileBytes(dir.file("sealed.bin"), Bytes(500, 0xEE));
    EXPECT_EQ(sealThroughFile(counting(3)).size(), 32u);
}

TEST(AesSealedBytes, OtherKeyLengthsSealToo) {
    TXAes aes;
    // KeyLen 32 makes sealing use all 32 key bytes.
    aes.SetKeyLen(32);
    const Bytes key(32, 0x5A);
    const Bytes plain = counting(50);
    const Bytes sealed = aes.AESEncBytes(plain, key.data());
    Bytes back;
    EXPECT_EQ(aes.AESDecBytes(sealed, back, key.data()), 1);
    EXPECT_EQ(back, plain);
    aes.SetKeyLen(16);  // the first 16 key bytes alone make a different key
    // With only 16 key bytes in use the header deciphers wrongly, giving -1.
    EXPECT_EQ(aes.AESDecBytes(sealed, back, key.data()), -1);
}

}  // namespace
}  // namespace servoprog
