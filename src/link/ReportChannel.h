#pragma once
// The 64-byte report channel to the program card: the shared buffers OutReport and InReport,
// the two request framings and the four operations the features talk through.
//
// Framing A (block request), ReadBlock/WriteBlock and the detection probe:
//   @0 report ID 0x04, @1 command, @2 address high, @3 address low, @4 chunk length,
//   @5..63 data (writes)
// Framing B (command request), SendReport:
//   @0 report ID 0x04, @1 command, @2 payload count, @3..63 payload
// Answer: @0 report ID (not examined), @1 acknowledgement (0 = refused), @2 error code
//   (0 = none), @3..4 not examined, @5..63 payload.
// OutReport and InReport are never cleared: a request writes only the bytes its framing
// defines.

#include <cstdint>

#include "core/ProgramState.h"
#include "ports/Clock.h"
#include "ports/Hid.h"

namespace servoprog {

class WireTrace;

class ReportChannel {
  public:
    static constexpr int kChunk = 59;         // data bytes per block chunk
    static constexpr int kChunkPauseMs = 25;  // pause before every chunk
    static constexpr int kDefaultReadTimeoutMs = 1000;

    ReportChannel(ProgramState& state, Clock& clock) : state_(state), clock_(clock) {}

    Report OutReport{};  // the shared output report buffer
    Report InReport{};   // the shared input report buffer

    // Framing B. Sends nothing and returns false while AdapterConnected is false. Count 5 is
    // sent as count byte 4 followed by payload bytes 1..4 (payload byte 0 is not sent).
    // Returns whether the report was written.
    bool SendReport(std::uint8_t command, const std::uint8_t* payload, int count);

    // Reads one answer into InReport. Returns -1 (nothing read) while AdapterConnected is
    // false; 0 when the read failed or timed out, byte 1 is 0 or byte 2 is not 0 (buffer
    // untouched); otherwise copies InReport bytes 5..5+length-1 to buffer and returns length.
    int ReadReport(std::uint8_t* buffer, int length);

    // Framing A transfers in chunks of at most 59 bytes, each after a 25 ms pause. Length 0
    // returns true at once. Needs AdapterDevice (false without it). ReadBlock fails a chunk
    // on refusal or an error code; WriteBlock only on refusal. Chunks done before a failure
    // stay done.
    bool ReadBlock(std::uint8_t command, std::uint16_t address, std::uint8_t* destination,
                   std::uint16_t length);
    bool WriteBlock(std::uint8_t command, std::uint16_t address, const std::uint8_t* source,
                    std::uint16_t length);

    // The wire itself, for every device and framing (the probe and the boot loaders use it
    // directly). A read waits at most readTimeoutMs; a time-out is a failed read, and input
    // that arrives late is discarded before the next report goes to that device, so that it
    // can never be taken for the answer to a later request.
    bool writeReport(HidDevice& device, const Report& report);
    bool readReport(HidDevice& device, Report& report);

    void setTrace(WireTrace* trace) { trace_ = trace; }
    void setReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }
    int readTimeoutMs() const { return readTimeoutMs_; }

    // Reports written and read so far (benchmarks, tests).
    std::uint64_t exchanges() const { return reads_; }

  private:
    bool transferBlock(bool write, std::uint8_t command, std::uint16_t address, std::uint8_t* destination,
                       const std::uint8_t* source, std::uint16_t length);

    ProgramState& state_;
    Clock& clock_;
    WireTrace* trace_ = nullptr;
    int readTimeoutMs_ = kDefaultReadTimeoutMs;
    const HidDevice* lateInputFrom_ = nullptr;  // a device whose last read timed out
    std::uint64_t reads_ = 0;
};

}  // namespace servoprog
