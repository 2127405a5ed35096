/*
 * Rebuilds the block a write should leave, by laying the bytes sent over the block read before the
 * write, and compares it with a read-back. sentBytes gives where the block's bytes start in what
 * was sent and how many there are. blockAfterWrite, changesOfWrite and compareWritten all use it.
 * verifyWrite reads the family's block from the channel and passes it to compareWritten, which
 * decodes settings only when some byte differs.
 */
#include "params/WriteCheck.h"

#include <array>

#include "link/CardCommands.h"
#include "params/Families.h"

namespace servoprog {

namespace {
// Where the block's bytes start in what was sent, and how many of them were sent.
struct SentBytes {
    std::size_t skip = 0;
    std::size_t count = 0;
};

SentBytes sentBytes(const FamilyFacts& facts, const ParameterFlows::WriteRecord& written) {
    if (facts.writesOrinFrame)  // the marker, block bytes 0..20, the sum
        return {1, written.sent.size() >= 2 ? written.sent.size() - 2 : 0};
    return {0, written.sent.size()};
}
}  // namespace

std::vector<std::uint8_t> blockAfterWrite(ServoFamily family, const ParameterFlows::WriteRecord& written) {
    std::vector<std::uint8_t> block = written.before;
    const FamilyFacts* facts = familyFacts(family);
    // An unknown family gets the block as it was before the write.
    if (!facts) return block;
    const SentBytes sent = sentBytes(*facts, written);
    // A shorter `before` is padded with zeros; bytes past the sent count keep their old values.
    if (block.size() < sent.count) block.resize(sent.count, 0);
    for (std::size_t i = 0; i < sent.count; ++i) block[i] = written.sent[i + sent.skip];
    return block;
}

std::vector<SettingChange> changesOfWrite(ServoFamily family, const ParameterFlows::WriteRecord& written,
                                          bool limits) {
    return blockDiff(family, written.before, blockAfterWrite(family, written), limits);
}

WriteCheck compareWritten(ServoFamily family, const ParameterFlows::WriteRecord& written,
                          const std::vector<std::uint8_t>& readBack, bool limits) {
    WriteCheck check;
    const FamilyFacts* facts = familyFacts(family);
    // With an unknown family readBack stays false, so ok() is false.
    if (!facts) return check;
    check.readBack = true;
    const std::vector<std::uint8_t> intended = blockAfterWrite(family, written);
    const SentBytes sent = sentBytes(*facts, written);
    // Only sent offsets are checked. An offset past the end of the read-back counts as differing.
    for (std::size_t i = 0; i < sent.count; ++i)
        if (i >= readBack.size() || readBack[i] != intended[i])
            check.differingBytes.push_back(static_cast<int>(i));
    if (!check.differingBytes.empty()) check.settings = blockDiff(family, intended, readBack, limits);
    return check;
}

WriteCheck verifyWrite(FlowContext& ctx, ServoFamily family, const ParameterFlows::WriteRecord& written,
                       bool limits) {
    const FamilyFacts* facts = familyFacts(family);
    // No family facts, nothing sent, or a failed read below give a default WriteCheck with
    // readBack false.
    if (!facts || written.sent.empty()) return {};
    // Zero-filled, and sized for any family; only facts->block.length bytes are read and compared.
    std::array<std::uint8_t, kParamBlockSize> buffer{};
    if (!ctx.channel.ReadBlock(card::kReadMemory, facts->block.address, buffer.data(), facts->block.length))
        return {};
    return compareWritten(family, written, {buffer.begin(), buffer.begin() + facts->block.length}, limits);
}

}  // namespace servoprog
