// What a write changes (--dry-run, the list after a write), its read-back (--verify), diff and
// program-each, in-process against the simulator.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "files/FileTestSupport.h"
#include "support/CliRun.h"
#include "support/ScriptedServo.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

// Only lines ended by '\n' are returned, without the '\n'; text after the last newline is dropped.
// For example, "a\nb" gives {"a"}, and an empty string gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

std::string readText(const std::string& path) {
    const Bytes b = readBytes(path);
    return std::string(b.begin(), b.end());
}

// True when any line of the trace holds this written request, the one the tests treat as a write
// of the settings block; dry runs and refused edits must produce none.
bool wroteBlock(const std::string& trace) {
    for (const auto& l : linesOf(readText(trace)))
        if (has(l, " W 04 CB ")) return true;
    return false;
}

// Runs the hook with the next command's context (the simulation), then forgets it.
struct ContextHook {
    // Sets the global hook that the next command's context is passed to; the destructor clears it
    // so that later runs in this process get no hook. Copying is deleted, so only one object
    // clears it.
    explicit ContextHook(std::function<void(cli::Context&)> hook) { cli::onContextMade = std::move(hook); }
    ~ContextHook() { cli::onContextMade = nullptr; }
    ContextHook(const ContextHook&) = delete;
    ContextHook& operator=(const ContextHook&) = delete;
};

TEST(ChangesTest, DryRunListsTheChangesAndWritesNothingThenTheWriteListsThemToo) {
    ScratchFolder folder;
    const std::string trace = folder.file("trace.txt");
    struct Case {
        std::string setup;
        std::vector<std::string> edits;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"pavo", {"travel_left=80"}, "  Travel Range L: 100 -> 80\n"},
        {"quill", {"temperature_limit=90"}, "  OTP: 80 C -> 90 C\n"},
        {"orin", {"inversion=true"}, "  Inversion: off -> on\n"},
        {"rune", {"pwm_power=255"}, "  PWM Power: 78.4 % -> 100.0 %\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // One argument list serves three runs: with --dry-run, then with that last entry replaced
        // by --verify, then with it popped for a plain write.
        std::vector<std::string> args = {"--trace", trace, "write"};
        for (const auto& e : c.edits) args.insert(args.end(), {"--set", e});
        args.push_back("--dry-run");
        CliRun r = runSimulated(c.setup, args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(has(r.out, "Would change ")) << r.out;
        EXPECT_TRUE(has(r.out, c.line)) << r.out;
        EXPECT_TRUE(has(r.out, "Nothing was written (--dry-run).\n")) << r.out;
        EXPECT_FALSE(has(r.out, "Success write parameter!")) << r.out;
        EXPECT_FALSE(wroteBlock(trace));

        args.back() = "--verify";
        r = runSimulated(c.setup, args);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "Success write parameter!\nChanged ")) << r.out;
        EXPECT_TRUE(has(r.out, c.line)) << r.out;
        EXPECT_TRUE(has(r.out, "Verified: the servo holds what was written.\n")) << r.out;
        EXPECT_TRUE(wroteBlock(trace));

        // A servo that acknowledges the write and keeps its settings fails the check.
        r = runSimulated(c.setup + ",writes=ignored", args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(has(r.out, "Verify failed: read back other values: ")) << r.out;
        // Takes the label from the expected change line. For "  Travel Range L: 100 -> 80\n", the
        // text from index 2 up to the ':' is "Travel Range L".
        const std::string label = c.line.substr(2, c.line.find(':') - 2);
        EXPECT_TRUE(has(r.out, label + ": wrote ")) << r.out;
        // Without --verify the write alone is judged, as the window judges it.
        args.pop_back();
        EXPECT_EQ(runSimulated(c.setup + ",writes=ignored", args).code, 0);
    }
    // Nothing to change is said as such.
    CliRun same = runSimulated("rune", {"write", "--dry-run"});
    EXPECT_EQ(same.code, 0);
    EXPECT_TRUE(has(same.out, "No setting would change.\n")) << same.out;
    // Asking for both a dry run and a verify is refused with exit code 2 for write and for apply.
    EXPECT_EQ(runSimulated("pavo", {"write", "--dry-run", "--verify"}).code, 2);
    EXPECT_EQ(runSimulated("pavo", {"apply", "x.svc", "--dry-run", "--verify"}).code, 2);
}

