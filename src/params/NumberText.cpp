/*
 * Turns doubles into text with std::to_chars, so no C locale applies, and splices an edit's value
 * into its display format, where the run of zeros and points sets the number of decimals.
 */
#include "params/NumberText.h"

#include <charconv>

#include "core/Controls.h"

namespace servoprog {

std::string shortestNumber(double v) {
    // -0 compares equal to 0, so assigning +0 drops the sign.
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string fixedNumber(double v, int decimals) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string text(buf, res.ptr);
    // A value that rounds to zero shows "0.0", not "-0.0".
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string formatEditValue(const NumberEdit& edit) {
    const std::string& format = edit.format();
    const auto first = format.find('0');
    // A format with no zero has no number part and is shown unchanged.
    if (first == std::string::npos) return format;
    auto end = format.find_first_not_of("0.", first);
    if (end == std::string::npos) end = format.size();
    const std::string pattern = format.substr(first, end - first);
    const auto point = pattern.find('.');
    // For "0.0 %", the pattern is "0.0" and the point sits at index 1, giving 1 decimal and the
    // suffix " %"; "0 C" gives 0 decimals.
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    return format.substr(0, first) + fixedNumber(edit.value(), decimals) + format.substr(end);
}

}  // namespace servoprog
