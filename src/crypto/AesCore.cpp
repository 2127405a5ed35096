#include "crypto/AesCore.h"

#include <array>
#include <cstring>

namespace servoprog {

namespace {

using Byte = std::uint8_t;
using Table = std::array<Byte, 256>;

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr Byte xtime(Byte a) {
    return static_cast<Byte>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

constexpr Byte gmul(Byte a, Byte b) {
    Byte product = 0;
    while (b != 0) {
        if (b & 1) product = static_cast<Byte>(product ^ a);
        a = xtime(a);
        b = static_cast<Byte>(b >> 1);
    }
    return product;
}

constexpr Byte rotl8(Byte x, int n) {
    return static_cast<Byte>((x << n) | (x >> (8 - n)));
}

// The S-box: multiplicative inverse followed by the affine map. p walks the powers of the
// generator 3 while q walks the powers of its inverse, so q is always p's inverse.
constexpr Table makeSbox() {
    Table sbox{};
    Byte p = 1, q = 1;
    do {
        p = static_cast<Byte>(p ^ xtime(p));
        q = static_cast<Byte>(q ^ (q << 1));
        q = static_cast<Byte>(q ^ (q << 2));
        q = static_cast<Byte>(q ^ (q << 4));
        if (q & 0x80) q = static_cast<Byte>(q ^ 0x09);
        sbox[p] = static_cast<Byte>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
    } while (p != 1);
    sbox[0] = 0x63;  // zero has no inverse
    return sbox;
}

constexpr Table invert(const Table& t) {
    Table inv{};
    for (int i = 0; i < 256; ++i) inv[t[i]] = static_cast<Byte>(i);
    return inv;
}

constexpr Table mulTable(Byte factor) {
    Table t{};
    for (int i = 0; i < 256; ++i) t[i] = gmul(static_cast<Byte>(i), factor);
    return t;
}

constexpr Table kSbox = makeSbox();
constexpr Table kInvSbox = invert(kSbox);
constexpr Table kMul2 = mulTable(2), kMul3 = mulTable(3);
constexpr Table kMul9 = mulTable(9), kMul11 = mulTable(11), kMul13 = mulTable(13), kMul14 = mulTable(14);

// The decryption round tables: InvSubBytes and InvMixColumns of one byte as a column word
// (big-endian), rotated by 0, 8, 16 and 24 bits for the four rows.
using WordTable = std::array<std::uint32_t, 256>;
constexpr WordTable makeTd(int rotate) {
    WordTable t{};
    for (int i = 0; i < 256; ++i) {
        const Byte v = kInvSbox[i];
        const std::uint32_t w = (std::uint32_t{kMul14[v]} << 24) | (std::uint32_t{kMul9[v]} << 16) |
                                (std::uint32_t{kMul13[v]} << 8) | std::uint32_t{kMul11[v]};
        t[i] = rotate == 0 ? w : (w >> rotate) | (w << (32 - rotate));
    }
    return t;
}
constexpr WordTable kTd0 = makeTd(0), kTd1 = makeTd(8), kTd2 = makeTd(16), kTd3 = makeTd(24);

// InvMixColumns of one key word.
std::uint32_t invMixWord(std::uint32_t w) {
    return kTd0[kSbox[w >> 24]] ^ kTd1[kSbox[(w >> 16) & 0xFF]] ^ kTd2[kSbox[(w >> 8) & 0xFF]] ^
           kTd3[kSbox[w & 0xFF]];
}

std::uint32_t loadBe32(const Byte* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void storeBe32(Byte* p, std::uint32_t w) {
    p[0] = static_cast<Byte>(w >> 24);
    p[1] = static_cast<Byte>(w >> 16);
    p[2] = static_cast<Byte>(w >> 8);
    p[3] = static_cast<Byte>(w);
}

static_assert(kSbox[0x00] == 0x63 && kSbox[0x01] == 0x7C && kSbox[0x53] == 0xED && kSbox[0xFF] == 0x16);

std::uint32_t subWord(std::uint32_t w) {
    return (std::uint32_t{kSbox[(w >> 24) & 0xFF]} << 24) | (std::uint32_t{kSbox[(w >> 16) & 0xFF]} << 16) |
           (std::uint32_t{kSbox[(w >> 8) & 0xFF]} << 8) | std::uint32_t{kSbox[w & 0xFF]};
}

// Key expansion; returns false for a key length other than 16, 24 or 32 bytes.
bool expandKey(const Byte* key, int keyLen, aes_ctx& ctx) {
    if (keyLen != 16 && keyLen != 24 && keyLen != 32) return false;
    const int nk = keyLen / 4;
    const int rounds = nk + 6;
    const int total = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i)
        ctx.words[i] = (std::uint32_t{key[4 * i]} << 24) | (std::uint32_t{key[4 * i + 1]} << 16) |
                       (std::uint32_t{key[4 * i + 2]} << 8) | std::uint32_t{key[4 * i + 3]};
    Byte rcon = 1;
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = ctx.words[i - 1];
        if (i % nk == 0) {
            temp = subWord((temp << 8) | (temp >> 24)) ^ (std::uint32_t{rcon} << 24);
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            temp = subWord(temp);
        }
        ctx.words[i] = ctx.words[i - nk] ^ temp;
    }
    ctx.rounds = rounds;
    return true;
}

// The state is the 16 bytes in input order: row r of column c is s[r + 4c].
void addRoundKey(Byte* s, const aes_ctx& ctx, int round) {
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t w = ctx.words[4 * round + c];
        s[4 * c] ^= static_cast<Byte>(w >> 24);
        s[4 * c + 1] ^= static_cast<Byte>(w >> 16);
        s[4 * c + 2] ^= static_cast<Byte>(w >> 8);
        s[4 * c + 3] ^= static_cast<Byte>(w);
    }
}

// SubBytes and ShiftRows together: row r moves r columns to the left.
void subShift(Byte* s) {
    Byte t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[r + 4 * c] = kSbox[s[r + 4 * ((c + r) % 4)]];
    std::memcpy(s, t, 16);
}

void mixColumns(Byte* s) {
    for (int c = 0; c < 4; ++c) {
        Byte* a = s + 4 * c;
        const Byte a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<Byte>(kMul2[a0] ^ kMul3[a1] ^ a2 ^ a3);
        a[1] = static_cast<Byte>(a0 ^ kMul2[a1] ^ kMul3[a2] ^ a3);
        a[2] = static_cast<Byte>(a0 ^ a1 ^ kMul2[a2] ^ kMul3[a3]);
        a[3] = static_cast<Byte>(kMul3[a0] ^ a1 ^ a2 ^ kMul2[a3]);
    }
}

bool isSchedule(const aes_ctx& ctx, int mark) {
    return (ctx.blockLen & mark) != 0 && (ctx.rounds == 10 || ctx.rounds == 12 || ctx.rounds == 14);
}

}  // namespace

