// An exception escaping an event handler is shown in an error box and the program goes on.

#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "AppTestSupport.h"
#include "app/Application.h"

namespace servoprog::app {
namespace {

using testing::whenModal;

// Throws from its handler on a QEvent::User so the test can see what Application does with an
// escaping exception. Every other event goes to QObject.
class Throwing : public QObject {
  public:
    bool plain = false;  // throw something that is not a std::exception
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        // An int has no what(): the box must still appear, with empty text.
        if (plain) throw 42;
        throw std::invalid_argument("'abc' is not a valid floating point value");
    }
};

TEST(Application, ExceptionFromAnEventHandlerIsShownAndTheProgramGoesOn) {
    auto* app = qobject_cast<Application*>(qApp);
    ASSERT_NE(app, nullptr);
    const int before = app->exceptionsShown();
    Throwing receiver;

    QString caption = "unset", message = "unset";
    // Registered before sendEvent, because the error box is modal and sendEvent returns only once
    // it is answered.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QEvent e(QEvent::User);
    // sendEvent returns, with false since the handler gave no result, so the exception did not end
    // the program.
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &e));
    EXPECT_EQ(message, "'abc' is not a valid floating point value");
    EXPECT_EQ(caption, "Program Software");

    receiver.plain = true;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QEvent again(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &again);
    EXPECT_EQ(message, "");
    // One box per escaped exception, std::exception or not.
    EXPECT_EQ(app->exceptionsShown(), before + 2);
}

}  // namespace
}  // namespace servoprog::app
