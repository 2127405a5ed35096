// The main window on the offscreen platform, bound to a program on the simulator.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "AppTestSupport.h"
#include "app/FirmwareModelDialog.h"
#include "app/LogMemo.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"
#include "app/SignalGeneratorWindow.h"

namespace servoprog::app {
namespace {

using testing::startSession;
using testing::waitFor;

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override { session = startSession(); }

    Programmer& program() { return session->program(); }
    TForm1& mainWindow() { return session->mainWindow(); }
    template <class T = QWidget>
    T* child(const char* name) {
        T* w = mainWindow().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // What the memo shows once the event loop has run (it takes the log's changes then, or when
    // it is painted).
    QString memoText() {
        QCoreApplication::processEvents();
        return mainWindow().memo()->toPlainText();
    }
    QString modelText() { return QString::fromStdString(program().log.visibleText()); }
    bool memoShows(const char* line) { return memoText().split('\n').contains(QString::fromLatin1(line)); }

    // The window's parts by what they are for the user.
    QWidget* cardIcon() { return child("imgConn"); }
    QWidget* noCardIcon() { return child("imgNoConn"); }
    QWidget* parameterPanel() { return child("rzpnl1"); }
    QStackedWidget* parameterPages() { return child<QStackedWidget>("cxpgcntrl1"); }
    QWidget* bannerImage() { return child("img1"); }
    QWidget* bottomBarImage() { return child("img2"); }
    QLabel* servoNameCaption() { return child<QLabel>("cxlblServoName"); }
    QLabel* manufactureCaption() { return child<QLabel>("cxlblManuf"); }
    QLabel* runeFirmwareCaption() { return child<QLabel>("cxlbl7"); }
    QWidget* aboutLink() { return child("img8"); }
    QWidget* projectLink() { return child("img7"); }
    QWidget* userGuideLink() { return child("imgPDF"); }
    QProgressBar* firmwareProgress() { return child<QProgressBar>("firmwareProgress"); }
    // What the model's caption says about the servo (the poll has named it once it changes).
    std::string servoNameText() { return program().window.cxlblServoName.text(); }

    std::unique_ptr<Session> session;
};

TEST_F(MainWindow, FirstState) {
    EXPECT_EQ(memoText(), "V3.6.0");
    EXPECT_EQ(mainWindow().geometry(), QRect(200, 200, 995, 720));
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_TRUE(mainWindow().windowFlags().testFlag(Qt::FramelessWindowHint));

    EXPECT_TRUE(noCardIcon()->isVisible());
    EXPECT_EQ(noCardIcon()->geometry(), QRect(16, 692, 25, 25));
    EXPECT_FALSE(cardIcon()->isVisible());

    struct Slot {
        const char* name;
        const char* caption;
        int left;
    };
    const Slot toolbar[] = {
        {"vgcrnrbtnCornerButton1", "Read", 213}, {"vgcrnrbtnCornerButton2", "Write", 318},
        {"vgcrnrbtnCornerButton3", "Open", 423}, {"vgcrnrbtnCornerButton4", "Save", 528},
        {"vgcrnrbtnCornerButton5", "UPF", 633},  {"vgcrnrbtnCornerButton9", "Default", 738},
        {"vgcrnrbtnCornerButton6", "Exit", 843}};
    for (int i = 0; i < 7; ++i) {
        QPushButton* b = mainWindow().toolbarButton(i);
        EXPECT_EQ(b->objectName(), toolbar[i].name);
        EXPECT_EQ(b->text(), toolbar[i].caption);
        EXPECT_EQ(b->parentWidget(), mainWindow().scene());
        EXPECT_EQ(b->geometry(), QRect(toolbar[i].left, 7, 104, 30)) << toolbar[i].caption;
        EXPECT_TRUE(b->isVisible());
    }
    EXPECT_EQ(mainWindow().scene()->geometry(), QRect(24, 37, 991, 172));
    EXPECT_EQ(mainWindow().memo()->geometry(), QRect(6, 63, 935, 109));
    EXPECT_EQ(mainWindow().memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(parameterPanel()->geometry(), QRect(0, 222, 995, 467));
    EXPECT_EQ(parameterPanel()->palette().color(QPalette::Window), QColor(0x23, 0x18, 0x15));
    EXPECT_EQ(bottomBarImage()->geometry(), QRect(0, 689, 995, 31));
    EXPECT_EQ(parameterPages()->currentWidget(), mainWindow().page(1));
    EXPECT_EQ(servoNameCaption()->text(), "Servo Name: ");
    EXPECT_EQ(runeFirmwareCaption()->text(), "Firmware: ");

    EXPECT_FALSE(session->firmwareModelDialog().isVisible());
    EXPECT_FALSE(session->powerTuningDialog().isVisible());
    EXPECT_FALSE(session->signalGeneratorWindow().isVisible());
    EXPECT_EQ(session->powerTuningDialog().size(), QSize(536, 269));
    EXPECT_EQ(session->signalGeneratorWindow().size(), QSize(384, 735));
}

// On a desktop screen nothing changes; on a smaller free area the window fits it and its
// content scrolls, and on a large one again it is as designed.
TEST_F(MainWindow, KeepsItsDesignedSizeWhereTheScreenHasRoomAndScrollsWhereItHasNot) {
    QCoreApplication::processEvents();  // the scroll area lays itself out from the event loop
    QScrollArea* scroll = mainWindow().scrollArea();
    const QSize designed(995, 720);
    EXPECT_EQ(mainWindow().minimumSize(), designed);
    EXPECT_EQ(mainWindow().maximumSize(), designed);
    EXPECT_EQ(scroll->viewport()->size(), designed);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());

    struct Case {
        QRect area;
        QRect window;  // where the window goes and its size
        bool scrolls;
    } cases[] = {
        {{0, 0, 1366, 768}, {200, 48, 995, 720}, false},  // room for the size, not at 200,200
        {{0, 0, 800, 600}, {0, 0, 800, 600}, true},
        {{100, 30, 900, 1000}, {100, 30, 900, 720}, true},  // a panel on the left and at the top
        {{0, 0, 1920, 1080}, {100, 30, 995, 720}, false},   // the designed size again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.area.width()).arg(c.area.height()).toStdString());
        mainWindow().fitInto(c.area);
        QCoreApplication::processEvents();
        EXPECT_EQ(mainWindow().geometry(), c.window);
        EXPECT_EQ(program().window.Form1.left(), c.window.left());
        EXPECT_EQ(program().window.Form1.top(), c.window.top());
        EXPECT_EQ(session->signalGeneratorWindow().pos(), QPoint(c.window.left() + 995, c.window.top()));
        EXPECT_EQ(mainWindow().maximumSize(), designed);
        EXPECT_EQ(scroll->widget()->size(), designed);
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible(),
                  c.scrolls);
    }
}

TEST_F(MainWindow, CardArrivalAndRemovalReachTheLogAndTheLinkIcons) {
    session->simulation()->plugCard();
    ASSERT_TRUE(waitFor([&] { return memoShows("Adapter plug-in!"); }));
    const QStringList lines = memoText().split('\n');
    EXPECT_EQ(lines.value(0), "Info:USB Servo Program Card V2.1u");
    EXPECT_EQ(lines.value(1), "Adapter plug-in!");
    EXPECT_FALSE(lines.contains("V3.6.0"));  // the log was cleared first
    EXPECT_TRUE(cardIcon()->isVisible());
    EXPECT_EQ(cardIcon()->geometry(), QRect(16, 692, 25, 25));
    EXPECT_FALSE(noCardIcon()->isVisible());

    // The poll finds the servo; the identity captions follow the model.
    ASSERT_TRUE(waitFor([&] { return servoNameText() != "Servo Name: "; }));
    EXPECT_EQ(servoNameCaption()->text().toStdString(), servoNameText());

    session->simulation()->unplugCard();
    ASSERT_TRUE(waitFor([&] { return memoShows("Adapter remove!"); }));
    EXPECT_TRUE(noCardIcon()->isVisible());
    EXPECT_EQ(noCardIcon()->geometry(), QRect(16, 692, 25, 25));
    EXPECT_FALSE(cardIcon()->isVisible());
    EXPECT_EQ(memoText(), modelText());
}

TEST_F(MainWindow, TypingIntoTheMemoReachesTheLog) {
    LogMemo* memo = mainWindow().memo();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "tolmy");
    EXPECT_EQ(program().log.visibleText(), "V3.6.0\ntolmy");
    EXPECT_TRUE(program().log.visibleContains("tolmy"));
    EXPECT_EQ(program().log.hiddenLines(), std::vector<std::string>{"V3.6.0"});  // cxm1 keeps its copy

