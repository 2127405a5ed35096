// The USB layer on hidapi, against a stand-in of the hidapi library (FakeHidapi): enumeration of
// the card and its boot loader, one device per entry however many entries hidapi lists, a card
// that cannot be opened, reads that time out, a device that goes away in the middle of an
// exchange and comes back, two cards at once, reports with and without their report ID byte.

#include "link/HidapiController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FakeHidapi.h"
#include "platform/LoopClock.h"

namespace servoprog {
namespace {

using fake_hidapi::Device;
using fake_hidapi::plug;
using fake_hidapi::unplug;
using fake_hidapi::world;

std::vector<std::uint8_t> bytesOf(const Report& r) {
    return {r.begin(), r.end()};
}

// A 64-byte input report of the card: ID 4, acknowledgement 1, error 0, then `fill`.
std::vector<std::uint8_t> answer(std::uint8_t fill) {
    std::vector<std::uint8_t> r(64, fill);
    r[0] = 0x04;
    r[1] = 0x01;
    r[2] = 0x00;
    return r;
}

class HidapiControllerTest : public ::testing::Test {
  protected:
    HidapiControllerTest() { fake_hidapi::reset(); }
    ~HidapiControllerTest() override {
        held.clear();
        controller.reset();
        // Every handle opened was closed and every enumeration freed, once.
        EXPECT_EQ(world().openHandles, 0);
        EXPECT_EQ(world().liveInfos, 0);
    }
    // Starts the controller; the devices present arrive once the loop runs.
    void start() {
        controller = std::make_unique<HidapiController>(clock);
        controller->setArrivalHandler([this](HidDevice& d) { events.push_back("arrived " + ids(d)); });
        controller->setUnplugHandler([this](HidDevice& d) { events.push_back("gone " + ids(d)); });
        controller->setNoticeHandler([this](const std::string& n) { notices.push_back(n); });
        clock.runFor(1);
    }
    // One scan interval of the loop.
    void nextScan() { clock.runFor(HidapiController::kScanIntervalMs); }
    static std::string ids(const HidDevice& d) {
        char text[16];
        std::snprintf(text, sizeof text, "%04x:%04x", d.vendorId(), d.productId());
        return text;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const HidDeviceInfo& i : controller->devices()) out.push_back(i.path);
        std::sort(out.begin(), out.end());
        return out;
    }
    HidDevicePtr checkOut(std::uint16_t vendor = kCardVendorId) {
        HidDevicePtr d = controller->checkOut(vendor, kCardProductId);
        if (d) held.push_back(d);
        return d;
    }

