// The file commands of servoprog-cli, run in-process against the simulator in virtual time.

#include <gtest/gtest.h>

#include <sstream>

#include "FileTestSupport.h"
#include "cli/Cli.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun cli(std::vector<std::string> args) {
    std::vector<char*> argv;
    static char name[] = "servoprog-cli";
    argv.push_back(name);
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// A command against a simulated servo.
CliRun sim(const std::string& setup, std::vector<std::string> command) {
    command.insert(command.begin(), {"--simulate", setup, "--virtual-time"});
    return cli(command);
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(FileCommandsTest, SealUnsealAndApply) {
    ScratchFolder folder;
    const std::string block = folder.file("block.bin"), svc = folder.file("c.svc");
    writeBytes(block, countingBytes(95, 0x30));

    CliRun r = cli({"seal-config", "--name", "MG-90", "-o", svc, block, "--count", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(svc).size(), 512u);
    r = cli({"unseal", svc});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "SUCESS\n1\nMG-90\n3\n30\n31\n32\n");

    r = sim("pavo,name=MG-90", {"apply", svc});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "High Level Write Mode!\nSuccess write parameter!\n")) << r.out;
    r = sim("pavo,name=OTHER", {"apply", svc});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Error 702:Incorrect config file!\nError 506:Can't write parameter!\n")) << r.out;

    // A file of another key is no sealed config: unseal says so instead of printing noise.
    writeBytes(folder.file("noise.svc"), countingBytes(512));
    EXPECT_EQ(cli({"unseal", folder.file("noise.svc")}).code, 1);
}

TEST(FileCommandsTest, SealConfigRefusesCountsTheReaderCannotTake) {
    ScratchFolder folder;
    const std::string small = folder.file("small.bin"), big = folder.file("big.bin"),
                      svc = folder.file("c.svc");
    writeBytes(small, countingBytes(21));
    writeBytes(big, countingBytes(96));
    EXPECT_EQ(cli({"seal-config", "--name", "N", "-o", svc, small, "--count", "22"}).code, 2);
    EXPECT_EQ(cli({"seal-config", "--name", "N", "-o", svc, big}).code, 2);
    EXPECT_EQ(cli({"seal-config", "--name", "N", "-o", svc, big, "--count", "96"}).code, 2);
    EXPECT_EQ(cli({"seal-config", "--name", std::string(500, 'N'), "-o", svc, small}).code, 2);
    EXPECT_EQ(cli({"seal-config", "-o", svc, small}).code, 2);
    EXPECT_TRUE(folder.entries() == (std::vector<std::string>{"big.bin", "small.bin"}));
    EXPECT_EQ(cli({"seal-config", "--name", "N", "-o", svc, big, "--count", "95"}).code, 0);
}

TEST(FileCommandsTest, SaveOpenAndWriteFrom) {
    ScratchFolder folder;
    const std::string svo = folder.file("p.svo");
    CliRun r = sim("pavo", {"save", "-o", svo});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(readBytes(svo).size(), 95u);

    r = sim("pavo", {"open", svo});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "{\"family\": \"pavo\"")) << r.out;
    r = sim("quill", {"open", svo});  // a Pavo file lacks the Quill mark
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Incorrect config file,please check it.\n")) << r.out;
    r = sim("pavo", {"open", folder.file("missing.svo")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "missing.svo")) << r.err;

    r = sim("pavo", {"write", "--from", svo, "--set", "travel_left=80"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Success write parameter!\n")) << r.out;
    r = sim("pavo", {"write", "--set", "travel_left=80"});  // the plain write of the parameter group
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(sim("pavo", {"write", "--from"}).code, 2);

    // A Vexo has no editor: nothing is saved, no file appears.
    r = sim("vexo", {"save", "-o", folder.file("v.svo")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Nothing to save")) << r.out;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.svo"});
}

}  // namespace
