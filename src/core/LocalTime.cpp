/*
 * Converts a time to this zone's calendar fields through each platform's reentrant call.
 */
#include "core/LocalTime.h"

namespace servoprog {

std::tm localCalendarTime(std::time_t when) {
    std::tm out{};
#ifdef _WIN32
    localtime_s(&out, &when);
#else
    localtime_r(&when, &out);
#endif
    return out;
}

}  // namespace servoprog
