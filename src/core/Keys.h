#pragma once
// The program's four cipher keys, built in and overridable from a keys file. The values are
// secrets: nothing here ever logs them or puts them into a message.
//
// Keys file: plain text, one `name = value` a line, `#` starts a comment, blank lines allowed.
//   sealed_config_key        32 hex digits
//   servo_firmware_key_byte   2 hex digits
//   card_firmware_key        32 hex digits
//   card_firmware_iv         32 hex digits
// A name left out keeps its current value. docs/keys.md describes it for users.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace servoprog {

struct Keys {
    using Key16 = std::array<std::uint8_t, 16>;

    // Key of the sealed configuration files (*.svc), AES-128 CBC with a zero IV.
    Key16 sealedConfigKey = {0x9A, 0xB6, 0x3E, 0x5A, 0xE5, 0x1D, 0xEA, 0x4D,
                             0xD5, 0x5F, 0xB1, 0xC0, 0xC7, 0x18, 0x2D, 0xAD};
    // The servo firmware files (*.sfw) are sealed with 16 copies of this byte.
    std::uint8_t servoFirmwareKeyByte = 0x7E;
    // Key and IV of the program-card firmware files (*.pcf), AES-128 CBC.
    Key16 cardFirmwareKey = {0xCF, 0xE7, 0x8D, 0xBE, 0x0B, 0x23, 0x2C, 0xA1,
                             0x6E, 0x41, 0x68, 0x2A, 0x94, 0x1F, 0x7A, 0xA0};
    Key16 cardFirmwareIv = {0xA5, 0x70, 0x17, 0x69, 0x43, 0xD4, 0xCB, 0x8F,
                            0x81, 0xA0, 0x9E, 0xC4, 0x0A, 0xA2, 0x78, 0x36};

    // The servo firmware key: servoFirmwareKeyByte in all 16 bytes.
    Key16 servoFirmwareKey() const;

    bool operator==(const Keys&) const = default;
};

// The keys file in the user's configuration folder: $XDG_CONFIG_HOME/servoprog/keys.conf, else
// $HOME/.config/servoprog/keys.conf (on Windows %APPDATA%\servoprog\keys.conf). Empty when
// none of these variables is set.
std::string defaultKeysFile();

// Reads the keys file at path over keys. On failure keys is left as it was and error names the
// file and, for a bad line, its number ("keys.conf line 3: card_firmware_iv needs 32 hex digits").
bool loadKeys(const std::string& path, Keys& keys, std::string& error);

// The keys in force: the built-in values, then either the explicit file (--keys FILE; it must
// exist) or, without one, the default file when it exists. On failure keys is left as it was.
// `warning`, when given, receives keysFileWarning of the file read (empty when none was).
bool loadKeySettings(const std::optional<std::string>& explicitFile, Keys& keys, std::string& error,
                     std::string* warning = nullptr);

// A warning about a keys file that the group or other users may read (POSIX systems), or an
// empty text. Windows leaves access to the user's profile folder.
std::string keysFileWarning(const std::string& path);

}  // namespace servoprog
