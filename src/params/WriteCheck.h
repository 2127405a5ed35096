#pragma once
// Verifying a write: the block is read back with the read a write starts with, and the bytes
// the write sent are compared with what the servo now holds (an Orin's frame carries block
// bytes 0..20). A mismatch names the settings whose shown value differs.

#include <cstdint>
#include <vector>

#include "link/FlowContext.h"
#include "params/ParameterFlows.h"
#include "params/SettingsDiff.h"

namespace servoprog {

struct WriteCheck {
    bool readBack = false;            // false: the read failed, nothing was compared
    std::vector<int> differingBytes;  // block offsets whose byte is not what was sent
    // Settings that read back otherwise: `before` as written, `after` as the servo holds it.
    std::vector<SettingChange> settings;

    bool ok() const { return readBack && differingBytes.empty(); }
};

// The block the servo holds after `written` took: the block as read before the write with the
// bytes sent in place (an Orin's frame carries block bytes 0..20).
std::vector<std::uint8_t> blockAfterWrite(ServoFamily family, const ParameterFlows::WriteRecord& written);

// The settings a write changes: the block before it against blockAfterWrite.
std::vector<SettingChange> changesOfWrite(ServoFamily family, const ParameterFlows::WriteRecord& written,
                                          bool limits);

// Reads the servo's block back and compares it with `written`. Sends one block read, logs
// nothing. `limits`: the servo has temperature and current limits (a Quill).
WriteCheck verifyWrite(FlowContext& ctx, ServoFamily family, const ParameterFlows::WriteRecord& written,
                       bool limits);

// The comparison alone: `readBack` is the block as the servo now reports it.
WriteCheck compareWritten(ServoFamily family, const ParameterFlows::WriteRecord& written,
                          const std::vector<std::uint8_t>& readBack, bool limits);

}  // namespace servoprog
