// One servoprog per user: a second one asks the first to come forward and leaves; a socket left
// by a program that crashed does not keep the next one from starting; screenshot runs are not
// guarded.

#include <gtest/gtest.h>

#include <QCoreApplication>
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
#include <sys/stat.h>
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

// The first instance must own the name before anything else in this test makes sense, so its claim
// is asserted and not just expected.
TEST_F(SingleInstanceTest, SecondIsToldToLeaveAndTheFirstComesForward) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    EXPECT_TRUE(first.listening());

    QWidget window;
    // The window starts minimized so that the connected slot has something to undo; the later
    // checks on isMinimized and isVisible only pass if bringToFront ran in response to the
    // request.
    window.showMinimized();
    QObject::connect(&first, &SingleInstance::activationRequested, &window, [&] { bringToFront(&window); });
    // The spy is made after the connection, so it counts the same emissions that reach the
    // window's slot.
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(name());
    // The second instance finds a listener at the same path, sends its request and reports
    // AlreadyRunning without taking the name itself.
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AlreadyRunning);
    EXPECT_FALSE(second.listening());
    // The request reaches the first instance through the event loop, not during the second claim
    // call, so the test waits for the signal.
    ASSERT_TRUE(waitFor([&] { return asked.count() == 1; }));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    // Every later start is sent away too, and asks again.
    SingleInstance third(name());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::AlreadyRunning);
    // The count goes to 2, not back to 1: the first instance keeps listening after answering the
    // second, and each new caller raises one more request.
    EXPECT_TRUE(waitFor([&] { return asked.count() == 2; }));
}

// When the guard's scope ends, its socket file must go with it; otherwise the next start would
// meet a file where it expects a free name.
TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheFirstHasEnded) {
    {
        SingleInstance first(name());
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    }
    // Checked on the file system, not through a connection: the destroyed guard must have removed
    // the socket file itself.
    EXPECT_FALSE(QFile::exists(name()));
    SingleInstance next(name());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
    EXPECT_TRUE(next.listening());
}

// A client that connects and writes something other than the expected request must not make the
// first instance come forward.
TEST_F(SingleInstanceTest, AConnectionThatSaysSomethingElseBringsNothingForward) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    QLocalSocket other;
    other.connectToServer(name());
    ASSERT_TRUE(other.waitForConnected(1000));
    other.write("hello\n");
    other.waitForBytesWritten(1000);
    // The wait's result is not asserted. It only gives the server up to 500 ms to read the line
    // and drop the client before the signal count is checked.
    waitFor([&] { return other.state() == QLocalSocket::UnconnectedState; }, 500);
    EXPECT_EQ(asked.count(), 0);
}

#ifdef Q_OS_UNIX
// What a program that crashed leaves: a socket file that no one listens on.
void leaveStaleSocket(const QString& path) {
    // bind creates the socket file on disk; closing the descriptor without unlink leaves that file
    // behind with nobody accepting on it, which is the state the guard must recover from.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The address was zero-initialised, so a path strictly shorter than sun_path keeps at least
    // one terminating zero after the copied bytes. As ASSERT in a void function, a failure returns
    // early and leaves no socket.
    ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the file stays
}

// A connect to the stale file is refused, so the first claim must treat the name as free, replace
// the file and listen. The later second claim then proves that a real listener took the file's
// place.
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

