/*
 * Implements the C functions of hidapi over one process-wide World of scripted devices keyed by
 * path, so tests can change devices between calls and count what the code under test did. plug
 * stamps each device with a new generation. An opened handle keeps the path and generation it saw,
 * and deviceOf accepts a handle only while that same plugging is present. hid_enumerate builds
 * calloc'd lists counted in liveInfos, which hid_free_enumeration counts back down. hid_open_path
 * and hid_close keep openHandles in step, writes are recorded per device, and reads pop queued
 * input reports.
 */
#include "FakeHidapi.h"

#include <hidapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

// What a handle of the fake refers to: the device at a path, as plugged in at one time.
struct hid_device_ {
    std::string path;
    // Copied from Device::generation at open; deviceOf compares it with the device now at path.
    int generation;
};

namespace fake_hidapi {

World& world() {
    // A function-local static, so every test in the process shares this one World until reset
    // replaces it.
    static World w;
    return w;
}

void reset() {
    // Handles still held afterwards find no device unless their path is plugged again, and then
    // the generation differs.
    world() = World{};
}

Device& plug(const std::string& path, Device device) {
    // This counter lives outside World, so reset does not restart it. Example: plug gives 1 and a
    // handle records 1; unplug and plug again gives 2, and deviceOf rejects the old handle since 1
    // != 2.
    static int generations = 0;
    device.generation = ++generations;
    // Replaces any device already at path; the returned reference stays valid in the std::map
    // until that path is erased.
    return world().devices[path] = std::move(device);
}

void unplug(const std::string& path) {
    world().devices.erase(path);
}

namespace {

// The device a handle refers to, or null when it is gone (unplugged, or plugged in again since).
Device* deviceOf(hid_device* handle) {
    if (!handle) return nullptr;
    // Looks up by path, not by pointer, so a device replugged at the same path is found and then
    // rejected on generation.
    auto it = world().devices.find(handle->path);
    if (it == world().devices.end() || it->second.generation != handle->generation) return nullptr;
    return &it->second;
}

wchar_t* copyOf(const std::wstring& text) {
    // calloc zero-fills, so the terminator at index size is already L'\0' and the copy below adds
    // none.
    auto* out = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(out, text.c_str(), text.size());
    return out;
}

int copyString(hid_device* dev, const std::wstring Device::*which, wchar_t* string, size_t maxlen) {
    const Device* d = deviceOf(dev);
    if (!d || !string || maxlen == 0) return -1;
    const std::wstring& text = d->*which;
    // Truncates to leave room for the terminator: "Card V2.1u" with maxlen 4 gives n = 3, "Car".
    const std::size_t n = std::min(text.size(), maxlen - 1);
    std::wmemcpy(string, text.c_str(), n);
    string[n] = L'\0';
    return 0;
}

}  // namespace

}  // namespace fake_hidapi

using fake_hidapi::world;

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void) {
    ++world().inits;
    // The call is counted even when it fails.
    return world().initFails ? -1 : 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void) {
    ++world().exits;
    return 0;
}

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id) {
    ++world().enumerations;
    world().enumerated.emplace_back(vendor_id, product_id);
    hid_device_info* head = nullptr;
    // Pointer to the last next field, so entries append in map order (paths sorted) without
    // special-casing the head.
    hid_device_info** tail = &head;
    for (const auto& [path, d] : world().devices) {
        // A zero id matches any value, as hidapi's enumerate does.
        if ((vendor_id && d.vendorId != vendor_id) || (product_id && d.productId != product_id)) continue;
        // One entry per listing, all at the same path with usages 1..listings; listings 0 leaves
        // the device out.
        for (int usage = 0; usage < d.listings; ++usage) {
            auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
            info->path = strdup(path.c_str());
            info->vendor_id = d.vendorId;
            info->product_id = d.productId;
            // Allocated even though empty, so hid_free_enumeration frees every string field alike.
            info->serial_number = fake_hidapi::copyOf(L"");
            info->manufacturer_string = d.hasStrings ? fake_hidapi::copyOf(d.manufacturer) : nullptr;
            info->product_string = d.hasStrings ? fake_hidapi::copyOf(d.product) : nullptr;
            info->usage_page = 0xFF00;
            info->usage = static_cast<unsigned short>(usage + 1);
            info->interface_number = 0;
            info->bus_type = HID_API_BUS_USB;
            *tail = info;
            tail = &info->next;
            ++world().liveInfos;
        }
    }
    // Null when nothing matches, and liveInfos is then unchanged.
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
    // Counts lists, not entries, and an empty list not at all.
    if (devs) ++world().enumerationsFreed;
    while (devs) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        --world().liveInfos;
        devs = next;
    }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short, unsigned short, const wchar_t*) {
    return nullptr;  // the program opens by path only
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
    ++world().opens;
    // A null path looks up the empty path.
    auto it = world().devices.find(path ? path : "");
    // opens was already counted, but a refused open adds no handle.
    if (it == world().devices.end() || !it->second.openable) return nullptr;
    ++world().openHandles;
    return new hid_device_{it->first, it->second.generation};
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    fake_hidapi::Device* d = fake_hidapi::deviceOf(dev);
    if (!d) return -1;
    d->written.emplace_back(data, data + length);
    return static_cast<int>(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                                 int milliseconds) {
    world().readTimeouts.push_back(milliseconds);
    fake_hidapi::Device* d = fake_hidapi::deviceOf(dev);
    if (!d) return -1;
    // Returns at once; the fake never waits out the time-out, it only records it.
    if (d->input.empty()) return 0;  // nothing came in time
    const std::vector<std::uint8_t> report = std::move(d->input.front());
    d->input.pop_front();
    // A longer report loses its tail; a shorter one leaves the rest of data as it was, so 63 bytes
    // into 64 returns 63.
    const std::size_t n = std::min(length, report.size());
    std::memcpy(data, report.data(), n);
    return static_cast<int>(n);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length) {
    // The -1 appears in readTimeouts like any other time-out.
    return hid_read_timeout(dev, data, length, -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int) {
    // Only the handle is checked; the mode is ignored.
    return fake_hidapi::deviceOf(dev) ? 0 : -1;
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device*, const unsigned char*, size_t) {
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device*, unsigned char*, size_t) {
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device*, unsigned char*, size_t) {
    return -1;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
    if (!dev) return;
    ++world().closes;
    // Decrements even for a handle whose device is gone, since the handle was counted when opened.
    --world().openHandles;
    delete dev;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return fake_hidapi::copyString(dev, &fake_hidapi::Device::manufacturer, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return fake_hidapi::copyString(dev, &fake_hidapi::Device::product, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    if (!fake_hidapi::deviceOf(dev) || !string || maxlen == 0) return -1;
    string[0] = L'\0';
    return 0;
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device*, int, wchar_t*, size_t) {
    return -1;
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device*) {
    // One fixed text whatever the handle.
    return L"fake hidapi error";
}

}  // extern "C"
