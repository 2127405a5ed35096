// servoprog-cli's card and parameter commands, in-process against the simulator.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "support/CliRun.h"

using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

// Each test gets a scratch folder named after the process id. The constructor creates it and the
// destructor removes it with everything in it, so paths from file() last for one test only.
class CliTest : public ::testing::Test {
  protected:
    CliTest() : dir_(fs::temp_directory_path() / ("servoprog-cli-test-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~CliTest() override { fs::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // Reads a whole file as raw bytes. A file that cannot be opened yields an empty vector, so a
    // later size check fails instead of throwing.
    static std::vector<unsigned char> bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Splits a text file at newlines and drops the newline. A missing file gives no lines.
    static std::vector<std::string> lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

  private:
    fs::path dir_;
};

TEST_F(CliTest, ConnectPrintsTheArrivalAndTracesEveryReport) {
    const std::string trace = file("t.txt");
    CliRun r = runSimulated("none,adapter=stm32,product=Card X", {"--trace", trace, "connect"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Info:Card X\nAdapter plug-in!\n");
    const auto t = lines(trace);
    ASSERT_GE(t.size(), 2u);
    // A trace line is a time with one decimal, then card or boot, then W or R, then exactly 64
    // upper-case hex bytes. The only other accepted form is a failed card read.
    const std::regex report(R"(\d+\.\d (card|boot) [WR]( [0-9A-F]{2}){64})");
    for (const auto& l : t)
        EXPECT_TRUE(std::regex_match(l, report) || std::regex_match(l, std::regex(R"(\d+\.\d card R FAIL)")))
            << l;
    // Each byte takes three characters, so the 14 characters after " W " are the first five bytes
    // of the first report, which must be a write.
    EXPECT_EQ(t[0].substr(t[0].find(" W ") + 3, 14), "04 91 00 00 20");

    // A failing status from the simulated card turns connect into exit code 1, and so does a card
    // that stops replying.
    EXPECT_EQ(runSimulated("none,status=2", {"connect"}).code, 1);
    r = runSimulated("none,fault=noreply@1", {"--trace", trace, "connect"});
    EXPECT_EQ(r.code, 1);
    // With the fault on the first reply, the second trace line must be the failed read rather than
    // a 64-byte report.
    EXPECT_TRUE(std::regex_search(lines(trace)[1], std::regex(R"(^\d+\.\d card R FAIL$)")))
        << lines(trace)[1];
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    // All of these are usage errors: an unknown command, an unknown option, an unknown setup key,
    // an unknown family, no arguments at all, an option with no command, and --trace with no
    // value.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"frobnicate"},
                                               {"--bogus", "connect"},
                                               {"--simulate", "pavo,colour=red", "connect"},
                                               {"--simulate", "dragon", "connect"},
                                               {},
                                               {"--virtual-time", "connect"},
                                               {"--trace"}}) {
        const CliRun r = runCommand(args);
        // The empty argument list has no first element, so the failure message labels it "(none)".
        EXPECT_EQ(r.code, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    // The usage message must name the setup key it rejected.
    EXPECT_TRUE(has(runCommand({"--simulate", "pavo,colour=red", "connect"}).err, "colour"));
    EXPECT_EQ(runCommand({"--help"}).code, 0);
}

TEST_F(CliTest, AdaptersListsTheSimulatedCard) {
    const CliRun r = runSimulated("none,adapter=vrq,product=Tester", {"adapters"});
    EXPECT_EQ(r.code, 0);
    // The listing shows the two ids, the kind, then the description and the product in quotes,
    // with two spaces between fields.
    EXPECT_TRUE(has(r.out, "0471:13aa  card  \"VRQ Servo Tester Card\"  \"Tester\"")) << r.out;
    EXPECT_EQ(runSimulated("none,card=unplugged", {"adapters"}).code, 1);
}

TEST_F(CliTest, IdentifyPrintsEachFamily) {
    struct Case {
        std::string setup, expected;
    } cases[] = {
        {"pavo,name=MG*90,date=2021-03-05", "family: pavo\nname: MG 90\ndate: 2021/3/5\nversion: V1A0103\n"},
        {"quill,name=Q7,version=510103", "family: quill\nname: Q7\ndate: 2021/3/5\nversion: V510103\n"},
        {"rune,name=R1", "family: rune\nname: R1\ndate: 2021/3/5\nversion: V1A0103\n"},
        {"orin,name=O9,date=2021-03-05,version=000209",
         "family: orin\nname: O9\ndate: 2021/3/5\nversion: V0209\n"},
    };
    // The setup text fixes name, date and version. In the expected text an asterisk in the name
    // prints as a space, the date has no leading zeros, and the version gets a V prefix, so orin's
    // 000209 shows as V0209. Families set up without a date still print 2021/3/5.
    for (const auto& c : cases) {
        const CliRun r = runSimulated(c.setup, {"identify"});
        EXPECT_EQ(r.code, 0) << c.setup << r.err;
        EXPECT_TRUE(has(r.out, c.expected)) << r.out;
    }
    const CliRun vexo = runSimulated("vexo", {"identify"});
    EXPECT_EQ(vexo.code, 0);
    EXPECT_TRUE(has(vexo.out, "family: vexo\n"));
    // With no servo on the simulated card, identify exits 1.
    EXPECT_EQ(runSimulated("none", {"identify"}).code, 1);
}

TEST_F(CliTest, ReadKeepsTheRawBlockAndPrintsTheEditor) {
    const std::string block = file("q.bin");
    const CliRun r = runSimulated("quill,limits=5", {"read", "--json", "-o", block});
    EXPECT_EQ(r.code, 0) << r.err;
    // The JSON follows the success line directly on stdout, and limits=5 in the setup shows up as
    // temperature_limit 80.
    EXPECT_TRUE(has(r.out, "Success read parameter!\n{\"family\": \"quill\"")) << r.out;
    EXPECT_TRUE(has(r.out, "\"temperature_limit\": 80")) << r.out;
    // The -o file keeps the raw quill block, which is 43 bytes.
    EXPECT_EQ(bytes(block).size(), 43u);
    // A stray positional argument is a usage error.
    EXPECT_EQ(runSimulated("pavo", {"read", "stray"}).code, 2);
}

TEST_F(CliTest, WriteAppliesEditsAsAUserWouldAndRefusesBadOnes) {
    const std::string trace = file("w.txt");
    CliRun r = runSimulated(
        "pavo", {"--trace", trace, "write", "--set", "travel_left=80", "--set", "futaba_sr=true"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Success write parameter!\n"));
    // firstChunk holds the report text after " W ". Offset 15 is five 3-character bytes in, and 17
    // characters span report bytes 5 to 10, where 0x28 is 40.
    std::string firstChunk;
    // If several trace lines write this chunk, the loop keeps the last one.
    for (const auto& l : lines(trace))
        if (has(l, " W 04 CB 00 00 3B ")) firstChunk = l.substr(l.find(" W ") + 3);
    // Travel 80 halved by FUTABA SR: bytes 4 and 5 (report bytes 9, 10) are 40; the pulse
    // limits of FUTABA SR at bytes 0..3.
    EXPECT_EQ(firstChunk.substr(15, 17), "19 1F 0A C4 28 28") << firstChunk;

    r = runSimulated("pavo", {"--trace", trace, "write", "--set", "travel_left=80", "--set", "warp=9"});
    EXPECT_EQ(r.code, 2);
    // A rejected edit must stop the command before any chunk write reaches the card.
    for (const auto& l : lines(trace)) EXPECT_FALSE(has(l, " W 04 CB ")) << "nothing may be written";
    // A --set value without '=' is refused as a usage error.
    EXPECT_EQ(runSimulated("pavo", {"write", "--set", "nokey"}).code, 2);
}

TEST_F(CliTest, DecodeAndEncodeWorkOnBlockFiles) {
    const std::string pavo = file("p.bin"), orin = file("o.bin"), out = file("out.bin");
    // Blocks read from the simulator become the bases for decode and encode, which run without a
    // card.
    ASSERT_EQ(runSimulated("pavo", {"read", "-o", pavo}).code, 0);
    ASSERT_EQ(runSimulated("orin", {"read", "-o", orin}).code, 0);

    CliRun r = runCommand({"decode", "--family", "pavo", pavo});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"travel_left\": 100")) << r.out;

    r = runCommand({"encode", "--family", "pavo", "--base", pavo, "--set", "neutral=-5", "-o", out});
    EXPECT_EQ(r.code, 0) << r.err;
    auto before = bytes(pavo), after = bytes(out);
    // A pavo block is 95 bytes. Byte 64 staying equal shows the neutral edit left it alone.
    ASSERT_EQ(after.size(), 95u);
    EXPECT_EQ(after[6], 123);  // neutral -5 + 128
    EXPECT_EQ(after[64], before[64]);

    r = runCommand({"encode", "--family", "orin", "--base", orin, "--frame", "-o", out});
    EXPECT_EQ(r.code, 0) << r.err;
    after = bytes(out);
    // With --frame, the orin output is 23 bytes beginning with 0xA9 rather than the bare block.
    ASSERT_EQ(after.size(), 23u);
    EXPECT_EQ(after[0], 0xA9);

    // Unknown key, a value that does not convert: exit 2 and nothing written. A block file of
    // the wrong size is the file's fault, not the command line's: exit 1.
    fs::remove(out);
    // The 95-byte pavo block given as an orin base is refused before the -o file is created.
    EXPECT_EQ(runCommand({"encode", "--family", "orin", "--base", pavo, "-o", out}).code, 1);
    EXPECT_FALSE(fs::exists(out));
    // out was removed above, so each exists check sees only what that command wrote.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"encode", "--family", "pavo", "--base", pavo, "--set", "nope=1", "-o", out},
             {"encode", "--family", "pavo", "--base", pavo, "--set", "damping=lots", "-o", out},
             {"decode", "--family", "vexo", pavo}}) {
        EXPECT_EQ(runCommand(args).code, 2) << args[1] << " " << args[2];
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
