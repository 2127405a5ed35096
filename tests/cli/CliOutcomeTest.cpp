// What servoprog-cli tells the user when the card or the servo is not there, when it refuses an
// action the window would not offer, and how it shows strings that come from the devices.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/TerminalText.h"
#include "support/CliRun.h"

using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

class CliOutcomeTest : public ::testing::Test {
  protected:
    CliOutcomeTest()
        : dir_(fs::temp_directory_path() / ("servoprog-cli-outcome-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~CliOutcomeTest() override { fs::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    static std::string text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Does the trace hold a report written to the card that starts with `prefix` ("04 5A")?
    static bool sent(const std::string& trace, const std::string& prefix) {
        return text(trace).find(" W " + prefix + " ") != std::string::npos;
    }

  private:
    fs::path dir_;
};

// Every command that talks to the servo says so when no card is there.
TEST_F(CliOutcomeTest, NoCardIsNamedByEveryServoCommand) {
    const std::string block = file("b.svo");
    std::ofstream(block, std::ios::binary) << std::string(95, '\0');
    const std::vector<std::vector<std::string>> commands = {
        {"read"},
        {"read", "--json"},
        {"write"},
        {"write", "--set", "travel_left=80"},
        {"write", "--from", block},
        {"identify"},
        {"defaults"},
        {"defaults", "--force"},
        {"connect"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
        const CliRun r = runSimulated("pavo,card=unplugged", command);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(has(r.err, "No program card found.\n")) << r.err;
    }
}

// defaults follows the window: its Default button is disabled by every decoder, so a servo whose
// parameters the poll has shown gets no factory reset without --force; an exchange that never
// happened or never got an answer is an error, not a success.
TEST_F(CliOutcomeTest, DefaultsIsRefusedWhereTheButtonIsOffAndFailsWhenNothingWasSent) {
    struct Case {
        const char* setup;
        std::vector<std::string> args;
        int code;
        const char* out;  // a part of the output, or ""
        const char* err;  // a part of the error output, or ""
        bool resetSent;
    };
    const Case cases[] = {
        {"pavo", {}, 1, "", "Give --force", false},
        {"quill", {}, 1, "", "Default button is disabled", false},
        {"rune", {}, 1, "", "rune", false},
        {"orin", {}, 1, "", "Give --force", false},
        {"pavo", {"--force"}, 0, "Success to default!\n", "", true},
        {"orin", {"--force"}, 0, "Success to default!\n", "", true},
        // The poll does not recognise these: no decoder ran, the button is on.
        {"vexo", {}, 0, "Success to default!\n", "", true},
        {"none", {}, 1, "Error! Can't set default!\n", "", true},
        // The card goes, or stops answering, before the request.
        {"pavo,fault=unplug@2", {"--force"}, 1, "", "Not sent", false},
        {"pavo,fault=noreply@2+", {"--force"}, 1, "", "Not sent", false},
        // Sent, never answered (the identity read failed before it, so no decoder ran).
        {"pavo,fault=noreply@3+", {}, 1, "Error! Can't set default!\n", "", true},
        {"vexo,fault=unplug@3", {}, 1, "", "Not sent", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command = {"--trace", file("t.txt"), "defaults"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(std::string(c.setup) + (c.args.empty() ? "" : " " + c.args[0]));
        fs::remove(file("t.txt"));
        const CliRun r = runSimulated(c.setup, command);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_TRUE(has(r.out, c.out)) << r.out;
        EXPECT_TRUE(has(r.err, c.err)) << r.err;
        EXPECT_EQ(sent(file("t.txt"), "04 5A"), c.resetSent);
        if (c.code != 0) {
            EXPECT_FALSE(has(r.out, "Success to default!"));
        }
    }
    EXPECT_EQ(runSimulated("pavo", {"defaults", "now"}).code, 2);
    EXPECT_EQ(runSimulated("pavo", {"defaults", "--forced"}).code, 2);
}

TEST(TerminalText, ControlCharactersAreEscapedAndTextStays) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"MG-90", "MG-90"},
        {"", ""},
        {"\x1b[31mRED", "\\x1b[31mRED"},
        {"a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
        {std::string("\0X", 2), "\\x00X"},
        {"\x07\x08\x7f", "\\x07\\x08\\x7f"},
        {"n\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "n\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},         // UTF-8 stays
        {std::string("\xC2\x9B") + "31m", "\\xc2\\x9b31m"},  // C1 CSI in UTF-8
        {std::string("\x9B") + "31m", "\\x9b31m"},           // a lone C1 byte
        {"\xC3", "\\xc3"},                                   // cut-off sequence
        {"\xC0\xAF", "\\xc0\\xaf"},                          // overlong
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                 // surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},        // beyond U+10FFFF
        {"<h1>BIG", "<h1>BIG"},
        {"C:\\x", "C:\\x"},
    };
    for (const Case& c : cases) EXPECT_EQ(servoprog::cli::terminalText(c.in), c.out) << c.in;
}

// A servo's name and the card's strings reach the terminal with their control characters escaped,
// in the log lines and in identify's fields alike.
TEST_F(CliOutcomeTest, DeviceStringsReachTheTerminalEscaped) {
    struct Case {
        std::string setup;
        std::vector<std::string> command;
        std::string expected;
    } cases[] = {
        {"pavo,name=\x1b]2;x\x07", {"identify"}, "name: \\x1b]2;x\\x07\n"},
        {"quill,name=\x1b[2J", {"identify"}, "name: \\x1b[2J\n"},
        {"rune,name=\x1b[31mR", {"identify"}, "name: \\x1b[31mR\n"},
        {"orin,name=O\r\x1b[K", {"identify"}, "name: O\\x0d\\x1b[K\n"},
        {"pavo,name=<h1>BIG", {"identify"}, "name: <h1>BIG\n"},
        {"none,product=Card\x1b[31m", {"connect"}, "Info:Card\\x1b[31m\n"},
        {"none,product=Card\x1b[31m", {"adapters"}, "\"Card\\x1b[31m\""},
        {std::string("pavo,product=P\x9b") + "2J", {"read"}, "Info:P\\x9b2J\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(servoprog::cli::terminalText(c.setup));
        const CliRun r = runSimulated(c.setup, c.command);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(has(r.out, c.expected)) << servoprog::cli::terminalText(r.out);
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.out.find('\x9b'), std::string::npos);
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
    }
}

}  // namespace
