// What servoprog-cli does with the paths it is given: inputs that cannot be read, outputs that
// are no regular file, folders to create, outputs that cannot be written, and values that every
// command takes the same way.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>

#include "support/CliRun.h"

using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

class CliFilesTest : public ::testing::Test {
  protected:
    CliFilesTest() : dir_(fs::temp_directory_path() / ("servoprog-cli-files-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~CliFilesTest() override { fs::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    static std::vector<unsigned char> bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& path, const std::vector<unsigned char>& b) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

  private:
    fs::path dir_;
};

// Every command that reads a file: a missing file or a folder is exit 1 with a message that
// names it; an endless device is refused at the size limit (exit 1, no memory spent on it).
TEST_F(CliFilesTest, AnInputThatCannotBeReadIsExitOneEverywhere) {
    const std::string out = file("out.bin"), pavo = file("p.bin");
    write(pavo, std::vector<unsigned char>(95, 0x10));
    struct Command {
        std::string setup;              // empty: no simulator
        std::vector<std::string> args;  // "IN" stands for the input
    };
    const Command commands[] = {
        {"", {"decode", "--family", "pavo", "IN"}},
        {"", {"encode", "--family", "pavo", "--base", "IN", "-o", out}},
        {"", {"seal-config", "--name", "N", "-o", out, "IN"}},
        {"", {"seal-servo-fw", "--id", "0102", "--model", "M", "-o", out, "IN"}},
        {"", {"seal-adapter-fw", "-o", out, "IN"}},
        {"", {"unseal", "IN"}},
        {"", {"--keys", "IN", "decode", "--family", "pavo", pavo}},
        {"pavo", {"update-servo", "IN"}},
        {"none", {"update-adapter", "IN"}},
        {"pavo", {"open", "IN"}},
        {"pavo", {"apply", "IN"}},
        {"pavo", {"write", "--from", "IN"}},
    };
    fs::create_directory(file("folder"));
    const std::string inputs[] = {file("missing.bin"), file("folder"), "/dev/zero"};
    for (const Command& c : commands) {
        for (const std::string& in : inputs) {
            std::vector<std::string> args = c.args;
            for (auto& a : args)
                if (a == "IN") a = in;
            SCOPED_TRACE(args[0] + " " + in);
            const CliRun r = c.setup.empty() ? runCommand(args) : runSimulated(c.setup, args);
            EXPECT_EQ(r.code, 1) << r.err;
            if (in != "/dev/zero") {
                EXPECT_TRUE(has(r.err, "\"" + in + "\"") || has(r.err, in + ":")) << r.err;
            }
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

// Every output path: a device, a FIFO or a link to nothing is never replaced by a regular file.
TEST_F(CliFilesTest, AnOutputThatIsNoRegularFileIsRefused) {
    const std::string pavo = file("p.bin"), hex = file("in.hex"), bin = file("in.bin");
    write(pavo, std::vector<unsigned char>(95, 0x10));
    const std::string record = ":10010000214601360121470136007EFE09D2190140\n";
    write(hex, std::vector<unsigned char>(record.begin(), record.end()));
    write(bin, std::vector<unsigned char>(2000, 0x5A));
    const std::string fifo = file("fifo"), dangling = file("dangling");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(file("nowhere"), dangling);
    struct Command {
        std::string setup;
        std::vector<std::string> args;  // "OUT" stands for the output
    };
    const Command commands[] = {
        {"", {"encode", "--family", "pavo", "--base", pavo, "-o", "OUT"}},
        {"", {"seal-config", "--name", "N", "-o", "OUT", pavo}},
        {"", {"seal-servo-fw", "--id", "0102", "--model", "M", "-o", "OUT", hex}},
        {"", {"seal-adapter-fw", "-o", "OUT", bin}},
        {"pavo", {"read", "-o", "OUT"}},
        {"pavo", {"save", "-o", "OUT"}},
    };
    for (const Command& c : commands) {
        for (const std::string& target : {fifo, dangling, std::string("/dev/null")}) {
            std::vector<std::string> args = c.args;
            for (auto& a : args)
                if (a == "OUT") a = target;
            SCOPED_TRACE(args[0] + " " + target);
            const CliRun r = c.setup.empty() ? runCommand(args) : runSimulated(c.setup, args);
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_TRUE(has(r.err, target)) << r.err;
        }
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_TRUE(fs::is_symlink(dangling));
        EXPECT_FALSE(fs::exists(file("nowhere")));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

TEST_F(CliFilesTest, SimDumpCreatesItsFolderAndAnUnwritableTraceFails) {
    const std::string dump = file("a/b/dump");
    CliRun r = runSimulated("pavo", {"--sim-dump", dump, "identify"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(bytes(dump + "/servo-flash.bin").size(), 65536u);
    EXPECT_EQ(bytes(dump + "/card-flash.bin").size(), 65536u);

    // A dump folder that is a file, and a trace onto a full disk: the work is done, the output
    // is not, so the command fails and says why.
    write(file("plain"), {1});
    r = runSimulated("pavo", {"--sim-dump", file("plain"), "identify"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, file("plain"))) << r.err;
    r = runSimulated("pavo", {"--trace", "/dev/full", "identify"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "/dev/full")) << r.err;
    r = runSimulated("pavo", {"--trace", file("t.txt"), "identify"});
    EXPECT_EQ(r.code, 0) << r.err;
}

// Standard output that cannot be written (a full disk) is a failure too.
TEST_F(CliFilesTest, StandardOutputThatCannotBeWrittenFails) {
    struct Full : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
    } full;
    const std::string pavo = file("p.bin");
    write(pavo, std::vector<unsigned char>(95, 0x10));
    for (const bool fullOut : {true, false}) {
        std::ostringstream text, err;
        std::ostream out(fullOut ? static_cast<std::streambuf*>(&full) : text.rdbuf());
        std::vector<std::string> args = {"servoprog-cli", "decode", "--family", "pavo", pavo};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        EXPECT_EQ(servoprog::cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err),
                  fullOut ? 1 : 0);
        EXPECT_EQ(has(err.str(), "cannot write the standard output"), fullOut) << err.str();
    }
}

// A slider value with a fraction is rounded as the slider rounds (nearest step, halves to even,
// then clamped), for the Rune's track bars as for the other families' sliders.
TEST_F(CliFilesTest, SliderFractionsAreRoundedTheSameForEveryFamily) {
    const std::string rune = file("r.bin"), out = file("o.bin");
    ASSERT_EQ(runSimulated("rune", {"read", "-o", rune}).code, 0);
    struct Case {
        std::string value;
        int byte18;
    };
    for (const Case& c : {Case{"100.5", 100}, Case{"101.5", 102}, Case{"100.4", 100}, Case{"100.6", 101},
                          Case{"1.2", 2}, Case{"300.5", 255}}) {
        SCOPED_TRACE(c.value);
        const CliRun r = runCommand(
            {"encode", "--family", "rune", "--base", rune, "--set", "pwm_power=" + c.value, "-o", out});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(bytes(out).at(18), c.byte18);
    }
    EXPECT_EQ(runSimulated("rune", {"write", "--set", "pwm_power=150.5"}).code, 0);
    EXPECT_EQ(
        runCommand({"encode", "--family", "rune", "--base", rune, "--set", "pwm_power=x", "-o", out}).code,
        2);
}

// What read -o keeps, decode takes: a Quill's 43 bytes as read as well as its 95-byte file.
TEST_F(CliFilesTest, DecodeTakesTheBlockThatReadKept) {
    for (const std::string family : {"quill", "pavo", "orin", "rune"}) {
        SCOPED_TRACE(family);
        const std::string block = file(family + ".bin");
        ASSERT_EQ(runSimulated(family, {"read", "-o", block}).code, 0);
        const CliRun r = runCommand({"decode", "--family", family, block});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(has(r.out, "\"")) << r.out;
    }
    write(file("short.bin"), std::vector<unsigned char>(42, 0));
    const CliRun r = runCommand({"decode", "--family", "quill", file("short.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "95 (a parameter file) or 43 (as read)")) << r.err;
}

// A keys file that others may read works, with a warning; one of the user's own gives none.
TEST_F(CliFilesTest, AKeysFileReadableByOthersIsWarnedAbout) {
    const std::string keys = file("keys.conf"), pavo = file("p.bin");
    write(pavo, std::vector<unsigned char>(95, 0x10));
    write(keys, {'#', '\n'});
    for (const auto mode : {0644, 0640, 0604, 0600, 0400}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(keys.c_str(), static_cast<mode_t>(mode)), 0);
        const CliRun r = runCommand({"--keys", keys, "decode", "--family", "pavo", pavo});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(has(r.err, "warning: " + keys + " may be read by other users"), (mode & 044) != 0) << r.err;
    }
}

}  // namespace
