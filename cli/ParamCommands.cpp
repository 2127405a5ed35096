// Commands about the servo's parameters: identify, read, write, defaults, and the offline
// decode and encode of raw parameter blocks.

#include <cstdio>

#include "cli/Cli.h"
#include "cli/CliArgs.h"
#include "cli/CliFiles.h"
#include "cli/FileReports.h"
#include "cli/TerminalText.h"
#include "cli/WriteReport.h"
#include "files/ParameterFile.h"
#include "params/EditorJson.h"
#include "params/EditorView.h"
#include "params/Families.h"
#include "params/ParamCodecs.h"

namespace servoprog::cli {

namespace {

std::string afterPrefix(const std::string& caption, const char* prefix) {
    const std::string p = prefix;
    return caption.rfind(p, 0) == 0 ? caption.substr(p.size()) : caption;
}

int identify(Context& ctx) {
    Args a;
    if (!parseArgs(ctx, {}, {}, a)) return kUsage;
    if (!a.positional.empty()) {
        ctx.err << "identify takes no arguments\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!ctx.waitForFamily()) return kFailed;
    Programmer& p = ctx.programmer();
    const auto captions = p.window.identityCaptions(pageOf(p.state.CurrentFamily));
    const auto field = [](const Label& label, const char* prefix) {
        return terminalText(afterPrefix(label.text(), prefix));
    };
    ctx.out << "family: " << familyName(p.state.CurrentFamily) << "\n"
            << "name: " << field(captions.name, text::kServoNamePrefix) << "\n"
            << "date: " << field(captions.date, text::kManufacturePrefix) << "\n"
            << "version: " << field(captions.firmware, text::kFirmwarePrefix) << "\n";
    return kDone;
}

// Connects, waits for the servo and runs the read flow. False when it failed.
bool readServo(Context& ctx) {
    Programmer& p = ctx.programmer();
    if (!ctx.waitForCard()) {
        ctx.err << "No program card found.\n";
        return false;
    }
    ctx.waitForServo();
    ctx.waitUntilReady();
    return p.parameters.ReadParameters().ok();
}

int read(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx, {"--json"}, {"-o"}, a)) return kUsage;
    if (!a.positional.empty()) {
        ctx.err << "read takes no positional arguments\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!readServo(ctx)) return kFailed;
    Programmer& p = ctx.programmer();
    if (a.values.count("-o") && !writeFileReplacing(a.values["-o"], p.parameters.lastReadBlock(), error)) {
        ctx.err << error << "\n";
        return kFailed;
    }
    if (a.flags.count("--json")) {
        ctx.out << editorStateJson(p.editor, p.state.CurrentFamily) << "\n";
    } else if (codecBlockSize(p.state.CurrentFamily) == 0) {
        ctx.err << "This servo has no parameter editor: there are no settings to show.\n";
    } else {
        for (const std::string& line : editorStateLines(p.editor, p.state.CurrentFamily))
            ctx.out << line << "\n";
    }
    return kDone;
}

// write [--from FILE.svo]: the Read flow (or the Open flow with FILE), the edits as a user makes
// them, then the normal write (--dry-run: only what it would change; --verify: read back).
int write(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx, {"--dry-run", "--verify"}, {"--from", "--set"}, a)) return kUsage;
    if (a.has("--dry-run") && a.has("--verify")) {
        ctx.err << "--verify checks a write: --dry-run writes nothing\n";
        return kUsage;
    }
    if (!a.positional.empty()) {
        ctx.err << "write takes --from FILE and --set KEY=VALUE only\n";
        return kUsage;
    }
    ctx.echoLog();
    Programmer& p = ctx.programmer();
    if (const std::string* from = a.value("--from")) {
        if (!ctx.waitForFamily()) return kFailed;
        if (!openParameterFile(ctx, *from).ok()) return kFailed;
    } else if (!readServo(ctx)) {
        return kFailed;
    }
    for (const auto& [key, value] : a.sets) {
        if (!applyUserEdit(p.editor, p.state.CurrentFamily, key, value, error)) {
            ctx.err << error << "\nNothing was written.\n";
            return kUsage;
        }
    }
    ctx.waitUntilReady();
    const bool preview = a.has("--dry-run");
    const WriteResult result = writeServo(ctx, preview, a.has("--verify"));
    printWriteReport(ctx, result, preview);
    return writeExitCode(result);
}

// defaults [--force]: the Default button's flow. The window disables that button once a servo's
// parameters have been shown, so without --force the command refuses where the button would.
int defaults(Context& ctx) {
    Args a;
    if (!parseArgs(ctx, {"--force"}, {}, a)) return kUsage;
    if (!a.positional.empty()) {
        ctx.err << "defaults takes --force only\n";
        return kUsage;
    }
    ctx.echoLog();
    if (!ctx.waitForCard()) {
        ctx.err << "No program card found.\n";
        return kFailed;
    }
    Programmer& p = ctx.programmer();
    ctx.clock().runUntil([&] { return p.state.ServoPresent && p.state.ServoWasPresent && !p.state.PollBusy; },
                         1000);
    ctx.waitUntilReady();
    if (!p.window.vgcrnrbtnCornerButton9.enabled() && !a.flags.count("--force")) {
        ctx.err << "Not sent: the Default button is disabled once a servo's parameters are shown (this "
                << familyName(p.state.CurrentFamily)
                << " servo's were). Give --force to send the factory reset anyway.\n";
        return kFailed;
    }
    const Outcome outcome = p.parameters.RestoreDefaults();
    if (outcome == Outcome::Kind::Refused)  // the flow asked nothing and logged nothing
        ctx.err << (p.state.AdapterConnected
                        ? "Not sent: the card did not answer the last poll of the servo.\n"
                        : "Not sent: the program card is gone.\n");
    return exitCodeFor(outcome);
}

