#include "params/ParamCodecs.h"

#include "params/Families.h"

namespace servoprog {

std::size_t codecBlockSize(ServoFamily family) {
    const FamilyFacts* f = familyFacts(family);
    return f ? f->codecSize : 0;
}

bool decodeForFamily(Editor& editor, ServoFamily family, const std::uint8_t* block, std::size_t size) {
    const FamilyFacts* f = familyFacts(family);
    return f && f->decode && f->decode(editor, block, size);
}

bool encodeForFamily(Editor& editor, ServoFamily family, std::uint8_t* block, std::size_t size) {
    const FamilyFacts* f = familyFacts(family);
    return f && f->encode && f->encode(editor, block, size);
}

}  // namespace servoprog
