// The servo firmware update against the simulated servo boot loader: every refusal and failure
// exit with its log lines and what goes on the wire after it, the checks of the version, the
// identity and the model, the record payloads, and the flash the servo ends up with.

#include <gtest/gtest.h>

#include <functional>

#include "FirmwareFixture.h"
#include "firmware/BootProtocol.h"
#include "firmware/ServoUpdate.h"

using namespace servoprog;
using servoprog::testing::FirmwareFixture;
using servoprog::testing::hexPrefix;
using servoprog::testing::hexRecord;
using servoprog::testing::intelHexLines;
using servoprog::testing::patternBytes;
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Adds image building for the simulated servo, and marks that cut the wire, log and result
// histories at the moment of a click.
class ServoUpdateTest : public FirmwareFixture {
  protected:
    // An image for the simulated Pavo: one erase line, then the data as 16-byte records.
    std::string image(const Bytes& data, std::uint16_t base = 0x0400, const std::string& model = "PAVO-S1",
                      std::uint16_t identity = 0x0102) {
        // The erase line comes first, then the records and the end-of-file line. servoImageText
        // puts the header in front of them.
        Lines lines = {"$0101"};
        for (auto& l : intelHexLines(data, base)) lines.push_back(l);
        return servoImageFile(servoImageText(identity, model, lines));
    }

    // Holds the sizes of the three histories taken just before a click. The *From helpers and last
    // start at these sizes, so earlier traffic is ignored.
    struct Mark {
        std::size_t wire, log, results;
    };
    Mark mark() { return {card().written().size(), logged.size(), card().resultSignals().size()}; }
    Bytes resultsFrom(const Mark& m) {
        const auto& r = card().resultSignals();
        return Bytes(r.begin() + static_cast<std::ptrdiff_t>(m.results), r.end());
    }
    // The last report with this command written since the mark.
    const Report* last(std::uint8_t command, const Mark& m) {
        const auto& w = card().written();
        for (std::size_t i = w.size(); i > m.wire; --i)
            if (w[i - 1][1] == command) return &w[i - 1];
        return nullptr;
    }
    // Null when the setup has no servo, as with "none". Callers check for this where it can
    // happen.
    sim::SimServoBootLoader* boot() { return simulation->servoBootLoader(); }
    // The 0x82 payloads since the mark, unmasked with the exchange's mask.
    std::vector<std::array<std::uint8_t, 22>> records(const Mark& m) {
        std::vector<std::array<std::uint8_t, 22>> out;
        const auto& mask = boot()->masks().back();
        const auto& w = card().written();
        for (std::size_t i = m.wire; i < w.size(); ++i) {
            if (w[i][1] != boot::kRecord) continue;
            std::array<std::uint8_t, 22> p{};
            for (int k = 0; k < 22; ++k) p[k] = w[i][3 + k] ^ mask[k];
            out.push_back(p);
        }
        return out;
    }
};

// Compared whole against the dialog text, so spacing and punctuation must match exactly.
const std::string kModelQuestion =
    "Unable to determine the current module model.The firmware you currently select is suitable for module [ "
    "PAVO-S1 ].If you select an inappropriate firmware to update to the current module, it may cause "
    "damage.Please select YES to update, else please choose No.";

