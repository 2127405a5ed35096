// The log file: lines with their time, the held version line, rotation, a file that cannot be
// written, the folder, the program's wiring and the CLI's `log` command.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "FileTestSupport.h"
#include "files/LogFile.h"
#include "support/CliRun.h"
#include "support/ProgramFixture.h"
#include "support/ScopedEnv.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

// getline splits on '\n' and drops it, so each entry is one log line without its line end.
std::vector<std::string> fileLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The clock returns a fixed 23-character stamp, so every line starts with the same known prefix.
LogFile fixedLog(const std::string& path) {
    return LogFile(path, "servoprog-cli", [] { return std::string("2026-12-12 16:54:28.125"); });
}

TEST(LogFileTest, LinesCarryTimeAndProgramAndTheVersionLineWaitsForAnother) {
    ScratchFolder folder;
    // The state/servoprog folders do not exist yet; the test expects the log to make them on its
    // first write.
    const std::string path = folder.file("state/servoprog/servoprog.log");  // the folders are made
    LogFile log = fixedLog(path);
    // The version line is held back: no file exists at 462 until a second line arrives, and then
    // the held line is written first.
    log.holdNextLine();
    log.append("V3.6.0");
    EXPECT_FALSE(fs::exists(path)) << "a run that logs only its version leaves no trace";
    log.append("Adapter plug-in!");
    // Text with a line break becomes two log lines, each with its own prefix; the empty text at
    // 465 gives a line with only the prefix.
    log.append("two\r\nlines");
    log.append("");
    EXPECT_EQ(fileLines(path), (std::vector<std::string>{
                                   "2026-12-12 16:54:28.125 servoprog-cli: V3.6.0",
                                   "2026-12-12 16:54:28.125 servoprog-cli: Adapter plug-in!",
                                   "2026-12-12 16:54:28.125 servoprog-cli: two",
                                   "2026-12-12 16:54:28.125 servoprog-cli: lines",
                                   "2026-12-12 16:54:28.125 servoprog-cli: ",
                               }));
    EXPECT_FALSE(log.failed());
    // logStampNow gives date, time and milliseconds in the same 23-character layout as the fixed
    // stamp.
    EXPECT_TRUE(std::regex_match(logStampNow(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")))
        << logStampNow();
}

TEST(LogFileTest, RotatesBySizeAndKeepsThreeOlderFiles) {
    ScratchFolder folder;
    const std::string path = folder.file("servoprog.log");
    LogFile log = fixedLog(path);
    // Rotation at 1000 bytes holds ten 100-byte lines per file.
    log.setRotateAt(1000);
    const std::string text(60, 'x');  // 100 bytes a line with time and program
    // Each line is a digit i % 10 then 59 'x'. With the 23-character stamp, a space and
    // "servoprog-cli: " that makes 100 bytes with its line end, and the digit sits at offset 39.
    for (int i = 0; i < 55; ++i) log.append(std::to_string(i % 10) + text.substr(1));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"servoprog.log", "servoprog.log.1",
                                                          "servoprog.log.2", "servoprog.log.3"}));
    for (const char* name : {"servoprog.log", "servoprog.log.1", "servoprog.log.2", "servoprog.log.3"})
        EXPECT_LE(fs::file_size(folder.file(name)), 1000u) << name;
    // Nothing is lost at a rotation: the newest lines run on from .1 into the current file.
    EXPECT_EQ(fileLines(path).size(), 5u);
    EXPECT_EQ(fileLines(folder.file("servoprog.log.1")).size(), 10u);
    const std::vector<std::string> last = lastLogLines(path, 12);
    ASSERT_EQ(last.size(), 12u);
    for (std::size_t i = 0; i < last.size(); ++i)
        EXPECT_EQ(last[i].substr(39, 1), std::to_string((43 + i) % 10)) << last[i];
}

