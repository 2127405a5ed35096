// The program card's firmware image as the update reads it once deciphered: the first two
// input bytes give the file size S (brought into the accepted 1025..65535), the rest is the
// start of the deciphered content in the 64 KiB buffer (zero after it). The header area's
// lines, the header check, the erase pages and the body blocks must stay within the image and
// the 16-bit address fields, whatever the content.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "core/Keys.h"
#include "crypto/Aes.h"
#include "firmware/BootProtocol.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareImage.h"

using namespace servoprog;
using fuzz::check;

namespace {

// A seed: the size bytes, then the image that the sealing tool made, deciphered again.
fuzz::Seed sealed(const char* name, const std::vector<int>& pages, std::size_t bodySize) {
    const Keys keys;
    TXAes aes;
    std::vector<std::uint8_t> body(bodySize), file;
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 31 + 7);
    std::string error;
    check(sealAdapterImage(aes, keys, pages, body, file, error));
    std::vector<std::uint8_t> plain(file.size());
    aes.AESDecBuf(file.data(), static_cast<unsigned>(file.size()), plain.data(), keys.cardFirmwareKey.data(),
                  keys.cardFirmwareIv.data());
    const std::size_t s = file.size() - kCardImageMin;  // read back as S by the target
    std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(s >> 8),
                                       static_cast<std::uint8_t>(s & 0xFF)};
    input.insert(input.end(), plain.begin(), plain.end());
    return {name, input};
}

std::vector<fuzz::Seed> seeds() {
    return {sealed("one-block", {0}, 16), sealed("two-pages", {0, 1}, 2048), sealed("ragged", {5, 63}, 3000),
            sealed("largest", {}, kCardImageMax / 16 * 16 - kCardHeaderArea)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::seedModeIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t span = kCardImageMax - kCardImageMin + 1;
    const std::size_t fileSize = kCardImageMin + ((std::size_t{data[0]} << 8 | data[1]) % span);
    std::vector<std::uint8_t> bytes(boot::kFlashSize, 0);
    std::copy_n(data + 2, std::min(size - 2, bytes.size()), bytes.begin());

    const std::vector<std::string> header = cardHeaderLines(bytes);
    std::size_t text = 0;
    for (const auto& line : header) text += line.size();
    check(text <= kCardHeaderArea);  // a header area without a zero byte is all text
    const bool normal = cardHeaderAccepted(header, false);
    check(!normal || cardHeaderAccepted(header, true));

    std::vector<std::uint16_t> erases;
    int badLine = -1;
    if (cardErasePages(header, erases, badLine)) {
        for (std::uint16_t a : erases) check(a % boot::kCardPage == 0);
    } else {
        check(badLine > 0 && badLine < static_cast<int>(header.size()));
    }

    const std::size_t body = fileSize - kCardHeaderArea;
    const std::vector<CardBlock> blocks = cardBlocks(fileSize);
    check(blocks.size() == body / boot::kCardPage + 1);
    std::size_t covered = 0;
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        const CardBlock& b = blocks[n];
        check(b.offset == n * boot::kCardPage && b.address == (b.offset & 0xFFFF));
        check(b.length <= static_cast<std::size_t>(boot::kCardPage) && b.length % 16 == 0);
        check(n + 1 == blocks.size() || b.length == static_cast<std::size_t>(boot::kCardPage));
        // The update sends these bytes from the 64 KiB buffer: they must lie within it.
        check(kCardHeaderArea + b.offset + b.length <= bytes.size());
        covered += b.length;
    }
    check(covered >= body);
    return 0;
}
