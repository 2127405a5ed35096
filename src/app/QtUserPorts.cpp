#include "app/QtUserPorts.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/QtClock.h"
#include "core/MainWindowModel.h"

namespace servoprog::app {

QStringList nameFilters(const char* filterList) {
    const QStringList parts = QString::fromUtf8(filterList).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    return out;
}

namespace {

// One of the two file dialogs with its filter entry (from 1) selected. No default extension:
// the file gets exactly the name the user chose.
std::optional<std::string> runFileDialog(QWidget* parent, const char* filterList, int filterEntry,
                                         bool save) {
    QFileDialog dialog(parent, save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setObjectName(save ? QStringLiteral("dlgSave1") : QStringLiteral("dlgOpen1"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog takes a name that does not exist (opening it then fails); the save dialog
    // replaces a file without asking.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = nameFilters(filterList);
    dialog.setNameFilters(filters);
    if (filterEntry >= 1 && filterEntry <= filters.size()) dialog.selectNameFilter(filters[filterEntry - 1]);
    if (QtClock::execModal(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace

void QtUserPorts::setMainWindow(TForm1* window) {
    mainWindow_ = window;
}

void QtUserPorts::setFirmwareModelDialog(TForm2* dialog) {
    firmwareModelDialog_ = dialog;
}

QWidget* QtUserPorts::parentWindow() const {
    return mainWindow_.data();
}

std::optional<std::string> QtUserPorts::chooseOpenFile(int filterEntry) {
    return runFileDialog(parentWindow(), text::kOpenFilter, filterEntry, false);
}

std::optional<std::string> QtUserPorts::chooseSaveFile(int filterEntry) {
    return runFileDialog(parentWindow(), text::kSaveFilter, filterEntry, true);
}

bool QtUserPorts::shiftHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void QtUserPorts::showError(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parentWindow());
    box.setTextFormat(Qt::PlainText);  // the text may quote a file's or a device's content
    QtClock::execModal(box);
}

void QtUserPorts::debugTrace(const std::string& line) {
    qDebug().noquote() << QString::fromStdString(line);
}

void QtUserPorts::openDocument(const std::string& address) {
    const QString where = QString::fromStdString(address);
    // A web address keeps its scheme; anything else (a one-letter "scheme" is a drive) is a path.
    QUrl url(where);
    if (url.scheme().size() <= 1) url = QUrl::fromLocalFile(QFileInfo(where).absoluteFilePath());
    if (!QDesktopServices::openUrl(url)) debugTrace("Cannot open " + address);
}

void QtUserPorts::repaintNow() {
    if (mainWindow_) mainWindow_->repaintNow();
}

bool QtUserPorts::confirmFirmwareModel(const std::string& text) {
    if (!firmwareModelDialog_) return false;
    return firmwareModelDialog_->ask(QString::fromStdString(text));
}

}  // namespace servoprog::app
