#pragma once
// The program against the simulator for the firmware updates: image files made on the spot
// (Intel HEX lines from the test's own writer, sealed with the built-in keys) and the wire
// looked at command by command.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "support/ProgramFixture.h"

namespace servoprog::testing {

// One Intel HEX data record (type 00) of `data` at `address`, with its checksum.
std::string hexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data);
// The data records of `data` from `base`, `perLine` bytes each, then the end-of-file record.
std::vector<std::string> intelHexLines(const std::vector<std::uint8_t>& data, std::uint16_t base,
                                       int perLine = 16);
// Bytes that repeat nothing for a while (a recognisable firmware body).
std::vector<std::uint8_t> patternBytes(std::size_t n, std::uint32_t seed = 1);

class FirmwareFixture : public ProgramFixture {
  protected:
    void TearDown() override;

    // A fresh path in this test's temporary folder.
    std::string tempPath(const std::string& name);
    // Writes bytes to a temporary file; returns its path.
    std::string writeTemp(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // A *.sfw of this text, sealed with the built-in servo firmware key.
    std::string servoImageFile(const std::string& text);
    // The text of an image: header "@IIII" + model, erase lines, then the given lines (CR LF).
    static std::string servoImageText(std::uint16_t identity, const std::string& model,
                                      const std::vector<std::string>& lines);
    // A *.pcf of a plain image (header area + body, already a multiple of 16 or not).
    std::string cardImageFile(const std::vector<std::uint8_t>& plain);
    // A plain card image: header text in the 1024-byte area, then the body.
    static std::vector<std::uint8_t> cardPlain(const std::string& header,
                                               const std::vector<std::uint8_t>& body);

    // Connects and waits until the poll has identified the servo.
    void identify();
    // A click on "UPF" (nothing when the button is disabled).
    void clickUpf() { program->window.vgcrnrbtnCornerButton5.click(); }

    // Command bytes (report byte 1) written to the card from report `from` on.
    std::vector<std::uint8_t> commandsFrom(std::size_t from);
    // Lines given to LogMessage from index `from` on, without the progress lines ("37%").
    std::vector<std::string> linesFrom(std::size_t from);

    Keys keys;  // the built-in keys (the program's own are the same)

  private:
    std::filesystem::path dir_;
};

}  // namespace servoprog::testing
