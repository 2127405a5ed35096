/*
 * Tests the Quill codec that moves a parameter block into the shared editor and back. The fixture
 * selects the Quill family first. Its decode asserts success, and its encode patches a copy of the
 * given block and returns it. Most tests decode a base block, set controls, encode and check
 * single bytes. They cover the signed neutral, the signal modes in bytes 18 and 20 with their box
 * locks, the travel sides, the optional limits, the signal-loss bits, clamped sliders, protection,
 * soft start, and a round trip that keeps bytes the codec does not own.
 */
#include "EditorFixture.h"
#include "core/Bytes.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;
using servoprog::params_test::randomBlock;

namespace {

// A plain Quill block as read from the servo: standard signal, travel 120/120, centred.
Block quillBlock() {
    // Tests change single bytes of this base. Bytes 24 and 25 are read only when the limit edits
    // are enabled: 80 shows as 80 and 60 shows as 6.0.
    Block b(kQuillBlockSize, 0);
    b[0] = 10;
    b[1] = 40;
    b[2] = 20;
    b[6] = 200;
    b[7] = 30;
    b[8] = b[9] = 120;
    b[10] = 2;
    b[12] = 153;
    b[15] = 19;
    b[24] = 80;
    b[25] = 60;
    return b;
}

class QuillTest : public EditorTest {
  protected:
    QuillTest() { family(ServoFamily::Quill); }
    void decode(const Block& b) { ASSERT_TRUE(DecodeQuill(editor, b.data(), b.size())); }
    // The block is taken by value, so the caller's block stays as it was.
    Block encode(Block b) {
        EXPECT_TRUE(EncodeQuill(editor, b.data(), b.size()));
        return b;
    }
};

TEST_F(QuillTest, NeutralIsSignedLittleEndian) {
    decode(quillBlock());
    struct Case {
        int neutral;
        std::uint8_t lo, hi;
    } cases[] = {{-5, 0xFB, 0xFF}, {7, 0x07, 0x00}, {-25, 0xE7, 0xFF}, {25, 0x19, 0x00}};
    for (const auto& c : cases) {
        editor.vgtrckbrNeutral.setValue(c.neutral);
        const Block out = encode(quillBlock());
        EXPECT_EQ(out[22], c.lo) << c.neutral;
        EXPECT_EQ(out[23], c.hi) << c.neutral;
    }
    Block b = quillBlock();
    b[22] = 0xE7;
    b[23] = 0xFF;
    decode(b);
    EXPECT_EQ(editor.rztrNeutral.position(), -25);
    b[22] = 0x00;
    b[23] = 0x80;  // -32768
    decode(b);
    // After the -32768 decode, the neutral control still reads -25.
    EXPECT_EQ(editor.vgtrckbrNeutral.value(), -25);
}

TEST_F(QuillTest, SignalModesEncode) {
    decode(quillBlock());
    struct Case {
        // A member pointer to the box to check; nullptr stands for the standard signal with no box
        // checked.
        CheckBox Editor::*box;
        std::uint8_t flagBits;  // bits 7 and 4 of byte 20
        std::uint8_t code;      // byte 18 (0x55: left as it was)
    } cases[] = {
        {&Editor::vgckSSR, 0x80, 0xDC},
        {&Editor::vgckUR, 0x80, 0x8F},
        {&Editor::vgckNB, 0x10, 0x55},
        {nullptr, 0x00, 0x55},
    };
    for (const auto& c : cases) {
        // All three boxes are cleared first, so only the case's box is checked.
        for (CheckBox* box : {&editor.vgckNB, &editor.vgckSSR, &editor.vgckUR}) box->setChecked(false);
        if (c.box) (editor.*c.box).setChecked(true);
        Block b = quillBlock();
        b[18] = 0x55;
        b[20] = 0x90;  // both bits set before: the encoder decides each
        const Block out = encode(b);
        EXPECT_EQ(out[20] & 0x90, c.flagBits);
        // SANWA SR writes 0xDC and FUTABA UR writes 0x8F to byte 18, while FUTABA SR and standard
        // leave the 0x55 in place.
        EXPECT_EQ(out[18], c.code);
    }
}

TEST_F(QuillTest, SignalModeDecodeReplacesThePreviousModeAndSetsTheLocks) {
    struct Case {
        const char* what;
        std::uint8_t flags, code;
        bool nb, ssr, ur;
    } cases[] = {
        {"FUTABA SR", 0x10, 0x00, true, false, false},
        {"FUTABA SR wins over a code", 0x90, 0xDC, true, false, false},
        {"SANWA SR", 0x80, 0xDC, false, true, false},
        {"FUTABA UR", 0x80, 0x8F, false, false, true},
        {"unknown code", 0x80, 0x50, false, false, false},
        {"standard", 0x00, 0xDC, false, false, false},
    };
    // Each case is decoded after each of these flag and code pairs: SANWA SR, FUTABA SR, FUTABA UR
    // and standard. This checks that a decode replaces the earlier mode rather than adding to it.
    const std::uint8_t previous[][2] = {{0x80, 0xDC}, {0x10, 0}, {0x80, 0x8F}, {0x00, 0}};
    for (const auto& c : cases) {
        for (const auto& p : previous) {
            SCOPED_TRACE(std::string(c.what) + " after flags " + std::to_string(p[0]) + "/" +
                         std::to_string(p[1]));
            Block b = quillBlock();
            b[20] = p[0];
            b[18] = p[1];
            decode(b);
            b[20] = c.flags;
            b[18] = c.code;
            decode(b);
            EXPECT_EQ(editor.vgckNB.checked(), c.nb);
            EXPECT_EQ(editor.vgckSSR.checked(), c.ssr);
            EXPECT_EQ(editor.vgckUR.checked(), c.ur);
            const bool standard = !c.nb && !c.ssr && !c.ur;
            // With a mode set, only that mode's box stays enabled. With none set, all three are
            // enabled.
            EXPECT_EQ(editor.vgckNB.enabled(), standard || c.nb);
            EXPECT_EQ(editor.vgckSSR.enabled(), standard || c.ssr);
            EXPECT_EQ(editor.vgckUR.enabled(), standard || c.ur);
            // The travel angle stays at the base block's 120 whatever the mode.
            EXPECT_EQ(editor.vgtrckbrAngle.value(), 120);
        }
    }
    // A short-pulse bit with an unknown code decodes as standard; the next encode clears it.
    Block b = quillBlock();
    b[20] = 0x80;
    b[18] = 0x50;
    decode(b);
    const Block out = encode(b);
    EXPECT_EQ(out[20] & 0x80, 0);
    EXPECT_EQ(out[18], 0x50);
}

TEST_F(QuillTest, TravelSidesAreIndependent) {
    Block b = quillBlock();
    // Byte 9 feeds the left side (rztrAngle) and byte 8 feeds the right side (vgtrckbrTrackBar2).
    b[9] = 120;
    b[8] = 80;
    decode(b);
    EXPECT_EQ(editor.rztrAngle.position(), 120);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 80);
    EXPECT_EQ(editor.lbl2.text(), "Travel Range L: 120");
    EXPECT_EQ(editor.lbl11.text(), "Travel Range R: 80");
    Block out = encode(b);
    EXPECT_EQ(out[9], 120);
    EXPECT_EQ(out[8], 80);
    editor.vgtrckbrTrackBar2.setValue(200);
    out = encode(b);
    EXPECT_EQ(out[9], 120);
    EXPECT_EQ(out[8], 200);
    b[9] = 5;  // below the range
    decode(b);
    // Byte 5 is below the range and comes back as 10 after a decode and encode.
    EXPECT_EQ(encode(b)[9], 10);
}

