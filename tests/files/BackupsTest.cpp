// Backups of the servo's block: every write keeps the block it read from the servo as a parameter
// file that Open takes back; the newest 50 of each servo stay; names from the device never form a
// path; a backup that cannot be written costs one log line and never the write.

#include "files/Backups.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include "FileTestSupport.h"
#include "files/ParameterFile.h"
#include "files/SealedConfig.h"
#include "support/CliRun.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

namespace fs = std::filesystem;

std::tm calendar(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The file names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

using servoprog::testing::ScopedEnv;

// ---- writes through the program, against the simulator ----

class BackupWriteTest : public ProgramFixture {
  protected:
    // Starts with backups in the scratch folder at a fixed time, lets the poll identify the
    // servo (a Vexo is identified by "Read") and the 300 ms guard pass.
    void ready(const std::string& setup) {
        start(setup);
        program->backups.setFolder(folder.file("backups"));
        program->backups.setWallClock([] { return calendar(2026, 12, 12, 16, 54, 28); });
        connect();
        run(400);
        if (program->state.CurrentFamily == ServoFamily::None) {
            waitUntilReady();
            program->parameters.ReadParameters();
        }
        waitUntilReady();
        ASSERT_NE(program->state.CurrentFamily, ServoFamily::None);
        logged.clear();
    }
    // Until the poll is idle and the 300 ms guard between reads and writes has passed.
    void waitUntilReady() {
        ASSERT_TRUE(clock.runUntil(
            [this] { return !program->poll.transferPauseRunning() && !program->state.PollBusy; }, 2000));
    }
    sim::FamilyServo& servo() { return *simulation->servo(); }
    Bytes memory() { return Bytes(servo().memory().begin(), servo().memory().end()); }
    fs::path backupFolder() { return program->backups.folder(); }

    ScratchFolder folder;
};

TEST_F(BackupWriteTest, ANormalWriteKeepsTheBlockAsReadAsAFileThatOpens) {
    struct Case {
        const char* setup;
        const char* file;    // the backup's name
        std::size_t read;    // bytes the write reads
        std::size_t size;    // bytes of the file
        std::size_t marker;  // a byte no editor control covers, set before the write
    };
    const Case cases[] = {
        {"pavo,name=PAVO-S1", "PAVO-S1_2026-12-12_16-54-28.svo", 95, 95, 90},
        {"quill,name=QUILL-7", "QUILL-7_2026-12-12_16-54-28.svo", 43, 95, 42},
        {"rune,name=RUNE-2", "RUNE-2_2026-12-12_16-54-28.svo", 95, 95, 90},
        {"orin,name=ORIN-1", "ORIN-1_2026-12-12_16-54-28.svo", 22, 22, 21},
        {"vexo", "VEXO_2026-12-12_16-54-28.svo", 95, 95, 90},  // a Vexo's read gives no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        ready(c.setup);
        fs::remove_all(backupFolder());
        servo().memory()[c.marker] = 0xA5;
        const Bytes before = memory();
        program->parameters.WriteParameters();
        EXPECT_EQ(logged, (std::vector<std::string>{"Success write parameter!"}));
        ASSERT_EQ(namesIn(backupFolder()), (std::vector<std::string>{c.file}));

        Bytes expected(c.size, 0);
        std::copy_n(before.begin(), c.read, expected.begin());
        if (program->state.CurrentFamily == ServoFamily::Quill) {
            expected[93] = 0x56;  // "V3": the mark Open requires of a Quill file
            expected[94] = 0x33;
        }
        const std::string path = (backupFolder() / c.file).string();
        EXPECT_EQ(readBytes(path), expected);

        // Open takes it back: the block is in ParamBlock, no refusal is logged.
        user.openAnswers.push_back(path);
        EXPECT_EQ(program->parameterFile.imgOpenClick(), FileOutcome::Done);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), program->state.ParamBlock.begin()));
        EXPECT_EQ(logged, (std::vector<std::string>{"Success write parameter!"}));
    }
}