// Sets an environment variable for the life of the object, or unsets it.
class EnvSetting {
  public:
    // saved_ keeps the variable's value before the change; a null QByteArray from qgetenv stands
    // for "was not set", and the destructor relies on that distinction.
    EnvSetting(const char* name, const char* value) : name_(name), saved_(qgetenv(name)) {
        // A null value unsets the variable instead of setting it to an empty string, so tests can
        // model an absent variable.
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Restores the earlier state on scope exit. Objects in one scope are destroyed in reverse
    // order, so stacked settings of the same variable unwind correctly.
    ~EnvSetting() {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

  private:
    // Stored as the pointer given, not copied. The callers here pass string literals, which
    // outlive the object.
    const char* name_;
    QByteArray saved_;
};

// The file's owner id and permission bits, and whether it is a link (lstat).
struct FileFacts {
    bool exists = false, link = false, directory = false;
    uid_t owner = 0;
    mode_t mode = 0;
};
// Uses lstat, so for a symbolic link the facts describe the link itself, not its target; this lets
// tests see whether the guard followed or replaced a link.
FileFacts factsOf(const QString& path) {
    struct stat info {};
    FileFacts f;
    // On any failure the defaults are returned, with exists false and every other field zero.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return f;
    f.exists = true;
    f.link = S_ISLNK(info.st_mode);
    f.directory = S_ISDIR(info.st_mode);
    f.owner = info.st_uid;
    // The mask keeps the permission bits plus setuid, setgid and sticky, and drops the file type.
    // For example, a directory with st_mode 040700 yields 0700.
    f.mode = info.st_mode & 07777;
    return f;
}

// Changing ownership to this id needs root, which is why the cases that use it are marked
// needsRoot or skipped for other users.
constexpr uid_t kOtherUser = 65534;  // nobody

// Where the socket goes: a runtime folder only when it is private to the user, else the user's
// own folder in the temporary folder, and no guard at all rather than a folder someone else
// could have prepared.
TEST(SingleInstanceName, LivesOnlyInAFolderPrivateToTheUser) {
    // The per-user temporary folder is named by the effective id, while the socket name below is
    // built from getuid; in an ordinary run both are the same.
    const QString uid = QString::number(::geteuid());
    const bool root = ::geteuid() == 0;
    enum class Runtime { Private, Open, Link, Relative, Missing, Unset, Foreign };
    enum class Temp { Absent, Private, Open, Link, File, Foreign };
    enum class Expect { InRuntime, InTemp, NoGuard };
    // Each case pairs one state of XDG_RUNTIME_DIR with one state of the per-user temporary
    // folder; expect says where defaultServerName must put the socket, or that it must give none.
    struct Case {
        const char* what;
        Runtime runtime;
        Temp temp;
        Expect expect;
        bool needsRoot;
    };
    const Case cases[] = {
        {"private runtime folder", Runtime::Private, Temp::Absent, Expect::InRuntime, false},
        {"runtime folder others can enter", Runtime::Open, Temp::Absent, Expect::InTemp, false},
        {"runtime folder through a link", Runtime::Link, Temp::Absent, Expect::InTemp, false},
        {"relative runtime folder", Runtime::Relative, Temp::Absent, Expect::InTemp, false},
        {"missing runtime folder", Runtime::Missing, Temp::Absent, Expect::InTemp, false},
        {"another user's runtime folder", Runtime::Foreign, Temp::Absent, Expect::InTemp, true},
        {"no runtime folder, own folder made", Runtime::Unset, Temp::Absent, Expect::InTemp, false},
        {"no runtime folder, own folder there", Runtime::Unset, Temp::Private, Expect::InTemp, false},
        {"temp folder others can enter", Runtime::Unset, Temp::Open, Expect::NoGuard, false},
        {"temp folder is a link to a private one", Runtime::Unset, Temp::Link, Expect::NoGuard, false},
        {"temp folder name taken by a file", Runtime::Unset, Temp::File, Expect::NoGuard, false},
        {"temp folder made by another user first", Runtime::Unset, Temp::Foreign, Expect::NoGuard, true},
        {"open runtime folder and a taken temp folder", Runtime::Open, Temp::Link, Expect::NoGuard, false},
    };
    // A fixed user name makes the expected socket name, built in the loop, independent of who runs
    // the tests.
    EnvSetting user("USER", "ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;  // only root can make another user's folder
        // Each case gets its own scratch tree, so links, modes and owners from one case never
        // reach the next.
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString tmp = scratch.filePath("tmp"), runtime = scratch.filePath("run"),
                      elsewhere = scratch.filePath("elsewhere");
        // elsewhere exists only as a link target; it is checked at the end to be still empty,
        // which shows that nothing was created through a link.
        ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(runtime) && QDir().mkpath(elsewhere));
        // Both folders start as 0700 so that the Private cases really are private whatever the
        // umask gave mkpath; the Open case then loosens the runtime folder.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
        const QByteArray runtimeFolder = QFile::encodeName(runtime);
        // The per-user folder the code is expected to use, or to refuse, inside the temporary
        // folder: "servoprog-" followed by the effective uid.
        const QByteArray mine = QFile::encodeName(tmp + "/servoprog-" + uid);

        QByteArray runtimeValue = runtimeFolder;
        switch (c.runtime) {
            case Runtime::Private:
                break;
            case Runtime::Open:
                ::chmod(runtimeFolder.constData(), 0755);
                break;
            case Runtime::Link:
                // The variable names a symbolic link to the private folder; the target passes
                // every check, but the path given is a link, and it must still be rejected.
                runtimeValue = QFile::encodeName(scratch.filePath("run-link"));
                ASSERT_EQ(::symlink(runtimeFolder.constData(), runtimeValue.constData()), 0);
                break;
            case Runtime::Relative:
                // A relative value is resolved against the process's working directory, not the
                // scratch tree, and must be refused whatever it points at.
                runtimeValue = "run";
                break;
            case Runtime::Missing:
                runtimeValue = QFile::encodeName(scratch.filePath("gone"));
                break;
            case Runtime::Unset:
                // A null value makes the EnvSetting below unset XDG_RUNTIME_DIR instead of setting
                // it to an empty string.
                runtimeValue = QByteArray();
                break;
            case Runtime::Foreign:
                ASSERT_EQ(::chown(runtimeFolder.constData(), kOtherUser, kOtherUser), 0);
                break;
        }
        switch (c.temp) {
            case Temp::Absent:
                break;
            case Temp::Private:
                ASSERT_EQ(::mkdir(mine.constData(), 0700), 0);
                break;
            case Temp::Open:
                ASSERT_EQ(::mkdir(mine.constData(), 0700), 0);
                ASSERT_EQ(::chmod(mine.constData(), 0777), 0);
                break;
            case Temp::Link:
                ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), mine.constData()), 0);
                break;
            case Temp::File: {
                QFile f(QFile::decodeName(mine));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                break;
            }
            case Temp::Foreign:
                ASSERT_EQ(::mkdir(mine.constData(), 0700), 0);
                ASSERT_EQ(::chown(mine.constData(), kOtherUser, kOtherUser), 0);
                break;
        }
        // Taken before the call so that the NoGuard cases can show that the guard left the
        // existing entry's kind, owner and mode as they were.
        const FileFacts tempBefore = factsOf(QFile::decodeName(mine));

        // Both settings live until the end of this iteration and are restored in reverse order, so
        // each case starts from the previous environment.
        EnvSetting tmpdir("TMPDIR", QFile::encodeName(tmp).constData());
        EnvSetting xdg("XDG_RUNTIME_DIR", runtimeValue.isNull() ? nullptr : runtimeValue.constData());
        const QString name = SingleInstance::defaultServerName();
        const QString socket = "servoprog-ann-" + QString::number(::getuid()) + ".socket";
        switch (c.expect) {
            case Expect::InRuntime:
                EXPECT_EQ(name, runtime + "/" + socket);
                break;
            // Whether the folder was made here or already there, it must be a real directory owned
            // by the effective user, with mode exactly 0700.
            case Expect::InTemp: {
                EXPECT_EQ(name, QFile::decodeName(mine) + "/" + socket);
                const FileFacts made = factsOf(QFile::decodeName(mine));
                EXPECT_TRUE(made.directory);
                EXPECT_EQ(made.owner, ::geteuid());
                EXPECT_EQ(made.mode, 0700u);
                break;
            }
            // An empty name means no guard. The entry found in the temporary folder must keep its
            // link state, owner and mode, and a SingleInstance built on the empty name claims
            // First without listening.
            case Expect::NoGuard: {
                EXPECT_TRUE(name.isEmpty()) << name.toStdString();
                // What was there is left as it was.
                const FileFacts after = factsOf(QFile::decodeName(mine));
                EXPECT_EQ(after.link, tempBefore.link);
                EXPECT_EQ(after.owner, tempBefore.owner);
                EXPECT_EQ(after.mode, tempBefore.mode);
                SingleInstance unguarded(name);
                EXPECT_EQ(unguarded.claim(), SingleInstance::Claim::First);
                EXPECT_FALSE(unguarded.listening());
                break;
            }
        }
        EXPECT_TRUE(QDir(elsewhere).isEmpty());  // nothing made through a link
    }
}