// Every end of the update other than success: its lines, the commands that follow the click,
// the result signals and whether the detection poll runs afterwards.
TEST_F(ServoUpdateTest, RefusalsAndFailureExits) {
    // Each row is one update attempt. setup configures the simulation, identifyServo decides
    // whether the poll must know the servo first, and prepare queues file answers and faults. The
    // remaining fields are what the click must leave behind.
    struct Row {
        const char* name;
        std::string setup;
        bool identifyServo;
        std::function<void()> prepare;
        Lines log;
        Bytes commands;
        Bytes results;
        bool pollRuns;
    };
    const Bytes data = patternBytes(48);
    const std::string good = hexRecord(0x0400, Bytes(data.begin(), data.begin() + 16));
    std::string badSum = hexRecord(0x0410, Bytes(data.begin() + 16, data.begin() + 32));
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    // Counts from the current exchange. after=2 hits the click's second exchange (0x81), and
    // after=3 hits its third.
    auto fault = [this](sim::Fault::Kind kind, int after) {
        card().addFault({kind, card().exchangeCount() + after, false, 5});
    };
    // Queues the path the open dialog returns. With nothing queued the dialog counts as cancelled,
    // as the "dialog cancelled" row shows.
    auto answer = [this](const std::string& path) { user.openAnswers.push_back(path); };
    // The record at line 3 is the second data record; recordfault=2 answers its checksum inverted.
    const std::string second = intelHexLines(data, 0x0400)[1];
    // The message shows the complement of the record's checksum in two lower-case digits. A
    // checksum of 0x40 would appear as "-->0xbf at 3 line".
    const unsigned secondSum = std::stoul(second.substr(second.size() - 2), nullptr, 16);
    char wrong[32];
    std::snprintf(wrong, sizeof wrong, "-->0x%.2x at 3 line", static_cast<unsigned>(~secondSum & 0xFF));

    const Row rows[] = {
        {"no card",
         "pavo,card=unplugged",
         false,
         [] {},
         {"Error :Please check connect of module!"},
         {},
         {},
         false},
        {"no V in the version reply",
         "pavo,bootver=v1.3",
         true,
         [] {},
         {"Boot Version:ERROR!"},
         {0x80, 0x9A, 0x83},
         {0x72},
         true},
        {"no servo to answer",
         "none",
         false,
         [] {},
         {"Boot Version:ERROR!"},
         {0x80, 0x9A, 0x83},
         {0x72},
         true},
        {"boot loader too old",
         "pavo,bootver=V0.2",
         true,
         [] {},
         {"Boot Version:V0.2", "Boot Version is too old, Can't update.Please use v1.1 software to update."},
         {0x80, 0x83},
         {},
         true},
        {"dialog cancelled",
         "pavo",
         true,
         [] {},
         {"Boot Version:V1.3", "Error Update,please check connect."},
         {0x80, 0x83, 0x9A},
         {0x72},
         false},
        {"no reply to the challenge",
         "pavo",
         true,
         [&] {
             answer(image(data));
             // The second exchange is the challenge 0x81. It gets no reply, so the leave command
             // follows at once.
             fault(sim::Fault::Kind::NoReply, 2);
         },
         {"Boot Version:V1.3", "Error Update-01 please check connect."},
         {0x80, 0x81, 0x83},
         {},
         true},
        {"header without @",
         "pavo",
         true,
         [&] { answer(servoImageFile("X0102PAVO-S1\r\n" + good + "\r\n")); },
         {"Boot Version:V1.3"},
         {0x80, 0x81, 0x83},
         {},
         true},
        {"identity differs",
         "pavo",
         true,
         [&] { answer(image(data, 0x0400, "PAVO-S1", 0x0103)); },
         {"Boot Version:V1.3", "Error 1030:Firmware is incorrect."},
         {0x80, 0x81, 0x83, 0x9A},
         {0x72},
         true},
        {"model differs by one letter",
         "pavo",
         true,
         [&] { answer(image(data, 0x0400, "PAVO-S2")); },
         {"Boot Version:V1.3", "Error 1031:Firmware is incorrect."},
         {0x80, 0x81, 0x83, 0x9A},
         {0x72},
         true},
        {"short name with a family is compared",
         "pavo,name=X",
         true,
         [&] { answer(image(data, 0x0400, "Y")); },
         {"Boot Version:V1.3", "Error 1031:Firmware is incorrect."},
         {0x80, 0x81, 0x83, 0x9A},
         {0x72},
         true},
        {"user answers No",
         "pavo",
         false,
         [&] { answer(image(data)); },
         {"Boot Version:V1.3", "Error 1032:Firmware upgrade is terminated."},
         {0x80, 0x81, 0x83, 0x9A},
         {0x72},
         true},
        {"erase answered with another byte",
         "pavo",
         true,
         [&] {
             answer(image(data));
             // The third exchange is the erase 0x82. A wrong answer makes the update send 0x9A,
             // leave, then send 0x9A again, with two 0x72 results.
             fault(sim::Fault::Kind::WrongByte, 3);
         },
         {"Boot Version:V1.3", "Update....Don't Remove device!", "Error Update-02 Erase error.",
          "Error Update,please check connect."},
         {0x80, 0x81, 0x82, 0x9A, 0x83, 0x9A},
         {0x72, 0x72},
         false},
        {"erase not answered",
         "pavo",
         true,
         [&] {
             answer(image(data));
             // A missing reply to the erase takes the same exit as a wrong byte.
             fault(sim::Fault::Kind::NoReply, 3);
         },
         {"Boot Version:V1.3", "Update....Don't Remove device!", "Error Update-02 Erase error.",
          "Error Update,please check connect."},
         {0x80, 0x81, 0x82, 0x9A, 0x83, 0x9A},
         {0x72, 0x72},
         false},
        {"record answered with another byte",
         "pavo,recordfault=2",
         true,
         [&] { answer(image(data)); },
         {"Boot Version:V1.3", "Update....Don't Remove device!", "Error Update-02 Write error.", wrong,
          "Error Update,please check connect."},
         {0x80, 0x81, 0x82, 0x82, 0x82, 0x9A, 0x83, 0x9A},
         {0x72, 0x72},
         false},
        // Checksum 0x00: the cleared reply byte would match it although no reply came.
        {"record with checksum 00 not answered",
         "pavo",
         true,
         [&] {
             // One byte 0xFF at address 0: 01+FF = 0x100, so the checksum byte is 0x00.
             answer(servoImageFile(servoImageText(0x0102, "PAVO-S1", {":01000000FF00"})));
             // This image has no erase line, so the third exchange is the record itself.
             fault(sim::Fault::Kind::NoReply, 3);
         },
         {"Boot Version:V1.3", "Update....Don't Remove device!", "Error Update-02 Write error.",
          "-->0x00 at 1 line", "Error Update,please check connect."},
         {0x80, 0x81, 0x82, 0x9A, 0x83, 0x9A},
         {0x72, 0x72},
         false},
        // A bad image is refused whole, before the exchange opens: nothing of it is sent.
        {"record with a wrong checksum",
         "pavo",
         true,
         [&] {
             answer(servoImageFile(servoImageText(0x0102, "PAVO-S1", {good, good, badSum})));
         },
         {"Boot Version:V1.3",
          "Error Update-03 Firmware file is incorrect at line 3: the record's checksum is wrong."},
         {0x80, 0x83, 0x9A},
         {0x72},
         true},
        {"file that does not decipher",
         "pavo",
         true,
         [&] { answer(writeTemp("junk.sfw", patternBytes(64))); },
         {"Boot Version:V1.3", "Error Update-03 Firmware file can't be read."},
         {0x80, 0x83, 0x9A},
         {0x72},
         true},
        {"file with no lines",
         "pavo",
         true,
         [&] { answer(servoImageFile("")); },
         {"Boot Version:V1.3", "Error Update-03 Firmware file can't be read."},
         {0x80, 0x83, 0x9A},
         {0x72},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.setup);
        if (row.identifyServo)
            identify();
        else if (simulation->setup().cardPlugged)
            connect();
        // No answer is queued for the model question. The "user answers No" row, whose servo is
        // not identified, ends with refusal 1032 under this empty queue.
        user.modelAnswers.clear();
        row.prepare();
        const Mark m = mark();
        // Calls the handler directly rather than through clickUpf, so rows still run where the
        // button would be disabled.
        program->servoUpdate.imgUPFClick();
        EXPECT_EQ(linesFrom(m.log), row.log);
        EXPECT_EQ(commandsFrom(m.wire), row.commands);
        EXPECT_EQ(resultsFrom(m), row.results);
        EXPECT_EQ(program->poll.running(), row.pollRuns);
        // Every exit hides the progress bar again.
        EXPECT_FALSE(program->window.firmwareProgress.visible());
        if (const Report* leave = last(boot::kLeave, m)) {
            // Sent unmasked, count 22, the leave code first: the servo is back in its application.
            EXPECT_EQ(hexPrefix(*leave, 6), "04 83 16 1E AF E5");
            // Null in the "none" setup.
            if (boot()) {
                EXPECT_EQ(boot()->mode(), sim::SimServoBootLoader::Mode::Application);
            }
        }
        // Drops any path a row queued but did not use, so it cannot answer the next row's dialog.
        user.openAnswers.clear();
    }
}