TEST_F(QuillTest, TemperatureAndCurrentLimits) {
    decode(quillBlock());
    Block out = encode(quillBlock());
    // With the limit edits disabled, encode writes the edits' own values in place of the block's
    // 80 and 60.
    EXPECT_EQ(out[24], 50);  // no limits on this servo
    EXPECT_EQ(out[25], 77);
    EXPECT_EQ(editor.cxSpinEditTemp.value(), 50);  // not decoded either

    editor.cxSpinEditTemp.setEnabled(true);
    editor.cxSpinEditCurr.setEnabled(true);
    decode(quillBlock());
    EXPECT_EQ(editor.cxSpinEditTemp.value(), 80);
    EXPECT_DOUBLE_EQ(editor.cxSpinEditCurr.value(), 6.0);
    editor.cxSpinEditTemp.setValue(85);
    editor.cxSpinEditCurr.setValue(7.5);
    out = encode(quillBlock());
    EXPECT_EQ(out[24], 85);
    // The current is kept in tenths of an amp: 7.5 A is 75 and byte 60 shows as 6.0 A.
    EXPECT_EQ(out[25], 75);
}

TEST_F(QuillTest, SignalLossBits) {
    decode(quillBlock());
    struct Case {
        int entry;
        std::uint8_t bits;
    } cases[] = {{0, 0x00}, {1, 0x40}, {2, 0x48}};
    for (const auto& c : cases) {
        editor.vghdcmbtxtbxHudComboTextBox1.select(c.entry);
        // The byte starts both empty and full, so encode has to both set and clear 0x48 while
        // leaving 0x26.
        for (std::uint8_t before : {0x00, 0xFF}) {
            Block b = quillBlock();
            b[20] = before;
            editor.vgckNB.setChecked(false);
            const Block out = encode(b);
            EXPECT_EQ(out[20] & 0x48, c.bits);
            EXPECT_EQ(out[20] & 0x26, before & 0x26);  // bits 1, 2, 5 unchanged
        }
        Block b = quillBlock();
        b[20] = c.bits;
        // Decoding the encoded bits selects the same entry again.
        decode(b);
        EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.itemIndex(), c.entry);
    }
}

