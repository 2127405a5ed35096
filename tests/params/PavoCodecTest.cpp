/*
 * Exercises the Pavo parameter codec: each test builds or alters a raw Pavo block, runs DecodePavo
 * into the editor fixture, checks the controls, then runs EncodePavo and checks the bytes.
 * PavoTest switches the fixture to the Pavo family and wraps both calls: a failed decode stops the
 * test, and encode works on a copy, so the input block stays as it was. Encode writes from
 * whatever the editor holds, so a decode must come first. Several tests decode twice to check that
 * one servo's modes do not carry into the next. Byte 37 holds the flags: bits 0–1 inversion, 2
 * SANWA, 3 FUTABA, 4 soft start, 5–6 signal loss, 7 protection.
 */
#include "EditorFixture.h"
#include "core/Bytes.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;
using servoprog::params_test::randomBlock;

namespace {

// A plain Pavo block: standard signal, travel 100, centred, protection off.
Block pavoBlock() {
    Block b(kPavoBlockSize, 0);
    // Bytes 0–3 are the standard pulse pair that standard mode restores when the minimum is too
    // short.
    writeBe16(&b[0], 0x3BD0);
    writeBe16(&b[2], 0x0BF6);
    b[4] = b[5] = 100;
    b[6] = 128;
    // Soft start level 3, which decodes to combo entry 2 while bit 4 of byte 37 is set.
    b[7] = 3;
    writeBe16(&b[8], 6);
    writeBe16(&b[10], 100);
    b[12] = 50;
    b[18] = 100;
    b[21] = 20;
    // Bytes 8 and 25 both carry SysAmp, and encode writes one value to 8, 25, 27 and 29.
    writeBe16(&b[25], 6);
    b[37] = 0x10;  // soft start on
    return b;
}

class PavoTest : public EditorTest {
  protected:
    PavoTest() { family(ServoFamily::Pavo); }
    // ASSERT makes a refused block end the test before any control is checked.
    void decode(const Block& b) { ASSERT_TRUE(DecodePavo(editor, b.data(), b.size())); }
    Block encode(Block b) {
        EXPECT_TRUE(EncodePavo(editor, b.data(), b.size()));
        return b;
    }
};

TEST_F(PavoTest, ProtectionFutabaSrAndSoftStartOffFromByte37) {
    Block b = pavoBlock();
    // Protection (bit 7) and FUTABA SR (bit 3) are on, and soft start (bit 4) is off.
    b[37] = 0x88;
    b[53] = 154;
    b[54] = 14;
    decode(b);
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(editor.vgchckbxCheckBox5.checked());
    for (auto* e : editor.protectionEdits()) EXPECT_TRUE(e->enabled()) << e->name();
    // Level power is a byte out of 255: 154 / 255 × 100 ≈ 60.39. Time is 0.102 s per unit.
    EXPECT_NEAR(editor.edtL1PWM.value(), 60.39, 0.01);
    EXPECT_DOUBLE_EQ(editor.edtL1Time.value(), 14 * 0.102);
    EXPECT_TRUE(editor.vgckNB.checked());
    EXPECT_TRUE(editor.ckNB.checked());
    EXPECT_EQ(editor.vghdcmbtxtbxSoftst.itemIndex(), 10);

    const Block out = encode(b);
    // FUTABA SR mode writes its own pulse pair, and soft start off writes level 255.
    EXPECT_EQ(Block(out.begin(), out.begin() + 4), (Block{0x19, 0x1F, 0x0A, 0xC4}));
    EXPECT_EQ(out[7], 255);
    EXPECT_EQ(out[37], 0x88);
    EXPECT_EQ(out[53], 154);
    EXPECT_EQ(out[54], 14);
}

TEST_F(PavoTest, SignalModeReplacesWhateverThePreviousServoShowed) {
    struct Case {
        const char* what;
        // Decoding previous then next checks that the second servo's mode replaces the first one's
        // check boxes.
        std::uint8_t previous, next;  // byte 37 of the two blocks
        bool nb, ssr;
        bool nbEnabled, ssrEnabled;
    } cases[] = {
        {"FUTABA then SANWA", 0x08, 0x04, false, true, false, true},
        {"SANWA then FUTABA", 0x04, 0x08, true, false, true, false},
        {"FUTABA then standard", 0x08, 0x00, false, false, true, true},
        {"SANWA then standard", 0x04, 0x00, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Block b = pavoBlock();
        b[37] = c.previous;
        decode(b);
        b[37] = c.next;
        decode(b);
        EXPECT_EQ(editor.vgckNB.checked(), c.nb);
        EXPECT_EQ(editor.ckNB.checked(), c.nb);
        EXPECT_EQ(editor.vgckSSR.checked(), c.ssr);
        EXPECT_EQ(editor.ckSSR.checked(), c.ssr);
        EXPECT_FALSE(editor.vgckUR.checked());
        EXPECT_EQ(editor.vgckNB.enabled(), c.nbEnabled);
        EXPECT_EQ(editor.vgckSSR.enabled(), c.ssrEnabled);
        EXPECT_FALSE(editor.vgckUR.enabled());
        EXPECT_EQ(editor.rztrAngle.position(), 100);  // the rescaling rules are overridden
        EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 100);
    }
}

TEST_F(PavoTest, StandardAfterAQuillWithFutabaUrAndSplitTravel) {
    family(ServoFamily::Quill);
    // Quill keeps left and right travel separately (100 and 80 here), and byte 18 = 143 marks
    // FUTABA UR.
    Block q(kQuillBlockSize, 0);
    q[9] = 100;
    q[8] = 80;
    q[20] = 0x80;
    q[18] = 143;  // FUTABA UR
    ASSERT_TRUE(DecodeQuill(editor, q.data(), q.size()));
    ASSERT_TRUE(editor.vgckUR.checked());

    family(ServoFamily::Pavo);
    decode(pavoBlock());
    EXPECT_FALSE(editor.vgckUR.checked());
    EXPECT_TRUE(editor.vgckNB.enabled());
    EXPECT_TRUE(editor.vgckSSR.enabled());
    EXPECT_FALSE(editor.vgckUR.enabled());
    // The right side follows the left again although the left did not move.
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 100);
    EXPECT_EQ(editor.lbl11.text(), "Travel Range R: 100");
}