    // Lines logged after the typing go below it.
    program().log.LogMessage("Success read parameter!");
    EXPECT_EQ(memoText(), "V3.6.0\ntolmy\nSuccess read parameter!");
    // A typed line break at the end is not a line of the log: the next line follows the text.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    program().log.LogMessage("next");
    EXPECT_EQ(memoText(), modelText());
}

TEST_F(MainWindow, MemoFollowsAppendsAndResetsOfTheLog) {
    MessageLog& log = program().log;
    log.ClearLog();
    EXPECT_EQ(memoText(), "");
    log.LogMessage("");  // an empty line is a line
    log.LogMessage("x");
    EXPECT_EQ(memoText(), "\nx");

    // A progress display: the visible list alone is emptied and refilled, line by line.
    log.clearVisible();
    for (int i = 0; i <= 3000; ++i) log.appendVisible(std::to_string(i) + "%");
    EXPECT_EQ(memoText(), modelText());
    EXPECT_EQ(mainWindow().memo()->document()->blockCount(), 3001);
    EXPECT_EQ(log.hiddenLines(), (std::vector<std::string>{"", "x"}));
}

TEST_F(MainWindow, ALongFlowsRepaintBringsTheLogUpToDateAtOnce) {
    // A firmware update asks for a repaint when its percentage moves; the memo holds the text
    // before the loop has run.
    MessageLog& log = program().log;
    for (int p = 0; p < 3; ++p) {
        log.clearVisible();
        log.LogMessage(std::to_string(p) + "%");
    }
    program().user.repaintNow();
    EXPECT_EQ(mainWindow().memo()->toPlainText(), "2%");
}

