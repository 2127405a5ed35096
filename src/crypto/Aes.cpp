/*
 * Implements TXAes's block, CBC-buffer, file-size and hex operations on top of AesCore. Each keyed
 * call builds a fresh aes_ctx from the caller's key and keyLen_, so SetKeyLen affects only the
 * calls made after it. CBC encryption XORs each plain block into the running chain and enciphers
 * the chain; decryption deciphers each block, then XORs it with the previous cipher block.
 * GetFileSize, HexToStr and StrToHex are static and use no key.
 */
#include "crypto/Aes.h"
#include "core/Text.h"

#include <climits>
#include <cstring>
#include <string>

#include "crypto/AesCore.h"
#include "ports/UserPorts.h"

namespace servoprog {

namespace {

// "密钥长度只能为16，24，32" (the key length can only be 16, 24 or 32), spelt in UTF-8 bytes so that
// every compiler reads it the same way whatever it assumes of the source encoding.
const char kKeyLenErrorText[] =
    "\xE5\xAF\x86\xE9\x92\xA5\xE9\x95\xBF\xE5\xBA\xA6\xE5\x8F\xAA\xE8\x83\xBD\xE4\xB8\xBA"
    "16"
    "\xEF\xBC\x8C"
    "24"
    "\xEF\xBC\x8C"
    "32";

}  // namespace

void TXAes::SetKeyLen(int n) {
    if (n == 16 || n == 24 || n == 32) {
        keyLen_ = n;
        return;
    }
    // An invalid length leaves keyLen_ as it was; with no ports_ the refusal is silent.
    if (ports_ != nullptr) ports_->showError("Error", kKeyLenErrorText);
}

int TXAes::AESEncBlk(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) {
    aes_ctx ctx;
    // keyLen_ can only hold 16, 24 or 32, so the schedule is always built and the block call
    // returns 1.
    aes_enc_key(key, keyLen_, ctx);
    return aes_enc_blk(in, out, ctx);
}

int TXAes::AESDecBlk(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) {
    aes_ctx ctx;
    aes_dec_key(key, keyLen_, ctx);
    return aes_dec_blk(in, out, ctx);
}

bool TXAes::AESEncBuf(const std::uint8_t* in, unsigned len, std::uint8_t* out, const std::uint8_t* key,
                      const std::uint8_t* iv) {
    // Checked before anything is written, so out stays untouched on refusal: len 40 is refused,
    // len 48 runs three blocks.
    if (len == 0 || len % kAesBlockSize != 0) return false;
    aes_ctx ctx;
    aes_enc_key(key, keyLen_, ctx);
    std::uint8_t chain[kAesBlockSize];
    std::memcpy(chain, iv, kAesBlockSize);
    // Each input block is read into the chain before its output block is written: in == out works.
    for (unsigned off = 0; off < len; off += kAesBlockSize) {
        // chain holds the IV for the first block and the previous cipher block after that.
        for (int i = 0; i < kAesBlockSize; ++i) chain[i] ^= in[off + i];
        aes_enc_blk(chain, chain, ctx);
        std::memcpy(out + off, chain, kAesBlockSize);
    }
    return true;
}

bool TXAes::AESDecBuf(const std::uint8_t* in, unsigned len, std::uint8_t* out, const std::uint8_t* key,
                      const std::uint8_t* iv) {
    if (len == 0 || len % kAesBlockSize != 0) return false;
    aes_ctx ctx;
    aes_dec_key(key, keyLen_, ctx);
    std::uint8_t chain[kAesBlockSize];
    std::memcpy(chain, iv, kAesBlockSize);
    for (unsigned off = 0; off < len; off += kAesBlockSize) {
        std::uint8_t cipher[kAesBlockSize];  // saved before out is written: in == out works
        std::uint8_t plain[kAesBlockSize];
        std::memcpy(cipher, in + off, kAesBlockSize);
        aes_dec_blk(cipher, plain, ctx);
        for (int i = 0; i < kAesBlockSize; ++i) out[off + i] = static_cast<std::uint8_t>(plain[i] ^ chain[i]);
        // The saved cipher block becomes the value XORed into the next plain block.
        std::memcpy(chain, cipher, kAesBlockSize);
    }
    return true;
}

int TXAes::GetFileSize(std::FILE* file) {
    const long pos = std::ftell(file);
    // The position is read first so that it can be restored after seeking to the end.
    if (pos < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    std::fseek(file, pos, SEEK_SET);
    // A size above INT_MAX would not survive the cast to int, so it is reported as -1.
    if (end < 0 || end > INT_MAX) return -1;
    return static_cast<int>(end);
}

char* TXAes::HexToStr(const std::uint8_t* data, char* text, int count) {
    for (int i = 0; i < count; ++i) {
        text[2 * i] = upperHexDigit(data[i] >> 4);
        text[2 * i + 1] = upperHexDigit(data[i]);
    }
    // A count of 0 or less writes only the NUL, at text[0].
    text[count > 0 ? 2 * count : 0] = '\0';
    return text;
}

bool TXAes::StrToHex(const char* text, int textLen, std::uint8_t* out, int count) {
    if (count < 0 || textLen < 0) return false;
    // pad is the number of leading zeros to add: count 4 with the 5 digits "1A2B3" gives pad 3, so
    // "0001A2B3" yields 0x00 0x01 0xA2 0xB3; 2LL keeps 2 × count from overflowing int.
    const long long pad = 2LL * count - textLen;
    if (pad < 0) return false;
    // Working copy: the text right-aligned behind leading zeros. Freed on every path.
    std::string digits(static_cast<std::size_t>(pad), '0');
    digits.append(text, static_cast<std::size_t>(textLen));
    std::string values(digits.size(), '\0');
    // Every digit is checked before out is touched, so a bad character anywhere leaves out
    // unchanged.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int v = hexDigitValue(digits[i]);
        if (v < 0) return false;
        values[i] = static_cast<char>(v);
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(values[2 * i] * 16 + values[2 * i + 1]);
    return true;
}

}  // namespace servoprog
