#include "cli/FileReports.h"

#include "cli/Cli.h"
#include "core/Types.h"
#include "params/ParamCodecs.h"
#include "program/FrontEnd.h"

namespace servoprog::cli {

Outcome openParameterFile(Context& ctx, const std::string& path) {
    Programmer& p = ctx.programmer();
    ctx.ports().openFiles = {path};
    const Outcome opened = p.parameterFile.imgOpenClick();
    if (!opened.ok()) return opened;
    const ServoFamily family = p.state.CurrentFamily;
    ctx.out << "Opened " << fileWhereAndSize(path);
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
        ctx.out << "Saved the " << familyName(p.state.CurrentFamily) << " settings to "
                << fileWhereAndSize(path) << ".\n";
    return saved;
}

}  // namespace servoprog::cli
