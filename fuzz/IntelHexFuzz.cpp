// The Intel HEX text given to the sealing tool (seal-servo-fw): any bytes. What is accepted must
// lose nothing: every line that is not blank comes back as a record, in order, and every data
// record becomes a record of the sealed image that the update sends. What is refused names a
// line of the text (or none) and says why.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareImage.h"

using namespace servoprog;
using fuzz::check;

namespace {

std::vector<fuzz::Seed> seeds() {
    std::string body;
    for (unsigned a = 0; a < 256; a += 16) body += fuzz::hexRecordLine(a, 16, a + 1) + "\r\n";
    return {
        {"sixteen", fuzz::bytesOf(body + ":00000001FF\r\n")},
        {"marked-lf",
         fuzz::bytesOf("\xEF\xBB\xBF:020000040000FA\n" + fuzz::hexRecordLine(0x100, 17, 3) + "\n\n" +
                       fuzz::hexRecordLine(0x111, 1, 5) + " \n:0400000500000100F6\n:00000001FF")},
        {"extended", fuzz::bytesOf(":020000040800F2\r\n" + fuzz::hexRecordLine(0, 8, 9) + "\r\n")},
    };
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

bool isDataRecord(const std::string& line) {
    return line.size() >= 9 && line[7] == '0' && line[8] == '0';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::seedModeIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> records;
    std::vector<int> lineIndex;
    ImageProblem problem;
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    if (!readIntelHex(text, records, lineIndex, problem)) {
        check(!problem.what.empty());
        check(problem.line >= -1);
        // A NUL ends the lines that splitImageLines sees; the line it stands on may be the next.
        check(body.find('\0') != std::string_view::npos ||
              problem.line < static_cast<int>(splitImageLines(body).size()));
        return 0;
    }
    // Nothing dropped: the lines that are not blank, in order, with their indexes.
    check(body.find('\0') == std::string_view::npos);
    const std::vector<std::string> lines = splitImageLines(body);
    std::vector<std::string> expected;
    std::vector<int> expectedIndex;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        if (line.empty()) continue;
        expected.emplace_back(line);
        expectedIndex.push_back(static_cast<int>(i));
    }
    check(records == expected && lineIndex == expectedIndex);

    // Sealed into an image, every data record is a record the update sends; nothing else is.
    std::string image, error;
    check(servoImageText(0x0102, "FUZZ", {0x0401}, records, image, error));
    ServoFirmwareImage parsed;
    check(parseServoImage(splitImageLines(image), parsed, problem));
    check(parsed.items.size() == records.size() + 2);
    std::size_t dataRecords = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ServoImageLine& item = parsed.items[i + 2];
        check(!item.erase);
        check(item.record.has_value() == isDataRecord(records[i]));
        if (item.record) ++dataRecords;
    }
    check(dataRecords > 0);
    return 0;
}
