#include "link/WireTrace.h"
#include "core/Text.h"

#include <cstdio>

namespace servoprog {

// Writes one trace line per report: a head with the clock time, "card" or "boot" chosen by vendor
// ID, and the direction, followed by each report byte in hex, or FAIL when there is no report.
void WireTrace::line(const HidDevice& device, char dir, const Report* report) {
    char head[48];
    std::snprintf(head, sizeof head, "%.1f %s %c", clock_.nowMs(),
                  device.vendorId() == kBootVendorId ? "boot" : "card", dir);
    std::string text = head;
    if (report) {
        // Three characters per byte: a space and two hex digits.
        text.reserve(text.size() + 64 * 3);
        for (std::uint8_t b : *report) {
            text += ' ';
            appendHexByte(text, b);
        }
    } else {
        text += " FAIL";
    }
    text += '\n';
    out_ << text;
    out_.flush();
}

void WireTrace::written(const HidDevice& device, const Report& report) {
    line(device, 'W', &report);
}
void WireTrace::read(const HidDevice& device, const Report& report) {
    line(device, 'R', &report);
}
void WireTrace::readFailed(const HidDevice& device) {
    line(device, 'R', nullptr);
}

}  // namespace servoprog
