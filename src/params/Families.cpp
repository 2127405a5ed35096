#include "params/Families.h"

#include "link/CardCommands.h"
#include "params/Editor.h"
#include "params/ParamCodecs.h"

namespace servoprog {

namespace {

bool encodePavo(Editor& e, std::uint8_t* b, std::size_t n) {
    return EncodePavo(e, b, n);
}
bool encodeQuill(Editor& e, std::uint8_t* b, std::size_t n) {
    return EncodeQuill(e, b, n);
}
bool encodeRune(Editor& e, std::uint8_t* b, std::size_t n) {
    return EncodeRune(e, b, n);
}

// clang-format off
constexpr FamilyFacts kFamilies[] = {
    // family, probe id, legacy only, query id, query needs 1,
    // identity block, block, written, with limits, Orin frame, high-level written,
    // name at, day at, checks date, slow poll, limit edits by version,
    // decode, encode, codec size, file size, file mark, page,
    // independent travel, FUTABA SR interlock
    {ServoFamily::Pavo, 0x03, false, 0x03, true,
     {}, {0, 95}, 95, 0, false, 95,
     64, 48, true, false, false,
     DecodePavo, encodePavo, kPavoBlockSize, 95, FamilyFacts::FileMark::RefuseMark, kPageOne,
     false, true},
    {ServoFamily::Quill, 0x33, false, 0x33, true,
     {}, {0, 43}, 24, 28, false, 24,
     34, 31, true, true, true,
     DecodeQuill, encodeQuill, kQuillBlockSize, 95, FamilyFacts::FileMark::Mark, kPageOne,
     true, true},
    {ServoFamily::Rune, 0x04, false, 0x04, false,
     {}, {0, 95}, 95, 0, false, 95,
     64, 48, false, false, false,
     DecodeRune, encodeRune, kRuneBlockSize, 95, FamilyFacts::FileMark::None, kPageFour,
     false, true},
    {ServoFamily::Orin, 0xA5, true, 0x00, false,
     {card::kOrinIdentity, 13}, {card::kOrinParams, 22}, kOrinWriteFrameSize, 0, true, kOrinWriteFrameSize,
     0, -1, false, false, false,
     DecodeOrin, EncodeOrin, kOrinBlockSize, 22, FamilyFacts::FileMark::None, kPageOne,
     false, false},
    {ServoFamily::Vexo, 0x00, false, 0x02, true,
     {}, {0, 95}, 95, 0, false, 95,
     -1, -1, false, false, false,
     nullptr, nullptr, 0, 95, FamilyFacts::FileMark::None, 0,
     false, true},
};
// clang-format on

}  // namespace

const FamilyFacts* familyFacts(ServoFamily family) {
    for (const FamilyFacts& f : kFamilies)
        if (f.family == family) return &f;
    return nullptr;
}

const FamilyFacts* familyOfProbeAnswer(const Report& answer, bool afterLegacyProbe) {
    // @5 identity, @7 1 in every standard answer; the first matching row wins.
    for (const FamilyFacts& f : kFamilies) {
        if (f.probeIdentity == 0 || answer[5] != f.probeIdentity) continue;
        if (f.legacyOnly ? afterLegacyProbe : answer[7] == 1) return &f;
    }
    return nullptr;
}

const FamilyFacts* familyOfIdentityQuery(const std::uint8_t* answer) {
    // @0 identity, @1..3 version bytes (@2 must be 1 for some families).
    for (const FamilyFacts& f : kFamilies) {
        if (f.queryIdentity == 0 || answer[0] != f.queryIdentity) continue;
        if (!f.queryNeedsVersionOne || answer[2] == 1) return &f;
    }
    return nullptr;
}

int pageOf(ServoFamily family) {
    const FamilyFacts* f = familyFacts(family);
    return f && f->page ? f->page : kPageOne;
}

bool independentTravel(ServoFamily family) {
    const FamilyFacts* f = familyFacts(family);
    return f && f->independentTravel;
}

bool futabaSrInterlock(ServoFamily family) {
    const FamilyFacts* f = familyFacts(family);
    return !f || f->futabaSrInterlock;
}

bool answersStandardProbe(ServoFamily family) {
    const FamilyFacts* f = familyFacts(family);
    return f && f->probeIdentity != 0 && !f->legacyOnly;
}

}  // namespace servoprog
