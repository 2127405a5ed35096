// The two simulated boot loaders on their own: the states they keep, what they refuse, and how
// their flash changes.

#include <gtest/gtest.h>

#include "firmware/BootProtocol.h"
#include "firmware/FirmwareImage.h"
#include "platform/LoopClock.h"
#include "sim/SimCardBootLoader.h"
#include "sim/SimController.h"
#include "sim/SimServoBootLoader.h"

using namespace servoprog;
using sim::SimServoBootLoader;

namespace {

// A framing B request: 04, command, count, payload.
Report request(std::uint8_t command, std::vector<std::uint8_t> payload, int count = -1) {
    // Byte 2 defaults to the payload size; passing `count` lets a test state a length that differs
    // from the payload, and either value is cut to its low 8 bits.
    Report r{};
    r[0] = 0x04;
    r[1] = command;
    r[2] = static_cast<std::uint8_t>(count < 0 ? payload.size() : count);
    std::copy(payload.begin(), payload.end(), r.begin() + 3);
    return r;
}

// Payload for kEnter: the entry code as a vector, with nothing after it.
std::vector<std::uint8_t> entry() {
    return {boot::kEntryCode.begin(), boot::kEntryCode.end()};
}
std::vector<std::uint8_t> leave() {
    // Payload for kLeave: 22 bytes with the leave code at the front and zeros after it.
    std::vector<std::uint8_t> p(22, 0);
    std::copy(boot::kLeaveCode.begin(), boot::kLeaveCode.end(), p.begin());
    return p;
}

class ServoBootLoader : public ::testing::Test {
  protected:
    // Opens an exchange with an all-zero challenge: the mask is then the reply itself.
    std::array<std::uint8_t, 22> open() {
        // Reply byte 1 is the accept flag (1 accepted, 0 refused) in every exchange these tests
        // check, and the 22 mask bytes start at reply byte 5.
        auto a = boot.answer(request(boot::kOpen, std::vector<std::uint8_t>(22, 0)));
        EXPECT_EQ((*a)[1], 1);
        std::array<std::uint8_t, 22> mask{};
        std::copy(a->begin() + 5, a->begin() + 27, mask.begin());
        return mask;
    }
    std::uint8_t record(const std::array<std::uint8_t, 22>& mask, std::vector<std::uint8_t> plain) {
        // Pads the record to 22 bytes with 0x77 and XORs it with the mask, so the loader sees the
        // plain record after unmasking; reply byte 5 is the value the tests compare with a
        // checksum or status.
        plain.resize(22, 0x77);
        for (int i = 0; i < 22; ++i) plain[i] ^= mask[i];
        auto a = boot.answer(request(boot::kRecord, plain));
        EXPECT_EQ((*a)[1], 1);
        return (*a)[5];
    }
    // The version text and the 16-bit number come back in the kEnter reply: the text at bytes 5 to
    // 8, then 0x01 and 0x02, high byte first.
    SimServoBootLoader boot{"V1.3", 0x0102};
};

TEST_F(ServoBootLoader, RefusesWhatDoesNotFitItsState) {
    // In application mode a wrong entry code, an open and a leave are each refused, and the mode
    // does not change.
    EXPECT_EQ((*boot.answer(request(boot::kEnter, {1, 2, 3, 4})))[1], 0);
    EXPECT_EQ((*boot.answer(request(boot::kOpen, std::vector<std::uint8_t>(22, 0))))[1], 0);
    EXPECT_EQ((*boot.answer(request(boot::kLeave, leave())))[1], 0);
    EXPECT_EQ(boot.mode(), SimServoBootLoader::Mode::Application);

    const auto a = *boot.answer(request(boot::kEnter, entry()));
    EXPECT_EQ(std::string(a.begin() + 5, a.begin() + 9), "V1.3");
    EXPECT_EQ(a[9], 0x01);
    EXPECT_EQ(a[10], 0x02);
    EXPECT_EQ((*boot.answer(request(boot::kRecord, std::vector<std::uint8_t>(22, 0))))[1], 0);  // not opened
    EXPECT_EQ(boot.mode(), SimServoBootLoader::Mode::BootLoader);

    std::vector<std::uint8_t> wrongLeave = leave();
    // Flipping one bit of the third leave byte is enough to refuse; only the exact code returns
    // the loader to application mode.
    wrongLeave[2] ^= 1;
    EXPECT_EQ((*boot.answer(request(boot::kLeave, wrongLeave)))[1], 0);
    EXPECT_EQ((*boot.answer(request(boot::kLeave, leave())))[1], 1);
    EXPECT_EQ(boot.mode(), SimServoBootLoader::Mode::Application);
}

TEST_F(ServoBootLoader, RecordsProgramFlashLikeFlashAndEraseWholePages) {
    boot.answer(request(boot::kEnter, entry()));
    const auto mask = open();
    const std::uint8_t data[2] = {0xF0, 0x3C};
    // The record is 0x3A, byte count, address high and low, a zero byte, then the data; the reply
    // byte equals hexChecksum over count 2, address 0x0400, type 0 and the two data bytes.
    EXPECT_EQ(record(mask, {0x3A, 2, 0x04, 0x00, 0x00, 0xF0, 0x3C}), hexChecksum(2, 0x0400, 0, data));
    EXPECT_EQ(boot.flash()[0x0400], 0xF0);
    // Without an erase a second write only clears bits.
    record(mask, {0x3A, 1, 0x04, 0x00, 0x00, 0x0F});
    // 0xF0 AND 0x0F gives 0x00.
    EXPECT_EQ(boot.flash()[0x0400], 0x00);
    // Erase: E1 the first 1 KiB page, E2 the number of pages.
    record(mask, {0x3A, 1, 0x08, 0x00, 0x00, 0x11});
    // Record 0x0A with 1 and 1 erases one page from page 1, that is 0x0400 to 0x07FF, and replies
    // 0x55.
    EXPECT_EQ(record(mask, {0x0A, 1, 1}), 0x55);
    EXPECT_EQ(boot.flash()[0x0400], 0xFF);
    EXPECT_EQ(boot.flash()[0x0800], 0x11);
    EXPECT_EQ(record(mask, {0x5A}), 0x00);  // not a record it knows
    // A new exchange has a new mask.
    EXPECT_NE(open(), mask);
}

TEST(CardBootLoader, PagesPiecesBlocksAndTheEnd) {
    VirtualClock clock;
    sim::SimController bus(clock);
    // A card boot loader on the virtual clock, plugged into the simulated bus and checked out by
    // the boot vendor and card product ids.
    auto device = std::make_shared<sim::SimCardBootLoader>(clock, "STM32", "boot");
    bool ended = false;
    device->onEnd = [&] { ended = true; };
    bus.plug(device);
    ASSERT_TRUE(bus.checkOut(kBootVendorId, kCardProductId));
    // Builds 0x04, command, 16-bit length and 16-bit address (both high byte first) and data from
    // byte 6; returns reply byte 1, or -1 when read does not return 1.
    auto send = [&](std::uint8_t cmd, unsigned length, unsigned address,
                    std::vector<std::uint8_t> data = {}) {
        Report r{};
        r[0] = 0x04;
        r[1] = cmd;
        r[2] = static_cast<std::uint8_t>(length >> 8);
        r[3] = static_cast<std::uint8_t>(length);
        r[4] = static_cast<std::uint8_t>(address >> 8);
        r[5] = static_cast<std::uint8_t>(address);
        std::copy(data.begin(), data.end(), r.begin() + 6);
        EXPECT_TRUE(device->write(r));
        Report a{};
        return device->read(a, 0) == 1 ? a[1] : -1;
    };
    EXPECT_EQ(send(boot::kCardLoad, 3, 0, {0x12, 0x34, 0x56}), 1);
    EXPECT_EQ(send(boot::kCardLoad, 59, 0), 0);     // more than a piece
    // Offset 1020 plus 10 bytes runs to 1030, past the end of the block.
    EXPECT_EQ(send(boot::kCardLoad, 10, 1020), 0);  // past the block
    // Programs the 3 loaded bytes at 0x0C00, so 0x0C01 holds the second one, 0x34.
    EXPECT_EQ(send(boot::kCardProgram, 3, 0x0C00), 1);
    EXPECT_EQ(device->flash()[0x0C01], 0x34);
    EXPECT_EQ(send(boot::kCardErase, 1, 0x0C00), 1);
    EXPECT_EQ(device->flash()[0x0C01], 0xFF);
    // The end command is acknowledged by no reply at all; its effect is the onEnd callback.
    EXPECT_EQ(send(boot::kCardEnd, 1024, 0), -1);  // no reply
    EXPECT_TRUE(ended);
    // An unknown command byte is refused with 0.
    EXPECT_EQ(send(0x42, 0, 0), 0);
}

}  // namespace