TEST_F(BackupWriteTest, AHighLevelWriteKeepsTheBlockItReplaces) {
    ready("pavo,name=MG-90");
    servo().memory()[90] = 0xA5;
    const Bytes before = memory();
    Bytes sealedBlock = before;
    sealedBlock[4] = sealedBlock[5] = 80;
    sealedBlock[90] = 0x11;
    SealedConfigBuffer sealed{};
    std::string error;
    ASSERT_TRUE(sealConfig(program->aes, program->keys.sealedConfigKey, "MG-90", sealedBlock.data(),
                           sealedBlock.size(), sealed, error))
        << error;
    const std::string svc = folder.file("c.svc");
    writeBytes(svc, Bytes(sealed.begin(), sealed.end()));

    user.openAnswers.push_back(svc);
    user.shift = true;
    program->parameters.WriteParameters();
    user.shift = false;
    EXPECT_EQ(logged, (std::vector<std::string>{"High Level Write Mode!", "Success write parameter!"}));
    EXPECT_EQ(memory(), sealedBlock);
    ASSERT_EQ(namesIn(backupFolder()), (std::vector<std::string>{"MG-90_2026-12-12_16-54-28.svo"}));
    EXPECT_EQ(readBytes((backupFolder() / "MG-90_2026-12-12_16-54-28.svo").string()), before);
}

TEST_F(BackupWriteTest, NoBackupWhenTheWriteEndsBeforeReadingOrTheFileIsRefused) {
    ready("pavo,name=MG-90");
    user.shift = true;  // no file chosen: Error 506, the servo's block is not about to change
    program->parameters.WriteParameters();
    user.shift = false;
    EXPECT_EQ(logged.back(), "Error 506:Can't write parameter!");
    EXPECT_TRUE(namesIn(backupFolder()).empty());
}

TEST_F(BackupWriteTest, AnUnwritableFolderCostsOneLogLineAndNeverTheWrite) {
    ready("pavo,name=PAVO-S1");
    writeBytes(folder.file("plain"), Bytes{1});
    // A file where the folder should be, and a file in the way of the folder's parent: neither
    // depends on permissions (the tests may run as root).
    const fs::path folders[] = {folder.file("plain"), fs::path(folder.file("plain")) / "backups"};
    for (const fs::path& place : folders) {
        SCOPED_TRACE(place.string());
        program->backups.setFolder(place);
        waitUntilReady();
        logged.clear();
        const int writesBefore = servo().writes();
        program->parameters.WriteParameters();
        ASSERT_EQ(logged.size(), 2u);
        const std::string prefix = "Backup not written to " + place.string() + ": ";
        EXPECT_EQ(logged[0].rfind(prefix, 0), 0u) << logged[0];
        EXPECT_GT(logged[0].size(), prefix.size() + 1) << "no reason given";
        EXPECT_EQ(logged[0].back(), '.');
        EXPECT_EQ(logged[1], "Success write parameter!");
        EXPECT_GT(servo().writes(), writesBefore);
    }
    EXPECT_EQ(readBytes(folder.file("plain")), Bytes{1});
}

TEST_F(BackupWriteTest, AHostileServoNameStaysInsideTheFolder) {
    ready("pavo,name=../../x");
    ASSERT_EQ(program->state.ServoName, "../../x");
    program->parameters.WriteParameters();
    EXPECT_EQ(logged, (std::vector<std::string>{"Success write parameter!"}));
    EXPECT_EQ(namesIn(backupFolder()), (std::vector<std::string>{"______x_2026-12-12_16-54-28.svo"}));
    EXPECT_EQ(namesIn(folder.file("")), (std::vector<std::string>{"backups"}));
}

// ---- the backup store on its own ----

class BackupStoreTest : public ::testing::Test {
  protected:
    fs::path root() { return folder.file(""); }
    fs::path store() { return root() / "backups"; }
    // Writes a backup of `servo` at the given second of 2026-03-01 10:00.
    fs::path keep(Backups& backups, const std::string& servo, int second, std::uint8_t fill = 0x42) {
        backups.setWallClock([second] { return calendar(2026, 3, 1, 10, second / 60, second % 60); });
        const Bytes block(95, fill);
        fs::path written;
        std::string error;
        EXPECT_TRUE(backups.keep(ServoFamily::Pavo, servo, block.data(), block.size(), written, error))
            << error;
        return written;
    }
    ScratchFolder folder;
};

TEST_F(BackupStoreTest, NamesFromTheDeviceNeverFormAPath) {
    const std::map<std::string, std::string> names = {
        {"../../x", "______x"}, {"a/b", "a_b"},
        {"", "servo"},          {"..", "__"},
        {"   ", "servo"},       {"C:\\x", "C__x"},
        {"MG 90  ", "MG_90"},   {"n\xC3\xA9", "n__"},
        {"A-1_b", "A-1_b"},     {std::string(100, 'a'), std::string(64, 'a')},
    };
    Backups backups(store());
    int second = 0;
    for (const auto& [name, safe] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(backupServoName(name), safe);
        const fs::path written = keep(backups, name, second++);
        EXPECT_EQ(written.parent_path(), store());
        BackupEntry entry;
        ASSERT_TRUE(parseBackupFileName(written.filename().string(), entry));
        EXPECT_EQ(entry.servo, safe);
    }
    EXPECT_EQ(namesIn(store()).size(), names.size());
    EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"backups"}));  // nothing beside the folder
}

