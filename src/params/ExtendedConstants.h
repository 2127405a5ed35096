#pragma once
// The constants that the time rules and the travel rule hold in extended precision. Each is a
// decimal rounded once to that format, formed as the quotient of whole numbers that doubles
// hold exactly (the quotient is rounded once, so it is the decimal's nearest value).

#include "params/Extended.h"

namespace servoprog::extended {

// Reciprocals of the time units (1 / 0.102 = 9.8039215686..., 1 / 0.077 = 12.987012987...):
// the quotient of 1 by the unit in extended precision, not a rounded decimal literal, is what
// the servos' byte sets were made with.
inline constexpr Extended kPavoUnit = Extended(102.0) / Extended(1000.0);  // 0.102
inline constexpr Extended kQuillUnit = Extended(77.0) / Extended(1000.0);  // 0.077
inline constexpr Extended kPerPavoUnit = Extended(1.0) / kPavoUnit;
inline constexpr Extended kPerQuillUnit = Extended(1.0) / kQuillUnit;

// Travel factors of the short-pulse boxes.
inline constexpr Extended kFutabaSrOn(0.5);
inline constexpr Extended kFutabaSrOff(2.0);
inline constexpr Extended kShortPulseOn =
    Extended(4048582995951417.0) / Extended(1e16);  // 0.4048582995951417 (100 / 247)
inline constexpr Extended kShortPulseOff = Extended(247.0) / Extended(100.0);  // 2.47

}  // namespace servoprog::extended
