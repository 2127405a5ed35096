/*
 * Builds and tears down one run. The constructor takes the simulated bus or the hidapi controller
 * as the HID link, builds the Programmer on it, and loads the key settings. It then sets the
 * documentation and backup folders, starts the log and the optional trace, creates the windows and
 * hands two of them to the ports. The destructor ends suspended flows first, then removes the
 * windows before the program they use.
 */
#include "app/Session.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"
#include "app/SignalGeneratorWindow.h"
#include "app/SimulatorWindow.h"
#include "link/HidapiController.h"

namespace servoprog::app {

Session::Session(const AppOptions& options) {
    HidController* hid = nullptr;
    if (options.simulate) {
        simulation_ = std::make_unique<sim::Simulation>(clock_, *options.simulate);
        hid = &simulation_->bus();
    } else {
        usb_ = std::make_unique<HidapiController>(clock_);
        hid = usb_.get();
    }
    program_ = std::make_unique<Programmer>(clock_, *hid, ports_);
    std::string error, warning;
    // A failed key load throws with the loader's message, so no Session comes into being; a
    // warning alone is only reported, and the start goes on.
    if (!loadKeySettings(options.common.keysFile, program_->keys, error, &warning))
        throw std::runtime_error(error);
    if (!warning.empty()) qWarning("servoprog: warning: %s", warning.c_str());
    program_->documentationRoot = documentationFolder();
    if (simulation_) program_->backups.setFolder(simulatedBackupFolder());  // apart from real servos'
    startLogFile(*program_, simulation_ != nullptr, "servoprog", [](const std::string& reason) {
        qWarning("servoprog: warning: %s; the program goes on without it", reason.c_str());
    });
    if (options.common.traceFile) trace_ = std::make_unique<TraceFile>(*options.common.traceFile, *program_);

    mainWindow_ = std::make_unique<TForm1>(*program_);
    ports_.setMainWindow(mainWindow_.get());
    firmwareModelDialog_ = std::make_unique<TForm2>(program_->window, mainWindow_.get());
    ports_.setFirmwareModelDialog(firmwareModelDialog_.get());
    powerTuningDialog_ = std::make_unique<TForm3>(program_->powerTuning);
    powerTuningDialog_->openBeside(mainWindow_.get());
    signalGeneratorWindow_ = std::make_unique<TForm4>(program_->window.Form4, program_->signalGenerator);
    signalGeneratorWindow_->followDeviceWork(program_->window.deviceWork);

    if (simulation_) {
        simulatorWindow_ = std::make_unique<SimulatorWindow>(*simulation_);
        simulatorWindow_->placeBeside(*mainWindow_);
        simulatorWindow_->show();
    }
}

Session::~Session() {
    // A flow still suspended in a wait ends first, while everything it uses is there.
    clock_.finishFlows();
    // The windows go first, while the program they are bound to is still there.
    simulatorWindow_.reset();
    // The ports give up both windows before those windows are destroyed.
    ports_.setFirmwareModelDialog(nullptr);
    ports_.setMainWindow(nullptr);
    signalGeneratorWindow_.reset();
    powerTuningDialog_.reset();
    firmwareModelDialog_.reset();
    mainWindow_.reset();
    trace_.reset();
    program_.reset();
}

std::string documentationFolder() {
    const QString build = QDir(QStringLiteral(SERVOPROG_BUILD_ROOT)).canonicalPath();
    const QString here = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    // The executable counts as being in the build tree when its canonical folder equals the build
    // root or lies under it. The added slash stops a sibling such as ".../build2" from matching
    // ".../build". An empty canonical build path, as for a folder that does not exist, never
    // matches.
    const bool inBuildTree = !build.isEmpty() && (here == build || here.startsWith(build + QLatin1Char('/')));
    return inBuildTree ? SERVOPROG_SOURCE_DOCS : SERVOPROG_INSTALLED_DOCS;
}

}  // namespace servoprog::app