TEST_F(PavoTest, StandardModeResetsOnlyAShortMinimumPulse) {
    struct Case {
        // Big-endian minimum pulse. At and below 3001, standard mode puts back the whole standard
        // pair, bytes 0–1 included.
        std::uint8_t minimum[2];
        Block expected;
    } cases[] = {
        {{0x0B, 0xB8}, {0x3B, 0xD0, 0x0B, 0xF6}},  // 3000: 489.8 us
        {{0x0B, 0xB9}, {0x3B, 0xD0, 0x0B, 0xF6}},  // 3001: 489.96 us
        {{0x0B, 0xBA}, {0x12, 0x34, 0x0B, 0xBA}},  // 3002: 490.1 us, stays
    };
    for (const auto& c : cases) {
        Block b = pavoBlock();
        b[0] = 0x12;
        b[1] = 0x34;
        b[2] = c.minimum[0];
        b[3] = c.minimum[1];
        decode(b);
        const Block out = encode(b);
        EXPECT_EQ(Block(out.begin(), out.begin() + 4), c.expected);
    }
    Block b = pavoBlock();
    // SANWA mode writes its own fixed pair whatever the block held.
    b[37] = 0x04;
    decode(b);
    const Block out = encode(b);
    EXPECT_EQ(Block(out.begin(), out.begin() + 4), (Block{0x0B, 0x3E, 0x03, 0x1C}));
}

TEST_F(PavoTest, PowerSetsAreWrittenFromOneValue) {
    decode(pavoBlock());
    // PWM 25 goes to bytes 17–19, and byte 15 gets PWM − 20 = 5. The set-one test gives 200 → 180
    // in the same way.
    editor.vgtrckbrPWM.setValue(25);
    struct Case {
        int minPower;
        Block bytes20to23;
    } cases[] = {
        {3, {11, 3, 1, 1}}, {4, {12, 4, 1, 1}},   {5, {13, 5, 1, 1}},     {8, {16, 8, 4, 1}},
        {9, {17, 9, 5, 1}}, {10, {18, 10, 6, 2}}, {40, {48, 40, 36, 32}}, {250, {2, 250, 246, 242}},
    };
    // For minimum m, bytes 20–23 are m+8, m, m−4, m−8, each raised to at least 1, and m+8 wraps in
    // a byte: 250 + 8 → 2, 8 − 8 → 1.
    for (const auto& c : cases) {
        power.tb_min.setValue(c.minPower);
        const Block out = encode(pavoBlock());
        EXPECT_EQ(Block(out.begin() + 20, out.begin() + 24), c.bytes20to23) << "tb_min " << c.minPower;
        EXPECT_EQ(out[17], 25);
        EXPECT_EQ(out[18], 25);
        EXPECT_EQ(out[19], 25);
        EXPECT_EQ(out[15], 5);
    }
    power.tb_samp.setValue(200);
    editor.vgtrckbrDamping.setValue(600);
    const Block out = encode(pavoBlock());
    for (int at : {8, 25, 27, 29}) EXPECT_EQ(readBe16(&out[at]), 200) << at;
    for (int at : {10, 39, 41, 43}) EXPECT_EQ(readBe16(&out[at]), 600) << at;
}

