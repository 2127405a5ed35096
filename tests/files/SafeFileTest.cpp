// Reading the start of a file with a limit, and replacing a file without ever leaving it half
// written.

#include "files/SafeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#if defined(__unix__)
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "FileTestSupport.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

// Each case writes fileSize counting bytes and reads them back with the given limit, expecting the
// first min(fileSize, limit) bytes: 1500 bytes with a limit of 1025 give 1025, 20 with 11 give 11,
// and an empty file gives an empty result that still counts as success.
TEST(SafeFileTest, ReadFileHeadReadsAtMostTheLimit) {
    struct Case {
        std::size_t fileSize, limit, expected;
    };
    ScratchFolder folder;
    for (const Case c :
         {Case{0, 10, 0}, Case{5, 10, 5}, Case{10, 10, 10}, Case{20, 11, 11}, Case{1500, 1025, 1025}}) {
        const std::string path = folder.file("f.bin");
        const Bytes content = countingBytes(c.fileSize);
        writeBytes(path, content);
        // got starts with one stray 0xEE, so the exact comparison also shows that the read
        // replaces the buffer's content rather than appending to it or leaving it alone.
        Bytes got{0xEE};
        std::string error;
        ASSERT_TRUE(readFileHead(path, c.limit, got, error)) << error;
        EXPECT_EQ(got, Bytes(content.begin(), content.begin() + c.expected)) << c.fileSize << "/" << c.limit;
    }
}

// A failed read returns false, and its message carries the file name so the user can tell which
// file could not be read.
TEST(SafeFileTest, ReadFileHeadNamesAFileThatCannotBeOpened) {
    ScratchFolder folder;
    Bytes got;
    std::string error;
    EXPECT_FALSE(readFileHead(folder.file("missing.svo"), 10, got, error));
    EXPECT_NE(error.find("missing.svo"), std::string::npos) << error;
    // A folder opens on some systems but cannot be read: also an error, never an empty file.
    EXPECT_FALSE(readFileHead(folder.file(""), 10, got, error));
}

// The old file is 200 bytes and the new content 22, so an exact match shows no tail of the old
// content survives; the second write shows a name that does not exist yet is simply created.
TEST(SafeFileTest, ReplacingWritesExactlyTheNewBytesAndLeavesNothingBeside) {
    ScratchFolder folder;
    const std::string path = folder.file("p.svo");
    writeBytes(path, countingBytes(200, 0x80));
    const Bytes fresh = countingBytes(22);
    std::string error;
    ASSERT_TRUE(writeFileReplacing(path, fresh.data(), fresh.size(), error)) << error;
    EXPECT_EQ(readBytes(path), fresh);
    ASSERT_TRUE(writeFileReplacing(folder.file("new.svo"), fresh.data(), fresh.size(), error)) << error;
    EXPECT_EQ(readBytes(folder.file("new.svo")), fresh);
    // Only the two target names are in the folder, so the replace leaves no temporary file beside
    // them.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new.svo", "p.svo"}));
}

// Two targets that cannot be written: a path under folders that do not exist, and an existing
// folder with the target's name. Both return false with the name in the message.
TEST(SafeFileTest, AFailedReplaceLeavesTheTargetAsItWas) {
    ScratchFolder folder;
    const Bytes fresh = countingBytes(95);
    std::string error;
    // A folder that does not exist: nothing is created.
    EXPECT_FALSE(writeFileReplacing(folder.file("no/such/p.svo"), fresh.data(), fresh.size(), error));
    EXPECT_NE(error.find("p.svo"), std::string::npos) << error;
    // A folder of that name: it cannot be replaced by a file and stays whole.
    fs::create_directory(folder.file("taken.svo"));
    writeBytes(folder.file("taken.svo") + "/inside", {1, 2, 3});
    error.clear();
    EXPECT_FALSE(writeFileReplacing(folder.file("taken.svo"), fresh.data(), fresh.size(), error));
    EXPECT_NE(error.find("taken.svo"), std::string::npos) << error;
    // The folder's own content is untouched, so the failed replace neither removed nor overwrote
    // it.
    EXPECT_EQ(readBytes(folder.file("taken.svo") + "/inside"), (Bytes{1, 2, 3}));
    // Only the folder remains: neither failure left a partial or temporary file behind.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"taken.svo"}));
}

#if defined(__unix__)
// The disk fills up while the new content is written: the old file must survive whole.
TEST(SafeFileTest, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
    ScratchFolder folder;
    const std::string path = folder.file("p.svo");
    const Bytes old = countingBytes(95, 0x40);
    writeBytes(path, old);
    const Bytes fresh(4096, 0x11);

    // RLIMIT_FSIZE caps the size of any file this process writes. At 100 bytes the 95-byte old
    // file is allowed, but the 4096 new bytes cannot all be written, so the write fails part way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the signal
    // ignored the write returns an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = writeFileReplacing(path, fresh.data(), fresh.size(), error);
    // The limit and the signal are restored straight after the call, before any check, so that a
    // failed expectation cannot leave the cap on for what runs later.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("p.svo"), std::string::npos) << error;
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"p.svo"}));
}

// Writing through a symbolic link puts the bytes into the file it points to, while the link itself
// stays a link.
TEST(SafeFileTest, ALinkKeepsPointingAtItsReplacedTarget) {
    ScratchFolder folder;
    writeBytes(folder.file("real.svo"), countingBytes(95));
    fs::create_symlink("real.svo", folder.file("link.svo"));
    // The target gets a narrow mode first, so the check below shows that the replacement takes
    // over the target's permissions.
    fs::permissions(folder.file("real.svo"), fs::perms::owner_read | fs::perms::owner_write);
    const Bytes fresh = countingBytes(95, 0x90);
    std::string error;
    ASSERT_TRUE(writeFileReplacing(folder.file("link.svo"), fresh.data(), fresh.size(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder.file("link.svo")));
    EXPECT_EQ(readBytes(folder.file("real.svo")), fresh);
    EXPECT_EQ(fs::status(folder.file("real.svo")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A replace puts a regular file in place of the target: anything but a regular file (or a link
// to one) is left exactly as it is and refused with its name.
TEST(SafeFileTest, OnlyARegularFileIsReplaced) {
    ScratchFolder folder;
    const std::string fifo = folder.file("fifo"), socket = folder.file("socket"),
                      dangling = folder.file("dangling"), dir = folder.file("dir");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Binding a Unix socket to a path creates a socket file there.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size; the strict check leaves room for the terminating zero that
    // address{} already supplies, since copy() does not add one.
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    socket.copy(address.sun_path, socket.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("nowhere.svo", dangling);
    fs::create_directory(dir);
    struct Case {
        std::string path;
        fs::file_type type;  // what the path still is afterwards
    };
    const Bytes bytes = countingBytes(95);
    // /dev/null is a character device: none of these is a regular file or a link to one.
    for (const Case& c : {Case{"/dev/null", fs::file_type::character}, Case{fifo, fs::file_type::fifo},
                          Case{socket, fs::file_type::socket}, Case{dangling, fs::file_type::symlink},
                          Case{dir, fs::file_type::directory}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(writeFileReplacing(c.path, bytes.data(), bytes.size(), error));
        // The error names the path in double quotes.
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        // symlink_status does not follow links, so the dangling link is checked as a link rather
        // than as its missing target.
        EXPECT_EQ(fs::symlink_status(c.path).type(), c.type);
    }
    ::close(sock);
    // Writing through the dangling link did not create the file it names.
    EXPECT_FALSE(fs::exists(folder.file("nowhere.svo")));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dangling", "dir", "fifo", "socket"}));
}
#endif

}  // namespace
