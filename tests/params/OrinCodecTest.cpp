/*
 * Tests the Orin parameter codec through the editor fixture. Each test builds a block, decodes it
 * into the editor's controls, optionally changes controls as a user would, then encodes into a
 * copy of the block. Because encoding writes into the block it is given, bytes the codec does not
 * own keep their input values, which the round-trip test checks. The write-frame builder is tested
 * on its own buffers. One test decodes a Pavo block first, to check that controls it disabled are
 * enabled again by an Orin decode.
 */
#include "EditorFixture.h"
#include "core/Bytes.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;
using servoprog::params_test::randomBlock;

namespace {

// A plain Orin block: centred, travel 200, soft start on, release on signal loss.
Block orinBlock() {
    // Zero-filled block of the Orin size, so byte 20, which holds the flags, starts with every
    // flag clear.
    Block b(kOrinBlockSize, 0);
    b[0] = 20;
    b[1] = 50;
    b[2] = 30;
    // Bytes 4 and 5 hold neutral: 240 decodes as position 0, and 47 (0x2F) is the partner byte the
    // encoder writes for 0xF0.
    b[4] = 240;
    b[5] = 47;
    b[6] = 180;
    b[7] = 12;
    // Both travel bytes hold 200.
    b[8] = b[9] = 200;
    // 5 lies in the 0 to 10 range that decodes as soft start on.
    b[10] = 5;
    return b;
}

// Selects the Orin family before each test. decode asserts that the decoder accepts the block;
// encode works on a copy and returns it, so the caller's block stays unchanged.
class OrinTest : public EditorTest {
  protected:
    OrinTest() { family(ServoFamily::Orin); }
    void decode(const Block& b) { ASSERT_TRUE(DecodeOrin(editor, b.data(), b.size())); }
    Block encode(Block b) {
        EXPECT_TRUE(EncodeOrin(editor, b.data(), b.size()));
        return b;
    }
};

// Byte 4 holds neutral as an offset from 0xF0 (240): 0xE2 = 226 gives -14, and 0xFE gives 14.
// Out-of-range bytes clamp to -14..14, so 0x00 (-240) becomes 0xE2. Byte 5 is written as byte 4
// minus 0xC1: 0xF0 gives 0x2F, 0xE2 gives 0x21 and 0xF3 gives 0x32.
TEST_F(OrinTest, NeutralTwoBytes) {
    struct Case {
        std::uint8_t byte4;
        int neutral;
        std::uint8_t out4, out5;
    } cases[] = {
        {0xF0, 0, 0xF0, 0x2F},  {0xE2, -14, 0xE2, 0x21},
        {0xFE, 14, 0xFE, 0x3D}, {0x00, -14, 0xE2, 0x21},  // -240 clamps to the range
        {0xFF, 14, 0xFE, 0x3D},                           // 15 clamps too
        {0xF3, 3, 0xF3, 0x32},
    };
    for (const auto& c : cases) {
        Block b = orinBlock();
        b[4] = c.byte4;
        decode(b);
        EXPECT_EQ(editor.rztrNeutral.position(), c.neutral) << int(c.byte4);
        const Block out = encode(b);
        EXPECT_EQ(out[4], c.out4);
        EXPECT_EQ(out[5], c.out5);
    }
}

// A byte 10 of 10 or less decodes as soft start on and encodes as 10; anything above 10 is off and
// encodes as 255. Both soft-start boxes follow the byte, while the soft-start edit and its label
// stay hidden.
TEST_F(OrinTest, SoftStartIsOnOrOff) {
    struct Case {
        std::uint8_t byte10;
        bool on;
        std::uint8_t out;
    } cases[] = {{3, true, 10}, {10, true, 10}, {0, true, 10}, {11, false, 255}, {255, false, 255}};
    for (const auto& c : cases) {
        Block b = orinBlock();
        b[10] = c.byte10;
        decode(b);
        EXPECT_EQ(editor.ckSoftStart.checked(), c.on);
        EXPECT_EQ(editor.vgchckbxCheckBox1.checked(), c.on);
        EXPECT_EQ(encode(b)[10], c.out);
    }
    EXPECT_FALSE(editor.vghdcmbtxtbxSoftst.visible());
    EXPECT_FALSE(editor.vglblLabel1SoftStart.visible());
    // The loop's last case left soft start off; this click turns it on, so a fresh block encodes
    // 10.
    editor.vgchckbxCheckBox1.userClick();  // the user can turn it on
    EXPECT_EQ(encode(orinBlock())[10], 10);
}

// Bit 0x20 of byte 20 means Keep Position. Selecting Release on a block holding 0xFF clears only
// that bit, giving 0xDF.
TEST_F(OrinTest, TwoSignalLossChoices) {
    decode(orinBlock());
    EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.items(),
              (std::vector<std::string>{"  Release", "  Keep Position"}));
    editor.vghdcmbtxtbxHudComboTextBox1.select(1);
    Block out = encode(orinBlock());
    EXPECT_EQ(out[20], 0x20);
    Block b = orinBlock();
    b[20] = 0xFF;
    decode(b);
    EXPECT_EQ(editor.vghdcmbtxtbxHudComboTextBox1.itemIndex(), 1);
    editor.vghdcmbtxtbxHudComboTextBox1.select(0);
    out = encode(b);
    EXPECT_EQ(out[20], 0xDF);
}

