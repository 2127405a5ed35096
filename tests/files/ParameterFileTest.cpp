// "Open" and "Save" of parameter files: the layout by family, the Quill mark, the refusals,
// and that a save never creates, empties or half-writes a file it should not.

#include "files/ParameterFile.h"

#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

constexpr const char* kIncorrect = "Incorrect config file,please check it.";

class ParameterFileTest : public ProgramFixture {
  protected:
    // A program without a card, with `family` as the servo in it and ParamBlock full of 0xEE.
    void startWith(ServoFamily family) {
        start("none,adapter=stm32");
        program->state.CurrentFamily = family;
        program->state.ParamBlock.fill(0xEE);
        logged.clear();  // the version line of FormCreate
    }
    void open(const std::string& path) {
        user.openAnswers.push_back(path);
        program->window.vgcrnrbtnCornerButton3.click();
    }
    void save(const std::string& path) {
        user.saveAnswers.push_back(path);
        program->window.vgcrnrbtnCornerButton4.click();
    }
    // Every decoder disables "Default": the sign that the editor was filled from the file.
    bool decoded() { return !defaultEnabled(); }  // every decoder turns "Default" off
    Bytes paramBlock() { return Bytes(program->state.ParamBlock.begin(), program->state.ParamBlock.end()); }

    ScratchFolder folder;
};

Bytes withQuillMark(Bytes b) {
    b[93] = 0x56;
    b[94] = 0x33;
    return b;
}

TEST_F(ParameterFileTest, OpenChecksSizeAndMarkByFamily) {
    enum Expect { Decoded, WrongSize, WrongMark, LoadedOnly };
    struct Case {
        ServoFamily family;
        std::size_t size;
        bool marked;
        Expect expect;
    };
    const Case cases[] = {
        {ServoFamily::Orin, 22, false, Decoded},    {ServoFamily::Orin, 95, false, WrongSize},
        {ServoFamily::Orin, 21, false, WrongSize},  {ServoFamily::Pavo, 95, false, Decoded},
        {ServoFamily::Pavo, 95, true, WrongMark},   {ServoFamily::Pavo, 22, false, WrongSize},
        {ServoFamily::Pavo, 96, false, WrongSize},  {ServoFamily::Quill, 95, true, Decoded},
        {ServoFamily::Quill, 95, false, WrongMark}, {ServoFamily::Quill, 96, true, WrongSize},
        {ServoFamily::Quill, 22, false, WrongSize}, {ServoFamily::Rune, 95, false, Decoded},
        {ServoFamily::Rune, 95, true, Decoded},     {ServoFamily::Rune, 96, false, WrongSize},
        {ServoFamily::Rune, 0, false, WrongSize},   {ServoFamily::Vexo, 95, true, LoadedOnly},
        {ServoFamily::None, 95, false, LoadedOnly}, {ServoFamily::None, 22, false, WrongSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(familyName(c.family)) + " " + std::to_string(c.size) +
                     (c.marked ? " V3" : ""));
        startWith(c.family);
        Bytes file = countingBytes(c.size, 0x10);
        if (c.marked) file = withQuillMark(file);
        const std::string path = folder.file("p.svo");
        writeBytes(path, file);
        open(path);

        Bytes expected(95, 0xEE);
        if (c.expect != WrongSize) std::copy(file.begin(), file.end(), expected.begin());
        EXPECT_EQ(paramBlock(), expected);
        const bool refused = c.expect == WrongSize || c.expect == WrongMark;
        EXPECT_EQ(logged, refused ? std::vector<std::string>{kIncorrect} : std::vector<std::string>{});
        EXPECT_EQ(decoded(), c.expect == Decoded);
        EXPECT_EQ(user.openFilters, std::vector<int>{1});
        EXPECT_TRUE(user.errors.empty());
        user.openFilters.clear();
        logged.clear();
    }
}

TEST_F(ParameterFileTest, OpenShowsTheFileInTheEditor) {
    startWith(ServoFamily::Rune);
    Bytes file = countingBytes(95);
    file[18] = 77;
    writeBytes(folder.file("r.svo"), file);
    open(folder.file("r.svo"));
    EXPECT_EQ(program->editor.rztr3.position(), 77);
}

TEST_F(ParameterFileTest, OpenWithoutAFileChangesNothing) {
    startWith(ServoFamily::Pavo);
    program->window.vgcrnrbtnCornerButton3.click();  // cancelled
    open(folder.file("missing.svo"));
    ASSERT_EQ(user.errors.size(), 1u);
    EXPECT_EQ(user.errors[0].rfind("Error: ", 0), 0u) << user.errors[0];
    EXPECT_NE(user.errors[0].find("missing.svo"), std::string::npos) << user.errors[0];
    EXPECT_EQ(paramBlock(), Bytes(95, 0xEE));
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(decoded());
}

