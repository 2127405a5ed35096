#include "link/HidapiController.h"

#include <hidapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <set>
#include <vector>

namespace servoprog {

namespace {

std::string toUtf8(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        // The strings come from the device: what is no Unicode character (a surrogate, a value
        // beyond U+10FFFF) becomes the replacement character rather than bytes no decoder takes.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

constexpr std::uint16_t kVendorIds[] = {kCardVendorId, kBootVendorId};
constexpr const char* kUdevRuleName = "60-servoprog.rules";
constexpr int kReadHereMs = 2;  // how long a read waits on the caller's thread before moving off it

}  // namespace

UdevRule findUdevRule() {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto found = [&ec](const fs::path& p) { return !p.empty() && fs::is_regular_file(p, ec); };
    for (const char* folder :
         {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"}) {
        const fs::path rule = fs::path(folder) / kUdevRuleName;
        if (found(rule)) return {UdevRule::Where::InForce, rule.string()};
    }
    // Installed under another prefix (/usr/local, /opt/...): beside the program's bin/ folder.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) candidates.push_back(program.parent_path().parent_path() / "lib/udev/rules.d" / kUdevRuleName);
#ifdef SERVOPROG_UDEV_RULE_INSTALLED
    candidates.emplace_back(SERVOPROG_UDEV_RULE_INSTALLED);
#endif
#ifdef SERVOPROG_UDEV_RULE_SOURCE
    candidates.emplace_back(SERVOPROG_UDEV_RULE_SOURCE);
#endif
    for (const fs::path& rule : candidates)
        if (found(rule)) return {UdevRule::Where::Available, rule.lexically_normal().string()};
    return {};
}

std::string cannotOpenNotice(const std::string& path, const UdevRule& rule) {
    static constexpr const char* kLoad = "sudo udevadm control --reload-rules && sudo udevadm trigger";
    std::string advice;
    switch (rule.where) {
        case UdevRule::Where::InForce:
            advice = "the udev rule " + rule.path + " is installed; load it with " + kLoad +
                     " and plug the card in again (it gives access to the user at the local seat)";
            break;
        case UdevRule::Where::Available:
            advice = "install the udev rule " + rule.path + " with sudo cp " + rule.path +
                     " /etc/udev/rules.d/ && " + kLoad + ", then plug the card in again";
            break;
        case UdevRule::Where::Missing:
            advice = std::string(
                         "install the udev rule 60-servoprog.rules of the source tree with sudo cp "
                         "packaging/60-servoprog.rules /etc/udev/rules.d/ && ") +
                     kLoad + ", then plug the card in again";
            break;
    }
    return "The program card at " + path + " is present but cannot be opened: " + advice + ".";
}

std::string cannotOpenNotice(const std::string& path) {
    return cannotOpenNotice(path, findUdevRule());
}

class HidapiDevice final : public HidDevice {
  public:
    HidapiDevice(Clock& clock, std::string path, std::uint16_t vid, std::uint16_t pid, std::string vendor,
                 std::string product)
        : clock_(clock),
          path_(std::move(path)),
          vid_(vid),
          pid_(pid),
          vendor_(std::move(vendor)),
          product_(std::move(product)) {}
    ~HidapiDevice() override { close(); }

    std::uint16_t vendorId() const override { return vid_; }
    std::uint16_t productId() const override { return pid_; }
    std::string vendorString() const override { return vendor_; }
    std::string productString() const override { return product_; }

    bool write(const Report& report) override {
        if (!handle_ || gone_) return false;
        // Byte 0 is the report ID: hidapi sends it as such.
        const int n = hid_write(handle_, report.data(), report.size());
        if (n < 0) failed_ = true;
        return n == static_cast<int>(report.size());
    }

    int read(Report& report, int timeoutMs) override {
        if (!handle_ || gone_) return -1;
        Report buffer{};
        // Most answers come within a millisecond or two: those are waited for here, and a run of
        // them lets the loop in now and then. A longer wait happens away from the loop where the
        // clock can; the whole read still ends by its time-out.
        hid_device* handle = handle_;
        const bool forever = timeoutMs < 0;
        const int here = forever ? kReadHereMs : std::min(timeoutMs, kReadHereMs);
        int n = hid_read_timeout(handle, buffer.data(), buffer.size(), here);
        if (n == 0 && (forever || timeoutMs > here)) {
            const int rest = forever ? -1 : timeoutMs - here;
            if (!clock_.runBlocking(
                    [&] { n = hid_read_timeout(handle, buffer.data(), buffer.size(), rest); }))
                return -1;  // the program is ending
        } else {
            clock_.yieldPoint();
        }
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        if (n == 0) return 0;
        if (n == static_cast<int>(buffer.size()) - 1) {
            // A report without its ID byte (a device whose reports carry no ID number): the
            // answer starts at byte 1 as with the card's numbered reports; byte 0 stays 0.
            std::memmove(buffer.data() + 1, buffer.data(), buffer.size() - 1);
            buffer[0] = 0;
        }
        report = buffer;  // a shorter report leaves the rest zero
        return 1;
    }

    bool open() {
        if (!handle_) handle_ = hid_open_path(path_.c_str());
        return handle_ != nullptr;
    }
    void close() {
        if (handle_) hid_close(handle_);
        handle_ = nullptr;
    }

    Clock& clock_;
    const std::string path_;
    const std::uint16_t vid_, pid_;
    const std::string vendor_, product_;
    hid_device* handle_ = nullptr;
    bool checkedOut_ = false;
    bool gone_ = false;
    bool failed_ = false;  // an exchange failed: the next scan takes the device for one that went away
    bool noticeGiven_ = false;
};

HidapiController::HidapiController(Clock& clock) : clock_(clock), timer_(clock.createTimer()) {
    hidInitialised_ = hid_init() == 0;
    timer_->setInterval(kScanIntervalMs);
    timer_->setHandler([this] { scan(); });
    timer_->setEnabled(true);
    clock_.post([this] { scan(); });  // devices present at start arrive once the loop runs
}

HidapiController::~HidapiController() {
    timer_->setEnabled(false);
    present_.clear();
    if (hidInitialised_) hid_exit();
}

void HidapiController::setArrivalHandler(std::function<void(HidDevice&)> onArrival) {
    onArrival_ = std::move(onArrival);
}
void HidapiController::setUnplugHandler(std::function<void(HidDevice&)> onUnplug) {
    onUnplug_ = std::move(onUnplug);
}
void HidapiController::setNoticeHandler(std::function<void(const std::string&)> onNotice) {
    onNotice_ = std::move(onNotice);
}

void HidapiController::scan() {
    if (!hidInitialised_) return;
    std::set<std::string> seen;
    std::vector<std::shared_ptr<HidapiDevice>> arrived;
    std::vector<std::shared_ptr<HidapiDevice>> gone;
    for (std::uint16_t vid : kVendorIds) {
        hid_device_info* list = hid_enumerate(vid, kCardProductId);
        for (hid_device_info* i = list; i; i = i->next) {
            if (!i->path) continue;
            std::string path = i->path;
            if (!seen.insert(path).second) continue;  // one entry per device, not per interface
            if (auto known = present_.find(path); known != present_.end()) {
                if (!known->second->failed_) continue;
                // Listed, but an exchange with it failed: it went away and is back at the same
                // path (its old handle is dead), so it leaves and arrives again.
                known->second->gone_ = true;
                gone.push_back(known->second);
                present_.erase(known);
            }
            auto device =
                std::make_shared<HidapiDevice>(clock_, path, i->vendor_id, i->product_id,
                                               toUtf8(i->manufacturer_string), toUtf8(i->product_string));
            present_[path] = device;
            arrived.push_back(device);
        }
        hid_free_enumeration(list);
    }
    for (auto it = present_.begin(); it != present_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        it->second->gone_ = true;
        gone.push_back(it->second);
        it = present_.erase(it);
    }
    for (auto& d : gone)
        if (onUnplug_) onUnplug_(*d);
    for (auto& d : arrived)
        if (onArrival_ && !d->gone_) onArrival_(*d);
}

HidDevicePtr HidapiController::checkOut(std::uint16_t vendorId, std::uint16_t productId) {
    for (auto& [path, d] : present_) {
        if (d->vid_ != vendorId || d->pid_ != productId || d->checkedOut_) continue;
        if (!d->open()) {
            if (!d->noticeGiven_ && onNotice_) onNotice_(cannotOpenNotice(path));
            d->noticeGiven_ = true;
            continue;
        }
        d->checkedOut_ = true;
        return d;
    }
    return nullptr;
}

void HidapiController::release(const HidDevicePtr& device) {
    auto* d = dynamic_cast<HidapiDevice*>(device.get());
    if (!d) return;
    d->checkedOut_ = false;
    d->close();
}

std::vector<HidDeviceInfo> HidapiController::devices() const {
    std::vector<HidDeviceInfo> out;
    for (const auto& [path, d] : present_)
        out.push_back({d->vid_, d->pid_, d->vendor_, d->product_, path, d->checkedOut_});
    return out;
}

}  // namespace servoprog