TEST_F(ServoUpdateTest, WritesTheImageIntoTheServoAndLetsThePollFindItAgain) {
    start("pavo");
    identify();
    Bytes data = patternBytes(300, 3);
    Lines lines = {"$0201"};  // page 2 (0x0800) erased
    for (auto& l : intelHexLines(data, 0x0800)) lines.push_back(l);
    const Bytes tail = patternBytes(17, 9);
    // Inserted before the end-of-file line, at 0x2000, so a full 17-byte record is sent last.
    lines.insert(lines.end() - 1, hexRecord(0x2000, tail));
    // Adds 1 for the header that servoImageText adds. One erase line, 19 records for 300 bytes,
    // the tail record and end-of-file make 22 lines, or 23 with the header.
    const std::size_t lineCount = lines.size() + 1;
    user.openAnswers.push_back(servoImageFile(servoImageText(0x0102, "PAVO-S1", lines)));
    const Mark m = mark();
    clickUpf();

    EXPECT_EQ(linesFrom(m.log),
              (Lines{"Boot Version:V1.3", "Update....Don't Remove device!", "Success Update!"}));
    // The last step shown is 22*100/23 = 95%, which stays in the visible log before the success
    // line.
    const std::string lastProgress = std::to_string((lineCount - 1) * 100 / lineCount) + "%";
    EXPECT_EQ(logLines(), (Lines{lastProgress, "Success Update!"}));
    EXPECT_EQ(program->log.hiddenLines().back(), "Success Update!");
    // 0x67 is the single result signal of a success, where the failure rows show 0x72.
    EXPECT_EQ(resultsFrom(m), Bytes{0x67});

    // Count 5 on the wire: count byte 4 and the entry code.
    const auto& w = card().written();
    EXPECT_EQ(hexPrefix(w[m.wire], 7), "04 80 04 5B B0 07 E1");
    EXPECT_EQ(hexPrefix(*last(boot::kLeave, m), 6), "04 83 16 1E AF E5");

    // The servo's flash holds exactly the image's data.
    const auto& flash = boot()->flash();
    // Bytes that no record wrote read 0xFF, so any stray write would show.
    Bytes expected(65536, 0xFF);
    std::copy(data.begin(), data.end(), expected.begin() + 0x0800);
    std::copy(tail.begin(), tail.end(), expected.begin() + 0x2000);
    EXPECT_TRUE(flash == expected);
    EXPECT_EQ(boot()->mode(), sim::SimServoBootLoader::Mode::Application);

    // Payloads: 16 data bytes and a filler byte in place of the checksum; 17 data bytes and no
    // checksum at all. Filler is drawn from 0..254.
    const auto recs = records(m);
    // One erase payload, 19 data records (18 full and one of 12 bytes) and the 17-byte tail. The
    // end-of-file line is not sent.
    ASSERT_EQ(recs.size(), 1u + 19u + 1u);
    // The erase payload starts with 0x0A, followed by the two bytes of "$0201".
    EXPECT_EQ(hexPrefix(Report{recs[0][0], recs[0][1], recs[0][2]}, 3), "0A 02 01");
    for (std::size_t r = 1; r < recs.size(); ++r) {
        const auto& p = recs[r];
        // Each record payload repeats the line's ':' (0x3A), the count, the address high and low
        // bytes and type 00, then the data.
        EXPECT_EQ(p[0], 0x3A);
        EXPECT_EQ(p[4], 0x00);
        const int count = p[1];
        const unsigned address = (p[2] << 8) | p[3];
        for (int i = 0; i < count; ++i) EXPECT_EQ(p[5 + i], expected[address + i]);
        for (int i = 5 + count; i < 22; ++i) EXPECT_LT(p[i], 255);
    }
    EXPECT_EQ(recs.back()[1], 17);  // the 17-byte record comes last, before the end-of-file line
    // Detection starts afresh: the poll runs every 150 ms and identifies the servo again.
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::None);
    EXPECT_FALSE(program->state.ServoPresent);
    EXPECT_TRUE(program->poll.running());
    EXPECT_EQ(program->poll.intervalMs(), 150);
    EXPECT_FALSE(program->window.firmwareProgress.visible());
    // One second of simulated time covers several 150 ms polls.
    run(1000);
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Pavo);
}

