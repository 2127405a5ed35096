/*
 * Runs the parameter write or its preview, collects the settings it changes and an optional
 * read-back, and turns the result into report lines and an exit code. writeServo records the servo
 * family before the flow runs. It then gives the flow's lastWrite record to both changesOfWrite
 * and verifyWrite, together with whether the editor's temperature spin edit is enabled. The
 * formatting functions only read a finished WriteResult.
 */
#include "cli/WriteReport.h"

#include "cli/Cli.h"
#include "params/Families.h"

namespace servoprog::cli {

namespace {
// The limits count as in force exactly when the editor's temperature field is enabled.
bool limitsInForce(Programmer& p) {
    return p.editor.cxSpinEditTemp.enabled();
}
}  // namespace

WriteResult writeServo(Context& ctx, bool preview, bool verify) {
    Programmer& p = ctx.programmer();
    WriteResult result;
    // The family is read before the write flow runs.
    const ServoFamily family = p.state.CurrentFamily;
    result.outcome = preview ? p.parameters.PreviewWrite() : p.parameters.WriteParameters();
    // On failure the result has no changes and checked stays false.
    if (!result.outcome.ok()) return result;
    const ParameterFlows::WriteRecord& written = p.parameters.lastWrite();
    result.changes = changesOfWrite(family, written, limitsInForce(p));
    // A preview sends nothing, so there is nothing to read back.
    if (verify && !preview) {
        result.checked = true;
        result.check = verifyWrite(p.context, family, written, limitsInForce(p));
    }
    return result;
}

std::string changesInOneLine(const std::vector<SettingChange>& changes) {
    if (changes.empty()) return "no change";
    std::string line;
    for (const SettingChange& c : changes) line += (line.empty() ? "" : "; ") + changeLine(c);
    return line;
}

// With no setting-level differences it lists byte indices instead. For example, differingBytes {3,
// 7} gives "read back other values: bytes 3, 7", and a single index gives "byte 3".
std::string checkFailure(const WriteCheck& check) {
    if (!check.readBack) return "the block could not be read back";
    std::string text = "read back other values: ";
    if (check.settings.empty()) {
        text += "byte";
        if (check.differingBytes.size() > 1) text += "s";
        for (std::size_t i = 0; i < check.differingBytes.size(); ++i)
            text += (i ? ", " : " ") + std::to_string(check.differingBytes[i]);
        return text;
    }
    for (std::size_t i = 0; i < check.settings.size(); ++i) {
        const SettingChange& c = check.settings[i];
        text += (i ? "; " : "") + c.label + ": wrote " + c.before + ", reads " + c.after;
    }
    return text;
}

void printWriteReport(Context& ctx, const WriteResult& result, bool preview) {
    // A failed outcome prints nothing here.
    if (!result.outcome.ok()) return;
    const std::size_t n = result.changes.size();
    if (n == 0) {
        ctx.out << (preview ? "No setting would change.\n" : "No setting changed.\n");
    } else {
        // For example, n = 1 prints "Changed 1 setting:", and n = 2 prints "Changed 2 settings:".
        ctx.out << (preview ? "Would change " : "Changed ") << n << (n == 1 ? " setting:\n" : " settings:\n");
        for (const SettingChange& c : result.changes) ctx.out << "  " << changeLine(c) << "\n";
    }
    if (preview) ctx.out << "Nothing was written (--dry-run).\n";
    // The verdict appears only when a read-back took place.
    if (!result.checked) return;
    if (result.check.ok())
        ctx.out << "Verified: the servo holds what was written.\n";
    else
        ctx.out << "Verify failed: " << checkFailure(result.check) << "\n";
}

// result.ok() also fails when the read-back did not match, so a write that failed verification
// exits with kFailed.
int writeExitCode(const WriteResult& result) {
    return result.ok() ? kDone : kFailed;
}

}  // namespace servoprog::cli
