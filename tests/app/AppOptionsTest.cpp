// The command line of servoprog.

#include <gtest/gtest.h>
#include <vector>

#include "app/AppOptions.h"

namespace servoprog::app {
namespace {

// Builds a writable argv with "servoprog" as argv[0]; each pointer aims into a string of the
// by-value `args`, so all stay valid until parseAppOptions returns.
int parse(std::vector<std::string> args, AppOptions& out, std::string& error) {
    args.insert(args.begin(), "servoprog");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return parseAppOptions(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(AppOptions, TakesTheSharedOptionsAndTheScreenshot) {
    AppOptions o;
    std::string error;
    // One command line fills the simulate setup, the shared trace and keys files and both
    // screenshot options; 0 is success, and `error` is printed if not.
    ASSERT_EQ(parse({"--simulate", "quill,adapter=vrq", "--trace", "t.log", "--keys", "k.conf",
                     "--screenshot", "s.png", "--screenshot-delay", "300"},
                    o, error),
              0)
        << error;
    ASSERT_TRUE(o.simulate);
    EXPECT_EQ(o.simulate->family, ServoFamily::Quill);
    EXPECT_EQ(o.simulate->adapter, sim::CardKind::Vrq);
    EXPECT_EQ(o.common.traceFile, "t.log");
    EXPECT_EQ(o.common.keysFile, "k.conf");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.screenshotDelayMs, 300);
    EXPECT_FALSE(o.help);

    AppOptions none;
    // Only the program name is given: parsing still succeeds.
    EXPECT_EQ(parse({}, none, error), 0);
    EXPECT_FALSE(none.simulate);  // the real USB card
}

TEST(AppOptions, WrongUsageIsExitCodeTwoWithAMessageNamingIt) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    // Each case is wrong arguments and the text the message must name: a bad simulate word or key,
    // an option without its value, a delay that is not a number, an unknown option.
    const Case cases[] = {
        {{"--simulate", "robot"}, "robot"}, {{"--simulate", "pavo,colour=red"}, "colour"},
        {{"--trace"}, "--trace"},           {{"--screenshot-delay", "soon"}, "soon"},
        {{"--fullscreen"}, "--fullscreen"},
    };
    for (const auto& c : cases) {
        AppOptions o;
        std::string error;
        // 2 is wrong usage; `named` is streamed so a failure says which case it was.
        EXPECT_EQ(parse(c.args, o, error), 2) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace servoprog::app
