// The report channel: framings, chunking, the 25 ms pauses, failure rules and time-outs.

#include <gtest/gtest.h>

#include <deque>

#include "link/ReportChannel.h"
#include "platform/LoopClock.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using servoprog::testing::hexPrefix;

namespace {

// A device that answers each write with a scripted report; it can also answer too late.
class ScriptedDevice : public HidDevice {
  public:
    // Keeps a reference, so the fixture declares clock before device.
    explicit ScriptedDevice(VirtualClock& clock) : clock_(clock) {}
    std::uint16_t vendorId() const override { return kCardVendorId; }
    std::uint16_t productId() const override { return kCardProductId; }
    std::string vendorString() const override { return "STM32"; }
    std::string productString() const override { return "test"; }
    // Always succeeds; records the report and virtual time, and each write releases at most one
    // scripted answer, into queue or lateQueue.
    bool write(const Report& r) override {
        written.push_back(r);
        writeTimes.push_back(clock_.nowMs());
        if (!script.empty()) {
            auto [late, answer] = script.front();
            script.pop_front();
            (late ? lateQueue : queue).push_back(answer);
        }
        return true;
    }
    // An empty queue costs the full time-out on the virtual clock; late answers become readable
    // only on the next read.
    int read(Report& r, int timeoutMs) override {
        if (queue.empty()) {
            clock_.sleepMs(timeoutMs);
            // A late answer arrives after the reader gave up.
            for (auto& l : lateQueue) queue.push_back(l);
            lateQueue.clear();
            return 0;
        }
        r = queue.front();
        queue.pop_front();
        return 1;
    }
    // Example: firstByte 0x40 fills byte 5 with 0x40, byte 6 with 0x41 and so on, wrapping at 256
    // through the uint8_t cast.
    void answer(std::uint8_t ack, std::uint8_t err, std::uint8_t firstByte = 0, bool late = false) {
        Report a{};
        a[0] = 4;
        a[1] = ack;
        a[2] = err;
        for (int i = 5; i < 64; ++i)
            a[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(firstByte + i - 5);
        script.push_back({late, a});
    }
    std::deque<std::pair<bool, Report>> script;
    std::deque<Report> queue, lateQueue;
    std::vector<Report> written;
    std::vector<double> writeTimes;

  private:
    VirtualClock& clock_;
};

class ReportChannelTest : public ::testing::Test {
  protected:
    // The device goes into state after channel was built, and the adapter is marked connected so
    // reports move.
    ReportChannelTest() {
        device = std::make_shared<ScriptedDevice>(clock);
        state.AdapterDevice = device;
        state.AdapterConnected = true;
    }
    VirtualClock clock;
    ProgramState state;
    ReportChannel channel{state, clock};
    std::shared_ptr<ScriptedDevice> device;
};

// Count 5 sends 4 payload bytes starting at payload[1]; count 3 leaves byte 6 at 0x50, and the
// empty send leaves byte 3 at 0x10, so unsent bytes keep what the previous report held.
TEST_F(ReportChannelTest, SendReportFramingBAndTheCountFiveQuirk) {
    const std::uint8_t payload[] = {0x10, 0x20, 0x30, 0x40, 0x50};
    channel.SendReport(0x80, payload, 5);
    EXPECT_EQ(hexPrefix(device->written.back(), 8), "04 80 04 20 30 40 50 00");
    channel.SendReport(0x9A, payload, 3);
    EXPECT_EQ(hexPrefix(device->written.back(), 7), "04 9A 03 10 20 30 50");  // byte 6 kept from before
    channel.SendReport(0xB1, nullptr, 0);
    EXPECT_EQ(hexPrefix(device->written.back(), 4), "04 B1 00 10");
}

TEST_F(ReportChannelTest, NothingMovesWithoutAConnectedAdapter) {
    state.AdapterConnected = false;
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_FALSE(channel.SendReport(0x9A, buffer, 4));
    EXPECT_EQ(channel.ReadReport(buffer, 4), -1);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_TRUE(device->written.empty());
}

// Any nonzero acknowledgement with error 0 copies the payload from byte 5 (ack 7 gives 3); ack 0
// or a nonzero error gives 0 and leaves the buffer at 0xEE.
TEST_F(ReportChannelTest, ReadReportCopiesPayloadOnlyOnAGoodAnswer) {
    struct Case {
        std::uint8_t ack, err;
        int result;
    } cases[] = {{1, 0, 3}, {0, 0, 0}, {1, 5, 0}, {7, 0, 3}};
    for (const auto& c : cases) {
        std::uint8_t buffer[3] = {0xEE, 0xEE, 0xEE};
        device->answer(c.ack, c.err, 0x40);
        // The empty send is what releases the scripted answer into the read queue.
        channel.SendReport(0x9A, buffer, 0);
        EXPECT_EQ(channel.ReadReport(buffer, 3), c.result) << int(c.ack) << "/" << int(c.err);
        EXPECT_EQ(buffer[0], c.result ? 0x40 : 0xEE);
    }
}

// Each write comes 25 ms after the previous one, the first included. For 95 bytes the chunks are
// 59 at 0x55A7 and 36 at 0x55E2, and chunk i's answer starts at i * 59, so dest[i] == i.
TEST_F(ReportChannelTest, BlocksGoInChunksOfFiftyNineEachAfterAPause) {
    struct Case {
        int length;
        std::vector<int> chunks;
    } cases[] = {{0, {}}, {59, {59}}, {60, {59, 1}}, {95, {59, 36}}};
    for (const auto& c : cases) {
        device->written.clear();
        device->writeTimes.clear();
        for (std::size_t i = 0; i < c.chunks.size(); ++i)
            device->answer(1, 0, static_cast<std::uint8_t>(i * 59));
        std::vector<std::uint8_t> dest(static_cast<std::size_t>(c.length), 0);
        const double t0 = clock.nowMs();
        ASSERT_TRUE(channel.ReadBlock(0xCD, 0x55A7, dest.data(), static_cast<std::uint16_t>(c.length)));
        ASSERT_EQ(device->written.size(), c.chunks.size()) << c.length;
        unsigned address = 0x55A7;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            const Report& r = device->written[i];
            EXPECT_EQ(r[1], 0xCD);
            EXPECT_EQ((r[2] << 8) | r[3], static_cast<int>(address));
            EXPECT_EQ(r[4], c.chunks[i]);
            EXPECT_DOUBLE_EQ(device->writeTimes[i], t0 + 25.0 * static_cast<double>(i + 1));
            address += static_cast<unsigned>(c.chunks[i]);
        }
        for (int i = 0; i < c.length; ++i) EXPECT_EQ(dest[static_cast<std::size_t>(i)], i % 256) << i;
    }
}

// Error 5 fails a read chunk, while a write chunk needs only a nonzero acknowledgement; the
// written report carries address 0000, count 04, then the data.
TEST_F(ReportChannelTest, ErrorCodeFailsAReadChunkButAcknowledgesAWriteChunk) {
    std::uint8_t data[4] = {1, 2, 3, 4};
    device->answer(1, 5);
    EXPECT_FALSE(channel.ReadBlock(0xCD, 0, data, 4));
    device->answer(1, 5);
    EXPECT_TRUE(channel.WriteBlock(0xCB, 0, data, 4));
    EXPECT_EQ(hexPrefix(device->written.back(), 9), "04 CB 00 00 04 01 02 03 04");
    device->answer(0, 0);
    EXPECT_FALSE(channel.WriteBlock(0xCB, 0, data, 4));
}

// The first chunk's 59 bytes (1..59) stay; from index 59 the destination keeps 0xAA.
TEST_F(ReportChannelTest, ChunksBeforeAFailureStayInTheDestination) {
    std::vector<std::uint8_t> dest(95, 0xAA);
    device->answer(1, 0, 1);
    device->answer(0, 0);
    EXPECT_FALSE(channel.ReadBlock(0xCD, 0, dest.data(), 95));
    EXPECT_EQ(dest[0], 1);
    EXPECT_EQ(dest[58], 59);
    EXPECT_EQ(dest[59], 0xAA);
}

// The timed-out read takes exactly kDefaultReadTimeoutMs of virtual time and leaves the 0x11
// answer queued; the test requires the next ReadReport to return the 0x22 answer instead.
TEST_F(ReportChannelTest, TimedOutReadFailsAndItsLateAnswerIsNeverTakenForTheNext) {
    std::uint8_t buffer[1] = {0};
    device->answer(1, 0, 0x11, /*late=*/true);
    channel.SendReport(0x9A, buffer, 0);
    const double t0 = clock.nowMs();
    EXPECT_EQ(channel.ReadReport(buffer, 1), 0);
    EXPECT_DOUBLE_EQ(clock.nowMs() - t0, ReportChannel::kDefaultReadTimeoutMs);
    device->answer(1, 0, 0x22);
    channel.SendReport(0x9A, buffer, 0);
    EXPECT_EQ(channel.ReadReport(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0x22);
}

}  // namespace