TEST_F(MainWindow, WidgetsFollowTheModelAndClicksReachIt) {
    MainWindowModel& m = program().window;
    m.cxlblManuf.setText("Manufacture: 2021/3/5");
    EXPECT_EQ(manufactureCaption()->text(), "Manufacture: 2021/3/5");

    int reads = 0;
    Button& readModel = m.vgcrnrbtnCornerButton1;  // "Read"
    readModel.onClick = [&] { ++reads; };
    QPushButton* read = mainWindow().toolbarButton(0);
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_EQ(reads, 1);
    readModel.setEnabled(false);
    EXPECT_FALSE(read->isEnabled());
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_EQ(reads, 1);
    readModel.setCaption("Lire");
    EXPECT_EQ(read->text(), "Lire");

    int forcedUpdates = 0;
    m.imgNoConn.onClick = [&] { ++forcedUpdates; };
    QTest::mouseClick(noCardIcon(), Qt::LeftButton);
    EXPECT_EQ(forcedUpdates, 1);

    QProgressBar* progress = firmwareProgress();
    EXPECT_FALSE(progress->isVisible());
    m.firmwareProgress.setVisible(true);
    m.firmwareProgress.setPercent(42);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->value(), 42);

    m.cxpgcntrl1.setActivePage(4);
    EXPECT_EQ(parameterPages()->currentWidget(), mainWindow().page(4));

    m.Form3.setPos(250, 250);
    m.Form3.show();
    EXPECT_TRUE(session->powerTuningDialog().isVisible());
    EXPECT_EQ(session->powerTuningDialog().pos(), QPoint(250, 250));
    session->powerTuningDialog().hide();  // the dialog's "OK" hides the window: the model follows
    EXPECT_FALSE(m.Form3.visible());
}

TEST_F(MainWindow, TabLeavesTheLogAndTheToolbarKeysDoWhatTheirButtonsDo) {
    QPlainTextEdit* memo = mainWindow().memo();
    const QString before = memo->toPlainText();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), before);  // no tab typed into the log: Tab moves the focus on
    EXPECT_TRUE(memo->tabChangesFocus());

    struct Key {
        const char* button;
        QKeySequence key;
        const char* tip;
    } keys[] = {{"vgcrnrbtnCornerButton1", QKeySequence("Ctrl+R"), "(Ctrl+R)"},
                {"vgcrnrbtnCornerButton2", QKeySequence("Ctrl+W"), "(Ctrl+W)"},
                {"vgcrnrbtnCornerButton3", QKeySequence("Ctrl+O"), "(Ctrl+O)"},
                {"vgcrnrbtnCornerButton4", QKeySequence("Ctrl+S"), "(Ctrl+S)"},
                {"vgcrnrbtnCornerButton6", QKeySequence("Ctrl+Q"), "(Ctrl+Q)"}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.button);
        EXPECT_TRUE(child<QPushButton>(k.button)->toolTip().contains(QString::fromLatin1(k.tip)));
    }
    // The window's shortcut of a key (the offscreen platform activates no window to type into).
    const auto press = [this](const char* key) {
        for (QShortcut* s : mainWindow().findChildren<QShortcut*>())
            if (s->key() == QKeySequence(QString::fromLatin1(key))) {
                emit s->activated();
                return true;
            }
        return false;
    };
    // Read without a card: the key gives the click's refusal in the log.
    ASSERT_TRUE(press("Ctrl+R"));
    EXPECT_TRUE(memoShows("Error 01:Please check connect of module!"));
    // A disabled button's key does nothing.
    program().window.vgcrnrbtnCornerButton2.setEnabled(false);
    QCoreApplication::processEvents();
    const auto lines = program().log.visibleLines().size();
    ASSERT_TRUE(press("Ctrl+W"));
    EXPECT_EQ(program().log.visibleLines().size(), lines);
}

