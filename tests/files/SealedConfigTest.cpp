// LoadSealedConfig on sealed files made by the test: sizes, keys, names, damaged files; and the
// high-level write (Shift + "Write") end to end against the simulated servos.

#include "files/SealedConfig.h"

#include <gtest/gtest.h>

#include <numeric>

#include "FileTestSupport.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

// The first line of every high-level write, and the line that ends one which wrote nothing.
constexpr const char* kHighLevel = "High Level Write Mode!";
constexpr const char* kError506 = "Error 506:Can't write parameter!";

// Builds sealed files with the program's own cipher and key, so the files are exactly what the
// loader is meant to open.
class SealedConfigTest : public ProgramFixture {
  protected:
    Keys::Key16 key() { return program->keys.sealedConfigKey; }

    // A sealed file for `name` carrying `bytes`, made the maker's way.
    Bytes sealed(const std::string& name, const Bytes& bytes) {
        // The result is the whole sealed buffer, not just the part the name and bytes fill.
        SealedConfigBuffer out{};
        std::string error;
        EXPECT_TRUE(sealConfig(program->aes, key(), name, bytes.data(), bytes.size(), out, error)) << error;
        return Bytes(out.begin(), out.end());
    }
    // Any text sealed as a config, for files the maker would refuse to make.
    Bytes sealedText(const std::string& text, Keys::Key16 with) {
        // plain starts zero-filled, so short text is followed by zeros up to the sealed size.
        SealedConfigBuffer plain{}, out{};
        std::copy(text.begin(), text.end(), plain.begin());
        const std::array<std::uint8_t, 16> iv{};
        // All 512 bytes are encrypted with the given key; a changed key makes a file the program's
        // key cannot open (the "another key" case expects Error 701).
        program->aes.AESEncBuf(plain.data(), 512, out.data(), with.data(), iv.data());
        return Bytes(out.begin(), out.end());
    }
    std::string store(const Bytes& file, const std::string& name = "c.svc") {
        const std::string path = folder.file(name);
        writeBytes(path, file);
        return path;
    }
    // LoadSealedConfig with `path` chosen, into a destination full of 0xEE.
    SealedLoad load(const std::optional<std::string>& path) {
        if (path) user.openAnswers.push_back(*path);
        // Filling with 0xEE first makes any byte the load did not write easy to tell from one it
        // did.
        destination.fill(0xEE);
        return program->sealedConfig.LoadSealedConfig(destination.data());
    }
    void startOffline(const std::string& servoName = "MG-90") {
        start("none,adapter=stm32");
        program->state.ServoName = servoName;
        logged.clear();
    }

    std::array<std::uint8_t, kParamBlockSize> destination{};
    ScratchFolder folder;
};

// For each length n, the first n bytes of the destination are the file's and the rest stay 0xEE;
// with n = 0 all 95 stay 0xEE and the load still reports Loaded.
TEST_F(SealedConfigTest, LoadPutsTheFileBytesAtTheStartOfTheDestination) {
    startOffline();
    for (const std::size_t n : {95u, 21u, 1u, 0u}) {
        SCOPED_TRACE(n);
        const Bytes bytes = countingBytes(n, 0xA0);
        EXPECT_EQ(load(store(sealed("MG-90", bytes))), SealedLoad::Loaded);
        Bytes expected(95, 0xEE);
        std::copy(bytes.begin(), bytes.end(), expected.begin());
        EXPECT_EQ(Bytes(destination.begin(), destination.end()), expected);
    }
    // The name as the servo reports it, in any letter case.
    EXPECT_EQ(load(store(sealed("mg-90", {0x42}))), SealedLoad::Loaded);
    EXPECT_EQ(destination[0], 0x42);
    // Five loads so far, each opening the dialog with filter entry 3.
    EXPECT_EQ(user.openFilters, std::vector<int>(5, 3));
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(user.errors.empty());
}

TEST_F(SealedConfigTest, FileSizes) {
    struct Case {
        const char* what;
        std::size_t cut;  // keep this many bytes of the 512 (and then append `extra`)
        std::size_t extra;
        SealedLoad result;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"512", 512, 0, SealedLoad::Loaded, {}},
        {"513: the first 512 count", 512, 1, SealedLoad::Loaded, {}},
        {"1024", 512, 512, SealedLoad::Loaded, {}},
        {"1025: refused without a word", 512, 513, SealedLoad::Refused, {}},
        {"32: read as if zeros followed", 32, 0, SealedLoad::Loaded, {}},
        {"empty", 0, 0, SealedLoad::Refused, {"Error 701:Can't Open config file!"}},
    };
    startOffline("AB");
    // "SUCESS\r\n1\r\nAB\r\n0\r\n" ends within the first two blocks: a cut after them keeps it whole.
    const Bytes full = sealed("AB", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the first cut bytes of the sealed file, then pads with 0x5C up to cut + extra:
        // "1025" is 512 sealed bytes plus 513 padding, one more than the 1024 that still load.
        Bytes file(full.begin(), full.begin() + c.cut);
        file.resize(c.cut + c.extra, 0x5C);
        EXPECT_EQ(load(store(file)), c.result);
        EXPECT_EQ(logged, c.log);
        EXPECT_TRUE(user.errors.empty());
        logged.clear();
    }
}

