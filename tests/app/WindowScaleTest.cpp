// The main window at 200 % on a 1366 x 768 laptop screen (683 x 384 in the window's own
// pixels): it fits the screen, and every toolbar button, page control and link can be scrolled
// into view. A program of its own, as the scale factor and the screen are set before the
// application starts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTest>
#include <vector>

#include "AppTestSupport.h"
#include "app/Application.h"
#include "app/LogMemo.h"
#include "app/MainWindow.h"

namespace servoprog::app {
namespace {

using testing::startSession;
using testing::waitFor;

class WindowAtTwiceTheScale : public ::testing::Test {
  protected:
    void SetUp() override {
        session = startSession("pavo");
        ASSERT_TRUE(waitFor([this] { return session->program().state.AdapterConnected; }));
        QCoreApplication::processEvents();
    }

    TForm1& mainWindow() { return session->mainWindow(); }
    QScrollArea* scroll() { return mainWindow().scrollArea(); }
    QWidget* content() { return scroll()->widget(); }
    QWidget* child(const char* name) {
        QWidget* w = mainWindow().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Scrolls to the widget as a keyboard focus or a search would, and tells whether all of
    // it that lies on the window's content is then inside the visible part of the window.
    bool reachable(QWidget* w) {
        scroll()->ensureWidgetVisible(w, 0, 0);
        QCoreApplication::processEvents();
        const QRect onContent =
            QRect(w->mapTo(content(), QPoint(0, 0)), w->size()).intersected(content()->rect());
        const QRect inView = onContent.translated(content()->pos());
        return !onContent.isEmpty() && scroll()->viewport()->rect().contains(inView);
    }

    // The controls a user works on a page with: every shown widget that takes the keyboard.
    std::vector<QWidget*> pageControls(int page) {
        std::vector<QWidget*> out;
        for (QWidget* w : mainWindow().page(page)->findChildren<QWidget*>())
            if (w->isVisibleTo(&mainWindow()) && (w->focusPolicy() & Qt::TabFocus)) out.push_back(w);
        return out;
    }

    std::unique_ptr<Session> session;
};

TEST_F(WindowAtTwiceTheScale, FitsTheScreenAndScrollsItsContent) {
    QScreen* screen = mainWindow().screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(mainWindow().devicePixelRatioF(), 2.0);
    const QRect area = screen->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 683, 384));

    EXPECT_TRUE(area.contains(mainWindow().frameGeometry())) << "the window runs off the screen";
    EXPECT_EQ(mainWindow().size(), area.size());
    EXPECT_EQ(content()->size(), QSize(995, 720));  // the content keeps its layout
    EXPECT_TRUE(scroll()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll()->verticalScrollBar()->isVisible());
    // The frameless window can be resized by the grip between the scroll bars, never beyond
    // its designed size.
    ASSERT_NE(qobject_cast<QSizeGrip*>(scroll()->cornerWidget()), nullptr);
    EXPECT_TRUE(scroll()->cornerWidget()->isVisible());
    EXPECT_EQ(mainWindow().maximumSize(), QSize(995, 720));
    EXPECT_LT(mainWindow().minimumWidth(), area.width());
    // The model knows where the window went.
    EXPECT_EQ(session->program().window.Form1.left(), mainWindow().x());
    EXPECT_EQ(session->program().window.Form1.top(), mainWindow().y());
}

TEST_F(WindowAtTwiceTheScale, EveryToolbarButtonPageControlAndLinkCanBeReached) {
    for (int i = 0; i < 7; ++i) {
        QPushButton* b = mainWindow().toolbarButton(i);
        EXPECT_TRUE(reachable(b)) << b->text().toStdString();
    }
    for (const char* link : {"Image1", "img7", "imgPDF", "img8", "imgConn"})
        EXPECT_TRUE(reachable(child(link))) << link;

    const auto pageOne = pageControls(1);
    EXPECT_GE(pageOne.size(), 20u);  // sliders, boxes, lists and edits of the three columns
    for (QWidget* w : pageOne) EXPECT_TRUE(reachable(w)) << w->objectName().toStdString();

    session->program().window.cxpgcntrl1.setActivePage(4);  // the Rune page
    const auto pageFour = pageControls(4);
    EXPECT_GE(pageFour.size(), 3u);
    for (QWidget* w : pageFour) EXPECT_TRUE(reachable(w)) << w->objectName().toStdString();
}

TEST_F(WindowAtTwiceTheScale, TabScrollsTheFocusedControlIntoView) {
    // From the log to the next controls: whatever Tab reaches is brought into view.
    QApplication::setActiveWindow(&mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
    QWidget* start = mainWindow().memo();
    start->setFocus();
    int visited = 0;
    for (; visited < 60; ++visited) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now == start) break;
        ASSERT_TRUE(content()->isAncestorOf(now)) << now->objectName().toStdString();
        const QRect inView(now->mapTo(scroll()->viewport(), QPoint(0, 0)), now->size());
        EXPECT_TRUE(scroll()->viewport()->rect().intersects(inView)) << now->objectName().toStdString();
    }
    EXPECT_GE(visited, 20);  // the toolbar and the page's controls
}

}  // namespace
}  // namespace servoprog::app

int main(int argc, char** argv) {
    // 200 % on a 1366 x 768 screen, offscreen; set before the application reads them.
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" SERVOPROG_TEST_SOURCE_DIR "/tests/app/screen-1366x768.json");
    qputenv("QT_SCALE_FACTOR", "2");
    servoprog::app::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
