// The one log line for a card that is present but cannot be opened: it names the udev rule and
// the command that puts the rule in force, wherever the rule was found.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "link/HidapiController.h"

namespace servoprog {
namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string kLoad = "sudo udevadm control --reload-rules && sudo udevadm trigger";

// The line for `rule`, with the parts every such line has checked.
std::string noticeFor(UdevRule::Where where, const std::string& path) {
    UdevRule rule;
    rule.where = where;
    rule.path = path;
    const std::string line = cannotOpenNotice("/dev/hidraw3", rule);
    EXPECT_EQ(line.rfind("The program card at /dev/hidraw3 is present but cannot be opened: ", 0), 0u)
        << line;
    EXPECT_TRUE(has(line, "60-servoprog.rules")) << line;
    if (!path.empty()) {
        EXPECT_TRUE(has(line, "udev rule " + path)) << line;
    }
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.back(), '.') << line;
    return line;
}

TEST(UdevNotice, NamesTheRuleAndTheCommandForEachPlace) {
    // In udev's own folder (the package): loading it is what is left to do.
    std::string line = noticeFor(UdevRule::Where::InForce, "/usr/lib/udev/rules.d/60-servoprog.rules");
    EXPECT_TRUE(has(line, kLoad)) << line;
    EXPECT_FALSE(has(line, "sudo cp")) << line;
    // Installed elsewhere, or in the source tree: copied into /etc/udev/rules.d, then loaded.
    for (const std::string path :
         {"/usr/local/lib/udev/rules.d/60-servoprog.rules", "/src/servoprog/packaging/60-servoprog.rules"}) {
        line = noticeFor(UdevRule::Where::Available, path);
        EXPECT_TRUE(has(line, "sudo cp " + path + " /etc/udev/rules.d/ && " + kLoad)) << line;
    }
    // Not found: the source tree's path.
    line = noticeFor(UdevRule::Where::Missing, "");
    EXPECT_TRUE(has(line, "sudo cp packaging/60-servoprog.rules /etc/udev/rules.d/ && " + kLoad)) << line;
}

TEST(UdevNotice, FindsTheRuleOfTheSourceTreeOrAnInstalledOne) {
    // A build always has the source tree's rule at hand; a machine may have one installed too.
    const UdevRule rule = findUdevRule();
    ASSERT_NE(rule.where, UdevRule::Where::Missing);
    EXPECT_EQ(std::filesystem::path(rule.path).filename(), "60-servoprog.rules");
    EXPECT_TRUE(std::filesystem::is_regular_file(rule.path));
    EXPECT_TRUE(has(cannotOpenNotice("/dev/hidraw0"), rule.path));
}

}  // namespace
}  // namespace servoprog
