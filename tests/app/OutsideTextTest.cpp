// Text from outside the program (the servo's name, a file's or a device's words quoted in a
// message) is shown as it is: a name like <h1>BIG reads "<h1>BIG", never as a heading.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

#include "AppTestSupport.h"
#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"
#include "app/SignalGeneratorWindow.h"
#include "app/SimulatorWindow.h"

namespace servoprog::app {
namespace {

using testing::startSession;
using testing::waitFor;
using testing::whenModal;

// Names that Qt would take for rich text, each at most the 8 bytes a servo keeps.
const char* const kNames[] = {"<h1>BIG", "<b>B</b>", "a&lt;b", "<i>x", "<br>n"};

TEST(OutsideText, AServosNameShowsLiterallyInItsIdentityLabelAndTheSimulatorWindow) {
    struct Family {
        const char* family;
        const char* label;  // the identity label of the name
    };
    const Family families[] = {{"pavo", "cxlblServoName"}, {"quill", "cxlblServoName"}, {"rune", "cxlbl5"}};
    for (const Family& f : families) {
        for (const char* name : kNames) {
            SCOPED_TRACE(std::string(f.family) + " " + name);
            auto session = startSession(std::string(f.family) + ",name=" + name + ",card=unplugged");
            ASSERT_TRUE(Qt::mightBeRichText(QString::fromLatin1(name)));  // what auto-detection would render
            session->simulation()->plugCard();
            const std::string expected = std::string("Servo Name: ") + name;
            auto* label = session->mainWindow().findChild<QLabel*>(QString::fromLatin1(f.label));
            ASSERT_NE(label, nullptr);
            ASSERT_TRUE(waitFor([&] { return label->text().toStdString() == expected; }))
                << label->text().toStdString();
            EXPECT_EQ(label->textFormat(), Qt::PlainText);

            // The simulator window names the servo in its slot too.
            SimulatorWindow* simulator = session->simulatorWindow();
            ASSERT_NE(simulator, nullptr);
            QLabel* slot = nullptr;
            for (QLabel* l : simulator->findChildren<QLabel*>())
                if (l->text().startsWith("In the slot: ")) slot = l;
            ASSERT_NE(slot, nullptr);
            EXPECT_TRUE(slot->text().contains(QString::fromLatin1(name)));
            EXPECT_EQ(slot->textFormat(), Qt::PlainText);
        }
    }
}

// Every label bound to the program's model (identity, editor values, the power tuning and signal
// generator captions) is plain text, whatever it shows now.
TEST(OutsideText, EveryLabelOfTheModelIsPlainText) {
    auto session = startSession();
    int bound = 0;
    QWidget* const windows[] = {&session->mainWindow(), &session->powerTuningDialog(),
                                &session->signalGeneratorWindow()};
    for (QWidget* window : windows) {
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->objectName().isEmpty()) continue;  // fixed captions of the layout
            SCOPED_TRACE(l->objectName().toStdString());
            if (l->objectName().startsWith("cxlbl") || l->objectName().startsWith("lbl")) {
                ++bound;
                EXPECT_EQ(l->textFormat(), Qt::PlainText);
            }
        }
    }
    EXPECT_GE(bound, 6);  // the six identity labels at least
}

TEST(OutsideText, MessagesAndTheFirmwareQuestionShowTheirTextLiterally) {
    auto session = startSession();
    for (const char* text : kNames) {
        SCOPED_TRACE(text);
        Qt::TextFormat boxFormat = Qt::AutoText;
        QString boxText;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            boxFormat = box->textFormat();
            boxText = box->text();
            box->accept();
        });
        session->ports().showError("Error", text);
        EXPECT_EQ(boxFormat, Qt::PlainText);
        EXPECT_EQ(boxText, QString::fromLatin1(text));

        Qt::TextFormat questionFormat = Qt::AutoText;
        whenModal<TForm2>([&](TForm2* d) {
            questionFormat = d->question()->textFormat();
            d->reject();
        });
        session->ports().confirmFirmwareModel(std::string("Servo ") + text + "?");
        EXPECT_EQ(questionFormat, Qt::PlainText);
    }
}

}  // namespace
}  // namespace servoprog::app
