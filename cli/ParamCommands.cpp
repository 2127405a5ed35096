// Commands about the servo's parameters: identify, read, write, defaults, and the offline
// decode and encode of raw parameter blocks.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "cli/Cli.h"
#include "cli/CliFiles.h"
#include "params/EditorJson.h"
#include "params/ParamCodecs.h"

namespace servoprog::cli {

namespace {

constexpr double kServoWaitMs = 3000;

// Parsed arguments of a command: flags, options with a value, repeated --set, positionals.
struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> sets;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

bool parseArgs(const std::vector<std::string>& in, const std::set<std::string>& flagNames,
               const std::set<std::string>& valueNames, Args& out, std::string& error) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::string& a = in[i];
        if (flagNames.count(a)) {
            out.flags.insert(a);
        } else if (valueNames.count(a) || a == "--set") {
            if (i + 1 >= in.size()) {
                error = a + " needs a value";
                return false;
            }
            const std::string& v = in[++i];
            if (a == "--set") {
                const auto eq = v.find('=');
                if (eq == std::string::npos || eq == 0) {
                    error = "--set needs KEY=VALUE, not '" + v + "'";
                    return false;
                }
                out.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
            } else {
                out.values[a] = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

std::string afterPrefix(const std::string& caption, const char* prefix) {
    const std::string p = prefix;
    return caption.rfind(p, 0) == 0 ? caption.substr(p.size()) : caption;
}

// Runs the event loop until the poll has identified a servo and finished its plug-in steps.
bool waitForServo(Context& ctx) {
    if (!ctx.waitForCard()) {
        ctx.err << "No program card found.\n";
        return false;
    }
    Programmer& p = ctx.programmer();
    return ctx.clock().runUntil(
        [&] { return p.state.ServoPresent && p.state.ServoWasPresent && !p.state.PollBusy; }, kServoWaitMs);
}

// Runs until the poll is idle and a read or write may start (the 300 ms guard has passed).
void waitUntilReady(Context& ctx) {
    Programmer& p = ctx.programmer();
    ctx.clock().runUntil([&] { return !p.tmr2->enabled() && !p.state.PollBusy; }, 2000);
}

int identify(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx.options.args, {}, {}, a, error) || !a.positional.empty()) {
        ctx.err << (error.empty() ? "identify takes no arguments" : error) << "\n";
        return kUsage;
    }
    ctx.echoLog();
    Programmer& p = ctx.programmer();
    if (!waitForServo(ctx)) {
        if (!p.state.AdapterConnected) return kFailed;
        // A Vexo answers only the identity query of the Read button, not the poll.
        waitUntilReady(ctx);
        p.parameters.ReadParameters();
        if (p.state.CurrentFamily != ServoFamily::Vexo) {
            ctx.err << "No servo found.\n";
            return kFailed;
        }
    }
    const bool rune = p.state.CurrentFamily == ServoFamily::Rune;
    const auto& w = p.window;
    ctx.out << "family: " << familyName(p.state.CurrentFamily) << "\n"
            << "name: " << afterPrefix((rune ? w.cxlbl5 : w.cxlblServoName).text(), text::kServoNamePrefix) << "\n"
            << "date: " << afterPrefix((rune ? w.cxlbl6 : w.cxlblManuf).text(), text::kManufacturePrefix) << "\n"
            << "version: " << afterPrefix((rune ? w.cxlbl7 : w.cxlblFirm).text(), text::kFirmwarePrefix) << "\n";
    return kDone;
}

// Connects, waits for the servo and runs the read flow. False when it failed.
bool readServo(Context& ctx) {
    Programmer& p = ctx.programmer();
    if (!waitForServo(ctx) && !p.state.AdapterConnected) return false;
    waitUntilReady(ctx);
    p.parameters.ReadParameters();
    return !ctx.errorLogged() && !p.parameters.lastReadBlock().empty() &&
           p.state.CurrentFamily != ServoFamily::None;
}

int read(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx.options.args, {"--json"}, {"-o"}, a, error) || !a.positional.empty()) {
        ctx.err << (error.empty() ? "read takes no positional arguments" : error) << "\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!readServo(ctx)) return kFailed;
    Programmer& p = ctx.programmer();
    if (a.values.count("-o") &&
        !writeFileReplacing(a.values["-o"], p.parameters.lastReadBlock(), error)) {
        ctx.err << error << "\n";
        return kFailed;
    }
    if (a.flags.count("--json")) ctx.out << editorStateJson(p.editor, p.state.CurrentFamily) << "\n";
    return kDone;
}

int write(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx.options.args, {}, {}, a, error) || !a.positional.empty()) {
        ctx.err << (error.empty() ? "write takes only --set KEY=VALUE" : error) << "\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!readServo(ctx)) return kFailed;
    Programmer& p = ctx.programmer();
    for (const auto& [key, value] : a.sets) {
        if (!applyUserEdit(p.editor, p.state.CurrentFamily, key, value, error)) {
            ctx.err << error << "\nNothing was written.\n";
            return kUsage;
        }
    }
    waitUntilReady(ctx);
    p.parameters.WriteParameters();
    return ctx.errorLogged() ? kFailed : kDone;
}

