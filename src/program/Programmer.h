#pragma once
// The program without its windows: the state, the models and the flows wired together, in the
// form the Qt window and the command-line tool share. It owns the main window's timers and
// subsystems; the device controller, the clock and the user ports are given to it.

#include <memory>
#include <string>

#include "core/Keys.h"
#include "core/MainWindowModel.h"
#include "core/MessageLog.h"
#include "core/ProgramState.h"
#include "core/UserPorts.h"
#include "files/Backups.h"
#include "files/MaintenanceKeywords.h"
#include "files/ParameterFile.h"
#include "files/SealedConfig.h"
#include "link/AdapterLink.h"
#include "link/DetectionPoll.h"
#include "link/Hid.h"
#include "link/ReportChannel.h"
#include "params/Editor.h"
#include "params/ParameterFlows.h"
#include "params/PowerTuning.h"
#include "firmware/Aes.h"
#include "firmware/AdapterUpdate.h"
#include "firmware/ServoUpdate.h"
#include "platform/Clock.h"
#include "tester/SignalGenerator.h"

namespace servoprog {

class Programmer {
public:
    Programmer(Clock& clock, HidController& jv1, UserPorts& user);
    ~Programmer();  // FormDestroy
    Programmer(const Programmer&) = delete;
    Programmer& operator=(const Programmer&) = delete;

    Clock& clock;
    HidController& jv1;  // the HID device controller
    UserPorts& user;

    ProgramState state;
    MessageLog log;
    MainWindowModel window;
    ReportChannel channel{state, clock};

    Keys keys;                  // the cipher keys in force (built in, or from a keys file)
    TXAes xs1{&user};           // the AES component, KeyLen 16

    std::unique_ptr<Timer> tmr1;  // detection poll, 150 ms (1200 ms with a Quill or a tester card)
    std::unique_ptr<Timer> tmr2;  // one tick 300 ms after a read or write: resumes the poll

    AdapterLink link;
    PowerTuning powerTuning{window.Form3};  // TForm3: MinPower and SysAmp sliders
    Editor editor{state, user, window.vgcrnrbtnCornerButton5, window.vgcrnrbtnCornerButton9, powerTuning};
    DetectionPoll poll{state, channel, clock, log, window, editor, *tmr1};
    SignalGenerator signalGenerator{state, channel, clock, user, *tmr1};  // TForm4's model
    ParameterFlows parameters{state, channel, clock, log, window, editor, user, link, poll, *tmr1, *tmr2};
    ServoUpdate servoUpdate{state, channel, clock, log, window, user,
                            link,  xs1,     keys,  signalGenerator, parameters, *tmr1};  // "UPF": servo firmware
    AdapterUpdate adapterUpdate{state, channel, jv1, clock, log, window, user, xs1, keys};  // the card's firmware
    ParameterFile parameterFile{state, editor, log, user};   // "Open" and "Save" of *.svo files
    SealedConfig sealedConfig{state, xs1, keys, log, user};  // *.svc files for the high-level write
    // The Shift-click keywords of "Save" (parameterFile.beforeSave).
    MaintenanceKeywords maintenance{state, channel, clock, log, window, editor, user, servoUpdate, *tmr1};
    // The servo's block as a write read it, kept before the write patches it (the user's
    // backup folder; a front end running the simulator points it elsewhere).
    Backups backups{userBackupFolder()};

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
    void tmr2Timer();
    // parameters.beforeWrite: keeps the block a write read from the servo as a backup.
    void keepBackup(const std::uint8_t* block, std::size_t size);
    bool destroyed_ = false;
};

}  // namespace servoprog
