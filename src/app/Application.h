#pragma once
// The application object of the window program. An exception that escapes an event handler is
// shown in the standard error box and the program goes on.

#include <QApplication>

namespace servoprog::app {

class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard exception display: an error box with the application's title as caption
    // and the message (empty for an exception that carries none).
    static void showException(const QString& message);

    // Number of exceptions shown from event handlers so far.
    int exceptionsShown() const { return exceptionsShown_; }

  private:
    int exceptionsShown_ = 0;
};

}  // namespace servoprog::app