TEST_F(BackupStoreTest, TheNewest50OfTheServoStayAndOtherServosAreNotTouched) {
    Backups backups(store());
    // 55 older backups of PAVO-S1; other servos whose names share its start, and other files.
    for (int s = 0; s < 55; ++s) keep(backups, "PAVO-S1", s);
    const std::vector<std::string> others = {
        "PAVO_2026-03-01_09-00-00.svo",
        "PAVO-S1_A_2026-03-01_09-00-00.svo",
        "PAVO-S10_2026-03-01_09-00-00.svo",
        "PAVO-S1_2026-03-01.svo",
        "notes.txt",
        "PAVO-S1_2026-03-01_09-00-00.svo.bak",
    };
    for (const std::string& name : others) writeBytes((store() / name).string(), Bytes{7, 7});
    EXPECT_EQ(namesIn(store()).size(), 50 + others.size());  // pruning kept 50 all along

    const fs::path newest = keep(backups, "PAVO-S1", 120, 0x99);
    std::vector<std::string> expected = others;
    for (int s = 6; s < 55; ++s) {  // the 49 newest of the earlier ones
        char name[64];
        std::snprintf(name, sizeof name, "PAVO-S1_2026-03-01_10-00-%02d.svo", s);
        expected.push_back(name);
    }
    expected.push_back(newest.filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(store()), expected);
    for (const std::string& name : others)
        EXPECT_EQ(readBytes((store() / name).string()), (Bytes{7, 7})) << name;
    EXPECT_EQ(readBytes(newest.string()), Bytes(95, 0x99));
}

