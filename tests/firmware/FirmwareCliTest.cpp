// The firmware commands of servoprog-cli, run in-process against the simulator in virtual
// time: the maker's sealing tools feed the two updates, and --sim-dump shows what reached the
// simulated flash.

#include <gtest/gtest.h>

#include <sstream>

#include "FirmwareFixture.h"
#include "cli/Cli.h"
#include "firmware/FirmwareFiles.h"

using namespace servoprog;
using servoprog::testing::FirmwareFixture;
using servoprog::testing::intelHexLines;
using servoprog::testing::patternBytes;
using Bytes = std::vector<std::uint8_t>;

namespace {

class FirmwareCliTest : public FirmwareFixture {
  protected:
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
    EXPECT_TRUE(read(dump + "card-flash.bin") == Bytes(65536, 0xFF));
}

TEST_F(FirmwareCliTest, ServoUpdateFailuresExitWithOne) {
    const std::string hexPath = writeTemp("fw.hex", Bytes{});
    std::string hex;
    for (const auto& l : intelHexLines(patternBytes(64), 0)) hex += l + "\r\n";
    writeTemp("fw.hex", Bytes(hex.begin(), hex.end()));
    const std::string sfw = tempPath("fw.sfw");
    ASSERT_EQ(cli({"seal-servo-fw", "--id", "0102", "--model", "OTHER", "-o", sfw, hexPath}), 0) << err.str();
    EXPECT_EQ(cli({"--simulate", "pavo", "--virtual-time", "update-servo", sfw}), 1);
    EXPECT_NE(out.str().find("Error 1031:Firmware is incorrect."), std::string::npos);
    // An unknown servo asks the model question: without --yes the answer is No.
    EXPECT_EQ(cli({"--simulate", "none", "--virtual-time", "update-servo", sfw}), 1);
    EXPECT_NE(out.str().find("Boot Version:ERROR!"), std::string::npos);
    EXPECT_EQ(cli({"--simulate", "pavo,bootver=V0.2", "--virtual-time", "update-servo", sfw}), 1);
    EXPECT_EQ(cli({"--simulate", "pavo", "--virtual-time", "update-servo", tempPath("missing.sfw")}), 1);
}

TEST_F(FirmwareCliTest, SealedCardImageUpdatesACardHeldInItsBootLoader) {
    const Bytes body = patternBytes(5000, 6);
    const std::string bin = writeTemp("card.bin", body);
    const std::string pcf = tempPath("card.pcf");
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
    std::fill(expected.begin() + 5000, expected.begin() + 5008, 0x00);
    EXPECT_TRUE(read(dump + "card-flash.bin") == expected);

    // The connected path switches a working card first.
    ASSERT_EQ(cli({"--simulate", "none", "--virtual-time", "update-adapter", pcf}), 0) << err.str();
    EXPECT_NE(out.str().find("Adapter remove!\nboot:"), std::string::npos);
    EXPECT_EQ(cli({"--simulate", "none,card=boot", "--virtual-time", "update-adapter", pcf}), 1);
    EXPECT_EQ(cli({"--simulate", "none", "--virtual-time", "update-adapter", "--forced", pcf}), 1);
}

TEST_F(FirmwareCliTest, WrongUsageExitsWithTwo) {
    const std::string in = writeTemp("in.hex", Bytes{':'});
    const std::string bin = writeTemp("in.bin", Bytes{1, 2, 3});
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

}  // namespace
