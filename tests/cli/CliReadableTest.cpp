// servoprog-cli for a person at a terminal: every command's own help, read's settings as the
// window shows them, and one line for what Save and Open did and where.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/CliRun.h"

using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

// The lines of `text` after the one equal to `after`.
std::vector<std::string> linesAfter(const std::string& text, const std::string& after) {
    // Worked example: linesAfter("x\nOK\n1\n2\n", "OK") gives {"1", "2"}; when no line equals
    // `after`, the result is empty.
    std::vector<std::string> out;
    bool found = false;
    std::size_t from = 0;
    // A trailing newline ends the loop with `from` equal to the size, so no empty last line is
    // added; a last line without a newline is still taken, because substr with `end` at npos runs
    // to the end of the text.
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        if (found) out.push_back(line);
        // `found` is set only after the push, so the matching line itself is left out; once set it
        // stays set, and any later line equal to `after` is kept like any other.
        found = found || line == after;
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return out;
}

// Each command in every group is asked for help in four ways; the last one passes a global option
// and a stray argument before --help, and help must still win, with exit 0 and nothing on the
// error stream.
TEST(CliHelpTest, EveryCommandPrintsItsOwnUsage) {
    for (const auto* group : servoprog::cli::commandGroups()) {
        for (const auto& c : *group) {
            const std::string usage = std::string("usage: servoprog-cli [GLOBAL OPTIONS] ") + c.name;
            for (const std::vector<std::string>& args :
                 std::vector<std::vector<std::string>>{{c.name, "--help"},
                                                       {c.name, "-h"},
                                                       {"help", c.name},
                                                       {"--simulate", "pavo", c.name, "x", "--help"}}) {
                const CliRun r = runCommand(args);
                EXPECT_EQ(r.code, 0) << c.name << " " << args[1] << r.err;
                // rfind from position 0 matches only at the start, so the usage line must be the
                // very first text printed, not merely somewhere in it.
                EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
                EXPECT_TRUE(has(r.out, c.summary)) << r.out;
                EXPECT_TRUE(r.err.empty()) << r.err;
            }
        }
    }
    // An unknown help topic is a usage error, exit 2, not the exit 1 used for failures.
    const CliRun unknown = runCommand({"help", "frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(has(unknown.err, "unknown command frobnicate")) << unknown.err;
    EXPECT_TRUE(has(runCommand({"--help"}).out, "'servoprog-cli COMMAND --help'"));
}

TEST(CliReadTest, PrintsTheSettingsAsTheWindowShowsThem) {
    const CliRun r = runSimulated("pavo", {"read"});
    // Comparing the whole vector fixes the count, the order and the exact spacing of every
    // settings line, so adding or renaming a setting means updating this list.
    ASSERT_EQ(r.code, 0) << r.err;
    // The simulated Pavo's factory block.
    EXPECT_EQ(linesAfter(r.out, "Success read parameter!"),
              (std::vector<std::string>{"Travel Range L: 100",
                                        "Travel Range R: 100",
                                        "Servo Neutral: 0",
                                        "Inversion: off",
                                        "PWM Power: 78.4 %",
                                        "Damping Factor: 300",
                                        "Sensitivity: 20",
                                        "Soft Start Enabled: on (disabled)",
                                        "Soft Start: Level 3",
                                        "FUTABA SR: off",
                                        "SANWA SR: off",
                                        "FUTABA UR: off (disabled)",
                                        "On Signal Loss: Release",
                                        "Overload Protection: on",
                                        "Level 1: 60.4 % 1.5 S",
                                        "Level 2: 40.0 % 5.0 S",
                                        "Level 3: 29.0 % 10.5 S",
                                        "OTP: 50 C (disabled)",
                                        "OCP: 5.0 A (disabled)",
                                        "MinPower:  40",
                                        "SysAmp:  200"}))
        << r.out;

    struct Case {
        std::string setup, line;
    } cases[] = {
        {"quill,limits=5", "OTP: 80 C"},  // limits enabled by the servo's version
        {"quill,limits=5", "OCP: 7.5 A"},
        {"rune", "ProPTL: 6.4 s"},
        {"orin", "Soft Start Enabled: on"},
    };
    // Each expected line is wrapped in newlines so it must be a whole line: "OTP: 80 C" would not
    // match "OTP: 80 C (disabled)".
    for (const Case& c : cases) {
        const CliRun read = runSimulated(c.setup, {"read"});
        EXPECT_EQ(read.code, 0) << c.setup << read.err;
        EXPECT_TRUE(has(read.out, "\n" + c.line + "\n")) << c.setup << "\n" << read.out;
    }
    // --json keeps the editor's exact numbers and prints no settings lines.
    const CliRun json = runSimulated("pavo", {"read", "--json"});
    EXPECT_EQ(json.code, 0);
    EXPECT_TRUE(has(json.out, "Success read parameter!\n{\"family\": \"pavo\", \"travel_left\": 100,"))
        << json.out;
    EXPECT_FALSE(has(json.out, "PWM Power:")) << json.out;
    // A family with no parameter editor still reads with exit 0, but prints no settings and warns
    // on the error stream.
    const CliRun vexo = runSimulated("vexo", {"read"});
    EXPECT_EQ(vexo.code, 0);
    EXPECT_FALSE(has(vexo.out, "Travel Range")) << vexo.out;
    EXPECT_TRUE(has(vexo.err, "no parameter editor")) << vexo.err;
}

TEST(CliReadTest, SaveAndOpenSayWhatTheyDidAndWhere) {
    const fs::path folder = fs::path(::testing::TempDir()) / "servoprog_cli_save_open";
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    // The path goes through "sub/.." on purpose; the messages must name the lexically plain form,
    // `where`, not the path as given.
    const std::string svo = (folder / "sub" / ".." / "p.svo").string();  // said as the full, plain path
    const std::string where = (folder / "p.svo").string();

    CliRun r = runSimulated("pavo", {"save", "-o", svo});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Success read parameter!\nSaved the pavo settings to " + where + " (95 bytes).\n"))
        << r.out;
    r = runSimulated("pavo", {"open", svo});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\nOpened " + where + " (95 bytes) into the pavo editor.\n{\"family\": \"pavo\""))
        << r.out;
    r = runSimulated("pavo", {"write", "--from", svo});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Opened " + where + " (95 bytes) into the pavo editor.\n")) << r.out;
    // For a family with no editor, open keeps the file for the next write instead of loading it
    // into an editor.
    r = runSimulated("vexo", {"open", svo});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Opened " + where + " (95 bytes) for the next write.\n")) << r.out;

    // A file refused or not written says so, and nothing claims it was done.
    r = runSimulated("quill", {"open", svo});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Incorrect config file,please check it.\n")) << r.out;
    EXPECT_FALSE(has(r.out, "Opened")) << r.out;
    // save does not create a missing parent folder, unlike --sim-dump, so it fails with exit 1 and
    // claims nothing was saved.
    r = runSimulated("pavo", {"save", "-o", (folder / "missing" / "p.svo").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(has(r.out, "Saved")) << r.out;
    fs::remove_all(folder);
}

}  // namespace
