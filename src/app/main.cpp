// servoprog: the servo programmer's window program.

#include <iostream>
#include <memory>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"
#include "app/Screenshot.h"
#include "app/Session.h"
#include "app/SignalGeneratorWindow.h"
#include "app/SimulatorWindow.h"
#include "app/SingleInstance.h"

using namespace servoprog::app;

int main(int argc, char** argv) {
    Application app(argc, argv);  // takes Qt's own options out of argv

    AppOptions options;
    std::string error;
    if (parseAppOptions(argc, argv, options, error) != 0) {
        std::cerr << "servoprog: " << error << "\n\n" << appHelp();
        return 2;
    }
    if (options.help) {
        std::cout << appHelp();
        return 0;
    }

    // One program per user drives the card: a second one brings the first forward and leaves.
    // Screenshot runs (scripts, tours) may run beside a user's program and are not guarded.
    std::unique_ptr<SingleInstance> guard;
    if (!options.screenshot) {
        guard = std::make_unique<SingleInstance>();
        if (guard->claim() == SingleInstance::Claim::AlreadyRunning) {
            std::cerr << kAlreadyRunning << "\n";
            return 0;
        }
    }

    // An exception escaping start-up is shown, and the program ends.
    try {
        Session session(options);
        QObject::connect(&session.mainWindow(), &TForm1::closed, &app, &QCoreApplication::quit);
        if (guard)
            QObject::connect(guard.get(), &SingleInstance::activationRequested, &session.mainWindow(),
                             [&session] { bringToFront(&session.mainWindow()); });
        if (options.screenshot)
            scheduleScreenshot(
                {&session.mainWindow(), &session.firmwareModelDialog(), &session.powerTuningDialog(),
                 &session.signalGeneratorWindow(), session.simulatorWindow()},
                QString::fromStdString(*options.screenshot), options.screenshotDelayMs);
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "servoprog: " << e.what() << "\n";  // for scripts, which see no box
        if (!options.screenshot) Application::showException(QString::fromUtf8(e.what()));
    } catch (...) {
        if (!options.screenshot) Application::showException(QString());
    }
    return 1;
}
