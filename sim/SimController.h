#pragma once
// The simulated USB bus: devices are plugged in and out, and the program sees arrival and
// unplug events on its event loop, never in the middle of an exchange.

#include <functional>
#include <memory>
#include <vector>

#include "ports/Clock.h"
#include "ports/Hid.h"
#include "sim/SimDevice.h"

namespace servoprog::sim {

class SimController : public HidController {
  public:
    explicit SimController(Clock& clock) : clock_(clock) {}

    void setArrivalHandler(std::function<void(HidDevice&)> onArrival) override {
        onArrival_ = std::move(onArrival);
    }
    void setUnplugHandler(std::function<void(HidDevice&)> onUnplug) override {
        onUnplug_ = std::move(onUnplug);
    }
    HidDevicePtr checkOut(std::uint16_t vendorId, std::uint16_t productId) override;
    void release(const HidDevicePtr& device) override;
    std::vector<HidDeviceInfo> devices() const override;

    // Puts the device on the bus; its arrival is reported on the event loop.
    void plug(std::shared_ptr<SimDevice> device);
    // Takes the device off the bus at once (its exchanges fail from now on); the unplug event
    // follows on the event loop.
    void unplug(SimDevice& device);
    // Plugs the device after `ms` milliseconds of event-loop time.
    void plugAfter(std::shared_ptr<SimDevice> device, int ms);

    // Number of check-outs so far (tests).
    int checkOuts() const { return checkOuts_; }

  private:
    Clock& clock_;
    std::function<void(HidDevice&)> onArrival_;
    std::function<void(HidDevice&)> onUnplug_;
    std::vector<std::shared_ptr<SimDevice>> present_;
    std::vector<std::unique_ptr<Timer>> delayed_;
    int checkOuts_ = 0;
};

}  // namespace servoprog::sim