// A made folder keeps mode 0700 whatever the umask lets mkdir give it.
TEST(SingleInstanceName, TheTemporaryFolderIsMadePrivateUnderAnyUmask) {
    // The masks range from none to one that removes all of the owner's bits; in every case the
    // folder must end up exactly 0700.
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077), mode_t(0700)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        EnvSetting tmpdir("TMPDIR", QFile::encodeName(scratch.path()).constData());
        // umask is process-wide, so it is changed only around the one call and restored right
        // after, before any assertion can return early.
        const mode_t saved = ::umask(mask);
        const QString folder = SingleInstance::privateTempFolder();
        ::umask(saved);
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_EQ(factsOf(folder).mode, 0700u);
        // The folder the code made must also pass its own privacy check; otherwise
        // defaultServerName would refuse the folder it had just made.
        EXPECT_TRUE(SingleInstance::isPrivateFolder(folder));
    }
}

// A file at the socket's name that this user's program did not make is neither talked to nor
// removed: the program runs without a guard instead.
TEST_F(SingleInstanceTest, AFileItDidNotMakeIsNeitherUsedNorRemoved) {
    // If the guard followed a link at its socket path and connected, this server would see the
    // connection; the spy counts any that arrive.
    QLocalServer other;  // someone's server elsewhere, reached through a link
    const QString otherName = dir.filePath("other.socket");
    ASSERT_TRUE(other.listen(otherName));
    QSignalSpy reached(&other, &QLocalServer::newConnection);

    enum class Kind { LinkToSocket, RegularFile, LinkToNowhere, ForeignSocket };
    const std::pair<const char*, Kind> cases[] = {
        {"a link to another socket", Kind::LinkToSocket},
        {"a regular file", Kind::RegularFile},
        {"a dangling link", Kind::LinkToNowhere},
        {"another user's socket", Kind::ForeignSocket},
    };
    for (const auto& [what, kind] : cases) {
        SCOPED_TRACE(what);
        // Clears whatever the previous case left at the path; for a link, only the link is
        // removed.
        QFile::remove(name());
        const QByteArray path = QFile::encodeName(name());
        switch (kind) {
            case Kind::LinkToSocket:
                ASSERT_EQ(::symlink(QFile::encodeName(otherName).constData(), path.constData()), 0);
                break;
            case Kind::RegularFile: {
                QFile f(name());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("keep");
                break;
            }
            case Kind::LinkToNowhere:
                ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("nothing")).constData(), path.constData()),
                          0);
                break;
            case Kind::ForeignSocket:
                // continue skips the rest of this case for a non-root user; the other kinds still
                // run.
                if (::geteuid() != 0) continue;  // only root can give a socket to another user
                leaveStaleSocket(name());
                // lchown changes the socket file's owner, not that of anything it might point to.
                ASSERT_EQ(::lchown(path.constData(), kOtherUser, kOtherUser), 0);
                break;
        }
        // In every kind the guard claims First without listening, and the entry at the path keeps
        // its existence, link state and owner.
        const FileFacts before = factsOf(name());
        SingleInstance guard(name());
        EXPECT_EQ(guard.claim(), SingleInstance::Claim::First);
        EXPECT_FALSE(guard.listening());
        const FileFacts after = factsOf(name());
        EXPECT_TRUE(after.exists);
        EXPECT_EQ(after.link, before.link);
        EXPECT_EQ(after.owner, before.owner);
        // Delivers any pending newConnection before the spy is read, so a connection made through
        // the link would be counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(reached.count(), 0);
    }
    QFile::remove(name());
}

