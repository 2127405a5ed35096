#pragma once
// The AES block cipher of FIPS-197 (16-byte block; 16, 24 or 32-byte key; 10, 12 or 14 rounds).
// Every user builds a fresh schedule for each call; nothing is kept between calls.

#include <cstdint>

namespace servoprog {

inline constexpr int kAesBlockSize = 16;

// The key schedule of one call: expanded key words, round count, and the block length with a
// mark telling an encryption schedule from a decryption schedule.
struct aes_ctx {
    std::uint32_t words[64] = {};  // expanded key, 4 × (rounds + 1) words used, big-endian bytes
    // Decryption schedules: the middle round keys with InvMixColumns applied, so that a round
    // can run as four table look-ups per column (the equivalent inverse cipher of FIPS-197).
    std::uint32_t invWords[64] = {};
    int rounds = 0;                // 10, 12 or 14 once built; 0 before
    int blockLen = kAesBlockSize;  // 16, plus kAesEncMark or kAesDecMark once built
};

inline constexpr int kAesEncMark = 0x100;  // set in blockLen by aes_enc_key
inline constexpr int kAesDecMark = 0x200;  // set in blockLen by aes_dec_key

// Builds an encryption schedule from keyLen (16, 24 or 32) bytes of key.
// Returns 1; 0 for any other length, leaving ctx unmarked so that block operations refuse it.
int aes_enc_key(const std::uint8_t* key, int keyLen, aes_ctx& ctx);
// Builds a decryption schedule, likewise.
int aes_dec_key(const std::uint8_t* key, int keyLen, aes_ctx& ctx);

// Enciphers one 16-byte block (in and out may be the same). Returns 1, or 0 when ctx is not an
// encryption schedule (nothing written).
int aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);
// Deciphers one 16-byte block. Returns 1, or 0 when ctx is not a decryption schedule.
int aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);

}  // namespace servoprog
