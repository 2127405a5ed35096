/*
 * Turns the three protection levels into a staircase of power steps and a time span for drawing.
 * Levels are sorted by time and appended after a full-power step at 0, and a level starting at the
 * same time as the previous step replaces it. describe renders the same steps as text.
 */
#include "params/ProtectionChart.h"

#include <algorithm>

#include "params/Editor.h"
#include "params/NumberText.h"

namespace servoprog {

namespace {
constexpr double kFullPower = 100;
constexpr double kMinimumSpan = 1;      // seconds, when every level starts at once
constexpr double kTailFraction = 0.25;  // the last step is shown this much of the axis long
constexpr double kMinimumTail = 1;      // seconds
}  // namespace

ProtectionChart protectionChart(bool on, const std::array<double, 3>& power,
                                const std::array<double, 3>& time) {
    ProtectionChart chart;
    chart.on = on;
    std::array<PowerStep, 3> levels;
    // Negative times become 0. Each level keeps its number i+1, so after sorting every step still
    // names the edit it came from.
    for (int i = 0; i < 3; ++i) levels[i] = {std::max(0.0, time[i]), power[i], i + 1};
    // A stable sort keeps levels with equal times in input order, so the later one comes last and
    // replaces the earlier one in the loop below.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const PowerStep& a, const PowerStep& b) { return a.from < b.from; });
    const double last = levels.back().from;
    // With the last level at 10 s, the tail is max(1, 2.5) = 2.5 and the span is 12.5. With every
    // level at 0, the span is max(1, 0 + 1) = 1.
    chart.span = std::max(kMinimumSpan, last + std::max(kMinimumTail, last * kTailFraction));
    chart.steps.push_back({0, kFullPower, 0});
    // An off chart keeps only the full-power step, but its span is still derived from the level
    // times.
    if (!on) return chart;
    for (const PowerStep& level : levels) {
        // A level at time 0 removes the full-power step itself.
        if (level.from == chart.steps.back().from) chart.steps.pop_back();  // replaced at once
        chart.steps.push_back(level);
    }
    return chart;
}

ProtectionChart protectionChart(const Editor& e) {
    return protectionChart(e.vgchckbxCheckBox5.checked(),
                           {e.edtL1PWM.value(), e.edtL2PWM.value(), e.edtL3PWM.value()},
                           {e.edtL1Time.value(), e.edtL2Time.value(), e.edtL3Time.value()});
}

std::string describe(const ProtectionChart& chart) {
    if (!chart.on) return "Off: full power";
    std::string text;
    for (const PowerStep& s : chart.steps) {
        if (!text.empty()) text += ", ";
        if (s.level == 0) {
            text += "Full power";
            continue;
        }
        text += "level " + std::to_string(s.level) + " " + fixedNumber(s.power, 1) + " % after " +
                fixedNumber(s.from, 1) + " s";
    }
    return text;
}

}  // namespace servoprog
