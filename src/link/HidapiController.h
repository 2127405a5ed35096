#pragma once
// The program card on real USB, through hidapi (hidraw backend on Linux). hidapi 0.13 has no
// hot-plug events, so the two identities the program uses (vendor 0x0471 and 0x0472, product
// 0x13AA) are enumerated every 500 ms; new devices are reported as arrivals, missing ones as
// unplugged. Devices present at start are reported once the event loop runs.

#include <map>
#include <memory>
#include <string>

#include "link/Hid.h"
#include "platform/Clock.h"

namespace servoprog {

class HidapiDevice;

class HidapiController final : public HidController {
public:
    static constexpr int kScanIntervalMs = 500;

    explicit HidapiController(Clock& clock);
    ~HidapiController() override;

    void setArrivalHandler(std::function<void(HidDevice&)> onArrival) override;
    void setUnplugHandler(std::function<void(HidDevice&)> onUnplug) override;
    void setNoticeHandler(std::function<void(const std::string&)> onNotice) override;
    HidDevicePtr checkOut(std::uint16_t vendorId, std::uint16_t productId) override;
    void release(const HidDevicePtr& device) override;
    std::vector<HidDeviceInfo> devices() const override;

    // One enumeration pass: reports arrivals and removals (normally run by the timer).
    void scan();

private:
    Clock& clock_;
    std::unique_ptr<Timer> timer_;
    std::function<void(HidDevice&)> onArrival_;
    std::function<void(HidDevice&)> onUnplug_;
    std::function<void(const std::string&)> onNotice_;
    std::map<std::string, std::shared_ptr<HidapiDevice>> present_;  // by system path
    bool hidInitialised_ = false;
};

// The line shown when a card is present but cannot be opened.
std::string cannotOpenNotice(const std::string& path);

}  // namespace servoprog
