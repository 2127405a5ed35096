/*
 * Forwards reading and replacing to the shared file helpers, creates folders, and implements
 * PrivateCopy, which writes bytes into a newly and exclusively created temporary file and removes
 * it again in its destructor.
 */
#include "cli/CliFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "files/SafeFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace servoprog::cli {

namespace fs = std::filesystem;

bool readWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                   std::string& error) {
    return readWholeInput(path, limit, out, error);
}

bool writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return servoprog::writeFileReplacing(path, bytes.data(), bytes.size(), error);
}

bool makeFolder(const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path folder = pathFromUtf8(path);
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    // When create_directories reports no error but the path is still not a folder, the message
    // says that a file holds the name.
    if (ec || !fs::is_directory(folder)) {
        error =
            "Cannot create folder \"" + path + "\": " + (ec ? ec.message() : "a file has that name") + ".";
        return false;
    }
    return true;
}

PrivateCopy::~PrivateCopy() {
    // path_ stays empty when make never created a file; a failed removal is ignored.
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove(pathFromUtf8(path_), ec);
}

bool PrivateCopy::make(const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) {
        error = "No temporary folder: " + ec.message() + ".";
        return false;
    }
    // Random names are tried up to 100 times. On POSIX only a name clash retries and any other
    // open failure stops at once; on Windows every failure of the exclusive "x" open retries.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path file = folder / ("servoprog-" + std::to_string(random()) + ".tmp");
        // Created exclusively with no rights for anyone else: nobody can read or swap it.
#ifdef _WIN32
        std::FILE* f = _wfopen(file.c_str(), L"wbx");
        if (!f) continue;
#else
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        std::FILE* f = ::fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            fs::remove(file, ec);
            break;
        }
#endif
        const std::u8string name = file.u8string();
        // path_ is set before writing, so the destructor also removes a file whose write failed.
        path_.assign(name.begin(), name.end());
        // Empty bytes skip fwrite and leave an empty file. fclose is checked too, because buffered
        // write errors may only appear when the file is closed.
        const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
        if (std::fclose(f) != 0 || !written) {
            error = "Cannot write a temporary copy in \"" + folder.string() + "\".";
            return false;  // the destructor removes it
        }
        return true;
    }
    // Reached after 100 name clashes or after an open or fdopen failure broke out of the loop.
    error = "Cannot create a temporary copy in \"" + folder.string() + "\".";
    return false;
}

}  // namespace servoprog::cli