// A last line without its line end still counts, a count above the number of lines gives all of
// them, and a count of 0 or an empty file gives none.
TEST(LogFileTest, LastLinesTable) {
    ScratchFolder folder;
    const std::string path = folder.file("servoprog.log");
    struct Case {
        const char* content;
        std::size_t count;
        std::vector<std::string> expected;
    } cases[] = {
        {"a\nb\nc\n", 2, {"b", "c"}}, {"a\nb\nc", 2, {"b", "c"}},  // a last line without its line end
        {"a\nb\n", 5, {"a", "b"}},    {"a\nb\n", 0, {}},          {"", 3, {}},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(lastLogLines(path, c.count), c.expected) << c.content << " / " << c.count;
    }
    // Far more than one chunk of the reader: the line across the chunk's edge comes whole.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 20000; ++i) out << "line " << i << " " << std::string(20, 'y') << "\n";
    }
    const auto last = lastLogLines(path, 3000);
    ASSERT_EQ(last.size(), 3000u);
    EXPECT_EQ(last.front(), "line 17000 " + std::string(20, 'y'));
    EXPECT_EQ(last.back(), "line 19999 " + std::string(20, 'y'));
    // A missing file gives no lines, not an error.
    EXPECT_TRUE(lastLogLines(folder.file("missing.log"), 5).empty());
}

// A path below a plain file, a FIFO with no reader and a folder cannot be written. Each run of
// three appends must report exactly one notice naming the path, and returns even for the FIFO.
TEST(LogFileTest, AFileThatCannotBeWrittenIsToldOnceAndNeverBlocks) {
    ScratchFolder folder;
    writeBytes(folder.file("plain"), {1});
    ASSERT_EQ(::mkfifo(folder.file("fifo.log").c_str(), 0600), 0);
    fs::create_directories(folder.file("folder.log"));
    for (const std::string& path :
         {folder.file("plain/servoprog.log"), folder.file("fifo.log"), folder.file("folder.log")}) {
        LogFile log = fixedLog(path);
        std::vector<std::string> notices;
        log.onFailure = [&](const std::string& reason) { notices.push_back(reason); };
        for (int i = 0; i < 3; ++i) log.append("Success read parameter!");
        EXPECT_TRUE(log.failed()) << path;
        ASSERT_EQ(notices.size(), 1u) << path;
        EXPECT_TRUE(has(notices[0], path)) << notices[0];
    }
    // The plain file that stood in for a folder is left with its single byte.
    EXPECT_EQ(readBytes(folder.file("plain")), Bytes{1});
}

TEST(LogFileTest, FolderFollowsTheStateHome) {
    ScopedEnv env;
    env.set("HOME", "/home/u");
    env.set("XDG_STATE_HOME", "/state/u");
    // An absolute XDG_STATE_HOME is used; a relative one at 549 falls back to HOME/.local/state.
    EXPECT_EQ(userLogFile(), fs::path("/state/u/servoprog/servoprog.log"));
    EXPECT_EQ(simulatedLogFile(), fs::path("/state/u/servoprog/simulated.log"));
    env.set("XDG_STATE_HOME", "relative/state");  // not absolute: not used
    EXPECT_EQ(userLogFile(), fs::path("/home/u/.local/state/servoprog/servoprog.log"));
    env.set("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(userLogFolder(), fs::path("/home/u/.local/state/servoprog"));
    env.set("HOME", nullptr);
    // With neither variable set there is no log path, and a LogFile on the empty path at 556
    // writes nothing and does not fail.
    EXPECT_TRUE(userLogFile().empty());
    LogFile nowhere(userLogFile());
    nowhere.append("Success read parameter!");  // no file, no failure
    EXPECT_FALSE(nowhere.failed());
}

class ProgramLogFileTest : public ProgramFixture {};

TEST_F(ProgramLogFileTest, EveryLoggedLineReachesTheFileEvenOnceTheLogIsCleared) {
    ScratchFolder folder;
    start("pavo,adapter=stm32");
    program->logFile.setPath(folder.file("servoprog.log"));
    program->logFile.setProgram("servoprog");
    // FormCreate logs the version line, which stays held, so no file exists yet.
    program->FormCreate();  // the version line, held
    EXPECT_FALSE(fs::exists(folder.file("servoprog.log")));
    // Connecting clears the window's log, yet the held version line still reaches the file first,
    // as 578 checks.
    connect();  // clears the log before its own lines
    program->log.LogProgress("37%");
    program->log.LogMessage("Done!");
    std::vector<std::string> texts;
    for (const std::string& line : fileLines(folder.file("servoprog.log"))) {
        ASSERT_GT(line.size(), 24u);
        // The first 24 characters are the 23-character stamp and its space.
        texts.push_back(line.substr(24));
    }
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "servoprog: V3.6.0");
    EXPECT_EQ(texts.back(), "servoprog: Done!");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "servoprog: Adapter plug-in!"), texts.end());
    // Progress lines go to the window only; the log file never receives them.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "servoprog: 37%"), texts.end()) << "progress stays out";
    EXPECT_EQ(std::find(program->log.hiddenLines().begin(), program->log.hiddenLines().end(), "V3.6.0"),
              program->log.hiddenLines().end());  // cleared from the window, kept in the file
}

