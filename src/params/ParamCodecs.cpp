#include "params/ParamCodecs.h"

namespace servoprog {

std::size_t codecBlockSize(ServoFamily family) {
    switch (family) {
        case ServoFamily::Pavo:
            return kPavoBlockSize;
        case ServoFamily::Rune:
            return kRuneBlockSize;
        case ServoFamily::Quill:
            return kQuillBlockSize;
        case ServoFamily::Orin:
            return kOrinBlockSize;
        default:
            return 0;
    }
}

bool decodeForFamily(Editor& editor, ServoFamily family, const std::uint8_t* block, std::size_t size) {
    switch (family) {
        case ServoFamily::Pavo:
            return DecodePavo(editor, block, size);
        case ServoFamily::Rune:
            return DecodeRune(editor, block, size);
        case ServoFamily::Quill:
            return DecodeQuill(editor, block, size);
        case ServoFamily::Orin:
            return DecodeOrin(editor, block, size);
        default:
            return false;
    }
}

bool encodeForFamily(Editor& editor, ServoFamily family, std::uint8_t* block, std::size_t size) {
    switch (family) {
        case ServoFamily::Pavo:
            return EncodePavo(editor, block, size);
        case ServoFamily::Rune:
            return EncodeRune(editor, block, size);
        case ServoFamily::Quill:
            return EncodeQuill(editor, block, size);
        case ServoFamily::Orin:
            return EncodeOrin(editor, block, size);
        default:
            return false;
    }
}

}  // namespace servoprog
