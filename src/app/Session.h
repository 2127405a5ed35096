#pragma once
// One run of the window program: the clock, the card (real USB or the simulator), the program
// core and its four windows, created in the order TForm1 (which runs FormCreate), TForm2,
// TForm3, TForm4, and with the simulator its control window. main() makes one; the window tests
// make one per test.

#include <memory>

#include "app/AppOptions.h"
#include "app/QtClock.h"
#include "app/QtUserPorts.h"
#include "program/FrontEnd.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"

namespace servoprog::app {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class SimulatorWindow;

class Session {
  public:
    // Throws std::runtime_error when the program cannot start (a keys file that cannot be read,
    // a trace file that cannot be written).
    explicit Session(const AppOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QtClock& clock() { return clock_; }
    Programmer& program() { return *program_; }
    QtUserPorts& ports() { return ports_; }
    sim::Simulation* simulation() { return simulation_.get(); }  // null on real USB

    TForm1& mainWindow() { return *mainWindow_; }
    TForm2& firmwareModelDialog() { return *firmwareModelDialog_; }
    TForm3& powerTuningDialog() { return *powerTuningDialog_; }
    TForm4& signalGeneratorWindow() { return *signalGeneratorWindow_; }
    // The simulator's control window, beside the main window (null on real USB).
    SimulatorWindow* simulatorWindow() { return simulatorWindow_.get(); }

  private:
    QtClock clock_;
    std::unique_ptr<sim::Simulation> simulation_;
    std::unique_ptr<HidController> usb_;
    QtUserPorts ports_;
    std::unique_ptr<Programmer> program_;
    std::unique_ptr<TraceFile> trace_;
    std::unique_ptr<TForm1> mainWindow_;
    std::unique_ptr<TForm2> firmwareModelDialog_;
    std::unique_ptr<TForm3> powerTuningDialog_;
    std::unique_ptr<TForm4> signalGeneratorWindow_;
    std::unique_ptr<SimulatorWindow> simulatorWindow_;
};

// Where the project's documentation is: the source tree's docs/ for a program run from its
// build tree, otherwise the installed documentation folder.
std::string documentationFolder();

}  // namespace servoprog::app
