// AES-128-CBC decipherment of 64 KiB (the largest card image) by the program's AES component
// against OpenSSL's libcrypto in the same run. OpenSSL's hardware AES (AES-NI) is switched off
// with OPENSSL_ia32cap="~0x200000200000000", set before libcrypto initialises (the bench runs
// itself again with it), so both sides are software: for CBC decryption OpenSSL 3 then takes its
// bit-sliced SSSE3 code (about 650 MB/s here, against 11 GB/s with AES-NI). Goal: at most 3
// times OpenSSL's time. Best of many runs each.
// Prints the figures and a RESULT line for scripts/bench; asserts nothing.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Keys.h"
#include "crypto/Aes.h"

using namespace servoprog;

namespace {

constexpr const char* kNoAesNi = "~0x200000200000000";
constexpr unsigned kSize = 64 * 1024;
constexpr int kRuns = 200;

template <class F>
double bestMs(F run) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int, char** argv) {
    const char* cap = std::getenv("OPENSSL_ia32cap");
    if (cap == nullptr || std::strcmp(cap, kNoAesNi) != 0) {
        setenv("OPENSSL_ia32cap", kNoAesNi, 1);
        execv("/proc/self/exe", argv);
        std::perror("aes_bench: cannot run itself again");
        return 1;
    }
    const Keys keys;
    std::vector<std::uint8_t> plain(kSize), cipher(kSize), ours(kSize), theirs(kSize + 16);
    for (unsigned i = 0; i < kSize; ++i) plain[i] = static_cast<std::uint8_t>(i * 131 + 7);
    TXAes aes;
    aes.AESEncBuf(plain.data(), kSize, cipher.data(), keys.cardFirmwareKey.data(),
                  keys.cardFirmwareIv.data());

    const double oursMs = bestMs([&] {
        aes.AESDecBuf(cipher.data(), kSize, ours.data(), keys.cardFirmwareKey.data(),
                      keys.cardFirmwareIv.data());
    });
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    const double theirsMs = bestMs([&] {
        EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, keys.cardFirmwareKey.data(),
                           keys.cardFirmwareIv.data());
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, theirs.data(), &len, cipher.data(), static_cast<int>(kSize));
    });
    EVP_CIPHER_CTX_free(ctx);
    const bool same = ours == plain && std::equal(plain.begin(), plain.end(), theirs.begin());
    const double ratio = oursMs / theirsMs;
    std::printf(
        "AES-128-CBC decipher of 64 KiB: ours %.3f ms (%.1f MB/s), OpenSSL %s %.3f ms (%.1f MB/s), "
        "OPENSSL_ia32cap=%s: ratio %.2f (goal <= 3)%s\n",
        oursMs, kSize / oursMs / 1e3, OpenSSL_version(OPENSSL_VERSION), theirsMs, kSize / theirsMs / 1e3,
        std::getenv("OPENSSL_ia32cap"), ratio, same ? "" : "  RESULTS DIFFER");
    std::printf("RESULT|AES-128-CBC decipher 64 KiB vs OpenSSL (no AES-NI)|<= 3x|%.2fx|%s\n", ratio,
                same && ratio <= 3 ? "yes" : "NO");
    return 0;
}
