// Finding the card: handshake, arrival and removal lines, link icons, kinds, the result signal.

#include <gtest/gtest.h>

#include "link/AdapterLink.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using servoprog::testing::hexPrefix;
using servoprog::testing::ProgramFixture;

namespace {

// A non-card device: it takes the given vendor and product ids and answers every report with the
// default makeAnswer().
class OtherDevice : public sim::SimDevice {
  public:
    OtherDevice(Clock& c, std::uint16_t vid, std::uint16_t pid) : SimDevice(c, vid, pid, "STM32", "mouse") {}

  protected:
    std::optional<Report> answer(const Report&) override { return sim::makeAnswer(); }
};

using Lines = std::vector<std::string>;

class AdapterLinkTest : public ProgramFixture {};

// Before any card arrives the log holds only the version line and the not-connected icon sits 16
// pixels from the left.
TEST_F(AdapterLinkTest, StartsWithTheVersionLineAndTheNotConnectedIcon) {
    start("none,card=unplugged");
    EXPECT_EQ(logLines(), Lines{"V3.6.0"});
    EXPECT_TRUE(program->window.imgNoConn.visible());
    EXPECT_FALSE(program->window.imgConn.visible());
    EXPECT_EQ(program->window.imgNoConn.left(), 16);
    EXPECT_EQ(program->window.Form1.left(), 200);
    EXPECT_EQ(program->window.Form1.width(), 995);
    EXPECT_EQ(program->window.Form1.height(), 720);
}

TEST_F(AdapterLinkTest, ArrivalClearsTheLogAndStartsThePoll) {
    // The setup string picks an STM32 adapter with the given product text; 100 ms is enough for
    // the arrival and handshake.
    start("none,adapter=stm32,product=Card V2.1u");
    run(100);
    EXPECT_EQ(logLines(), (Lines{"Info:Card V2.1u", "Adapter plug-in!"}));
    // The hidden log keeps the same lines as the visible one.
    EXPECT_EQ(program->log.hiddenLines(), logLines());
    EXPECT_TRUE(program->state.AdapterConnected);
    EXPECT_TRUE(program->window.imgConn.visible());
    EXPECT_FALSE(program->window.imgNoConn.visible());
    EXPECT_EQ(program->window.imgConn.left(), 16);
    EXPECT_TRUE(program->poll.running());
    EXPECT_EQ(program->poll.intervalMs(), 150);
    EXPECT_EQ(program->state.CurrentAdapterKind, AdapterKind::Stm32);
    // Only the handshake request has gone out; the 150 ms poll has not ticked within the 100 ms
    // run.
    ASSERT_EQ(wire().size(), 1u);
    EXPECT_EQ(hexPrefix(wire()[0], 5), "04 91 00 00 20");
}

TEST_F(AdapterLinkTest, HandshakeDecidesOnStatusByteZeroAlone) {
    // From the cases: status 1 connects after one 0x91; status 0 sends 0x90 and a second 0x91 and
    // connects only if the status after that init is 1, logging the initial-read line; status 2 or
    // a missing reply at any step leaves the card unconnected.
    struct Case {
        std::string setup;
        std::uint8_t afterInit;
        bool connected;
        std::vector<std::string> requests;  // command bytes in order
        bool initialLine;
    } cases[] = {
        {"none,status=1", 1, true, {"91"}, false},
        {"none,status=0", 1, true, {"91", "90", "91"}, true},
        {"none,status=0", 0, false, {"91", "90", "91"}, false},
        {"none,status=2", 1, false, {"91"}, false},
        {"none,fault=noreply@1", 1, false, {"91"}, false},
        {"none,status=0,fault=noreply@3", 1, false, {"91", "90", "91"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup + " after init " + std::to_string(c.afterInit));
        start(c.setup);
        // Set after start but before running, so it shapes the reply to the second 0x91.
        card().setStatusAfterInit(c.afterInit);
        run(3000);
        EXPECT_EQ(program->state.AdapterConnected, c.connected);
        EXPECT_EQ(program->window.imgConn.visible(), c.connected);
        EXPECT_EQ(program->poll.running(), c.connected);
        std::vector<std::string> sent;
        // hexPrefix(r, 2) gives text such as "04 91", and substr(3) keeps the command byte "91".
        for (const auto& r : wire())
            if (r[1] != 0x8A) sent.push_back(hexPrefix(r, 2).substr(3));  // the poll's probes aside
        EXPECT_EQ(sent, c.requests);
        if (c.requests.size() == 3) {
            // With three requests the second is the 0x90 init, and its first nine bytes are fixed.
            EXPECT_EQ(hexPrefix(wire()[1], 9), "04 90 01 00 20 00 02 01 36");
        }
        // The line is logged during the handshake; the attach then clears the log.
        const bool hasInitial =
            std::find(logged.begin(), logged.end(), "Initial read parameter!") != logged.end();
        EXPECT_EQ(hasInitial, c.initialLine);
        if (!c.connected) {
            EXPECT_EQ(logLines(), Lines{"V3.6.0"});  // a failed handshake is silent
        }
    }
}

TEST_F(AdapterLinkTest, TesterCardShowsTheSignalGeneratorDockedAndLeavesThePollOff) {
    start("none,adapter=vrq");
    // The main form is moved first, so the docked form's position can be checked against it.
    program->window.Form1.setPos(120, 80);
    run(100);
    EXPECT_EQ(program->state.CurrentAdapterKind, AdapterKind::Vrq);
    const auto& f4 = program->window.Form4;
    EXPECT_TRUE(f4.visible());
    // Docked at the main form's right edge: 120 + 995 - 10 = 1105, same top and the same 720
    // height.
    EXPECT_EQ(f4.left(), 120 + 995 - 10);
    EXPECT_EQ(f4.top(), 80);
    EXPECT_EQ(f4.height(), 720);
    EXPECT_FALSE(program->poll.running());
    // For this kind the interval is set to 1200 ms even though the poll is not running.
    EXPECT_EQ(program->poll.intervalMs(), 1200);
    // Neither detaching nor a new card resets the interval.
    simulation->unplugCard();
    run(10);
    simulation->plugCard();
    run(100);
    EXPECT_EQ(program->poll.intervalMs(), 1200);
}

TEST_F(AdapterLinkTest, UnplugLogsRemovalOnceAndOtherDevicesChangeNothing) {
    start();
    connect();
    // The mouse shares the card's vendor id but has product 0x1234, so it is not taken for a card.
    auto mouse = std::make_shared<OtherDevice>(clock, kCardVendorId, 0x1234);
    simulation->bus().plug(mouse);
    run(10);
    simulation->bus().unplug(*mouse);
    run(10);
    EXPECT_EQ(logLines().back(), "Adapter plug-in!");
    EXPECT_TRUE(program->state.AdapterConnected);
    // A name set by hand, to show that removal resets the caption to its empty form.
    program->window.cxlblServoName.setText("Servo Name: X");
    simulation->unplugCard();
    run(10);
    EXPECT_EQ(std::count(logLines().begin(), logLines().end(), "Adapter remove!"), 1);
    EXPECT_FALSE(program->state.AdapterConnected);
    EXPECT_FALSE(program->state.AdapterDevice);
    EXPECT_FALSE(program->poll.running());
    EXPECT_TRUE(program->window.imgNoConn.visible());
    EXPECT_EQ(program->window.imgNoConn.left(), 16);
    EXPECT_EQ(program->window.cxlblServoName.text(), "Servo Name: ");
    EXPECT_EQ(program->state.CurrentAdapterKind, AdapterKind::None);
    // Removal also releases the card's check-out on the bus.
    EXPECT_FALSE(card().checkedOut());
    // The card comes back: a fresh attach.
    simulation->plugCard();
    run(100);
    EXPECT_TRUE(program->state.AdapterConnected);
    EXPECT_EQ(logLines().back(), "Adapter plug-in!");
}

TEST_F(AdapterLinkTest, RemovalOfACardThatNeverPassedItsHandshakeIsSilent) {
    // Status 2 fails the handshake, yet the card is still checked out.
    start("none,status=2");
    run(100);
    EXPECT_TRUE(program->state.AdapterCheckedOut);
    simulation->unplugCard();
    run(10);
    // Only a card that passed its handshake logs a removal line.
    EXPECT_EQ(logLines(), Lines{"V3.6.0"});
}

// From the cases: the two vendor texts with STM32 in them get a kind and send; "Generic" gets kind
// None and sends nothing.
TEST_F(AdapterLinkTest, SignalResultFollowsTheVendorTextNotTheKind) {
    struct Case {
        std::string vendor;
        AdapterKind kind;
        bool sends;
    } cases[] = {{"STM32 card", AdapterKind::Stm32, true},
                 {"VRQ STM32", AdapterKind::Vrq, true},
                 {"Generic", AdapterKind::None, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        start("none");
        card().setVendorString(c.vendor);
        connect();
        EXPECT_EQ(program->state.CurrentAdapterKind, c.kind);
        clearWire();
        // false and then true give two 0x9A reports with 0x16 at byte 2; byte 3 is 0x72 for the
        // first and 0x67 for the second, and the card records both in that order.
        program->link.SignalResult(false);
        program->link.SignalResult(true);
        if (!c.sends) {
            EXPECT_TRUE(wire().empty());
            continue;
        }
        ASSERT_EQ(wire().size(), 2u);
        EXPECT_EQ(hexPrefix(wire()[0], 25),
                  "04 9A 16 72 14 14 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        EXPECT_EQ(hexPrefix(wire()[1], 4), "04 9A 16 67");
        EXPECT_EQ(card().resultSignals(), (std::vector<std::uint8_t>{0x72, 0x67}));
    }
}

TEST_F(AdapterLinkTest, FailedCheckOutDetachesAndReportsAnEarlierGoodCard) {
    start();
    connect();
    // A second card arrives while the first is held: the held one is attached again.
    auto second = std::make_shared<sim::SimCard>(clock, sim::CardKind::Stm32, "Second");
    simulation->bus().plug(second);
    run(100);
    // The log still begins with the first card's product line, so the second card did not replace
    // it.
    EXPECT_EQ(logLines().front(), "Info:USB Servo Program Card V2.1u");
    EXPECT_TRUE(program->state.AdapterConnected);
    // Without a held card and no free card, an arrival detaches (and says so after a good one).
    program->link.jv1DeviceUnplug(*program->state.AdapterDevice);
    program->state.HandshakeDone = true;
    // Two cards are plugged at this point; two check-outs by the test leave no free card for the
    // arrival.
    simulation->bus().checkOut(kCardVendorId, kCardProductId);  // someone else holds them all
    simulation->bus().checkOut(kCardVendorId, kCardProductId);
    program->link.jv1Arrival(*second);
    EXPECT_FALSE(program->state.AdapterCheckedOut);
    EXPECT_EQ(logLines().back(), "Adapter remove!");
}

}  // namespace
