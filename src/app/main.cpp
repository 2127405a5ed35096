// servoprog: the servo programmer's window program.

#include <iostream>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "app/Screenshot.h"
#include "app/Session.h"
#include "app/SimulatorWindow.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/TForm3.h"
#include "app/TForm4.h"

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

    // An exception escaping start-up is shown, and the program ends.
    try {
        Session session(options);
        QObject::connect(&session.form1(), &TForm1::closed, &app, &QCoreApplication::quit);
        if (options.screenshot)
            scheduleScreenshot({&session.form1(), &session.form2(), &session.form3(), &session.form4(),
                                session.simulatorWindow()},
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
