#pragma once
// The USB HID port: the program card (and its boot loader) as the program sees them.
// Real implementation: HidapiController. Simulated one: sim/SimController.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace servoprog {

// One 64-byte report; byte 0 is the report ID (0x04 for every report of the program card).
using Report = std::array<std::uint8_t, 64>;
// The report ID at byte 0 of every report to and from the program card and its boot loader.
inline constexpr std::uint8_t kReportId = 0x04;

inline constexpr std::uint16_t kCardVendorId = 0x0471;  // the program card
inline constexpr std::uint16_t kBootVendorId = 0x0472;  // the program card in its boot loader
inline constexpr std::uint16_t kCardProductId = 0x13AA;

class HidDevice {
  public:
    virtual ~HidDevice() = default;

    virtual std::uint16_t vendorId() const = 0;
    virtual std::uint16_t productId() const = 0;
    // USB vendor and product strings (UTF-8); empty when the device reports none.
    virtual std::string vendorString() const = 0;
    virtual std::string productString() const = 0;

    // Writes one output report. Returns true when the whole report was written, false when the
    // device is gone, not checked out, or refused the write.
    virtual bool write(const Report& report) = 0;

    // Reads the next input report into `report`, waiting at most timeoutMs (0: only what has
    // already arrived). Returns 1 when a report was read, 0 when none arrived in time, -1 on
    // an error (device gone or not checked out); `report` is unchanged unless 1 is returned.
    virtual int read(Report& report, int timeoutMs) = 0;
};

using HidDevicePtr = std::shared_ptr<HidDevice>;

// What the controller knows of a device that is present (checked out or not).
struct HidDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string vendorString;
    std::string productString;
    std::string path;  // where the device sits (system path, or a name in the simulator)
    bool checkedOut = false;
};

// The device controller: tells of arrivals and removals and hands devices out for exclusive use.
// Events are delivered on the event loop, between other handlers, never inside an exchange.
class HidController {
  public:
    virtual ~HidController() = default;

    // Called once per device that appears; every device present when the controller starts
    // is reported once the event loop runs.
    virtual void setArrivalHandler(std::function<void(HidDevice&)> onArrival) = 0;
    // Called once per device that has gone away, with the device object (still alive during
    // the call; a checked-out device object stays valid until it is released).
    virtual void setUnplugHandler(std::function<void(HidDevice&)> onUnplug) = 0;

    // Hands out a present device with these IDs that is not checked out yet, opened for
    // reading and writing, or nullptr when there is none (or it cannot be opened).
    virtual HidDevicePtr checkOut(std::uint16_t vendorId, std::uint16_t productId) = 0;

    // Gives a checked-out device back; it can be checked out again while it is present.
    virtual void release(const HidDevicePtr& device) = 0;

    // The devices of the program card's identities that are present now.
    virtual std::vector<HidDeviceInfo> devices() const = 0;

    // Receives one line for the user when something needs their attention (a card that is
    // present but cannot be opened, with what to do about it).
    virtual void setNoticeHandler(std::function<void(const std::string&)> onNotice) { (void)onNotice; }
};

}  // namespace servoprog
