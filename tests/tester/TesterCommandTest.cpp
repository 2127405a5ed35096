// The tester command of servoprog-cli, run in-process against the simulator in virtual time.

#include <gtest/gtest.h>

#include "support/CliRun.h"

using namespace servoprog::testing;

namespace {

// The sweep moves in half steps of 50 us around 1620: it goes up to 1620 + 100 = 1720, down to
// 1620 − 100 = 1520, and back to 1570 before it ends. Before that, the mode's starting width of
// 1500 is printed ahead of the requested one.
TEST(TesterCommandTest, ModeWidthAndSweepArePrintedAsTheyGoToTheCard) {
    CliRun r = runSimulated("none,adapter=vrq",
                            {"tester", "--mode", "normal", "--width", "1620", "--step", "100", "--sweep"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out,
                    "mode NORMAL: Period: 20ms Frequency: 50Hz\n"
                    "width 1500 us\n"
                    "width 1620 us\n"
                    "slow return around 1620 us, step 100us\n"
                    "1670 us\n1720 us\n1670 us\n1620 us\n1570 us\n1520 us\n1570 us\n"
                    "slow return ended\n"))
        << r.out;

    // A width beyond the mode's range is sent as the range's end.
    r = runSimulated("none,adapter=vrq", {"tester", "--mode", "FUTABA_UR", "--width", "9999"});
    EXPECT_EQ(r.code, 0) << r.err;
    // A requested 9999 is clamped to FUTABA_UR's top of 360, after the mode's start of 200.
    EXPECT_TRUE(has(r.out, "mode FUTABA_UR: Period: 0.6ms Frequency: 1666Hz\nwidth 200 us\nwidth 360 us\n"))
        << r.out;

    r = runSimulated("none,adapter=vrq", {"tester", "--mode", "DISABLE"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "mode DISABLE: Disable singal output\n")) << r.out;
    // In DISABLE mode no width is sent at all.
    EXPECT_FALSE(has(r.out, "width")) << r.out;
}

TEST(TesterCommandTest, RefusesCardsThatAreNoTesterAndWrongArguments) {
    struct Case {
        const char* setup;
        std::vector<std::string> args;
        int code;
        const char* err;
    };
    // Exit code 1 marks a card that is missing or is not a tester, and 2 marks bad or conflicting
    // arguments. Each case carries the text that its error output must contain.
    const Case cases[] = {
        {"none,adapter=stm32", {"tester", "--mode", "NORMAL"}, 1, "no servo tester"},
        {"none,adapter=plain", {"tester", "--mode", "NORMAL", "--width", "1600"}, 1, "no servo tester"},
        {"none,adapter=vrq,card=unplugged", {"tester", "--mode", "NORMAL"}, 1, "No program card found."},
        {"none,adapter=vrq", {"tester"}, 2, "one of DISABLE, NORMAL"},
        {"none,adapter=vrq", {"tester", "--mode", "PPM"}, 2, "one of DISABLE, NORMAL"},
        {"none,adapter=vrq", {"tester", "--mode", "NORMAL", "--width", "wide"}, 2, "--width"},
        {"none,adapter=vrq", {"tester", "--mode", "DISABLE", "--width", "1500"}, 2, "--width"},
        {"none,adapter=vrq", {"tester", "--mode", "NORMAL", "--step", "10"}, 2, "goes with --sweep"},
        {"none,adapter=vrq",
         {"tester", "--mode", "NORMAL", "--step", "x", "--sweep"},
         2,
         "goes with --sweep"},
        {"none,adapter=vrq", {"tester", "--mode", "FS_SR", "--sweep"}, 2, "centred on 1500 us"},
    };
    for (const Case& c : cases) {
        CliRun r = runSimulated(c.setup, c.args);
        // The trace names the setup and the last argument so that a failure points to its case.
        SCOPED_TRACE(c.setup + (" " + c.args.back()));
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.err)) << r.err;
        // Every refusal happens before any mode line is printed.
        EXPECT_FALSE(has(r.out, "mode ")) << r.out;  // nothing went to a card
    }
}

}  // namespace
