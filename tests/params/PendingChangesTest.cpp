// What a write would change: the editor's settings against what the servo holds, kept from the
// plug-in, Read and Write and left alone by files; against the simulated servos in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "files/ParameterFile.h"
#include "params/ParamCodecs.h"
#include "params/WriteCheck.h"
#include "sim/SimServos.h"
#include "support/ProgramFixture.h"

using namespace servoprog;
using servoprog::testing::ProgramFixture;

namespace {

class PendingChangesTest : public ProgramFixture {
  protected:
    void ready(const std::string& setup) { startWithServoShown(setup); }
    Editor& editor() { return program->editor; }
    PendingChanges& pending() { return program->editor.pendingChanges; }
    std::vector<std::string> changedKeys() {
        std::vector<std::string> out;
        for (const auto& c : pending().changes()) out.push_back(c.key);
        return out;
    }
    sim::FamilyServo& servo() { return *simulation->servo(); }
};

TEST_F(PendingChangesTest, EveryEditedSettingIsMarkedUntilAWriteTakesIt) {
    struct Case {
        const char* setup;
        std::function<void(Editor&)> edit;
        std::vector<std::string> keys;  // what the edit changes, the rules' doing included
    };
    const Case cases[] = {
        {"pavo", [](Editor& e) { e.vgtrckbrNeutral.setValue(5); }, {"neutral"}},
        {"pavo", [](Editor& e) { e.vgtrckbrDamping.setValue(200); }, {"damping"}},
        {"pavo", [](Editor& e) { e.vgtrckbrPWM.setValue(150); }, {"pwm_power"}},
        {"pavo", [](Editor& e) { e.vgtrckbrSensi.setValue(50); }, {"sensitivity"}},
        {"pavo", [](Editor& e) { e.vgtrckbrTrackBar2.setValue(80); }, {"travel_left", "travel_right"}},
        {"pavo", [](Editor& e) { e.vgckNB.setChecked(true); }, {"travel_left", "travel_right", "futaba_sr"}},
        {"pavo", [](Editor& e) { e.vgckSSR.setChecked(true); }, {"travel_left", "travel_right", "sanwa_sr"}},
        {"pavo", [](Editor& e) { e.vgchckbxCheckBox1.setChecked(false); }, {"soft_start"}},
        {"pavo", [](Editor& e) { e.vghdcmbtxtbxSoftst.select(6); }, {"soft_start_level"}},
        {"pavo", [](Editor& e) { e.vgchckbxCheckBox2.setChecked(true); }, {"inversion"}},
        {"pavo", [](Editor& e) { e.vghdcmbtxtbxHudComboTextBox1.select(2); }, {"signal_loss"}},
        // Off: the levels keep their values and are not compared any more.
        {"pavo", [](Editor& e) { e.vgchckbxCheckBox5.userClick(); }, {"overload_protection"}},
        {"pavo", [](Editor& e) { e.edtL1PWM.setValue(50); }, {"level1_power"}},
        {"pavo", [](Editor& e) { e.edtL3Time.setValue(12); }, {"level3_time"}},
        {"pavo",
         [](Editor& e) { e.powerTuning.tb_min.setValue(e.powerTuning.tb_min.value() + 1); },
         {"min_power"}},
        {"pavo",
         [](Editor& e) { e.powerTuning.tb_samp.setValue(e.powerTuning.tb_samp.value() - 1); },
         {"sys_amp"}},
        {"quill", [](Editor& e) { e.vgtrckbrTrackBar2.setValue(90); }, {"travel_right"}},
        {"quill", [](Editor& e) { e.vgckUR.setChecked(true); }, {"futaba_ur"}},
        {"quill", [](Editor& e) { e.cxSpinEditTemp.setValue(70); }, {"temperature_limit"}},
        {"quill",
         [](Editor& e) { e.cxSpinEditCurr.setValue(e.cxSpinEditCurr.value() + 1); },
         {"current_limit"}},
        {"orin",
         [](Editor& e) { e.vgtrckbrAngle.setValue(e.vgtrckbrAngle.value() - 5); },
         {"travel_left", "travel_right"}},
        {"rune", [](Editor& e) { e.rztr3.setPosition(150); }, {"pwm_power"}},
        {"rune", [](Editor& e) { e.rztr2.setPosition(20); }, {"pro_ptl"}},
        {"rune", [](Editor& e) { e.ck1.setChecked(true); }, {"inversion"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " " + c.keys.back());
        ready(c.setup);
        ASSERT_TRUE(pending().servoKnown());
        EXPECT_TRUE(pending().changes().empty());
        EXPECT_EQ(pending().summary(), "");
        const std::vector<ShownSetting> asRead = shownSettings(editor(), program->state.CurrentFamily);

        c.edit(editor());
        std::vector<std::string> keys = changedKeys(), expected = c.keys;
        std::sort(keys.begin(), keys.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
        EXPECT_TRUE(pending().changed(c.keys.back()));
        const std::string n = std::to_string(c.keys.size());
        EXPECT_EQ(pending().summary(), n + (c.keys.size() == 1 ? " setting" : " settings") + " will change");

        // The servo's side is the value as read.
        const SettingChange& first = pending().changes().front();
        const auto read = std::find_if(asRead.begin(), asRead.end(),
                                       [&first](const ShownSetting& s) { return s.key == first.key; });
        ASSERT_NE(read, asRead.end());
        EXPECT_EQ(first.before, read->value);

        // Writing settles them: the servo now holds what the editor shows.
        run(400);
        ASSERT_TRUE(program->parameters.WriteParameters().ok());
        EXPECT_TRUE(pending().changes().empty());
        EXPECT_EQ(pending().summary(), "");
    }
}

TEST_F(PendingChangesTest, FilesChangeTheEditorButNotWhatTheServoHolds) {
    ready("pavo");
    // A file of the same servo with another neutral and damping.
    auto file = sim::FamilyServo::defaultBlock(ServoFamily::Pavo, sim::defaultIdentity(ServoFamily::Pavo));
    program->editor.vgtrckbrNeutral.setValue(-7);
    program->editor.vgtrckbrDamping.setValue(250);
    ASSERT_TRUE(encodeForFamily(editor(), ServoFamily::Pavo, file.data(), file.size()));
    run(400);
    ASSERT_TRUE(program->parameters.ReadParameters().ok());  // back to the servo's values
    EXPECT_TRUE(pending().changes().empty());

    ASSERT_TRUE(program->parameterFile.openContent(file.data(), file.size()).ok());
    ASSERT_EQ(changedKeys(), (std::vector<std::string>{"neutral", "damping"}));
    EXPECT_EQ(changeLine(pending().changes()[0]), "Servo Neutral: 0 -> -7");
    EXPECT_EQ(pending().summary(), "2 settings will change");

    // A Read shows the servo's values again: nothing left to change.
    run(400);
    ASSERT_TRUE(program->parameters.ReadParameters().ok());
    EXPECT_TRUE(pending().changes().empty());

    // Once the servo is gone nothing is compared, the values stay on the page.
    program->editor.vgtrckbrNeutral.setValue(3);
    EXPECT_EQ(pending().summary(), "1 setting will change");
    program->poll.resume();
    simulation->removeServo();
    run(400);
    EXPECT_FALSE(pending().servoKnown());
    EXPECT_EQ(pending().summary(), "");
    EXPECT_TRUE(pending().changes().empty());
    EXPECT_EQ(program->editor.vgtrckbrNeutral.value(), 3);
}

TEST_F(PendingChangesTest, ASealedWriteLeavesWhatAReadWouldShowAndAFailedWriteLeavesNothingKnown) {
    const struct {
        const char* setup;
        int writeExchange;  // the write's first exchange that sends: after the block read's chunks
    } cases[] = {{"pavo", 3}, {"orin", 2}, {"quill", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        ready(c.setup);
        const ServoFamily family = program->state.CurrentFamily;
        const std::vector<ShownSetting> editorBefore = shownSettings(editor(), family);
        // The sealed file's bytes: the servo's own block with another damping and PWM power.
        program->parameters.loadSealedConfig = [this, family](std::uint8_t* destination) {
            Editor& e = editor();
            const double damping = e.vgtrckbrDamping.value(), pwm = e.vgtrckbrPWM.value();
            e.vgtrckbrDamping.setValue(damping + 10);
            e.vgtrckbrPWM.setValue(pwm - 20);
            encodeForFamily(e, family, destination, kParamBlockSize);
            e.vgtrckbrDamping.setValue(damping);
            e.vgtrckbrPWM.setValue(pwm);
            return SealedLoad::Loaded;
        };
        user.shift = true;
        run(400);
        ASSERT_TRUE(program->parameters.WriteParameters().ok());
        user.shift = false;
        // The editor still shows the old values: writing them would undo the file.
        EXPECT_EQ(changedKeys(), (std::vector<std::string>{"damping", "pwm_power"}));
        const auto pendingAfterWrite = pending().changes();

        run(400);
        ASSERT_TRUE(program->parameters.ReadParameters().ok());
        EXPECT_TRUE(pending().changes().empty());
        // What the write left as the servo's side is what the Read then showed.
        const auto readShows = settingsDiff(shownSettings(editor(), family), editorBefore);
        ASSERT_EQ(readShows.size(), pendingAfterWrite.size());
        for (std::size_t i = 0; i < readShows.size(); ++i)
            EXPECT_EQ(changeLine(readShows[i]), changeLine(pendingAfterWrite[i]));

        // A write that fails on the way may have left part of it: the servo's side is unknown.
        editor().vgtrckbrNeutral.setValue(4);
        run(400);
        card().addFault({sim::Fault::Kind::Refused, card().exchangeCount() + c.writeExchange});
        EXPECT_FALSE(program->parameters.WriteParameters().ok());
        EXPECT_FALSE(pending().servoKnown());
        EXPECT_EQ(pending().summary(), "");
    }
}

TEST_F(PendingChangesTest, AReadThatFindsNoServoLeavesNothingToCompare) {
    ready("pavo");
    editor().vgtrckbrNeutral.setValue(5);
    ASSERT_EQ(pending().summary(), "1 setting will change");
    card().addFault({sim::Fault::Kind::NoReply, card().exchangeCount() + 1});  // the identity query
    EXPECT_FALSE(program->parameters.ReadParameters().ok());
    EXPECT_FALSE(pending().servoKnown());
    EXPECT_EQ(pending().summary(), "");
}

TEST_F(PendingChangesTest, ABurstOfChangesTellsTheViewOnceAndNothingIsComparedUntilAsked) {
    ready("pavo");
    int told = 0;
    pending().onStale = [&told] { ++told; };
    (void)pending().changes();
    // A decode changes many controls: the view hears of it once.
    auto block = sim::FamilyServo::defaultBlock(ServoFamily::Pavo, sim::defaultIdentity(ServoFamily::Pavo));
    block[4] = 60;
    ASSERT_TRUE(decodeForFamily(editor(), ServoFamily::Pavo, block.data(), block.size()));
    EXPECT_EQ(told, 1);
    editor().vgtrckbrNeutral.setValue(9);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(changedKeys(), (std::vector<std::string>{"travel_left", "travel_right", "neutral"}));
    editor().vgtrckbrNeutral.setValue(0);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(changedKeys(), (std::vector<std::string>{"travel_left", "travel_right"}));
    pending().onStale = nullptr;
}

}  // namespace
