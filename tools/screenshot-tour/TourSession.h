#pragma once
// One scene of the screenshot tour: the window program on a simulator setting, built as the
// window program builds it, but with the tour's scripted user ports. Plus the waits and the
// picture-taking the scenes share.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "TourPorts.h"
#include "app/QtClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"

class QWidget;

namespace servoprog::app {
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class SimulatorWindow;
}  // namespace servoprog::app

namespace servoprog::tour {

class TourSession {
  public:
    // `setup` as --simulate takes it; throws std::runtime_error when it does not parse.
    // Backups of writes go to `backupFolder`.
    TourSession(const std::string& setup, const std::string& backupFolder);
    ~TourSession();
    TourSession(const TourSession&) = delete;
    TourSession& operator=(const TourSession&) = delete;

    sim::Simulation& simulation() { return *simulation_; }
    Programmer& program() { return *program_; }
    TourPorts& ports() { return ports_; }
    app::TForm1& mainWindow() { return *mainWindow_; }
    app::TForm2& firmwareModelDialog() { return *firmwareModelDialog_; }
    app::TForm3& powerTuningDialog() { return *powerTuningDialog_; }
    app::TForm4& signalGeneratorWindow() { return *signalGeneratorWindow_; }
    app::SimulatorWindow& simulatorWindow() { return *simulatorWindow_; }

    // Does the visible log hold this line?
    app::QtClock& clock() { return clock_; }
    bool logShows(const std::string& line) const;
    // The servo is recognised and no read, write or poll is under way.
    bool servoSettled() const;
    // Clicks a button that starts a flow and runs the event loop until the flow has ended.
    bool runToEnd(Button& button);
    bool runToEnd(Icon& icon);
    bool runToEnd(const std::function<void()>& click);

  private:
    app::QtClock clock_;
    std::unique_ptr<sim::Simulation> simulation_;
    TourPorts ports_;
    std::unique_ptr<Programmer> program_;
    std::unique_ptr<app::TForm1> mainWindow_;
    std::unique_ptr<app::TForm2> firmwareModelDialog_;
    std::unique_ptr<app::TForm3> powerTuningDialog_;
    std::unique_ptr<app::TForm4> signalGeneratorWindow_;
    std::unique_ptr<app::SimulatorWindow> simulatorWindow_;
};

// Runs the event loop until `done` or `ms` passed; returns done().
bool waitUntil(const std::function<bool()>& done, int ms = 5000);
// Lets the windows lay out and paint for `ms`.
void settle(int ms = 150);
// Saves the window's picture as PNG (at the screen's scale). False with a message on stderr.
bool savePicture(QWidget& window, const QString& path);

}  // namespace servoprog::tour