// Backups that look newer than any write can (a clock that was once ahead, files copied in):
// the one just written stays, the oldest of the others go.
TEST_F(BackupStoreTest, TheBackupJustWrittenIsNeverPrunedWhateverTheOthersClaim) {
    struct Case {
        const char* what;
        std::size_t stale;    // backups of the servo already in the folder
        bool laterNames;      // their names carry a later date
        bool laterFileTimes;  // their files carry a later modification time (same second in the name)
    };
    const Case cases[] = {
        {"50 names dated in the future", 50, true, false},
        {"80 names dated in the future", 80, true, false},
        {"49 names dated in the future", 49, true, false},
        {"50 of the same second with later file times", 50, false, true},
        {"50 names and file times in the future", 50, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(store());
        fs::create_directories(store());
        std::vector<std::string> stale;
        for (int i = 0; i < static_cast<int>(c.stale); ++i) {
            char name[64];
            if (c.laterNames)  // one a day from 2031-01-01 on
                std::snprintf(name, sizeof name, "PAVO-S1_2031-%02d-%02d_10-00-00.svo", 1 + i / 28,
                              1 + i % 28);
            else  // the second of the write to come, numbers 2, 3, ...
                std::snprintf(name, sizeof name, "PAVO-S1_2026-03-01_10-00-07_%d.svo", i + 2);
            writeBytes((store() / name).string(), Bytes(95, 1));
            if (c.laterFileTimes)
                fs::last_write_time(store() / name,
                                    fs::file_time_type::clock::now() + std::chrono::hours(24 * 365 + i));
            stale.push_back(name);
        }
        Backups backups(store());
        const fs::path written = keep(backups, "PAVO-S1", 7, 0x99);
        ASSERT_FALSE(written.empty());
        ASSERT_TRUE(fs::exists(written));
        EXPECT_EQ(readBytes(written.string()), Bytes(95, 0x99));

        // 49 of the others stay: the newest by the listing's order, so the oldest went.
        const std::vector<std::string> left = namesIn(store());
        EXPECT_EQ(left.size(), std::min<std::size_t>(c.stale + 1, Backups::kKeepPerServo));
        const std::size_t gone = c.stale + 1 > 50 ? c.stale + 1 - 50 : 0;
        for (std::size_t i = 0; i < stale.size(); ++i) {
            const bool kept = std::find(left.begin(), left.end(), stale[i]) != left.end();
            EXPECT_EQ(kept, i >= gone) << stale[i];
        }
        // The next write keeps its own backup too, and still 50 in all; once the folder is full,
        // the backup before it is now the oldest by its date and goes.
        const fs::path next = keep(backups, "PAVO-S1", 8, 0x98);
        EXPECT_TRUE(fs::exists(next));
        EXPECT_EQ(fs::exists(written), c.stale + 2 <= Backups::kKeepPerServo);
        EXPECT_EQ(namesIn(store()).size(), std::min<std::size_t>(c.stale + 2, Backups::kKeepPerServo));
    }
}

TEST_F(BackupStoreTest, WritesInOneSecondGetNumbersAndTheListIsNewestFirst) {
    Backups backups(store());
    const fs::path first = keep(backups, "MG-90", 5, 1);
    const fs::path second = keep(backups, "MG-90", 5, 2);
    const fs::path third = keep(backups, "MG-90", 5, 3);
    keep(backups, "QUILL-7", 4);
    keep(backups, "ORIN-1", 6);
    EXPECT_EQ(first.filename(), "MG-90_2026-03-01_10-00-05.svo");
    EXPECT_EQ(second.filename(), "MG-90_2026-03-01_10-00-05_2.svo");
    EXPECT_EQ(third.filename(), "MG-90_2026-03-01_10-00-05_3.svo");
    EXPECT_EQ(readBytes(first.string()), Bytes(95, 1));  // the earlier backups stay as they were

    const std::vector<BackupEntry> list = backups.list();
    std::vector<std::string> order;
    for (const BackupEntry& e : list)
        order.push_back(e.servo + " " + e.time + " " + std::to_string(e.sequence));
    EXPECT_EQ(order, (std::vector<std::string>{"ORIN-1 2026-03-01 10:00:06 1", "MG-90 2026-03-01 10:00:05 3",
                                               "MG-90 2026-03-01 10:00:05 2", "MG-90 2026-03-01 10:00:05 1",
                                               "QUILL-7 2026-03-01 10:00:04 1"}));
    EXPECT_EQ(list[1].path, third);
    EXPECT_EQ(list[1].size, 95u);
}

TEST_F(BackupStoreTest, TheFolderFollowsTheUsersDataFolder) {
    ScopedEnv env;
    env.set("XDG_DATA_HOME", "/data/u");
    env.set("HOME", "/home/u");
    EXPECT_EQ(userBackupFolder(), fs::path("/data/u/servoprog/backups"));
    EXPECT_EQ(simulatedBackupFolder(), fs::path("/data/u/servoprog/backups/simulated"));
    env.set("XDG_DATA_HOME", "relative/data");  // not absolute: not used
    EXPECT_EQ(userBackupFolder(), fs::path("/home/u/.local/share/servoprog/backups"));
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(userBackupFolder(), fs::path("/home/u/.local/share/servoprog/backups"));
    env.set("HOME", nullptr);
    EXPECT_TRUE(userBackupFolder().empty());

    Backups backups(userBackupFolder());
    fs::path written;
    std::string error;
    const Bytes block(95, 0);
    EXPECT_FALSE(backups.keep(ServoFamily::Pavo, "MG-90", block.data(), block.size(), written, error));
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

// ---- servoprog-cli backups ----

TEST_F(BackupStoreTest, TheCliListsTheBackupsOfItsOwnKindNewestFirst) {
    ScopedEnv env;
    env.set("XDG_DATA_HOME", root().string().c_str());
    // A real servo's backup: the simulated runs neither list nor prune it.
    fs::create_directories(root() / "servoprog/backups");
    writeBytes((root() / "servoprog/backups").string() + "/MG-90_2020-01-01_00-00-00.svo", Bytes(95, 0));

    CliRun r = runSimulated("pavo,name=MG-90", {"write"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = runSimulated("quill,name=QUILL-7", {"write"});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path simulated = root() / "servoprog/backups/simulated";
    EXPECT_EQ(namesIn(simulated).size(), 2u);

    r = runSimulated("none", {"backups"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind("SERVO", 0), 0u);
    // The quill came second: listed first, also when both writes fell in the same second.
    EXPECT_EQ(lines[1].rfind("QUILL-7  ", 0), 0u) << lines[1];
    EXPECT_TRUE(has(lines[1], "  95  " + simulated.string() + "/QUILL-7_")) << lines[1];
    EXPECT_EQ(lines[2].rfind("MG-90    ", 0), 0u) << lines[2];
    EXPECT_FALSE(has(r.out, "2020-01-01"));

    r = runCommand({"backups"});  // the user's own folder: the real servo's backup alone
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.out, "MG-90  2020-01-01 00:00:00    95  ")) << r.out;
    EXPECT_FALSE(has(r.out, "simulated"));
    EXPECT_EQ(runCommand({"backups", "extra"}).code, 2);

    fs::remove_all(root() / "servoprog");
    r = runCommand({"backups"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(has(r.err, "No backups in " + (root() / "servoprog/backups").string())) << r.err;
}

}  // namespace