// Open and Save end with one line in the log saying what was done and where; a cancelled
// dialog adds nothing, and a refused file only the refusal.
TEST_F(MainWindow, OpenAndSaveSayInTheLogWhatTheyDidAndWhere) {
    session.reset();
    session = startSession("pavo");
    // The plug-in has logged all it logs once the poll has nothing left to do for the servo.
    ASSERT_TRUE(waitFor([&] {
        const ProgramState& st = program().state;
        return st.CurrentFamily == ServoFamily::Pavo && st.ServoPresent && st.ServoWasPresent &&
               !st.PollBusy && !program().poll.transferPauseRunning();
    }));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("pavo.svo");
    const auto choose = [](const QString& path) {
        testing::whenModal<QFileDialog>([path](QFileDialog* d) {
            d->selectFile(path);
            static_cast<QDialog*>(d)->accept();
        });
    };
    const auto cancel = [] { testing::whenModal<QFileDialog>([](QFileDialog* d) { d->reject(); }); };
    const auto lastLine = [this] { return program().log.visibleLines().back(); };
    const auto lineCount = [this] { return program().log.visibleLines().size(); };
    Button& open = program().window.vgcrnrbtnCornerButton3;
    Button& save = program().window.vgcrnrbtnCornerButton4;
    const std::string where = QDir::toNativeSeparators(file).toStdString();

    auto lines = lineCount();
    choose(file);
    EXPECT_TRUE(testing::clickToEnd(*session, save));
    EXPECT_EQ(QFileInfo(file).size(), 95);
    EXPECT_EQ(lineCount(), lines + 1);
    EXPECT_EQ(lastLine(), "Saved the Pavo settings to " + where + " (95 bytes).");

    lines = lineCount();
    choose(file);
    EXPECT_TRUE(testing::clickToEnd(*session, open));
    EXPECT_EQ(lineCount(), lines + 1);
    EXPECT_EQ(lastLine(), "Opened " + where + " (95 bytes) into the Pavo editor.");

    lines = lineCount();
    cancel();
    EXPECT_TRUE(testing::clickToEnd(*session, open));
    cancel();
    EXPECT_TRUE(testing::clickToEnd(*session, save));
    EXPECT_EQ(lineCount(), lines);  // a cancelled dialog is no error and no news

    const QString shortFile = QDir(dir.path()).filePath("short.svo");
    { std::ofstream(shortFile.toStdString(), std::ios::binary) << "0123456789"; }
    lines = lineCount();
    choose(shortFile);
    EXPECT_TRUE(testing::clickToEnd(*session, open));
    EXPECT_EQ(lineCount(), lines + 1);
    EXPECT_EQ(lastLine(), "Incorrect config file,please check it.");

    // Without a servo the bytes are loaded but not shown, and the line says so.
    session.reset();
    session = startSession();
    lines = lineCount();
    choose(file);
    EXPECT_TRUE(testing::clickToEnd(*session, program().window.vgcrnrbtnCornerButton3));
    EXPECT_EQ(lineCount(), lines + 1);
    EXPECT_EQ(lastLine(),
              "Opened " + where + " (95 bytes); no servo with a parameter editor is in the card to show it.");
}

TEST_F(MainWindow, PagesWhoseServoHasGoneAreDimmedWithALineSayingWhose) {
    QLabel* notice = child<QLabel>("valuesNotice");
    QGraphicsEffect* dimmed = parameterPages()->graphicsEffect();
    ASSERT_NE(dimmed, nullptr);
    EXPECT_FALSE(notice->isVisibleTo(&mainWindow()));
    EXPECT_FALSE(dimmed->isEnabled());
    program().editor.valuesFromServo("PAVO-S1");
    program().editor.valuesOwnerGone();
    EXPECT_TRUE(notice->isVisibleTo(&mainWindow()));
    EXPECT_EQ(notice->text(), "These settings were read from PAVO-S1, which is no longer in the card.");
    EXPECT_TRUE(dimmed->isEnabled());
    EXPECT_TRUE(parameterPages()->isEnabled());  // still usable: Save, Open and Write work on them
    program().editor.valuesFromElsewhere();
    EXPECT_FALSE(notice->isVisibleTo(&mainWindow()));
    EXPECT_FALSE(dimmed->isEnabled());
}

