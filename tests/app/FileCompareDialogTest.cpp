// "Compare with file...": Open's context menu compares a parameter file with the editor in a
// small dialog and loads nothing.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "AppTestSupport.h"
#include "app/FileCompareDialog.h"
#include "app/MainWindow.h"
#include "params/ParamCodecs.h"
#include "sim/SimServos.h"

namespace servoprog::app {
namespace {

using testing::waitFor;
using testing::whenModal;

// Fixture with one session and a temporary folder for parameter files. start() clears the log
// after the session starts.
class FileCompare : public ::testing::Test {
  protected:
    void start(const std::string& setup) {
        session = testing::startSession(setup);
        program().log.ClearLog();
    }
    Programmer& program() { return session->program(); }
    // Toolbar index 2 is Open, whose context menu holds the compare entry.
    QPushButton* openButton() { return session->mainWindow().toolbarButton(2); }

    // A Pavo parameter file: the simulated servo's block with another neutral.
    std::string pavoFile(int neutral) {
        // Starts from the simulated Pavo's own block, so only byte 6 can differ from what the
        // servo holds.
        auto block =
            sim::FamilyServo::defaultBlock(ServoFamily::Pavo, sim::defaultIdentity(ServoFamily::Pavo));
        // Neutral is stored offset by 128: -7 becomes 121 and 0 becomes 128.
        block[6] = static_cast<std::uint8_t>(128 + neutral);
        const std::string path = dir.filePath(QStringLiteral("servo.svo")).toStdString();
        // Writes exactly 95 bytes, the Pavo block size these tests use.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), 95);
        return path;
    }
    static void chooseInDialog(const std::string& path) {
        // Must be set before the compare is called, since that call opens the file dialog modally.
        whenModal<QFileDialog>([path](QFileDialog* d) {
            d->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(d)->accept();
        });
    }
    static std::vector<QStringList> rows(FileCompareDialog* dialog) {
        std::vector<QStringList> out;
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("compareTable"));
        if (!table) return out;
        // Each row holds the setting's name, the editor's value and the file's value.
        for (int r = 0; r < table->rowCount(); ++r)
            out.push_back({table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text()});
        return out;
    }
    static QString summary(FileCompareDialog* dialog) {
        return dialog->findChild<QLabel*>(QStringLiteral("compareSummary"))->text();
    }

    std::unique_ptr<Session> session;
    QTemporaryDir dir;
};

TEST_F(FileCompare, TheDialogListsWhatDiffersLoadsNothingAndClosesWithEscape) {
    start("pavo");
    // Until the editor knows the servo, the compare reports that there is nothing to compare with.
    ASSERT_TRUE(waitFor([this] { return program().editor.pendingChanges.servoKnown(); }));
    // Damping becomes a second difference: the editor now says 250 and the file keeps the servo's
    // 300.
    program().editor.vgtrckbrDamping.setValue(250);
    const auto paramBlock = program().state.ParamBlock;
    const std::size_t logLines = program().log.visibleLines().size();

    chooseInDialog(pavoFile(-7));
    // Calls the compare directly rather than through the menu. The file dialog is answered by
    // chooseInDialog.
    QPointer<FileCompareDialog> dialog = compareWithFileNow(&session->mainWindow(), program());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rows(dialog),
              (std::vector<QStringList>{{"Servo Neutral", "0", "-7"}, {"Damping Factor", "250", "300"}}));
    EXPECT_EQ(summary(dialog), "2 settings differ. Nothing was loaded.");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("compareHeading"))->text(),
              "servo.svo against the editor");
    // Nothing loaded: the editor, ParamBlock and the log as they were.
    EXPECT_EQ(program().editor.vgtrckbrNeutral.value(), 0);
    EXPECT_EQ(program().editor.vgtrckbrDamping.value(), 250);
    EXPECT_EQ(program().state.ParamBlock, paramBlock);
    EXPECT_EQ(program().log.visibleLines().size(), logLines);

    QTest::keyClick(dialog, Qt::Key_Escape);
    // The QPointer turns null only once the dialog is deleted, so Escape both closed and deleted
    // it.
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));  // closed and gone
}

TEST_F(FileCompare, OpensContextMenuOffersBothAndCancellingTheChoiceShowsNothing) {
    start("pavo");
    ASSERT_TRUE(waitFor([this] { return program().editor.pendingChanges.servoKnown(); }));
    // Emitted directly, as a right-click on the button would be.
    emit openButton()->customContextMenuRequested(QPoint(10, 10));
    auto* menu = session->mainWindow().findChild<QMenu*>(QStringLiteral("openMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Open...");
    EXPECT_EQ(menu->actions()[1]->text(), "Compare with file...");

    // Cancelling the file dialog must leave no compare dialog behind.
    whenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    menu->actions()[1]->trigger();
    EXPECT_EQ(session->mainWindow().findChild<FileCompareDialog*>(), nullptr);
    menu->close();

    // The key does what the menu entry does, and nothing while Open is disabled.
    QShortcut* key = nullptr;
    // The shortcut is found by its key sequence and activated by emitting its signal.
    for (QShortcut* s : session->mainWindow().findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QStringLiteral("Ctrl+Shift+O"))) key = s;
    ASSERT_NE(key, nullptr);
    // The first activation must open no dialog, so this one handler waits on and answers the
    // second. The shared flag stays alive for the polling lambda.
    auto asked = std::make_shared<bool>(false);
    whenModal<QFileDialog>([asked](QFileDialog* d) {
        *asked = true;
        d->reject();
    });
    program().window.vgcrnrbtnCornerButton3.setEnabled(false);
    emit key->activated();
    EXPECT_FALSE(*asked);
    program().window.vgcrnrbtnCornerButton3.setEnabled(true);
    emit key->activated();  // the file dialog, answered above with Cancel
    EXPECT_TRUE(*asked);
    EXPECT_EQ(session->mainWindow().findChild<FileCompareDialog*>(), nullptr);

    // The same file as the editor: the dialog says so.
    chooseInDialog(pavoFile(0));
    // Neutral 0 writes back the servo's own block, which matches the editor because nothing was
    // edited in this test.
    QPointer<FileCompareDialog> same = compareWithFileNow(&session->mainWindow(), program());
    ASSERT_TRUE(same);
    EXPECT_TRUE(rows(same).empty());
    EXPECT_EQ(summary(same), "The file holds the settings the editor shows.");
    same->close();
}

TEST_F(FileCompare, WithoutAServoNoFileIsAskedFor) {
    start("pavo,card=unplugged");
    // No file dialog may open: one would be answered by nothing and the test would hang.
    QPointer<FileCompareDialog> dialog = compareWithFileNow(&session->mainWindow(), program());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(summary(dialog),
              "Nothing was compared: No servo with a parameter editor is in the card: there is nothing to "
              "compare a file with.");
    // Without a servo file, the heading falls back to the plain title.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("compareHeading"))->text(), "Compare with file");
    dialog->close();
}

}  // namespace
}  // namespace servoprog::app
