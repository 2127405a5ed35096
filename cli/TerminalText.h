#pragma once
// Text from outside the program (the servo's name, the card's USB strings, log lines that carry
// them) made safe for a terminal: control characters cannot move the cursor, recolour the
// screen or retitle the window.

#include <string>
#include <string_view>

namespace servoprog::cli {

// `text` with every control character written as \xNN: the C0 controls (0x00..0x1F, tab and
// line feed included), DEL (0x7F), the C1 controls U+0080..U+009F in their UTF-8 form, and every
// byte that is not part of a well-formed UTF-8 sequence (a lone 0x9B is a control on 8-bit
// terminals). Other UTF-8 text passes unchanged.
std::string terminalText(std::string_view text);

}  // namespace servoprog::cli
