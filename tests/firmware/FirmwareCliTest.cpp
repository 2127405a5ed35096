// The firmware commands of servoprog-cli, run in-process against the simulator in virtual
// time: the maker's sealing tools feed the two updates, and --sim-dump shows what reached the
// simulated flash.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "FirmwareFixture.h"
#include "cli/Cli.h"
#include "firmware/FirmwareFiles.h"

using namespace servoprog;
using servoprog::testing::FirmwareFixture;
using servoprog::testing::hexRecord;
using servoprog::testing::intelHexLines;
using servoprog::testing::patternBytes;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

namespace {

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class FirmwareCliTest : public FirmwareFixture {
  protected:
    // argv[0] is the program name. The pointers stay valid while args lives, which covers the
    // whole runCli call. Both streams are emptied so each call's output is checked on its own.
    int cli(std::vector<std::string> args) {
        args.insert(args.begin(), "servoprog-cli");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        out.str("");
        err.str("");
        return cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    }
    Bytes read(const std::string& path) {
        Bytes b;
        EXPECT_TRUE(readWholeFile(path, b)) << path;
        return b;
    }
    std::ostringstream out, err;
};

TEST_F(FirmwareCliTest, SealedServoImageUpdatesTheSimulatedServo) {
    const Bytes data = patternBytes(700, 4);
    std::string hex;
    // The data starts at 0x1000, so the dump below expects 0xFF everywhere but 700 bytes from
    // 0x1000.
    for (const auto& l : intelHexLines(data, 0x1000)) hex += l + "\n";
    const std::string hexPath = writeTemp("fw.hex", Bytes(hex.begin(), hex.end()));
    const std::string sfw = tempPath("fw.sfw");
    ASSERT_EQ(
        cli({"seal-servo-fw", "--id", "0102", "--model", "PAVO-S1", "--erase", "0401", "-o", sfw, hexPath}),
        0)
        << err.str();

    // The file is what the program itself opens: header, erase line, the HEX lines.
    user.openAnswers.push_back(sfw);
    TXAes aes;
    const auto file = OpenServoFirmwareImage(user, aes, keys);
    ASSERT_TRUE(file && file->readable);
    ASSERT_GE(file->lines.size(), 3u);
    // The header holds the four-digit id and then the model, here followed by one blank; a
    // nine-letter model is refused as wrong usage below.
    EXPECT_EQ(file->lines[0], "@0102PAVO-S1 ");
    EXPECT_EQ(file->lines[1], "$0401");
    EXPECT_EQ(file->lines[2], intelHexLines(data, 0x1000)[0]);

    const std::string dump = tempPath("");
    ASSERT_EQ(cli({"--simulate", "pavo", "--virtual-time", "--sim-dump", dump, "update-servo", sfw}), 0)
        << err.str();
    EXPECT_NE(out.str().find("Boot Version:V1.3\nUpdate....Don't Remove device!\n0%\n"), std::string::npos);
    EXPECT_NE(out.str().find("%\nSuccess Update!\n"), std::string::npos);
    Bytes expected(65536, 0xFF);
    std::copy(data.begin(), data.end(), expected.begin() + 0x1000);
    EXPECT_TRUE(read(dump + "servo-flash.bin") == expected);
    // The card's flash stays fully erased: a servo update never writes to it.
    EXPECT_TRUE(read(dump + "card-flash.bin") == Bytes(65536, 0xFF));
}

TEST_F(FirmwareCliTest, ServoUpdateFailuresExitWithOne) {
    const std::string hexPath = writeTemp("fw.hex", Bytes{});
    std::string hex;
    for (const auto& l : intelHexLines(patternBytes(64), 0)) hex += l + "\r\n";
    writeTemp("fw.hex", Bytes(hex.begin(), hex.end()));
    const std::string sfw = tempPath("fw.sfw");
    // The sealed model "OTHER" differs from the simulated servo, so the update fails with error
    // 1031.
    ASSERT_EQ(cli({"seal-servo-fw", "--id", "0102", "--model", "OTHER", "-o", sfw, hexPath}), 0) << err.str();
    EXPECT_EQ(cli({"--simulate", "pavo", "--virtual-time", "update-servo", sfw}), 1);
    EXPECT_NE(out.str().find("Error 1031:Firmware is incorrect."), std::string::npos);
    // An unknown servo asks the model question: without --yes the answer is No.
    EXPECT_EQ(cli({"--simulate", "none", "--virtual-time", "update-servo", sfw}), 1);
    EXPECT_NE(out.str().find("Boot Version:ERROR!"), std::string::npos);
    // A servo reporting boot version V0.2 also ends with exit code 1, as does a file that does not
    // exist.
    EXPECT_EQ(cli({"--simulate", "pavo,bootver=V0.2", "--virtual-time", "update-servo", sfw}), 1);
    EXPECT_EQ(cli({"--simulate", "pavo", "--virtual-time", "update-servo", tempPath("missing.sfw")}), 1);
}

TEST_F(FirmwareCliTest, SealedCardImageUpdatesACardHeldInItsBootLoader) {
    const Bytes body = patternBytes(5000, 6);
    const std::string bin = writeTemp("card.bin", body);
    const std::string pcf = tempPath("card.pcf");
    // Pages can be given in decimal or with 0x. The body of 5000 bytes is padded to 5008, the next
    // multiple of 16, after a 1024-byte header area.
    ASSERT_EQ(cli({"seal-adapter-fw", "--erase", "0", "--erase", "0x04", "-o", pcf, bin}), 0) << err.str();
    EXPECT_EQ(read(pcf).size(), 1024u + 5008u);  // header area + body padded to 16

    const std::string dump = tempPath("");
    ASSERT_EQ(cli({"--simulate", "none,card=boot", "--virtual-time", "--sim-dump", dump, "update-adapter",
                   "--forced", pcf}),
              0)
        << err.str();
    EXPECT_NE(out.str().find("Start updating firmware, please do not remove the USB.\n0%\n"),
              std::string::npos);
    EXPECT_NE(out.str().find("Done!\n"), std::string::npos);
    EXPECT_NE(out.str().find("Adapter plug-in!"), std::string::npos);  // the card came back
    Bytes expected(65536, 0xFF);
    std::copy(body.begin(), body.end(), expected.begin());
    // The padding reaches the flash as zeros at 5000..5007.
    std::fill(expected.begin() + 5000, expected.begin() + 5008, 0x00);
    EXPECT_TRUE(read(dump + "card-flash.bin") == expected);

    // The connected path switches a working card first.
    ASSERT_EQ(cli({"--simulate", "none", "--virtual-time", "update-adapter", pcf}), 0) << err.str();
    EXPECT_NE(out.str().find("Adapter remove!\nboot:"), std::string::npos);
    // Each path needs the card in the matching state: the connected path fails on a card held in
    // its boot loader, and the forced path fails on a working card.
    EXPECT_EQ(cli({"--simulate", "none,card=boot", "--virtual-time", "update-adapter", pcf}), 1);
    EXPECT_EQ(cli({"--simulate", "none", "--virtual-time", "update-adapter", "--forced", pcf}), 1);
}

TEST_F(FirmwareCliTest, WrongUsageExitsWithTwo) {
    const std::string in = writeTemp("in.hex", Bytes{':'});
    const std::string bin = writeTemp("in.bin", Bytes{1, 2, 3});
    // Each of these is a usage error: a two-digit id, a nine-letter model, "1" given as the servo
    // erase, no -o, card page 64 or "x", no image, or two images.
    const std::vector<std::vector<std::string>> usages = {
        {"--sim-dump", "d", "update-servo", "x.sfw"},
        {"seal-servo-fw", "--id", "12", "--model", "M", "-o", "o.sfw", in},
        {"seal-servo-fw", "--id", "0102", "--model", "NINECHARS", "-o", "o.sfw", in},
        {"seal-servo-fw", "--id", "0102", "--model", "M", "--erase", "1", "-o", "o.sfw", in},
        {"seal-servo-fw", "--id", "0102", "--model", "M", in},
        {"seal-adapter-fw", "--erase", "64", "-o", tempPath("o.pcf"), bin},
        {"seal-adapter-fw", "--erase", "x", "-o", tempPath("o.pcf"), bin},
        {"update-servo"},
        {"update-adapter", "a.pcf", "b.pcf"},
    };
    for (const auto& args : usages) EXPECT_EQ(cli(args), 2) << args[0] << " " << args[1];
    // A HEX line the program would refuse is named with its own line number.
    const std::string bad =
        writeTemp("bad.hex", Bytes{':', '0', '1', '0', '0', '0', '0', '0', '0', 'F', 'F', '0', '1'});
    EXPECT_EQ(cli({"seal-servo-fw", "--id", "0102", "--model", "M", "-o", tempPath("o.sfw"), bad}), 1);
    EXPECT_NE(err.str().find("line 1: the record's checksum is wrong"), std::string::npos) << err.str();
}

// update-adapter looks at the whole image before the card is sent into its boot loader: a file
// it cannot take gives a reason and leaves the card as it was.
TEST_F(FirmwareCliTest, ACardImageIsCheckedBeforeTheCardLeaves) {
    const std::string huge = tempPath("huge.pcf");
    { std::ofstream(huge, std::ios::binary).put('x'); }
    // Resizing after one written byte makes a 100 MiB file without writing its contents.
    std::filesystem::resize_file(huge, 100u * 1024 * 1024);
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::string wrongHeader = cardImageFile(cardPlain("@02\r\n", patternBytes(64)));
    // Renamed so each case's trace names the file by what is wrong with it.
    std::filesystem::rename(wrongHeader, tempPath("header.pcf"));
    const std::string badPage = cardImageFile(cardPlain("@01\r\n$7F\r\n", patternBytes(64)));
    std::filesystem::rename(badPage, tempPath("page.pcf"));
    const Case cases[] = {
        {writeTemp("empty.pcf", {}), "holds 0 bytes"},
        {writeTemp("one.pcf", {0x42}), "holds 1 bytes"},
        {writeTemp("k.pcf", patternBytes(1024)), "holds 1024 bytes"},
        {writeTemp("odd.pcf", patternBytes(1041)), "not a multiple of 16"},
        {huge, "larger than 65535 bytes"},
        {writeTemp("noise.pcf", patternBytes(2048)), "header does not begin with \"@01\""},
        {tempPath("header.pcf"), "header does not begin with \"@01\""},
        {tempPath("page.pcf"), "header line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dump = tempPath("dump");
        EXPECT_EQ(cli({"--simulate", "none", "--virtual-time", "--sim-dump", dump, "update-adapter", c.file}),
                  1);
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
        // Each bad image ends before the card is switched, and the dumped card flash stays fully
        // erased.
        EXPECT_EQ(out.str().find("Adapter remove!"), std::string::npos) << out.str();  // never switched
        EXPECT_TRUE(read(dump + "/card-flash.bin") == Bytes(65536, 0xFF));
    }
}

// update-servo looks at the whole image before the servo is taken into its boot loader.
TEST_F(FirmwareCliTest, AServoImageIsCheckedBeforeTheServoIsTouched) {
    struct Case {
        std::string file, reason;
    };
    const std::string badRecord = servoImageFile(servoImageText(
        0x0102, "PAVO-S1", {hexRecord(0, patternBytes(16)), ":10010000214601360121470136007EFE09D2190141"}));
    std::filesystem::rename(badRecord, tempPath("bad.sfw"));
    const std::string empty = servoImageFile("");
    std::filesystem::rename(empty, tempPath("empty.sfw"));
    const Case cases[] = {
        {writeTemp("noise.sfw", patternBytes(512)), "does not decipher"},
        {writeTemp("nothing.sfw", {}), "does not decipher"},
        {tempPath("empty.sfw"), "the file holds no firmware"},
        {tempPath("bad.sfw"), "image line 2 (from 0): the record's checksum is wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(cli({"--simulate", "pavo", "--virtual-time", "update-servo", c.file}), 1);
        // The error names the file and the reason, and "Boot Version" is never printed, so the
        // servo was never asked.
        EXPECT_NE(err.str().find(c.file), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find("Boot Version"), std::string::npos) << out.str();  // never asked
    }
}

#if defined(__unix__)
// A file given through a pipe (<(cat card.pcf)) can be read once only: both updates take it.
TEST_F(FirmwareCliTest, ImagesGivenThroughAPipeAreReadOnce) {
    std::string hex;
    for (const auto& l : intelHexLines(patternBytes(64), 0)) hex += l + "\n";
    const std::string hexPath = writeTemp("fw.hex", Bytes(hex.begin(), hex.end()));
    const std::string sfw = tempPath("fw.sfw"), pcf = tempPath("card.pcf"),
                      bin = writeTemp("card.bin", patternBytes(3000));
    ASSERT_EQ(cli({"seal-servo-fw", "--id", "0102", "--model", "PAVO-S1", "-o", sfw, hexPath}), 0)
        << err.str();
    ASSERT_EQ(cli({"seal-adapter-fw", "-o", pcf, bin}), 0) << err.str();
    struct Case {
        std::string image, setup, command, success;
    };
    for (const Case& c : {Case{sfw, "pavo", "update-servo", "Success Update!"},
                          Case{pcf, "none", "update-adapter", "Done!"}}) {
        SCOPED_TRACE(c.command);
        const std::string pipe = tempPath("pipe");
        // Removed first because mkfifo fails if the path exists, as it does after the first loop
        // pass.
        std::filesystem::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const Bytes content = read(c.image);
        // Opening a FIFO for writing blocks until the command opens it for reading, so the writer
        // runs on its own thread and is joined after the command returns.
        std::thread writer([&] {
            std::ofstream(pipe, std::ios::binary)
                .write(reinterpret_cast<const char*>(content.data()),
                       static_cast<std::streamsize>(content.size()));
        });
        const int code = cli({"--simulate", c.setup, "--virtual-time", c.command, pipe});
        writer.join();
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_NE(out.str().find(c.success), std::string::npos) << out.str();
    }
}
#endif

// seal-servo-fw never drops a record: a byte-order mark is skipped, anything it cannot place is
// refused with the HEX file's line.
TEST_F(FirmwareCliTest, SealingKeepsEveryRecordOrNamesTheLine) {
    // The mark is three bytes before the first record. The check below requires the sealed lines
    // after the header to equal the records exactly, so the mark is dropped and no record is lost.
    const auto records = intelHexLines(patternBytes(48), 0x0200);  // three records and the end
    std::string plain;
    for (const auto& l : records) plain += l + "\r\n";
    const std::string sfw = tempPath("fw.sfw");
    const std::string withMark = writeTemp("bom.hex", bytesOf("\xEF\xBB\xBF" + plain));
    ASSERT_EQ(cli({"seal-servo-fw", "--id", "0102", "--model", "M", "-o", sfw, withMark}), 0) << err.str();
    user.openAnswers.push_back(sfw);
    TXAes aes;
    const auto file = OpenServoFirmwareImage(user, aes, keys);
    ASSERT_TRUE(file && file->readable);
    EXPECT_EQ(Lines(file->lines.begin() + 1, file->lines.end()), records);

    std::string utf16 = "\xFF\xFE";
    // Little-endian UTF-16: the FF FE mark, then every character followed by a zero byte.
    for (char ch : plain) utf16 += std::string{ch, '\0'};
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {records[0] + "\r\n" + records[1] + std::string(1, '\0') + "\r\n" + records[2],
         "line 2: holds a NUL byte"},
        {utf16, "line 1: the file is UTF-16 text"},
        {records[0] + "\r\n" + "garbage\r\n", "line 2: not an Intel HEX record"},
        {":00000001FF\r\n", "the file holds no Intel HEX data record"},
        {"", "the file holds no Intel HEX data record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Removed first so that a file left from an earlier run cannot satisfy the check that a
        // refusal writes no output.
        std::filesystem::remove(sfw);
        const std::string in = writeTemp("in.hex", bytesOf(c.text));
        EXPECT_EQ(cli({"seal-servo-fw", "--id", "0102", "--model", "M", "-o", sfw, in}), 1);
        EXPECT_NE(err.str().find(in + (c.message.rfind("line", 0) == 0 ? " " : ": ") + c.message),
                  std::string::npos)
            << err.str();
        EXPECT_FALSE(std::filesystem::exists(sfw));
    }
}

}  // namespace
