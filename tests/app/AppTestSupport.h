#pragma once
// Helpers of the window tests: answering modal dialogs, capturing debug traces, a running
// program on the simulator.

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"

namespace servoprog::app::testing {

// Runs `answer` on the first modal dialog of type T that opens (it must close the dialog).
// A dialog that does not appear within 5 s fails nothing here but is given up; one that stays
// open after `answer` is rejected so that a failing test cannot hang.
template <class T>
void whenModal(std::function<void(T*)> answer) {
    auto* poll = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, answer] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            answer(dialog);
            if (QApplication::activeModalWidget() == dialog) dialog->close();
            poll->deleteLater();
        } else if (++*waited > 500) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// Collects the lines written to the debug output while it lives.
class TraceCapture {
  public:
    TraceCapture();
    ~TraceCapture();
    const std::vector<std::string>& lines() const;
};

// Catches the addresses that would open in the default viewer (file:// while it lives).
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    UrlCatcher();
    ~UrlCatcher() override;
    std::vector<std::string> paths;  // local paths of the files asked for

  public slots:
    void open(const QUrl& url);
};

// A program with its windows on the simulator (the card unplugged unless the setup says so).
std::unique_ptr<Session> startSession(const std::string& setup = "pavo,card=unplugged");

// Clicks a toolbar button and runs the event loop until the device work it started has ended
// (flows run with the loop going on; a poll tick may go first).
bool clickToEnd(Session& session, Button& button);

// Runs the event loop until `done` or 5 s passed; returns done().
bool waitFor(const std::function<bool()>& done, int ms = 5000);

}  // namespace servoprog::app::testing