TEST_F(ParameterFileTest, SaveWritesTheFamilyLayoutFromTheEncodedBlock) {
    struct Case {
        ServoFamily family;
        std::size_t size;
    };
    for (const Case c : {Case{ServoFamily::Pavo, 95}, Case{ServoFamily::Quill, 95},
                         Case{ServoFamily::Rune, 95}, Case{ServoFamily::Orin, 22}}) {
        SCOPED_TRACE(std::string(familyName(c.family)));
        startWith(c.family);
        Bytes block = countingBytes(95, 0x20);
        block[93] = 0x11;
        block[94] = 0x22;
        std::copy(block.begin(), block.end(), program->state.ParamBlock.begin());
        program->editor.rztr3.setPosition(77);  // the Rune encoder's PWM power, byte 18
        const std::string path = folder.file("s.svo");
        save(path);

        const Bytes file = readBytes(path);
        ASSERT_EQ(file.size(), c.size);
        // The encoder patched ParamBlock in place and the file is exactly what it holds now.
        const Bytes encoded = paramBlock();
        EXPECT_EQ(file, Bytes(encoded.begin(), encoded.begin() + c.size));
        if (c.family == ServoFamily::Quill) {
            EXPECT_EQ(file[93], 0x56);
            EXPECT_EQ(file[94], 0x33);
        }
        if (c.family == ServoFamily::Rune) {
            EXPECT_EQ(file[18], 77);
        }
        if (c.family == ServoFamily::Pavo) {
            EXPECT_EQ(file[94], 0x22);  // not an editor byte
        }
        EXPECT_EQ(user.saveFilters, std::vector<int>{1});
        EXPECT_TRUE(logged.empty());
        EXPECT_TRUE(user.errors.empty());
        user.saveFilters.clear();

        // What was saved opens again without a word.
        open(path);
        EXPECT_TRUE(logged.empty());
        EXPECT_TRUE(decoded());
    }
}

// Without a servo whose block the editor knows, there is nothing to save: no dialog, and an
// existing file keeps its content (it used to be left empty).
TEST_F(ParameterFileTest, SaveWithoutAnEditableServoTouchesNoFile) {
    for (const ServoFamily family : {ServoFamily::None, ServoFamily::Vexo}) {
        SCOPED_TRACE(std::string(familyName(family)));
        startWith(family);
        const std::string path = folder.file("kept.svo");
        writeBytes(path, countingBytes(95));
        save(path);
        EXPECT_EQ(readBytes(path), countingBytes(95));
        EXPECT_TRUE(user.saveFilters.empty());
        EXPECT_EQ(logged, std::vector<std::string>{text::kNothingToSave});
        EXPECT_EQ(program->parameterFile.SaveParameterFile(), FileOutcome::Refused);
        user.saveAnswers.clear();
    }
}

// The servo is unplugged while the save dialog is open: still nothing is written.
TEST_F(ParameterFileTest, SaveChecksTheFamilyAgainAfterTheDialog) {
    struct UnplugDuringDialog : FakeUserPorts {
        ProgramState* state = nullptr;
        std::optional<std::string> chooseSaveFile(int filterEntry) override {
            state->CurrentFamily = ServoFamily::None;
            return FakeUserPorts::chooseSaveFile(filterEntry);
        }
    } ports;
    startWith(ServoFamily::Pavo);
    ports.state = &program->state;
    ports.saveAnswers.push_back(folder.file("gone.svo"));
    ParameterFile files(program->state, program->editor, program->log, ports);
    EXPECT_EQ(files.SaveParameterFile(), FileOutcome::Refused);
    EXPECT_EQ(logged, std::vector<std::string>{text::kNothingToSave});
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(ParameterFileTest, SaveThatCannotWriteShowsTheErrorAndKeepsTheOldFile) {
    startWith(ServoFamily::Pavo);
    save(folder.file("no-such-folder/p.svo"));
    ASSERT_EQ(user.errors.size(), 1u);
    EXPECT_EQ(user.errors[0].rfind("Error: ", 0), 0u) << user.errors[0];
    EXPECT_NE(user.errors[0].find("p.svo"), std::string::npos) << user.errors[0];
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_EQ(paramBlock(), Bytes(95, 0xEE));  // the encoder's output went nowhere

    program->window.vgcrnrbtnCornerButton4.click();  // cancelled: nothing at all
    EXPECT_EQ(user.saveFilters.size(), 2u);
    EXPECT_EQ(user.errors.size(), 1u);
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(ParameterFileTest, BeforeSaveCanEndTheAction) {
    startWith(ServoFamily::Rune);
    bool goOn = false;
    int asked = 0;
    program->parameterFile.beforeSave = [&] {
        ++asked;
        return goOn;
    };
    const std::string path = folder.file("r.svo");
    save(path);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(user.saveFilters.empty());
    EXPECT_TRUE(folder.entries().empty());
    goOn = true;
    program->window.vgcrnrbtnCornerButton4.click();  // the queued answer is still there
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(readBytes(path).size(), 95u);
}

}  // namespace
