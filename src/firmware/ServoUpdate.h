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
#include <random>
#include <string>

#include "core/Keys.h"
#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "core/UserPorts.h"
#include "firmware/Aes.h"
#include "firmware/FirmwareImage.h"
#include "link/AdapterLink.h"
#include "link/ReportChannel.h"
#include "platform/Clock.h"

namespace servoprog {

class ParameterFlows;
class SignalGenerator;

class ServoUpdate {
  public:
    ServoUpdate(ProgramState& state, ReportChannel& channel, Clock& clock, MessageLog& log,
                MainWindowModel& window, UserPorts& user, AdapterLink& link, TXAes& xs1, const Keys& keys,
                SignalGenerator& signalGenerator, ParameterFlows& parameters, Timer& tmr1);

    // "UPF" (vgcrnrbtnCornerButton5, imgUPF): the whole update.
    void imgUPFClick();

    // Tells the servo to leave its boot loader (0x83 with the leave code, one reply byte not
    // examined); does nothing without a connected card. Also a maintenance keyword's action.
    void ExitServoBootLoader();

    // Seeds the generator of the challenge and filler bytes (tests repeat a run exactly).
    void seedRandom(std::uint32_t seed) { random_.seed(seed); }

  private:
    using Payload = std::array<std::uint8_t, 64>;

    void run();
    bool enterBootLoader();                                // steps 4..8
    bool openImage(ServoFirmwareImage& image);             // step 9 and the image check
    bool openExchange();                                   // step 10
    bool imageFitsServo(const ServoFirmwareImage& image);  // steps 11..13
    bool sendImage(const ServoFirmwareImage& image);       // steps 14, 15
    bool sendErase(const std::array<std::uint8_t, 2>& erase);
    bool sendRecord(const HexRecord& record, int line);
    std::uint8_t sendMasked();  // 0x82 with the masked payload; the reply byte (0 on failure)
    void showProgress(std::size_t line, std::size_t lines);
    void finish();  // step 16
    void failureExit();
    void refuse();  // ExitServoBootLoader and the poll restarted
    std::uint8_t randomByte() { return static_cast<std::uint8_t>(random_() % 255); }

    ProgramState& state_;
    ReportChannel& channel_;
    Clock& clock_;
    MessageLog& log_;
    MainWindowModel& window_;
    UserPorts& user_;
    AdapterLink& link_;
    TXAes& xs1_;
    const Keys& keys_;
    SignalGenerator& signalGenerator_;
    ParameterFlows& parameters_;
    Timer& tmr1_;
    std::mt19937 random_{std::random_device{}()};

    // State of one run.
    bool readBack_ = false;                       // the card was prepared with 0x90 and must be told again
    std::array<std::uint8_t, 2> bootIdentity_{};  // BootIdentity, from the version reply
    std::array<std::uint8_t, 22> recordMask_{};   // RecordMask: challenge XOR reply
    Payload payload_{};
    bool replyRead_ = false;  // the last one-byte reply arrived
    int shownPercent_ = -1;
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
