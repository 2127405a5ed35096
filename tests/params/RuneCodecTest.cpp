/*
 * Tests the Rune codec, which, going by these tests, changes only three bytes. Byte 18 is the PWM
 * power track bar with a minimum of 2 (255 shows 100.0 %). Bits 0 and 1 of byte 37 hold inversion.
 * Byte 54 is ProPTL in tenths of a second (64 shows 6.4 s). Decode also sets the main window's
 * buttons, enabling one and disabling the default button. Decode fails on a block one byte short.
 */
#include "EditorFixture.h"
#include "params/ParamCodecs.h"

using namespace servoprog;
using servoprog::params_test::Block;
using servoprog::params_test::EditorTest;
using servoprog::params_test::randomBlock;

namespace {

class RuneTest : public EditorTest {
  protected:
    RuneTest() { family(ServoFamily::Rune); }
    void decode(const Block& b) { ASSERT_TRUE(DecodeRune(editor, b.data(), b.size())); }
    Block encode(Block b) {
        EXPECT_TRUE(EncodeRune(editor, b.data(), b.size()));
        return b;
    }
};

TEST_F(RuneTest, InversionSetsBitOneAndFlipsBitZero) {
    Block b(kRuneBlockSize, 0);
    editor.ck1.userClick();
    b = encode(b);
    EXPECT_EQ(b[37], 0x03);
    // Encoding again with the box unchanged still gives 0x03.
    b = encode(b);
    EXPECT_EQ(b[37], 0x03);
    editor.ck1.userClick();
    b = encode(b);
    EXPECT_EQ(b[37], 0x00);
    b[37] = 0xF0;
    editor.ck1.userClick();
    // The upper bits 0xF0 are kept while bits 0 and 1 are set.
    EXPECT_EQ(encode(b)[37], 0xF3);
}

TEST_F(RuneTest, DecodeFillsPageFourAndTheButtons) {
    window.vgcrnrbtnCornerButton5.setEnabled(false);
    Block b(kRuneBlockSize, 0);
    b[18] = 255;
    b[37] = 0x02;
    b[54] = 64;
    decode(b);
    EXPECT_TRUE(editor.ck1.checked());
    EXPECT_EQ(editor.rztr3.position(), 255);
    EXPECT_EQ(editor.lbl13.text(), "PWM Power: 100.0 %");
    EXPECT_EQ(editor.lbl12.text(), "ProPTL: 6.4 s");
    EXPECT_TRUE(upfEnabled());
    EXPECT_FALSE(defaultEnabled());
    b[54] = 0;
    b[18] = 1;  // below the track bar's minimum of 2
    decode(b);
    EXPECT_EQ(editor.lbl12.text(), "ProPTL: 0.0 s");
    // Decode holds byte 1 at the minimum, so encode writes 2.
    EXPECT_EQ(encode(b)[18], 2);
}

TEST_F(RuneTest, RoundTripTouchesOnlyItsThreeBytes) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Block b = randomBlock(kRuneBlockSize, seed);
        // Byte 18 is raised to the minimum, so the unedited round trip can return the block
        // unchanged.
        if (b[18] < 2) b[18] = 2;
        decode(b);
        EXPECT_EQ(encode(b), b) << "seed " << seed;
        editor.ck1.userClick();
        editor.rztr3.setPosition(77);
        editor.rztr2.setPosition(9);
        const Block edited = encode(b);
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (i == 18 || i == 37 || i == 54) continue;
            EXPECT_EQ(edited[i], b[i]) << "seed " << seed << " byte " << i;
        }
        EXPECT_EQ(edited[18], 77);
        EXPECT_EQ(edited[54], 9);
        // The click changes both inversion bits relative to the random block.
        EXPECT_EQ(edited[37] ^ b[37], 0x03);
    }
    Block shortBlock(kRuneBlockSize - 1, 0);
    EXPECT_FALSE(DecodeRune(editor, shortBlock.data(), shortBlock.size()));
}

}  // namespace