TEST(SingleInstanceName, CarriesTheUsersNameInSafeCharacters) {
    const QString uid = QString::number(::getuid());
    struct Case {
        const char* user;
        QString name;
    };
    // Characters that are not safe in a name become '_'. In "ann smith/../x", the space and each
    // of '/', '.', '.', '/' are replaced, which gives "ann_smith____x". The two UTF-8 bytes of the
    // non-ASCII letter become one '_', as "j_rg".
    const Case cases[] = {
        {"ann", "servoprog-ann-" + uid},
        {"ann smith/../x", "servoprog-ann_smith____x-" + uid},
        {"j\xc3\xb6rg", "servoprog-j_rg-" + uid},  // letters outside ASCII
        {nullptr, "servoprog-" + uid},             // no user name: the id alone
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // XDG_RUNTIME_DIR is unset so that the socket goes to the temporary folder, and LOGNAME and
    // USERNAME are unset so that USER alone decides the name part, or its absence.
    EnvSetting runtime("XDG_RUNTIME_DIR", nullptr), logname("LOGNAME", nullptr),
        username("USERNAME", nullptr), tmpdir("TMPDIR", QFile::encodeName(tmp.path()).constData());
    // The socket, in the user's own folder of the temporary folder.
    const QString folder = tmp.path() + "/servoprog-" + QString::number(::geteuid()) + "/";
    for (const Case& c : cases) {
        EnvSetting user("USER", c.user);
        EXPECT_EQ(SingleInstance::defaultServerName(), folder + c.name + ".socket")
            << (c.user ? c.user : "(none)");
    }
}
#endif

// The whole program: a second servoprog prints one line and leaves with 0; a screenshot run
// beside it is not sent away; after the first one was killed, the next start runs.
class SecondProgram : public ::testing::Test {
  protected:
    // The offscreen platform lets the program run without a display. XDG_RUNTIME_DIR points at the
    // test's own folder, which QTemporaryDir makes private to the user, so the started programs
    // put their socket there and not where a user's real program would.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.path());  // the socket, apart from a user's program
        env.insert("XDG_CONFIG_HOME", dir.path());  // no keys file of the user's
        env.insert("XDG_DATA_HOME", dir.path());
    }
    // Kills any child still running so that no program outlives the test and holds the socket of
    // the next test.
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
        // A socket is neither a file nor a folder to QDir; without the System filter, entryList
        // would not list it.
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
    // The appearance of the socket file marks that the first program has claimed the name; before
    // that, a second start could itself become the first.
    ASSERT_TRUE(waitFor([&] { return !socketPath().isEmpty(); }, 20000));

    QProcess second;
    start(second, {"--simulate", "none"});
    // The second program must leave by itself, with exit code 0 and only the already-running
    // message on standard error, while the first keeps running.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()).trimmed(), kAlreadyRunning);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A screenshot run is not guarded.
    const QString picture = dir.filePath("shot.png");
    QProcess shot;
    // A screenshot run started while the first still runs must not be sent away: it exits 0 and
    // writes its picture.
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
