#include "cli/CliFiles.h"

#include <fstream>
#include <iterator>

#include "files/SafeFile.h"

namespace servoprog::cli {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return servoprog::writeFileReplacing(path, bytes.data(), bytes.size(), error);
}

}  // namespace servoprog::cli
