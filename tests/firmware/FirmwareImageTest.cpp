// The two image layouts: servo image lines (header, erase lines, Intel HEX data records and
// their checks) and the card image's header area, erase pages and body blocks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FirmwareFixture.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareImage.h"

using namespace servoprog;
using servoprog::testing::hexRecord;
using servoprog::testing::patternBytes;
using Lines = std::vector<std::string>;

namespace {

// Uses EXPECT rather than ASSERT, so a refused image is still returned. The failure message names
// the line index and the reason.
ServoFirmwareImage parsed(const Lines& lines) {
    ServoFirmwareImage image;
    ImageProblem problem;
    EXPECT_TRUE(parseServoImage(lines, image, problem)) << "line " << problem.line << ": " << problem.what;
    return image;
}

// CR LF, LF and CR each end a line, and LF followed by CR counts as two breaks. A NUL ends the
// text, and only the final break is dropped, so "a\r\n\r\n" keeps one empty line.
TEST(ServoImageLines, SplitAtCrLfAndCrLfStopAtZeroAndDropTheFinalBreak) {
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("a\r\nb\0c\r\n", 8), {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitImageLines(c.text), c.lines) << c.text;
}

TEST(ServoImageLines, HeaderGivesIdentityAndModelWithoutBlanks) {
    // The identity comes from the four hex digits after '@', and the model from what follows with
    // its blank removed.
    const auto image = parsed({"@0102ABCD 123"});
    EXPECT_TRUE(image.headerMarked);
    EXPECT_EQ(image.identity[0], 0x01);
    EXPECT_EQ(image.identity[1], 0x02);
    EXPECT_EQ(image.model, "ABCD123");
    // The "@" may stand anywhere; position 1 is not examined.
    const auto late = parsed({"X0a0bPAVO-S1 @"});
    EXPECT_TRUE(late.headerMarked);
    EXPECT_EQ(late.identity[0], 0x0A);
    EXPECT_EQ(late.model, "PAVO-S1");
    EXPECT_FALSE(parsed({"X0102PAVO-S1"}).headerMarked);
}

TEST(ServoImageLines, ClassifiesEraseLinesAndDataRecordsAndSkipsTheRest) {
    // Seven lines give seven items. Only type-00 records and '$' lines fill a field; the header,
    // the end-of-file and extended-address records, the blank line and the plain text leave their
    // items empty.
    const auto image = parsed({"@0102ABCD", ":10010000214601360121470136007EFE09D2190140", ":00000001FF",
                               ":020000040800F2", "$0A03", "", "plain text"});
    // Guards the indexing of items below.
    ASSERT_EQ(image.items.size(), 7u);
    const auto& rec = image.items[1].record;
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->count, 0x10);
    EXPECT_EQ(rec->address, 0x0100);
    EXPECT_EQ(rec->data[0], 0x21);
    EXPECT_EQ(rec->data[15], 0x01);
    EXPECT_EQ(rec->checksum, 0x40);
    EXPECT_FALSE(image.items[1].erase.has_value());
    for (int skipped : {0, 2, 3, 5, 6}) {
        EXPECT_FALSE(image.items[skipped].record.has_value()) << skipped;
        EXPECT_FALSE(image.items[skipped].erase.has_value()) << skipped;
    }
    ASSERT_TRUE(image.items[4].erase.has_value());
    EXPECT_EQ((*image.items[4].erase)[0], 0x0A);
    EXPECT_EQ((*image.items[4].erase)[1], 0x03);
}

TEST(ServoImageLines, SeventeenDataBytesFitEighteenDoNot) {
    const std::string r17 = hexRecord(0x0200, patternBytes(17));
    EXPECT_EQ(parsed({"@0102X", r17}).items[1].record->count, 17);

    ServoFirmwareImage image;
    ImageProblem problem;
    EXPECT_FALSE(parseServoImage({"@0102X", hexRecord(0x0200, patternBytes(18))}, image, problem));
    EXPECT_EQ(problem.line, 1);
}

TEST(ServoImageLines, RefusesAWholeImageForOneBadLineAndNamesIt) {
    const std::string good = hexRecord(0x0000, patternBytes(16));
    std::string badSum = good;
    // Changing the last digit breaks the checksum. Character 12 lies in the second data byte,
    // after ':', count, address and type.
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    std::string badDigit = good;
    badDigit[12] = 'G';
    struct Case {
        const char* name;
        Lines lines;
        int line;
    } cases[] = {
        {"checksum", {"@0102X", good, badSum}, 2},
        {"non-hex digit", {"@0102X", good, good, badDigit}, 3},
        {"count larger than the line", {"@0102X", good.substr(0, good.size() - 2)}, 1},
        {"count smaller than the line", {"@0102X", good + "00"}, 1},
        {"erase arguments", {"@0102X", "$0Z03"}, 1},
        {"short erase line", {"@0102X", "$0A"}, 1},
        {"header identity", {"@01G2X"}, 0},
        {"no lines", {}, -1},
    };
    for (const auto& c : cases) {
        ServoFirmwareImage image;
        ImageProblem problem;
        EXPECT_FALSE(parseServoImage(c.lines, image, problem)) << c.name;
        EXPECT_EQ(problem.line, c.line) << c.name;
        EXPECT_FALSE(problem.what.empty()) << c.name;
    }
}

