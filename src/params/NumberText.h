#pragma once
// Number-to-text formats of the editor's labels and edits, independent of the C locale.

#include <string>

namespace servoprog {

class NumberEdit;

// The shortest decimal text that reads back to the same double ("100", "0.1", "-14").
std::string shortestNumber(double v);
// Fixed notation with `decimals` digits after the point ("39.2").
std::string fixedNumber(double v, int decimals);
// An edit's value in its display format: "0.0 %" shows 60.39... as "60.4 %", "0 C" shows
// 85 as "85 C". The digits after the point in the format's number part give the decimals;
// the rest of the format is copied as it stands.
std::string formatEditValue(const NumberEdit& edit);

}  // namespace servoprog
