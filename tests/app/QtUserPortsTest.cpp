// The Qt side of the user ports: the two file dialogs, the firmware-model dialog and the error box.

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/QtUserPorts.h"
#include "core/MainWindowModel.h"

namespace servoprog::app {
namespace {

using testing::whenModal;

// nameFilters turns a caption|pattern list into Qt name filters: each caption gets its patterns
// appended in parentheses with semicolons turned into spaces, and a trailing caption without a
// pattern, as "Dangling" here, is dropped.
TEST(FileFilters, CaptionAndPatternPairsBecomeQtNameFilters) {
    EXPECT_EQ(nameFilters(text::kOpenFilter),
              (QStringList{"Servo config file(*.svo) (*.svo)", "Servo firewire file(*.sfw) (*.sfw)",
                           "Servo config file(*.svc) (*.svc)", "Program card firewire file(*.pcf) (*.pcf)"}));
    EXPECT_EQ(nameFilters(text::kSaveFilter),
              (QStringList{"Servo config file(*.svo) (*.svo)", "Servo config file(*.svc) (*.svc)"}));
    EXPECT_EQ(nameFilters("Images|*.png;*.bmp|Dangling"), QStringList{"Images (*.png *.bmp)"});
}

// Each test gets a fresh session from the shared test support and a temporary directory that is
// removed, with its files, when the test ends.
class UserPorts : public ::testing::Test {
  protected:
    void SetUp() override {
        session = testing::startSession();
        ASSERT_TRUE(dir.isValid());
    }
    QtUserPorts& ports() { return session->ports(); }
    // Builds a path inside the temporary directory; no file is created there.
    std::string path(const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    std::unique_ptr<Session> session;
    QTemporaryDir dir;
};

TEST_F(UserPorts, OpenDialogSelectsTheEntryAndTakesANameThatDoesNotExist) {
    const std::string missing = path("missing.sfw");
    QString selected;
    bool anyFile = false;
    // The handler is registered before the call that opens the dialog, since that call does not
    // return until the dialog is closed.
    whenModal<QFileDialog>([&](QFileDialog* d) {
        selected = d->selectedNameFilter();
        // AnyFile mode lets the dialog accept a name that does not exist yet, which is what lets
        // the missing path come back.
        anyFile = d->fileMode() == QFileDialog::AnyFile && d->acceptMode() == QFileDialog::AcceptOpen;
        d->selectFile(QString::fromStdString(missing));
        static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, as the Open button
    });
    // kServoFirmware preselects the .sfw entry, the second of the open filters.
    EXPECT_EQ(ports().chooseOpenFile(filter::kServoFirmware), missing);
    EXPECT_EQ(selected, "Servo firewire file(*.sfw) (*.sfw)");
    EXPECT_TRUE(anyFile);

    // A cancelled dialog gives nullopt, not an empty path.
    whenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(ports().chooseOpenFile(filter::kCardFirmware), std::nullopt);
}

TEST_F(UserPorts, SaveDialogKeepsTheNameAsChosenAndReplacesWithoutAsking) {
    const std::string bare = path("servo");  // no extension is added
    QString selected, suffix = "unset";
    bool confirms = true;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        selected = d->selectedNameFilter();
        // An empty default suffix means Qt appends nothing to a name typed without an extension.
        suffix = d->defaultSuffix();
        // The option is set when the dialog replaces an existing file without asking, so confirms
        // ends false.
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        d->selectFile(QString::fromStdString(bare));
        static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, as the Open button
    });
    EXPECT_EQ(ports().chooseSaveFile(filter::kParameterFile), bare);
    EXPECT_EQ(selected, "Servo config file(*.svo) (*.svo)");
    EXPECT_EQ(suffix, "");
    EXPECT_FALSE(confirms);
}

TEST_F(UserPorts, FirmwareModelDialogAnswersAndStartsEachShowingAtNo) {
    TForm2& dialog = session->firmwareModelDialog();
    QPoint shownAt;
    QString question;
    whenModal<TForm2>([&](TForm2* d) {
        shownAt = d->pos();
        question = d->question()->text();
        QTest::mouseClick(d->yesButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(ports().confirmFirmwareModel("Unable to determine the current module model."));
    // The dialog opens 170 right of and 200 below the main window's corner at 200,200.
    EXPECT_EQ(shownAt, QPoint(200 + 170, 200 + 200));
    EXPECT_EQ(question, "Unable to determine the current module model.");
    EXPECT_FALSE(dialog.isVisible());

    // Seeded with Yes so the check proves that each showing resets the answer to No by itself.
    TForm2::Result before = TForm2::Result::Yes;
    whenModal<TForm2>([&](TForm2* d) {
        before = d->result();
        // Escape rejects the dialog, which answers No.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(ports().confirmFirmwareModel("again"));
    EXPECT_EQ(before, TForm2::Result::No);

    whenModal<TForm2>([](TForm2* d) { QTest::mouseClick(d->noButton(), Qt::LeftButton); });
    EXPECT_FALSE(ports().confirmFirmwareModel("and again"));
}

TEST_F(UserPorts, LongQuestionIsNeverCutOff) {
    const QString text = QStringLiteral(
        "Unable to determine the current module model.The firmware you currently select is suitable for "
        "module [ WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW ].If you select an "
        "inappropriate firmware to update to the current module, it may cause damage.Please select YES to "
        "update, else please choose No.");
    bool fits = false;
    whenModal<TForm2>([&](TForm2* d) {
        QLabel* l = d->question();
        // If the label needs no more height for its width than it has, every wrapped line shows;
        // it must also end above the Yes button.
        fits = l->heightForWidth(l->width()) <= l->height() && l->geometry().bottom() < d->yesButton()->y();
        // Rejected, so the call returns false and the test confirms nothing.
        d->reject();
    });
    EXPECT_FALSE(ports().confirmFirmwareModel(text.toStdString()));
    EXPECT_TRUE(fits);
}

TEST_F(UserPorts, ErrorBoxShowsCaptionAndTextWithOneButton) {
    QString caption, message;
    int buttons = 0;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        message = box->text();
        // Counted to prove that the box offers OK alone.
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    ports().showError("Error", "'12x' is not a valid integer value");
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(message, "'12x' is not a valid integer value");
    EXPECT_EQ(buttons, 1);
}

}  // namespace
}  // namespace servoprog::app
