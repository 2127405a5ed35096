// The keys settings source: the file parser, its refusals, and where the file is looked for.

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/Keys.h"

namespace servoprog {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named from two random_device draws under the system temp folder.
// The destructor removes it recursively through an error_code so that cleanup cannot throw.
class TempFolder {
  public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("servoprog-keys-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

    // Creates the parent folders first so nested names like "servoprog/keys.conf" work. Binary
    // mode keeps "\r\n" exactly as written, and the full path is returned for use in expected
    // messages.
    std::string write(const std::string& relative, const std::string& text) const {
        const fs::path file = path_ / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

  private:
    fs::path path_;
};

// kValue mixes lower- and upper-case hex, and valueBytes is the 16 bytes it parses to. The refusal
// test also checks that this text never appears in an error.
constexpr const char* kValue = "0123456789abcdef0123456789ABCDEF";
const std::string kUnnamed =
    "unknown name on the left of '=' (the names are sealed_config_key, servo_firmware_key_byte, "
    "card_firmware_key and card_firmware_iv)";

Keys::Key16 valueBytes() {
    return {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
}

// servoFirmwareKey expands the single configured byte into a 16-byte key.
TEST(Keys, ServoFirmwareKeyIsSixteenCopiesOfItsByte) {
    Keys keys;
    keys.servoFirmwareKeyByte = 0x3C;
    Keys::Key16 expected;
    expected.fill(0x3C);
    EXPECT_EQ(keys.servoFirmwareKey(), expected);
}

// Covers CRLF and LF line ends, blank and comment lines, surrounding spaces and tabs, a comment
// after a value and a missing final line end. Hex parses in either case, and a 32-digit value
// fills the bytes in order, so ...0001 sets only the last byte to 1.
TEST(KeysFile, ReadsEveryNameWithCommentsBlanksAndAnyLineEnds) {
    TempFolder dir;
    const std::string path =
        dir.write("keys.conf",
                  "\xEF\xBB\xBF# servo programmer keys\r\n"
                  "\r\n"
                  "sealed_config_key=" +
                      std::string(kValue) +
                      "\r\n"
                      "   servo_firmware_key_byte   =  a5   # one byte\n"
                      "\tcard_firmware_key = 00000000000000000000000000000001\n"
                      "card_firmware_iv = ffffffffffffffffffffffffffffffff");  // no final line end
    Keys keys;
    std::string error;
    ASSERT_TRUE(loadKeys(path, keys, error)) << error;
    EXPECT_EQ(keys.sealedConfigKey, valueBytes());
    EXPECT_EQ(keys.servoFirmwareKeyByte, 0xA5);
    EXPECT_EQ(keys.cardFirmwareKey, (Keys::Key16{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    Keys::Key16 ones;
    ones.fill(0xFF);
    EXPECT_EQ(keys.cardFirmwareIv, ones);
}

// Loading only overwrites the names present. A file holding only comments and blanks succeeds and
// leaves every value as it was.
TEST(KeysFile, NamesLeftOutKeepTheirValues) {
    TempFolder dir;
    const std::string path = dir.write("keys.conf", "card_firmware_iv = " + std::string(kValue) + "\n");
    Keys keys;
    keys.servoFirmwareKeyByte = 0x11;  // not the built-in value: must survive as it is
    Keys expected = keys;
    expected.cardFirmwareIv = valueBytes();
    std::string error;
    ASSERT_TRUE(loadKeys(path, keys, error)) << error;
    EXPECT_EQ(keys, expected);

    const std::string empty = dir.write("empty.conf", "# nothing set\n\n");
    ASSERT_TRUE(loadKeys(empty, keys, error)) << error;
    EXPECT_EQ(keys, expected);
}

TEST(KeysFile, RefusesBadLinesNamingFileAndLine) {
    const std::string good = std::string("sealed_config_key = ") + kValue + "\n";
    struct Case {
        std::string text;
        std::string message;  // after "<path> "
    };
    // Lines count from 1 and include comments and blanks. Names match case-sensitively. A value
    // needs exactly 32 or 2 hex digits, so short, long, non-hex, split, empty or "0x" forms all
    // fail. A second '=' stays part of the value, and a duplicate name cites its first line. A
    // left side that looks like a value gets the generic kUnnamed message instead of being quoted.
    const Case cases[] = {
        {"# keys\n\ncard_firmware_iv = 12\n", "line 3: card_firmware_iv needs 32 hex digits"},
        {good + "sealed_config_key " + kValue + "\n", "line 2: expected name = value"},
        {"= " + std::string(kValue) + "\n", "line 1: expected name = value"},
        {"card_key = " + std::string(kValue) + "\n", "line 1: unknown name \"card_key\""},
        {"Sealed_Config_Key = " + std::string(kValue) + "\n", "line 1: unknown name \"Sealed_Config_Key\""},
        {good + "# again\n" + good, "line 3: sealed_config_key is set twice (first on line 1)"},
        // A value on the left of '=' is never repeated; a word that cannot be a value is.
        {std::string(kValue) + " = sealed_config_key\n", "line 1: " + kUnnamed},
        {"abcdef0123456789abcdef0123456789 = sealed_config_key\n", "line 1: " + kUnnamed},
        {"card_firmware_iv: 0123456789abcdef = x\n", "line 1: " + kUnnamed},
        {"sealed_config_key = 0123456789abcdef0123456789abcde\n",
         "line 1: sealed_config_key needs 32 hex digits"},
        {"card_firmware_key = 0123456789abcdef0123456789abcdef01\n",
         "line 1: card_firmware_key needs 32 hex digits"},
        {"card_firmware_key = 0123456789abcdef0123456789abcdeg\n",
         "line 1: card_firmware_key needs 32 hex digits"},
        {"card_firmware_key = 01234567 89abcdef0123456789abcdef\n",
         "line 1: card_firmware_key needs 32 hex digits"},
        {"card_firmware_key =\n", "line 1: card_firmware_key needs 32 hex digits"},
        {"servo_firmware_key_byte = 7\n", "line 1: servo_firmware_key_byte needs 2 hex digits"},
        {"servo_firmware_key_byte = 0x7E\n", "line 1: servo_firmware_key_byte needs 2 hex digits"},
        {good + "servo_firmware_key_byte = 7E = 7E\n", "line 2: servo_firmware_key_byte needs 2 hex digits"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.write("keys.conf", c.text);
        Keys keys;
        // A non-default byte makes the before-copy differ from Keys{}, so the equality check below
        // would catch any partial application of the file.
        keys.servoFirmwareKeyByte = 0x42;
        const Keys before = keys;
        std::string error;
        EXPECT_FALSE(loadKeys(path, keys, error));
        EXPECT_EQ(error, path + " " + c.message);
        EXPECT_EQ(keys, before);  // a refused file changes nothing, not even its good lines
        EXPECT_EQ(error.find("0123456789abcdef"), std::string::npos);  // values never reach a message
    }
}

// A missing file gets ": no such keys file" after the path, unlike line errors, which follow the
// path with a space. This holds for loadKeys and loadKeySettings alike, and a folder path is
// refused too. Keys stays at its defaults through all three failures.
TEST(KeysFile, AnExplicitFileMustExist) {
    TempFolder dir;
    const std::string missing = (dir.path() / "none.conf").string();
    Keys keys;
    std::string error;
    EXPECT_FALSE(loadKeys(missing, keys, error));
    EXPECT_EQ(error, missing + ": no such keys file");
    error.clear();
    EXPECT_FALSE(loadKeySettings(missing, keys, error));
    EXPECT_EQ(error, missing + ": no such keys file");
    EXPECT_FALSE(loadKeys(dir.path().string(), keys, error));  // a folder is no keys file
    EXPECT_EQ(keys, Keys{});
}

#ifndef _WIN32
using servoprog::testing::ScopedEnv;

// An absolute XDG_CONFIG_HOME wins. An empty, relative or absent one falls back to HOME/.config,
// and without either the result is an empty string.
TEST(KeysSettings, DefaultFileFollowsXdgConfigHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/servoprog/keys.conf"},
        {"", "/home/u", "/home/u/.config/servoprog/keys.conf"},
        {"relative/cfg", "/home/u", "/home/u/.config/servoprog/keys.conf"},
        {nullptr, "/home/u", "/home/u/.config/servoprog/keys.conf"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(defaultKeysFile(), c.expected);
    }
}

// loadKeySettings first resets to Keys{} and then applies the default file, if one exists.
// XDG_CONFIG_HOME points into the temp folder so the test never reads a real user file.
TEST(KeysSettings, BuiltInValuesThenTheDefaultFileUnlessAFileIsNamed) {
    TempFolder dir;
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", dir.path().c_str());
    Keys keys;
    keys.servoFirmwareKeyByte = 0x01;  // replaced by the result, whatever it held
    std::string error;

    // No default file: the built-in values, no error.
    ASSERT_TRUE(loadKeySettings(std::nullopt, keys, error)) << error;
    EXPECT_EQ(keys, Keys{});

    // The default file is read when present.
    const std::string defaultFile = dir.write("servoprog/keys.conf", "servo_firmware_key_byte = 5C\n");
    // Confirms the resolved default path lands on the file just written before relying on it.
    ASSERT_EQ(defaultKeysFile(), defaultFile);
    ASSERT_TRUE(loadKeySettings(std::nullopt, keys, error)) << error;
    Keys expected;
    expected.servoFirmwareKeyByte = 0x5C;
    EXPECT_EQ(keys, expected);

    // A named file replaces the default file, which is then not read at all.
    dir.write("servoprog/keys.conf", "broken\n");
    const std::string named = dir.write("other.conf", std::string("card_firmware_key = ") + kValue + "\n");
    ASSERT_TRUE(loadKeySettings(named, keys, error)) << error;
    // The 0x5C from the default file is gone: a named file is applied on top of the built-in
    // values alone.
    expected = Keys{};
    expected.cardFirmwareKey = valueBytes();
    EXPECT_EQ(keys, expected);

    // A malformed default file is refused, not skipped.
    EXPECT_FALSE(loadKeySettings(std::nullopt, keys, error));
    EXPECT_EQ(error, defaultFile + " line 1: expected name = value");
    EXPECT_EQ(keys, expected);
}
#endif

}  // namespace
}  // namespace servoprog
