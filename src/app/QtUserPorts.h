#pragma once
// The user-facing ports on Qt: the open and save dialogs, the Shift key, the error box, debug
// traces, opening documents, repainting the main window's scene and the firmware-model dialog.

#include <QPointer>
#include <QStringList>

#include "ports/UserPorts.h"

class QWidget;

namespace servoprog::app {

class TForm1;
class TForm2;

// A filter list of caption and pattern pairs separated by vertical bars ("Servo config
// file(*.svo)|*.svo|...") as Qt name filters ("Servo config file(*.svo) (*.svo)"). Several
// patterns of one entry may be separated by semicolons.
QStringList nameFilters(const char* filterList);

class QtUserPorts final : public UserPorts {
  public:
    // The windows are created after the program: they are handed over once they exist.
    void setMainWindow(TForm1* window);
    void setFirmwareModelDialog(TForm2* dialog);

    std::optional<std::string> chooseOpenFile(int filterEntry) override;  // dlgOpen1
    std::optional<std::string> chooseSaveFile(int filterEntry) override;  // dlgSave1
    bool shiftHeld() override;
    void showError(const std::string& caption, const std::string& text) override;
    void debugTrace(const std::string& line) override;
    void openDocument(const std::string& address) override;
    void repaintNow() override;
    bool confirmFirmwareModel(const std::string& text) override;

  private:
    QWidget* parentWindow() const;

    QPointer<TForm1> mainWindow_;
    QPointer<TForm2> firmwareModelDialog_;
};

}  // namespace servoprog::app
