#pragma once
// The program card's own firmware update: a click on the connected-state icon switches the
// card into its boot loader (0xB1), finds it again as another USB device (vendor 0x0472) and
// sends it a *.pcf image; a click on the not-connected icon, with "gomwelt" typed into the log,
// does the same for a card found already in its boot loader (the forced path).
//
// Boot-loader report (written from OutReport):
//   @0 0x04, @1 command, @2-3 length (high first), @4-5 address (high first), @6.. data (0x11)
// Every request but 0x15 is answered by one report whose content is not examined.

#include <cstdint>

#include "core/Keys.h"
#include "core/Outcome.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareImage.h"
#include "firmware/UpdateProgress.h"
#include "link/FlowContext.h"
#include "ports/Hid.h"

namespace servoprog {

class AdapterUpdate {
  public:
    static constexpr int kSearchTries = 6;           // checks for the boot device
    static constexpr unsigned kSearchWaitMs = 1000;  // before each check

    // `hid` hands out the card's boot device; `aes` deciphers the image with the card key of `keys`.
    AdapterUpdate(FlowContext& ctx, HidController& hid, TXAes& aes, const Keys& keys);

    // Click on imgConn: a connected card whose product string ends in "u" is switched into its
    // boot loader and updated.
    Outcome imgConnClick();
    // Click on imgNoConn: with "gomwelt" in the log and no card checked out, a card already in
    // its boot loader is updated; the header check then accepts any line 0 holding "@".
    Outcome imgNoConnClick();

    // Chooses, checks and sends an image to BootDevice. Every end releases BootDevice.
    Outcome UpdateAdapterFirmware();
    // One request to the boot loader (0x11 in pieces of 58 bytes, each answered). False when
    // BootDeviceReady is clear or an exchange failed.
    bool SendBootCommand(std::uint8_t command, const std::uint8_t* data, std::uint16_t length,
                         std::uint16_t address);
    // Waits ms milliseconds in steps of 1 ms while the program's events go on (the boot device's
    // arrival among them).
    void WaitMs(unsigned ms);

  private:
    bool findBootDevice();  // up to six waits of a second, each followed by a check-out
    Outcome updateFoundCard(bool forced);
    Outcome runUpdate();
    bool sendBlocks(const AdapterFirmwareImage& image);
    void releaseBootDevice();

    FlowContext& ctx_;
    HidController& hid_;
    TXAes& aes_;
    const Keys& keys_;
    bool running_ = false;  // an update runs (its waits process events, clicks included)
    UpdateProgress progress_{ctx_, UpdateProgress::Lines::VisibleOnly};
};

namespace text {
inline constexpr const char* kForcedUpdateWord = "gomwelt";
inline constexpr const char* kBootPrefix = "boot:";
inline constexpr const char* kNoUpgradeMode = "Error! Can't entry upgrade mode!";
inline constexpr const char* kIncorrectCardImage = "Incorrect firmware file, please check and try again";
inline constexpr const char* kCardUpdateStart = "Start updating firmware, please do not remove the USB.";
inline constexpr const char* kCardUpdateDone = "Done!";
// An exchange with the card's boot loader failed: the update stops (the card stays in its boot
// loader, where the forced path finds it).
inline constexpr const char* kCardUpdateFailed = "Error! Update failed, please try again.";
}  // namespace text

}  // namespace servoprog