    VirtualClock clock;
    std::unique_ptr<HidapiController> controller;
    std::vector<std::string> events;
    std::vector<std::string> notices;
    std::vector<HidDevicePtr> held;
};

// The card (0471:13AA) and the card in its boot loader (0472:13AA) are found; other devices,
// entries per interface or usage, and strings hidapi does not have are handled.
TEST_F(HidapiControllerTest, EnumeratesBothIdentitiesOnePerDevice) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Device>> devices;
        std::vector<std::string> events;
        std::vector<std::string> paths;
    };
    Device card, boot, other, threeUsages, bare;
    boot.vendorId = kBootVendorId;
    boot.product = L"Boot";
    other.vendorId = 0x046D;  // some other HID device
    threeUsages.listings = 3;
    bare.hasStrings = false;
    const Case cases[] = {
        {"no device", {}, {}, {}},
        {"the card", {{"/dev/hidraw1", card}}, {"arrived 0471:13aa"}, {"/dev/hidraw1"}},
        {"the boot loader", {{"/dev/hidraw2", boot}}, {"arrived 0472:13aa"}, {"/dev/hidraw2"}},
        {"a card listed once per usage",
         {{"/dev/hidraw3", threeUsages}},
         {"arrived 0471:13aa"},
         {"/dev/hidraw3"}},
        {"another vendor's device", {{"/dev/hidraw4", other}}, {}, {}},
        {"a card without strings", {{"/dev/hidraw5", bare}}, {"arrived 0471:13aa"}, {"/dev/hidraw5"}},
        {"card, boot loader and another device",
         {{"/dev/hidraw1", card}, {"/dev/hidraw2", boot}, {"/dev/hidraw4", other}},
         {"arrived 0471:13aa", "arrived 0472:13aa"},
         {"/dev/hidraw1", "/dev/hidraw2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.reset();
        fake_hidapi::reset();
        events.clear();
        for (const auto& [path, d] : c.devices) plug(path, d);
        start();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(paths(), c.paths);
        // Both identities were asked for, and nothing else.
        EXPECT_TRUE(std::find(world().enumerated.begin(), world().enumerated.end(),
                              std::make_pair(kCardVendorId, kCardProductId)) != world().enumerated.end());
        EXPECT_TRUE(std::find(world().enumerated.begin(), world().enumerated.end(),
                              std::make_pair(kBootVendorId, kCardProductId)) != world().enumerated.end());
        for (const auto& [vendor, product] : world().enumerated) EXPECT_EQ(product, kCardProductId);
        // Later scans report nothing new while nothing changes.
        nextScan();
        nextScan();
        EXPECT_EQ(events, c.events);
    }
    // Strings reach the program as UTF-8, also those the device could not have meant: a lone
    // surrogate or a value beyond Unicode becomes U+FFFD.
    controller.reset();
    fake_hidapi::reset();
    Device odd;
    odd.manufacturer = L"Caf\u00e9 \u20ac";
    odd.product = std::wstring(L"A") + wchar_t(0xD800) + wchar_t(0x110000) + wchar_t(0x7FFFFFFF) + L"Z";
    plug("/dev/hidraw9", odd);
    start();
    ASSERT_EQ(controller->devices().size(), 1u);
    EXPECT_EQ(controller->devices()[0].vendorString, "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(controller->devices()[0].productString, "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDZ");
}

// A card that cannot be opened is not handed out; the user is told once which udev rule gives
// access, and again for the next time it is plugged in.
TEST_F(HidapiControllerTest, ACardThatCannotBeOpenedNamesTheUdevRuleOnce) {
    Device locked;
    locked.openable = false;
    plug("/dev/hidraw7", locked);
    start();
    EXPECT_EQ(events, std::vector<std::string>{"arrived 0471:13aa"});
    EXPECT_EQ(checkOut(), nullptr);
    EXPECT_EQ(checkOut(), nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("/dev/hidraw7"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("60-servoprog.rules"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("udevadm"), std::string::npos) << notices[0];
    EXPECT_EQ(world().openHandles, 0);

    unplug("/dev/hidraw7");
    nextScan();
    plug("/dev/hidraw7", locked);
    nextScan();
    EXPECT_EQ(checkOut(), nullptr);
    EXPECT_EQ(notices.size(), 2u);

    // Access given (the rule loaded): the next plug-in opens it.
    unplug("/dev/hidraw7");
    nextScan();
    plug("/dev/hidraw7");
    nextScan();
    EXPECT_NE(checkOut(), nullptr);
    EXPECT_EQ(notices.size(), 2u);
}

// Reports go out whole with their report ID; answers come back with their ID byte, or without it
// (a card whose reports carry no ID number gives 63 bytes), and a read that times out is not an
// error.
TEST_F(HidapiControllerTest, ReportsTravelWithAndWithoutTheirReportIdByte) {
    Device& card = plug("/dev/hidraw1");
    start();
    HidDevicePtr d = checkOut();
    ASSERT_NE(d, nullptr);

    Report out{};
    out[0] = 0x04;
    out[1] = 0x91;
    out[4] = 0x20;
    out[63] = 0xEE;
    ASSERT_TRUE(d->write(out));
    ASSERT_EQ(card.written.size(), 1u);
    EXPECT_EQ(card.written[0], bytesOf(out));  // 64 bytes, byte 0 the report ID

    const std::vector<std::uint8_t> full = answer(0x5A);
    std::vector<std::uint8_t> withoutId(full.begin() + 1, full.end());  // 63 bytes
    std::vector<std::uint8_t> shortReport = {0x04, 0x01, 0x00, 0x00, 0x00, 0x03};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> delivered;
        std::vector<std::uint8_t> expected;  // the Report the program sees
    };
    std::vector<std::uint8_t> shortExpected(64, 0);
    std::copy(shortReport.begin(), shortReport.end(), shortExpected.begin());
    std::vector<std::uint8_t> withoutIdExpected = full;
    withoutIdExpected[0] = 0x00;  // the ID the report did not carry
    const Case cases[] = {
        {"64 bytes with the report ID", full, full},
        {"63 bytes without it", withoutId, withoutIdExpected},
        {"a short report", shortReport, shortExpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.input.push_back(c.delivered);
        Report in;
        in.fill(0xCC);
        ASSERT_EQ(d->read(in, 1000), 1);
        EXPECT_EQ(bytesOf(in), c.expected);
        EXPECT_EQ(in[1], 0x01);  // the acknowledgement where the program looks for it
    }

    // Nothing comes: 0, the report untouched, the time-out handed to hidapi.
    Report untouched;
    untouched.fill(0xAB);
    Report in = untouched;
    // The whole read waits its time-out: the first 2 ms on the caller's thread, the rest where
    // the clock runs waits that may block.
    const std::pair<int, std::vector<int>> waits[] = {{250, {2, 248}}, {2, {2}}, {1, {1}}, {0, {0}}};
    for (const auto& [timeout, calls] : waits) {
        world().readTimeouts.clear();
        EXPECT_EQ(d->read(in, timeout), 0);
        EXPECT_EQ(in, untouched);
        EXPECT_EQ(world().readTimeouts, calls) << timeout;
    }
    EXPECT_EQ(events, std::vector<std::string>{"arrived 0471:13aa"});  // a time-out is no removal
}

// The card goes away in the middle of an exchange: the write or read fails, the removal is
// reported, and the device object stays safe to use until it is released. Plugged in again
// (even at the same path, before the next scan saw it gone), it arrives as a new device.
TEST_F(HidapiControllerTest, ACardThatDisappearsMidTransferIsReportedAndComesBack) {
    enum class FailsAt { Write, Read };
    for (FailsAt at : {FailsAt::Write, FailsAt::Read}) {
        for (bool backBeforeScan : {false, true}) {
            SCOPED_TRACE(std::string(at == FailsAt::Write ? "write" : "read") +
                         (backBeforeScan ? ", back before the next scan" : ", back after a scan"));
            controller.reset();
            held.clear();
            fake_hidapi::reset();
            events.clear();
            plug("/dev/hidraw1");
            start();
            HidDevicePtr d = checkOut();
            ASSERT_NE(d, nullptr);
            Report out{};
            out[0] = 0x04;
            ASSERT_TRUE(d->write(out));

            unplug("/dev/hidraw1");  // in the middle of the exchange
            Report in{};
            if (at == FailsAt::Write) {
                EXPECT_FALSE(d->write(out));
            } else {
                EXPECT_EQ(d->read(in, 1000), -1);
            }
            if (backBeforeScan) plug("/dev/hidraw1");  // the same path, a new device
            nextScan();
            if (!backBeforeScan) {
                EXPECT_EQ(events, (std::vector<std::string>{"arrived 0471:13aa", "gone 0471:13aa"}));
                plug("/dev/hidraw1");
                nextScan();
            }
            EXPECT_EQ(events,
                      (std::vector<std::string>{"arrived 0471:13aa", "gone 0471:13aa", "arrived 0471:13aa"}));
            // The old object fails without touching hidapi; the program releases it.
            EXPECT_FALSE(d->write(out));
            EXPECT_EQ(d->read(in, 10), -1);
            controller->release(d);

            // The card that came back is handed out and works.
            HidDevicePtr again = checkOut();
            ASSERT_NE(again, nullptr);
            EXPECT_NE(again, d);
            world().devices["/dev/hidraw1"].input.push_back(answer(0x11));
            EXPECT_TRUE(again->write(out));
            EXPECT_EQ(again->read(in, 1000), 1);
            EXPECT_EQ(in[5], 0x11);
            EXPECT_EQ(world().openHandles, 1);
        }
    }
}

// Two cards at once: both arrive, each is handed out once, and one going leaves the other alone.
TEST_F(HidapiControllerTest, TwoCardsAtOnce) {
    plug("/dev/hidraw1").input.push_back(answer(0x01));
    plug("/dev/hidraw2").input.push_back(answer(0x02));
    start();
    EXPECT_EQ(events, (std::vector<std::string>{"arrived 0471:13aa", "arrived 0471:13aa"}));
    EXPECT_EQ(paths(), (std::vector<std::string>{"/dev/hidraw1", "/dev/hidraw2"}));
    HidDevicePtr first = checkOut(), second = checkOut();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(checkOut(), nullptr);  // both are out
    for (const HidDeviceInfo& i : controller->devices()) EXPECT_TRUE(i.checkedOut) << i.path;

    Report a{}, b{};
    ASSERT_EQ(first->read(a, 100), 1);
    ASSERT_EQ(second->read(b, 100), 1);
    EXPECT_NE(a[5], b[5]);  // each reads its own card

    // The first one given back can be taken again; the second card going leaves it working.
    controller->release(first);
    EXPECT_EQ(world().openHandles, 1);
    HidDevicePtr firstAgain = checkOut();
    ASSERT_NE(firstAgain, nullptr);
    const std::string secondPath = a[5] == 0x01 ? "/dev/hidraw2" : "/dev/hidraw1";
    unplug(secondPath);
    nextScan();
    EXPECT_EQ(events.back(), "gone 0471:13aa");
    EXPECT_EQ(controller->devices().size(), 1u);
    Report out{};
    out[0] = 0x04;
    EXPECT_TRUE(firstAgain->write(out));
    EXPECT_FALSE(second->write(out));
}

// hidapi that cannot start: no devices, no crash, nothing to close.
TEST_F(HidapiControllerTest, NoUsbWhenHidapiCannotStart) {
    world().initFails = true;
    plug("/dev/hidraw1");
    start();
    nextScan();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(controller->devices().empty());
    EXPECT_EQ(checkOut(), nullptr);
    EXPECT_EQ(world().opens, 0);
    controller.reset();
    EXPECT_EQ(world().exits, 0);  // nothing to end
}

}  // namespace
}  // namespace servoprog
