#pragma once
// The program without its windows: the state, the models and the flows wired together, in the
// form the Qt window and the command-line tool share. It owns the main window's timers and
// subsystems; the device controller, the clock and the user ports are given to it.

#include <functional>
#include <memory>
#include <string>

#include "core/Keys.h"
#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "crypto/Aes.h"
#include "files/Backups.h"
#include "files/LogFile.h"
#include "files/ParameterFile.h"
#include "files/SealedConfig.h"
#include "firmware/AdapterUpdate.h"
#include "firmware/ServoUpdate.h"
#include "link/AdapterLink.h"
#include "link/DetectionPoll.h"
#include "link/FlowContext.h"
#include "link/ReportChannel.h"
#include "params/Editor.h"
#include "params/ParameterFlows.h"
#include "params/PowerTuning.h"
#include "params/ServoIdentification.h"
#include "ports/Clock.h"
#include "ports/Hid.h"
#include "ports/UserPorts.h"
#include "program/MaintenanceKeywords.h"
#include "tester/SignalGenerator.h"

namespace servoprog {

class Programmer {
  public:
    // `hid` is the device controller (jv1), `user` the person at the computer.
    Programmer(Clock& clock, HidController& hid, UserPorts& user);
    ~Programmer();  // FormDestroy
    Programmer(const Programmer&) = delete;
    Programmer& operator=(const Programmer&) = delete;

    Clock& clock;
    HidController& hid;
    UserPorts& user;

    ProgramState state;
    MessageLog log;
    MainWindowModel window;
    ReportChannel channel{state, clock};

    Keys keys;         // the cipher keys in force (built in, or from a keys file)
    TXAes aes{&user};  // the AES component (xs1), KeyLen 16

    DetectionPoll poll{state, channel, clock};  // tmr1 and tmr2: probes, plug-in and removal
    AdapterLink link{state, channel, hid, log, window, clock, poll};
    FlowContext context{state, channel, clock, log, window, user, poll, link, {}};

    PowerTuning powerTuning{window.Form3};  // TForm3: MinPower and SysAmp sliders
    Editor editor{state, user, window.vgcrnrbtnCornerButton5, window.vgcrnrbtnCornerButton9, powerTuning};
    ServoIdentification identification{context, editor};                 // what the poll finds, shown
    SignalGenerator signalGenerator{state, channel, clock, user, poll};  // TForm4's model
    ParameterFlows parameters{context, editor, identification};          // Read, Write, Default
    ServoUpdate servoUpdate{context, aes, keys};                         // "UPF": servo firmware
    AdapterUpdate adapterUpdate{context, hid, aes, keys};                // the card's firmware
    ParameterFile parameterFile{state, editor, log, user};               // "Open" and "Save" of *.svo files
    SealedConfig sealedConfig{state, aes, keys, log, user};  // *.svc files for the high-level write
    // The Shift-click keywords of "Save" (parameterFile.beforeSave).
    MaintenanceKeywords maintenance{context, editor, servoUpdate};
    // The servo's block as a write read it, kept before the write patches it (the user's
    // backup folder; a front end running the simulator points it elsewhere).
    Backups backups{userBackupFolder()};
    // Every line of the message log with its time (off until a front end names the file: see
    // startLogFile in program/FrontEnd.h).
    LogFile logFile;

    // The main window's initial state; run once, right after construction.
    void FormCreate();
    // Releases the card (also run by the destructor).
    void FormDestroy();

    // After the user dragged the main window (img1MouseDown): the signal generator window
    // stays docked at the main window's right edge, shown or not.
    void dockSignalGenerator();

    // The link images of the main window.
    enum class LinkImage { Image1, img7, img8, imgPDF };
    void openLinkImage(LinkImage which);
    // Where the project's documentation lives (a folder or web address), set by the front end.
    std::string documentationRoot = "docs";

  private:
    // Runs a flow the user started on the clock (see Clock::runFlow), showing it in
    // window.deviceWork while it runs.
    void startFlow(DeviceWork::Kind kind, std::function<void()> flow);
    // parameters.beforeWrite: keeps the block a write read from the servo as a backup.
    void keepBackup(const std::uint8_t* block, std::size_t size);
    bool destroyed_ = false;
};

}  // namespace servoprog
