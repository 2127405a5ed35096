/*
 * Looks up a family's facts with familyFacts and runs its block size, decoder or encoder,
 * answering 0 or false when the family has no facts or no codec function.
 */
#include "params/ParamCodecs.h"

#include "params/Editor.h"
#include "params/Families.h"

namespace servoprog {

std::size_t codecBlockSize(ServoFamily family) {
    const FamilyFacts* f = familyFacts(family);
    return f ? f->codecSize : 0;
}

bool decodeForFamily(Editor& editor, ServoFamily family, const std::uint8_t* block, std::size_t size) {
    const FamilyFacts* f = familyFacts(family);
    // A refused decode returns before valuesFromElsewhere, so the editor is not marked.
    if (!f || !f->decode || !f->decode(editor, block, size)) return false;
    editor.valuesFromElsewhere();  // a file's or a keyword's block: no servo's
    return true;
}

bool encodeForFamily(Editor& editor, ServoFamily family, std::uint8_t* block, std::size_t size) {
    const FamilyFacts* f = familyFacts(family);
    return f && f->encode && f->encode(editor, block, size);
}

}  // namespace servoprog