TEST_F(PavoTest, SysAmpAboveTheSliderIsClampedAndWrittenBack) {
    Block b = pavoBlock();
    // 300 is above the slider's 255. The decode clamps it, and the encode stores 255 as 0x00FF.
    writeBe16(&b[25], 300);
    decode(b);
    EXPECT_EQ(power.tb_samp.value(), 255);
    EXPECT_EQ(power.vglblLabel2.text(), "SysAmp:  255");
    const Block out = encode(b);
    EXPECT_EQ(out[25], 0x00);
    EXPECT_EQ(out[26], 0xFF);
}

TEST_F(PavoTest, SoftStartLevels) {
    struct Case {
        std::uint8_t flags, byte7;
        int entry;
        std::uint8_t outByte7;
        bool outBit4;
    } cases[] = {
        {0x10, 1, 0, 1, true},  {0x10, 10, 9, 10, true},   {0x10, 11, 10, 255, false},
        {0x10, 0, -1, 0, true}, {0x00, 3, 10, 255, false}, {0x00, 255, 10, 255, false},
    };
    // With bit 4 set, level n in 1..10 gives entry n−1. Level 11 or bit 4 clear gives entry 10,
    // written as 255 with bit 4 cleared. Level 0 gives entry −1 and is written back as 0 with bit
    // 4 still set.
    for (const auto& c : cases) {
        Block b = pavoBlock();
        b[37] = c.flags;
        b[7] = c.byte7;
        decode(b);
        EXPECT_EQ(editor.vghdcmbtxtbxSoftst.itemIndex(), c.entry) << int(c.byte7);
        const Block out = encode(b);
        EXPECT_EQ(out[7], c.outByte7);
        EXPECT_EQ(testBit(out[37], 4), c.outBit4);
    }
    EXPECT_TRUE(editor.ckSoftStart.checked());
    EXPECT_TRUE(editor.vgchckbxCheckBox1.checked());
    EXPECT_FALSE(editor.vgchckbxCheckBox1.enabled());
}

TEST_F(PavoTest, SetOneSelectsPwmAndDamping) {
    Block b = pavoBlock();
    // Bit 6 of byte 38 picks the second set: PWM from byte 19 instead of 18, and damping from
    // bytes 39–40 instead of 10–11.
    b[38] = 0x40;
    b[18] = 100;
    b[19] = 200;
    writeBe16(&b[10], 90);
    writeBe16(&b[39], 300);
    decode(b);
    EXPECT_EQ(editor.rztrPWM.position(), 200);
    EXPECT_EQ(editor.rztrDamping.position(), 300);
    const Block out = encode(b);
    EXPECT_EQ(out[17], 200);
    EXPECT_EQ(out[18], 200);
    EXPECT_EQ(out[19], 200);
    // Byte 15 is PWM − 20 here too: 200 → 180. The selected damping of 300 is written to bytes
    // 10–11 as well.
    EXPECT_EQ(out[15], 180);
    EXPECT_EQ(out[38], 0x40);
    EXPECT_EQ(readBe16(&out[10]), 300);
}

TEST_F(PavoTest, ValuesOutsideTheRangesAreClampedAndWrittenBack) {
    Block b = pavoBlock();
    // Neutral is byte − 128, so 100 is −28. It is clamped to −25 and written as 103.
    b[6] = 100;  // neutral -28
    b[12] = 37;  // sensitivity
    b[18] = 3;   // PWM below 25
    writeBe16(&b[10], 20);
    decode(b);
    EXPECT_EQ(editor.rztrNeutral.position(), -25);
    EXPECT_EQ(editor.vgtrckbrSensi.value(), 35);
    EXPECT_EQ(editor.rztrSensi.position(), 35);
    EXPECT_EQ(editor.lbl5.text(), "Sensitivity: 35");
    const Block out = encode(b);
    EXPECT_EQ(out[6], 103);
    EXPECT_EQ(out[12], 35);
    EXPECT_EQ(out[18], 25);
    EXPECT_EQ(readBe16(&out[10]), 50);

    // Reading the same servo again gives the same editor, although the slider stands still.
    decode(b);
    EXPECT_EQ(editor.rztrSensi.position(), 35);
    EXPECT_EQ(encode(b)[12], 35);
}

