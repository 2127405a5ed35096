/*
 * Builds requests in the shared OutReport buffer, writes them to the adapter and reads answers
 * into InReport, always through writeReport and readReport, which handle the trace and the
 * late-input bookkeeping. SendReport and ReadReport are single command exchanges. ReadBlock and
 * WriteBlock go through transferBlock, which splits a transfer into chunks and waits for an answer
 * to each. Every public operation acts on state_.AdapterDevice.
 */
#include "link/ReportChannel.h"

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "link/WireTrace.h"

namespace servoprog {

bool ReportChannel::writeReport(HidDevice& device, const Report& report) {
    if (lateInputFrom_ == &device) {
        // The answer to an earlier request may still arrive: drop whatever is waiting.
        Report stale;
        // Each read uses a zero wait and the loop runs until nothing is queued; the mark is then
        // cleared, so one timed-out read causes only one drain.
        while (device.read(stale, 0) == 1) {
        }
        lateInputFrom_ = nullptr;
    }
    if (trace_) trace_->written(device, report);
    return device.write(report);
}

bool ReportChannel::readReport(HidDevice& device, Report& report) {
    // Counted before the read, so failed and timed-out reads are counted too.
    ++reads_;
    const int got = device.read(report, readTimeoutMs_);
    if (got == 1) {
        if (trace_) trace_->read(device, report);
        return true;
    }
    // Only a time-out (0) marks the device. An error (-1) does not, so no drain follows it.
    if (got == 0) lateInputFrom_ = &device;
    if (trace_) trace_->readFailed(device);
    return false;
}

bool ReportChannel::SendReport(std::uint8_t command, const std::uint8_t* payload, int count) {
    if (!state_.AdapterConnected || !state_.AdapterDevice) return false;
    count = std::clamp(count, 0, 61);
    OutReport[0] = kReportId;
    OutReport[1] = command;
    // Example: count 5 with payload {9,1,2,3,4} writes count byte 4 and then 1,2,3,4 at @3..6.
    if (count == 5) {
        // The boot entry request relies on this: count byte 4, payload bytes 1..4.
        OutReport[2] = 4;
        std::memcpy(&OutReport[3], payload + 1, 4);
    } else {
        OutReport[2] = static_cast<std::uint8_t>(count);
        if (count > 0) std::memcpy(&OutReport[3], payload, static_cast<std::size_t>(count));
    }
    return writeReport(*state_.AdapterDevice, OutReport);
}

int ReportChannel::ReadReport(std::uint8_t* buffer, int length) {
    if (!state_.AdapterConnected || !state_.AdapterDevice) return -1;
    length = std::clamp(length, 0, kChunk);
    if (!readReport(*state_.AdapterDevice, InReport)) return 0;
    // When 0 is returned here, InReport already holds the refused or failed answer, because
    // readReport filled it.
    if (InReport[1] == 0 || InReport[2] != 0) return 0;
    if (length > 0) std::memcpy(buffer, &InReport[5], static_cast<std::size_t>(length));
    return length;
}

bool ReportChannel::transferBlock(bool write, std::uint8_t command, std::uint16_t address,
                                  std::uint8_t* destination, const std::uint8_t* source,
                                  std::uint16_t length) {
    int remaining = length;
    unsigned addr = address;
    while (remaining > 0) {
        if (!state_.AdapterDevice) return false;
        // Example: 130 bytes from 0x1000 go as chunks of 59, 59 and 12 at 0x1000, 0x103B and
        // 0x1076, with 75 ms of pauses in all.
        const int chunk = std::min(remaining, kChunk);
        clock_.sleepMs(kChunkPauseMs);
        // @0 ID, @1 command, @2-3 address (high first), @4 chunk length, @5.. data (writes)
        OutReport[0] = kReportId;
        OutReport[1] = command;
        // addr is unsigned and can pass 0xFFFF. Only its low 16 bits go on the wire, so 0x10000 is
        // sent as 0x0000.
        writeBe16(&OutReport[2], static_cast<std::uint16_t>(addr & 0xFFFF));
        OutReport[4] = static_cast<std::uint8_t>(chunk);
        if (write) {
            std::memcpy(&OutReport[5], source, static_cast<std::size_t>(chunk));
            source += chunk;
        }
        HidDevice& device = *state_.AdapterDevice;
        if (!writeReport(device, OutReport)) return false;
        if (!readReport(device, InReport)) return false;
        if (InReport[1] == 0) return false;
        if (!write) {
            if (InReport[2] != 0) return false;
            std::memcpy(destination, &InReport[5], static_cast<std::size_t>(chunk));
            destination += chunk;
        }
        addr += static_cast<unsigned>(chunk);
        remaining -= chunk;
    }
    return true;
}

bool ReportChannel::ReadBlock(std::uint8_t command, std::uint16_t address, std::uint8_t* destination,
                              std::uint16_t length) {
    return transferBlock(false, command, address, destination, nullptr, length);
}

bool ReportChannel::WriteBlock(std::uint8_t command, std::uint16_t address, const std::uint8_t* source,
                               std::uint16_t length) {
    return transferBlock(true, command, address, nullptr, source, length);
}

}  // namespace servoprog
