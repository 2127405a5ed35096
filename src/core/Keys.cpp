#include "core/Keys.h"
#include "core/Text.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/InputFile.h"

namespace servoprog {

namespace fs = std::filesystem;

namespace {

// One name of the keys file and how many bytes its value holds.
struct Setting {
    std::string_view name;
    std::size_t bytes;
};

constexpr Setting kSettings[] = {
    {"sealed_config_key", 16},
    {"servo_firmware_key_byte", 1},
    {"card_firmware_key", 16},
    {"card_firmware_iv", 16},
};
constexpr std::size_t kSettingCount = sizeof(kSettings) / sizeof(kSettings[0]);

// A keys file holds four short lines and comments; anything larger is not one.
constexpr std::size_t kMaxKeysFile = 16 * 1024;

std::uint8_t* settingBytes(Keys& keys, std::size_t index) {
    switch (index) {
        case 0:
            return keys.sealedConfigKey.data();
        case 1:
            return &keys.servoFirmwareKeyByte;
        case 2:
            return keys.cardFirmwareKey.data();
        default:
            return keys.cardFirmwareIv.data();
    }
}

// Paths are UTF-8 text; Windows would read a narrow path in the ANSI code page.
fs::path toPath(const std::string& utf8) {
#ifdef _WIN32
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::path(utf8);
#endif
}

std::string_view trim(std::string_view s) {
    constexpr std::string_view kBlank = " \t\r\f\v";
    const auto first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// Reads exactly 2 × n hex digits into out; false (out untouched) otherwise.
bool parseHex(std::string_view text, std::size_t n, std::uint8_t* out) {
    if (text.size() != 2 * n) return false;
    for (char c : text)
        if (hexDigitValue(c) < 0) return false;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(hexDigitValue(text[2 * i]) * 16 + hexDigitValue(text[2 * i + 1]));
    return true;
}

// A word of letters, digits and underscores that begins with a letter and holds a character that
// no hex value holds.
bool looksLikeName(std::string_view text) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !isLetter(text[0])) return false;
    bool notHex = false;
    for (char c : text) {
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
        if (hexDigitValue(c) < 0) notHex = true;
    }
    return notHex;
}

// Applies one line to keys; seenOn records the line that set each name (0: not yet).
// Returns an empty string or the problem, without the file and line prefix. Never quotes a value.
std::string applyLine(std::string_view line, Keys& keys, int lineNo, int (&seenOn)[kSettingCount]) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) return {};
    const auto eq = line.find('=');
    const std::string_view name =
        eq == std::string_view::npos ? std::string_view{} : trim(line.substr(0, eq));
    if (name.empty()) return "expected name = value";
    const std::string_view value = trim(line.substr(eq + 1));
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (kSettings[i].name != name) continue;
        if (seenOn[i] != 0)
            return std::string(name) + " is set twice (first on line " + std::to_string(seenOn[i]) + ")";
        if (!parseHex(value, kSettings[i].bytes, settingBytes(keys, i)))
            return std::string(name) + " needs " + std::to_string(2 * kSettings[i].bytes) + " hex digits";
        seenOn[i] = lineNo;
        return {};
    }
    // The text on the left may be a key written the wrong way round: only a word that cannot
    // be a hex value is repeated.
    if (looksLikeName(name)) return "unknown name \"" + std::string(name) + "\"";
    return "unknown name on the left of '=' (the names are sealed_config_key, servo_firmware_key_byte, "
           "card_firmware_key and card_firmware_iv)";
}

}  // namespace

Keys::Key16 Keys::servoFirmwareKey() const {
    Key16 key;
    key.fill(servoFirmwareKeyByte);
    return key;
}

std::string defaultKeysFile() {
#ifdef _WIN32
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || *appData == L'\0') return {};
    const std::u8string file = (fs::path(appData) / "servoprog" / "keys.conf").u8string();
    return std::string(file.begin(), file.end());
#else
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "servoprog" / "keys.conf").string();
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return (fs::path(home) / ".config" / "servoprog" / "keys.conf").string();
    return {};
#endif
}

bool loadKeys(const std::string& path, Keys& keys, std::string& error) {
    const fs::path file = toPath(path);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        error = path + ": no such keys file";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        error = path + ": is a folder, not a keys file";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::string readError;
    switch (readInputFile(path, kMaxKeysFile, bytes, readError)) {
        case InputRead::Ok:
            break;
        case InputRead::TooLarge:
            error = path + ": larger than " + std::to_string(kMaxKeysFile) + " bytes, not a keys file";
            return false;
        case InputRead::Failed:
            error = path + ": cannot read the keys file";
            return false;
    }
    Keys result = keys;
    int seenOn[kSettingCount] = {};
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (int lineNo = 1; !rest.empty(); ++lineNo) {
        const std::size_t end = rest.find('\n');
        std::string_view text = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (lineNo == 1 && text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);  // UTF-8 mark of Windows editors
        const std::string problem = applyLine(text, result, lineNo, seenOn);
        if (!problem.empty()) {
            error = path + " line " + std::to_string(lineNo) + ": " + problem;
            return false;
        }
    }
    keys = result;
    return true;
}

std::string keysFileWarning(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return {};
#else
    std::error_code ec;
    const fs::perms perms = fs::status(toPath(path), ec).permissions();
    if (ec || (perms & (fs::perms::group_read | fs::perms::others_read)) == fs::perms::none) return {};
    return path + " may be read by other users; its keys are secrets (chmod 600 " + path + ")";
#endif
}

bool loadKeySettings(const std::optional<std::string>& explicitFile, Keys& keys, std::string& error,
                     std::string* warning) {
    Keys result;  // the built-in values
    std::string file;
    if (explicitFile) {
        file = *explicitFile;
        if (!loadKeys(file, result, error)) return false;
    } else {
        file = defaultKeysFile();
        std::error_code ec;
        if (file.empty() || !fs::exists(toPath(file), ec))
            file.clear();
        else if (!loadKeys(file, result, error))
            return false;
    }
    if (warning) *warning = file.empty() ? std::string() : keysFileWarning(file);
    keys = result;
    return true;
}

}  // namespace servoprog