TEST_F(SealedConfigTest, RefusalsAreLoggedAndLeaveTheDestinationAlone) {
    struct Case {
        const char* what;
        Bytes file;
        SealedLoad result;
        std::vector<std::string> log;
    };
    startOffline();
    // Flipping one bit of the key is enough for the file not to open.
    Keys::Key16 otherKey = key();
    otherKey[0] ^= 1;
    // Marker, version and servo name on the first three lines; each case appends the byte count
    // and the bytes.
    const std::string good = "SUCESS\r\n1\r\nMG-90\r\n";
    const Case cases[] = {
        {"another key",
         sealedText(good + "1\r\n01\r\n", otherKey),
         SealedLoad::Refused,
         {"Error 701:Can't Open config file!"}},
        {"another servo", sealed("MG-91", {1, 2}), SealedLoad::Refused, {"Error 702:Incorrect config file!"}},
        {"more bytes than a block",
         sealedText(good + "96\r\n" + std::string(96 * 4, '\0'), key()),
         SealedLoad::Refused,
         {"Error 702:Incorrect config file!"}},
        {"cancelled", {}, SealedLoad::Refused, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty file stands for cancelling the dialog: nothing is queued and load gets nullopt.
        const bool cancel = c.file.empty();
        EXPECT_EQ(load(cancel ? std::nullopt : std::optional<std::string>(store(c.file))), c.result);
        EXPECT_EQ(logged, c.log);
        EXPECT_EQ(Bytes(destination.begin(), destination.end()), Bytes(95, 0xEE));
        EXPECT_TRUE(user.errors.empty());
        logged.clear();
    }
}

// A line that does not convert, or one that is missing, ends the action with an error box; the
// bytes before it are not stored either.
TEST_F(SealedConfigTest, ADamagedFileIsAbandonedWithAnErrorBox) {
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"bad byte", "SUCESS\r\n1\r\nMG-90\r\n3\r\n01\r\n02\r\nZZ\r\n", "line 7 is not a hexadecimal number"},
        {"missing byte", "SUCESS\r\n1\r\nMG-90\r\n3\r\n01\r\n02\r\n", "line 7 is missing"},
        {"bad count", "SUCESS\r\n1\r\nMG-90\r\nthree\r\n", "line 4 is not a decimal number"},
        {"bad version", "SUCESS\r\none\r\nMG-90\r\n0\r\n", "line 2 is not a decimal number"},
    };
    startOffline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = store(sealedText(c.text, key()), "damaged.svc");
        EXPECT_EQ(load(path), SealedLoad::Abandoned);
        ASSERT_EQ(user.errors.size(), 1u);
        EXPECT_EQ(user.errors[0].rfind("Error: ", 0), 0u) << user.errors[0];
        EXPECT_NE(user.errors[0].find("damaged.svc"), std::string::npos) << user.errors[0];
        EXPECT_NE(user.errors[0].find(c.line), std::string::npos) << user.errors[0];
        EXPECT_EQ(Bytes(destination.begin(), destination.end()), Bytes(95, 0xEE));
        // The error box is the only report; nothing goes to the log.
        EXPECT_TRUE(logged.empty());
        user.errors.clear();
    }
    // A file that does not exist is also Abandoned with an error box naming it, unlike an empty
    // file, which is Refused with Error 701 in the log.
    EXPECT_EQ(load(folder.file("missing.svc")), SealedLoad::Abandoned);
    ASSERT_EQ(user.errors.size(), 1u);
    EXPECT_NE(user.errors[0].find("missing.svc"), std::string::npos) << user.errors[0];
}

// ---- the high-level write against the simulator ----

class HighLevelWriteTest : public SealedConfigTest {
  protected:
    // Starts, connects and lets the poll identify the servo; then lets the 300 ms guard pass.
    void ready(const std::string& setup) {
        start(setup);
        connect();
        run(400);
        ASSERT_TRUE(clock.runUntil(
            [&] { return !program->poll.transferPauseRunning() && !program->state.PollBusy; }, 2000));
        ASSERT_NE(program->state.CurrentFamily, ServoFamily::None);
        // ParamBlock is filled with 0xEE so that the checks below can show which bytes came from
        // the file or the servo and none from the old block.
        program->state.ParamBlock.fill(0xEE);
        // The wire is cleared so bytesWritten counts only frames sent by the write under test.
        clearWire();
        logged.clear();
    }
    sim::FamilyServo& servo() { return *simulation->servo(); }
    Bytes memory() { return Bytes(servo().memory().begin(), servo().memory().end()); }
    // Shift + "Write", the dialog answering `path` (nullopt: cancel).
    void shiftWrite(const std::optional<std::string>& path) {
        if (path) user.openAnswers.push_back(*path);
        // Shift is held only for the click, so later clicks are plain writes.
        user.shift = true;
        program->window.vgcrnrbtnCornerButton2.click();
        user.shift = false;
    }
    // Parameter bytes sent with the write command (0xCB), and the address of the first chunk.
    std::size_t bytesWritten(unsigned* firstAddress = nullptr) {
        // In each wire record byte 1 is the command, bytes 2 and 3 a big-endian address and byte 4
        // the chunk length; bytes 0x55, 0xA9 give address 0x55A9. The lengths of all 0xCB records
        // are summed.
        std::size_t n = 0;
        for (const auto& r : wire()) {
            if (r[1] != 0xCB) continue;
            if (n == 0 && firstAddress) *firstAddress = r[2] << 8 | r[3];
            n += r[4];
        }
        return n;
    }
};