TEST_F(QuillTest, PowerTuningClampsToTheSliders) {
    Block b = quillBlock();
    // Both bytes are below the slider minimums of 1 and 6. Decode holds them at those minimums,
    // and encode writes the held values back.
    b[7] = 0;
    b[0] = 3;
    decode(b);
    EXPECT_EQ(power.tb_min.value(), 1);
    EXPECT_EQ(power.tb_samp.value(), 6);
    const Block out = encode(b);
    EXPECT_EQ(out[7], 1);
    EXPECT_EQ(out[0], 6);
}

TEST_F(QuillTest, ProtectionIsAlwaysOnAndTheBoxLocked) {
    Block b = quillBlock();
    b[12] = 154;
    b[15] = 7;  // a byte the time rule alone would give back one lower
    b[17] = 19;
    decode(b);
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(editor.vgchckbxCheckBox5.checked());
    EXPECT_FALSE(editor.vgchckbxCheckBox5.enabled());
    for (auto* e : editor.protectionEdits()) EXPECT_TRUE(e->enabled()) << e->name();
    // The level 3 time is byte 17 times 0.077 s.
    EXPECT_DOUBLE_EQ(editor.edtL3Time.value(), 19 * 0.077);
    Block out = encode(b);
    EXPECT_EQ(out[12], 154);
    EXPECT_EQ(out[15], 7);  // unedited: the byte it was decoded from
    EXPECT_EQ(out[17], 19);
    editor.edtL2Time.setValue(1.5);
    // 1.5 s typed for level 2 encodes as byte 19 at place 16.
    EXPECT_EQ(encode(b)[16], 19);
    editor.edtL2Time.setValue(25);  // above the maximum of 18 s
    EXPECT_EQ(editor.edtL2Time.value(), 18);
}

