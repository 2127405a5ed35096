// The servo firmware image as the update reads it once deciphered: any bytes split into lines,
// then the header, the erase lines and the Intel HEX records checked and converted into the
// items the update sends. Whatever is accepted must be complete and consistent: one item per
// line, every record at most 17 data bytes with a checksum that adds up, the model without
// blanks. A short text also goes through the sealed container and must come back the same.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/Keys.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareImage.h"

using namespace servoprog;
using fuzz::check;

namespace {

std::vector<fuzz::Seed> seeds() {
    std::vector<fuzz::Seed> out;
    auto add = [&](const std::string& name, std::uint16_t id, const std::string& model,
                   const std::vector<std::uint16_t>& erases, const std::vector<std::string>& lines) {
        std::string text, error;
        if (servoImageText(id, model, erases, lines, text, error)) out.push_back({name, fuzz::bytesOf(text)});
    };
    std::vector<std::string> body;
    for (unsigned a = 0; a < 256; a += 16) body.push_back(fuzz::hexRecordLine(a, 16, a + 1));
    body.push_back(":020000040800F2");
    body.push_back(":00000001FF");
    add("pavo-16", 0x0102, "PAVO-S1", {0x0040}, body);
    add("quill-17", 0x0533, "QUILL Q3", {0x0010, 0x2004},
        {fuzz::hexRecordLine(0x100, 17, 7), fuzz::hexRecordLine(0x111, 1, 9), ":00000001FF"});
    add("orin-empty", 0xA501, "ORIN-209", {}, {":00000001FF"});
    out.push_back(
        {"lf-mixed",
         fuzz::bytesOf("@0102ABCD 123\n$0A03\r\n:10010000214601360121470136007EFE09D2190140\r:00000001FF")});
    return out;
}

void checkImage(const ServoFirmwareImage& image) {
    check(!image.lines.empty() && image.items.size() == image.lines.size());
    check(image.headerMarked == (image.lines[0].find('@') != std::string::npos));
    check(image.model.size() <= 8 && image.model.find(' ') == std::string::npos);
    for (const ServoImageLine& item : image.items) {
        if (!item.record) continue;
        const HexRecord& r = *item.record;
        check(r.count <= 17);
        check(hexChecksum(r.count, r.address, 0, r.data.data()) == r.checksum);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::seedModeIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = splitImageLines(text);
    ServoFirmwareImage image;
    ImageProblem problem;
    if (parseServoImage(lines, image, problem)) {
        checkImage(image);
        check(image.lines == lines);
    } else {
        check(problem.line < static_cast<int>(lines.size()) && !problem.what.empty());
    }
    if (size <= 1024) {
        // Through the *.sfw container and back: the same lines.
        static const Keys keys;
        TXAes aes;
        std::vector<std::uint8_t> plain;
        const auto sealed = sealServoImage(aes, keys, std::string(text));
        check(aes.AESDecBytes(sealed, plain, keys.servoFirmwareKey().data()) == TXAes::kDecOk);
        check(splitImageLines(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size())) ==
              lines);
    }
    return 0;
}