// A simulated run reports the path of simulated.log, not servoprog.log, and tells on stderr when
// the file has no lines yet.
TEST(LogCommandTest, PrintsThePathAndTheLastLinesOfEachRunsFile) {
    ScratchFolder folder;
    ScopedEnv env;
    env.set("XDG_STATE_HOME", folder.file("state").c_str());
    const std::string simulated = folder.file("state/servoprog/simulated.log");

    CliRun r = runSimulated("pavo", {"log"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, simulated + "\n");
    EXPECT_TRUE(has(r.err, "no lines yet")) << r.err;
    EXPECT_FALSE(fs::exists(simulated)) << "the log command itself logs nothing";

    ASSERT_EQ(runSimulated("pavo", {"read"}).code, 0);
    r = runSimulated("pavo", {"log", "-n", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    // After one read, -n 2 prints the path and then the last two lines, the second being the
    // read's success line.
    const std::regex expected(simulated + R"(\n\S+ \S+ servoprog-cli: .*\n)"
                                          R"(\S+ \S+ servoprog-cli: Success read parameter!\n)");
    EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out;
    // With -n 0 only the path is printed.
    EXPECT_EQ(runSimulated("pavo", {"log", "-n", "0"}).out, simulated + "\n");
    // Runs with a real card keep their own file: the simulated lines are not in it.
    r = runCommand({"log"});
    EXPECT_EQ(r.out, folder.file("state/servoprog/servoprog.log") + "\n");

    // A count that is not a number, a negative count, a missing count and a stray argument are
    // each a usage error, exit code 2, with a message.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"log", "-n", "x"}, {"log", "-n", "-1"}, {"log", "-n"}, {"log", "stray"}}) {
        r = runSimulated("pavo", bad);
        EXPECT_EQ(r.code, 2) << bad.back();
        EXPECT_FALSE(r.err.empty());
    }
    // With neither XDG_STATE_HOME nor HOME there is no log file to show, so log fails with exit
    // code 1.
    env.set("XDG_STATE_HOME", nullptr);
    env.set("HOME", nullptr);
    r = runSimulated("pavo", {"log"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.err, "No log file")) << r.err;
}

TEST(LogCommandTest, AnUnwritableFileIsOneWarningAndTheCommandGoesOn) {
    ScratchFolder folder;
    // A plain file named state takes the place where the log folder would be made, so the log
    // cannot be written.
    writeBytes(folder.file("state"), {1});  // where the folder should be
    ScopedEnv env;
    env.set("XDG_STATE_HOME", folder.file("state").c_str());
    const CliRun r = runSimulated("pavo", {"read"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Success read parameter!\n")) << r.out;
    const std::string warning =
        "servoprog-cli: warning: the log file " + folder.file("state/servoprog/simulated.log");
    EXPECT_TRUE(has(r.err, warning)) << r.err;
    // The first and last places of the warning are the same, so it appears once although the read
    // logs several lines.
    EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;
}

}  // namespace
