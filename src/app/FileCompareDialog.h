#pragma once
// "Compare with file...": Open's second use, reached from the Open button's context menu (or
// Ctrl+Shift+O). The user chooses a parameter file as for Open; instead of loading it, a small
// dialog lists the settings in which the file and the editor differ (caption, the editor's
// value, the file's value, with their units). Nothing is loaded; Escape closes the dialog.

#include <QDialog>
#include <string>
#include <vector>

#include "params/SettingsDiff.h"

class QPushButton;

namespace servoprog {
class Programmer;
}

namespace servoprog::app {

class FileCompareDialog : public QDialog {
    Q_OBJECT
  public:
    // `file`: the file's name as shown ("" when none was chosen); `message`: why nothing was
    // compared ("" when compared).
    FileCompareDialog(const QString& file, const std::vector<SettingChange>& changes, const QString& message,
                      QWidget* parent);
};

// Gives the Open button `open` of `window` its context menu ("Open...", "Compare with file...")
// and the window its Ctrl+Shift+O key; both do nothing while Open is disabled.
void addCompareWithFile(QWidget* window, QPushButton* open, Programmer& program);

// Runs the comparison as the menu entry does: chooses the file, compares, shows the dialog
// (returned, or null when the choice was cancelled). The dialog deletes itself when closed.
FileCompareDialog* compareWithFileNow(QWidget* window, Programmer& program);

}  // namespace servoprog::app
