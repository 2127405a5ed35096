#include "cli/FileReports.h"

#include <filesystem>
#include <system_error>

#include "cli/Cli.h"
#include "core/Types.h"
#include "params/ParamCodecs.h"

namespace servoprog::cli {

namespace {

namespace fs = std::filesystem;

// The file as a full path, and its size: where the bytes went or came from.
std::string whereAndSize(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::absolute(fs::u8path(path), ec);
    if (ec) full = fs::u8path(path);
    const std::u8string text = full.lexically_normal().u8string();
    std::string out(text.begin(), text.end());
    const std::uintmax_t size = fs::file_size(full, ec);
    if (!ec) out += " (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
    return out;
}

}  // namespace

Outcome openParameterFile(Context& ctx, const std::string& path) {
    Programmer& p = ctx.programmer();
    ctx.ports().openFiles = {path};
    const Outcome opened = p.parameterFile.imgOpenClick();
    if (!opened.ok()) return opened;
    const ServoFamily family = p.state.CurrentFamily;
    ctx.out << "Opened " << whereAndSize(path);
    if (codecBlockSize(family) != 0)
        ctx.out << " into the " << familyName(family) << " editor.\n";
    else
        ctx.out << " for the next write.\n";
    return opened;
}

Outcome saveParameterFile(Context& ctx, const std::string& path) {
    Programmer& p = ctx.programmer();
    ctx.ports().saveFiles = {path};
    const Outcome saved = p.parameterFile.imgSaveClick();
    if (saved.ok())
        ctx.out << "Saved the " << familyName(p.state.CurrentFamily) << " settings to " << whereAndSize(path)
                << ".\n";
    return saved;
}

}  // namespace servoprog::cli
