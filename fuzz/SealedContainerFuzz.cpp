// The sealed-file container (AESDecBytes, what opening a *.sfw does) on any bytes. The first
// input byte picks the form: even, the rest is the file as it stands (mostly refused at its
// header); odd, the next four bytes are a length that goes into a correctly enciphered header,
// and the rest follows as the body, so that the length, size and truncation checks are reached.
// Whatever deciphers must hold exactly the declared length and seal back to itself; nothing may
// come out larger than the file.

#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/Keys.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareFiles.h"

using namespace servoprog;
using fuzz::check;

namespace {

const Keys kKeys;

std::vector<fuzz::Seed> seeds() {
    TXAes aes;
    std::vector<fuzz::Seed> out;
    auto raw = [&](const char* name, const std::string& text) {
        std::vector<std::uint8_t> b = {0};
        const auto sealed = sealServoImage(aes, kKeys, text);
        b.insert(b.end(), sealed.begin(), sealed.end());
        out.push_back({name, b});
    };
    raw("image", "@0102PAVO-S1\r\n$0040\r\n:10010000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n");
    raw("empty", "");
    raw("twenty", "01234567890123456789");
    // Odd form: a header that declares 20 bytes, followed by one body block only.
    out.push_back({"declared-20", {1,    20,   0,    0,    0,    0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                   0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}});
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::seedModeIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    TXAes aes;
    const auto key = kKeys.servoFirmwareKey();
    std::vector<std::uint8_t> sealed;
    bool formed = false;  // the odd form, with its declared length
    std::int32_t length = 0;
    if ((data[0] & 1) == 0 || size < 5) {
        sealed.assign(data + 1, data + size);
    } else {
        std::uint8_t header[16];
        std::memcpy(header, data + 1, 4);
        std::memset(header + 4, 0x78, 12);
        std::memcpy(&length, header, 4);  // little-endian, as the container stores it
        formed = true;
        aes.AESEncBlk(header, header, key.data());
        sealed.assign(header, header + 16);
        sealed.insert(sealed.end(), data + 5, data + size);
    }
    std::vector<std::uint8_t> plain;
    const int result = aes.AESDecBytes(sealed, plain, key.data());
    check(result == TXAes::kDecOk || result == TXAes::kDecBadHeader || result == TXAes::kDecBadSize ||
          result == TXAes::kDecTruncated);
    check(plain.size() <= sealed.size());
    if (result != TXAes::kDecOk) return 0;
    check(!formed || (length >= 0 && plain.size() == static_cast<std::size_t>(length)));
    std::vector<std::uint8_t> again;
    check(aes.AESDecBytes(aes.AESEncBytes(plain, key.data()), again, key.data()) == TXAes::kDecOk);
    check(again == plain);
    return 0;
}