int aes_enc_key(const std::uint8_t* key, int keyLen, aes_ctx& ctx) {
    ctx.blockLen = kAesBlockSize;
    if (!expandKey(key, keyLen, ctx)) return 0;
    ctx.blockLen = kAesBlockSize | kAesEncMark;
    return 1;
}

// The words are those of the encryption schedule; the table-driven rounds of aes_dec_blk take
// the middle round keys through InvMixColumns once here (invWords).
int aes_dec_key(const std::uint8_t* key, int keyLen, aes_ctx& ctx) {
    ctx.blockLen = kAesBlockSize;
    if (!expandKey(key, keyLen, ctx)) return 0;
    const int last = 4 * ctx.rounds;
    for (int i = 0; i < last + 4; ++i)
        ctx.invWords[i] = (i < 4 || i >= last) ? ctx.words[i] : invMixWord(ctx.words[i]);
    ctx.blockLen = kAesBlockSize | kAesDecMark;
    return 1;
}

int aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
    if (!isSchedule(ctx, kAesEncMark)) return 0;
    Byte s[16];
    std::memcpy(s, in, 16);
    addRoundKey(s, ctx, 0);
    for (int round = 1; round < ctx.rounds; ++round) {
        subShift(s);
        mixColumns(s);
        addRoundKey(s, ctx, round);
    }
    subShift(s);
    addRoundKey(s, ctx, ctx.rounds);
    std::memcpy(out, s, 16);
    return 1;
}

int aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
    if (!isSchedule(ctx, kAesDecMark)) return 0;
    // The state as four big-endian column words; each middle round is InvShiftRows,
    // InvSubBytes and InvMixColumns by table, then the transformed round key.
    const std::uint32_t* k = ctx.invWords + 4 * ctx.rounds;
    std::uint32_t s0 = loadBe32(in) ^ k[0], s1 = loadBe32(in + 4) ^ k[1];
    std::uint32_t s2 = loadBe32(in + 8) ^ k[2], s3 = loadBe32(in + 12) ^ k[3];
    for (int round = ctx.rounds - 1; round >= 1; --round) {
        k -= 4;
        const std::uint32_t t0 =
            kTd0[s0 >> 24] ^ kTd1[(s3 >> 16) & 0xFF] ^ kTd2[(s2 >> 8) & 0xFF] ^ kTd3[s1 & 0xFF] ^ k[0];
        const std::uint32_t t1 =
            kTd0[s1 >> 24] ^ kTd1[(s0 >> 16) & 0xFF] ^ kTd2[(s3 >> 8) & 0xFF] ^ kTd3[s2 & 0xFF] ^ k[1];
        const std::uint32_t t2 =
            kTd0[s2 >> 24] ^ kTd1[(s1 >> 16) & 0xFF] ^ kTd2[(s0 >> 8) & 0xFF] ^ kTd3[s3 & 0xFF] ^ k[2];
        const std::uint32_t t3 =
            kTd0[s3 >> 24] ^ kTd1[(s2 >> 16) & 0xFF] ^ kTd2[(s1 >> 8) & 0xFF] ^ kTd3[s0 & 0xFF] ^ k[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    k -= 4;  // round 0: InvShiftRows and InvSubBytes only
    auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return (std::uint32_t{kInvSbox[a >> 24]} << 24) | (std::uint32_t{kInvSbox[(b >> 16) & 0xFF]} << 16) |
               (std::uint32_t{kInvSbox[(c >> 8) & 0xFF]} << 8) | kInvSbox[d & 0xFF];
    };
    storeBe32(out, last(s0, s3, s2, s1) ^ k[0]);
    storeBe32(out + 4, last(s1, s0, s3, s2) ^ k[1]);
    storeBe32(out + 8, last(s2, s1, s0, s3) ^ k[2]);
    storeBe32(out + 12, last(s3, s2, s1, s0) ^ k[3]);
    return 1;
}

}  // namespace servoprog
