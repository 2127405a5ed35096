#include "TourSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"
#include "app/SignalGeneratorWindow.h"
#include "app/SimulatorWindow.h"
#include "sim/SimSetup.h"

namespace servoprog::tour {

namespace {

constexpr int kMostCompression = 0;  // QImageWriter's quality 0: PNG's strongest zlib level
constexpr int kCheckEveryMs = 5;     // how often waitUntil asks whether it is done

sim::SimSetup parsed(const std::string& text) {
    sim::SimSetup setup;
    std::string error;
    if (!sim::parseSimSetup(text, setup, error)) throw std::runtime_error(error);
    return setup;
}

}  // namespace

TourSession::TourSession(const std::string& setup, const std::string& backupFolder)
    : simulation_(std::make_unique<sim::Simulation>(clock_, parsed(setup))) {
    program_ = std::make_unique<Programmer>(clock_, simulation_->bus(), ports_);
    program_->backups.setFolder(backupFolder);
    mainWindow_ = std::make_unique<app::TForm1>(*program_);  // runs FormCreate
    ports_.qt().setMainWindow(mainWindow_.get());
    firmwareModelDialog_ = std::make_unique<app::TForm2>(program_->window, mainWindow_.get());
    powerTuningDialog_ = std::make_unique<app::TForm3>(program_->powerTuning);
    powerTuningDialog_->openBeside(mainWindow_.get());
    signalGeneratorWindow_ = std::make_unique<app::TForm4>(program_->window.Form4, program_->signalGenerator);
    signalGeneratorWindow_->followDeviceWork(program_->window.deviceWork);
    simulatorWindow_ = std::make_unique<app::SimulatorWindow>(*simulation_);
    simulatorWindow_->placeBeside(*mainWindow_);
}

TourSession::~TourSession() {
    clock_.finishFlows();  // a flow still suspended in a wait ends while what it uses is there
    // The windows go first, while the program they are bound to is still there.
    simulatorWindow_.reset();
    ports_.qt().setMainWindow(nullptr);
    signalGeneratorWindow_.reset();
    powerTuningDialog_.reset();
    firmwareModelDialog_.reset();
    mainWindow_.reset();
    program_.reset();
}

bool TourSession::logShows(const std::string& line) const {
    const auto& lines = program_->log.visibleLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool TourSession::servoSettled() const {
    const ProgramState& s = program_->state;
    return s.AdapterConnected && s.ServoPresent && s.ServoWasPresent && !s.PollBusy &&
           !program_->poll.transferPauseRunning() && !program_->window.deviceWork.running();
}

bool TourSession::runToEnd(Button& button) {
    return runToEnd([&button] { button.click(); });
}

bool TourSession::runToEnd(Icon& icon) {
    return runToEnd([&icon] { icon.click(); });
}

bool TourSession::runToEnd(const std::function<void()>& click) {
    click();
    return waitUntil([this] { return !program_->window.deviceWork.running(); }, 120000);
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    // The loop waits for its next event, as the program's does, and is woken at least every
    // few milliseconds to ask again. (Sleeping between calls of processEvents would hold the loop
    // for the sleeps and make the windows' timing look worse than it is; a nested exec() would end
    // at once once anything had asked the application to quit.)
    const QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(kCheckEveryMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

bool savePicture(QWidget& window, const QString& path) {
    const QPixmap picture = window.grab();
    if (!picture.isNull() && picture.save(path, "PNG", kMostCompression)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "screenshot_tour: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace servoprog::tour
