#pragma once
// Sealed configuration files (*.svc): a servo's parameter bytes as text lines (SealedText.h),
// enciphered as a whole so that they cannot be read or edited by hand, and bound to the name
// of the servo they were made for. The high-level write (Shift + "Write") applies one.
//
// The file is the 512-byte plain buffer enciphered with AES-128 in CBC mode, an all-zero IV and
// the sealed config key (Keys::sealedConfigKey); no header, no length field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Keys.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "crypto/Aes.h"
#include "files/SealedText.h"
#include "params/ParameterFlows.h"
#include "ports/UserPorts.h"

namespace servoprog {

class SealedConfig {
  public:
    // `keys` is read at every load, so keys loaded later are the ones used.
    SealedConfig(ProgramState& state, TXAes& aes, const Keys& keys, MessageLog& log, UserPorts& user);

    // Lets the user choose a *.svc file, unseals and checks it against ServoName and puts its
    // N bytes at the start of `destination` (95 bytes); the rest stays as it was. Logs "Error
    // 701" or "Error 702" itself (Refused); a damaged file gets an error box (Abandoned).
    // The destination changes only when the whole file converted.
    SealedLoad LoadSealedConfig(std::uint8_t* destination);

  private:
    ProgramState& state_;
    TXAes& aes_;
    const Keys& keys_;
    MessageLog& log_;
    UserPorts& user_;
};

using SealedConfigBuffer = std::array<std::uint8_t, kSealedConfigSize>;

// Deciphers the start of a sealed file into `plain`: its first 512 bytes, a shorter file as if
// zero bytes followed. The IV is all zero for every call.
void unsealConfig(TXAes& aes, const Keys::Key16& key, const std::uint8_t* file, std::size_t size,
                  SealedConfigBuffer& plain);

// The maker's side: the sealed file for `name` and the first `count` bytes of `bytes`.
// False, with `error` saying why, when buildSealedText refuses them.
bool sealConfig(TXAes& aes, const Keys::Key16& key, std::string_view name, const std::uint8_t* bytes,
                std::size_t count, SealedConfigBuffer& sealed, std::string& error);

namespace text {
inline constexpr const char* kError701 = "Error 701:Can't Open config file!";
inline constexpr const char* kError702 = "Error 702:Incorrect config file!";
}  // namespace text

}  // namespace servoprog
