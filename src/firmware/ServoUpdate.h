#pragma once
// The servo firmware update ("UPF", imgUPFClick): takes the servo into its boot loader through
// the program card, checks that the chosen image belongs to it, erases and writes the image
// record by record under the exchange's mask, shows the progress and leaves the boot loader.
// The whole image is parsed and checked before anything of it is sent.
//
// Record payloads (22 bytes, XORed with RecordMask before sending):
//   erase  @0 0x0A, @1 E1, @2 E2, @3..21 random                      reply 0x55
//   data   @0 0x3A, @1 LL, @2-3 address (high first), @4 type 00,   reply: the record's
//          @5.. the LL data bytes, then random bytes up to @21        checksum CC

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <functional>

#include "core/Keys.h"
#include "core/Outcome.h"
#include "crypto/Aes.h"
#include "firmware/FirmwareImage.h"
#include "firmware/UpdateProgress.h"
#include "link/FlowContext.h"

namespace servoprog {

class ServoUpdate {
  public:
    // `aes` deciphers the image with the servo firmware key of `keys`.
    ServoUpdate(FlowContext& ctx, TXAes& aes, const Keys& keys);

    // "UPF" (vgcrnrbtnCornerButton5, imgUPF): the whole update.
    Outcome imgUPFClick();

    // The parameter read of the Read button, run first for a card of the 1.2 generation with no
    // servo identified; and the signal generator's output switched off before the servo enters
    // its boot loader (the mode list's first entry, DISABLE). Set by the program.
    std::function<Outcome()> readParameters;
    std::function<void()> disableSignalOutput;

    // Tells the servo to leave its boot loader (0x83 with the leave code, one reply byte not
    // examined); does nothing without a connected card. Also a maintenance keyword's action.
    void ExitServoBootLoader();

    // Seeds the generator of the challenge and filler bytes (tests repeat a run exactly).
    void seedRandom(std::uint32_t seed) { random_.seed(seed); }

  private:
    using Payload = std::array<std::uint8_t, 64>;

    // Each step returns nothing when the update goes on, or how it ended.
    using Step = std::optional<Outcome>;
    Outcome run();
    Step enterBootLoader();                                // steps 4..8
    Step openImage(ServoFirmwareImage& image);             // step 9 and the image check
    Step openExchange();                                   // step 10
    Step imageFitsServo(const ServoFirmwareImage& image);  // steps 11..13
    Step sendImage(const ServoFirmwareImage& image);       // steps 14, 15
    Step sendErase(const std::array<std::uint8_t, 2>& erase);
    Step sendRecord(const HexRecord& record, int line);
    std::uint8_t sendMasked();  // 0x82 with the masked payload; the reply byte (0 on failure)
    Outcome finish();           // step 16
    // The failure exit after `message` (already logged): 0x83 unmasked, the failure line.
    Outcome failureExit(std::string message);
    void refuse();  // ExitServoBootLoader and the poll resumed
    // refuse(), then the message logged and the failure signalled.
    Outcome refuseWith(const char* message, Outcome::Kind kind);
    // 0x90 to the card with byte 2 = stage, one answer read and not examined.
    void tellCard(std::uint8_t stage);
    std::uint8_t randomByte() { return static_cast<std::uint8_t>(random_() % 255); }

    FlowContext& ctx_;
    TXAes& aes_;
    const Keys& keys_;
    std::mt19937 random_{std::random_device{}()};

    // State of one run.
    bool readBack_ = false;                       // the card was prepared with 0x90 and must be told again
    std::array<std::uint8_t, 2> bootIdentity_{};  // BootIdentity, from the version reply
    std::array<std::uint8_t, 22> recordMask_{};   // RecordMask: challenge XOR reply
    Payload payload_{};
    bool replyRead_ = false;  // the last one-byte reply arrived
    UpdateProgress progress_{ctx_, UpdateProgress::Lines::Both};
};

namespace text {
inline constexpr const char* kUpdateNoConnect = "Error :Please check connect of module!";
inline constexpr const char* kBootVersionError = "Boot Version:ERROR!";
inline constexpr const char* kBootVersionPrefix = "Boot Version:";
inline constexpr const char* kBootTooOld =
    "Boot Version is too old, Can't update.Please use v1.1 software to update.";
inline constexpr const char* kUpdate01 = "Error Update-01 please check connect.";
inline constexpr const char* kError1030 = "Error 1030:Firmware is incorrect.";
inline constexpr const char* kError1031 = "Error 1031:Firmware is incorrect.";
inline constexpr const char* kError1032 = "Error 1032:Firmware upgrade is terminated.";
inline constexpr const char* kModelQuestionHead =
    "Unable to determine the current module model.The firmware you currently select is suitable for module "
    "[ ";
inline constexpr const char* kModelQuestionTail =
    " ].If you select an inappropriate firmware to update to the current module, it may cause damage.Please "
    "select YES to update, else please choose No.";
inline constexpr const char* kUpdating = "Update....Don't Remove device!";
inline constexpr const char* kEraseError = "Error Update-02 Erase error.";
inline constexpr const char* kWriteError = "Error Update-02 Write error.";
inline constexpr const char* kSuccessUpdate = "Success Update!";
inline constexpr const char* kUpdateFailed = "Error Update,please check connect.";
// A servo image that cannot be used, refused before anything of it is sent.
inline constexpr const char* kImageUnreadable = "Error Update-03 Firmware file can't be read.";
inline constexpr const char* kImageBadLine = "Error Update-03 Firmware file is incorrect at line ";
}  // namespace text

}  // namespace servoprog
