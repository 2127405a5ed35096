/*
 * Helpers for the window tests: catching debug output, catching file URLs, and starting and
 * waiting on a simulator session. TraceCapture swaps in a process-wide message handler that keeps
 * debug lines in one shared list and passes other messages to the handler it replaced. UrlCatcher
 * takes file URLs over from QDesktopServices and records their local paths. clickToEnd uses
 * waitFor to run the event loop until the device work, the clock's strand and its flow are all
 * idle.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QTest>

namespace servoprog::app::testing {

namespace {
// Shared by every TraceCapture, so only one can be live at a time: each constructor clears it.
std::vector<std::string> captured;
QtMessageHandler previous = nullptr;

// Debug lines are kept, not printed; other types go to the previous handler, or are dropped if
// there was none.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg)
        captured.push_back(message.toStdString());
    else if (previous)
        previous(type, context, message);
}
}  // namespace

TraceCapture::TraceCapture() {
    captured.clear();
    previous = qInstallMessageHandler(capture);
}

TraceCapture::~TraceCapture() {
    qInstallMessageHandler(previous);
}

const std::vector<std::string>& TraceCapture::lines() const {
    return captured;
}

// Qt calls the slot named "open" for each file: URL passed to QDesktopServices::openUrl, so no
// outside viewer starts.
UrlCatcher::UrlCatcher() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

UrlCatcher::~UrlCatcher() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void UrlCatcher::open(const QUrl& url) {
    paths.push_back(url.toLocalFile().toStdString());
}

// A setup that fails to parse fails the current test, but a session still starts with `s` as
// parseSimSetup left it.
std::unique_ptr<Session> startSession(const std::string& setup) {
    AppOptions options;
    sim::SimSetup s;
    std::string error;
    EXPECT_TRUE(sim::parseSimSetup(setup, s, error)) << error;
    options.simulate = s;
    return std::make_unique<Session>(options);
}

bool clickToEnd(Session& session, Button& button) {
    button.click();
    return waitFor([&session] {
        return !session.program().window.deviceWork.running() && session.clock().strand().waiting() == 0 &&
               !session.clock().flowBusy();
    });
}

bool waitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

}  // namespace servoprog::app::testing
