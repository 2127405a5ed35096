/*
 * Keeps the simulated bus's list of present devices and gives each one to at most one holder at a
 * time. plug and unplug change that list at once, but they report arrival and unplug only through
 * tasks posted on the clock's event loop, so handlers never run in the middle of a write or read.
 * checkOut, release and devices act on the list as it stands at the moment of the call, and
 * plugAfter defers plug with a one-shot timer.
 */
#include "sim/SimController.h"

#include <algorithm>

namespace servoprog::sim {

// Takes the first present device with matching IDs that nobody holds, so two identical devices can
// be held at once; nullptr when none is free. Clearing pending_ drops answers left over from the
// previous holder.
HidDevicePtr SimController::checkOut(std::uint16_t vendorId, std::uint16_t productId) {
    for (auto& d : present_) {
        if (d->vendorId() == vendorId && d->productId() == productId && !d->checkedOut_) {
            d->checkedOut_ = true;
            d->pending_.clear();
            ++checkOuts_;
            return d;
        }
    }
    return nullptr;
}

void SimController::release(const HidDevicePtr& device) {
    // A device already unplugged is no longer in present_, so the cast below still clears its
    // flag.
    for (auto& d : present_)
        if (d.get() == device.get()) d->checkedOut_ = false;
    if (auto* sim = dynamic_cast<SimDevice*>(device.get())) sim->checkedOut_ = false;
}

std::vector<HidDeviceInfo> SimController::devices() const {
    std::vector<HidDeviceInfo> out;
    int n = 0;
    // Paths are indexes in present_ order, so unplugging sim:0 makes the former sim:1 become
    // sim:0.
    for (const auto& d : present_)
        out.push_back({d->vendorId(), d->productId(), d->vendorString(), d->productString(),
                       "sim:" + std::to_string(n++), d->checkedOut_});
    return out;
}

void SimController::plug(std::shared_ptr<SimDevice> device) {
    // Plugging a device twice would list it twice in present_.
    if (device->present_) return;
    device->present_ = true;
    device->controller_ = this;
    device->pending_.clear();
    present_.push_back(device);
    // The arrival task checks present_ again, so a device unplugged before the loop runs never
    // reports arrival.
    clock_.post([this, device] {
        if (device->present_ && onArrival_) onArrival_(*device);
    });
}

void SimController::unplug(SimDevice& device) {
    if (!device.present_) return;
    device.present_ = false;
    device.pending_.clear();
    // keep holds a reference to the device after it leaves present_, so it outlives the erase
    // until the posted unplug task has run.
    std::shared_ptr<SimDevice> keep;
    for (auto& d : present_)
        if (d.get() == &device) keep = d;
    present_.erase(std::remove(present_.begin(), present_.end(), keep), present_.end());
    clock_.post([this, keep] {
        // checkedOut_ stays set until the event loop runs this, while present_ is already false,
        // so the holder's exchanges fail in between.
        keep->checkedOut_ = false;
        if (onUnplug_) onUnplug_(*keep);
    });
}

void SimController::plugAfter(std::shared_ptr<SimDevice> device, int ms) {
    auto timer = clock_.createTimer();
    Timer* raw = timer.get();
    raw->setInterval(ms);
    // The handler turns its own timer off so the device is plugged only once; delayed_ owns the
    // timer, which keeps raw valid.
    raw->setHandler([this, raw, device] {
        raw->setEnabled(false);
        plug(device);
    });
    raw->setEnabled(true);
    delayed_.push_back(std::move(timer));
}

}  // namespace servoprog::sim