TEST_F(PavoTest, ProtectionOffKeepsTheStoredLevelsAndTheEdits) {
    Block on = pavoBlock();
    on[37] |= 0x80;
    on[55] = 100;
    decode(on);
    const double level2 = editor.edtL2PWM.value();

    Block off = pavoBlock();
    // With protection off, decode leaves the level edits at their earlier values. Encode copies
    // bytes 53–58 from the block instead of from the edits.
    for (int i = 53; i <= 58; ++i) off[i] = static_cast<std::uint8_t>(200 + i);
    decode(off);
    EXPECT_FALSE(editor.ckOLpro.checked());
    EXPECT_FALSE(editor.vgchckbxCheckBox5.checked());
    EXPECT_FALSE(editor.edtL2PWM.enabled());
    EXPECT_EQ(editor.edtL2PWM.value(), level2);
    const Block out = encode(off);
    EXPECT_EQ(Block(out.begin() + 53, out.begin() + 59), Block(off.begin() + 53, off.begin() + 59));
    EXPECT_FALSE(testBit(out[37], 7));

    // A protection time typed by the user.
    editor.vgchckbxCheckBox5.userClick();
    editor.edtL1Time.setValue(1.5);
    // A typed 1.5 s becomes 1.5 / 0.102 ≈ 14.7, and only the whole part, 14, is written.
    EXPECT_EQ(encode(off)[54], 14);
}

TEST_F(PavoTest, InversionFlipsBitZeroOnlyWhenItChanges) {
    Block b = pavoBlock();
    decode(b);
    editor.vgchckbxCheckBox2.userClick();
    Block out = encode(b);
    // Both low bits of byte 37 follow the inversion box. A re-encode keeps them set, and a second
    // click clears them.
    EXPECT_EQ(out[37] & 0x03, 0x03);
    out = encode(out);
    EXPECT_EQ(out[37] & 0x03, 0x03);
    editor.vgchckbxCheckBox2.userClick();
    out = encode(out);
    EXPECT_EQ(out[37] & 0x03, 0x00);
}

TEST_F(PavoTest, SignalLossBits) {
    struct Case {
        std::uint8_t bits;  // bits 6 and 5 of byte 37
        int entry;
    } cases[] = {{0x00, 0}, {0x20, 0}, {0x40, 1}, {0x60, 2}};
    for (const auto& c : cases) {
        Block b = pavoBlock();
        b[37] |= c.bits;
        decode(b);
        EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.itemIndex(), c.entry);
        // Bit 5 alone (0x20) reads as entry 0 and is written back cleared. Entries 1 and 2 map to
        // 0x40 and 0x60.
        const std::uint8_t expected = c.entry == 0 ? 0x00 : c.entry == 1 ? 0x40 : 0x60;
        EXPECT_EQ(encode(b)[37] & 0x60, expected);
    }
}

TEST_F(PavoTest, ButtonsFollowTheProductionDateAndDefaultStaysOff) {
    // Before any decode the default button is on. Every decode turns it off, while the upf button
    // follows ProducedSinceMay2020.
    EXPECT_TRUE(defaultEnabled());
    state.ProducedSinceMay2020 = false;
    decode(pavoBlock());
    EXPECT_FALSE(upfEnabled());
    EXPECT_FALSE(defaultEnabled());
    state.ProducedSinceMay2020 = true;
    decode(pavoBlock());
    EXPECT_TRUE(upfEnabled());
    EXPECT_FALSE(defaultEnabled());
}

// Decode and an unedited encode leave every byte the editor does not own as it was, and a
// second round trip changes nothing more.
TEST_F(PavoTest, RoundTripKeepsUnownedBytes) {
    // Bytes that neither decode nor encode touch. With 59–94 added, they must come back unchanged
    // from 40 seeded random blocks.
    std::vector<int> unowned = {13, 14, 16, 24, 31, 32, 33, 34, 35, 36, 38, 45, 46, 47, 48, 49, 50, 51, 52};
    for (int i = 59; i < 95; ++i) unowned.push_back(i);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Block b = randomBlock(kPavoBlockSize, seed);
        decode(b);
        const Block once = encode(b);
        for (int i : unowned) EXPECT_EQ(once[i], b[i]) << "seed " << seed << " byte " << i;
        // Bytes 53–58 are only copied through when protection is off. With it on, the edits
        // rewrite them.
        if (!testBit(b[37], 7)) {
            EXPECT_EQ(Block(once.begin() + 53, once.begin() + 59), Block(b.begin() + 53, b.begin() + 59));
        }
        decode(once);
        // The second round trip must be a fixed point: encoding what the editor decoded from an
        // encoded block gives that block again.
        EXPECT_EQ(encode(once), once) << "seed " << seed;
    }
}

TEST_F(PavoTest, ShortBlocksAreRefused) {
    // One byte short of kPavoBlockSize. Both calls must refuse it, leaving both the block and the
    // editor (seen through defaultEnabled) as they were.
    Block b(kPavoBlockSize - 1, 0);
    EXPECT_FALSE(DecodePavo(editor, b.data(), b.size()));
    EXPECT_FALSE(EncodePavo(editor, b.data(), b.size()));
    EXPECT_TRUE(defaultEnabled());  // nothing was touched
    EXPECT_EQ(b, Block(kPavoBlockSize - 1, 0));
}

}  // namespace
