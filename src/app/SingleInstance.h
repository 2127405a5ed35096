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
    // listening() false): a guard must never keep the user from the card. On Unix a name that
    // is a path is used only while the file there is absent or a socket of this user: nothing
    // is sent to, or removed from, a file that another user (or a link) put there. An empty
    // name runs unguarded.
    Claim claim();
    bool listening() const { return server_.isListening(); }
    QString serverName() const { return name_; }

    // Per user, in a folder no one else can write to: $XDG_RUNTIME_DIR when it is such a folder,
    // else privateTempFolder(). Empty (no guard) when neither can be had. On Windows a pipe
    // name with the user's name in it.
    static QString defaultServerName();
    // <temporary folder>/servoprog-<uid>, made with mode 0700 when it is missing. Empty unless
    // it is then a directory (not a link) owned by this user with mode 0700: a folder another
    // user made first is never used.
    static QString privateTempFolder();
    // Is `path` a directory (not a link) owned by this user that only this user can enter?
    static bool isPrivateFolder(const QString& path);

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