TEST_F(MainWindow, ExitClosesTheMainWindow) {
    QSignalSpy closed(&mainWindow(), &TForm1::closed);
    QTest::mouseClick(mainWindow().toolbarButton(6), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_FALSE(program().window.Form1.visible());
}

// Offscreen there is no window-system move: the window follows the mouse itself.
TEST_F(MainWindow, DraggingTheBannerMovesTheWindowAndDocksTheSignalGenerator) {
    testing::TraceCapture traces;
    auto send = [](QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                   Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    QWidget* banner = bannerImage();
    const QPoint start(100, 10);
    send(banner, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);  // any button drags
    send(banner, QEvent::MouseMove, start + QPoint(60, 25), Qt::NoButton, Qt::RightButton);
    send(banner, QEvent::MouseButtonRelease, start + QPoint(60, 25), Qt::RightButton, Qt::NoButton);

    EXPECT_EQ(mainWindow().pos(), QPoint(260, 225));
    EXPECT_EQ(program().window.Form1.left(), 260);
    EXPECT_EQ(program().window.Form1.top(), 225);
    EXPECT_FALSE(session->signalGeneratorWindow().isVisible());
    EXPECT_EQ(session->signalGeneratorWindow().pos(), QPoint(260 + 995, 225));  // docked, though hidden
    EXPECT_EQ(traces.lines(),
              (std::vector<std::string>{"MouseDown Real", "Done release capture", "MouseDown"}));

    // The bottom bar drags as well.
    QWidget* bar = bottomBarImage();
    send(bar, QEvent::MouseButtonPress, QPoint(500, 10), Qt::LeftButton, Qt::LeftButton);
    send(bar, QEvent::MouseMove, QPoint(490, 5), Qt::NoButton, Qt::LeftButton);
    send(bar, QEvent::MouseButtonRelease, QPoint(490, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(mainWindow().pos(), QPoint(250, 220));
    EXPECT_EQ(session->signalGeneratorWindow().pos(), QPoint(250 + 995, 220));
}

TEST_F(MainWindow, TesterCardShowsTheSignalGeneratorBesideTheMainWindow) {
    session.reset();
    session = startSession("none,adapter=vrq");
    ASSERT_TRUE(waitFor([&] { return session->signalGeneratorWindow().isVisible(); }));
    EXPECT_EQ(session->signalGeneratorWindow().geometry(), QRect(200 + 995 - 10, 200, 384, 720));
}

TEST_F(MainWindow, LinkImagesOpenTheDocumentation) {
    // Run from the build tree, the link images open the source tree's docs/.
    testing::UrlCatcher urls;
    const std::string docs = std::string(SERVOPROG_TEST_SOURCE_DIR) + "/docs/";
    QTest::mouseClick(userGuideLink(), Qt::LeftButton);
    QTest::mouseClick(aboutLink(), Qt::LeftButton);
    QTest::mouseClick(projectLink(), Qt::LeftButton, {}, QPoint(150, 25));  // its part in the bottom bar
    EXPECT_EQ(urls.paths,
              (std::vector<std::string>{docs + "user-guide.md", docs + "README.md", docs + "README.md"}));
}

TEST(Session, StartUpFailsWithTheReason) {
    QTemporaryDir dir;
    const std::string badKeys = dir.filePath("bad.keys").toStdString();
    std::ofstream(badKeys) << "sealed_config_key = 12\n";
    struct Case {
        std::optional<std::string> keys, trace;
        const char* reason;
    };
    const Case cases[] = {
        {badKeys, std::nullopt, "bad.keys line 1"},
        {dir.filePath("none.keys").toStdString(), std::nullopt, "none.keys"},
        {std::nullopt, dir.filePath("no/such/folder/t.log").toStdString(), "t.log"},
    };
    for (const auto& c : cases) {
        AppOptions options;
        options.simulate = sim::SimSetup{};
        options.common.keysFile = c.keys;
        options.common.traceFile = c.trace;
        try {
            Session session(options);
            ADD_FAILURE() << "started despite " << c.reason;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace servoprog::app