TEST_F(QuillTest, SoftStartLevelAndLayout) {
    struct Case {
        std::uint8_t byte10;
        int entry;
        std::uint8_t out;
    } cases[] = {{1, 0, 1}, {10, 9, 10}, {11, 10, 255}, {200, 10, 255}, {0, -1, 0}};
    for (const auto& c : cases) {
        Block b = quillBlock();
        b[10] = c.byte10;
        decode(b);
        EXPECT_EQ(editor.vghdcmbtxtbxSoftst.itemIndex(), c.entry);
        EXPECT_EQ(encode(b)[10], c.out);
    }
    // After a decode, soft start is checked with its box locked, the level list and FUTABA UR box
    // show, and damping and PWM get minimums of 1 and 25.
    EXPECT_TRUE(editor.vgchckbxCheckBox1.checked());
    EXPECT_TRUE(editor.ckSoftStart.checked());
    EXPECT_FALSE(editor.vgchckbxCheckBox1.enabled());
    EXPECT_TRUE(editor.vghdcmbtxtbxSoftst.visible());
    EXPECT_TRUE(editor.vgckUR.visible());
    EXPECT_EQ(editor.rztrDamping.min(), 1);
    EXPECT_EQ(editor.vgtrckbrPWM.min(), 25);
}

TEST_F(QuillTest, AnOrinDecodeBeforeLeavesTheAppendedNeutralEntry) {
    family(ServoFamily::Orin);
    Block o(kOrinBlockSize, 0);
    ASSERT_TRUE(DecodeOrin(editor, o.data(), o.size()));
    // The Orin decode leaves the signal-loss list with two entries.
    ASSERT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.count(), 2);
    family(ServoFamily::Quill);
    Block b = quillBlock();
    b[20] = 0x48;
    // 0x48 in byte 20 selects the third entry, which appears after the Quill decode, and the SANWA
    // box shows again.
    decode(b);
    EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.items(),
              (std::vector<std::string>{"  Release", "  Keep Position", "Go Neutral Position"}));
    EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.itemIndex(), 2);
    EXPECT_TRUE(editor.vgckSSR.visible());
}

TEST_F(QuillTest, RoundTripKeepsUnownedBytes) {
    // Bytes the Quill codec does not own; a decode and encode must leave each one as it was.
    const std::vector<int> unowned = {3,  4,  5,  11, 19, 21, 26, 27, 28, 29, 30, 31,
                                      32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
    // Both ways of the limit edits are tried, so bytes 24 and 25 are checked as owned bytes when
    // enabled and as unowned when disabled.
    for (bool limits : {false, true}) {
        editor.cxSpinEditTemp.setEnabled(limits);
        editor.cxSpinEditCurr.setEnabled(limits);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            // A parameter file: the 43 bytes of the servo and the rest of the 95.
            const Block b = randomBlock(95, seed);
            decode(b);
            const Block once = encode(b);
            for (int i : unowned) EXPECT_EQ(once[i], b[i]) << "seed " << seed << " byte " << i;
            // Bytes 43..94 lie beyond the servo's block and must stay untouched.
            for (int i = 43; i < 95; ++i) EXPECT_EQ(once[i], b[i]) << "seed " << seed << " byte " << i;
            EXPECT_EQ(once[20] & 0x26, b[20] & 0x26);
            // Byte 18 is compared only when bit 7 is clear in the encoded byte 20; with bit 7 set,
            // encode may write a mode code there.
            if (!testBit(once[20], 7)) {
                EXPECT_EQ(once[18], b[18]);
            }
            // A second trip changes nothing more; unedited times keep their bytes.
            decode(once);
            // Encoding what was just decoded from the first result gives that result unchanged.
            EXPECT_EQ(encode(once), once) << "seed " << seed;
        }
    }
}

}  // namespace
