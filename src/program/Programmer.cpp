#include "program/Programmer.h"

namespace servoprog {

Programmer::Programmer(Clock& clock_, HidController& hid_, UserPorts& user_)
    : clock(clock_), hid(hid_), user(user_) {
    poll.setWatcher(&identification);
    hid.setArrivalHandler([this](HidDevice& d) { link.jv1Arrival(d); });
    hid.setUnplugHandler([this](HidDevice& d) { link.jv1DeviceUnplug(d); });
    hid.setNoticeHandler([this](const std::string& line) { log.LogMessage(line); });
    // The file keeps what a user may have to send; a running percentage is not part of that.
    log.onRecord = [this](std::string_view line) {
        if (!log.loggingProgress()) logFile.append(line);
    };
    // The toolbar's and the link icons' device work, each run as a flow (see startFlow).
    using Work = DeviceWork::Kind;
    const auto flow = [this](Work kind, std::function<void()> run) {
        return [this, kind, run = std::move(run)] { startFlow(kind, run); };
    };
    window.vgcrnrbtnCornerButton1.onClick = flow(Work::Flow, [this] { parameters.ReadParameters(); });
    window.vgcrnrbtnCornerButton2.onClick = flow(Work::Flow, [this] { parameters.WriteParameters(); });
    window.vgcrnrbtnCornerButton9.onClick = flow(Work::Flow, [this] { parameters.RestoreDefaults(); });
    window.vgcrnrbtnCornerButton3.onClick = flow(Work::Flow, [this] { parameterFile.imgOpenClick(); });
    window.vgcrnrbtnCornerButton4.onClick = flow(Work::Flow, [this] { parameterFile.imgSaveClick(); });
    window.vgcrnrbtnCornerButton5.onClick = flow(Work::FirmwareUpdate, [this] { servoUpdate.imgUPFClick(); });
    window.imgConn.onClick = flow(Work::FirmwareUpdate, [this] { adapterUpdate.imgConnClick(); });
    window.imgNoConn.onClick = flow(Work::FirmwareUpdate, [this] { adapterUpdate.imgNoConnClick(); });
    parameterFile.beforeSave = [this] { return maintenance.beforeSave(); };
    parameters.loadSealedConfig = [this](std::uint8_t* destination) {
        return sealedConfig.LoadSealedConfig(destination);
    };
    parameters.beforeWrite = [this](const std::uint8_t* block, std::size_t size) { keepBackup(block, size); };
    servoUpdate.readParameters = [this] { return parameters.ReadParameters(); };
    servoUpdate.disableSignalOutput = [this] { signalGenerator.vghdcmbtxtbxHudComboTextBox1.select(0); };
    link.onCardChanged = [this] {
        signalGenerator.cardChanged();
        if (!state.AdapterConnected) editor.valuesOwnerGone();  // the servo went with the card
    };
}

Programmer::~Programmer() {
    FormDestroy();
    hid.setArrivalHandler(nullptr);
    hid.setUnplugHandler(nullptr);
    hid.setNoticeHandler(nullptr);
    poll.setWatcher(nullptr);
    link.onCardChanged = nullptr;
}

void Programmer::FormCreate() {
    // (Colours, hidden page tabs and fonts are the window's look, set by the Qt window.)
    editor.runStartupLabels();  // every value label shows its holder's initial value
    window.Form1.setPos(200, 200);
    state.CurrentAdapterKind = AdapterKind::None;
    window.ShowLinkState(false);
    log.ClearLog();
    window.resetIdentityCaptions();
    logFile.holdNextLine();  // a run that logs nothing else leaves the log file alone
    log.LogMessage(text::kVersion);
    state.StandardProbeLast = false;
    window.layOutToolbar();
    window.Form1.setSize(995, 720);
    signalGenerator.FormCreate();  // TForm4 is created after the main window
}

void Programmer::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    poll.stopAll();
    if (state.AdapterDevice) {
        hid.release(state.AdapterDevice);
        state.AdapterDevice.reset();
    }
    if (state.BootDevice) {
        hid.release(state.BootDevice);
        state.BootDevice.reset();
    }
}

void Programmer::startFlow(DeviceWork::Kind kind, std::function<void()> flow) {
    clock.runFlow([this, kind, flow = std::move(flow)] {
        // A flow started from inside another (a keyword's) keeps the outer one's kind.
        const DeviceWork::Kind outer = window.deviceWork.kind();
        struct Restore {
            DeviceWork& work;
            DeviceWork::Kind kind;
            ~Restore() { work.set(kind); }
        } restore{window.deviceWork, outer};
        if (outer == DeviceWork::Kind::None) window.deviceWork.set(kind);
        flow();
    });
}

void Programmer::keepBackup(const std::uint8_t* block, std::size_t size) {
    // A Vexo's read sets no name: the one in the state may be an earlier servo's.
    const std::string name = state.CurrentFamily == ServoFamily::Vexo ? "VEXO" : state.ServoName;
    std::filesystem::path written;
    std::string reason;
    if (!backups.keep(state.CurrentFamily, name, block, size, written, reason))
        log.LogMessage(text::backupNotWritten(backups.folder(), reason));  // the write goes on
}

void Programmer::dockSignalGenerator() {
    window.Form4.setPos(window.Form1.left() + window.Form1.width(), window.Form1.top());
}

void Programmer::openLinkImage(LinkImage which) {
    switch (which) {
        case LinkImage::imgPDF:
            user.openDocument(documentationRoot + "/user-guide.md");
            break;
        case LinkImage::Image1:
        case LinkImage::img7:
        case LinkImage::img8:
            user.openDocument(documentationRoot + "/README.md");
            break;
    }
}

}  // namespace servoprog
