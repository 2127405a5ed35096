#pragma once
// What the program makes of the servo in the card: the family a probe answer names, and at
// plug-in the servo's identity (name, production date, firmware version) read, shown and
// handed with its parameter block to the family's decoder; at removal the identity display
// reset. The Read button shows a servo's identity through the same steps (takeIdentity).

#include <cstdint>

#include "link/DetectionPoll.h"
#include "link/FlowContext.h"
#include "params/Families.h"

namespace servoprog {

class Editor;

class ServoIdentification : public ServoWatcher {
  public:
    ServoIdentification(FlowContext& ctx, Editor& editor);

    // ServoWatcher
    ServoFamily recognise(const Report& answer, bool afterLegacyProbe) override;
    bool answersStandardProbe(ServoFamily family) override;
    void pluggedIn(const Report& answer) override;
    void removed() override;

    // The identity a block read from the servo carries: the name into ServoName (and the
    // caption of the family's page when `captions`), the production date, and whether the
    // servo may be updated (the date, or for families without that check: no).
    void takeIdentity(const FamilyFacts& family, const std::uint8_t* block, bool captions);

    // The servo's name, production date check and captions cleared: it has gone, or another
    // identity was seen in its place.
    void forgetIdentity();

    // Sets ProducedSinceMay2020 from the production date in a parameter block (the Quill date
    // bytes when the current family is Quill, the Pavo ones otherwise).
    void CheckProductionDate(const std::uint8_t* block);

  private:
    void plugInStandard(const FamilyFacts& family, const Report& answer);
    void plugInLegacy(const FamilyFacts& family);
    void setLimitEditsEnabled(bool on);

    FlowContext& ctx_;
    Editor& editor_;
};

namespace text {
inline constexpr const char* kServoPlugIn = "Servo plug-in!";
inline constexpr const char* kServoRemove = "Servo remove!";
}  // namespace text

}  // namespace servoprog
