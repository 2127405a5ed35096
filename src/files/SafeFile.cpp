#include "files/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace servoprog {

namespace fs = std::filesystem;

namespace {

// Windows' fopen would read a narrow path in the ANSI code page, hence the wide form there.
std::FILE* openPath(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::string reason(int error) {
    return std::generic_category().message(error);
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// A fresh file beside `target`, created exclusively so that no existing file is ever touched.
std::FILE* createBeside(const fs::path& target, fs::path& temp, int& error) {
    for (int n = 0; n < 100; ++n) {
        fs::path leaf = ".";
        leaf += target.filename().native();
        // Appended piece by piece: g++ 12 at -O3 takes "." + std::string for overlapping
        // copies (a false -Wrestrict).
        leaf += ".";
        leaf += std::to_string(n);
        leaf += ".tmp";
        temp = target.parent_path() / leaf;
        errno = 0;
        if (std::FILE* f = openPath(temp, "wbx")) return f;
        error = errno;
        if (error != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

bool readFileHead(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                  std::string& error) {
    // A longer file is no failure here: its first `limit` bytes are what the caller asked for.
    return readInputFile(path, limit, out, error) != InputRead::Failed;
}

bool writeFileReplacing(const std::string& path, const std::uint8_t* bytes, std::size_t size,
                        std::string& error) {
    std::error_code ec;
    fs::path target = pathFromUtf8(path);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (ec) {
            // A new file in its place would replace the link (or land wherever it points).
            error = "Cannot replace file " + quoted(path) + ": it is a link to nothing.";
            return false;
        }
        target = resolved;
    }
    // The rename below would put a regular file in place of a device, a FIFO or a socket.
    const fs::file_status existing = fs::status(target, ec);
    if (!ec && fs::exists(existing) && !fs::is_regular_file(existing)) {
        error = "Cannot replace file " + quoted(path) + ": it is " +
                (fs::is_directory(existing) ? "a folder" : "not a regular file") + ".";
        return false;
    }
    fs::path temp;
    int openError = 0;
    std::FILE* f = createBeside(target, temp, openError);
    if (!f) {
        error = "Cannot create file " + quoted(path) + ": " + reason(openError) + ".";
        return false;
    }
    int writeError = 0;
    auto step = [&](bool done) {
        if (!done && writeError == 0) writeError = errno ? errno : EIO;
    };
    errno = 0;
    step(size == 0 || std::fwrite(bytes, 1, size, f) == size);
    step(std::fflush(f) == 0);
    step(std::fclose(f) == 0);
    if (writeError != 0) {
        fs::remove(temp, ec);
        error = "Cannot write file " + quoted(path) + ": " + reason(writeError) + ".";
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = "Cannot replace file " + quoted(path) + ": " + ec.message() + ".";
        return false;
    }
    return true;
}

}  // namespace servoprog
