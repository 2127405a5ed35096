#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace servoprog::app {

namespace {

constexpr int kConnectMs = 1000;
constexpr int kWriteMs = 1000;
constexpr char kComeForward[] = "raise\n";

// The user's name, reduced to characters that are safe in a socket or pipe name.
QString userTag() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    QString tag;
    for (QChar c : user)
        tag += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_')
                   ? c
                   : QLatin1Char('_');
#ifdef Q_OS_UNIX
    // The user id tells apart two users whose names reduce alike, and names a user without one.
    const QString uid = QString::number(::getuid());
    tag = tag.isEmpty() ? uid : tag + QLatin1Char('-') + uid;
#endif
    return tag.isEmpty() ? QStringLiteral("user") : tag;
}

#ifdef Q_OS_UNIX
// Is there a file at `name` (a path) that this program must not touch: anything but a socket
// owned by this user? An absent file is fine.
bool isForeignFile(const QString& name) {
    struct stat info {};
    if (::lstat(QFile::encodeName(name).constData(), &info) != 0) return false;
    return !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid();
}
#endif

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), name_(std::move(serverName)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() {
    server_.close();  // removes the socket file
}

QString SingleInstance::defaultServerName() {
    const QString name = QStringLiteral("servoprog-") + userTag();
#ifdef Q_OS_UNIX
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !isPrivateFolder(folder))
        folder = privateTempFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
#else
    return name;
#endif
}

bool SingleInstance::isPrivateFolder(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
#else
    return !path.isEmpty() && QFileInfo(path).isDir();
#endif
}

QString SingleInstance::privateTempFolder() {
#ifdef Q_OS_UNIX
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("servoprog-") + QString::number(::geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    // A folder just made is this user's: the mode the umask took away is put back. One that
    // was there already is taken only as it is.
    if (::mkdir(path.constData(), 0700) == 0) ::chmod(path.constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
#else
    return QDir::tempPath();
#endif
}

SingleInstance::Claim SingleInstance::claim() {
    if (name_.isEmpty()) {
        qWarning(
            "servoprog: no private folder for the single-instance socket; another copy of the program "
            "will not be noticed");
        return Claim::First;
    }
#ifdef Q_OS_UNIX
    if (QDir::isAbsolutePath(name_) && isForeignFile(name_)) {
        qWarning(
            "servoprog: %s is not a socket of this user and is left alone; another copy of the program "
            "will not be noticed",
            qPrintable(name_));
        return Claim::First;
    }
#endif
    if (askRunningToComeForward()) return Claim::AlreadyRunning;
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(name_)) return Claim::First;
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        // Another program may have started listening a moment ago; if none answers, the
        // socket is one that a crashed program left behind.
        if (askRunningToComeForward()) return Claim::AlreadyRunning;
        QLocalServer::removeServer(name_);
        if (server_.listen(name_)) return Claim::First;
    }
    qWarning("servoprog: cannot listen on %s (%s); another copy of the program will not be noticed",
             qPrintable(name_), qPrintable(server_.errorString()));
    return Claim::First;
}

bool SingleInstance::askRunningToComeForward() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    // The first program may be busy (a firmware update blocks its window): the request waits
    // in the socket until it reads it.
    socket.write(kComeForward);
    socket.waitForBytesWritten(kWriteMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine();
            if (line == kComeForward) emit activationRequested();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();  // the request may have arrived with the connection
    }
}

void bringToFront(QWidget* window) {
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace servoprog::app