TEST(ChangesTest, ApplyPreviewsAndVerifiesTheSealedBytes) {
    ScratchFolder folder;
    const std::string raw = folder.file("raw.bin"), svc = folder.file("c.svc"), trace = folder.file("t.txt");
    ASSERT_EQ(runSimulated("pavo", {"read", "-o", raw}).code, 0);
    Bytes block = readBytes(raw);
    ASSERT_EQ(block.size(), 95u);
    // Bytes 4 and 5 are both set, and the preview then lists both Travel Range L and Travel Range
    // R going from 100 to 70.
    block[4] = block[5] = 70;  // travel
    writeBytes(raw, block);
    // The sealed config carries the servo name PAVO-S1; a servo with another name is refused with
    // Error 702 below, even in a dry run.
    ASSERT_EQ(runCommand({"seal-config", "--name", "PAVO-S1", "-o", svc, raw}).code, 0);

    CliRun r = runSimulated("pavo", {"--trace", trace, "apply", svc, "--dry-run"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(
        has(r.out, "Would change 2 settings:\n  Travel Range L: 100 -> 70\n  Travel Range R: 100 -> 70\n"))
        << r.out;
    EXPECT_FALSE(wroteBlock(trace));

    r = runSimulated("pavo", {"apply", svc, "--verify"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Success write parameter!\nChanged 2 settings:\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Verified")) << r.out;
    r = runSimulated("pavo,writes=ignored", {"apply", svc, "--verify"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Travel Range L: wrote 70, reads 100")) << r.out;

    // A file for another servo is refused as before, previewed or not.
    r = runSimulated("pavo,name=OTHER", {"apply", svc, "--dry-run"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Error 702:Incorrect config file!")) << r.out;
}

TEST(ChangesTest, DiffComparesFilesSealedConfigsAndTheServo) {
    ScratchFolder folder;
    const std::string a = folder.file("a.svo"), raw = folder.file("raw.bin"), svc = folder.file("a.svc"),
                      q = folder.file("q.svo");
    ASSERT_EQ(runSimulated("pavo", {"save", "-o", a}).code, 0);
    ASSERT_EQ(runSimulated("quill", {"save", "-o", q}).code, 0);
    ASSERT_EQ(runSimulated("pavo", {"read", "-o", raw}).code, 0);
    ASSERT_EQ(runCommand({"seal-config", "--name", "PAVO-S1", "-o", svc, raw}).code, 0);
    Bytes edited = readBytes(a);
    // The same edit shows up in the diff as Sensitivity going from 20 to 40, on both the table row
    // and the JSON entry.
    edited[12] = 40;  // sensitivity
    const std::string b = folder.file("b.svo");
    writeBytes(b, edited);

    // 0: the same settings, nothing printed.
    CliRun r = runCommand({"diff", a, a, "--family", "pavo"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // 1: the settings that differ, as a table or as JSON.
    r = runCommand({"diff", a, b, "--family", "pavo"});
    EXPECT_EQ(r.code, 1) << r.err;
    const auto table = linesOf(r.out);
    ASSERT_EQ(table.size(), 2u) << r.out;
    // rfind with start 0 returning 0 means the first line begins with the SETTING header, which
    // also names both files.
    EXPECT_EQ(table[0].rfind("SETTING", 0), 0u);
    EXPECT_TRUE(has(table[0], a) && has(table[0], b)) << table[0];
    EXPECT_TRUE(has(table[1], "Sensitivity") && has(table[1], "20") && has(table[1], "40")) << table[1];
    r = runCommand({"diff", a, b, "--family", "pavo", "--json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out,
                    "\"differences\": [{\"key\": \"sensitivity\", \"label\": \"Sensitivity\", \"a\": \"20\", "
                    "\"b\": \"40\"}]}"))
        << r.out;

    // The servo in the card, and a sealed config over the servo's own bytes.
    r = runSimulated("pavo", {"diff", b, "servo"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r.out, "Sensitivity")) << r.out;
    // The sealed config was made from the servo's own bytes without edits, so the diff finds no
    // difference and exits with 0.
    r = runSimulated("pavo", {"diff", svc, "servo", "--json"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "\"differences\": []")) << r.out;

    // 2: trouble, nothing compared.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"diff", a, b},                   // no family
             {"diff", a, "--family", "pavo"},  // one side
             {"diff", a, folder.file("missing.svo"), "--family", "pavo"},
             {"diff", a, q, "--family", "pavo"},  // a Quill file is no Pavo file
             {"diff", a, b, "--family", "vexo"},
             {"diff", a, b, "--family", "pavo", "--bogus"}}) {
        const CliRun t = runCommand(args);
        EXPECT_EQ(t.code, 2) << args[1] << " " << args[2];
        EXPECT_EQ(t.out, "");
    }
    EXPECT_EQ(runSimulated("orin", {"diff", a, "servo", "--family", "pavo"}).code, 2);
    EXPECT_EQ(runSimulated("none", {"diff", a, "servo"}).code, 2);
}

TEST(ChangesTest, ProgramEachWritesVerifiesAndReportsEveryServoOfAScript) {
    ScratchFolder folder;
    const std::string csv = folder.file("report.csv");
    // A good servo, one of another family, one that keeps its settings, another good one.
    const CliRun r =
        runSimulated("none,plugins=pavo:name=A1/orin/pavo:name=A3:writes=ignored/pavo:name=A4",
                     {"program-each", "--set", "neutral=5", "--report", csv, "--wait-max", "10"});
    // Exit code 1 as soon as any servo failed, even though the others were programmed.
    EXPECT_EQ(r.code, 1) << r.out << r.err;  // one servo failed
    const auto out = linesOf(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_TRUE(has(out[0], "  A1  2021/3/5  V1A0103  ok, verified  Servo Neutral: 0 -> 5")) << out[0];
    EXPECT_TRUE(has(out[1], "ORIN-209") &&
                has(out[1], "failed: the servo is an orin, the run programs pavo servos"))
        << out[1];
    EXPECT_TRUE(has(out[2], "  A3  ") && has(out[2], "failed verify: ") &&
                has(out[2], "Servo Neutral: wrote 5, reads 0"))
        << out[2];
    EXPECT_TRUE(has(out[3], "  A4  ") && has(out[3], "ok, verified")) << out[3];
    // Two ok and two failed, and the run ended because no further servo came within --wait-max.
    EXPECT_TRUE(has(r.err, "Programmed 4 servos: 2 ok, 2 failed (no servo came).")) << r.err;

    const auto rows = linesOf(readText(csv));
    // One header row plus one row per servo. A result containing a comma, such as "ok, verified",
    // is quoted in the CSV.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "time,name,production_date,firmware,family,result,changes");
    EXPECT_TRUE(has(rows[1], ",A1,2021/3/5,V1A0103,pavo,\"ok, verified\",Servo Neutral: 0 -> 5")) << rows[1];
    EXPECT_TRUE(has(rows[2], ",ORIN-209,") && has(rows[2], ",orin,\"failed: the servo is an orin"))
        << rows[2];

    // A report that cannot be written ends the command before any servo is touched.
    const std::string trace = folder.file("t.txt");
    // This report path cannot be written, so the command stops with exit code 1 before any output
    // or any write to a servo.
    const CliRun noReport = runSimulated(
        "pavo", {"--trace", trace, "program-each", "--set", "neutral=5", "--report", folder.file("")});
    EXPECT_EQ(noReport.code, 1);
    EXPECT_EQ(noReport.out, "");
    EXPECT_FALSE(wroteBlock(trace));

    // An edit the servo's editor refuses fails that servo; nothing is written to it.
    const CliRun refused = runSimulated(
        "pavo", {"--trace", trace, "program-each", "--set", "warp=9", "--count", "1", "--wait-max", "5"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(has(refused.out, "failed: unknown setting 'warp' for a pavo servo  -")) << refused.out;
    EXPECT_FALSE(wroteBlock(trace));
    // Exit code 1 when the card is unplugged.
    EXPECT_EQ(runSimulated("none,card=unplugged", {"program-each", "--set", "neutral=1"}).code, 1);

    // --count ends the run after that many servos.
    const CliRun one =
        runSimulated("pavo,plugins=pavo", {"program-each", "--set", "neutral=5", "--count", "1"});
    EXPECT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(linesOf(one.out).size(), 1u);
}

TEST(ChangesTest, ProgramEachTakesAFileOrASealedConfigForItsServos) {
    ScratchFolder folder;
    const std::string svo = folder.file("set.svo"), raw = folder.file("raw.bin"),
                      svc = folder.file("set.svc");
    ASSERT_EQ(runSimulated("pavo", {"save", "-o", svo}).code, 0);
    Bytes file = readBytes(svo);
    // Damping is held in bytes 10 and 11, high byte first: 0 and 250 give 250, which replaces the
    // 300 the editor showed.
    file[10] = 0, file[11] = 250;  // damping of the set the editor shows
    writeBytes(svo, file);
    // A Quill first does not make the run one of Quills: the Pavo file is for no Quill.
    CliRun r = runSimulated("none,plugins=quill/pavo", {"program-each", "--from", svo, "--wait-max", "10"});
    auto out = linesOf(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out << r.err;
    EXPECT_TRUE(has(out[0], "QUILL-Q3") && has(out[0], "failed: the parameter file is for no quill servo"))
        << out[0];
    EXPECT_TRUE(has(out[1], "PAVO-S1") && has(out[1], "ok, verified  Damping Factor: 300 -> 250")) << out[1];
    // A file no family's Open takes, or one not of the --family, is refused before any servo.
    writeBytes(folder.file("odd.svo"), Bytes(50, 1));
    // A file that no family opens, or one of another family than --family, is refused with exit
    // code 1 before any servo is touched.
    EXPECT_EQ(runSimulated("pavo", {"program-each", "--from", folder.file("odd.svo")}).code, 1);
    EXPECT_EQ(runSimulated("pavo", {"program-each", "--from", svo, "--family", "orin"}).code, 1);

    ASSERT_EQ(runSimulated("pavo", {"read", "-o", raw}).code, 0);
    Bytes block = readBytes(raw);
    block[12] = 60;  // sensitivity
    writeBytes(raw, block);
    ASSERT_EQ(runCommand({"seal-config", "--name", "MG-90", "-o", svc, raw}).code, 0);
    // Only the servo named like the sealed config (MG-90) is programmed; the one named OTHER
    // fails.
    r = runSimulated("none,plugins=pavo:name=MG-90/pavo:name=OTHER",
                     {"program-each", "--sealed", svc, "--wait-max", "10"});
    out = linesOf(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out << r.err;
    EXPECT_TRUE(has(out[0], "ok, verified  Sensitivity: 20 -> 60")) << out[0];
    EXPECT_TRUE(has(out[1], "failed: the sealed config is for MG-90  -")) << out[1];
    EXPECT_EQ(r.code, 1);

    // Each of these combinations is a usage error with exit code 2: no source, two sources, a
    // sealed config with --set, a count of 0, an unknown family, or a stray argument.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"program-each"},
                                               {"program-each", "--from", svo, "--sealed", svc},
                                               {"program-each", "--sealed", svc, "--set", "neutral=1"},
                                               {"program-each", "--set", "neutral=1", "--count", "0"},
                                               {"program-each", "--set", "neutral=1", "--family", "dragon"},
                                               {"program-each", "--set", "neutral=1", "stray"}})
        EXPECT_EQ(runSimulated("pavo", args).code, 2) << args.back();
    // A parameter file passed where a sealed config is expected passes the usage check but fails
    // to load, so the exit code is 1, not 2.
    EXPECT_EQ(runSimulated("pavo", {"program-each", "--sealed", svo}).code, 1);  // no sealed config
}

TEST(ChangesTest, CtrlCDuringAWriteEndsTheRunAfterThatServo) {
    std::shared_ptr<sim::FamilyServo> first;
    ContextHook hook([&first](cli::Context& ctx) {
        // The first servo gets Ctrl-C in the middle of its write.
        first = ctx.simulation()->servoPtr();
        // Wraps the simulation's servo: on a request whose byte 1 is 0xCB it raises SIGINT, then
        // still forwards the request, so the write itself completes.
        auto interrupting = std::make_shared<ScriptedServo>();
        interrupting->respond = [servo = first](const Report& request) {
            if (request[1] == 0xCB) std::raise(SIGINT);
            return servo->answer(request);
        };
        ctx.simulation()->card().insertServo(interrupting);
    });
    const CliRun r =
        runSimulated("pavo,plugins=pavo", {"program-each", "--set", "neutral=5", "--wait-max", "10"});
    // The interrupted run still exits with 0, since its one servo was written and verified; the
    // interrupt only ends the run after that servo.
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const auto out = linesOf(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    // The write went through whole and was verified before the run ended.
    EXPECT_TRUE(has(out[0], "ok, verified  Servo Neutral: 0 -> 5")) << out[0];
    ASSERT_TRUE(first);
    EXPECT_EQ(first->memory()[6], 133);  // neutral + 128
    EXPECT_TRUE(has(r.err, "Programmed 1 servo: 1 ok, 0 failed (interrupted).")) << r.err;
}

}  // namespace
