#pragma once
// A stand-in for the hidapi library, linked in its place: the C functions of <hidapi.h> over a
// scripted set of USB devices. Tests change the devices between calls (plug, unplug, a device
// that cannot be opened, reports waiting to be read) and inspect what the code under test did.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace fake_hidapi {

struct Device {
    std::uint16_t vendorId = 0x0471;
    std::uint16_t productId = 0x13AA;
    std::wstring manufacturer = L"USB Servo Program Card";
    std::wstring product = L"Card V2.1u";
    bool hasStrings = true;                       // false: hidapi lists the strings as null
    int listings = 1;                             // entries hid_enumerate gives (one per interface or usage)
    bool openable = true;                         // false: hid_open_path fails (no permission)
    std::deque<std::vector<std::uint8_t>> input;  // reports waiting to be read, in order
    std::vector<std::vector<std::uint8_t>> written;  // every report written to it
    int generation = 0;                              // grows each time the device is plugged in again
};

struct World {
    bool initFails = false;
    std::map<std::string, Device> devices;  // present devices, by path
    // Counters of the calls made.
    int inits = 0, exits = 0, opens = 0, closes = 0, openHandles = 0, enumerationsFreed = 0, enumerations = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> enumerated;  // vendor and product asked for
    std::vector<int> readTimeouts;  // the milliseconds of every hid_read_timeout
    int liveInfos = 0;              // hid_device_info entries not yet freed
};

// The one world the fake functions act on; reset() empties it.
World& world();
void reset();

// Plugs a device in at `path` (again: a new generation, so handles opened before stay dead).
Device& plug(const std::string& path, Device device = {});
// Unplugs it: it is no longer listed, and reads and writes on its handles fail.
void unplug(const std::string& path);

}  // namespace fake_hidapi
