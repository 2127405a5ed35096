#pragma once
// Enumerations and small types shared by every subsystem.

#include <cstdint>
#include <string_view>

namespace servoprog {

// The servo families; each has its own identity answer and (all but Vexo) parameter block.
enum class ServoFamily { None, Orin, Pavo, Quill, Rune, Vexo };

// The kind of program card, from its USB vendor string.
enum class AdapterKind { None = 0, Stm32 = 1, Vrq = 2 };

std::string_view familyName(ServoFamily family);  // "none", "orin", "pavo", ...
bool parseFamily(std::string_view text, ServoFamily& out);

}  // namespace servoprog