TEST_F(ServoUpdateTest, ProgressRepaintsOnlyWhenThePercentageMoves) {
    start("pavo");
    identify();
    // 1 header + 1 erase + 250 records + EOF = 253 lines: 253 progress steps, 100 percentages.
    user.openAnswers.push_back(image(patternBytes(4000)));
    // Repaints are counted from here, so the setup's own repaints are left out.
    const int before = user.repaints;
    std::vector<int> shown;
    program->window.firmwareProgress.watch([&] {
        if (program->window.firmwareProgress.visible())
            shown.push_back(program->window.firmwareProgress.percent());
    });
    const Mark m = mark();
    program->servoUpdate.imgUPFClick();
    ASSERT_EQ(linesFrom(m.log).back(), "Success Update!");
    int steps = 0;
    // Every line ending in '%' is one progress step, and there is one per image line.
    for (std::size_t i = m.log; i < logged.size(); ++i) steps += logged[i].back() == '%';
    EXPECT_EQ(steps, 253);
    // k*100/253 for k from 0 to 252 takes every value from 0 to 99, hence 100 repaints.
    EXPECT_EQ(user.repaints - before, 1 + 100);  // "Update...." and each new percentage
    ASSERT_FALSE(shown.empty());
    // 252*100/253 = 99, so the last visible value is 99, never 100.
    EXPECT_EQ(shown.back(), 252 * 100 / 253);
}

