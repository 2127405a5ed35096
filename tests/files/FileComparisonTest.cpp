// Comparing a parameter file with the editor: Open's checks for the servo in the card, the
// settings that differ, and nothing loaded.

#include <gtest/gtest.h>

#include <functional>

#include "FileTestSupport.h"
#include "files/FileComparison.h"
#include "params/ParamCodecs.h"
#include "sim/SimServos.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using servoprog::testing::Bytes;
using servoprog::testing::ProgramFixture;

namespace {

// Each test starts a program without a card and sets the family directly in its state, so the
// comparison only sees the editor and the state's block.
class FileComparisonTest : public ProgramFixture {
  protected:
    // A program without a card whose editor shows `family`'s default block.
    void startWith(ServoFamily family) {
        start("none,adapter=stm32");
        program->state.CurrentFamily = family;
        // The Quill's temperature and current edits are enabled so that its OTP limit takes part
        // in the comparison, as the Quill case at 172 needs.
        if (family == ServoFamily::Quill) {  // a Quill with limits, as its poll would enable them
            program->editor.cxSpinEditTemp.setEnabled(true);
            program->editor.cxSpinEditCurr.setEnabled(true);
        }
        const auto block = sim::FamilyServo::defaultBlock(family, sim::defaultIdentity(family));
        // A family whose codec block size is 0 gets no decode, so its editor stays as start left
        // it; the Vexo and None cases rely on this.
        if (codecBlockSize(family) != 0) {
            ASSERT_TRUE(decodeForFamily(program->editor, family, block.data(), block.size()));
        }
        // The block is filled with 0xEE so that a comparison that copied file bytes into it would
        // show at 186 and 187.
        program->state.ParamBlock.fill(0xEE);
        // Startup logging is cleared so that the checks at 188 and 217 see only the comparison's
        // own lines.
        logged.clear();
    }
    // A file of the family as Save writes it, from the editor with `edit` made and undone.
    Bytes fileWith(const std::function<void(Editor&)>& edit) {
        // The edit is made, encoded into a fresh default block, then undone by decoding another
        // fresh default block; the check at 140 confirms that the editor shows what it did before.
        Editor& e = program->editor;
        const ServoFamily family = program->state.CurrentFamily;
        const std::string before = shownText();
        edit(e);
        auto block = sim::FamilyServo::defaultBlock(family, sim::defaultIdentity(family));
        EXPECT_TRUE(encodeForFamily(e, family, block.data(), block.size()));
        // A Quill file carries the same two mark bytes at 93 and 94 that the refusal case at 212
        // writes into a Pavo-sized file.
        if (family == ServoFamily::Quill) block[93] = 0x56, block[94] = 0x33;
        const auto fresh = sim::FamilyServo::defaultBlock(family, sim::defaultIdentity(family));
        EXPECT_TRUE(decodeForFamily(e, family, fresh.data(), fresh.size()));  // the editor as it was
        EXPECT_EQ(shownText(), before);
        // Only the first parameterFileSize(family) bytes are kept, the length of a parameter file
        // for that family.
        return Bytes(block.begin(), block.begin() + static_cast<long>(parameterFileSize(family)));
    }
    // Joins every shown setting as key=value; into one string, so two editor states compare equal
    // only when every shown setting matches.
    std::string shownText() {
        std::string out;
        for (const auto& s : shownSettings(program->editor, program->state.CurrentFamily))
            out += s.key + "=" + s.value + ";";
        return out;
    }
    FileComparison compare(const Bytes& file) {
        return compareWithFileContent(file.data(), file.size(), program->state, program->editor);
    }
    static std::vector<std::string> lines(const FileComparison& c) {
        std::vector<std::string> out;
        // Each change becomes one line of the form "label: editor value -> file value", as in the
        // expected lines below.
        for (const auto& change : c.changes) out.push_back(changeLine(change));
        return out;
    }
};

// Each case edits a copy of the default block and expects one line per edited setting. The empty
// Pavo edit expects no lines, since the file then equals the editor.
TEST_F(FileComparisonTest, TheSettingsThatDifferAreListedAndNothingIsLoaded) {
    struct Case {
        ServoFamily family;
        std::function<void(Editor&)> edit;
        std::vector<std::string> lines;  // editor -> file
    } cases[] = {
        {ServoFamily::Pavo,
         [](Editor& e) {
             e.vgtrckbrNeutral.setValue(-7);
             e.vgtrckbrDamping.setValue(250);
         },
         {"Servo Neutral: 0 -> -7", "Damping Factor: 300 -> 250"}},
        {ServoFamily::Pavo, [](Editor&) {}, {}},
        {ServoFamily::Quill, [](Editor& e) { e.cxSpinEditTemp.setValue(70); }, {"OTP: 80 C -> 70 C"}},
        {ServoFamily::Orin, [](Editor& e) { e.vgckNB.setChecked(true); }, {"FUTABA SR: off -> on"}},
        {ServoFamily::Rune, [](Editor& e) { e.ck1.setChecked(true); }, {"Inversion: off -> on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(familyName(c.family));
        startWith(c.family);
        const Bytes file = fileWith(c.edit);
        const std::string editorBefore = shownText();
        const FileComparison result = compare(file);
        // The Done outcome must leave the editor, the block and the log untouched; the checks
        // below confirm each.
        EXPECT_EQ(result.outcome.kind, Outcome::Kind::Done);
        EXPECT_EQ(lines(result), c.lines);
        // Nothing loaded, nothing logged.
        EXPECT_EQ(shownText(), editorBefore);
        // Both the first and the last byte of the block are still the fill byte, so no file bytes
        // were copied in.
        EXPECT_EQ(program->state.ParamBlock[0], 0xEE);
        EXPECT_EQ(program->state.ParamBlock[94], 0xEE);
        EXPECT_TRUE(logged.empty());
    }
}

// A wrong size for the family or a wrong mark is refused as an incorrect parameter file. A Vexo or
// no servo at all is refused as nothing to compare, whatever the file holds.
TEST_F(FileComparisonTest, FilesOpenWouldRefuseAreRefusedWithItsReason) {
    struct Case {
        const char* what;
        ServoFamily family;
        std::size_t size;
        bool mark;
        const char* message;
    } cases[] = {
        {"a 95-byte file for an Orin", ServoFamily::Orin, 95, false, text::kIncorrectParameterFile},
        {"a 22-byte file for a Pavo", ServoFamily::Pavo, 22, false, text::kIncorrectParameterFile},
        {"a 96-byte file", ServoFamily::Rune, 96, false, text::kIncorrectParameterFile},
        {"a Quill's file for a Pavo", ServoFamily::Pavo, 95, true, text::kIncorrectParameterFile},
        {"a file without the mark for a Quill", ServoFamily::Quill, 95, false, text::kIncorrectParameterFile},
        {"a Vexo", ServoFamily::Vexo, 95, false, text::kNothingToCompare},
        {"no servo", ServoFamily::None, 95, false, text::kNothingToCompare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(c.family);
        // A file of c.size bytes, each 0x20, so that only its size and the optional mark decide
        // the outcome.
        Bytes file(c.size, 0x20);
        if (c.mark) file[93] = 0x56, file[94] = 0x33;
        const FileComparison result = compare(file);
        EXPECT_EQ(result.outcome.kind, Outcome::Kind::Refused);
        EXPECT_EQ(result.outcome.message, c.message);
        EXPECT_TRUE(result.changes.empty());
        EXPECT_TRUE(logged.empty());
        // cannotCompareWithFile looks only at the state: it gives a reason exactly for the Vexo
        // and no-servo cases, and is empty where the refusal comes from the file's contents.
        EXPECT_EQ(cannotCompareWithFile(program->state).empty(), c.message != text::kNothingToCompare);
    }
}

// A file that cannot be read gives Failed with a reason, not Refused; a readable file at 232 takes
// the same path as compare.
TEST_F(FileComparisonTest, AFileThatCannotBeReadFailsWithTheReason) {
    startWith(ServoFamily::Pavo);
    servoprog::testing::ScratchFolder folder;
    const FileComparison missing =
        compareWithFile(folder.file("missing.svo"), program->state, program->editor);
    EXPECT_EQ(missing.outcome.kind, Outcome::Kind::Failed);
    EXPECT_FALSE(missing.outcome.message.empty());

    const std::string path = folder.file("neutral.svo");
    // The file matches the editor except for neutral 3, so exactly one change line is expected.
    servoprog::testing::writeBytes(path, fileWith([](Editor& e) { e.vgtrckbrNeutral.setValue(3); }));
    const FileComparison read = compareWithFile(path, program->state, program->editor);
    EXPECT_TRUE(read.outcome.ok());
    EXPECT_EQ(lines(read), std::vector<std::string>{"Servo Neutral: 0 -> 3"});
}

}  // namespace
