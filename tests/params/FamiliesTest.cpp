// The family table: how a probe answer and the Read button's identity query name a family.

#include <gtest/gtest.h>

#include <string>

#include "params/Families.h"

namespace servoprog {
namespace {

// Builds a report shaped like a probe answer: the report id in byte 0, the answer flag in byte 1,
// the identity in byte 5 and the two version bytes in 6 and 7. Every other byte stays zero.
Report probeAnswer(std::uint8_t identity, std::uint8_t b6, std::uint8_t b7) {
    Report r{};
    r[0] = kReportId;
    r[1] = 1;  // a servo answered
    r[5] = identity;
    r[6] = b6;
    r[7] = b7;
    return r;
}

// Turns a looked-up table entry into its family so cases can compare against ServoFamily; a null
// lookup reads as None.
ServoFamily named(const FamilyFacts* f) {
    return f ? f->family : ServoFamily::None;
}

// Each case gives the identity, bytes 6 and 7, and which probe was sent. Pavo is named only with
// byte 7 = 1. Orin is named only after the legacy probe, with byte 7 of 0 or 1. A Vexo identity
// (0x02) is never named from a probe answer, and an unknown identity is refused even after the
// legacy probe.
TEST(Families, ProbeAnswersNameTheFamilyOnlyWithTheirRightVersionByteOrProbe) {
    struct Case {
        const char* what;
        std::uint8_t identity, b6, b7;
        bool afterLegacyProbe;
        ServoFamily family;
    } cases[] = {
        {"Pavo, standard answer", 0x03, 0x1A, 1, false, ServoFamily::Pavo},
        {"Pavo answering the legacy probe", 0x03, 0x1A, 1, true, ServoFamily::Pavo},
        {"Pavo identity with byte 7 = 2", 0x03, 0x1A, 2, false, ServoFamily::None},
        {"Quill", 0x33, 0x51, 1, false, ServoFamily::Quill},
        {"Rune", 0x04, 0x00, 1, false, ServoFamily::Rune},
        {"Orin after the legacy probe", 0xA5, 1, 0, true, ServoFamily::Orin},
        {"Orin after the standard probe", 0xA5, 1, 0, false, ServoFamily::None},
        {"Orin with byte 7 = 1, legacy", 0xA5, 1, 1, true, ServoFamily::Orin},
        {"Vexo's identity is no probe answer", 0x02, 0x00, 1, false, ServoFamily::None},
        {"unknown identity", 0x77, 0x00, 1, true, ServoFamily::None},
    };
    for (const Case& c : cases) {
        // Labels any failure in this iteration with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(named(familyOfProbeAnswer(probeAnswer(c.identity, c.b6, c.b7), c.afterLegacyProbe)),
                  c.family);
    }
}

// The four bytes are the identity query's answer. Byte 0 picks the family, and byte 2 must be 1
// for Pavo and Vexo, while Rune is accepted with 0x07 there. An Orin identity and the all-zero
// answer both give None.
TEST(Families, IdentityQueryNamesTheFamilyAndTestsByte2WhereTheFamilyNeedsIt) {
    struct Case {
        std::uint8_t answer[4];
        ServoFamily family;
    } cases[] = {
        {{0x03, 0x1A, 0x01, 0x03}, ServoFamily::Pavo},  {{0x03, 0x1A, 0x02, 0x03}, ServoFamily::None},
        {{0x02, 0x00, 0x01, 0x00}, ServoFamily::Vexo},  {{0x02, 0x00, 0x00, 0x00}, ServoFamily::None},
        {{0x33, 0x51, 0x01, 0x03}, ServoFamily::Quill}, {{0x04, 0x00, 0x07, 0x00}, ServoFamily::Rune},
        {{0xA5, 0x01, 0x01, 0x00}, ServoFamily::None},  // only the poll finds an Orin
        {{0x00, 0x00, 0x00, 0x00}, ServoFamily::None},  // a failed query leaves zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer[0]) + " " + std::to_string(c.answer[2]));
        EXPECT_EQ(named(familyOfIdentityQuery(c.answer)), c.family);
    }
}

// Checks each family's table row: the address and length it reads, the bytes it writes with and
// without limits, its file size, its page and whether it answers the standard probe. Quill is the
// one row whose write (24) is shorter than its read (43) and whose writtenWithLimits is nonzero
// (28).
TEST(Families, WhatEachFamilyReadsWritesAndKeeps) {
    struct Case {
        ServoFamily family;
        std::uint16_t address, read, written, writtenWithLimits;
        std::size_t fileSize;
        int page;
        bool standardProbe;
    } cases[] = {
        {ServoFamily::Pavo, 0x0000, 95, 95, 0, 95, kPageOne, true},
        {ServoFamily::Quill, 0x0000, 43, 24, 28, 95, kPageOne, true},
        {ServoFamily::Rune, 0x0000, 95, 95, 0, 95, kPageFour, true},
        {ServoFamily::Orin, 0x55A7, 22, 23, 0, 22, kPageOne, false},
        {ServoFamily::Vexo, 0x0000, 95, 95, 0, 95, kPageOne, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(familyName(c.family)));
        // Dereferenced without a check, because each family listed here has a row; only None gives
        // null, which is checked after the loop.
        const FamilyFacts& f = *familyFacts(c.family);
        EXPECT_EQ(f.block.address, c.address);
        EXPECT_EQ(f.block.length, c.read);
        EXPECT_EQ(f.written, c.written);
        EXPECT_EQ(f.writtenWithLimits, c.writtenWithLimits);
        EXPECT_EQ(f.fileSize, c.fileSize);
        EXPECT_EQ(pageOf(c.family), c.page);
        EXPECT_EQ(answersStandardProbe(c.family), c.standardProbe);
        // A family with an editor decodes and encodes a block of the size it reads.
        EXPECT_EQ(f.decode != nullptr, f.codecSize != 0);
        if (f.decode) {
            EXPECT_EQ(f.codecSize, f.block.length);
        }
    }
    // None has no row, so the lookup returns null for it.
    EXPECT_EQ(familyFacts(ServoFamily::None), nullptr);
}

}  // namespace
}  // namespace servoprog
