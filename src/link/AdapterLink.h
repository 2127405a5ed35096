#pragma once
// Finding the program card, taking it for exclusive use, the status handshake, the kind of card,
// and its removal; also the result signal that tells an STM32 card how an operation ended.
//
// Requests (framing A unless noted):
//   status read     04 91 00 00 20          answer @5..36: status block, byte 0: 1 ready,
//                                            0 not initialised, other: unusable
//   initialisation  04 90 01 00 20 + the 32 status bytes just read
//   result signal   framing B: 04 9A 16, payload 67|72 14 14 03 then 18 zeros

#include <functional>
#include <string>

#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "link/DetectionPoll.h"
#include "link/ReportChannel.h"
#include "ports/Clock.h"
#include "ports/Hid.h"

namespace servoprog {

class AdapterLink {
  public:
    // `hid` is the device controller (jv1); the link starts and stops the detection `poll`.
    AdapterLink(ProgramState& state, ReportChannel& channel, HidController& hid, MessageLog& log,
                MainWindowModel& window, Clock& clock, DetectionPoll& poll);

    // A device arrived (jv1Arrival): a card is checked out and attached.
    void jv1Arrival(HidDevice& device);
    // A device went away (jv1DeviceUnplug): only the held card matters.
    void jv1DeviceUnplug(HidDevice& device);

    // Status read, initialisation when needed, status again. True when the card is ready.
    bool AdapterHandshake();
    // Handshake, then the arrival lines, link icon, poll start and the kind of card.
    void AdapterAttach();
    // Link state and identity captions back to "no card".
    void AdapterDetach();
    // On an STM32 card (by its vendor text), tells it whether the operation succeeded.
    void SignalResult(bool ok);

    static AdapterKind kindFromVendor(const std::string& vendor);

    // Told after a card was attached (its handshake passed) or detached.
    std::function<void()> onCardChanged;

  private:
    ProgramState& state_;
    ReportChannel& channel_;
    HidController& hid_;
    MessageLog& log_;
    MainWindowModel& window_;
    Clock& clock_;
    DetectionPoll& poll_;
};

namespace text {
inline constexpr const char* kAdapterPlugIn = "Adapter plug-in!";
inline constexpr const char* kAdapterRemove = "Adapter remove!";
inline constexpr const char* kInfoPrefix = "Info:";
inline constexpr const char* kInitialRead = "Initial read parameter!";
}  // namespace text

}  // namespace servoprog
