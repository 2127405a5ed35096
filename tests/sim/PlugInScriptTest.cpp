// The simulator's plug-in script and its servo that ignores writes.

#include <gtest/gtest.h>

#include "link/CardCommands.h"
#include "platform/LoopClock.h"
#include "sim/SimDevice.h"
#include "sim/Simulation.h"

using namespace servoprog;

namespace {

// Parses a --simulate text that the test expects to be valid; on failure the current test fails
// with the text and the parser's message, and the setup is returned anyway.
sim::SimSetup parsed(const std::string& text) {
    sim::SimSetup s;
    std::string error;
    EXPECT_TRUE(sim::parseSimSetup(text, s, error)) << text << ": " << error;
    return s;
}

// Plug-in entries are separated by '/', and each family may be followed by ':key=value' options.
// An entry without name= leaves its name empty.
TEST(PlugInScriptTest, TheSettingNamesEachServoOrIsRefusedWithItsKey) {
    const sim::SimSetup s =
        parsed("none,plugins=pavo:name=A1/orin/quill:writes=ignored:name=Q*2,hold=500,gap=20");
    ASSERT_EQ(s.plugIns.size(), 3u);
    EXPECT_EQ(s.plugIns[0].family, ServoFamily::Pavo);
    EXPECT_EQ(s.plugIns[0].name, "A1");
    EXPECT_FALSE(s.plugIns[1].name);
    EXPECT_TRUE(s.plugIns[2].ignoresWrites);
    EXPECT_EQ(s.plugIns[2].name, "Q*2");
    EXPECT_EQ(s.holdMs, 500);
    EXPECT_EQ(s.gapMs, 20);
    // When writes=ignored stands outside plugins=, it applies to the setup's own servo.
    EXPECT_TRUE(parsed("pavo,writes=ignored").ignoresWrites);

    for (const char* bad :
         {"none,plugins=", "none,plugins=dragon", "none,plugins=none", "none,plugins=pavo:colour=red",
          "none,plugins=pavo:name=NINECHARS", "none,plugins=pavo//orin", "pavo,hold=0", "pavo,gap=soon",
          "pavo,writes=sometimes"}) {
        sim::SimSetup s2;
        std::string error;
        EXPECT_FALSE(sim::parseSimSetup(bad, s2, error)) << bad;
        // The key is the text after the first comma, up to its '='. For example, it is "plugins"
        // for "none,plugins=pavo:colour=red" and "hold" for "pavo,hold=0". So every refusal has to
        // name the setting that caused it.
        const std::string key = std::string(bad).substr(std::string(bad).find(',') + 1);
        EXPECT_NE(error.find(key.substr(0, key.find('='))), std::string::npos) << error;
    }
}

TEST(PlugInScriptTest, ServosComeAndGoOnTheScriptsClock) {
    VirtualClock clock;
    sim::Simulation simulation(clock, parsed("pavo,plugins=orin/rune:name=R9,hold=1000,gap=200"));
    auto family = [&simulation] {
        return simulation.servo() ? simulation.servo()->family() : ServoFamily::None;
    };
    EXPECT_EQ(family(), ServoFamily::Pavo);  // the setup's own servo first
    // With hold=1000 and gap=200, each servo stays 1000 ms and the slot is empty for 200 ms
    // between servos. The Pavo leaves between 999 and 1001 ms, the Orin is in by 1201, and the
    // Rune is in by 2401 and gone by 3401.
    clock.runFor(999);
    EXPECT_EQ(family(), ServoFamily::Pavo);
    clock.runFor(2);
    EXPECT_EQ(family(), ServoFamily::None);
    EXPECT_EQ(simulation.card().servo(), nullptr);  // the card's slot is empty too
    clock.runFor(200);
    EXPECT_EQ(family(), ServoFamily::Orin);
    clock.runFor(1200);
    EXPECT_EQ(family(), ServoFamily::Rune);
    EXPECT_EQ(simulation.servo()->identity().name, "R9");
    // The count covers only the plugins= entries; counting the setup's own servo would make it 3.
    EXPECT_EQ(simulation.plugInsDone(), 2);
    clock.runFor(1000);
    EXPECT_EQ(family(), ServoFamily::None);
    clock.runFor(10000);  // the script has ended: the slot stays empty
    EXPECT_EQ(family(), ServoFamily::None);
}

TEST(PlugInScriptTest, AServoThatIgnoresWritesAcknowledgesThemAndKeepsItsMemory) {
    for (ServoFamily f : {ServoFamily::Pavo, ServoFamily::Orin}) {
        sim::FamilyServo servo(f, sim::defaultIdentity(f));
        servo.setIgnoresWrites(true);
        const auto before = servo.memory();
        // The report carries the write-memory command in byte 1, followed by a payload laid out
        // the way each family expects it.
        Report write{};
        write[0] = 4;
        write[1] = card::kWriteMemory;
        if (f == ServoFamily::Orin) {  // the frame: 0xA9, 21 bytes, their sum
            write[2] = 0x55, write[3] = 0xA9, write[4] = 23, write[5] = 0xA9;
            for (int i = 0; i < 21; ++i) write[6 + i] = 1;
            write[27] = 21;
        } else {
            write[4] = 10;
            for (int i = 0; i < 10; ++i) write[5 + i] = 0x55;
        }
        const auto answer = servo.answer(write);
        ASSERT_TRUE(answer);
        // The ignored write is answered like an accepted one, judged by byte 1 of the default
        // answer. Even so, the memory stays as it was and the write is still counted.
        EXPECT_EQ((*answer)[1], sim::makeAnswer()[1]) << familyName(f);  // acknowledged as a good write
        EXPECT_EQ(servo.memory(), before) << familyName(f);
        EXPECT_EQ(servo.writes(), 1);
    }
}

}  // namespace