// Byte 20 = 0x11 checks both Futaba SR boxes and the inversion box, and travel keeps its byte
// value of 200. The clicks change vgckNB and vgchckbxCheckBox2, but ckNB changes only when the
// encoder copies it, so after encoding both bits are clear and the byte becomes 0.
TEST_F(OrinTest, FutabaSrAndInversionFlagsAndTheHolderCopy) {
    Block b = orinBlock();
    b[20] = 0x11;
    decode(b);
    EXPECT_TRUE(editor.vgckNB.checked());
    EXPECT_TRUE(editor.ckNB.checked());
    EXPECT_TRUE(editor.vgchckbxCheckBox2.checked());
    EXPECT_EQ(editor.rztrAngle.position(), 200);  // no rescaling for this family
    editor.vgckNB.userClick();
    editor.vgchckbxCheckBox2.userClick();
    EXPECT_TRUE(editor.ckNB.checked());  // the holder is copied only by the encoder
    const Block out = encode(b);
    EXPECT_FALSE(editor.ckNB.checked());
    EXPECT_EQ(out[20], 0x00);
}

// The frame is 0xA9, then block bytes 0 to 20 moved one place up, then their 8-bit sum in byte 22;
// block byte 21 is overwritten. All ones sum to 21 = 0x15. All 0xFF sum to 21 x 255 = 0x14EB,
// keeping 0xEB. Bytes 0..20 sum to 210. A 22-byte buffer is refused.
TEST_F(OrinTest, WriteFrame) {
    Block ones(kOrinWriteFrameSize, 0x01);
    ones[21] = 0x77;  // block byte 21 is never sent
    ASSERT_TRUE(BuildOrinWriteFrame(ones.data(), ones.size()));
    Block expected(kOrinWriteFrameSize, 0x01);
    expected[0] = 0xA9;
    expected[22] = 0x15;
    EXPECT_EQ(ones, expected);

    Block ff(kOrinWriteFrameSize, 0xFF);
    ASSERT_TRUE(BuildOrinWriteFrame(ff.data(), ff.size()));
    EXPECT_EQ(ff[0], 0xA9);
    EXPECT_EQ(ff[21], 0xFF);
    EXPECT_EQ(ff[22], 0xEB);  // 21 x 255 = 0x14EB

    Block counting(kOrinWriteFrameSize);
    for (int i = 0; i < 23; ++i) counting[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(BuildOrinWriteFrame(counting.data(), counting.size()));
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(counting[i + 1], i);
    EXPECT_EQ(counting[22], 210);  // 0 + 1 + ... + 20

    Block shortBuffer(22, 0);
    EXPECT_FALSE(BuildOrinWriteFrame(shortBuffer.data(), shortBuffer.size()));
}

// Bytes 13, 15 and 17 hold times and byte 12 a power. Each of the 256 values is decoded and
// encoded with no edit in between.
TEST_F(OrinTest, ProtectionTimesSurviveUpToTheEditMaximum) {
    for (int t = 0; t < 256; ++t) {
        Block b = orinBlock();
        b[13] = b[15] = b[17] = static_cast<std::uint8_t>(t);
        b[12] = static_cast<std::uint8_t>(t);
        decode(b);
        const Block out = encode(b);
        // Unedited, every time goes back as it was: also 255, which shows as the edits' maximum
        // of 19.6 s (a value set there encodes as 254).
        const int expected = t;
        EXPECT_EQ(out[13], expected) << t;
        EXPECT_EQ(out[15], expected) << t;
        EXPECT_EQ(out[17], expected) << t;
        // The power edits start at 1 %: bytes 0 and 1 come back as 2.
        EXPECT_EQ(out[12], t < 2 ? 2 : t) << t;
    }
    // After an Orin decode every protection edit stays enabled. The overload box is checked but
    // disabled, so the user cannot turn overload protection off.
    for (auto* e : editor.protectionEdits()) EXPECT_TRUE(e->enabled()) << e->name();
    EXPECT_TRUE(editor.ckOLpro.checked());
    EXPECT_TRUE(editor.vgchckbxCheckBox5.checked());
    EXPECT_FALSE(editor.vgchckbxCheckBox5.enabled());
    EXPECT_FALSE(editor.ckOLpro.enabled());
}

// Whatever byte 2 holds, sensitivity shows 5 and encodes as 5. Only a value set on the track bar
// (40 here) reaches the byte.
TEST_F(OrinTest, SensitivityLevelsShowAsTheMinimum) {
    for (int s : {0, 14, 15, 28, 29, 52, 53, 255}) {
        Block b = orinBlock();
        b[2] = static_cast<std::uint8_t>(s);
        decode(b);
        EXPECT_EQ(editor.rztrSensi.position(), 5) << s;
        EXPECT_EQ(encode(b)[2], 5) << s;
    }
    editor.vgtrckbrSensi.setValue(40);
    EXPECT_EQ(encode(orinBlock())[2], 40);
}

// Orin hides the SSR and UR boxes, disables the UPF and Default buttons, and limits travel to at
// least 130 and damping to at most 100. Out-of-range bytes clamp when decoded: travel 100 becomes
// 130 in both bytes 8 and 9, and damping 200 becomes 100 in byte 1.
TEST_F(OrinTest, LayoutAndButtons) {
    decode(orinBlock());
    EXPECT_FALSE(editor.vgckSSR.visible());
    EXPECT_FALSE(editor.vgckUR.visible());
    EXPECT_FALSE(upfEnabled());
    EXPECT_FALSE(defaultEnabled());
    EXPECT_EQ(editor.vgtrckbrAngle.min(), 130);
    EXPECT_EQ(editor.rztrDamping.max(), 100);
    EXPECT_EQ(editor.edtL1Time.max(), 19.6);
    Block b = orinBlock();
    b[9] = 100;  // below the travel range
    b[1] = 200;  // above the damping range
    decode(b);
    EXPECT_EQ(editor.vgtrckbrTrackBar2.value(), 130);
    const Block out = encode(b);
    EXPECT_EQ(out[9], 130);
    EXPECT_EQ(out[8], 130);
    EXPECT_EQ(out[1], 100);
}

// A Pavo block with SANWA SR disables the Futaba box and the soft-start box. Decoding an Orin
// block must enable both again. Clicking them then sets bit 0x10 in byte 20 and turns soft start
// off, so byte 10 becomes 255, while travel stays 200.
TEST_F(OrinTest, AfterAPavoWithSanwaSrTheSoftStartAndFutabaBoxesAreUsable) {
    family(ServoFamily::Pavo);
    Block p(kPavoBlockSize, 0);
    p[4] = 100;
    p[37] = 0x04;  // SANWA SR
    ASSERT_TRUE(DecodePavo(editor, p.data(), p.size()));
    ASSERT_FALSE(editor.vgckNB.enabled());
    ASSERT_FALSE(editor.vgchckbxCheckBox1.enabled());

    family(ServoFamily::Orin);
    decode(orinBlock());
    EXPECT_TRUE(editor.vgckNB.enabled());
    EXPECT_TRUE(editor.vgchckbxCheckBox1.enabled());
    editor.vgckNB.userClick();
    editor.vgchckbxCheckBox1.userClick();
    EXPECT_TRUE(editor.vgckNB.checked());
    EXPECT_FALSE(editor.ckSoftStart.checked());
    const Block out = encode(orinBlock());
    EXPECT_EQ(out[20] & 0x10, 0x10);
    EXPECT_EQ(out[10], 255);
    EXPECT_EQ(out[9], 200);
}

// For 40 seeded random blocks, bytes 3, 11, 18, 19 and 21, and the bits of byte 20 under mask
// 0xCE, pass through unchanged. Decoding and encoding the result a second time must reproduce it
// exactly.
TEST_F(OrinTest, RoundTripKeepsUnownedBytes) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Block b = randomBlock(kOrinBlockSize, seed);
        decode(b);
        const Block once = encode(b);
        for (int i : {3, 11, 18, 19, 21}) EXPECT_EQ(once[i], b[i]) << "seed " << seed << " byte " << i;
        EXPECT_EQ(once[20] & 0xCE, b[20] & 0xCE) << "seed " << seed;
        decode(once);
        EXPECT_EQ(encode(once), once) << "seed " << seed;
    }
}

}  // namespace