// Bytes 4 and 5 and byte 30 differ from the servo's memory, so the match afterwards shows the
// file's block reached both the servo and ParamBlock.
TEST_F(HighLevelWriteTest, APavoGetsTheWholeBlockOfTheFile) {
    ready("pavo,adapter=stm32,name=MG-90");
    Bytes block = memory();
    block[4] = block[5] = 80;
    block[30] ^= 0xFF;
    shiftWrite(store(sealed("MG-90", block)));
    EXPECT_EQ(logged, (std::vector<std::string>{kHighLevel, "Success write parameter!"}));
    EXPECT_EQ(bytesWritten(), 95u);
    EXPECT_EQ(memory(), block);
    EXPECT_EQ(Bytes(program->state.ParamBlock.begin(), program->state.ParamBlock.end()), block);
}

// The file carries fewer bytes than the family writes: the rest are the servo's own, never what
// ParamBlock held before.
TEST_F(HighLevelWriteTest, AShortFileKeepsTheServosOtherBytes) {
    // The file holds only 10 bytes, yet all 95 are written: the first 10 are 0x55 and the other 85
    // equal the memory read before, with no 0xEE from ParamBlock.
    ready("rune,adapter=stm32");
    const Bytes before = memory();
    shiftWrite(store(sealed(program->state.ServoName, Bytes(10, 0x55))));
    EXPECT_EQ(logged, (std::vector<std::string>{kHighLevel, "Success write parameter!"}));
    EXPECT_EQ(bytesWritten(), 95u);
    Bytes expected = before;
    std::fill(expected.begin(), expected.begin() + 10, 0x55);
    EXPECT_EQ(memory(), expected);
}

TEST_F(HighLevelWriteTest, AnOrinGetsItsFrameOfTheFilesBytes) {
    ready("orin,adapter=stm32");
    const Bytes before = memory();
    // 21 bytes taken from the servo, one of them changed, so the first 21 bytes of memory
    // afterwards must equal the file's block.
    Bytes block(before.begin(), before.begin() + 21);
    block[3] ^= 0x0F;
    shiftWrite(store(sealed(program->state.ServoName, block)));
    EXPECT_EQ(logged, (std::vector<std::string>{kHighLevel, "Success write parameter!"}));
    unsigned address = 0;
    // 23 bytes are sent, beginning at address 0x55A9.
    EXPECT_EQ(bytesWritten(&address), 23u);
    EXPECT_EQ(address, 0x55A9u);
    const Bytes after = memory();
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 21), block);
}

TEST_F(HighLevelWriteTest, NoUsableFileWritesNothing) {
    struct Case {
        const char* what;
        bool cancel;
        std::string name;
        std::vector<std::string> log;
    };
    // A cancelled dialog logs only Error 506 after the first line; a file for another servo logs
    // Error 702 before it.
    const Case cases[] = {
        {"cancelled", true, "", {kHighLevel, kError506}},
        {"another servo", false, "OTHER", {kHighLevel, "Error 702:Incorrect config file!", kError506}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the program afresh, so memory and logs do not carry over from the
        // previous case.
        ready("pavo,adapter=stm32,name=MG-90");
        const Bytes before = memory();
        shiftWrite(c.cancel ? std::nullopt : std::optional<std::string>(store(sealed(c.name, {1, 2, 3}))));
        EXPECT_EQ(logged, c.log);
        EXPECT_EQ(bytesWritten(), 0u);
        EXPECT_EQ(memory(), before);
        // The write's dialog uses filter entry 3, the same one LoadSealedConfig uses.
        EXPECT_EQ(user.openFilters.back(), 3);
    }
}

// The error box is the one report: the write adds no "Error 506" and sends nothing.
TEST_F(HighLevelWriteTest, ADamagedFileEndsTheWriteWithItsErrorBoxAlone) {
    ready("pavo,adapter=stm32,name=MG-90");
    const Bytes before = memory();
    shiftWrite(store(sealedText("SUCESS\r\n1\r\nMG-90\r\n2\r\n01\r\nXY\r\n", key())));
    // Only the first line is logged: no Error 506 follows the error box.
    EXPECT_EQ(logged, std::vector<std::string>{kHighLevel});
    EXPECT_EQ(user.errors.size(), 1u);
    EXPECT_EQ(bytesWritten(), 0u);
    EXPECT_EQ(memory(), before);
    // ParamBlock still holds 0xEE: not even the valid byte before "XY" is kept.
    EXPECT_EQ(Bytes(program->state.ParamBlock.begin(), program->state.ParamBlock.end()), Bytes(95, 0xEE));
}

}  // namespace
