#pragma once
// The program card on real USB, through hidapi (hidraw backend on Linux). hidapi 0.13 has no
// hot-plug events, so the two identities the program uses (vendor 0x0471 and 0x0472, product
// 0x13AA) are enumerated every 500 ms; new devices are reported as arrivals, missing ones as
// unplugged. Devices present at start are reported once the event loop runs.

#include <map>
#include <memory>
#include <string>

#include "ports/Clock.h"
#include "ports/Hid.h"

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

// The udev rule 60-servoprog.rules, which gives the user at the local seat access to the card.
struct UdevRule {
    enum class Where {
        InForce,    // in one of udev's own folders: it needs loading, or the user is not at the seat
        Available,  // installed with the program elsewhere, or in the source tree: copy it to udev
        Missing,    // not found
    };
    Where where = Where::Missing;
    std::string path;  // the rule file, unless Missing
};
// Looks for the rule in udev's folders, then beside the installed program, then in the source tree.
UdevRule findUdevRule();

// The one line shown when a card is present but cannot be opened: names the rule and the command
// that puts it in force.
std::string cannotOpenNotice(const std::string& path, const UdevRule& rule);
std::string cannotOpenNotice(const std::string& path);  // with findUdevRule()

}  // namespace servoprog
