// The maintenance keywords of "Save": typed into the log, run by a Shift-click on Save, in
// their order, each either ending the Save or letting it go on to its dialog.

#include "program/MaintenanceKeywords.h"

#include <gtest/gtest.h>

#include "firmware/BootProtocol.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using namespace servoprog::testing;

namespace {

using Lines = std::vector<std::string>;

class MaintenanceKeywordsTest : public ProgramFixture {
  protected:
    // A program with a connected card of the setup, a Pavo as the family in the card and
    // ParamBlock full of 0xEE.
    void startWith(const std::string& setup = "none,adapter=stm32") {
        start(setup);
        connect();
        program->state.CurrentFamily = ServoFamily::Pavo;
        program->state.ParamBlock.fill(0xEE);
        clearWire();
    }
    // The user types `text` into the log and clicks Save (with Shift held or not). The save
    // dialog, if it opens, is cancelled.
    void shiftSave(const std::string& text, bool shift = true) {
        program->log.setVisibleText(text);
        user.shift = shift;
        program->window.vgcrnrbtnCornerButton4.click();
    }
    bool dialogOpened() const { return !user.saveFilters.empty(); }
    // Command bytes of the reports written since the last clearWire().
    std::vector<int> commands() {
        std::vector<int> out;
        for (const Report& r : wire()) out.push_back(r[1]);
        return out;
    }
    bool decoded() { return !defaultEnabled(); }  // every decoder turns "Default" off
};

TEST_F(MaintenanceKeywordsTest, KeywordsRunInTheirOrderAndEndTheSaveOrLetItGoOn) {
    struct Case {
        const char* log;
        bool shift;
        std::vector<int> commands;  // sent to the card
        bool dialog;                // the save dialog opened
        ServoFamily family;
        int page;
    };
    const Case cases[] = {
        {"none of them", true, {}, true, ServoFamily::Pavo, 1},
        {"vk209 vktub", true, {}, false, ServoFamily::Orin, 1},  // the first ends it
        {"vktub vk316", true, {}, false, ServoFamily::Pavo, 1},  // order is the table's, not the log's
        {"vk327", true, {}, false, ServoFamily::Quill, 1},
        {"vkmar", true, {}, false, ServoFamily::Pavo, 4},  // the family stays
        {"vkpisa\nvkrel", true, {0x9A, 0xAC}, true, ServoFamily::Pavo, 1},
        {"vkrel vkpisa", true, {0x9A, 0xAC}, true, ServoFamily::Pavo, 1},
        {"vkhonje vkpisa", true, {0x83}, false, ServoFamily::Pavo, 1},
        {"vkpisa vkhonje", true, {0x83}, false, ServoFamily::Pavo, 1},
        {"VKTUB Vk209 vk 316", true, {}, true, ServoFamily::Pavo, 1},   // letter case counts
        {"vk209 vkpisa vkzot", false, {}, true, ServoFamily::Pavo, 1},  // no Shift: no keyword
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        startWith();
        user.saveFilters.clear();
        shiftSave(c.log, c.shift);
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ(dialogOpened(), c.dialog);
        EXPECT_EQ(program->state.CurrentFamily, c.family);
        EXPECT_EQ(program->window.cxpgcntrl1.activePage(), c.page);
        EXPECT_EQ(program->state.ParamBlock[0], 0xEE);  // the scratch block is not ParamBlock
        EXPECT_EQ(program->state.ParamBlock[94], 0xEE);
        EXPECT_EQ(program->log.visibleText(), c.log);  // nothing is logged
    }
}

TEST_F(MaintenanceKeywordsTest, FamilyKeywordsShowTheirPageDecodedFromZeros) {
    const std::pair<const char*, ServoFamily> cases[] = {{"vk209", ServoFamily::Orin},
                                                         {"vk316", ServoFamily::Pavo},
                                                         {"vk327", ServoFamily::Quill},
                                                         {"vkmar", ServoFamily::None}};
    for (const auto& [word, family] : cases) {
        SCOPED_TRACE(word);
        start("none,card=unplugged");
        ASSERT_FALSE(decoded());
        user.shift = true;
        program->log.setVisibleText(word);
        EXPECT_EQ(program->parameterFile.imgSaveClick(), FileOutcome::Cancelled);
        EXPECT_TRUE(decoded());
        EXPECT_EQ(program->state.CurrentFamily, family);
        EXPECT_TRUE(user.saveFilters.empty());
    }
}

TEST_F(MaintenanceKeywordsTest, RunePageKeepsTheFamilySoTheNextSaveWritesItsLayout) {
    startWith();
    program->state.CurrentFamily = ServoFamily::Orin;
    shiftSave("vkmar");
    EXPECT_EQ(program->window.cxpgcntrl1.activePage(), 4);
    EXPECT_EQ(program->state.CurrentFamily, ServoFamily::Orin);
    EXPECT_FALSE(dialogOpened());
}

TEST_F(MaintenanceKeywordsTest, ProgressTestCountsToNinetyNineInTheVisibleLog) {
    startWith();
    program->log.LogMessage("kept in the hidden list");
    const auto hiddenBefore = program->log.hiddenLines();
    const double before = clock.nowMs();
    const int repaintsBefore = user.repaints;
    shiftSave("type vktub here");
    EXPECT_EQ(program->log.visibleLines(), Lines{"99%"});
    EXPECT_EQ(program->log.hiddenLines(), hiddenBefore);
    EXPECT_EQ(user.repaints - repaintsBefore, 99);
    EXPECT_EQ(clock.nowMs() - before, 99 * 20);
    EXPECT_FALSE(dialogOpened());
    EXPECT_TRUE(wire().empty());
}

TEST_F(MaintenanceKeywordsTest, ServiceCommandsOnTheWire) {
    startWith("none,adapter=vrq");
    shiftSave("vkpisa vkrel");
    ASSERT_EQ(wire().size(), 2u);
    // The failure form of the result signal goes to any card, the tester card included.
    EXPECT_EQ(hexPrefix(wire()[0], 25),
              "04 9A 16 72 14 14 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(card().resultSignals(), std::vector<std::uint8_t>{0x72});
    EXPECT_EQ(hexPrefix(wire()[1], 9), "04 AC 06 00 17 22 17 0D 00");
    EXPECT_EQ(card().signalPeriod(), 0x0017);
    EXPECT_EQ(card().signalStartWidth(), 0x2217);
    EXPECT_TRUE(dialogOpened());

    clearWire();
    const double before = clock.nowMs();
    shiftSave("vkrel");
    EXPECT_GE(clock.nowMs() - before, 5);  // the pause before its reply
}

TEST_F(MaintenanceKeywordsTest, LeavingTheBootLoaderNeedsACard) {
    startWith("pavo,adapter=stm32");
    shiftSave("vkhonje");
    ASSERT_EQ(wire().size(), 1u);
    const auto& code = boot::kLeaveCode;
    EXPECT_EQ(hexPrefix(wire()[0], 6),
              hexPrefix(Report{0x04, boot::kLeave, 22, code[0], code[1], code[2]}, 6));
    EXPECT_FALSE(dialogOpened());

    simulation->unplugCard();
    run(10);
    clearWire();
    shiftSave("vkhonje");
    EXPECT_TRUE(wire().empty());
    EXPECT_FALSE(dialogOpened());
}

TEST_F(MaintenanceKeywordsTest, SignalGeneratorKeywordShowsTheWindowThenTheSaveGoesOn) {
    for (const bool pollRunning : {true, false}) {
        SCOPED_TRACE(pollRunning);
        startWith();
        program->window.Form1.setPos(150, 90);
        if (pollRunning)
            program->poll.resume();
        else
            program->poll.pause();
        shiftSave("vkzot");
        const auto& f4 = program->window.Form4;
        EXPECT_TRUE(f4.visible());
        EXPECT_EQ(f4.left(), 150 + 995 - 10);
        EXPECT_EQ(f4.top(), 90);
        EXPECT_EQ(f4.height(), 720);
        EXPECT_EQ(program->poll.intervalMs(), 1200);
        EXPECT_EQ(program->poll.running(), pollRunning);
        EXPECT_TRUE(dialogOpened());  // cancelled: the window stays shown
        EXPECT_TRUE(f4.visible());
    }
}

}  // namespace