TEST_F(ServoUpdateTest, VersionAndModelChecksThatPass) {
    // Each row must end in success, and asked tells whether the model question appeared. V1.2 and
    // V0.3 pass where V0.2 was refused. Model names match ignoring case and blanks. Only a servo
    // that was merely connected and not identified triggers the question, which is answered Yes
    // here.
    struct Row {
        const char* name;
        std::string setup;
        bool identifyServo;
        std::string model;
        std::deque<bool> answers;
        bool asked;
    } rows[] = {
        {"V1.2 is new enough", "pavo,bootver=V1.2", true, "PAVO-S1", {}, false},
        {"V0.3 is new enough", "pavo,bootver=V0.3", true, "PAVO-S1", {}, false},
        {"model names differ only in case", "pavo", true, "pavo-s1", {}, false},
        {"blanks do not count", "pavo,name=PA VO", true, "PAVO", {}, false},
        {"one-letter name with a family", "pavo,name=X", true, "x", {}, false},
        {"unknown servo: the user answers Yes", "pavo", false, "PAVO-S1", {true}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.setup);
        if (row.identifyServo)
            identify();
        else
            connect();
        user.modelAnswers = row.answers;
        user.modelTexts.clear();
        user.openAnswers.push_back(image(patternBytes(40), 0x0400, row.model));
        const Mark m = mark();
        program->servoUpdate.imgUPFClick();
        EXPECT_EQ(linesFrom(m.log).back(), "Success Update!");
        if (row.asked) {
            ASSERT_EQ(user.modelTexts.size(), 1u);
            EXPECT_EQ(user.modelTexts[0], kModelQuestion);
            // The question window opens 170 to the right of and 200 below the main window.
            EXPECT_EQ(program->window.Form2.left(), program->window.Form1.left() + 170);
            EXPECT_EQ(program->window.Form2.top(), program->window.Form1.top() + 200);
        } else {
            EXPECT_TRUE(user.modelTexts.empty());
        }
    }
}

