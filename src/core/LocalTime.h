#pragma once
// The calendar time of this computer's time zone, the same way on every system (localtime is
// not safe to share; its safe forms differ between POSIX and Windows).

#include <ctime>

namespace servoprog {

std::tm localCalendarTime(std::time_t when);

}  // namespace servoprog