TEST(ServoImageLines, ALineCanBeBothEraseAndRecordAndAHeaderWithoutAtNeedsNoIdentity) {
    // The header's identity field is only read when the line is a header.
    const auto image = parsed({"XZZZZ", "$0102", hexRecord(0x10, {0xAA})});
    EXPECT_FALSE(image.headerMarked);
    EXPECT_TRUE(image.items[1].erase.has_value());
    EXPECT_TRUE(image.items[2].record.has_value());
}

// A real binary through objcopy: every byte comes back at its address.
TEST(ServoImageLines, ObjcopyIntelHexOutputReadsBackByteForByte) {
    if (std::system("objcopy --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "objcopy not available";
    const auto dir =
        std::filesystem::temp_directory_path() / ("servoprog-objcopy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto data = patternBytes(1000, 7);
    {
        std::ofstream bin(dir / "fw.bin", std::ios::binary);
        bin.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    const std::string cmd = "objcopy -I binary -O ihex --change-addresses 0x0800 " +
                            (dir / "fw.bin").string() + " " + (dir / "fw.hex").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream hex(dir / "fw.hex", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(hex)), std::istreambuf_iterator<char>());
    // A header goes first so that the objcopy output reads as a servo image.
    Lines lines = {"@0102X"};
    for (auto& l : splitImageLines(text)) lines.push_back(l);
    const auto image = parsed(lines);
    // -1 marks bytes that no record wrote, so both missing bytes and bytes written past the 1000
    // are caught.
    std::vector<int> flash(65536, -1);
    for (const auto& item : image.items)
        if (item.record)
            for (int i = 0; i < item.record->count; ++i)
                flash[item.record->address + i] = item.record->data[i];
    // ASSERT stops at the first wrong byte, so one gap does not flood the output.
    for (std::size_t i = 0; i < data.size(); ++i) ASSERT_EQ(flash[0x0800 + i], data[i]) << i;
    EXPECT_EQ(flash[0x0800 + data.size()], -1);
    std::filesystem::remove_all(dir);
}

// The sealing tool's Intel HEX input: every record reaches the image or the text is refused
// with the line (from 0) that would have been lost.
TEST(IntelHexInput, EveryRecordArrivesOrTheLineIsNamed) {
    const std::string a = hexRecord(0x0100, patternBytes(16, 1)), b = hexRecord(0x0110, patternBytes(16, 2));
    const std::string eof = ":00000001FF";
    struct Case {
        std::string text;
        Lines records;  // accepted: the records in order
        int line;       // refused: the line index (-1: the whole text)
        std::string what;
    };
    // An empty what means the case is accepted; otherwise what is a fragment the reported reason
    // must contain. An extended linear address of 0 and a type 05 record pass through, while a
    // nonzero extended address, type 02 and unknown types are refused.
    const Case cases[] = {
        {a + "\r\n" + b + "\r\n" + eof + "\r\n", {a, b, eof}, 0, ""},
        // A UTF-8 byte-order mark, blank lines and blanks after a record lose nothing.
        {"\xEF\xBB\xBF" + a + "\n\n" + b + " \t\n" + eof, {a, b, eof}, 0, ""},
        {":020000040000FA\n" + a + "\n:0400000500000100F6\n",
         {":020000040000FA", a, ":0400000500000100F6"},
         0,
         ""},
        {a + "\n" + b + std::string(1, '\0') + "\n", {}, 1, "NUL byte"},
        {a + "\n" + std::string(1, '\0') + b, {}, 1, "NUL byte"},
        {std::string("\0:", 2) + "10", {}, 0, "NUL byte"},
        {"\xFF\xFE:\x00"
         "1\x00",
         {},
         0,
         "UTF-16"},
        {"\xFE\xFF\x00:\x00"
         "1",
         {},
         0,
         "UTF-16"},
        {a + "\n; a comment\n" + b, {}, 1, "does not begin with ':'"},
        {a + "\n  " + b, {}, 1, "does not begin with ':'"},
        {"@0102PAVO\n" + a, {}, 0, "does not begin with ':'"},
        {a + "\n$0401", {}, 1, "does not begin with ':'"},
        {a + "X", {}, 0, "length"},
        {a.substr(0, 9) + "ZZ" + a.substr(11), {}, 0, "hex digit"},
        {":10010000214601360121470136007EFE09D2190141", {}, 0, "checksum"},
        {":0F010000214601360121470136007EFE09D2190140", {}, 0, "byte count"},
        {hexRecord(0, patternBytes(18)), {}, 0, "more than 17"},
        {":020000040800F2\n" + a, {}, 0, "extended address"},
        {":020000021000EC\n" + a, {}, 0, "extended address"},
        {a + "\n:00000006FA", {}, 1, "record type"},
        {a + "\n" + eof + "\n" + b, {}, 2, "follows the end-of-file"},
        {"", {}, -1, "no Intel HEX data record"},
        {"\r\n\r\n", {}, -1, "no Intel HEX data record"},
        {eof + "\n", {}, -1, "no Intel HEX data record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Lines records;
        std::vector<int> lineIndex;
        ImageProblem problem;
        const bool accepted = readIntelHex(c.text, records, lineIndex, problem);
        // Acceptance must agree with whether the case expects a reason. On success, every record
        // has a line index.
        EXPECT_EQ(accepted, c.what.empty()) << problem.what;
        if (accepted) {
            EXPECT_EQ(records, c.records);
            EXPECT_EQ(lineIndex.size(), records.size());
        } else {
            // problem.line is the text's line counted from 0, or -1 when the whole text is at
            // fault.
            EXPECT_EQ(problem.line, c.line);
            EXPECT_NE(problem.what.find(c.what), std::string::npos) << problem.what;
        }
    }
}

TEST(IntelHexInput, LineIndexesCountTheLinesOfTheText) {
    const std::string a = hexRecord(0, patternBytes(4));
    Lines records;
    std::vector<int> lineIndex;
    ImageProblem problem;
    ASSERT_TRUE(readIntelHex("\xEF\xBB\xBF\n" + a + "\r\n\r\n" + a + "\r" + a, records, lineIndex, problem));
    EXPECT_EQ(lineIndex, (std::vector<int>{1, 3, 4}));
}

TEST(CardImage, HeaderLineZeroIsAt01UnlessForced) {
    struct Case {
        Lines header;
        bool normal, forced;
    } cases[] = {
        {{"@01", "$00"}, true, true}, {{"@02"}, false, true}, {{"@01 "}, false, true}, {{"x@"}, false, true},
        {{"01"}, false, false},       {{}, false, false},     {{""}, false, false},
    };
    // Without force, only a first line exactly "@01" passes. With force, any '@' in the first line
    // is enough. A first line without '@', an empty first line or no lines at all fail either way.
    for (const auto& c : cases) {
        const std::string first = c.header.empty() ? "(none)" : c.header[0];
        EXPECT_EQ(cardHeaderAccepted(c.header, false), c.normal) << first;
        EXPECT_EQ(cardHeaderAccepted(c.header, true), c.forced) << first;
    }
}

TEST(CardImage, ErasePagesComeFromLinesThatBeginWithDollar) {
    std::vector<std::uint16_t> pages;
    int bad = -1;
    // Only lines after the first whose first character is '$' count, so " $02" and "x$03" are
    // ignored. Page p becomes address p*1024, so $3F gives 64512.
    ASSERT_TRUE(cardErasePages({"@01", "$00", " $02", "x$03", "$01", "$3F"}, pages, bad));
    EXPECT_EQ(pages, (std::vector<std::uint16_t>{0, 1024, 63 * 1024}));
    // A page past 63 would wrap the 16-bit address onto page 0; one that does not convert
    // cannot be sent at all.
    EXPECT_FALSE(cardErasePages({"@01", "$00", "$40"}, pages, bad));
    // bad holds the index of the offending line.
    EXPECT_EQ(bad, 2);
    EXPECT_FALSE(cardErasePages({"@01", "$zz"}, pages, bad));
    EXPECT_EQ(bad, 1);
    // Line 0 is never an erase line.
    ASSERT_TRUE(cardErasePages({"$05"}, pages, bad));
    EXPECT_TRUE(pages.empty());
}

TEST(CardImage, BodyBlocksAndTheirLengths) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {1040, {16}},
        {1025, {16}},  // the rest is rounded up to 16
        {2064, {1024, 16}},
        {3072, {1024, 1024, 0}},  // a multiple of 1024 still announces an empty block
        {65520, std::vector<std::size_t>(62, 1024)},
    };
    // 65520 leaves 64496 body bytes: 62 full blocks of 1024 and then 1008 more.
    cases[4].lengths.push_back(1008);
    for (const auto& c : cases) {
        // The size includes the 1024-byte header area, and the rest is cut into 1024-byte blocks
        // whose offset and address count from the body's start. For example, 2064 leaves 1040 body
        // bytes, giving blocks of 1024 and 16.
        const auto blocks = cardBlocks(c.size);
        ASSERT_EQ(blocks.size(), c.lengths.size()) << c.size;
        for (std::size_t n = 0; n < blocks.size(); ++n) {
            EXPECT_EQ(blocks[n].length, c.lengths[n]) << c.size << " block " << n;
            EXPECT_EQ(blocks[n].offset, n * 1024);
            EXPECT_EQ(blocks[n].address, n * 1024);
        }
    }
}

}  // namespace
