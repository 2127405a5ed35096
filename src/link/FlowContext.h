#pragma once
// What every flow needs: the program-wide state, the report channel, the clock, the message
// log, the main window's model, the person at the computer, the detection poll and the card's
// link (for the result signal). One object, handed to each flow instead of a long list.

#include <functional>

#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "link/AdapterLink.h"
#include "link/DetectionPoll.h"
#include "link/ReportChannel.h"
#include "ports/Clock.h"
#include "ports/UserPorts.h"

namespace servoprog {

struct FlowContext {
    ProgramState& state;
    ReportChannel& channel;
    Clock& clock;
    MessageLog& log;
    MainWindowModel& window;
    UserPorts& user;
    DetectionPoll& poll;
    AdapterLink& link;
    // The percentage done of a long flow (the firmware updates), as it moves; front ends show it
    // (the window's progress bar is set by the flow itself).
    std::function<void(int percent)> onProgress;

    void progress(int percent) const {
        if (onProgress) onProgress(percent);
    }
};

}  // namespace servoprog