TEST_F(ServoUpdateTest, CardsOfGeneration12AreToldBeforeAndAfterOnSuccessOnly) {
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "success" : "cancelled");
        // A card reporting this product string, and connecting alone leaves the servo
        // unidentified.
        start("pavo,product=USB Servo Program Card V1.2");
        connect();  // no servo identified yet
        if (succeed) user.openAnswers.push_back(image(patternBytes(32)));
        const Mark m = mark();
        program->servoUpdate.imgUPFClick();
        const auto& w = card().written();
        // The click's first report is 0x90 with 00 after the command.
        EXPECT_EQ(hexPrefix(w[m.wire], 3), "04 90 00");
        // The parameter read runs as the Read button does, before the boot loader is entered.
        const Bytes cmds = commandsFrom(m.wire);
        EXPECT_EQ(Bytes(cmds.begin(), cmds.begin() + 5), (Bytes{0x90, 0x8A, 0xCD, 0xCD, 0x9A}));
        EXPECT_NE(std::find(logged.begin() + static_cast<std::ptrdiff_t>(m.log), logged.end(),
                            "Success read parameter!"),
                  logged.end());
        std::size_t after = 0;
        // Every later 0x90 must carry 01 and be followed at once by the leave command. Only the
        // successful update sends one.
        for (std::size_t i = m.wire + 1; i < w.size(); ++i)
            if (w[i][1] == 0x90) {
                EXPECT_EQ(hexPrefix(w[i], 3), "04 90 01");
                EXPECT_EQ(w[i + 1][1], boot::kLeave);
                ++after;
            }
        EXPECT_EQ(after, succeed ? 1u : 0u);
    }
}

// Two updates in one session must use different masks, which the boot loader records once per
// exchange.
TEST_F(ServoUpdateTest, EveryExchangeGetsAFreshMask) {
    start("pavo");
    identify();
    for (int i = 0; i < 2; ++i) {
        user.openAnswers.push_back(image(patternBytes(32)));
        program->servoUpdate.imgUPFClick();
        ASSERT_EQ(logged.back(), "Success Update!");
        // Lets the poll identify the servo again before the second click.
        run(500);
    }
    ASSERT_EQ(boot()->masks().size(), 2u);
    EXPECT_NE(boot()->masks()[0], boot()->masks()[1]);
}

// A probe that failed leaves PollBusy set; the refusal restarts the poll, whose next good probe
// clears it, so the next click goes ahead instead of being refused until the card is replugged.
TEST_F(ServoUpdateTest, RefusalWhilePollBusyRestartsThePoll) {
    start("pavo");
    identify();
    // A missed reply on the next exchange makes a poll probe fail, which sets PollBusy.
    card().addFault({sim::Fault::Kind::NoReply, card().exchangeCount() + 1, false, 5});
    ASSERT_TRUE(clock.runUntil([this] { return program->state.PollBusy; }, 2000));
    Mark m = mark();
    program->servoUpdate.imgUPFClick();
    EXPECT_EQ(linesFrom(m.log), Lines{"Error :Please check connect of module!"});
    EXPECT_TRUE(commandsFrom(m.wire).empty());
    EXPECT_TRUE(program->poll.running());
    // Half a second lets the restarted poll probe again and clear PollBusy.
    run(500);
    EXPECT_FALSE(program->state.PollBusy);
    m = mark();
    program->servoUpdate.imgUPFClick();  // cancelled at the dialog, but it went ahead
    EXPECT_EQ(linesFrom(m.log), (Lines{"Boot Version:V1.3", "Error Update,please check connect."}));
}

TEST_F(ServoUpdateTest, ExitServoBootLoaderNeedsAConnectedCard) {
    start("pavo,card=unplugged");
    program->servoUpdate.ExitServoBootLoader();
    EXPECT_TRUE(card().written().empty());
    start("pavo");
    connect();
    const Mark m = mark();
    // Once connected, the call sends only the unmasked leave command.
    program->servoUpdate.ExitServoBootLoader();
    EXPECT_EQ(commandsFrom(m.wire), Bytes{0x83});
    EXPECT_EQ(hexPrefix(card().written().back(), 6), "04 83 16 1E AF E5");
}

}  // namespace
