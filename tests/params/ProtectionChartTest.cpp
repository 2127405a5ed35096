// The picture of the overload protection: the power steps follow the protection box and the
// six level edits.

#include <gtest/gtest.h>

#include <cstdio>

#include "EditorFixture.h"
#include "params/ProtectionChart.h"

using namespace servoprog;

namespace {

// The steps as "from:power@level" text, for readable failures.
std::string steps(const ProtectionChart& chart) {
    // Each step prints with %g, so 1.5 and 100 show without trailing zeros, and a space goes
    // before every step but the first.
    std::string out;
    for (const PowerStep& s : chart.steps) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%g:%g@%d", out.empty() ? "" : " ", s.from, s.power, s.level);
        out += buf;
    }
    return out;
}

// The steps are sorted by time and each keeps its level number. Where two levels share a time, the
// later one holds, and a level at time 0 replaces the full power step. The span is 13.125 for a
// last time of 10.5 and 22.5 for 18, a quarter more. With last times of 2 and 0 it is 3 and 1.
// When protection is off, only the full power step is left, but the span still follows the times.
TEST(ProtectionChartTest, LevelsMakeAStaircaseInTheOrderOfTheirTimes) {
    struct Case {
        const char* what;
        bool on;
        std::array<double, 3> power, time;
        const char* steps;
        double span;
    } cases[] = {
        {"as created", true, {60, 40, 29}, {1.5, 5, 10.5}, "0:100@0 1.5:60@1 5:40@2 10.5:29@3", 13.125},
        {"off: full power throughout", false, {60, 40, 29}, {1.5, 5, 10.5}, "0:100@0", 13.125},
        {"times out of order", true, {60, 40, 29}, {6, 2, 9}, "0:100@0 2:40@2 6:60@1 9:29@3", 11.25},
        {"the later of two levels at one time holds",
         true,
         {60, 40, 29},
         {2, 2, 4},
         "0:100@0 2:40@2 4:29@3",
         5},
        {"a level at once replaces full power", true, {80, 40, 29}, {0, 1, 2}, "0:80@1 1:40@2 2:29@3", 3},
        {"every level at once", true, {80, 40, 29}, {0, 0, 0}, "0:29@3", 1},
        {"long times keep a quarter of the axis after the last",
         true,
         {60, 40, 29},
         {4, 8, 18},
         "0:100@0 4:60@1 8:40@2 18:29@3",
         22.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProtectionChart chart = protectionChart(c.on, c.power, c.time);
        EXPECT_EQ(chart.on, c.on);
        EXPECT_EQ(steps(chart), c.steps);
        EXPECT_DOUBLE_EQ(chart.span, c.span);
    }
}

// An empty subclass, so these editor tests run under their own suite name.
class ProtectionChartEditor : public params_test::EditorTest {};

TEST_F(ProtectionChartEditor, TheChartFollowsTheEditorsProtectionControls) {
    Editor& e = editor;
    family(ServoFamily::Pavo);

    // On a Pavo, protection starts off, so the chart has only full power.
    EXPECT_EQ(steps(protectionChart(e)), "0:100@0");  // off as created
    EXPECT_EQ(describe(protectionChart(e)), "Off: full power");
    // Checking the protection box brings in the three levels with their created times and powers.
    e.vgchckbxCheckBox5.userClick();
    EXPECT_EQ(steps(protectionChart(e)), "0:100@0 1.5:60@1 5:40@2 10.5:29@3");
    e.edtL2PWM.setValue(55.5);
    e.edtL3Time.setValue(3);
    // Level 3 at 3 s now comes before level 2 at 5 s, because the steps follow time order, not
    // level order.
    EXPECT_EQ(steps(protectionChart(e)), "0:100@0 1.5:60@1 3:29@3 5:55.5@2");
    EXPECT_EQ(
        describe(protectionChart(e)),
        "Full power, level 1 60.0 % after 1.5 s, level 3 29.0 % after 3.0 s, level 2 55.5 % after 5.0 s");
    e.vgchckbxCheckBox5.userClick();
    EXPECT_EQ(steps(protectionChart(e)), "0:100@0");  // the levels keep their values, unused
}

}  // namespace