int defaults(Context& ctx) {
    if (!ctx.options.args.empty()) {
        ctx.err << "defaults takes no arguments\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!ctx.waitForCard()) {
        ctx.err << "No program card found.\n";
        return kFailed;
    }
    Programmer& p = ctx.programmer();
    ctx.clock().runUntil([&] { return p.state.ServoPresent && p.state.ServoWasPresent && !p.state.PollBusy; }, 1000);
    waitUntilReady(ctx);
    p.parameters.RestoreDefaults();
    return ctx.errorLogged() ? kFailed : kDone;
}

// decode/encode: the block file and the family's block size.
bool loadBlockFile(Context& ctx, const Args& a, ServoFamily& family, std::vector<std::uint8_t>& block,
                   const std::string& fileOption) {
    auto f = a.values.find("--family");
    if (f == a.values.end() || !parseFamily(f->second, family) || codecBlockSize(family) == 0) {
        ctx.err << "--family must be pavo, quill, rune or orin\n";
        return false;
    }
    const std::string path = fileOption.empty() ? (a.positional.size() == 1 ? a.positional[0] : "")
                                                : (a.values.count(fileOption) ? a.values.at(fileOption) : "");
    if (path.empty()) {
        ctx.err << "give one block file\n";
        return false;
    }
    std::string error;
    if (!readWholeFile(path, block, error)) {
        ctx.err << error << "\n";
        return false;
    }
    const std::size_t want = family == ServoFamily::Orin ? kOrinBlockSize : kPavoBlockSize;
    if (block.size() != want) {
        ctx.err << path << " holds " << block.size() << " bytes; a " << familyName(family) << " block has "
                << want << "\n";
        return false;
    }
    return true;
}

// Puts the block into the editor the way the read flow does: date check, then the decoder.
void decodeIntoEditor(Programmer& p, ServoFamily family, const std::vector<std::uint8_t>& block, bool quillLimits) {
    p.state.CurrentFamily = family;
    p.editor.cxSpinEditTemp.setEnabled(quillLimits && family == ServoFamily::Quill);
    p.editor.cxSpinEditCurr.setEnabled(quillLimits && family == ServoFamily::Quill);
    if (family == ServoFamily::Rune)
        p.state.ProducedSinceMay2020 = false;
    else if (family != ServoFamily::Orin)
        p.poll.CheckProductionDate(block.data());
    std::vector<std::uint8_t> copy = block;
    copy.resize(kParamBlockSize, 0);
    decodeForFamily(p.editor, family, copy.data(), copy.size());
}

int decode(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx.options.args, {"--quill-limits"}, {"--family"}, a, error)) {
        ctx.err << error << "\n";
        return kUsage;
    }
    ServoFamily family;
    std::vector<std::uint8_t> block;
    if (!loadBlockFile(ctx, a, family, block, "")) return kUsage;
    Programmer& p = ctx.programmer();
    decodeIntoEditor(p, family, block, a.flags.count("--quill-limits") > 0);
    ctx.out << editorStateJson(p.editor, family) << "\n";
    return kDone;
}

int encode(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx.options.args, {"--quill-limits", "--frame"}, {"--family", "--base", "-o"}, a, error) ||
        !a.positional.empty()) {
        ctx.err << (error.empty() ? "encode takes no positional arguments" : error) << "\n";
        return kUsage;
    }
    ServoFamily family;
    std::vector<std::uint8_t> block;
    if (!loadBlockFile(ctx, a, family, block, "--base")) return kUsage;
    if (!a.values.count("-o")) {
        ctx.err << "encode needs -o OUT\n";
        return kUsage;
    }
    if (a.flags.count("--frame") && family != ServoFamily::Orin) {
        ctx.err << "--frame is for orin blocks\n";
        return kUsage;
    }
    Programmer& p = ctx.programmer();
    decodeIntoEditor(p, family, block, a.flags.count("--quill-limits") > 0);
    for (const auto& [key, value] : a.sets) {
        if (!applyUserEdit(p.editor, family, key, value, error)) {
            ctx.err << error << "\nNothing was written.\n";
            return kUsage;
        }
    }
    std::vector<std::uint8_t> out = block;
    out.resize(kParamBlockSize, 0);
    encodeForFamily(p.editor, family, out.data(), out.size());
    std::size_t size = block.size();
    if (a.flags.count("--frame")) {
        BuildOrinWriteFrame(out.data(), out.size());
        size = kOrinWriteFrameSize;
    }
    out.resize(size);
    if (!writeFileReplacing(a.values["-o"], out, error)) {
        ctx.err << error << "\n";
        return kFailed;
    }
    return kDone;
}

}  // namespace

const std::vector<Command>& paramCommands() {
    static const std::vector<Command> commands = {
        {"identify", "", "waits for a servo and prints its family, name, production date and version", identify},
        {"read", "[--json] [-o FILE]", "reads the servo's parameters; --json prints the editor, -o keeps the raw block",
         read},
        {"write", "[--set KEY=VALUE]...", "reads the servo, applies the edits as a user would, writes them back", write},
        {"defaults", "", "asks the servo for its factory settings", defaults},
        {"decode", "--family F FILE [--quill-limits]", "prints the editor state after decoding a raw block file",
         decode},
        {"encode", "--family F --base FILE [--quill-limits] [--set KEY=VALUE]... [--frame] -o OUT",
         "decodes FILE, applies the edits, encodes over it and writes OUT", encode},
    };
    return commands;
}

}  // namespace servoprog::cli
