// One servoprog per user: a second one asks the first to come forward and leaves; a socket left
// by a program that crashed does not keep the next one from starting; screenshot runs are not
// guarded.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include "AppTestSupport.h"
#include "app/SingleInstance.h"

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace servoprog::app {
namespace {

using testing::waitFor;

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString name() const { return dir.filePath(QStringLiteral("servoprog-test.socket")); }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, SecondIsToldToLeaveAndTheFirstComesForward) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    EXPECT_TRUE(first.listening());

    QWidget window;
    window.showMinimized();
    QObject::connect(&first, &SingleInstance::activationRequested, &window, [&] { bringToFront(&window); });
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(name());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AlreadyRunning);
    EXPECT_FALSE(second.listening());
    ASSERT_TRUE(waitFor([&] { return asked.count() == 1; }));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    // Every later start is sent away too, and asks again.
    SingleInstance third(name());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::AlreadyRunning);
    EXPECT_TRUE(waitFor([&] { return asked.count() == 2; }));
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheFirstHasEnded) {
    {
        SingleInstance first(name());
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    }
    EXPECT_FALSE(QFile::exists(name()));
    SingleInstance next(name());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
    EXPECT_TRUE(next.listening());
}

TEST_F(SingleInstanceTest, AConnectionThatSaysSomethingElseBringsNothingForward) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QLocalSocket other;
    other.connectToServer(name());
    ASSERT_TRUE(other.waitForConnected(1000));
    other.write("hello\n");
    other.waitForBytesWritten(1000);
    waitFor([&] { return other.state() == QLocalSocket::UnconnectedState; }, 500);
    EXPECT_EQ(asked.count(), 0);
}

#ifdef Q_OS_UNIX
// What a program that crashed leaves: a socket file that no one listens on.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the file stays
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsReplaced) {
    leaveStaleSocket(name());
    ASSERT_TRUE(QFile::exists(name()));

    SingleInstance first(name());
    EXPECT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_TRUE(first.listening());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second(name());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AlreadyRunning);
    EXPECT_TRUE(waitFor([&] { return asked.count() == 1; }));
}

TEST(SingleInstanceName, IsPerUserAndInTheRuntimeFolderWhenThereIsOne) {
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString inRuntime = SingleInstance::defaultServerName();
    qunsetenv("XDG_RUNTIME_DIR");
    const QString plain = SingleInstance::defaultServerName();
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);

    const QString uid = QString::number(::getuid());
    EXPECT_TRUE(inRuntime.startsWith(runtime.path() + "/servoprog-")) << inRuntime.toStdString();
    EXPECT_TRUE(inRuntime.endsWith(uid + ".socket")) << inRuntime.toStdString();
    // Without a runtime folder Qt puts the socket in the temporary folder: the name alone.
    EXPECT_TRUE(plain.startsWith("servoprog-")) << plain.toStdString();
    EXPECT_FALSE(plain.contains('/'));
    EXPECT_TRUE(plain.endsWith(uid));
}

// Sets an environment variable for the life of the object, or unsets it.
class EnvSetting {
  public:
    EnvSetting(const char* name, const char* value) : name_(name), saved_(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvSetting() {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

  private:
    const char* name_;
    QByteArray saved_;
};

TEST(SingleInstanceName, CarriesTheUsersNameInSafeCharacters) {
    const QString uid = QString::number(::getuid());
    struct Case {
        const char* user;
        QString name;
    };
    const Case cases[] = {
        {"ann", "servoprog-ann-" + uid},
        {"ann smith/../x", "servoprog-ann_smith____x-" + uid},
        {"j\xc3\xb6rg", "servoprog-j_rg-" + uid},  // letters outside ASCII
        {nullptr, "servoprog-" + uid},             // no user name: the id alone
    };
    EnvSetting runtime("XDG_RUNTIME_DIR", nullptr), logname("LOGNAME", nullptr),
        username("USERNAME", nullptr);
    for (const Case& c : cases) {
        EnvSetting user("USER", c.user);
        EXPECT_EQ(SingleInstance::defaultServerName(), c.name) << (c.user ? c.user : "(none)");
    }
}
#endif

// The whole program: a second servoprog prints one line and leaves with 0; a screenshot run
// beside it is not sent away; after the first one was killed, the next start runs.
class SecondProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.path());  // the socket, apart from a user's program
        env.insert("XDG_CONFIG_HOME", dir.path());  // no keys file of the user's
        env.insert("XDG_DATA_HOME", dir.path());
    }
    void TearDown() override {
        for (QProcess* p : {&first, &again}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    void start(QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SERVOPROG_EXE), args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    QString socketPath() const {
        const QStringList found = QDir(dir.path()).entryList({"servoprog-*.socket"}, QDir::System);
        return found.isEmpty() ? QString() : dir.filePath(found.front());
    }
    // A program listens on the socket (a file left by a killed one refuses the connection).
    bool listened() const {
        if (socketPath().isEmpty()) return false;
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        return probe.waitForConnected(200);
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess first, again;
};

TEST_F(SecondProgram, SaysSoAndLeaves) {
    start(first, {"--simulate", "none"});
    ASSERT_TRUE(waitFor([&] { return !socketPath().isEmpty(); }, 20000));

    QProcess second;
    start(second, {"--simulate", "none"});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()).trimmed(), kAlreadyRunning);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A screenshot run is not guarded.
    const QString picture = dir.filePath("shot.png");
    QProcess shot;
    start(shot, {"--simulate", "none", "--screenshot", picture, "--screenshot-delay", "0"});
    ASSERT_TRUE(shot.waitForFinished(20000));
    EXPECT_EQ(shot.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(shot.readAllStandardError()).contains(kAlreadyRunning));
    EXPECT_TRUE(QFile::exists(picture));

    // Killed, the first leaves its socket behind; the next start replaces it and runs.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(5000));
    ASSERT_FALSE(socketPath().isEmpty());
    EXPECT_FALSE(listened());
    start(again, {"--simulate", "none"});
    EXPECT_TRUE(waitFor([&] { return listened(); }, 20000)) << again.readAllStandardError().toStdString();
    EXPECT_EQ(again.state(), QProcess::Running);
}

}  // namespace
}  // namespace servoprog::app
