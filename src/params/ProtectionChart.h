#pragma once
// The overload protection as a picture: the servo's power while an overload lasts. Full power
// at first; from each level's time on, that level's power, so the three levels make a falling
// staircase (60 % after 1.5 s, 40 % after 5 s, 29 % after 10.5 s as created). Plain numbers,
// so that the window only draws them.

#include <array>
#include <string>
#include <vector>

namespace servoprog {

class Editor;

struct PowerStep {
    double from = 0;     // seconds since the overload began
    double power = 100;  // percent of full power
    int level = 0;       // 0: full power, 1..3: the protection level
};

struct ProtectionChart {
    bool on = false;               // off: the servo keeps full power, the levels are kept unused
    std::vector<PowerStep> steps;  // in time order, the first from 0
    double span = 1;               // seconds the time axis shows: a little past the last step
};

// The chart of three levels, each a power in percent and a time in seconds. Levels are taken
// in the order of their times; of levels with the same time the later one holds, as it
// replaces the earlier one at once.
ProtectionChart protectionChart(bool on, const std::array<double, 3>& power,
                                const std::array<double, 3>& time);
// The chart of what the editor shows: the protection box and the six level edits.
ProtectionChart protectionChart(const Editor& editor);

// The chart in words, for a screen reader and a tooltip: "Full power, 60.0 % after 1.5 s, ...",
// or "Off: full power" when protection is off.
std::string describe(const ProtectionChart& chart);

}  // namespace servoprog
