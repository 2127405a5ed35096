// Reading an input file whole with a size limit: whatever the path names, no more than the
// limit (plus the one byte that tells a larger file) is ever read or held.

#include "core/InputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "FileTestSupport.h"

using namespace servoprog;
using namespace servoprog::testing;
namespace fs = std::filesystem;

namespace {

// Each case holds min(fileSize, limit) bytes afterwards. For example, an 11-byte file with limit
// 10 gives TooLarge and keeps the first 10 bytes. A file exactly at the limit is Ok.
TEST(InputFileTest, ReadsWholeFilesUpToTheLimitAndRefusesLargerOnes) {
    struct Case {
        std::size_t fileSize, limit;
        InputRead result;
        std::size_t held;  // bytes in out afterwards
    };
    ScratchFolder folder;
    for (const Case c :
         {Case{0, 10, InputRead::Ok, 0}, Case{10, 10, InputRead::Ok, 10},
          Case{11, 10, InputRead::TooLarge, 10}, Case{95, 95, InputRead::Ok, 95},
          Case{96, 95, InputRead::TooLarge, 95}, Case{70000, 65536, InputRead::TooLarge, 65536}}) {
        SCOPED_TRACE(std::to_string(c.fileSize) + "/" + std::to_string(c.limit));
        const std::string path = folder.file("f.bin");
        const Bytes content = countingBytes(c.fileSize);
        writeBytes(path, content);
        // The vector starts holding 0xEE, so an Ok result shows the reader replacing the vector's
        // contents rather than adding to them.
        Bytes got{0xEE};
        std::string error;
        EXPECT_EQ(readInputFile(path, c.limit, got, error), c.result);
        EXPECT_EQ(got, Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(c.held)));
        if (c.result == InputRead::TooLarge) {
            EXPECT_NE(error.find(path), std::string::npos) << error;
            // The message names both the path and the limit, as in "larger than 10 bytes".
            EXPECT_NE(error.find("larger than " + std::to_string(c.limit) + " bytes"), std::string::npos)
                << error;
            got.clear();
            // Unlike readInputFile, readWholeInput returns false on a too-large file and leaves
            // the vector empty.
            EXPECT_FALSE(readWholeInput(path, c.limit, got, error));
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST(InputFileTest, APathThatIsNoReadableFileIsNamedWithTheReason) {
    ScratchFolder folder;
    struct Case {
        std::string path, reason;
    };
    // A missing file, the scratch folder named with a trailing separator, and "." are each a
    // Failed read. The error quotes the path and gives a reason such as No such file or folder.
    for (const Case& c : {Case{folder.file("missing.bin"), "No such file"}, Case{folder.file(""), "folder"},
                          Case{folder.file("."), "folder"}}) {
        SCOPED_TRACE(c.path);
        Bytes got{1, 2};
        std::string error;
        EXPECT_EQ(readInputFile(c.path, 100, got, error), InputRead::Failed);
        // On failure the two bytes held before the call are gone.
        EXPECT_TRUE(got.empty());
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

#if defined(__unix__)
// Endless devices and huge files cost the limit and no more.
TEST(InputFileTest, EndlessOrHugeInputsStopAtTheLimit) {
    ScratchFolder folder;
    const std::string huge = folder.file("huge.bin");
    { std::ofstream(huge, std::ios::binary).put('x'); }
    // 100 MiB of sparse file, far above kMaxInputFile, alongside /dev/zero which never ends.
    fs::resize_file(huge, 100u * 1024 * 1024);  // sparse: costs the disk nothing
    for (const std::string& path : {std::string("/dev/zero"), huge}) {
        SCOPED_TRACE(path);
        Bytes got;
        std::string error;
        EXPECT_EQ(readInputFile(path, kMaxInputFile, got, error), InputRead::TooLarge);
        EXPECT_EQ(got.size(), kMaxInputFile);
        // Capacity of at most the limit plus one shows that the reader never reserved room for the
        // whole file or device.
        EXPECT_LE(got.capacity(), kMaxInputFile + 1);
    }
}

// A pipe (a file given as <(cat f)) is read once, as it comes, in pieces.
TEST(InputFileTest, APipeIsReadOnceAsItComes) {
    ScratchFolder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Bytes content = countingBytes(3000);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs in its own
    // thread. It sends three flushed 1000-byte pieces, so the reader gets the data in parts.
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        for (std::size_t i = 0; i < content.size(); i += 1000) {
            out.write(reinterpret_cast<const char*>(content.data() + i), 1000);
            out.flush();
        }
    });
    Bytes got;
    std::string error;
    EXPECT_EQ(readInputFile(fifo, 4096, got, error), InputRead::Ok) << error;
    // The join comes after the read, since the writer ends only once the reader has taken all 3000
    // bytes.
    writer.join();
    EXPECT_EQ(got, content);
}
#endif

}  // namespace
