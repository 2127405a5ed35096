#pragma once
// What a write changes and whether it took: the write and apply commands and the batch run the
// Write flow (or its preview) through here, print the settings that change and, when asked,
// read the block back and compare it with what was sent.

#include <string>
#include <vector>

#include "core/Outcome.h"
#include "params/SettingsDiff.h"
#include "params/WriteCheck.h"

namespace servoprog::cli {

class Context;

struct WriteResult {
    Outcome outcome;                     // the Write flow's (or the preview's)
    std::vector<SettingChange> changes;  // the settings the write changes (when it got that far)
    bool checked = false;                // a read-back took place
    WriteCheck check;
    // Written (or previewed) and, if checked, read back as sent.
    bool ok() const { return outcome.ok() && (!checked || check.ok()); }
};

// The Write flow as the program stands (the editor set up, Shift for a sealed file): with
// `preview` nothing is sent; with `verify` the block is read back after a write that succeeded.
WriteResult writeServo(Context& ctx, bool preview, bool verify);

// The lines a command prints for a write: "Would change 2 settings:" or "Changed 2 settings:"
// with one indented line per setting, and the verification's verdict.
void printWriteReport(Context& ctx, const WriteResult& result, bool preview);

// The changes as one line: "Travel Range L: 100 -> 80; FUTABA SR: off -> on" ("no change").
std::string changesInOneLine(const std::vector<SettingChange>& changes);
// A failed verification in a few words: "read back: Travel Range L: wrote 80, reads 100".
std::string checkFailure(const WriteCheck& check);

// The exit code of write and apply: 0 written (and verified), 1 otherwise.
int writeExitCode(const WriteResult& result);

}  // namespace servoprog::cli
