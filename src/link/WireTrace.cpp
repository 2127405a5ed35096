#include "link/WireTrace.h"

#include <cstdio>

namespace servoprog {

void WireTrace::line(const HidDevice& device, char dir, const Report* report) {
    char head[48];
    std::snprintf(head, sizeof head, "%.1f %s %c", clock_.nowMs(),
                  device.vendorId() == kBootVendorId ? "boot" : "card", dir);
    std::string text = head;
    if (report) {
        static const char* kHex = "0123456789ABCDEF";
        text.reserve(text.size() + 64 * 3);
        for (std::uint8_t b : *report) {
            text += ' ';
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
    } else {
        text += " FAIL";
    }
    text += '\n';
    out_ << text;
    out_.flush();
}

void WireTrace::written(const HidDevice& device, const Report& report) { line(device, 'W', &report); }
void WireTrace::read(const HidDevice& device, const Report& report) { line(device, 'R', &report); }
void WireTrace::readFailed(const HidDevice& device) { line(device, 'R', nullptr); }

}  // namespace servoprog
