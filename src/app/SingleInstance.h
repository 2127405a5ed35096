#pragma once
// One window program per user at a time. The first servoprog listens on a local socket named
// after the user; a second one finds it there, asks it to come to the front and leaves, so that
// two programs never fight over the program card. Runs that only take a screenshot skip this.

#include <QLocalServer>
#include <QObject>
#include <QString>

class QWidget;

namespace servoprog::app {

// The line a second program prints on stderr before it leaves.
inline constexpr const char* kAlreadyRunning =
    "Servo Programmer is already running; bringing it to the front.";

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Claim { First, AlreadyRunning };

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a program already listening on the name to come forward (AlreadyRunning), or starts
    // listening as the first one. A socket left behind by a program that crashed is replaced.
    // When the name cannot be listened on at all the program runs unguarded (First, and
    // listening() false): a guard must never keep the user from the card.
    Claim claim();
    bool listening() const { return server_.isListening(); }
    QString serverName() const { return name_; }

    // Per user: a socket in $XDG_RUNTIME_DIR when there is one (private to the user), else a
    // name with the user's name in it, which Qt puts in the temporary folder.
    static QString defaultServerName();

  signals:
    void activationRequested();  // a second program asked this one to come forward

  private:
    bool askRunningToComeForward();  // true when a program answered on the name
    void acceptConnection();         // the server's newConnection

    QString name_;
    QLocalServer server_;
};

// Shows the window un-minimised on top of the others and gives it the focus.
void bringToFront(QWidget* window);

}  // namespace servoprog::app
