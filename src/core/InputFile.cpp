/*
 * Reads a whole file into memory, up to a size cap, and builds error messages that quote the path.
 * readInputFile turns the UTF-8 path into a filesystem path, reads at most limit + 1 bytes, and
 * returns Ok, TooLarge or Failed. readWholeInput collapses that result to a bool and leaves out
 * empty on any result but Ok.
 */
#include "core/InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace servoprog {

namespace fs = std::filesystem;

namespace {

// Windows' fopen would read a narrow path in the ANSI code page, hence the wide form there.
std::FILE* openForReading(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string reason(int error) {
    return std::generic_category().message(error);
}

}  // namespace

fs::path pathFromUtf8(const std::string& path) {
    // Viewing the bytes as char8_t makes the path decode them as UTF-8 rather than in the
    // platform's narrow encoding.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

InputRead readInputFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                        std::string& error) {
    out.clear();
    const fs::path file = pathFromUtf8(path);
    std::error_code ec;
    // The error_code form does not throw; when the status check fails, the code falls through to
    // the open, which reports the problem.
    if (fs::is_directory(file, ec)) {
        error = "Cannot read file " + quoted(path) + ": it is a folder, not a file.";
        return InputRead::Failed;
    }
    // errno is cleared so that a stale value is not reported; ENOENT stands in when the open fails
    // without setting errno.
    errno = 0;
    std::FILE* f = openForReading(file);
    if (!f) {
        error = "Cannot open file " + quoted(path) + ": " + reason(errno ? errno : ENOENT) + ".";
        return InputRead::Failed;
    }
    // One byte beyond the limit tells a file that is too large; nothing after it is read.
    std::vector<std::uint8_t> bytes(limit + 1);
    std::size_t got = 0;
    // fread may return fewer bytes than asked, so reading loops until the buffer is full or fread
    // returns 0 at end of file or on error.
    while (got < bytes.size()) {
        const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, f);
        if (n == 0) break;
        got += n;
    }
    const bool failed = std::ferror(f) != 0;
    // errno is captured before fclose, which could change it.
    const int readError = errno ? errno : EIO;
    std::fclose(f);
    if (failed) {
        error = "Cannot read file " + quoted(path) + ": " + reason(readError) + ".";
        return InputRead::Failed;
    }
    // For example, with a limit of 10 and a 15-byte file, 11 bytes are read and got is 11, greater
    // than 10. The result is TooLarge, and out keeps the first 10 bytes.
    if (got > limit) {
        bytes.resize(limit);
        out = std::move(bytes);
        error =
            "Cannot read file " + quoted(path) + ": it is larger than " + std::to_string(limit) + " bytes.";
        return InputRead::TooLarge;
    }
    bytes.resize(got);
    // This releases the spare capacity of the limit + 1 buffer.
    bytes.shrink_to_fit();
    out = std::move(bytes);
    return InputRead::Ok;
}

bool readWholeInput(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                    std::string& error) {
    if (readInputFile(path, limit, out, error) == InputRead::Ok) return true;
    // A TooLarge result also returns false here, and its truncated prefix is discarded.
    out.clear();
    return false;
}

}  // namespace servoprog
