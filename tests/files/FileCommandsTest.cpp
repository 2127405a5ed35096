// The file commands of servoprog-cli, run in-process against the simulator in virtual time.

#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "support/CliRun.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

TEST(FileCommandsTest, SealUnsealAndApply) {
    ScratchFolder folder;
    // Both paths sit in this test's own scratch folder, which is removed with everything in it
    // when the test ends.
    const std::string block = folder.file("block.bin"), svc = folder.file("c.svc");
    // A 95-byte block counting up from 0x30, so with --count 3 the sealed values are 0x30, 0x31
    // and 0x32, which unseal prints back as 30, 31 and 32.
    writeBytes(block, countingBytes(95, 0x30));

    CliRun r = runCommand({"seal-config", "--name", "MG-90", "-o", svc, block, "--count", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Sealing this 95-byte block with count 3 gives a 512-byte file.
    EXPECT_EQ(readBytes(svc).size(), 512u);
    r = runCommand({"unseal", svc});
    EXPECT_EQ(r.code, 0) << r.err;
    // Unseal prints one value per line: a status line, then 1, the sealed name, the count, and one
    // line for each of the counted bytes.
    EXPECT_EQ(r.out, "SUCESS\n1\nMG-90\n3\n30\n31\n32\n");

    // The sealed name MG-90 matches the simulated servo's name, so apply writes; the servo named
    // OTHER at 29 gets exit code 1 and errors 702 and 506.
    r = runSimulated("pavo,name=MG-90", {"apply", svc});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "High Level Write Mode!\nSuccess write parameter!\n")) << r.out;
    r = runSimulated("pavo,name=OTHER", {"apply", svc});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Error 702:Incorrect config file!\nError 506:Can't write parameter!\n")) << r.out;

    // A file of another key is no sealed config: unseal says so instead of printing noise.
    writeBytes(folder.file("noise.svc"), countingBytes(512));
    // The file is 512 counting bytes, the same size as a sealed file, yet unseal refuses it with
    // exit code 1.
    EXPECT_EQ(runCommand({"unseal", folder.file("noise.svc")}).code, 1);
}

// Exit code 2 marks a refused command line and 1 a refused input file. A count above the block's
// size, a count of 96 or 0, a 500-character name and a missing --name all give 2.
TEST(FileCommandsTest, SealConfigRefusesCountsTheReaderCannotTake) {
    ScratchFolder folder;
    const std::string small = folder.file("small.bin"), big = folder.file("big.bin"),
                      svc = folder.file("c.svc");
    writeBytes(small, countingBytes(21));
    writeBytes(big, countingBytes(96));
    EXPECT_EQ(runCommand({"seal-config", "--name", "N", "-o", svc, small, "--count", "22"}).code, 2);
    // The same 96-byte block is accepted with --count 95 at 57, so only the missing count makes
    // this run fail.
    EXPECT_EQ(runCommand({"seal-config", "--name", "N", "-o", svc, big}).code, 1);  // the file's fault
    EXPECT_EQ(runCommand({"seal-config", "--name", "N", "-o", svc, big, "--count", "96"}).code, 2);
    EXPECT_EQ(runCommand({"seal-config", "--name", std::string(500, 'N'), "-o", svc, small}).code, 2);
    EXPECT_EQ(runCommand({"seal-config", "-o", svc, small}).code, 2);
    EXPECT_EQ(runCommand({"seal-config", "--name", "N", "-o", svc, small, "--count", "0"}).code, 2);
    // An empty block is nothing to seal: the file's fault.
    writeBytes(folder.file("empty.bin"), {});
    const CliRun empty = runCommand({"seal-config", "--name", "N", "-o", svc, folder.file("empty.bin")});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find(folder.file("empty.bin") + " is empty"), std::string::npos) << empty.err;
    std::filesystem::remove(folder.file("empty.bin"));
    // Only the two inputs remain, so none of the refused runs left c.svc or a temporary file
    // behind.
    EXPECT_TRUE(folder.entries() == (std::vector<std::string>{"big.bin", "small.bin"}));
    EXPECT_EQ(runCommand({"seal-config", "--name", "N", "-o", svc, big, "--count", "95"}).code, 0);
}

TEST(FileCommandsTest, SaveOpenAndWriteFrom) {
    ScratchFolder folder;
    const std::string svo = folder.file("p.svo");
    CliRun r = runSimulated("pavo", {"save", "-o", svo});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // Save writes the Pavo's 95-byte parameter file.
    EXPECT_EQ(readBytes(svo).size(), 95u);

    r = runSimulated("pavo", {"open", svo});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "{\"family\": \"pavo\"")) << r.out;
    r = runSimulated("quill", {"open", svo});  // a Pavo file lacks the Quill mark
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Incorrect config file,please check it.\n")) << r.out;
    r = runSimulated("pavo", {"open", folder.file("missing.svo")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "missing.svo")) << r.err;

    // A write with --from takes the file and applies --set on top; --from with no path at 82 is a
    // usage error, exit code 2.
    r = runSimulated("pavo", {"write", "--from", svo, "--set", "travel_left=80"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Success write parameter!\n")) << r.out;
    r = runSimulated("pavo", {"write", "--set", "travel_left=80"});  // the plain write of the parameter group
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(runSimulated("pavo", {"write", "--from"}).code, 2);

    // A Vexo has no editor: nothing is saved, no file appears.
    r = runSimulated("vexo", {"save", "-o", folder.file("v.svo")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Nothing to save")) << r.out;
    // The folder still holds only p.svo: the refused Vexo save created no v.svo.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.svo"});
}

}  // namespace
