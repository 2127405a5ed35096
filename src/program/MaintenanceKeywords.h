#pragma once
// The maintenance keywords of "Save": service functions without a button of their own. The user
// types a keyword into the message log and clicks "Save" with Shift held; the keywords are
// looked for in this order, each as a case-sensitive part of the log's text:
//
//   vk209    Orin page without a servo (CurrentFamily Orin)          then end the Save
//   vk316    Pavo page without a servo (CurrentFamily Pavo)          end
//   vk327    Quill page without a servo (CurrentFamily Quill)        end
//   vkmar    Rune page without a servo (CurrentFamily unchanged)     end
//   vktub    progress display test: 1% .. 99% in the log, 20 ms each end
//   vkhonje  the servo leaves its boot loader (0x83)                 end
//   vkpisa   the failure form of the result signal (0x9A)            go on
//   vkrel    0xAC 00 17 22 17 0D to the card                         go on
//   vkzot    show the signal generator window, poll at 1200 ms       go on with the Save
//
// The family pages decode an all-zero scratch block of the family's size: ParamBlock is left
// as it is. Nothing is logged; the replies of the service commands are read and ignored.

#include "link/FlowContext.h"

namespace servoprog {

class Editor;
class ServoUpdate;

class MaintenanceKeywords {
  public:
    MaintenanceKeywords(FlowContext& ctx, Editor& editor, ServoUpdate& servoUpdate);

    // The start of "Save": with Shift held, runs the keywords found in the log. Returns false
    // when a keyword ends the Save there (no dialog, no file).
    bool beforeSave();

    // The keywords' actions.
    void showOrinPage();         // vk209
    void showPavoPage();         // vk316
    void showQuillPage();        // vk327
    void showRunePage();         // vkmar
    void progressTest();         // vktub
    void leaveBootLoader();      // vkhonje
    void failureSignal();        // vkpisa
    void cardCommand();          // vkrel
    void showSignalGenerator();  // vkzot

  private:
    // Runs the family's decoder over an all-zero block of the family's size.
    void decodeScratch(ServoFamily family);

    FlowContext& ctx_;
    Editor& editor_;
    ServoUpdate& servoUpdate_;
};

namespace keyword {
inline constexpr const char* kOrinPage = "vk209";
inline constexpr const char* kPavoPage = "vk316";
inline constexpr const char* kQuillPage = "vk327";
inline constexpr const char* kRunePage = "vkmar";
inline constexpr const char* kProgressTest = "vktub";
inline constexpr const char* kLeaveBootLoader = "vkhonje";
inline constexpr const char* kFailureSignal = "vkpisa";
inline constexpr const char* kCardCommand = "vkrel";
inline constexpr const char* kSignalGenerator = "vkzot";
}  // namespace keyword

}  // namespace servoprog