// decode/encode: the block file and the family's block size. kDone, kUsage for a wrong command
// line, kFailed for a file that cannot be read or is no block of the family.
int loadBlockFile(Context& ctx, const Args& a, ServoFamily& family, std::vector<std::uint8_t>& block,
                  const std::string& fileOption) {
    auto f = a.values.find("--family");
    if (f == a.values.end() || !parseFamily(f->second, family) || codecBlockSize(family) == 0) {
        ctx.err << "--family must be pavo, quill, rune or orin\n";
        return kUsage;
    }
    const std::string path = fileOption.empty() ? (a.positional.size() == 1 ? a.positional[0] : "")
                                                : (a.values.count(fileOption) ? a.values.at(fileOption) : "");
    if (path.empty()) {
        ctx.err << "give one block file\n";
        return kUsage;
    }
    std::string error;
    switch (readInputFile(path, kParamBlockSize, block, error)) {
        case InputRead::Failed:
            ctx.err << error << "\n";
            return kFailed;
        case InputRead::TooLarge:
            ctx.err << path << " holds more than " << kParamBlockSize << " bytes: no parameter block\n";
            return kFailed;
        case InputRead::Ok:
            break;
    }
    const std::size_t want = parameterFileSize(family);
    // A Quill's block as read from the servo (read -o) is shorter than its parameter file.
    if (block.size() == want || (family == ServoFamily::Quill && block.size() == kQuillBlockSize))
        return kDone;
    ctx.err << path << " holds " << block.size() << " bytes; a " << familyName(family) << " block has "
            << want;
    if (family == ServoFamily::Quill) ctx.err << " (a parameter file) or " << kQuillBlockSize << " (as read)";
    ctx.err << "\n";
    return kFailed;
}

// Puts the block into the editor the way the read flow does: date check, then the decoder.
void decodeIntoEditor(Programmer& p, ServoFamily family, const std::vector<std::uint8_t>& block,
                      bool quillLimits) {
    p.state.CurrentFamily = family;
    const FamilyFacts& facts = *familyFacts(family);
    p.editor.cxSpinEditTemp.setEnabled(quillLimits && facts.limitEditsByVersion);
    p.editor.cxSpinEditCurr.setEnabled(quillLimits && facts.limitEditsByVersion);
    if (facts.checksProductionDate)
        p.identification.CheckProductionDate(block.data());
    else if (!facts.legacyOnly)  // an Orin's date is in its identity block: the flag stays
        p.state.ProducedSinceMay2020 = false;
    std::vector<std::uint8_t> copy = block;
    copy.resize(kParamBlockSize, 0);
    decodeForFamily(p.editor, family, copy.data(), copy.size());
}

int decode(Context& ctx) {
    Args a;
    if (!parseArgs(ctx, {"--quill-limits"}, {"--family"}, a)) return kUsage;
    ServoFamily family;
    std::vector<std::uint8_t> block;
    if (const int code = loadBlockFile(ctx, a, family, block, ""); code != kDone) return code;
    Programmer& p = ctx.programmer();
    decodeIntoEditor(p, family, block, a.flags.count("--quill-limits") > 0);
    ctx.out << editorStateJson(p.editor, family) << "\n";
    return kDone;
}

int encode(Context& ctx) {
    Args a;
    std::string error;
    if (!parseArgs(ctx, {"--quill-limits", "--frame"}, {"--family", "--base", "-o", "--set"}, a))
        return kUsage;
    if (!a.positional.empty()) {
        ctx.err << "encode takes no positional arguments\n";
        return kUsage;
    }
    if (!a.values.count("-o")) {
        ctx.err << "encode needs -o OUT\n";
        return kUsage;
    }
    ServoFamily family;
    std::vector<std::uint8_t> block;
    if (const int code = loadBlockFile(ctx, a, family, block, "--base"); code != kDone) return code;
    if (a.flags.count("--frame") && !familyFacts(family)->writesOrinFrame) {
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
        {"identify", "", "waits for a servo and prints its family, name, production date and version",
         identify},
        {"read", "[--json] [-o FILE]",
         "reads the servo's parameters and prints them as the window shows them (--json: as JSON); -o keeps "
         "the raw block",
         read},
        {"write", "[--from FILE.svo] [--set KEY=VALUE]... [--dry-run | --verify]",
         "reads the servo (or opens FILE), applies the edits as a user would, writes them back and lists "
         "what changed; --dry-run only lists it, --verify reads the block back",
         write},
        {"defaults", "[--force]",
         "asks the servo for its factory settings; refused where the window's Default button is disabled "
         "(a servo's parameters shown) unless --force",
         defaults},
        {"decode", "--family F FILE [--quill-limits]",
         "prints the editor state after decoding a raw block file", decode},
        {"encode", "--family F --base FILE [--quill-limits] [--set KEY=VALUE]... [--frame] -o OUT",
         "decodes FILE, applies the edits, encodes over it and writes OUT", encode},
    };
    return commands;
}

}  // namespace servoprog::cli
