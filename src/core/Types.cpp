/*
 * Maps each ServoFamily to its lower-case name and back through the one table kNames, so both
 * directions always agree.
 */
#include "core/Types.h"

#include <array>
#include <utility>

namespace servoprog {

namespace {
constexpr std::array<std::pair<ServoFamily, std::string_view>, 6> kNames{{
    {ServoFamily::None, "none"},
    {ServoFamily::Orin, "orin"},
    {ServoFamily::Pavo, "pavo"},
    {ServoFamily::Quill, "quill"},
    {ServoFamily::Rune, "rune"},
    {ServoFamily::Vexo, "vexo"},
}};
}

std::string_view familyName(ServoFamily family) {
    for (const auto& [f, name] : kNames)
        if (f == family) return name;
    // Reached only for a value outside the table, such as a cast integer.
    return "none";
}

bool parseFamily(std::string_view text, ServoFamily& out) {
    for (const auto& [f, name] : kNames)
        if (name == text) {
            out = f;
            return true;
        }
    return false;
}

}  // namespace servoprog
