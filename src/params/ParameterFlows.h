#pragma once
// Reading, writing and factory defaults: the "Read", "Write" and "Default" buttons.
//
// A write never sends a block made from the editor alone: it reads the servo's current block,
// lets the family's encoder patch the fields the editor owns, and writes the result back, so
// every byte the editor does not know returns to the servo as the servo reported it.
// With Shift held, "Write" sends the bytes of a sealed configuration file instead.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Outcome.h"
#include "link/FlowContext.h"
#include "params/Families.h"

namespace servoprog {

class Editor;
class ServoIdentification;

// How loading a sealed configuration for the high-level write ended.
enum class SealedLoad {
    Loaded,     // the destination holds the file's bytes
    Refused,    // cancelled or refused (with the loader's own log line, if any): the write logs 506
    Abandoned,  // the loader showed an error box: the write ends without a log line of its own
};

class ParameterFlows {
  public:
    ParameterFlows(FlowContext& ctx, Editor& editor, ServoIdentification& identification);

    // "Read" (imgReadClick): identify the servo again and show its parameters; with Shift and
    // "tolmy" in the log, show the power tuning dialog instead.
    Outcome ReadParameters();
    // "Write" (img5Click): the normal write, or with Shift the high-level write.
    Outcome WriteParameters();
    // "Default" (vgcrnrbtnCornerButton9Click): ask the servo for its factory settings.
    Outcome RestoreDefaults();
    // A write up to the point where it would send the block, without sending it: the servo's
    // block is read and patched as WriteParameters would (with Shift, the sealed file's bytes
    // as the high-level write would), lastWrite() says what would go, and nothing is written,
    // kept as a backup or signalled.
    Outcome PreviewWrite();

    // The last write or preview: the servo's block as it was read before the write, the bytes
    // sent (for an Orin the 23-byte frame) and where they went.
    struct WriteRecord {
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> sent;
        BlockPlace to;
    };
    const WriteRecord& lastWrite() const { return lastWrite_; }

    // Lets the user choose a sealed configuration file, checks it and fills `destination`
    // (ParamBlock); logs its own errors. Set by the front end once files are available.
    std::function<SealedLoad(std::uint8_t* destination)> loadSealedConfig;

    // The block the last successful read got from the servo (the flow's own read buffer).
    const std::vector<std::uint8_t>& lastReadBlock() const { return lastRead_; }

    // Called with the servo's current block just before a write patches it (normal and
    // high-level write): the front end keeps it as a backup. `size` is the bytes read.
    std::function<void(const std::uint8_t* block, std::size_t size)> beforeWrite;

  private:
    Outcome highLevelWrite();
    Outcome normalWrite();
    // The servo's current block before a write; a failure is logged ("Error 04") and signalled.
    bool readCurrentBlock(const BlockPlace& place, std::uint8_t* block);
    Outcome writeOutcome(bool written, const char* failure);
    // Notes what the write reads and sends (lastWrite) and, unless previewing, sends it.
    Outcome sendWrite(const FamilyFacts& family, const std::uint8_t* current, const std::uint8_t* block,
                      std::uint16_t length, const char* failure);
    void resetIdentityAfterFailedQuery();
    // What the servo holds after a write (PendingChanges): the editor's settings, or those of
    // the block sent without the editor; not known after a failed send.
    void noteServoAfterWrite(const Outcome& outcome, bool fromEditor);
    // Logs a failure, signals it to an STM32 card and returns it.
    Outcome fail(const char* message);

    FlowContext& ctx_;
    Editor& editor_;
    ServoIdentification& identification_;
    std::vector<std::uint8_t> lastRead_;
    WriteRecord lastWrite_;
    bool previewOnly_ = false;
};

namespace text {
inline constexpr const char* kError01 = "Error 01:Please check connect of module!";
inline constexpr const char* kError02 = "Error 02:Please check connect of module!";
inline constexpr const char* kError03 = "Error 03:Can't read parameter!";
inline constexpr const char* kSuccessRead = "Success read parameter!";
inline constexpr const char* kError04 = "Error 04:Can't read parameter!";
inline constexpr const char* kError05 = "Error 05:Please check connect or module";
inline constexpr const char* kError06 = "Error 06:Can't write parameter!";
inline constexpr const char* kSuccessWrite = "Success write parameter!";
inline constexpr const char* kHighLevelMode = "High Level Write Mode!";
inline constexpr const char* kError506 = "Error 506:Can't write parameter!";
inline constexpr const char* kError507 = "Error 507:Can't write parameter!";
inline constexpr const char* kSuccessDefault = "Success to default!";
inline constexpr const char* kErrorDefault = "Error! Can't set default!";
inline constexpr const char* kPowerTuningWord = "tolmy";
}  // namespace text

}  // namespace servoprog
